#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace kelumo::server {

// One row of a result: its values, and the column names shared by every row of the
// same result. Reading a column by name compares names in place, without building a
// QString or copying anything, which QSqlRecord does for every field it passes.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, QVariantList values)
        : columns_(std::move(columns)), values_(std::move(values))
    {}

    int count() const { return int(values_.size()); }
    bool isEmpty() const { return values_.isEmpty(); }
    QString fieldName(int index) const
    {
        return index >= 0 && index < count() ? columns_->at(index) : QString();
    }
    // -1 when the result has no such column.
    int indexOf(QLatin1StringView name) const { return findColumn(name); }
    int indexOf(const QString &name) const { return findColumn(name); }

    // An unknown column or index reads as null.
    QVariant value(int index) const { return index >= 0 && index < count() ? values_.at(index) : QVariant(); }
    QVariant value(QLatin1StringView name) const { return value(indexOf(name)); }
    QVariant value(const QString &name) const { return value(indexOf(name)); }
    QVariant value(const char *name) const { return value(QLatin1StringView(name)); }
    bool isNull(int index) const { return value(index).isNull(); }
    bool isNull(QLatin1StringView name) const { return isNull(indexOf(name)); }
    bool isNull(const QString &name) const { return isNull(indexOf(name)); }
    bool isNull(const char *name) const { return isNull(QLatin1StringView(name)); }

private:
    template <typename Name> int findColumn(const Name &name) const;

    std::shared_ptr<const QStringList> columns_;
    QVariantList values_;
};

// Names compare without regard to case, as SQL's do; an exact match is looked for first.
template <typename Name> int Row::findColumn(const Name &name) const
{
    for (int i = 0; i < count(); ++i)
        if (columns_->at(i) == name) return i;
    for (int i = 0; i < count(); ++i)
        if (columns_->at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace kelumo::server

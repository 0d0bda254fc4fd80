#pragma once

#include "widgets/picker_field.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>

// The dialog "Choisir une date": a French calendar (weeks from Monday, month
// names in French) limited to [minimum, maximum] when given, with the chosen
// day spelt out above it; buttons "Annuler" and "OK", a double click or Enter
// also takes the day. Named "datePicker", with "datePicker.calendar",
// "datePicker.ok" and "datePicker.cancel".
QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate minimum = {},
                                           QDate maximum = {},
                                           QString title = QStringLiteral("Choisir une date"));

// A field-like button showing a date (dd/MM/yyyy unless told otherwise) or,
// while empty, its placeholder; pressing it opens pickDate and shows the date
// taken.
class DateField : public PickerField
{
    Q_OBJECT
public:
    explicit DateField(const QString &placeholder, const QString &objectName = QStringLiteral("dateField"),
                       QWidget *parent = nullptr);

    QDate date() const { return date_; }
    void setDate(const QDate &date);
    void clear() { setDate({}); }
    void setDisplayFormat(const QString &format);
    void setRange(const QDate &minimum, const QDate &maximum);
    // Where the calendar opens while the field is empty (today by default).
    void setDefaultDate(const QDate &date) { defaultDate_ = date; }
    void setDialogTitle(const QString &title) { title_ = title; }

    QCoro::Task<> openPicker();

signals:
    void datePicked(const QDate &date);

private:
    void refresh();

    QDate date_, minimum_, maximum_, defaultDate_;
    QString format_ = QStringLiteral("dd/MM/yyyy");
    QString title_ = QStringLiteral("Choisir une date");
};

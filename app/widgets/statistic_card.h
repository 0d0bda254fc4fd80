#pragma once

#include "widgets/icons.h"

#include <QFrame>

class QLabel;

// One figure of a dashboard: an icon on its accent colour, the label in upper
// case and the value under it ("..." while the figures load).
class StatisticCard : public QFrame
{
    Q_OBJECT
public:
    StatisticCard(Icon icon, const QString &label, const QColor &accent,
                  const QString &objectName = QStringLiteral("statCard"), QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setValue(qint64 value) { setValue(QString::number(value)); }
    // While loading the card shows "..." whatever its value.
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    // The text shown now: "..." while loading, else the value.
    QString valueText() const;
    QString labelText() const;
    void setAccent(const QColor &accent);

private:
    void refresh();

    QLabel *badge_;
    QLabel *label_;
    QLabel *value_;
    Icon icon_;
    QString valueText_;
    QColor accent_;
    bool loading_ = false;
};

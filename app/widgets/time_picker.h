#pragma once

#include "widgets/picker_field.h"

#include <QCoro/QCoroTask>
#include <QTime>
#include <optional>

// The dialog "Choisir une heure": the time in large HH:mm (typed to the
// minute), a grid of the 24 hours and a grid of minutes by `minuteStep`;
// buttons "Annuler" and "OK". Named "timePicker", with "timePicker.edit",
// "timePicker.hour<h>", "timePicker.minute<m>", "timePicker.ok" and
// "timePicker.cancel".
QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial,
                                           QString title = QStringLiteral("Choisir une heure"),
                                           int minuteStep = 5);

// A field-like button showing a time as HH:mm or, while empty, its
// placeholder; pressing it opens pickTime and shows the time taken.
class TimeField : public PickerField
{
    Q_OBJECT
public:
    explicit TimeField(const QString &placeholder, const QString &objectName = QStringLiteral("timeField"),
                       QWidget *parent = nullptr);

    QTime time() const { return time_; }
    void setTime(const QTime &time);
    void clear() { setTime({}); }
    // Where the picker opens while the field is empty (the current time by default).
    void setDefaultTime(const QTime &time) { defaultTime_ = time; }
    void setMinuteStep(int step) { minuteStep_ = step; }
    void setDialogTitle(const QString &title) { title_ = title; }

    QCoro::Task<> openPicker();

signals:
    void timePicked(const QTime &time);

private:
    void refresh();

    QTime time_, defaultTime_;
    QString title_ = QStringLiteral("Choisir une heure");
    int minuteStep_ = 5;
};

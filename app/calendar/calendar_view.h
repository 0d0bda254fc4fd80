#pragma once

#include "calendar/calendar_grid.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;
class QPushButton;

// A calendar a screen fills with appointments and listens to: a bar with
// "Aujourd’hui", previous and next, the period shown, the date picker and
// the view menu; the painted grid; in the month view, the agenda of the
// selected day. It knows nothing of what the appointments stand for.
class CalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarView(QWidget *parent = nullptr);

    void setSettings(const CalendarSettings &settings);
    const CalendarSettings &settings() const { return grid_->settings(); }
    void setView(CalendarViewKind view);
    CalendarViewKind view() const { return grid_->view(); }
    void setDate(const QDate &date);
    QDate date() const { return grid_->date(); }
    // First and last day shown (the whole six weeks of a month).
    QDate firstVisibleDay() const { return grid_->visibleDays().first(); }
    QDate lastVisibleDay() const { return grid_->visibleDays().last(); }

    void setAppointments(std::vector<CalendarAppointment> appointments);
    const std::vector<CalendarAppointment> &appointments() const { return grid_->appointments(); }
    void updateAppointment(const QVariant &id, const QDateTime &start, const QDateTime &end);
    void setAppointmentPainter(CalendarAppointmentPainter painter);
    void setTooltipProvider(CalendarTooltipProvider provider);

    void goToday();
    void goPrevious();
    void goNext();
    bool undo() { return grid_->undo(); }

    CalendarGrid *grid() const { return grid_; }

    // The names of the views, in the order of the view menu.
    static QString viewName(CalendarViewKind view);

signals:
    void appointmentTapped(const CalendarAppointment &appointment);
    void slotTapped(const QDateTime &slot);
    void dayTapped(const QDate &day);
    void appointmentLongPressed(const CalendarAppointment &appointment);
    void dragEnded(const CalendarChange &change);
    void resizeEnded(const CalendarChange &change);
    void removeRequested(const CalendarAppointment &appointment);
    // The period or the view changed: a screen that loads by period reloads.
    void visibleRangeChanged(const QDate &first, const QDate &last);
    void viewChanged(CalendarViewKind view);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshTitle();
    void refreshAgenda();
    QCoro::Task<> pickDay();

    CalendarGrid *grid_;
    QPushButton *today_;
    QToolButton *previous_, *next_, *picker_;
    QLabel *title_, *agendaTitle_;
    QComboBox *views_;
    QListWidget *agenda_;
    QWidget *agendaPanel_;
    bool picking_ = false;
};

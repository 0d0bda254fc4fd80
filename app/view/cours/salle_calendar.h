#pragma once

#include "calendar/calendar_view.h"
#include "view/cours/cours_calendar_rules.h"

#include <QWidget>
#include <map>
#include <vector>

// The week calendar of one room: its courses drawn in their coach's colours
// (the room's when the coach has none), cancelled ones red and struck, validated
// ones faded with a lock, clashing ones with a warning mark; the tooltip with
// the coach and the places left. What the user does on it comes out as
// signals carrying the course; the screen decides.
class SalleCalendar : public QWidget
{
    Q_OBJECT
public:
    SalleCalendar(SalleDto salle, QWidget *parent = nullptr);

    const SalleDto &salle() const { return salle_; }
    CalendarView *view() const { return view_; }

    // The courses to show (cancelled ones already left out or not) and the
    // number of participants per course id.
    void setCourses(const std::vector<CoursDto> &courses, std::map<int, int> participants);
    void setCoaches(std::map<int, cours_calendar::CoachStyling> coaches);
    // The slot length and its height in pixels.
    void setSlots(int minutes, int height);

    const std::vector<cours_calendar::PlacedCours> &placed() const { return placed_; }
    const std::map<int, int> &participants() const { return participants_; }
    // The course of an appointment, as the component hands it back.
    const cours_calendar::PlacedCours *coursOf(const CalendarAppointment &appointment) const;
    int participantsOf(const CoursDto &cours) const;
    // What the pointer shows over a course.
    QString tooltipOf(const cours_calendar::PlacedCours &placed) const;
    // The room's own colours, the theme's when it names none.
    QColor roomBackground() const { return roomBackground_; }
    QColor roomForeground() const { return roomForeground_; }

signals:
    void coursTapped(const CoursDto &cours);
    void slotTapped(const QDateTime &start);
    // A long press or the Delete key.
    void cancelAsked(const CoursDto &cours);
    // A drag, a resize, a keyboard move or an undo.
    void changeAsked(const CoursDto &cours, const CalendarChange &change);

private:
    void paintCours(QPainter &painter, const CalendarAppointment &appointment,
                    const CalendarCell &cell) const;
    const cours_calendar::PlacedCours *coursOfChange(const CalendarChange &change) const;
    void refresh();

    SalleDto salle_;
    CalendarView *view_;
    std::vector<cours_calendar::PlacedCours> placed_;
    std::vector<bool> clashing_; // by index into placed_
    std::map<int, int> participants_;
    std::map<int, cours_calendar::CoachStyling> coaches_;
    QColor roomBackground_, roomForeground_;
    int slotMinutes_ = 15;
    int slotHeight_ = 60;
};

#pragma once

#include "calendar/calendar_types.h"

#include <QDate>
#include <QDateTime>
#include <vector>

// The arithmetic of the calendar, kept apart from the widgets so that it can
// be checked on its own: which days a view shows, where a time falls, how
// overlapping appointments share a day, how a drop snaps to the slots.
namespace calendar_layout {

// A time range in minutes (or any unit), for the overlap layout.
struct Span
{
    qint64 begin = 0, end = 0;
};

// Column of one span in its group of overlapping spans, and how many columns
// that group needs. Spans that touch (one ends when the next begins) do not
// overlap. Each span takes the leftmost column free at its start.
struct Placement
{
    int column = 0, columns = 1;
};
std::vector<Placement> overlapColumns(const std::vector<Span> &spans);

// The nearest slot boundary to a time, counted from midnight; a time exactly
// half-way goes to the later boundary (10:07:30 with 15-minute slots gives
// 10:15).
QDateTime snapToSlot(const QDateTime &time, int slotMinutes);
// The slot that holds a time (its start), for taps and the keyboard.
QDateTime slotContaining(const QDateTime &time, int slotMinutes);
// An appointment of `duration` seconds dropped at `dropStart`: start and end
// each snapped to the nearest boundary (10:07 + 90 min gives 10:00–11:30).
// The end stays at least one slot after the start.
std::pair<QDateTime, QDateTime> snapMove(const QDateTime &dropStart, qint64 durationSecs, int slotMinutes);
// A bottom edge dragged to `dropEnd`: the end snapped, never less than one
// slot after the start.
QDateTime snapResize(const QDateTime &start, const QDateTime &dropEnd, int slotMinutes);

// The first day of the week holding `date`.
QDate weekStart(const QDate &date, Qt::DayOfWeek firstDay);
// The days a view shows around `date`: one day; seven days from the first
// day of the week; those of them that are working days; for the month the
// 42 days (six weeks) of the grid holding the whole month.
QList<QDate> visibleDays(CalendarViewKind view, const QDate &date, const CalendarSettings &settings);
// The date `steps` pages away (a day, a week or a month).
QDate step(CalendarViewKind view, const QDate &date, int steps);
bool isTimeline(CalendarViewKind view);
bool isTimeGrid(CalendarViewKind view); // day, week, work week

// Minutes from `day`'s midnight to `time`, clamped to [0, 1440]: an
// appointment running over midnight is cut at the edge of each day.
double minutesIntoDay(const QDateTime &time, const QDate &day);
// Whether an appointment shows on a day (it has some time on it; an all-day
// appointment covers the days from its start up to, not including, its end's
// midnight, and at least its first day).
bool coversDay(const CalendarAppointment &appointment, const QDate &day);

} // namespace calendar_layout

/*
 * Works out the days, slots and columns the calendar's views are built on, as plain functions that
 * keep no state between calls. Slot rounding goes through slotBoundary, which counts slots from
 * midnight; snapMove and snapResize add a shortest length of one slot for the drags. visibleDays
 * lists the days of a view, using weekStart for the weeks and the month, and step gives the date
 * one page further on.
 */
#include "calendar/calendar_layout.h"

#include <algorithm>
#include <numeric>

namespace calendar_layout {

// Takes the spans by start and puts each in the first column already free. Spans linked by
// overlaps form a group sharing one column count, so that their widths agree. For 0–60, 30–90 and
// 60–120 the columns are 0, 1 and 0, out of 2. The results follow the order of the input.
std::vector<Placement> overlapColumns(const std::vector<Span> &spans)
{
    std::vector<Placement> placements(spans.size());
    std::vector<size_t> order(spans.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (spans[a].begin != spans[b].begin) return spans[a].begin < spans[b].begin;
        return spans[a].end > spans[b].end; // the longer first, on the left
    });
    // A group closes when no open span reaches past the next start; each
    // column remembers when it frees up.
    std::vector<qint64> columnEnds;
    std::vector<size_t> group;
    qint64 groupEnd = 0;
    // The count is known only once the whole group is placed, so it is written back to its members
    // here.
    auto closeGroup = [&] {
        for (size_t index : group)
            placements[index].columns = int(columnEnds.size());
        group.clear();
        columnEnds.clear();
    };
    for (size_t index : order) {
        const Span &span = spans[index];
        // A span ending before it begins is treated as empty at its start.
        const qint64 end = std::max(span.end, span.begin);
        // Touching is not overlapping: a span beginning exactly at the group's end opens a new
        // group.
        if (!group.empty() && span.begin >= groupEnd) closeGroup();
        auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                 [&](qint64 columnEnd) { return columnEnd <= span.begin; });
        if (free == columnEnds.end()) {
            placements[index].column = int(columnEnds.size());
            columnEnds.push_back(end);
        } else {
            placements[index].column = int(free - columnEnds.begin());
            *free = end;
        }
        groupEnd = group.empty() ? end : std::max(groupEnd, end);
        group.push_back(index);
    }
    // The loop closes a group only when a later span arrives, so the last one is still open.
    closeGroup();
    return placements;
}

namespace {
// Rounds down, or to the nearest boundary with the half going up: with 30-minute slots, 10:14
// gives 10:00 and 10:15 gives 10:30. The nearest one can be the next midnight, as for 23:50. An
// invalid time or a slot of zero or less returns the time unchanged, which also avoids dividing by
// zero.
QDateTime slotBoundary(const QDateTime &time, int slotMinutes, bool nearest)
{
    if (!time.isValid() || slotMinutes <= 0) return time;
    const QDateTime midnight(time.date(), QTime(0, 0), time.timeSpec());
    const qint64 slotSecs = qint64(slotMinutes) * 60;
    const qint64 secs = midnight.secsTo(time);
    qint64 slotCount = secs / slotSecs;
    if (nearest && (secs - slotCount * slotSecs) * 2 >= slotSecs) ++slotCount;
    return midnight.addSecs(slotCount * slotSecs);
}
} // namespace

QDateTime snapToSlot(const QDateTime &time, int slotMinutes)
{
    return slotBoundary(time, slotMinutes, true);
}

QDateTime slotContaining(const QDateTime &time, int slotMinutes)
{
    return slotBoundary(time, slotMinutes, false);
}

// Both ends are rounded separately, so the length may change by the rounding. If they meet, the
// end goes one slot on: ten minutes dropped at 10:00 with 30-minute slots become 10:00 to 10:30.
std::pair<QDateTime, QDateTime> snapMove(const QDateTime &dropStart, qint64 durationSecs, int slotMinutes)
{
    const QDateTime start = snapToSlot(dropStart, slotMinutes);
    QDateTime end = snapToSlot(dropStart.addSecs(durationSecs), slotMinutes);
    if (end <= start) end = start.addSecs(qint64(std::max(slotMinutes, 1)) * 60);
    return {start, end};
}

// The start is not rounded, and the shortest length counts from it: starting at 10:10 with
// 30-minute slots, an end dropped at 10:20 snaps to 10:30 and is then pushed to 10:40.
QDateTime snapResize(const QDateTime &start, const QDateTime &dropEnd, int slotMinutes)
{
    const QDateTime end = snapToSlot(dropEnd, slotMinutes);
    const QDateTime shortest = start.addSecs(qint64(std::max(slotMinutes, 1)) * 60);
    return end < shortest ? shortest : end;
}

// Adding 7 keeps the remainder from going negative: for a Wednesday (3) in weeks starting on
// Sunday (7), it goes back 3 days.
QDate weekStart(const QDate &date, Qt::DayOfWeek firstDay)
{
    const int back = (date.dayOfWeek() - int(firstDay) + 7) % 7;
    return date.addDays(-back);
}

bool isTimeline(CalendarViewKind view)
{
    return view == CalendarViewKind::TimelineDay || view == CalendarViewKind::TimelineWeek ||
           view == CalendarViewKind::TimelineWorkWeek;
}

bool isTimeGrid(CalendarViewKind view)
{
    return view == CalendarViewKind::Day || view == CalendarViewKind::Week ||
           view == CalendarViewKind::WorkWeek;
}

QList<QDate> visibleDays(CalendarViewKind view, const QDate &date, const CalendarSettings &settings)
{
    QList<QDate> days;
    switch (view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::TimelineDay:
        days.append(date);
        break;
    case CalendarViewKind::Week:
    case CalendarViewKind::TimelineWeek:
    case CalendarViewKind::WorkWeek:
    case CalendarViewKind::TimelineWorkWeek: {
        const bool work = view == CalendarViewKind::WorkWeek || view == CalendarViewKind::TimelineWorkWeek;
        const QDate first = weekStart(date, settings.firstDayOfWeek);
        for (int i = 0; i < 7; ++i) {
            const QDate day = first.addDays(i);
            if (!work || !settings.nonWorkingDays.contains(Qt::DayOfWeek(day.dayOfWeek()))) days.append(day);
        }
        // A week where every day is off still shows its days rather than nothing.
        if (days.isEmpty())
            for (int i = 0; i < 7; ++i)
                days.append(first.addDays(i));
        break;
    }
    case CalendarViewKind::Month: {
        // Six full weeks always hold the month, since at most 6 days precede the 1st and 31
        // follow, 37 in all.
        const QDate first = weekStart(QDate(date.year(), date.month(), 1), settings.firstDayOfWeek);
        for (int i = 0; i < 42; ++i)
            days.append(first.addDays(i));
        break;
    }
    }
    return days;
}

QDate step(CalendarViewKind view, const QDate &date, int steps)
{
    switch (view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::TimelineDay:
        return date.addDays(steps);
    case CalendarViewKind::Month:
        // Qt keeps the day within the shorter month, so 31 January leads to the last day of
        // February.
        return date.addMonths(steps);
    default:
        return date.addDays(7 * steps);
    }
}

// Clamped to the day, so that an appointment over several days fills its part of each: seen from
// Tuesday, Monday 22:00 is 0 and Wednesday 02:00 is 1440.
double minutesIntoDay(const QDateTime &time, const QDate &day)
{
    const QDateTime midnight(day, QTime(0, 0), time.timeSpec());
    const double minutes = double(midnight.secsTo(time)) / 60.0;
    return std::clamp(minutes, 0.0, 1440.0);
}

// The day of the start always counts, even with no length. An end at midnight does not reach into
// its day: Monday 22:00 to Tuesday 00:00 covers Monday alone.
bool coversDay(const CalendarAppointment &appointment, const QDate &day)
{
    const QDate first = appointment.start.date();
    if (day < first) return false;
    if (day == first) return true;
    const QDate last = appointment.end.date();
    if (day < last) return true;
    return day == last && appointment.end.time() > QTime(0, 0);
}

} // namespace calendar_layout

/*
 * Draws appointments over days in three layouts: hour columns, a horizontal timeline, and a month
 * of six weeks. The setters store their input, set dirty_ and ask for a repaint; relayout() later
 * turns the appointments into items_ and more_, and the paint methods and itemAt() read those.
 * Items hold indices into appointments_, so they are good only until that vector is replaced and
 * must be rebuilt before use. Scrolled items are kept in body coordinates and shifted by
 * toViewport() when used, so scrolling needs a repaint but no new layout.
 */
#include "calendar/calendar_grid.h"

#include "calendar/calendar_layout.h"

#include <QAccessible>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
using namespace calendar_layout;

// Pixels from one all-day lane to the next; a bar is drawn 2 pixels shorter, which leaves the gap
// between lanes.
constexpr int kCalendarAllDayLane = 22;
// Limits both the height of the strip and the bars in it: layoutTimed() makes no item for an
// appointment in a lane past the third.
constexpr int kCalendarAllDayMaxLanes = 3;
constexpr int kCalendarMonthBar = 20;
// Height kept free at the top of a month cell for the day number; the bars start below it.
constexpr int kCalendarMonthDayLine = 20;

// Fixed rather than taken from the system, so day and month names agree with the French texts the
// grid draws itself.
QLocale calendarGridLocale()
{
    return QLocale(QLocale::French, QLocale::France);
}

// The end an appointment is laid out with: one without a usable end still
// shows as a short box at its start.
// Wall-clock milliseconds (the day's Julian number and the time of day): the
// grid places times by what the clock reads, and reading a date-time's date
// and time costs no time-zone lookup, unlike its milliseconds since the epoch
// (a file status call per conversion, tens of thousands for a busy week).
qint64 calendarWallMs(const QDateTime &time)
{
    // Both parts are in milliseconds, so two values can be compared across midnight: 00:30 on one
    // day is 3600000 more than 23:30 the day before.
    return time.date().toJulianDay() * qint64(86400000) + time.time().msecsSinceStartOfDay();
}

// layoutTimed() applies the same one-minute rule to its wall-clock values, so a change here has to
// be made there too, or the month and the timed views will disagree.
QDateTime calendarLayoutEnd(const CalendarAppointment &appointment)
{
    if (appointment.end.isValid() && appointment.end > appointment.start) return appointment.end;
    return appointment.start.addSecs(60);
}
} // namespace

CalendarGrid::CalendarGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("calendar.grid"));
    setAccessibleName(QStringLiteral("Calendrier"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Move events are then delivered with no button held as well.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so paintEvent() has to fill the exposed
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    longPress_.setSingleShot(true);
    longPress_.setInterval(LongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The press may have ended or turned into a drag by the time the timer fires, and
        // setAppointments() resets both members, so the index is used only while the press still
        // stands.
        if (mode_ != Mode::Pressed || pressIndex_ < 0) return;
        longPressed_ = true;
        mode_ = Mode::Idle;
        // A copy, because a connected slot may call setAppointments(), which replaces the vector
        // while the signal is still being delivered.
        const CalendarAppointment pressed = appointments_[size_t(pressIndex_)];
        emit appointmentLongPressed(pressed);
    });
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(TooltipDelayMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, &CalendarGrid::showTooltip);
    // The members are set directly here, so the day list and the selection have to be filled in by
    // hand to match the starting view and date.
    days_ = calendar_layout::visibleDays(view_, date_, settings_);
    selectedSlot_ = QDateTime(date_, QTime(settings_.workStartHour, 0));
    selectedDay_ = date_;
}

// Brings the values that the geometry divides by or loops over into range, then rebuilds all that
// depends on them. A slot is at least one minute long and 4 pixels high, so pixelsPerMinute()
// stays above zero and the loops that step by slotMinutes come to an end.
void CalendarGrid::setSettings(const CalendarSettings &settings)
{
    settings_ = settings;
    settings_.slotMinutes = std::clamp(settings_.slotMinutes, 1, 24 * 60);
    settings_.slotHeight = std::max(settings_.slotHeight, 4);
    // Has to come before endHour, whose lower bound is built from it. With 23 as the highest
    // start, that bound is at most 24, which std::clamp needs, and at least one hour is shown.
    settings_.startHour = std::clamp(settings_.startHour, 0, 23);
    settings_.endHour = std::clamp(settings_.endHour, settings_.startHour + 1, 24);
    days_ = calendar_layout::visibleDays(view_, date_, settings_);
    dirty_ = true;
    updateScrollBars();
    viewport()->update();
}

// Does nothing when the view is unchanged, so the scroll position is then kept. Otherwise the day
// list is rebuilt first, since the scroll ranges are worked out from it.
void CalendarGrid::setView(CalendarViewKind view)
{
    if (view_ == view) return;
    view_ = view;
    days_ = calendar_layout::visibleDays(view_, date_, settings_);
    dirty_ = true;
    updateScrollBars();
    // Comes after updateScrollBars(), because a scroll bar cuts a value down to its current range
    // and the old range belongs to the view just left.
    scrollToWorkingHours();
    viewport()->update();
    announceSelection();
}

// An invalid date is ignored and the current one stays. The selected day moves to the new date
// only when it is no longer among the visible days, so stepping within the same week or month
// keeps it.
void CalendarGrid::setDate(const QDate &date)
{
    if (!date.isValid()) return;
    date_ = date;
    days_ = calendar_layout::visibleDays(view_, date_, settings_);
    if (!days_.contains(selectedDay_)) selectedDay_ = date_;
    dirty_ = true;
    viewport()->update();
}

void CalendarGrid::setAppointments(std::vector<CalendarAppointment> appointments)
{
    appointments_ = std::move(appointments);
    // Ends a press or drag in progress. pressIndex_ and hoverIndex_ point into the old vector and
    // could name another appointment, or none, in the new one.
    mode_ = Mode::Idle;
    pressIndex_ = -1;
    hoverIndex_ = -1;
    // The selection is kept by id, so it survives a reload that still holds that appointment and
    // is dropped otherwise.
    if (selectedId_.isValid() && !appointment(selectedId_)) selectedId_ = QVariant();
    dirty_ = true;
    viewport()->update();
}

// Gives the first match, or null for an invalid or unknown id. The pointer leads into
// appointments_ and must not be kept across setAppointments().
const CalendarAppointment *CalendarGrid::appointment(const QVariant &id) const
{
    if (!id.isValid()) return nullptr;
    for (const CalendarAppointment &candidate : appointments_)
        if (candidate.id == id) return &candidate;
    return nullptr;
}

// Changes the times in place, in each entry with this id. The vector keeps its size and order, so
// the press and hover indices stay right and need no reset; an unknown id changes nothing but
// still causes a new layout.
void CalendarGrid::updateAppointment(const QVariant &id, const QDateTime &start, const QDateTime &end)
{
    for (CalendarAppointment &candidate : appointments_)
        if (candidate.id == id) {
            candidate.start = start;
            candidate.end = end;
        }
    dirty_ = true;
    viewport()->update();
}

// ---- geometry

int CalendarGrid::gutterWidth() const
{
    return isTimeGrid(view_) ? 56 : 0;
}

// The timeline's 44 pixels are two rows of 22, day names above hours, and paintHeader() relies on
// that split.
int CalendarGrid::headerHeight() const
{
    if (isTimeline(view_)) return 44;
    return isTimeGrid(view_) ? 30 : 24;
}

// Depends on allDayLanes_, which layoutTimed() sets, so it is current only after a layout. Two
// lanes give 2 * 22 + 4 = 48 pixels; five are held to three and give 70.
int CalendarGrid::allDayHeight() const
{
    if (!isTimeGrid(view_) || allDayLanes_ == 0) return 0;
    return std::min(allDayLanes_, kCalendarAllDayMaxLanes) * kCalendarAllDayLane + 4;
}

// The scrolled part of the viewport, below the header and the all-day strip and right of the
// gutter. An hour grid with no all-day lanes starts at (56, 30), one with two lanes at (56, 78).
// Sizes stop at zero in a very small widget.
QRectF CalendarGrid::bodyRect() const
{
    const QRect area = viewport()->rect();
    const int top = headerHeight() + allDayHeight();
    return QRectF(gutterWidth(), top, std::max(0, area.width() - gutterWidth()),
                  std::max(0, area.height() - top));
}

// The scale along the time axis. Slots of 30 minutes and 24 pixels give 0.8 in the hour grid; the
// timeline widens the slot to 48 pixels, which gives 1.6.
double CalendarGrid::pixelsPerMinute() const
{
    const int extent = isTimeline(view_) ? std::max(settings_.slotHeight, 48) : settings_.slotHeight;
    return double(extent) / settings_.slotMinutes;
}

int CalendarGrid::shownMinutes() const
{
    return (settings_.endHour - settings_.startHour) * 60;
}

// Width of one day in both timed views. In the timeline it follows from the hours, so ten hours at
// 1.6 pixels a minute take 960 pixels whatever the window's width; in the hour grid the days share
// the body's width.
double CalendarGrid::dayExtent() const
{
    if (isTimeline(view_)) return shownMinutes() * pixelsPerMinute();
    return days_.isEmpty() ? 0.0 : bodyRect().width() / days_.size();
}

// What to add to body coordinates for the current scroll position. It is negative because
// scrolling forward moves the content up or left.
QPointF CalendarGrid::contentOffset() const
{
    if (isTimeline(view_)) return QPointF(-horizontalScrollBar()->value(), 0);
    if (isTimeGrid(view_)) return QPointF(0, -verticalScrollBar()->value());
    return QPointF();
}

// Cells run row by row, seven to a row and always six rows: index 9 is the third cell of the
// second row. The result is in viewport coordinates, as the month does not scroll.
QRectF CalendarGrid::monthCell(int dayIndex) const
{
    const QRect area = viewport()->rect();
    // One pixel short of the edges, so that the last borders show.
    const double width = (area.width() - 1) / 7.0;
    const double height = std::max(0, area.height() - headerHeight() - 1) / 6.0;
    return QRectF((dayIndex % 7) * width, headerHeight() + (dayIndex / 7) * height, width, height);
}

// Turns minutes since midnight into a rectangle in body coordinates, before scrolling. With
// startHour 8 and 0.8 pixels a minute, 9:00 to 10:00 is 540 to 600, so the top is (540 - 480) *
// 0.8 = 48 and the height 48. The column and column count divide the day's width in the hour grid
// and the body's height in the timeline.
QRectF CalendarGrid::rangeRect(int dayIndex, double fromMinute, double toMinute, int column,
                               int columns) const
{
    const double ppm = pixelsPerMinute();
    const double origin = settings_.startHour * 60.0;
    const double extent = dayExtent();
    columns = std::max(columns, 1);
    if (isTimeline(view_)) {
        // Lanes share the height, but a lone appointment stays a bar of
        // three lines rather than a wall.
        const double laneHeight = std::min(bodyRect().height() / columns, 60.0);
        // Days lie side by side here, so the left edge is held at the first shown hour and the
        // right edge at the last, or an early start or late end would run into the neighbouring
        // day. The 6 pixel minimum keeps a very short appointment visible.
        const double left = dayIndex * extent + std::max(0.0, fromMinute - origin) * ppm;
        const double right = dayIndex * extent + std::min(double(shownMinutes()), toMinute - origin) * ppm;
        return QRectF(left, column * laneHeight, std::max(right - left, 6.0), laneHeight);
    }
    const double width = extent / columns;
    const double top = (fromMinute - origin) * ppm;
    // Nothing is cut at the shown hours here: what lies before the first one gets a negative top
    // and is hidden by the body's clip. The 12 pixel minimum keeps short appointments readable.
    return QRectF(dayIndex * extent + column * width, top, width,
                  std::max((toMinute - fromMinute) * ppm, 12.0));
}

// Fixed items, the all-day bars and the month bars, are already in viewport coordinates. The
// others get the body's corner and the scroll offset here, at the time of use.
QRectF CalendarGrid::toViewport(const Item &item) const
{
    if (item.fixed) return item.rect;
    return item.rect.translated(bodyRect().topLeft() + contentOffset());
}

// Gives the index into days_, or -1 when there is no day to name, as over the month's header. In
// the timed views only x counts, and positions beyond the edges go to the nearest day, so the
// gutter belongs to the first one.
int CalendarGrid::dayIndexAt(const QPoint &pos) const
{
    if (days_.isEmpty()) return -1;
    if (view_ == CalendarViewKind::Month) {
        const QRectF first = monthCell(0);
        if (first.width() <= 0 || first.height() <= 0 || pos.y() < headerHeight()) return -1;
        const int column = std::clamp(int(pos.x() / first.width()), 0, 6);
        const int row = std::clamp(int((pos.y() - headerHeight()) / first.height()), 0, 5);
        return row * 7 + column;
    }
    const double extent = dayExtent();
    if (extent <= 0) return -1;
    // The scroll is added back before dividing: with days 960 pixels wide and the timeline
    // scrolled by 1000, x = 50 becomes 1050 and falls in the second day.
    const double x = isTimeline(view_) ? pos.x() + horizontalScrollBar()->value() : pos.x() - gutterWidth();
    return std::clamp(int(x / extent), 0, int(days_.size()) - 1);
}

// Gives the whole minute under a point with no snapping to slots, midnight of the day in the month
// view, or an invalid time when dayIndexAt() finds no day.
QDateTime CalendarGrid::timeAt(const QPoint &pos) const
{
    const int dayIndex = dayIndexAt(pos);
    if (dayIndex < 0) return {};
    const QDate day = days_[dayIndex];
    if (view_ == CalendarViewKind::Month) return QDateTime(day, QTime(0, 0));
    double minute = 0;
    if (isTimeline(view_))
        minute = (pos.x() + horizontalScrollBar()->value() - dayIndex * dayExtent()) / pixelsPerMinute();
    else
        minute = (pos.y() - bodyRect().top() + verticalScrollBar()->value()) / pixelsPerMinute();
    // Held just under the end of the shown hours. From 8 to 18 the highest value is about 599.98,
    // cut to 599, so a point below the last line gives 17:59 and not 18:00.
    minute = std::clamp(minute, 0.0, double(shownMinutes()) - 1.0 / 60);
    return QDateTime(day, QTime(0, 0)).addSecs(qint64(settings_.startHour) * 3600 + qint64(minute) * 60);
}

// The reverse of timeAt(), for the current scroll position. A day that is not shown gives
// QPoint(), which equals the viewport's top left corner, so callers cannot tell the two apart by
// the value.
QPoint CalendarGrid::pointAt(const QDateTime &time) const
{
    const int dayIndex = int(days_.indexOf(time.date()));
    if (dayIndex < 0) return {};
    if (view_ == CalendarViewKind::Month) return monthCell(dayIndex).center().toPoint();
    // The extra half minute aims at the middle of the minute rather than at its edge, before
    // rounding to whole pixels.
    const double minute = minutesIntoDay(time, time.date()) - settings_.startHour * 60.0 + 0.5;
    const QPointF origin = bodyRect().topLeft() + contentOffset();
    if (isTimeline(view_)) // in the first lane
        return QPointF(origin.x() + dayIndex * dayExtent() + minute * pixelsPerMinute(), origin.y() + 10).toPoint();
    return QPointF(origin.x() + (dayIndex + 0.5) * dayExtent(), origin.y() + minute * pixelsPerMinute())
        .toPoint();
}

QRect CalendarGrid::appointmentRect(const QVariant &id) const
{
    // items_ may still hold indices into a vector that has been replaced, so the layout is brought
    // up to date before they are used. It is a cache, hence the cast in a const method.
    const_cast<CalendarGrid *>(this)->relayout();
    // An appointment over several days can have an item in each, and the first one found is
    // returned, which is its earliest visible day. One that got no item, such as a month entry
    // counted in more_, gives an empty rectangle.
    for (const Item &item : items_)
        if (appointments_[size_t(item.index)].id == id) return toViewport(item).toRect();
    return {};
}

// Ranges are in pixels: the content's length less the body's, or zero when all fits. The body's
// height depends on the all-day lanes, so relayout() calls this again once they are known.
void CalendarGrid::updateScrollBars()
{
    const QRectF body = bodyRect();
    if (isTimeGrid(view_)) {
        const int content = int(std::ceil(shownMinutes() * pixelsPerMinute()));
        verticalScrollBar()->setRange(0, std::max(0, content - int(body.height())));
        verticalScrollBar()->setPageStep(int(body.height()));
        verticalScrollBar()->setSingleStep(settings_.slotHeight);
        horizontalScrollBar()->setRange(0, 0);
    } else if (isTimeline(view_)) {
        const int content = int(std::ceil(dayExtent() * days_.size()));
        horizontalScrollBar()->setRange(0, std::max(0, content - int(body.width())));
        horizontalScrollBar()->setPageStep(int(body.width()));
        horizontalScrollBar()->setSingleStep(std::max(settings_.slotHeight, 48));
        verticalScrollBar()->setRange(0, 0);
    } else {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
    }
}

void CalendarGrid::scrollToWorkingHours()
{
    // Measured from the first shown hour: with the day shown from 6, work from 8 and 0.8 pixels a
    // minute, this is 120 * 0.8 = 96. Work that starts before the shown hours gives zero.
    const double offset = std::max(0, settings_.workStartHour - settings_.startHour) * 60 * pixelsPerMinute();
    if (isTimeGrid(view_))
        verticalScrollBar()->setValue(int(offset));
    else if (isTimeline(view_))
        horizontalScrollBar()->setValue(int(offset));
}

// ---- layout

void CalendarGrid::relayout()
{
    if (!dirty_) return;
    // Cleared before the work, not after it: updateScrollBars() can show or hide a bar and so
    // resize the viewport, and the flag that resizeEvent() then sets has to last until the next
    // call.
    dirty_ = false;
    items_.clear();
    more_.clear();
    if (view_ == CalendarViewKind::Month)
        layoutMonth();
    else
        layoutTimed();
    updateScrollBars();
}

// Sorts the appointments by day, lays all-day ones in lanes under the header, then finds the
// side-by-side columns for each day on its own. In the timeline, all-day appointments go in with
// the others and fill the shown hours.
void CalendarGrid::layoutTimed()
{
    const int dayCount = int(days_.size());
    std::vector<std::vector<int>> perDay(static_cast<size_t>(dayCount));
    // Times in wall-clock milliseconds, worked out once per appointment.
    std::vector<qint64> dayStarts(static_cast<size_t>(dayCount)), dayEnds(static_cast<size_t>(dayCount));
    for (int day = 0; day < dayCount; ++day) {
        dayStarts[size_t(day)] = days_[day].toJulianDay() * qint64(86400000);
        dayEnds[size_t(day)] = dayStarts[size_t(day)] + 86400000;
    }
    std::vector<std::pair<qint64, qint64>> times(appointments_.size());
    std::vector<int> allDay;
    const bool timeline = isTimeline(view_);
    for (int index = 0; index < int(appointments_.size()); ++index) {
        const CalendarAppointment &appointment = appointments_[size_t(index)];
        if (!appointment.start.isValid()) continue;
        if (appointment.allDay && !timeline) {
            allDay.push_back(index);
            continue;
        }
        const qint64 start = calendarWallMs(appointment.start);
        qint64 end = appointment.end.isValid() ? calendarWallMs(appointment.end) : start;
        if (end <= start) // no usable end: a short box at its start
            end = start + 60000;
        times[size_t(index)] = {start, end};
        for (int day = 0; day < dayCount; ++day) {
            // Both comparisons are strict, so an appointment from 22:00 to midnight belongs to its
            // first day only, while one from 22:00 to 01:00 is listed under both days.
            if (appointment.allDay ? coversDay(appointment, days_[day])
                                   : start < dayEnds[size_t(day)] && end > dayStarts[size_t(day)])
                perDay[size_t(day)].push_back(index);
        }
    }
    // All-day appointments: lanes across the day columns under the header.
    allDayLanes_ = 0;
    if (!allDay.empty()) {
        std::vector<Span> spans;
        std::vector<std::pair<int, int>> ranges;
        std::vector<int> kept;
        for (int index : allDay) {
            int first = -1, last = -1;
            for (int day = 0; day < dayCount; ++day)
                if (coversDay(appointments_[size_t(index)], days_[day])) {
                    if (first < 0) first = day;
                    last = day;
                }
            if (first < 0) continue;
            // The span's end is exclusive while the range keeps the last day itself. Tuesday to
            // Thursday in a week starting on Monday is the span 1 to 4 and the range 1 to 3.
            spans.push_back({first, last + 1});
            ranges.emplace_back(first, last);
            // Appointments outside the visible days were skipped above, so kept, spans and ranges
            // are filled together and share one index, which lanes is read with too.
            kept.push_back(index);
        }
        const std::vector<Placement> lanes = overlapColumns(spans);
        // Counts the lanes past the limit as well; allDayHeight() cuts the number down when it
        // works out the strip.
        for (const Placement &lane : lanes)
            allDayLanes_ = std::max(allDayLanes_, lane.column + 1);
        const double extent = dayExtent();
        for (size_t i = 0; i < kept.size(); ++i) {
            if (lanes[i].column >= kCalendarAllDayMaxLanes) continue;
            Item item;
            item.index = kept[i];
            item.fixed = true;
            item.compact = true;
            item.day = days_[ranges[i].first];
            item.rect =
                QRectF(gutterWidth() + ranges[i].first * extent + 1,
                       headerHeight() + 2 + lanes[i].column * kCalendarAllDayLane,
                       (ranges[i].second - ranges[i].first + 1) * extent - 2, kCalendarAllDayLane - 2);
            items_.push_back(item);
        }
    }
    // Columns are worked out day by day, so an overlap on one day does not narrow the same
    // appointment on another.
    for (int day = 0; day < dayCount; ++day) {
        const std::vector<int> &indices = perDay[size_t(day)];
        std::vector<Span> spans;
        spans.reserve(indices.size());
        for (int index : indices) {
            const CalendarAppointment &appointment = appointments_[size_t(index)];
            if (appointment.allDay) {
                spans.push_back({settings_.startHour * 60, settings_.endHour * 60});
                continue;
            }
            const double length = double(dayEnds[size_t(day)] - dayStarts[size_t(day)]) / 60000.0;
            // Cuts the appointment to this day, in minutes since its midnight. For 22:00 to 01:00
            // the first day gets 1320 to 1440 and the second 0 to 60.
            const double from = std::clamp(
                double(times[size_t(index)].first - dayStarts[size_t(day)]) / 60000.0, 0.0, length);
            const double to = std::clamp(
                double(times[size_t(index)].second - dayStarts[size_t(day)]) / 60000.0, 0.0, length);
            // Seconds are dropped, which could leave nothing: 9:00:10 to 9:00:40 becomes 540 to
            // 540. The end is therefore put at least one minute after the start, so the span is
            // never empty.
            spans.push_back({qint64(from), std::max(qint64(to), qint64(from) + 1)});
        }
        const std::vector<Placement> columns = overlapColumns(spans);
        for (size_t i = 0; i < indices.size(); ++i) {
            Item item;
            item.index = indices[i];
            item.day = days_[day];
            item.rect = rangeRect(day, double(spans[i].begin), double(spans[i].end), columns[i].column,
                                  columns[i].columns);
            // Leaves a pixel between neighbours in the hour grid.
            if (!timeline) item.rect.adjust(0, 0, -1, -1);
            items_.push_back(item);
        }
    }
}

// Lists each appointment under the days it covers, then stacks one-line bars in each cell. What
// does not fit becomes a single count in more_.
void CalendarGrid::layoutMonth()
{
    allDayLanes_ = 0;
    const int dayCount = int(days_.size());
    if (dayCount == 0) return;
    std::vector<std::vector<int>> perDay(static_cast<size_t>(dayCount));
    const QDate first = days_.first();
    for (int index = 0; index < int(appointments_.size()); ++index) {
        const CalendarAppointment &appointment = appointments_[size_t(index)];
        if (!appointment.start.isValid()) continue;
        const QDate last = std::max(appointment.start.date(), calendarLayoutEnd(appointment).date());
        // Walks only the appointment's own days within the visible range, and coversDay() has the
        // last word on each.
        for (QDate day = std::max(first, appointment.start.date()); day <= last && day <= days_.last();
             day = day.addDays(1))
            if (coversDay(appointment, day)) perDay[size_t(first.daysTo(day))].push_back(index);
    }
    for (int day = 0; day < dayCount; ++day) {
        std::vector<int> &indices = perDay[size_t(day)];
        // All-day appointments come first, then the rest by start. The sort is stable, so equal
        // starts keep the order they were given in.
        std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
            const CalendarAppointment &left = appointments_[size_t(a)], &right = appointments_[size_t(b)];
            if (left.allDay != right.allDay) return left.allDay;
            return left.start < right.start;
        });
        const QRectF cell = monthCell(day);
        const int room = std::max(0, int((cell.height() - kCalendarMonthDayLine) / kCalendarMonthBar));
        const int count = int(indices.size());
        // When not all fit, one row is given up for the count line. A cell 100 pixels high has
        // room for (100 - 20) / 20 = 4 bars: four appointments are all shown, but six become three
        // bars and a count of 3.
        const int shown = count <= room ? count : std::max(0, room - 1);
        for (int i = 0; i < shown; ++i) {
            Item item;
            item.index = indices[size_t(i)];
            item.fixed = true;
            item.compact = true;
            item.day = days_[day];
            item.rect = QRectF(cell.left() + 2, cell.top() + kCalendarMonthDayLine + i * kCalendarMonthBar,
                               cell.width() - 4, kCalendarMonthBar - 2);
            items_.push_back(item);
        }
        if (shown < count)
            more_.push_back(
                {QRectF(cell.left() + 2, cell.top() + kCalendarMonthDayLine + shown * kCalendarMonthBar,
                        cell.width() - 4, kCalendarMonthBar - 2),
                 days_[day], count - shown});
    }
}

// Goes through the items from last to first, so where two overlap, the one painted on top is
// found. It does no layout itself, and the pointer is good only until the next one.
const CalendarGrid::Item *CalendarGrid::itemAt(const QPoint &pos) const
{
    const bool inBody = bodyRect().contains(pos);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // A scrolled item can reach under the header or the strip, where it is not visible, so it
        // counts only for points inside the body.
        if (!it->fixed && !inBody) continue;
        if (toViewport(*it).contains(pos)) return &*it;
    }
    return nullptr;
}

// ---- painting

void CalendarGrid::paintEvent(QPaintEvent *event)
{
    // Has to come before any painting, since the header, the body and the scroll ranges all follow
    // from the layout.
    relayout();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (view_ == CalendarViewKind::Month) {
        paintMonth(painter);
        paintItems(painter, event->rect());
    } else {
        painter.save();
        // Keeps scrolled appointments, the selection and the ghost out of the header and gutter.
        // The header is painted after this clip is lifted, because its all-day bars lie outside
        // the body.
        painter.setClipRect(bodyRect());
        if (isTimeline(view_))
            paintTimelineBody(painter, event->rect());
        else
            paintTimeBody(painter, event->rect());
        paintItems(painter, event->rect());
        paintSelection(painter);
        paintGhost(painter);
        painter.restore();
        paintHeader(painter);
        return;
    }
    paintSelection(painter);
    paintGhost(painter);
}

void CalendarGrid::paintHeader(QPainter &painter) const
{
    const QPalette &colors = palette();
    const QLocale locale = calendarGridLocale();
    const QRectF header(0, 0, viewport()->width(), headerHeight() + allDayHeight());
    painter.fillRect(header, colors.color(QPalette::Window));
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawLine(header.bottomLeft(), header.bottomRight());
    const double extent = dayExtent();
    // The timeline's header moves sideways with its body; in the hour grid it stays put.
    const double shift = isTimeline(view_) ? -horizontalScrollBar()->value() : 0;
    const QDate today = QDate::currentDate();
    painter.save();
    painter.setClipRect(QRectF(gutterWidth(), 0, viewport()->width() - gutterWidth(), header.height()));
    for (int day = 0; day < days_.size(); ++day) {
        const QRectF column(gutterWidth() + shift + day * extent, 0, extent,
                            isTimeline(view_) ? 22 : headerHeight());
        if (column.right() < 0 || column.left() > viewport()->width()) continue;
        QFont font = painter.font();
        font.setBold(days_[day] == today);
        painter.setFont(font);
        painter.setPen(days_[day] == today ? colors.color(QPalette::Highlight)
                                           : colors.color(QPalette::WindowText));
        const QString label = locale.toString(days_[day], settings_.dayHeaderFormat);
        if (isTimeline(view_)) {
            // The day's name stays in sight while its hours scroll by.
            const double left = std::max(column.left(), double(gutterWidth()));
            painter.drawText(QRectF(left + 4, 0, std::max(0.0, column.right() - left - 8), column.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, label);
        } else {
            painter.drawText(column.adjusted(4, 0, -4, 0), Qt::AlignCenter, label);
        }
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawLine(QPointF(column.left(), 0), QPointF(column.left(), header.height()));
    }
    if (isTimeline(view_)) {
        QFont font = painter.font();
        font.setBold(false);
        painter.setFont(font);
        const double ppm = pixelsPerMinute();
        // Groups whole slots until a label has 44 pixels. pixelsPerMinute() makes the timeline's
        // slots at least 48 wide, so one slot is enough here.
        const int labelEvery =
            settings_.slotMinutes * std::max(1, int(std::ceil(44.0 / (settings_.slotMinutes * ppm))));
        for (int day = 0; day < days_.size(); ++day)
            for (int minute = 0; minute < shownMinutes(); minute += labelEvery) {
                const double x = shift + day * extent + minute * ppm;
                if (x + 60 < 0 || x > viewport()->width()) continue;
                const QTime time = QTime(settings_.startHour, 0).addSecs(minute * 60);
                painter.setPen(colors.color(QPalette::WindowText));
                painter.drawText(QRectF(x + 3, 22, labelEvery * ppm - 3, 22),
                                 Qt::AlignLeft | Qt::AlignVCenter, time.toString(settings_.timeLabelFormat));
                painter.setPen(colors.color(QPalette::Mid));
                painter.drawLine(QPointF(x, 26), QPointF(x, 44));
            }
    }
    painter.restore();
    // The all-day bars, drawn after the restore so that they come on top of the header's
    // background and day lines.
    for (const Item &item : items_)
        if (item.fixed)
            paintOne(painter, appointments_[size_t(item.index)],
                     {item.rect, appointments_[size_t(item.index)].id == selectedId_, false, true});
}

void CalendarGrid::paintTimeBody(QPainter &painter, const QRect &exposed) const
{
    Q_UNUSED(exposed);
    const QPalette &colors = palette();
    const QRectF body = bodyRect();
    const QPointF origin = body.topLeft() + contentOffset();
    const double extent = dayExtent();
    const double ppm = pixelsPerMinute();
    for (int day = 0; day < days_.size(); ++day) {
        const QRectF column(origin.x() + day * extent, body.top(), extent, body.height());
        if (settings_.nonWorkingDays.contains(Qt::DayOfWeek(days_[day].dayOfWeek())))
            painter.fillRect(column, colors.color(QPalette::AlternateBase));
    }
    // Hours outside the working hours are shaded as well, lighter.
    QColor offHours = colors.color(QPalette::AlternateBase);
    offHours.setAlphaF(0.5);
    // Where the working hours begin and end on screen, and so above or below the body when
    // scrolled away. The first shading is then cut to zero height; the second may start above the
    // body, where the clip trims it.
    const double workTop = origin.y() + (settings_.workStartHour - settings_.startHour) * 60 * ppm;
    const double workBottom = origin.y() + (settings_.workEndHour - settings_.startHour) * 60 * ppm;
    painter.fillRect(QRectF(body.left(), body.top(), body.width(), std::max(0.0, workTop - body.top())),
                     offHours);
    painter.fillRect(QRectF(body.left(), workBottom, body.width(), std::max(0.0, body.bottom() - workBottom)),
                     offHours);
    // Starts at the last slot line at or above the body's top: scrolled by 100 with slots of 24
    // pixels, that is slot 4.
    const int firstSlot = std::max(0, int((body.top() - origin.y()) / (settings_.slotMinutes * ppm)));
    // One more line than slots, for the one that closes the last slot: ten hours in half hours
    // give 21.
    const int slotCount = shownMinutes() / settings_.slotMinutes + 1;
    QColor slotLine = colors.color(QPalette::Mid);
    slotLine.setAlphaF(0.35);
    for (int slot = firstSlot; slot < slotCount; ++slot) {
        const double y = origin.y() + slot * settings_.slotMinutes * ppm;
        if (y > body.bottom()) break;
        // Slots are counted from startHour, which is a whole hour, so a multiple of 60 minutes is
        // also a full hour on the clock.
        const bool hour = (slot * settings_.slotMinutes) % 60 == 0;
        painter.setPen(hour ? colors.color(QPalette::Mid) : slotLine);
        painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    }
    painter.setPen(colors.color(QPalette::Mid));
    for (int day = 0; day <= days_.size(); ++day)
        painter.drawLine(QPointF(origin.x() + day * extent, body.top()),
                         QPointF(origin.x() + day * extent, body.bottom()));
    // The gutter of time labels, outside the body's clip.
    painter.save();
    // Replaces the body's clip, which would hide the whole gutter, until the restore below.
    painter.setClipRect(QRectF(0, body.top(), gutterWidth(), body.height()));
    painter.fillRect(QRectF(0, body.top(), gutterWidth(), body.height()), colors.color(QPalette::Window));
    painter.setPen(colors.color(QPalette::WindowText));
    const int lineHeight = painter.fontMetrics().height();
    // Labels need one and a half text lines each. With 16 pixel text and quarter-hour slots of 12
    // pixels, that is 24 / 12 = 2 slots, so a label every 30 minutes.
    const int labelEvery =
        settings_.slotMinutes * std::max(1, int(std::ceil(lineHeight * 1.5 / (settings_.slotMinutes * ppm))));
    for (int minute = 0; minute < shownMinutes(); minute += labelEvery) {
        const double y = origin.y() + minute * ppm;
        if (y + lineHeight < body.top() || y > body.bottom()) continue;
        const QTime time = QTime(settings_.startHour, 0).addSecs(minute * 60);
        painter.drawText(QRectF(0, y + 1, gutterWidth() - 6, lineHeight), Qt::AlignRight | Qt::AlignTop,
                         time.toString(settings_.timeLabelFormat));
    }
    painter.restore();
}

void CalendarGrid::paintTimelineBody(QPainter &painter, const QRect &exposed) const
{
    Q_UNUSED(exposed);
    const QPalette &colors = palette();
    const QRectF body = bodyRect();
    const QPointF origin = body.topLeft() + contentOffset();
    const double extent = dayExtent();
    const double ppm = pixelsPerMinute();
    QColor slotLine = colors.color(QPalette::Mid);
    slotLine.setAlphaF(0.35);
    for (int day = 0; day < days_.size(); ++day) {
        const double left = origin.x() + day * extent;
        if (left > body.right() || left + extent < body.left()) continue;
        if (settings_.nonWorkingDays.contains(Qt::DayOfWeek(days_[day].dayOfWeek())))
            painter.fillRect(QRectF(left, body.top(), extent, body.height()),
                             colors.color(QPalette::AlternateBase));
        for (int minute = 0; minute <= shownMinutes(); minute += settings_.slotMinutes) {
            const double x = left + minute * ppm;
            if (x < body.left() - 1 || x > body.right() + 1) continue;
            // Three weights of line: the start of a day, a full hour, and the slots in between.
            painter.setPen(minute == 0        ? colors.color(QPalette::Dark)
                           : minute % 60 == 0 ? colors.color(QPalette::Mid)
                                              : slotLine);
            painter.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
        }
    }
}

void CalendarGrid::paintMonth(QPainter &painter) const
{
    const QPalette &colors = palette();
    const QLocale locale = calendarGridLocale();
    const double width = viewport()->width() / 7.0;
    painter.fillRect(QRectF(0, 0, viewport()->width(), headerHeight()), colors.color(QPalette::Window));
    painter.setPen(colors.color(QPalette::WindowText));
    // The first row of days supplies the column titles, so they follow whatever weekday days_
    // starts with.
    for (int column = 0; column < 7 && column < days_.size(); ++column)
        painter.drawText(QRectF(column * width, 0, width, headerHeight()), Qt::AlignCenter,
                         locale.toString(days_[column], settings_.monthHeaderFormat));
    const QDate today = QDate::currentDate();
    for (int day = 0; day < days_.size(); ++day) {
        const QRectF cell = monthCell(day);
        const QDate date = days_[day];
        if (settings_.nonWorkingDays.contains(Qt::DayOfWeek(date.dayOfWeek())))
            painter.fillRect(cell, colors.color(QPalette::AlternateBase));
        // The month view's own mark for the selected day, shown only while no appointment is
        // selected; paintSelection() leaves this view out.
        if (date == selectedDay_ && !selectedId_.isValid()) {
            QColor tint = colors.color(QPalette::Highlight);
            tint.setAlphaF(0.12);
            painter.fillRect(cell, tint);
        }
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawRect(cell);
        QFont font = painter.font();
        font.setBold(date == today);
        painter.setFont(font);
        const bool inMonth = date.month() == date_.month();
        // Today's colour wins; otherwise days from the months before and after are greyed like
        // disabled text.
        painter.setPen(date == today
                           ? colors.color(QPalette::Highlight)
                           : colors.color(inMonth ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(cell.adjusted(4, 1, -4, 0).toRect(), Qt::AlignLeft | Qt::AlignTop,
                         QString::number(date.day()));
        font.setBold(false);
        painter.setFont(font);
    }
    painter.setPen(colors.color(QPalette::WindowText));
    for (const More &more : more_)
        painter.drawText(more.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         more.count == 1 ? QStringLiteral("+1 autre")
                                         : QStringLiteral("+%1 autres").arg(more.count));
}

void CalendarGrid::paintItems(QPainter &painter, const QRect &exposed) const
{
    const QRectF body = bodyRect();
    const bool moving = mode_ == Mode::Dragging || mode_ == Mode::Resizing;
    for (const Item &item : items_) {
        if (item.fixed && view_ != CalendarViewKind::Month)
            continue; // the all-day strip is painted with the header
        const QRectF rect = toViewport(item);
        if (!rect.intersects(exposed) || (!item.fixed && !rect.intersects(body))) continue;
        const CalendarAppointment &appointment = appointments_[size_t(item.index)];
        // While an appointment is moved or resized, its items stay faded at the old place and
        // paintGhost() draws the new one. The test is on the index, so each day of a longer
        // appointment fades.
        if (moving && item.index == pressIndex_) {
            painter.save();
            painter.setOpacity(0.35);
            paintOne(painter, appointment, {rect, false, false, item.compact});
            painter.restore();
            continue;
        }
        // Two invalid ids compare equal, so the second test keeps an appointment without an id
        // from looking selected when nothing is.
        paintOne(painter, appointment,
                 {rect, appointment.id == selectedId_ && selectedId_.isValid(), false, item.compact});
    }
}

// A painter set in painter_ replaces the default look entirely. The selection frame is added
// afterwards in both cases, inset by a pixel so that its 2 pixel pen stays inside the cell.
void CalendarGrid::paintOne(QPainter &painter, const CalendarAppointment &appointment,
                            const CalendarCell &cell) const
{
    if (painter_)
        painter_(painter, appointment, cell);
    else
        drawCalendarAppointment(painter, cell,
                                defaultAppointmentLook(appointment, palette().color(QPalette::Highlight),
                                                       palette().color(QPalette::HighlightedText)));
    if (cell.selected) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Text), 2));
        painter.drawRect(cell.rect.adjusted(1, 1, -1, -1));
        painter.restore();
    }
}

// Frames the selected time slot, and only while the grid has the focus and no appointment is
// selected.
void CalendarGrid::paintSelection(QPainter &painter) const
{
    if (selectedId_.isValid() || view_ == CalendarViewKind::Month || !hasFocus()) return;
    const int dayIndex = int(days_.indexOf(selectedSlot_.date()));
    if (dayIndex < 0) return;
    const double from = minutesIntoDay(selectedSlot_, selectedSlot_.date());
    // Asked for as column 0 of 1, so the frame takes the day's full width in the hour grid, even
    // over appointments that share it.
    const QRectF rect = rangeRect(dayIndex, from, from + settings_.slotMinutes, 0, 1)
                            .translated(bodyRect().topLeft() + contentOffset());
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

void CalendarGrid::paintGhost(QPainter &painter) const
{
    // Nothing is drawn until a drag or resize has set a valid start, nor when that start falls on
    // a day that is not shown.
    if ((mode_ != Mode::Dragging && mode_ != Mode::Resizing) || pressIndex_ < 0 || !ghostStart_.isValid())
        return;
    const CalendarAppointment &appointment = appointments_[size_t(pressIndex_)];
    // A copy with the proposed times, so the look shows the drop while the stored appointment
    // stays as it was.
    CalendarAppointment ghost = appointment;
    ghost.start = ghostStart_;
    ghost.end = ghostEnd_;
    const int dayIndex = int(days_.indexOf(ghostStart_.date()));
    if (dayIndex < 0) return;
    QRectF rect;
    if (view_ == CalendarViewKind::Month) {
        const QRectF cell = monthCell(dayIndex);
        rect = QRectF(cell.left() + 2, cell.top() + kCalendarMonthDayLine, cell.width() - 4,
                      kCalendarMonthBar - 2);
    } else {
        const double from = minutesIntoDay(ghostStart_, ghostStart_.date());
        // The ghost is drawn on its first day only. For 23:00 to 00:30 it runs from 1380 to 1440,
        // while the label still gives 00:30; an end at midnight likewise counts as 1440 rather
        // than 0.
        const double to =
            ghostEnd_.date() == ghostStart_.date() ? minutesIntoDay(ghostEnd_, ghostStart_.date()) : 1440.0;
        rect = rangeRect(dayIndex, from, to, 0, 1).translated(bodyRect().topLeft() + contentOffset());
    }
    paintOne(painter, ghost, {rect, false, true, view_ == CalendarViewKind::Month});
    // The snapping feedback: the times the drop will give, beside the ghost.
    const QLocale locale = calendarGridLocale();
    const QString label = view_ == CalendarViewKind::Month
                              ? locale.toString(ghostStart_.date(), QStringLiteral("d MMM"))
                              : ghostStart_.time().toString(settings_.timeLabelFormat) +
                                    QStringLiteral(" – ") +
                                    ghostEnd_.time().toString(settings_.timeLabelFormat);
    const QFontMetrics metrics = painter.fontMetrics();
    // The label goes above the ghost, or below it when it would reach over the body's top. With 16
    // pixel text it needs 20 pixels above.
    const QRectF tag(rect.left(),
                     rect.top() - metrics.height() - 4 < bodyRect().top() ? rect.bottom() + 2
                                                                          : rect.top() - metrics.height() - 4,
                     metrics.horizontalAdvance(label) + 10, metrics.height() + 2);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRoundedRect(tag, 3, 3);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(tag, Qt::AlignCenter, label);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.restore();
}

void CalendarGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Day widths, month cells and lane heights are built into the item rectangles, so a new size
    // makes them all out of date.
    dirty_ = true;
    updateScrollBars();
}

void CalendarGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Lays out first, so that the scroll ranges fit the final size before a position is set.
    relayout();
    // Only the first showing scrolls to the working hours; after that, hiding and showing the grid
    // keeps the place the user left.
    if (!scrolledOnce_) {
        scrolledOnce_ = true;
        scrollToWorkingHours();
    }
}

void CalendarGrid::scrollContentsBy(int, int)
{
    // The header and gutter do not move along with the body, so the whole viewport is repainted
    // instead of shifting its pixels. The items stay as they are, since the offset is read while
    // painting.
    viewport()->update();
}

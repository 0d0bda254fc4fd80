// The grid's pointer and keyboard handling: taps, long presses, drags and
// resizes with their ghost, the keyboard selection and moves, and undo.
#include "calendar/calendar_grid.h"

#include "calendar/calendar_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {
using namespace calendar_layout;

// Width in pixels of the strip along the end of an appointment (bottom in the day views, right in
// the timelines) where a press means resize. The press and the hover cursor both use it, so the
// cursor shows a resize exactly where one can start.
constexpr int kCalendarEdgeGrip = 6;

// The spoken text names days and months in French whatever the system locale, to match the French
// phrases around it. The format is read as Latin-1, so it must hold no other characters.
QString calendarSpoken(const QDateTime &time, const char *format)
{
    return QLocale(QLocale::French, QLocale::France).toString(time, QString::fromLatin1(format));
}
} // namespace

// An unknown id leaves the selection as it was. The slot and day are set along with the id, so
// that the arrow keys have a place to go on from once the appointment is no longer selected.
void CalendarGrid::selectAppointment(const QVariant &id)
{
    const CalendarAppointment *found = appointment(id);
    if (!found) return;
    selectedId_ = id;
    selectedSlot_ = slotContaining(found->start, settings_.slotMinutes);
    selectedDay_ = found->start.date();
    announceSelection();
}

// Clearing the id is what makes the slot the selection, since an appointment found by selectedId_
// wins wherever the two are read. The time is rounded down: 10:47 with 30-minute slots selects
// 10:30.
void CalendarGrid::selectSlot(const QDateTime &slot)
{
    selectedId_ = QVariant();
    selectedSlot_ = slotContaining(slot, settings_.slotMinutes);
    selectedDay_ = slot.date();
    announceSelection();
}

// Tries the selected appointment first, then the day in the month view, then the free slot. An id
// no longer in the list falls through to the day or slot.
QString CalendarGrid::selectionDescription() const
{
    if (const CalendarAppointment *selected = appointment(selectedId_)) {
        if (selected->allDay)
            return selected->subject + QStringLiteral(", ") +
                   calendarSpoken(selected->start, "dddd d MMMM yyyy") + QStringLiteral(", toute la journée");
        return selected->subject + QStringLiteral(", ") +
               calendarSpoken(selected->start, "dddd d MMMM yyyy") + QStringLiteral(", ") +
               selected->start.time().toString(settings_.timeLabelFormat) + QStringLiteral(" – ") +
               selected->end.time().toString(settings_.timeLabelFormat);
    }
    if (view_ == CalendarViewKind::Month) {
        // An appointment over several days counts on each day it covers, not only on the day it
        // starts.
        int count = 0;
        for (const CalendarAppointment &candidate : appointments_)
            if (candidate.start.isValid() && coversDay(candidate, selectedDay_)) ++count;
        return calendarSpoken(selectedDay_.startOfDay(), "dddd d MMMM yyyy") +
               QStringLiteral(", %1 rendez-vous").arg(count);
    }
    return QStringLiteral("Créneau libre, ") + calendarSpoken(selectedSlot_, "dddd d MMMM yyyy") +
           QStringLiteral(", ") + selectedSlot_.time().toString(settings_.timeLabelFormat);
}

// Last step of a selection change: the selected fields must be set before the call, because the
// description and the slots of selectionChanged read them.
void CalendarGrid::announceSelection()
{
    // The text is stored before the event goes out, so that a screen reader asking back on the
    // event gets the new selection.
    setAccessibleDescription(selectionDescription());
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    viewport()->update();
    emit selectionChanged();
}

// ---- pointer

void CalendarGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    relayout(); // the list may have changed since the last paint
    setFocus(Qt::MouseFocusReason);
    QToolTip::hideText();
    tooltipTimer_.stop();
    const QPoint pos = event->position().toPoint();
    mode_ = Mode::Pressed;
    pressPos_ = pos;
    // A drag is measured from the moment pressed, not from the start of the appointment, so
    // grabbing it in the middle does not make it jump. Grabbed at 10:20 and taken to 11:20, an
    // appointment of 10:00 moves by one hour.
    pressTime_ = timeAt(pos);
    longPressed_ = false;
    pressOnEdge_ = false;
    const Item *item = itemAt(pos);
    // Kept as an index into appointments_, not items_; -1 means the press fell on an empty place,
    // which can become a tap but not a drag.
    pressIndex_ = item ? item->index : -1;
    if (item) {
        const QRectF rect = toViewport(*item);
        // Only the edge where the time ends can be gripped, and compact items have no grip at all.
        pressOnEdge_ = !item->compact && (isTimeline(view_) ? rect.right() - pos.x() <= kCalendarEdgeGrip
                                                            : rect.bottom() - pos.y() <= kCalendarEdgeGrip);
        selectAppointment(appointments_[size_t(item->index)].id);
        // Runs only for a press on an appointment; the start of a drag or the release stops it.
        longPress_.start();
    }
    event->accept();
}

// Qt sends the second press of a double click as this event instead of a press. Without this the
// release that follows would find the mode idle, and the second tap would be lost.
void CalendarGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

// Turns a press into a drag or resize once the pointer has gone far enough, and otherwise, with no
// button held, looks after the cursor and the tooltip. A long press that has fired can no longer
// become a drag.
void CalendarGrid::mouseMoveEvent(QMouseEvent *event)
{
    relayout();
    const QPoint pos = event->position().toPoint();
    if (mode_ == Mode::Pressed && pressIndex_ >= 0 && !longPressed_ &&
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // With resizing switched off, a press on the edge still counts as a plain drag if drags
        // are allowed.
        const bool resize = pressOnEdge_ && settings_.allowResize;
        if (resize || settings_.allowDragAndDrop) {
            longPress_.stop();
            mode_ = resize ? Mode::Resizing : Mode::Dragging;
        }
    }
    if (mode_ == Mode::Dragging || mode_ == Mode::Resizing) {
        trackChange(pos);
        return;
    }
    if (event->buttons() != Qt::NoButton) return;
    const Item *item = itemAt(pos);
    const int index = item ? item->index : -1;
    hoverPos_ = pos;
    if (item && !item->compact && settings_.allowResize) {
        const QRectF rect = toViewport(*item);
        const bool edge = isTimeline(view_) ? rect.right() - pos.x() <= kCalendarEdgeGrip
                                            : rect.bottom() - pos.y() <= kCalendarEdgeGrip;
        viewport()->setCursor(edge ? (isTimeline(view_) ? Qt::SizeHorCursor : Qt::SizeVerCursor)
                                   : Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
    // Only reaching another item restarts the delay; moving about inside the same one lets it run
    // on, while hoverPos_ keeps following so that the tooltip opens at the latest place.
    if (index != hoverIndex_) {
        hoverIndex_ = index;
        QToolTip::hideText();
        if (index >= 0 && tooltip_)
            tooltipTimer_.start();
        else
            tooltipTimer_.stop();
    }
}

// Works out the ghost alone; the appointment itself stays put until finishChange. When the pointer
// is off the grid the ghost keeps its last valid times, and a drop there uses them.
void CalendarGrid::trackChange(const QPoint &pos, bool autoScroll)
{
    // A press outside the grid has no valid time to measure from, so no ghost appears and
    // finishChange has nothing to commit.
    if (pressIndex_ < 0 || !pressTime_.isValid()) return;
    // Near an edge of the hours the grid scrolls on, so that a course can be
    // taken to hours out of sight (not on the drop itself).
    const QRectF body = bodyRect();
    constexpr int edge = 16;
    // Each call scrolls by one step, a third of a slot's height for the hours and half of it for
    // the timelines, with a floor: a height of 24 gives 8 and 12. This comes before timeAt below,
    // so that the time is read at the scrolled position.
    if (autoScroll && isTimeGrid(view_) && (pos.y() < body.top() + edge || pos.y() > body.bottom() - edge))
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      (pos.y() < body.top() + edge ? -1 : 1) *
                                          std::max(4, settings_.slotHeight / 3));
    else if (autoScroll && isTimeline(view_) &&
             (pos.x() < body.left() + edge || pos.x() > body.right() - edge))
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        (pos.x() < body.left() + edge ? -1 : 1) *
                                            std::max(8, settings_.slotHeight / 2));
    const CalendarAppointment &original = appointments_[size_t(pressIndex_)];
    const QDateTime now = timeAt(pos);
    if (!now.isValid()) return;
    // A missing end, or one not after the start, counts as one slot, so that the ghost has a
    // length.
    const QDateTime end = original.end.isValid() && original.end > original.start
                              ? original.end
                              : original.start.addSecs(qint64(settings_.slotMinutes) * 60);
    // In the month a move counts whole days and keeps the time of day: pressed on the 3rd and
    // taken to the 6th, 09:30 stays 09:30, three days later.
    if (view_ == CalendarViewKind::Month) {
        const qint64 days = pressTime_.date().daysTo(now.date());
        ghostStart_ = original.start.addDays(days);
        ghostEnd_ = mode_ == Mode::Resizing ? end : end.addDays(days);
    } else if (mode_ == Mode::Resizing) {
        ghostStart_ = original.start;
        // The end moves by as much as the pointer did, then snaps. With 30-minute slots, an end at
        // 11:00 pulled from 10:58 to 11:20 becomes 11:22, then 11:30.
        ghostEnd_ = snapResize(original.start, end.addSecs(pressTime_.secsTo(now)), settings_.slotMinutes);
    } else {
        const auto [start, finish] = snapMove(original.start.addSecs(pressTime_.secsTo(now)),
                                              original.start.secsTo(end), settings_.slotMinutes);
        ghostStart_ = start;
        ghostEnd_ = finish;
    }
    viewport()->update();
}

// Turns the ghost into a change and commits it. The mode is kept in a local and reset first, so
// that the grid is already idle when commitChange emits its signals.
void CalendarGrid::finishChange()
{
    const Mode mode = mode_;
    mode_ = Mode::Idle;
    if (pressIndex_ < 0 || !ghostStart_.isValid()) {
        viewport()->update();
        return;
    }
    const CalendarAppointment &original = appointments_[size_t(pressIndex_)];
    CalendarChange change;
    change.id = original.id;
    change.oldStart = original.start;
    change.oldEnd = original.end;
    change.newStart = ghostStart_;
    change.newEnd = ghostEnd_;
    change.kind = mode == Mode::Resizing ? CalendarChange::Kind::Resize : CalendarChange::Kind::Move;
    change.origin = CalendarChange::Origin::Mouse;
    // The ghost must be emptied here: an invalid ghostStart_ is how the next drag knows that it
    // has produced no times yet.
    ghostStart_ = ghostEnd_ = QDateTime();
    // Dropped back where it was: no signal goes out and no undo step is stored.
    if (change.newStart == change.oldStart && change.newEnd == change.oldEnd) {
        viewport()->update();
        return;
    }
    commitChange(change);
}

// Ends a drag through finishChange, or else sorts out the tap: an appointment, a day of the month,
// or a slot. The release after a long press is not a tap, so one press does not act twice.
void CalendarGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    longPress_.stop();
    const QPoint pos = event->position().toPoint();
    if (mode_ == Mode::Dragging || mode_ == Mode::Resizing) {
        trackChange(pos, false);
        finishChange();
        return;
    }
    const bool tap = mode_ == Mode::Pressed && !longPressed_;
    mode_ = Mode::Idle;
    if (!tap) return;
    if (pressIndex_ >= 0) {
        // A copy: the screen may hand a new list before every slot has run.
        const CalendarAppointment tapped = appointments_[size_t(pressIndex_)];
        emit appointmentTapped(tapped);
        return;
    }
    // The month has no slots to tap, so the day is selected directly. selectedSlot_ stays as it
    // is, and moveSelection later takes its time of day from there.
    if (view_ == CalendarViewKind::Month) {
        const int dayIndex = dayIndexAt(pos);
        if (dayIndex < 0) return;
        selectedId_ = QVariant();
        selectedDay_ = days_[dayIndex];
        announceSelection();
        emit dayTapped(selectedDay_);
        return;
    }
    // Taps on the header or on the gutter beside the body select nothing.
    if (!bodyRect().contains(pos)) return;
    const QDateTime slot = slotContaining(timeAt(pos), settings_.slotMinutes);
    if (!slot.isValid()) return;
    // Selected before slotTapped goes out, so that the screen finds the grid's selection already
    // on this slot.
    selectSlot(slot);
    emit slotTapped(slot);
}

// Forgetting the hovered item lets the delay start anew when the pointer comes back to the same
// appointment.
void CalendarGrid::leaveEvent(QEvent *event)
{
    tooltipTimer_.stop();
    hoverIndex_ = -1;
    QAbstractScrollArea::leaveEvent(event);
}

bool CalendarGrid::viewportEvent(QEvent *event)
{
    // Tooltips come from our own 400 ms timer, not from Qt's delay.
    if (event->type() == QEvent::ToolTip) return true;
    return QAbstractScrollArea::viewportEvent(event);
}

// The timer fires after a delay in which the list may have been replaced, so the index is checked
// against the present size. An empty text from the provider shows nothing.
void CalendarGrid::showTooltip()
{
    if (hoverIndex_ < 0 || hoverIndex_ >= int(appointments_.size()) || !tooltip_) return;
    const QString text = tooltip_(appointments_[size_t(hoverIndex_)]);
    if (!text.isEmpty()) QToolTip::showText(viewport()->mapToGlobal(hoverPos_), text, viewport());
}

// ---- changes and undo

void CalendarGrid::commitChange(CalendarChange change)
{
    // The grid's own copy moves first, so that slots of the signals below already read the new
    // times from it.
    updateAppointment(change.id, change.newStart, change.newEnd);
    // Stored before the signals, because a screen refusing the change at once calls forgetChange,
    // which looks only at the last step. An undo is not stored, or undoing twice would swing
    // between the same two times.
    if (change.origin != CalendarChange::Origin::Undo) undo_.push_back(change);
    if (selectedId_ == change.id) selectedSlot_ = slotContaining(change.newStart, settings_.slotMinutes);
    if (change.kind == CalendarChange::Kind::Resize)
        emit resizeEnded(change);
    else
        emit dragEnded(change);
}

// Swaps the old and new times of the last change and commits that: a move from 10:00 to 11:00 goes
// out again as one from 11:00 to 10:00. The kind is kept, so an undone resize is reported by
// resizeEnded.
bool CalendarGrid::undo()
{
    if (undo_.empty()) return false;
    const CalendarChange last = undo_.back();
    undo_.pop_back();
    CalendarChange back = last;
    back.oldStart = last.newStart;
    back.oldEnd = last.newEnd;
    back.newStart = last.oldStart;
    back.newEnd = last.oldEnd;
    back.origin = CalendarChange::Origin::Undo;
    commitChange(back);
    // The restored time may lie on a day no longer shown, for example after paging to another
    // week.
    if (back.newStart.isValid() && !days_.contains(back.newStart.date()))
        emit dateRequested(back.newStart.date());
    return true;
}

// Comparing the id and all four times keeps a late refusal from taking off a newer step. After
// moves from 10:00 to 11:00 and on to 12:00, refusing the first one leaves both in place.
void CalendarGrid::forgetChange(const CalendarChange &change)
{
    if (change.origin == CalendarChange::Origin::Undo || undo_.empty()) return;
    const CalendarChange &last = undo_.back();
    if (last.id == change.id && last.newStart == change.newStart && last.newEnd == change.newEnd &&
        last.oldStart == change.oldStart && last.oldEnd == change.oldEnd)
        undo_.pop_back();
}

// ---- keyboard

void CalendarGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Arrows of the numeric keypad carry this modifier, which would otherwise fail the comparison
    // with NoModifier below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Alt with an arrow moves the appointment, and Shift added to it resizes. Arrows with other
    // modifiers alone fall through to the scroll area.
    if (arrow && (modifiers & Qt::AltModifier)) {
        keyboardChange(key, modifiers & Qt::ShiftModifier);
        return;
    }
    if (arrow && modifiers == Qt::NoModifier) {
        moveSelection(key);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (const CalendarAppointment *selected = appointment(selectedId_))
            emit appointmentTapped(CalendarAppointment(*selected));
        else if (view_ == CalendarViewKind::Month)
            emit dayTapped(selectedDay_);
        else if (selectedSlot_.isValid())
            emit slotTapped(selectedSlot_);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (const CalendarAppointment *selected = appointment(selectedId_)) emit removeRequested(*selected);
        return;
    case Qt::Key_PageUp:
        // Paging only asks for a date; the visible days stay as they are until the date is set
        // from outside.
        emit dateRequested(step(view_, date_, -1));
        return;
    case Qt::Key_PageDown:
        emit dateRequested(step(view_, date_, 1));
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Tab and Shift+Tab walk through the appointments of the shown days in time
// order, as a screen-reader user expects of a list of events; past the last
// (or before the first) they leave the calendar like any other widget.
bool CalendarGrid::focusNextPrevChild(bool next)
{
    if (days_.isEmpty()) return QAbstractScrollArea::focusNextPrevChild(next);
    // The range runs from the first midnight up to, but without, the midnight after the last day,
    // so an appointment starting then is left out.
    const QDateTime shownFrom = days_.first().startOfDay();
    const QDateTime shownTo = days_.last().addDays(1).startOfDay();
    std::vector<int> order;
    for (int i = 0; i < int(appointments_.size()); ++i) {
        const CalendarAppointment &a = appointments_[size_t(i)];
        if (a.start < shownTo && std::max(a.end, a.start) >= shownFrom) order.push_back(i);
    }
    // Appointments equal in all keys keep their order in the list, so that walking forwards and
    // back passes the same sequence.
    std::stable_sort(order.begin(), order.end(), [this](int l, int r) {
        const CalendarAppointment &a = appointments_[size_t(l)], &b = appointments_[size_t(r)];
        if (a.allDay != b.allDay) return a.allDay; // the day's banners first, as drawn
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    auto current = std::find_if(order.begin(), order.end(),
                                [this](int i) { return appointments_[size_t(i)].id == selectedId_; });
    // With nothing selected in the shown days, Tab enters at the first appointment and Shift+Tab
    // at the last. Stepping off either end of the list gives -1 or its size, and the focus then
    // leaves the calendar.
    long position = -1;
    if (current != order.end())
        position = long(current - order.begin()) + (next ? 1 : -1);
    else if (!order.empty())
        position = next ? 0 : long(order.size()) - 1;
    if (position < 0 || position >= long(order.size())) return QAbstractScrollArea::focusNextPrevChild(next);
    selectAppointment(appointments_[size_t(order[size_t(position)])].id);
    return true;
}

void CalendarGrid::moveSelection(int key)
{
    const CalendarAppointment *selected = appointment(selectedId_);
    if (view_ == CalendarViewKind::Month) {
        // The walk goes on from the day of the selected appointment, which is then deselected: in
        // the month the arrows select days only.
        const QDate from = selected ? selected->start.date() : selectedDay_;
        const int days = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : key == Qt::Key_Up ? -7 : 7;
        selectedId_ = QVariant();
        selectedDay_ = from.addDays(days);
        selectedSlot_ = QDateTime(selectedDay_, selectedSlot_.time());
        // Compared with the month of date_, not with the visible cells: the six weeks also show
        // days of the neighbouring months, and reaching one of those asks for its month.
        if (selectedDay_.month() != date_.month() || selectedDay_.year() != date_.year())
            emit dateRequested(selectedDay_);
        announceSelection();
        return;
    }
    const bool timeline = isTimeline(view_);
    const bool earlier = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool alongTime =
        timeline ? (key == Qt::Key_Left || key == Qt::Key_Right) : (key == Qt::Key_Up || key == Qt::Key_Down);
    const qint64 slotSecs = qint64(settings_.slotMinutes) * 60;
    QDateTime slot;
    if (alongTime) {
        // Steps off the ends of the appointment, not from slot to slot inside it. For 10:00 to
        // 11:00 with 30-minute slots, earlier gives 09:30 and later 11:00. Without the second
        // taken off, the end would already count in the 11:00 slot and the step would land on
        // 11:30.
        if (selected && !selected->allDay)
            slot = earlier
                       ? slotContaining(selected->start, settings_.slotMinutes).addSecs(-slotSecs)
                       : slotContaining(selected->end.addSecs(-1), settings_.slotMinutes).addSecs(slotSecs);
        else
            slot = selectedSlot_.addSecs(earlier ? -slotSecs : slotSecs);
        const QDateTime dayStart(selectedSlot_.date(), QTime(settings_.startHour, 0));
        // Added as seconds because an end hour of 24 means the next midnight, which QTime cannot
        // hold.
        const QDateTime dayEnd =
            QDateTime(selectedSlot_.date(), QTime(0, 0)).addSecs(qint64(settings_.endHour) * 3600);
        // The time arrows do not cross into another day. A free slot is held at the first or last
        // one of the hours: with an end at 18:00 and 30-minute slots, 17:30.
        if (slot < dayStart || slot >= dayEnd || slot.date() != selectedSlot_.date())
            slot = selected ? selectedSlot_ : (earlier ? dayStart : dayEnd.addSecs(-slotSecs));
    } else {
        const QDateTime base =
            selected ? slotContaining(selected->start, settings_.slotMinutes) : selectedSlot_;
        // The other two arrows keep the time and change the day. With Wednesday off, the step from
        // Tuesday goes on to Thursday; a step beyond the last shown day is left alone, so that the
        // view is asked to follow below.
        slot = base.addDays(earlier ? -1 : 1);
        // The work week skips its days off.
        while (!days_.contains(slot.date()) && days_.size() < 7 && days_.first() <= slot.date() &&
               slot.date() <= days_.last())
            slot = slot.addDays(earlier ? -1 : 1);
    }
    // An appointment starting in the slot reached takes the selection.
    const CalendarAppointment *landing = nullptr;
    const QDateTime slotEnd = slot.addSecs(slotSecs);
    // The earliest start in the slot wins, and the first in the list among equals. An appointment
    // merely running through the slot is not picked.
    for (const CalendarAppointment &candidate : appointments_)
        if (!candidate.allDay && candidate.start >= slot && candidate.start < slotEnd &&
            (!landing || candidate.start < landing->start))
            landing = &candidate;
    selectedSlot_ = slot;
    selectedDay_ = slot.date();
    selectedId_ = landing ? landing->id : QVariant();
    if (!days_.contains(slot.date())) emit dateRequested(slot.date());
    announceSelection();
}

// Moves or resizes the selected appointment by one step, through the same commitChange as the
// mouse. Nothing is snapped here: with 30-minute slots, 10:10 moves to 10:40 and keeps its length.
void CalendarGrid::keyboardChange(int key, bool resize)
{
    const CalendarAppointment *selected = appointment(selectedId_);
    if (!selected || !selected->start.isValid()) return;
    if (resize ? !settings_.allowResize : !settings_.allowDragAndDrop) return;
    const bool timeline = isTimeline(view_);
    const bool month = view_ == CalendarViewKind::Month;
    const bool earlier = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool alongTime = !month && (timeline ? (key == Qt::Key_Left || key == Qt::Key_Right)
                                               : (key == Qt::Key_Up || key == Qt::Key_Down));
    const qint64 slotSecs = qint64(settings_.slotMinutes) * 60;
    CalendarChange change;
    change.id = selected->id;
    change.oldStart = selected->start;
    change.oldEnd = selected->end;
    change.origin = CalendarChange::Origin::Keyboard;
    const QDateTime end = selected->end.isValid() && selected->end > selected->start
                              ? selected->end
                              : selected->start.addSecs(slotSecs);
    if (resize) {
        // Only arrows along the time axis can resize, so in the month and for all-day appointments
        // the keys do nothing.
        if (!alongTime || selected->allDay) return;
        change.kind = CalendarChange::Kind::Resize;
        change.newStart = selected->start;
        change.newEnd = end.addSecs(earlier ? -slotSecs : slotSecs);
        // Shrinking stops at one slot: with 30-minute slots, 10:00 to 10:50 would end at 10:20 and
        // is refused.
        if (change.newEnd < selected->start.addSecs(slotSecs)) return;
    } else {
        change.kind = CalendarChange::Kind::Move;
        const int days = month && !timeline ? (key == Qt::Key_Left    ? -1
                                               : key == Qt::Key_Right ? 1
                                               : key == Qt::Key_Up    ? -7
                                                                      : 7)
                                            : (earlier ? -1 : 1);
        if (alongTime) {
            change.newStart = selected->start.addSecs(earlier ? -slotSecs : slotSecs);
            change.newEnd = end.addSecs(earlier ? -slotSecs : slotSecs);
        } else {
            change.newStart = selected->start.addDays(days);
            change.newEnd = end.addDays(days);
        }
    }
    // From here on only the copy in change is read: the signals may lead the screen to hand over a
    // new list, and the selected pointer would then be stale.
    commitChange(change);
    selectedDay_ = change.newStart.date();
    if (!days_.contains(change.newStart.date())) emit dateRequested(change.newStart.date());
    announceSelection();
}

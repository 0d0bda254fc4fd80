/*
 * Drives a calendar widget through synthetic mouse and key events and checks the signals,
 * selection, texts and geometry that come out. Most tests build a CalendarFixture, which shows one
 * week with five known appointments, turn a moment or an appointment id into viewport pixels, send
 * events there, and read the results from QSignalSpy objects. The spies must exist before the
 * events, since they record only what is emitted after their creation. Expected times rest on the
 * fixture's quarter-hour slots, and the expected texts are French.
 */
#include "calendar/calendar_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// QSignalSpy keeps each argument as a QVariant, and value<CalendarChange>() can take it out again
// only when the type is declared to the meta type system.
Q_DECLARE_METATYPE(CalendarChange)
Q_DECLARE_METATYPE(CalendarAppointment)

namespace {
// The text carries no offset, so the result is in local time. Expected values and appointments
// both come through here, which keeps comparisons independent of the machine's time zone.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Colours are fixed because no test looks at them. For an all-day entry the end is exclusive: the
// one-day "Stage" runs from 4 March 00:00 to 5 March 00:00.
CalendarAppointment entry(int id, const char *subject, const char *start, const char *end,
                          bool allDay = false)
{
    return {id, at(start), at(end), QString::fromUtf8(subject), QColor(0x1E, 0x88, 0xE5), Qt::white, allDay};
}

// A week from Monday 3 March 2025, quarter-hour slotTaps of 60 px (4 px a
// minute, so that every minute has its own pixels).
struct CalendarFixture
{
    // Declared as a member, not created on the heap, so the window goes away with the fixture at
    // the end of each test or data row and no state passes to the next one.
    CalendarView view;
    CalendarFixture(CalendarViewKind kind = CalendarViewKind::Week)
    {
        CalendarSettings settings;
        settings.slotMinutes = 15;
        // 30 px for a 15-minute slot makes 2 px a minute in the vertical views. The resize test
        // depends on this ratio when it turns minutes into pixels, so change both together.
        settings.slotHeight = 30;
        // Tests click at 08:10 and 08:44 without scrolling first, so the grid has to open with the
        // morning in sight.
        settings.workStartHour = 8;
        view.setSettings(settings);
        view.setView(kind);
        // A Wednesday in the middle of the period: the week view is expected to find its own
        // Monday, 3 March.
        view.setDate(QDate(2025, 3, 5));
        // Each entry has a role: 1 and 2 overlap from 10:30 to 11:00, 3 stands alone on its day, 4
        // lasts an uneven 90 minutes, and 5 is an all-day banner. Moving one of them shifts the
        // expected values of several tests.
        view.setAppointments({entry(1, "Yoga", "2025-03-05T10:00:00", "2025-03-05T11:00:00"),
                              entry(2, "Pilates", "2025-03-05T10:30:00", "2025-03-05T11:30:00"),
                              entry(3, "Zumba", "2025-03-06T12:00:00", "2025-03-06T13:00:00"),
                              entry(4, "Cardio", "2025-03-07T08:00:00", "2025-03-07T09:30:00"),
                              entry(5, "Stage", "2025-03-04T00:00:00", "2025-03-05T00:00:00", true)});
        view.resize(1000, 800);
        view.show();
        // Rectangles and points are asked for right after construction, so the window must be laid
        // out and on screen before the constructor ends.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    CalendarGrid *grid() const { return view.grid(); }
    // Mouse events go to the viewport, because a scroll area's contents receive them there and the
    // grid's points and rectangles are used in its coordinates. Key events go to the grid itself,
    // which holds the focus.
    QWidget *surface() const { return view.grid()->viewport(); }
    // The grid scrolled so that a moment shows, and where it lies.
    QPoint point(const QDateTime &time) const
    {
        const QPoint p = grid()->pointAt(time);
        return p;
    }
};

// Index counts emissions, starting at 0, and the change is the signal's first argument.
// QSignalSpy::at() needs a valid index, so check count() before calling this.
CalendarChange changeOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(0).value<CalendarChange>();
}
// Fits signals whose first argument is an appointment, so removeRequested can be read with it as
// well as appointmentTapped.
QVariant tappedId(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(0).value<CalendarAppointment>().id;
}
} // namespace

class TestCalendarView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the other tests, so both types are registered by the time
    // the first spy is built.
    void initTestCase()
    {
        qRegisterMetaType<CalendarChange>();
        qRegisterMetaType<CalendarAppointment>();
    }

    // A tap rounds down to the slot it falls in, unlike a drag, which goes to the nearest slot.
    // 10:29 is 14 minutes into its slot and still gives 10:15, where rounding to the nearest would
    // give 10:30.
    void tapOnAnEmptySlotGivesTheSlotStart_data()
    {
        // The view travels as an int, so QFETCH needs no meta type for the enum; the test casts it
        // back.
        QTest::addColumn<int>("view");
        QTest::addColumn<QDateTime>("tapped");
        QTest::addColumn<QDateTime>("slot");
        QTest::newRow("week") << int(CalendarViewKind::Week) << at("2025-03-04T09:20:00")
                              << at("2025-03-04T09:15:00");
        QTest::newRow("week, last minute of a slot")
            << int(CalendarViewKind::Week) << at("2025-03-03T10:29:00") << at("2025-03-03T10:15:00");
        QTest::newRow("day") << int(CalendarViewKind::Day) << at("2025-03-05T08:44:00")
                             << at("2025-03-05T08:30:00");
        QTest::newRow("work week") << int(CalendarViewKind::WorkWeek) << at("2025-03-06T09:01:00")
                                   << at("2025-03-06T09:00:00");
        QTest::newRow("timeline week")
            << int(CalendarViewKind::TimelineWeek) << at("2025-03-03T09:50:00") << at("2025-03-03T09:45:00");
    }
    void tapOnAnEmptySlotGivesTheSlotStart()
    {
        QFETCH(int, view);
        QFETCH(QDateTime, tapped);
        QFETCH(QDateTime, slot);
        CalendarFixture calendar{CalendarViewKind(view)};
        QSignalSpy slotTaps(&calendar.view, &CalendarView::slotTapped);
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        const QPoint p = calendar.point(tapped);
        // Checked before the click, so that a grid opened at the wrong hours fails here with a
        // clear message and not as a missing signal.
        QVERIFY2(calendar.surface()->rect().contains(p), "the working hours show on opening");
        QTest::mouseClick(calendar.surface(), Qt::LeftButton, {}, p);
        QCOMPARE(slotTaps.count(), 1);
        QCOMPARE(slotTaps.at(0).at(0).toDateTime(), slot);
        // A tap must raise one signal or the other: with no appointment under the pointer,
        // appointmentTapped stays silent.
        QCOMPARE(taps.count(), 0);
    }

    void overlappingAppointmentsStandSideBySideAndAnswerTaps()
    {
        CalendarFixture calendar;
        const QRect yoga = calendar.grid()->appointmentRect(1), pilates = calendar.grid()->appointmentRect(2);
        const QRect zumba = calendar.grid()->appointmentRect(3);
        QVERIFY(yoga.isValid() && pilates.isValid());
        QVERIFY2(yoga.right() < pilates.left(), "overlapping appointments do not cover each other");
        // One pixel of difference is allowed, since a day column of odd width cannot be halved
        // evenly.
        QVERIFY(qAbs(yoga.width() - pilates.width()) <= 1);
        // The factor is 1.8 and not 2 to leave room for the gaps and margins around two half-width
        // appointments.
        QVERIFY2(zumba.width() > 1.8 * yoga.width(), "an appointment alone takes its whole day");
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        QSignalSpy slotTaps(&calendar.view, &CalendarView::slotTapped);
        // Pilates is clicked first so that the expected ids, 2 then 1, differ from the order in
        // which the appointments were set.
        QTest::mouseClick(calendar.surface(), Qt::LeftButton, {}, pilates.center());
        QTest::mouseClick(calendar.surface(), Qt::LeftButton, {}, yoga.center());
        QCOMPARE(taps.count(), 2);
        QCOMPARE(tappedId(taps, 0), QVariant(2));
        QCOMPARE(tappedId(taps, 1), QVariant(1));
        QCOMPARE(slotTaps.count(), 0);
    }

    // The snap applies to the new start, not to the pointer: the distance between grab and start
    // is taken off first. Dropping at 10:17 after grabbing 10 minutes in means 10:07, nearer to
    // 10:00; dropping at 10:18 means 10:08, nearer to 10:15. The end then follows from the
    // unchanged length.
    void dragEndReportsTheSnappedTimes_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QDateTime>("grab");
        QTest::addColumn<QDateTime>("drop");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // Cardio lasts 90 minutes from 08:00; grabbed 10 minutes in.
        const QDateTime grab = at("2025-03-07T08:10:00");
        QTest::newRow("to 10:07 gives 10:00–11:30")
            << int(CalendarViewKind::Week) << grab << at("2025-03-07T10:17:00") << at("2025-03-07T10:00:00")
            << at("2025-03-07T11:30:00");
        QTest::newRow("to 10:08 gives 10:15–11:45")
            << int(CalendarViewKind::Week) << grab << at("2025-03-07T10:18:00") << at("2025-03-07T10:15:00")
            << at("2025-03-07T11:45:00");
        QTest::newRow("to another day") << int(CalendarViewKind::Week) << grab << at("2025-03-04T09:12:00")
                                        << at("2025-03-04T09:00:00") << at("2025-03-04T10:30:00");
        // Here time runs sideways: grabbed 5 minutes in and dropped at 10:42, Yoga would start at
        // 10:37, which snaps to 10:30.
        QTest::newRow("along the timeline")
            << int(CalendarViewKind::TimelineDay) << at("2025-03-05T10:05:00") << at("2025-03-05T10:42:00")
            << at("2025-03-05T10:30:00") << at("2025-03-05T11:30:00");
    }
    void dragEndReportsTheSnappedTimes()
    {
        QFETCH(int, view);
        QFETCH(QDateTime, grab);
        QFETCH(QDateTime, drop);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        CalendarFixture calendar{CalendarViewKind(view)};
        // Yoga is left alone on the day, so the pixel at 10:05 can't miss it because of a lane
        // shared with Pilates.
        if (CalendarViewKind(view) == CalendarViewKind::TimelineDay)
            calendar.view.setAppointments({entry(1, "Yoga", "2025-03-05T10:00:00", "2025-03-05T11:00:00")});
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        // A drag needs movement between press and release: the first small move leaves the grab
        // point, the second reaches the target, and the release repeats the target so that the
        // drop happens where the pointer already is.
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, calendar.point(grab));
        QTest::mouseMove(calendar.surface(), calendar.point(grab) + QPoint(0, 3));
        QTest::mouseMove(calendar.surface(), calendar.point(drop));
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, calendar.point(drop));
        QCOMPARE(drops.count(), 1);
        const CalendarChange change = changeOf(drops);
        QCOMPARE(change.newStart, start);
        QCOMPARE(change.newEnd, end);
        QCOMPARE(change.kind, CalendarChange::Kind::Move);
        QCOMPARE(change.origin, CalendarChange::Origin::Mouse);
        // The release that ends a drag must not count as a tap as well.
        QCOMPARE(taps.count(), 0);
        // Shown at its new place until the screen says otherwise.
        const CalendarAppointment *moved = calendar.grid()->appointment(change.id);
        // Guards the dereference below, as the lookup returns a pointer that can be null when the
        // id is not found.
        QVERIFY(moved);
        QCOMPARE(moved->start, start);
    }

    void draggingAtTheBottomEdgeScrollsToLaterHours()
    {
        CalendarFixture calendar;
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        const QPoint grab = calendar.grid()->appointmentRect(3).center();
        // Four pixels above the lower border, inside the viewport but near enough to its edge to
        // start the scrolling.
        const QPoint bottom(grab.x(), calendar.surface()->height() - 4);
        const int before = calendar.grid()->verticalScrollBar()->value();
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, grab);
        // Moves alternate between two neighbouring pixels, because repeating one position might
        // not count as movement. Forty of them give the grid enough occasions to scroll.
        for (int step = 0; step < 40; ++step)
            QTest::mouseMove(calendar.surface(), bottom - QPoint(0, step % 2));
        // Read while the button is still down, so the scrolling is shown to come from the drag and
        // not from the drop.
        QVERIFY(calendar.grid()->verticalScrollBar()->value() > before);
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, bottom);
        QCOMPARE(drops.count(), 1);
        // Dropped where the pointer shows after scrolling, snapped.
        const CalendarChange change = changeOf(drops);
        // Zumba started at 12:00. A start later than 14:00 shows that the scrolled distance is
        // counted in the drop; the exact time is left open because it depends on how far the grid
        // scrolled.
        QVERIFY2(change.newStart > at("2025-03-06T14:00:00"),
                 qPrintable(change.newStart.toString(Qt::ISODate)));
        QCOMPARE(change.newStart.time().minute() % 15, 0);
        // Moving must keep the length, whatever the new start turned out to be.
        QCOMPARE(change.oldStart.secsTo(change.oldEnd), change.newStart.secsTo(change.newEnd));
    }

    // A month cell stands for a whole day, so only the date changes: Zumba goes from Thursday 6 to
    // Thursday 13 March and keeps 12:00 to 13:00, wherever in the cell it is dropped.
    void dragInTheMonthMovesByDays()
    {
        CalendarFixture calendar{CalendarViewKind::Month};
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        const QRect zumba = calendar.grid()->appointmentRect(3);
        QVERIFY(zumba.isValid());
        const QPoint target = calendar.point(at("2025-03-13T12:00:00"));
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, zumba.center());
        QTest::mouseMove(calendar.surface(), zumba.center() + QPoint(5, 5));
        QTest::mouseMove(calendar.surface(), target);
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, target);
        QCOMPARE(drops.count(), 1);
        QCOMPARE(changeOf(drops).newStart, at("2025-03-13T12:00:00"));
        QCOMPARE(changeOf(drops).newEnd, at("2025-03-13T13:00:00"));
    }

    // The dragged end snaps to the nearest quarter: 13:22 is 7 minutes past 13:15 and falls back,
    // 13:23 is 7 minutes short of 13:30 and moves on. With -80 the pointer reaches 11:40, before
    // the 12:00 start, so the end stops one slot after the start, at 12:15.
    void resizeFromTheBottomEdgeSnapsTheEnd_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("+22 min gives 13:15") << 22 << at("2025-03-06T13:15:00");
        QTest::newRow("+23 min gives 13:30") << 23 << at("2025-03-06T13:30:00");
        QTest::newRow("never shorter than a slot") << -80 << at("2025-03-06T12:15:00");
    }
    void resizeFromTheBottomEdgeSnapsTheEnd()
    {
        QFETCH(int, minutes);
        QFETCH(QDateTime, end);
        CalendarFixture calendar;
        QSignalSpy resizes(&calendar.view, &CalendarView::resizeEnded);
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        const QRect zumba = calendar.grid()->appointmentRect(3);
        // One pixel inside the lower border, where a press must take hold of the edge. A press
        // nearer the middle would move the appointment instead.
        const QPoint edge(zumba.center().x(), zumba.bottom() - 1);
        // Two pixels a minute, from the fixture's 30 px per 15-minute slot: +22 minutes is 44 px.
        const QPoint target = edge + QPoint(0, minutes * 2);
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, edge);
        // The first move already goes in the direction of the resize, so the pointer doesn't have
        // to turn back on its way to the target.
        QTest::mouseMove(calendar.surface(), edge + QPoint(0, minutes > 0 ? 4 : -4));
        QTest::mouseMove(calendar.surface(), target);
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, target);
        // A resize has its own signal. A dragEnded here would mean that the press was taken for a
        // move.
        QCOMPARE(drops.count(), 0);
        QCOMPARE(resizes.count(), 1);
        QCOMPARE(changeOf(resizes).newStart, at("2025-03-06T12:00:00"));
        QCOMPARE(changeOf(resizes).newEnd, end);
        QCOMPARE(changeOf(resizes).kind, CalendarChange::Kind::Resize);
    }

    void longPressReportsTheAppointmentAndNoTap()
    {
        CalendarFixture calendar;
        QSignalSpy presses(&calendar.view, &CalendarView::appointmentLongPressed);
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        const QPoint p = calendar.grid()->appointmentRect(3).center();
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, p);
        // The button stays down while this waits, since the signal must come from the elapsed time
        // alone. The release follows only afterwards and must not add a tap.
        QTRY_COMPARE(presses.count(), 1);
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, p);
        QCOMPARE(presses.at(0).at(0).value<CalendarAppointment>().id, QVariant(3));
        QCOMPARE(taps.count(), 0);
    }

    // The arrows move through time, and the selection is either an appointment or a free slot.
    // From 09:45 Down reaches 10:00, where Yoga starts, so Yoga is selected; the next Down leaves
    // from its end, not from its start, and lands on 11:00.
    void arrowsWalkSlotsAndAppointments()
    {
        CalendarFixture calendar;
        calendar.grid()->setFocus();
        calendar.grid()->selectSlot(at("2025-03-05T09:45:00"));
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        QSignalSpy slotTaps(&calendar.view, &CalendarView::slotTapped);
        QSignalSpy removals(&calendar.view, &CalendarView::removeRequested);
        QTest::keyClick(calendar.grid(), Qt::Key_Down);
        QCOMPARE(calendar.grid()->selectedId(), QVariant(1));
        // The accessible description is what a screen reader announces, so it has to follow the
        // selection to appointments and free slots alike.
        QVERIFY2(calendar.grid()->accessibleDescription().startsWith(
                     QStringLiteral("Yoga, mercredi 5 mars 2025, 10:00")),
                 qPrintable(calendar.grid()->accessibleDescription()));
        QTest::keyClick(calendar.grid(), Qt::Key_Return);
        QTest::keyClick(calendar.grid(), Qt::Key_Delete);
        QTest::keyClick(calendar.grid(), Qt::Key_Down); // past Yoga's end
        // An invalid QVariant from selectedId() means that no appointment is selected;
        // selectedSlot() then holds the position.
        QCOMPARE(calendar.grid()->selectedId(), QVariant());
        QCOMPARE(calendar.grid()->selectedSlot(), at("2025-03-05T11:00:00"));
        QVERIFY(calendar.grid()->accessibleDescription().startsWith(
            QStringLiteral("Créneau libre, mercredi 5 mars 2025, 11:00")));
        QTest::keyClick(calendar.grid(), Qt::Key_Right);
        QCOMPARE(calendar.grid()->selectedSlot(), at("2025-03-06T11:00:00"));
        // Return was used on Yoga and the keypad's Enter is used here, so both keys are covered.
        // On a free slot the key acts as a slot tap, not an appointment tap.
        QTest::keyClick(calendar.grid(), Qt::Key_Enter);
        QTest::keyClick(calendar.grid(), Qt::Key_Delete); // nothing to remove on a free slot
        QCOMPARE(taps.count(), 1);
        QCOMPARE(tappedId(taps), QVariant(1));
        // Delete pressed twice gives one request, the one made while Yoga was selected.
        QCOMPARE(removals.count(), 1);
        QCOMPARE(tappedId(removals), QVariant(1));
        QCOMPARE(slotTaps.count(), 1);
        QCOMPARE(slotTaps.at(0).at(0).toDateTime(), at("2025-03-06T11:00:00"));
    }

    // Tab walks the week's appointments in time order (the all-day banner of
    // Tuesday first, Yoga and Pilates that start apart on Wednesday), then leaves.
    void tabWalksTheAppointmentsThenLeaves()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Created without a parent; addWidget() below hands the view and the line edit to the
        // window, which deletes them when it goes out of scope.
        CalendarView *view = new CalendarView();
        CalendarSettings settings;
        settings.slotMinutes = 15;
        view->setSettings(settings);
        view->setDate(QDate(2025, 3, 5));
        // Given out of order on purpose, so the walk can't pass by following the input. "Later" on
        // 20 March lies outside the visible week and must be skipped.
        view->setAppointments({entry(3, "Zumba", "2025-03-06T12:00:00", "2025-03-06T13:00:00"),
                               entry(2, "Pilates", "2025-03-05T10:30:00", "2025-03-05T11:30:00"),
                               entry(1, "Yoga", "2025-03-05T10:00:00", "2025-03-05T11:00:00"),
                               entry(9, "Later", "2025-03-20T10:00:00", "2025-03-20T11:00:00"),
                               entry(5, "Stage", "2025-03-04T00:00:00", "2025-03-05T00:00:00", true)});
        layout->addWidget(view);
        // Gives Tab somewhere to go. Without a second widget that takes focus, the grid couldn't
        // lose it after the last appointment.
        layout->addWidget(new QLineEdit());
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->grid()->setFocus();
        QList<QVariant> walked;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(view->grid(), Qt::Key_Tab);
            walked << view->grid()->selectedId();
        }
        QCOMPARE(walked, (QList<QVariant>{5, 1, 2, 3}));
        QTest::keyClick(view->grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(view->grid()->selectedId(), QVariant(2));
        QTest::keyClick(view->grid(), Qt::Key_Tab);
        // The Tab before this one goes from Pilates back to Zumba, the last of the week, so this
        // one has nothing left to select and must pass the focus on.
        QTest::keyClick(view->grid(), Qt::Key_Tab); // past Zumba: on to the next widget
        QTRY_VERIFY(!view->grid()->hasFocus());
    }

    // Alt with an arrow moves the selected appointment, and adding Shift moves only its end. Zumba
    // goes to 12:15–13:15, then to Friday, then its end goes to 13:30: two drags and one resize in
    // the signals, though no mouse was used.
    void keyboardMovesTakeTheDragPathAndUndoSendsThemBack()
    {
        CalendarFixture calendar;
        calendar.grid()->setFocus();
        calendar.grid()->selectAppointment(3); // Zumba, Thursday 12:00–13:00
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        QSignalSpy resizes(&calendar.view, &CalendarView::resizeEnded);
        QTest::keyClick(calendar.grid(), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(calendar.grid(), Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(calendar.grid(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(drops.count(), 2);
        QCOMPARE(resizes.count(), 1);
        QCOMPARE(changeOf(drops, 0).newStart, at("2025-03-06T12:15:00"));
        QCOMPARE(changeOf(drops, 0).newEnd, at("2025-03-06T13:15:00"));
        QCOMPARE(changeOf(drops, 0).origin, CalendarChange::Origin::Keyboard);
        QCOMPARE(changeOf(drops, 1).newStart, at("2025-03-07T12:15:00"));
        QCOMPARE(changeOf(resizes, 0).newStart, at("2025-03-07T12:15:00"));
        QCOMPARE(changeOf(resizes, 0).newEnd, at("2025-03-07T13:30:00"));
        QCOMPARE(calendar.grid()->selectedId(), QVariant(3)); // the selection follows
        // Shortening below one slot is no change at all.
        calendar.view.updateAppointment(3, at("2025-03-07T12:15:00"), at("2025-03-07T12:30:00"));
        QTest::keyClick(calendar.grid(), Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(resizes.count(), 1);

        // Undo walks back, each step through the path its change took.
        QTest::keyClick(calendar.grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(resizes.count(), 2);
        QCOMPARE(changeOf(resizes, 1).newEnd, at("2025-03-07T13:15:00"));
        QCOMPARE(changeOf(resizes, 1).origin, CalendarChange::Origin::Undo);
        QTest::keyClick(calendar.grid(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&calendar.view, Qt::Key_Z, Qt::ControlModifier); // from the bar as well
        QCOMPARE(drops.count(), 4);
        QCOMPARE(changeOf(drops, 2).newStart, at("2025-03-06T12:15:00"));
        QCOMPARE(changeOf(drops, 3).newStart, at("2025-03-06T12:00:00"));
        QCOMPARE(changeOf(drops, 3).newEnd, at("2025-03-06T13:00:00"));
        QCOMPARE(calendar.grid()->appointment(3)->start, at("2025-03-06T12:00:00"));
        // The undo steps raise signals like other changes but aren't recorded as new ones;
        // otherwise Ctrl+Z would go back and forth for ever.
        QVERIFY(!calendar.grid()->canUndo());
        QTest::keyClick(calendar.grid(), Qt::Key_Z, Qt::ControlModifier);
        // Four drags and two resizes, counting the undo steps: one more Ctrl+Z on an empty history
        // emits nothing.
        QCOMPARE(drops.count() + resizes.count(), 6);
    }

    void mouseMovesAreUndoneToo()
    {
        CalendarFixture calendar;
        QSignalSpy drops(&calendar.view, &CalendarView::dragEnded);
        // Grabbed 30 minutes into Zumba, so dropping at 13:00 puts the start at 12:30, already on
        // a quarter and free of rounding.
        const QPoint from = calendar.point(at("2025-03-06T12:30:00"));
        const QPoint to = calendar.point(at("2025-03-06T13:00:00"));
        QTest::mousePress(calendar.surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(calendar.surface(), from + QPoint(0, 4));
        QTest::mouseMove(calendar.surface(), to);
        QTest::mouseRelease(calendar.surface(), Qt::LeftButton, {}, to);
        QTest::keyClick(calendar.grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(drops.count(), 2);
        QCOMPARE(changeOf(drops, 0).newStart, at("2025-03-06T12:30:00"));
        // The undo reports the change the other way round: its old start is the drag's new start,
        // so a receiver can handle it like a normal move.
        QCOMPARE(changeOf(drops, 1).oldStart, at("2025-03-06T12:30:00"));
        QCOMPARE(changeOf(drops, 1).newStart, at("2025-03-06T12:00:00"));
        QCOMPARE(changeOf(drops, 1).newEnd, at("2025-03-06T13:00:00"));
    }

    void viewMenuAndNavigationChangeThePeriod()
    {
        CalendarFixture calendar;
        QSignalSpy ranges(&calendar.view, &CalendarView::visibleRangeChanged);
        auto *title = calendar.view.findChild<QLabel *>(QStringLiteral("calendar.title"));
        // Child widgets are found by object name, so renaming one in the view makes findChild()
        // return null here.
        QCOMPARE(title->text(), QStringLiteral("3 – 9 mars 2025"));
        QTest::mouseClick(calendar.view.findChild<QToolButton *>(QStringLiteral("calendar.next")),
                          Qt::LeftButton);
        QCOMPARE(calendar.view.firstVisibleDay(), QDate(2025, 3, 10));
        QCOMPARE(title->text(), QStringLiteral("10 – 16 mars 2025"));
        QTest::mouseClick(calendar.view.findChild<QToolButton *>(QStringLiteral("calendar.previous")),
                          Qt::LeftButton);
        QTest::mouseClick(calendar.view.findChild<QToolButton *>(QStringLiteral("calendar.previous")),
                          Qt::LeftButton);
        // Two steps back from 10 March lead to the week of 24 February, which shows that both
        // months are named when the period crosses from one to the other.
        QCOMPARE(title->text(), QStringLiteral("24 février – 2 mars 2025"));

        auto *menu = calendar.view.findChild<QComboBox *>(QStringLiteral("calendar.view"));
        QCOMPARE(menu->currentText(), QStringLiteral("Semaine"));
        QTest::keyClick(menu, Qt::Key_Down); // Semaine de travail
        QCOMPARE(calendar.view.view(), CalendarViewKind::WorkWeek);
        // The shorter week ends on Friday 28 February, not on Sunday 2 March.
        QCOMPARE(calendar.view.lastVisibleDay(), QDate(2025, 2, 28));
        QTest::keyClick(menu, Qt::Key_Down); // Mois
        QCOMPARE(calendar.view.view(), CalendarViewKind::Month);
        QCOMPARE(title->text(), QStringLiteral("Février 2025"));
        // The month shows whole weeks from Monday: 1 February 2025 is a Saturday, so the grid
        // begins on 27 January.
        QCOMPARE(calendar.view.firstVisibleDay(), QDate(2025, 1, 27));
        QTest::mouseClick(calendar.view.findChild<QToolButton *>(QStringLiteral("calendar.next")),
                          Qt::LeftButton);
        QCOMPARE(title->text(), QStringLiteral("Mars 2025"));
        // March takes six rows, 42 days from 24 February to 6 April, because its 1st is a Saturday
        // and its 31st a Monday. Only the last emission is read, as each earlier step may have
        // raised its own.
        QCOMPARE(ranges.last().at(0).toDate(), QDate(2025, 2, 24));
        QCOMPARE(ranges.last().at(1).toDate(), QDate(2025, 4, 6));

        // The month's agenda lists the day tapped.
        QSignalSpy days(&calendar.view, &CalendarView::dayTapped);
        const QPoint wednesday = calendar.grid()->pointAt(at("2025-03-05T12:00:00")) + QPoint(0, 30);
        QTest::mouseClick(calendar.surface(), Qt::LeftButton, {}, wednesday);
        QCOMPARE(days.count(), 1);
        QCOMPARE(days.at(0).at(0).toDate(), QDate(2025, 3, 5));
        auto *agenda = calendar.view.findChild<QListWidget *>(QStringLiteral("calendar.agenda"));
        QVERIFY(agenda->isVisible());
        // Stage ended at 00:00 on this day. Its end is exclusive, so only Yoga and Pilates are
        // listed.
        QCOMPARE(agenda->count(), 2);
        QCOMPARE(agenda->item(0)->text(), QStringLiteral("10:00 – 11:00   Yoga"));
        QCOMPARE(agenda->item(1)->text(), QStringLiteral("10:30 – 11:30   Pilates"));

        QTest::mouseClick(calendar.view.findChild<QPushButton *>(QStringLiteral("calendar.today")),
                          Qt::LeftButton);
        QCOMPARE(calendar.view.date(), QDate::currentDate());
        calendar.view.setView(CalendarViewKind::Week);
        // The agenda belongs to the month view and must hide when another view is chosen.
        QVERIFY(!agenda->isVisible());
    }

    // The view takes the tooltip's text from a function set by its user, and the provider receives
    // the hovered appointment.
    void hoverShowsTheScreensTooltip()
    {
        CalendarFixture calendar;
        calendar.view.setTooltipProvider([](const CalendarAppointment &appointment) {
            return QStringLiteral("Coach: - • %1").arg(appointment.subject);
        });
        const QPoint over = calendar.grid()->appointmentRect(3).center();
        QTest::mouseMove(calendar.surface(), over - QPoint(0, 4));
        QTest::mouseMove(calendar.surface(), over);
        // Waits by polling, since a tooltip may appear some time after the pointer comes to rest.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Coach: - • Zumba"));
    }

    void allDayAppointmentsSitAboveTheHours()
    {
        CalendarFixture calendar;
        const QRect stage = calendar.grid()->appointmentRect(5);
        QVERIFY(stage.isValid());
        const QPoint tuesdayMorning = calendar.point(at("2025-03-04T08:30:00"));
        // Compared with 08:00 on the same day: the banner has to end above the hour rows that are
        // in sight.
        QVERIFY(stage.bottom() < calendar.point(at("2025-03-04T08:00:00")).y());
        // The banner must also stand over Tuesday's own column, so its horizontal extent has to
        // include the x of a Tuesday time.
        QVERIFY(stage.left() <= tuesdayMorning.x() && tuesdayMorning.x() <= stage.right());
        QSignalSpy taps(&calendar.view, &CalendarView::appointmentTapped);
        QTest::mouseClick(calendar.surface(), Qt::LeftButton, {}, stage.center());
        QCOMPARE(taps.count(), 1);
        QCOMPARE(tappedId(taps), QVariant(5));
    }
};

// Creates a QApplication, which widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCalendarView)
#include "tst_calendar_view.moc"

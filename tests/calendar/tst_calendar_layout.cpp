/*
 * Checks the layout arithmetic of a calendar: side-by-side columns for overlapping spans, rounding
 * of times to slots, the days a view shows, paging, and the days an appointment covers. Nearly all
 * the tests are table-driven: Qt Test runs a slot once for each row built by the slot of the same
 * name ending in _data, and the columns are matched by name and type. Small helpers turn short
 * texts into spans and date-times so that the rows stay readable. The tests share no state, so a
 * row can be added or moved without touching the others.
 */
#include "calendar/calendar_layout.h"

#include <QTest>

using namespace calendar_layout;

namespace {
// The value of a column of the current row, where QFETCH would need a name.
template <typename T> T fetched(const char *column)
{
    // qData hands back an untyped pointer to the row's value, so T must be exactly the type given
    // to addColumn for that name; Qt stops the run on a mismatch. It only works while a data row
    // is current. Reading a column this way also leaves names such as start and end free for the
    // results under test.
    return *static_cast<T *>(QTest::qData(column, qMetaTypeId<T>()));
}

// Text without a zone is read as local time. Malformed text gives an invalid QDateTime rather than
// an error, so a typo in a row shows up only through the comparison.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// "0-60,30-90" → spans.
std::vector<Span> spansFrom(const QString &text)
{
    // Order is kept, because the expected placements are matched to the spans by position. Each
    // piece needs its dash, since both bounds are read by index; an empty text gives no spans.
    std::vector<Span> spans;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bounds = piece.split(QLatin1Char('-'));
        spans.push_back({bounds[0].toLongLong(), bounds[1].toLongLong()});
    }
    return spans;
}
} // namespace

class TestCalendarLayout : public QObject
{
    Q_OBJECT
private slots:
    void overlappingSpansShareTheDayInColumns_data()
    {
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("placements"); // column/columns, in the spans' order
        // Ends are exclusive: 60 closes the first span and opens the second, so each gets the full
        // width.
        QTest::newRow("touching ones do not overlap") << "0-60,60-120"
                                                      << "0/1,0/1";
        QTest::newRow("two overlapping") << "0-60,30-90"
                                         << "0/2,1/2";
        // The third span starts at 60, just when column 0 is freed, and still overlaps the second,
        // which runs to 120. It therefore goes back to column 0 instead of opening a third one.
        QTest::newRow("a freed column is reused") << "0-60,30-120,60-90"
                                                  << "0/2,1/2,0/2";
        // The first and third spans never meet, but both overlap the second, so all three share
        // one column count of 2.
        QTest::newRow("a chain is one group") << "0-60,30-90,80-100"
                                              << "0/2,1/2,0/2";
        // With equal starts the longer span is placed first, so 0-90 takes column 0 although it is
        // listed second.
        QTest::newRow("same start: the longer on the left") << "0-30,0-90"
                                                            << "1/2,0/2";
        // The group ends at 60, so the span starting at 90 begins a new one and has the whole
        // width, 0/1.
        QTest::newRow("three at once") << "0-60,10-60,20-60,90-120"
                                       << "0/3,1/3,2/3,0/1";
        // Placement follows start times, yet results come back in input order: 0-60 takes column
        // 0, 30-150 column 1, and 120-180 reuses column 0.
        QTest::newRow("given out of order") << "120-180,0-60,30-150"
                                            << "0/2,0/2,1/2";
    }
    void overlappingSpansShareTheDayInColumns()
    {
        QFETCH(QString, spans);
        QFETCH(QString, placements);
        QStringList got;
        for (const Placement &placement : overlapColumns(spansFrom(spans)))
            got << QStringLiteral("%1/%2").arg(placement.column).arg(placement.columns);
        QCOMPARE(got.join(QLatin1Char(',')), placements);
    }

    void timesSnapToTheNearestSlotTiesGoingUp_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QDateTime>("snapped");
        QTest::addColumn<QDateTime>("containing");
        QTest::newRow("10:07 down") << at("2025-03-05T10:07:00") << 15 << at("2025-03-05T10:00:00")
                                    << at("2025-03-05T10:00:00");
        QTest::newRow("10:08 up") << at("2025-03-05T10:08:00") << 15 << at("2025-03-05T10:15:00")
                                  << at("2025-03-05T10:00:00");
        // Seconds count: 10:07:30 is exactly 7.5 minutes from both boundaries, and the tie goes to
        // the later one.
        QTest::newRow("half-way goes up")
            << at("2025-03-05T10:07:30") << 15 << at("2025-03-05T10:15:00") << at("2025-03-05T10:00:00");
        QTest::newRow("on a boundary stays")
            << at("2025-03-05T10:30:00") << 30 << at("2025-03-05T10:30:00") << at("2025-03-05T10:30:00");
        QTest::newRow("30-min tie") << at("2025-03-05T10:15:00") << 30 << at("2025-03-05T10:30:00")
                                    << at("2025-03-05T10:00:00");
        // 23:53 is 7 minutes from midnight and 8 from 23:45, so rounding changes the date while
        // the containing slot stays on the same day.
        QTest::newRow("past midnight")
            << at("2025-03-05T23:53:00") << 15 << at("2025-03-06T00:00:00") << at("2025-03-05T23:45:00");
        QTest::newRow("hour slots") << at("2025-03-05T10:29:00") << 60 << at("2025-03-05T10:00:00")
                                    << at("2025-03-05T10:00:00");
    }
    void timesSnapToTheNearestSlotTiesGoingUp()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, slot);
        QCOMPARE(snapToSlot(time, slot), fetched<QDateTime>("snapped"));
        QCOMPARE(slotContaining(time, slot), fetched<QDateTime>("containing"));
    }

    void dropsSnapStartAndEndApart_data()
    {
        QTest::addColumn<QDateTime>("drop");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("90 min at 10:07")
            << at("2025-03-05T10:07:00") << 90 << at("2025-03-05T10:00:00") << at("2025-03-05T11:30:00");
        QTest::newRow("60 min at 10:08")
            << at("2025-03-05T10:08:00") << 60 << at("2025-03-05T10:15:00") << at("2025-03-05T11:15:00");
        // Each end is rounded by itself, so the length can change: the raw end 10:47 goes to
        // 10:45, and 40 minutes become 45.
        QTest::newRow("40 min at 10:07")
            << at("2025-03-05T10:07:00") << 40 << at("2025-03-05T10:00:00") << at("2025-03-05T10:45:00");
        // Start and end both round to 10:00, so the end is pushed one slot later to keep a visible
        // length.
        QTest::newRow("empty keeps one slot")
            << at("2025-03-05T10:00:00") << 0 << at("2025-03-05T10:00:00") << at("2025-03-05T10:15:00");
    }
    void dropsSnapStartAndEndApart()
    {
        QFETCH(QDateTime, drop);
        QFETCH(int, minutes);
        // The duration is passed in seconds, the slot in minutes.
        const auto [start, end] = snapMove(drop, minutes * 60, 15);
        QCOMPARE(start, fetched<QDateTime>("start"));
        QCOMPARE(end, fetched<QDateTime>("end"));
    }

    void resizesSnapTheEndAndKeepOneSlot_data()
    {
        QTest::addColumn<QDateTime>("dropEnd");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("11:22 down") << at("2025-03-05T11:22:00") << at("2025-03-05T11:15:00");
        QTest::newRow("11:23 up") << at("2025-03-05T11:23:00") << at("2025-03-05T11:30:00");
        // An end dragged before the fixed 10:00 start is held at one slot after it, 10:15.
        QTest::newRow("above the start") << at("2025-03-05T09:00:00") << at("2025-03-05T10:15:00");
    }
    void resizesSnapTheEndAndKeepOneSlot()
    {
        QFETCH(QDateTime, dropEnd);
        QCOMPARE(snapResize(at("2025-03-05T10:00:00"), dropEnd, 15), fetched<QDateTime>("end"));
    }

    void viewsShowTheirDays_data()
    {
        // The view kind travels as an int and is cast back in the test. Week days use Qt's
        // numbers, 1 for Monday to 7 for Sunday.
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QString>("offDays");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("count");
        const QDate wednesday(2025, 3, 5);
        QTest::newRow("day") << int(CalendarViewKind::Day) << 1 << "6,7" << wednesday << wednesday
                             << wednesday << 1;
        QTest::newRow("week from Monday") << int(CalendarViewKind::Week) << 1 << "6,7" << wednesday
                                          << QDate(2025, 3, 3) << QDate(2025, 3, 9) << 7;
        QTest::newRow("week from Sunday") << int(CalendarViewKind::Week) << 7 << "6,7" << wednesday
                                          << QDate(2025, 3, 2) << QDate(2025, 3, 8) << 7;
        QTest::newRow("week from Saturday, on it")
            << int(CalendarViewKind::Week) << 6 << "" << QDate(2025, 3, 8) << QDate(2025, 3, 8)
            << QDate(2025, 3, 14) << 7;
        QTest::newRow("work week") << int(CalendarViewKind::WorkWeek) << 1 << "6,7" << wednesday
                                   << QDate(2025, 3, 3) << QDate(2025, 3, 7) << 5;
        // The week from Sunday runs from 2 to 8 March; dropping that Sunday leaves six days,
        // Monday to Saturday.
        QTest::newRow("work week, Sunday off only")
            << int(CalendarViewKind::TimelineWorkWeek) << 7 << "7" << wednesday << QDate(2025, 3, 3)
            << QDate(2025, 3, 8) << 6;
        // A month is always six full weeks here. 1 March 2025 is a Saturday, so the grid goes back
        // to Monday 24 February, and 42 days end on 6 April.
        QTest::newRow("month from Monday") << int(CalendarViewKind::Month) << 1 << "6,7" << wednesday
                                           << QDate(2025, 2, 24) << QDate(2025, 4, 6) << 42;
        QTest::newRow("month from Sunday") << int(CalendarViewKind::Month) << 7 << "6,7" << wednesday
                                           << QDate(2025, 2, 23) << QDate(2025, 4, 5) << 42;
        // With weeks starting on Saturday, 1 March opens the grid itself and no leading week is
        // added.
        QTest::newRow("month starting on the first day")
            << int(CalendarViewKind::Month) << 6 << "" << wednesday << QDate(2025, 3, 1) << QDate(2025, 4, 11)
            << 42;
        QTest::newRow("timeline week") << int(CalendarViewKind::TimelineWeek) << 1 << "6,7" << wednesday
                                       << QDate(2025, 3, 3) << QDate(2025, 3, 9) << 7;
    }
    void viewsShowTheirDays()
    {
        QFETCH(int, view);
        QFETCH(int, firstDay);
        QFETCH(QString, offDays);
        QFETCH(QDate, date);
        CalendarSettings settings;
        settings.firstDayOfWeek = Qt::DayOfWeek(firstDay);
        // Cleared first so that only the row's off days apply, whatever the settings start with.
        settings.nonWorkingDays.clear();
        for (const QString &day : offDays.split(QLatin1Char(','), Qt::SkipEmptyParts))
            settings.nonWorkingDays.append(Qt::DayOfWeek(day.toInt()));
        const QList<QDate> days = visibleDays(CalendarViewKind(view), date, settings);
        // The size is compared before the ends are read: a failed QCOMPARE leaves the function, so
        // first() and last() are not called on an empty list.
        QCOMPARE(days.size(), fetched<int>("count"));
        QCOMPARE(days.first(), fetched<QDate>("first"));
        QCOMPARE(days.last(), fetched<QDate>("last"));
        // Count and ends alone would miss an off day in the middle of a work week.
        for (const QDate &day : days)
            if (CalendarViewKind(view) == CalendarViewKind::WorkWeek ||
                CalendarViewKind(view) == CalendarViewKind::TimelineWorkWeek)
                QVERIFY(!settings.nonWorkingDays.contains(Qt::DayOfWeek(day.dayOfWeek())));
    }

    void pagesStepByTheirPeriod()
    {
        // February has no 31st, so the step lands on its last day.
        QCOMPARE(step(CalendarViewKind::Month, QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
        // A work week moves by seven days, not by the number of days shown.
        QCOMPARE(step(CalendarViewKind::WorkWeek, QDate(2025, 3, 5), -1), QDate(2025, 2, 26));
        QCOMPARE(step(CalendarViewKind::TimelineDay, QDate(2025, 3, 5), 1), QDate(2025, 3, 6));
    }

    void appointmentsCoverTheirDays_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("covered"); // days of March 2025
        // The end is exclusive, so midnight on the 6th does not add that day.
        QTest::newRow("all-day to next midnight")
            << at("2025-03-05T00:00:00") << at("2025-03-06T00:00:00") << true << "5";
        QTest::newRow("over midnight")
            << at("2025-03-05T23:00:00") << at("2025-03-06T01:00:00") << false << "5,6";
        QTest::newRow("three days") << at("2025-03-05T00:00:00") << at("2025-03-08T00:00:00") << true
                                    << "5,6,7";
        // An invalid end leaves only the day of the start.
        QTest::newRow("no end") << at("2025-03-05T10:00:00") << QDateTime() << false << "5";
    }
    void appointmentsCoverTheirDays()
    {
        CalendarAppointment appointment;
        appointment.start = fetched<QDateTime>("start");
        appointment.end = fetched<QDateTime>("end");
        appointment.allDay = fetched<bool>("allDay");
        QStringList covered;
        // The range goes beyond the expected days on both sides, so a day covered too early or too
        // late shows up in the list.
        for (int day = 3; day <= 9; ++day)
            if (coversDay(appointment, QDate(2025, 3, day))) covered << QString::number(day);
        QCOMPARE(covered.join(QLatin1Char(',')), fetched<QString>("covered"));
    }
};

// No application object is created, so tests added here must not depend on one.
QTEST_APPLESS_MAIN(TestCalendarLayout)
#include "tst_calendar_layout.moc"

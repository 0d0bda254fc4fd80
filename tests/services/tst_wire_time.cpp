/*
 * Checks how wire dates and times are written, parsed and combined, using fixed inputs. The two
 * table-driven tests take their rows from the matching _data slot and reduce every outcome to a
 * string, so a value, an empty result and a thrown DecodeError share one expected column.
 * Combining rows name their rule set and hold QVariants, which the helpers turn into the rules and
 * optional texts the call takes. The time zone is set before any row is built, because one
 * expected value is computed from local time.
 */
#include "services/errors.h"
#include "services/wire_time.h"

#include <QTest>
#include <ctime>

namespace {
// Any other name, "member" included, gives MemberCalendarRules, so a further rule set needs its
// own line here before a row can name it.
const wire::CombineRules &rulesNamed(const QString &name)
{
    if (name == QLatin1String("form")) return wire::CourseFormRules;
    if (name == QLatin1String("calendar")) return wire::CourseCalendarRules;
    if (name == QLatin1String("room")) return wire::RoomTimeRules;
    return wire::MemberCalendarRules;
}

// Keeps an absent value apart from an empty one: an invalid variant becomes nullopt, while ""
// stays a text. The calendar rows depend on this, since no date means today but an empty date
// fails.
std::optional<QString> textOf(const QVariant &v)
{
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// Leaves out the zone and the milliseconds, so combine() checks the time spec separately.
QString shown(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A default-constructed QVariant is invalid, which is the state textOf() tests for.
const QVariant Absent;
} // namespace

class TestWireTime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A zone an hour or two off UTC, so that local and UTC readings differ.
        qputenv("TZ", "Europe/Brussels");
        // Has the C library take up the TZ value just set.
        tzset();
    }

    void formatting()
    {
        QCOMPARE(wire::fmtDate(QDate(2025, 3, 5)), QStringLiteral("2025-03-05"));
        // The year is padded to four digits, so 999 becomes 0999.
        QCOMPARE(wire::fmtDate(QDate(999, 1, 2)), QStringLiteral("0999-01-02"));
        QCOMPARE(wire::fmtDate(QDateTime(QDate(2025, 12, 31), QTime(23, 59))), QStringLiteral("2025-12-31"));
        QCOMPARE(wire::fmtTime(QDateTime(QDate(2025, 3, 5), QTime(9, 5))), QStringLiteral("09:05:00"));
        // Seconds are dropped, never rounded up into the next minute.
        QCOMPARE(wire::fmtTime(QDateTime(QDate(2025, 3, 5), QTime(18, 30, 59))), QStringLiteral("18:30:00"));
        QCOMPARE(wire::fmtTime(QTime(0, 0)), QStringLiteral("00:00:00"));
        // A UTC instant is written in local time.
        const QDateTime utc(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
        // Brussels is one hour ahead of UTC on this date, so 12:00 UTC is expected as 13:00:00.
        QCOMPARE(wire::fmtTime(utc), wire::fmtTime(utc.toLocalTime().time()));
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // fmtDateTime of the result, or "none"
        QTest::newRow("date") << "2025-03-05"
                              << "2025-03-05T00:00:00.000";
        QTest::newRow("basic date") << "20250305"
                                    << "2025-03-05T00:00:00.000";
        QTest::newRow("local date-time") << "2025-03-05T18:30:00"
                                         << "2025-03-05T18:30:00.000";
        // The fraction is cut to milliseconds, .1234 giving .123, and the Z survives because the
        // result stays in UTC.
        QTest::newRow("space, fraction, Z") << "2025-03-05 18:30:00.1234Z"
                                            << "2025-03-05T18:30:00.123Z";
        // 18:30 at two hours ahead of UTC is 16:30 UTC.
        QTest::newRow("offset becomes UTC") << "2025-03-05T18:30:00+02:00"
                                            << "2025-03-05T16:30:00.000Z";
        // A negative offset is added to reach UTC: 01:00 plus 1 h 30 is 02:30 on the same day. The
        // row also covers an offset without a colon and a time without seconds.
        QTest::newRow("offset over midnight") << "2025-03-05T01:00-0130"
                                              << "2025-03-05T02:30:00.000Z";
        QTest::newRow("hours only") << "2025-03-05T18"
                                    << "2025-03-05T18:00:00.000";
        // An impossible day is refused, not rolled over into March.
        QTest::newRow("no such day") << "2025-02-30"
                                     << "none";
        QTest::newRow("hour 25") << "2025-03-05T25:00:00"
                                 << "none";
        QTest::newRow("zone without time") << "2025-03-05Z"
                                           << "none";
        QTest::newRow("trailing junk") << "2025-03-05T18:30:00Zjunk"
                                       << "none";
        QTest::newRow("mixed separators") << "2025-0305"
                                          << "none";
        QTest::newRow("french date") << "05/03/2025"
                                     << "none";
        QTest::newRow("empty") << ""
                               << "none";
    }
    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto d = wire::parseDateTime(text);
        // fmtDateTime ends UTC values in Z and local ones without it, so this comparison also
        // catches a result with the right digits in the wrong time spec.
        QCOMPARE(d ? wire::fmtDateTime(*d) : QStringLiteral("none"), expected);
    }

    // One helper serves four screens; each row is one screen's edge.
    void combine_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QVariant>("date");    // invalid: absent
        QTest::addColumn<QVariant>("time");    // invalid: absent
        QTest::addColumn<QString>("expected"); // local "yyyy-MM-dd HH:mm:ss", "none" or "fails"

        const QVariant d = QStringLiteral("2025-03-05");
        QTest::newRow("form: date and time") << "form" << d << QVariant("18:30:00") << "2025-03-05 18:30:00";
        // An hour that is not a number counts as 0, and the minutes after it are still used.
        QTest::newRow("form: hour not a number") << "form" << d << QVariant("ab:15") << "2025-03-05 00:15:00";
        QTest::newRow("form: seconds ignored")
            << "form" << d << QVariant("07:05:59:12") << "2025-03-05 07:05:00";
        // Only the calendar day written in the text counts, whatever the zone.
        QTest::newRow("form: date-time text") << "form" << QVariant("2025-03-05T23:59:00-10:00")
                                              << QVariant("08:00:00") << "2025-03-05 08:00:00";
        QTest::newRow("form: no date") << "form" << Absent << QVariant("08:00:00") << "none";
        QTest::newRow("form: not a date") << "form" << QVariant("05/03/2025") << QVariant("08:00") << "none";
        QTest::newRow("form: no time") << "form" << d << Absent << "2025-03-05 00:00:00";
        QTest::newRow("form: one piece") << "form" << d << QVariant("9") << "2025-03-05 09:00:00";
        // Under the form rules an out-of-range time gives no value; under the calendar rules, as
        // with 10:75 below, it throws.
        QTest::newRow("form: hour out of range") << "form" << d << QVariant("25:00:00") << "none";

        // Today is the fixed 2030-01-15 that combine() passes in, so the row does not depend on
        // the day it runs.
        QTest::newRow("calendar: no date is today")
            << "calendar" << Absent << QVariant("10:00:00") << "2030-01-15 10:00:00";
        QTest::newRow("calendar: not a date fails")
            << "calendar" << QVariant("demain") << QVariant("10:00") << "fails";
        QTest::newRow("calendar: empty date fails")
            << "calendar" << QVariant("") << QVariant("10:00") << "fails";
        QTest::newRow("calendar: no time") << "calendar" << d << Absent << "2025-03-05 00:00:00";
        QTest::newRow("calendar: minute out of range") << "calendar" << d << QVariant("10:75") << "fails";

        QTest::newRow("room: time today")
            << "room" << Absent << QVariant("07:45:00") << "2030-01-15 07:45:00";
        QTest::newRow("room: no time") << "room" << Absent << Absent << "none";
        QTest::newRow("room: empty time") << "room" << Absent << QVariant("") << "none";
        // A lone "7" is not enough here, whereas the form and member rules read a single piece as
        // the hour.
        QTest::newRow("room: one piece") << "room" << Absent << QVariant("7") << "none";

        QTest::newRow("member: date and time")
            << "member" << d << QVariant("18:30:00") << "2025-03-05 18:30:00";
        QTest::newRow("member: no time keeps the date-time")
            << "member" << QVariant("2025-03-05T10:15:00") << Absent << "2025-03-05 10:15:00";
        QTest::newRow("member: empty time keeps the date-time")
            << "member" << QVariant("2025-03-05T10:15:00") << QVariant("") << "2025-03-05 10:15:00";
        // The expected text is worked out through toLocalTime(): 10:15 UTC reads 11:15 in Brussels
        // in March.
        QTest::newRow("member: zoned date-time is shown locally")
            << "member" << QVariant("2025-03-05T10:15:00Z") << Absent
            << shown(QDateTime(QDate(2025, 3, 5), QTime(10, 15), Qt::UTC).toLocalTime());
        QTest::newRow("member: time replaces the date-time's")
            << "member" << QVariant("2025-03-05T10:15:00") << QVariant("18:30") << "2025-03-05 18:30:00";
        QTest::newRow("member: one piece") << "member" << d << QVariant("18") << "2025-03-05 18:00:00";
        QTest::newRow("member: no date") << "member" << Absent << QVariant("18:00") << "none";
        QTest::newRow("member: not a date") << "member" << QVariant("bientôt") << QVariant("18:00") << "none";
    }
    void combine()
    {
        QFETCH(QString, rules);
        QFETCH(QVariant, date);
        QFETCH(QVariant, time);
        QFETCH(QString, expected);
        QString got;
        try {
            const auto r = wire::combine(textOf(date), textOf(time), rulesNamed(rules), QDate(2030, 1, 15));
            // shown() prints no zone, so a UTC result with the same digits would pass unnoticed
            // without this check.
            if (r) QCOMPARE(r->timeSpec(), Qt::LocalTime);
            got = r ? shown(*r) : QStringLiteral("none");
        } catch (const DecodeError &e) {
            // The error text must contain an opening guillemet, so a DecodeError with any other
            // wording fails the row even where "fails" is expected.
            QVERIFY2(e.message().contains(u'«'), qPrintable(e.message()));
            got = QStringLiteral("fails");
        }
        QCOMPARE(got, expected);
    }

    void formattedValuesReadBack()
    {
        // What the course form writes, the calendars read back to the minute.
        const QDateTime start(QDate(2025, 11, 30), QTime(23, 45, 12));
        // The fallback day differs from the start date, so a date that was not read back would
        // show up as 2030-01-01.
        const auto back = wire::combine(wire::fmtDate(start), wire::fmtTime(start), wire::CourseCalendarRules,
                                        QDate(2030, 1, 1));
        // fmtTime drops the 12 seconds, so 23:45:12 comes back as 23:45:00.
        QCOMPARE(back, QDateTime(QDate(2025, 11, 30), QTime(23, 45)));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestWireTime)
#include "tst_wire_time.moc"

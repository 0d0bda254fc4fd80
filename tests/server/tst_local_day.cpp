// The server's remembered "today": the same local date as a fresh conversion at every
// moment, across midnight, daylight-saving changes, a day whose midnight the zone skips,
// and a clock that goes back.
#include "core/local_day.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

using kelumo::server::LocalDay;

class TestLocalDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLocalDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("moments"); // UTC, in the order the clock shows them
        QTest::addColumn<QStringList>("dates");
        // POSIX rules, so that no time zone database is needed.
        const QByteArray brussels = "CET-1CEST,M3.5.0,M10.5.0/3";
        QTest::newRow("midnight") << brussels
                                  << QStringList{"2027-01-04T22:59:59.999Z", "2027-01-04T23:00:00.000Z",
                                                 "2027-01-05T22:59:59.999Z", "2027-01-05T23:00:00.000Z"}
                                  << QStringList{"2027-01-04", "2027-01-05", "2027-01-05", "2027-01-06"};
        // A 23-hour day, then a 25-hour one.
        QTest::newRow("daylight saving")
            << brussels << QStringList{"2027-03-27T23:30:00Z", "2027-03-28T21:59:59Z", "2027-03-28T22:00:00Z",
                                       "2027-10-30T21:59:59Z", "2027-10-30T22:00:00Z", "2027-10-31T22:59:59Z",
                                       "2027-10-31T23:00:00Z"}
            << QStringList{"2027-03-28", "2027-03-28", "2027-03-29", "2027-10-30",
                           "2027-10-31", "2027-10-31", "2027-11-01"};
        QTest::newRow("clock set back")
            << brussels
            << QStringList{"2027-06-10T12:00:00Z", "2027-06-09T21:59:59Z", "2027-06-09T22:00:00Z",
                           "2027-06-08T10:00:00Z"}
            << QStringList{"2027-06-10", "2027-06-09", "2027-06-10", "2027-06-08"};
        // Summer time begins at midnight: that day starts at 01:00.
        QTest::newRow("midnight skipped")
            << QByteArray("XST3XDT,M3.2.0/0,M11.1.0/1")
            << QStringList{"2027-03-14T02:59:59Z", "2027-03-14T03:00:00Z", "2027-03-14T12:00:00Z",
                           "2027-03-15T01:59:59Z", "2027-03-15T02:00:00Z"}
            << QStringList{"2027-03-13", "2027-03-14", "2027-03-14", "2027-03-14", "2027-03-15"};
    }
    void followsTheLocalDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, moments);
        QFETCH(QStringList, dates);
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        LocalDay day;
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const qint64 ms = QDateTime::fromString(moments[i], Qt::ISODateWithMs).toMSecsSinceEpoch();
            const QDate fresh = QDateTime::fromMSecsSinceEpoch(ms).date();
            QCOMPARE(fresh.toString(Qt::ISODate), dates[i]); // the table itself reads right
            QCOMPARE(day.at(ms), fresh);
            QCOMPARE(day.at(ms), fresh); // and again from what it remembered
        }
        qputenv("TZ", oldZone);
        tzset();
    }
};

QTEST_APPLESS_MAIN(TestLocalDay)
#include "tst_local_day.moc"

// The iCalendar export: the file's own rules (line ends, folding, escaping)
// checked byte for byte, and the whole file read back by an independent
// reader (Python's icalendar module) as a calendar program would.
#include "calendar/ics_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimeZone>

namespace {

// The zone is named, so the UTC times expected below hold on a machine set to any other zone.
QDateTime paris(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Europe/Paris"));
}

// Splitting at the line feed alone leaves the carriage return on each line for the test to check.
// The empty piece after the final line end is dropped, as it is not a line.
QList<QByteArray> physicalLines(const QByteArray &ics)
{
    QList<QByteArray> lines = ics.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Reverses folding, where a long line is continued after CRLF and one space. Contents can then be
// searched without knowing where the cuts fell.
QByteArray unfolded(const QByteArray &ics)
{
    QByteArray out = ics;
    out.replace("\r\n ", "");
    return out;
}

// Takes the file's path as its argument and prints one JSON object. Decoded dates go through
// isoformat(), so an all-day event shows as a bare date and a timed one with its offset. A missing
// UID, DTSTART or DTEND raises an error and ends the script with a non-zero code.
const QString kReader = QStringLiteral(R"PY(
import json, sys
from icalendar import Calendar
cal = Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = []
for ev in cal.walk('VEVENT'):
    start = ev.decoded('DTSTART'); end = ev.decoded('DTEND')
    out.append({'uid': str(ev['UID']), 'summary': str(ev.get('SUMMARY', '')),
                'location': str(ev.get('LOCATION', '')), 'description': str(ev.get('DESCRIPTION', '')),
                'status': str(ev.get('STATUS', '')), 'start': start.isoformat(), 'end': end.isoformat()})
print(json.dumps({'name': str(cal.get('X-WR-CALNAME', '')), 'events': out}))
)PY");

} // namespace

class TestIcsWriter : public QObject
{
    Q_OBJECT

private slots:
    void linesEndInCrlfAndFoldWithinSeventyFiveOctets()
    {
        IcsEvent e;
        e.uid = QStringLiteral("cours-1@kelumo");
        e.start = paris(2027, 1, 4, 10, 0);
        e.end = paris(2027, 1, 4, 11, 30);
        // Two-byte characters around every cut point: a fold must never split one.
        e.summary = QString(60, QChar(0xE9)) + QStringLiteral("; fin, \\ ligne\nsuite");
        const QByteArray ics = writeIcs({e}, QStringLiteral("Salle A"), paris(2027, 1, 1, 0, 0));

        for (const QByteArray &line : physicalLines(ics)) {
            QVERIFY2(line.endsWith('\r'), line.constData());
            // The limit leaves out the line end: the line feed went with the split, and the 1
            // taken off is the carriage return.
            QVERIFY2(line.size() - 1 <= 75, line.constData());
            // Decoding replaces a broken sequence with U+FFFD, so encoding again gives other bytes
            // if a fold cut a character in two.
            QVERIFY(QString::fromUtf8(line).toUtf8() == line); // no split sequence
        }
        const QByteArray whole = unfolded(ics);
        QVERIFY(whole.contains("SUMMARY:" + QString(60, QChar(0xE9)).toUtf8() +
                               "\\; fin\\, \\\\ ligne\\nsuite\r\n"));
        // Paris is at UTC+1 in January, so 10:00 becomes 09:00Z.
        QVERIFY(whole.contains("DTSTART:20270104T090000Z\r\n"));
        QVERIFY(whole.contains("DTEND:20270104T103000Z\r\n"));
        // The stamp is passed in to make it predictable. Midnight on 1 January in Paris is still
        // 31 December in UTC, so the year changes too.
        QVERIFY(whole.contains("DTSTAMP:20261231T230000Z\r\n"));
        QVERIFY(whole.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
        QVERIFY(whole.endsWith("END:VCALENDAR\r\n"));
    }

    void eventsWithoutStartAreLeftOutAndBadEndsClamped()
    {
        IcsEvent noStart;
        noStart.uid = QStringLiteral("x");
        IcsEvent backwards;
        backwards.uid = QStringLiteral("y");
        backwards.start = paris(2027, 3, 1, 18, 0);
        backwards.end = paris(2027, 3, 1, 17, 0);
        const QByteArray ics = writeIcs({noStart, backwards}, QString());
        QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
        // 18:00 in Paris is 17:00Z. The given end is an hour earlier, so the end is raised to the
        // start and the event keeps zero length.
        QVERIFY(ics.contains("DTSTART:20270301T170000Z\r\nDTEND:20270301T170000Z\r\n"));
        QVERIFY(!ics.contains("X-WR-CALNAME"));
    }

    void anIndependentReaderReadsItBack()
    {
        IcsEvent course;
        course.uid = QStringLiteral("cours-12@kelumo");
        course.start = paris(2027, 7, 5, 18, 0); // summer time: UTC+2
        course.end = paris(2027, 7, 5, 19, 0);
        course.summary = QStringLiteral("Yoga, débutants");
        course.location = QStringLiteral("Salle Étoile");
        course.description = QStringLiteral("Coach: Léa Martin\nPlaces: 3 / 12");
        course.cancelled = true;
        IcsEvent plan;
        plan.uid = QStringLiteral("plan-3@kelumo");
        plan.start = QDateTime(QDate(2027, 7, 6), QTime(0, 0));
        // An all-day event with equal start and end still covers its day: the writer must give 7
        // July as the exclusive end.
        plan.end = plan.start;
        plan.allDay = true;
        plan.summary = QStringLiteral("Parcours cardio");
        // Copied once the course is complete, so text and times are shared. The cancelled flag
        // comes along and has to be reset before the tentative one is tested.
        IcsEvent pending = course;
        pending.uid = QStringLiteral("cours-6@kelumo");
        pending.cancelled = false;
        pending.tentative = true;

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(writeIcs({course, plan, pending}, QStringLiteral("Cours – Salle Étoile")));
        // Closing writes the buffered data out before the reader opens the file. The file itself
        // stays until the QTemporaryFile object is destroyed.
        file.close();

        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), kReader, file.fileName()});
        // A machine without Python skips the test, but a Python without the icalendar module fails
        // it through the exit code below.
        if (!python.waitForStarted()) QSKIP("no /usr/bin/python3 on this machine");
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0,
                 qPrintable(QStringLiteral("the reader refused the file (python3-icalendar is "
                                           "installed by scripts/install-deps.sh): ") +
                            QString::fromUtf8(python.readAllStandardError())));
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QCOMPARE(read[QStringLiteral("name")].toString(), QStringLiteral("Cours – Salle Étoile"));
        const QJsonArray events = read[QStringLiteral("events")].toArray();
        // The reader lists events in file order, so the indexes below match the order given to
        // writeIcs().
        QCOMPARE(events.size(), 3);
        const QJsonObject first = events[0].toObject();
        QCOMPARE(first[QStringLiteral("uid")].toString(), course.uid);
        QCOMPARE(first[QStringLiteral("summary")].toString(), course.summary);
        QCOMPARE(first[QStringLiteral("location")].toString(), course.location);
        QCOMPARE(first[QStringLiteral("description")].toString(), course.description);
        QCOMPARE(first[QStringLiteral("status")].toString(), QStringLiteral("CANCELLED"));
        // 18:00 in July is at UTC+2, hence 16:00. Together with the January case this shows that
        // the offset follows the date.
        QCOMPARE(first[QStringLiteral("start")].toString(), QStringLiteral("2027-07-05T16:00:00+00:00"));
        QCOMPARE(first[QStringLiteral("end")].toString(), QStringLiteral("2027-07-05T17:00:00+00:00"));
        const QJsonObject second = events[1].toObject();
        QCOMPARE(second[QStringLiteral("start")].toString(), QStringLiteral("2027-07-06"));
        QCOMPARE(second[QStringLiteral("end")].toString(), QStringLiteral("2027-07-07"));
        // The plan has neither flag set, which gives CONFIRMED.
        QCOMPARE(second[QStringLiteral("status")].toString(), QStringLiteral("CONFIRMED"));
        QCOMPARE(events[2].toObject()[QStringLiteral("status")].toString(), QStringLiteral("TENTATIVE"));
    }

    // Accents are dropped, capitals lowered, and a run of other characters becomes one hyphen,
    // with none left at the start: "../../etc/passwd" gives "etc-passwd". When nothing remains,
    // "calendrier" takes the place of the name.
    void fileNamesKeepOnlySafeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents") << QStringLiteral("Salle Étoile")
                                 << QStringLiteral("kelumo-salle-etoile-2027-01-04-2027-01-10.ics");
        QTest::newRow("path") << QStringLiteral("../../etc/passwd")
                              << QStringLiteral("kelumo-etc-passwd-2027-01-04-2027-01-10.ics");
        QTest::newRow("nothing left")
            << QStringLiteral("/// ") << QStringLiteral("kelumo-calendrier-2027-01-04-2027-01-10.ics");
    }
    void fileNamesKeepOnlySafeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(icsFileName(name, QDate(2027, 1, 4), QDate(2027, 1, 10)), expected);
    }
};

// Nothing here draws, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestIcsWriter)
#include "tst_ics_writer.moc"

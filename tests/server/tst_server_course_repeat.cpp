// Repeating a course: copies every N weeks up to a day, the room's taken days left out.
#include "server_test_support.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Drives POST /cours/{id}/repeat against a started server and checks the reply together with the
// number of rows in the cours table. A test makes its source course over HTTP, asks for copies,
// then compares status, dates or message, and usually the row count before and after. The slots
// share one server and one database, so courses made by one slot or data row are still there for
// the next. They stay apart by using different day offsets: 0, 200, 300, 400, 500 and 600.
// initTestCase has to start the server before anything else runs.
class TestServerCourseRepeat : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    // Far from the fixture's own courses.
    QDate day = QDate::currentDate().addDays(100);

    // Offsets count from day, which is fixed once when the object is built, so a run that passes
    // midnight still compares the same dates.
    QString iso(int plusDays) const { return day.addDays(plusDays).toString(Qt::ISODate); }

    // Returns the new id, or 0 when the server does not answer 201. Callers wrap it in QVERIFY,
    // because that macro returns from a void function and cannot be used in here.
    qint64 makeCourse(const QString &nom, std::optional<qint64> salle, const QString &date,
                      const char *start = "18:30:00", const char *end = "19:30:00")
    {
        Json body = obj({{"nom", nom.toStdString()},
                         {"societeId", srv.fx().societeA},
                         {"typeCoursId", srv.fx().typeA},
                         {"coachId", srv.fx().coachA},
                         {"dateCours", date.toStdString()},
                         {"heureDebut", start},
                         {"heureFin", end},
                         {"nbrePlace", 8},
                         {"remarquesClient", "Tapis fournis"}});
        // Without a room the key is left out of the body, not sent as null.
        if (salle) body["salleId"] = *salle;
        const Reply r = srv.post(QStringLiteral("/cours"), srv.token(QStringLiteral("coachA")), body);
        // Prints the server's answer, since the caller's failed QVERIFY would only show a zero id.
        if (r.status != 201) qWarning("%s", r.body.constData());
        return r.status == 201 ? r.json["id"].get<qint64>() : 0;
    }

    Reply repeat(qint64 id, const QString &who, Json body)
    {
        return srv.post(QStringLiteral("/cours/%1/repeat").arg(id), srv.token(who), body);
    }

    // Keeps the order of the array, so comparing the result also checks the order of the dates.
    static QStringList texts(const Json &array)
    {
        QStringList out;
        for (const Json &v : array)
            out << JSTR(v);
        return out;
    }

    // Counts the rows of every company, cancelled ones included. Only the difference between two
    // calls means something.
    qint64 coursCount() { return srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours")); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        // A skip in initTestCase makes Qt Test skip all the other slots too.
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // Weekly up to a day included; a day whose room holds an overlapping course is left
    // out, one that only touches it or is cancelled is not.
    void weeklyCopiesSkipTheRoomsTakenDays()
    {
        const qint64 salle = srv.fx().salleA;
        const qint64 id = makeCourse(QStringLiteral("Pilates du soir"), salle, iso(0));
        QVERIFY(id);
        // 19:00-20:00 overlaps the source's 18:30-19:30 by half an hour, so day 14 must be
        // skipped.
        QVERIFY(makeCourse(QStringLiteral("Occupe"), salle, iso(14), "19:00:00", "20:00:00"));
        // Starts at 19:30, the moment a copy would end, so day 21 stays free.
        QVERIFY(makeCourse(QStringLiteral("Juste apres"), salle, iso(21), "19:30:00", "20:30:00"));
        // 18:00-19:00 would overlap a copy from 18:30 on. Day 28 is free only because this course
        // is cancelled before the repeat.
        const qint64 canceled = makeCourse(QStringLiteral("Annule"), salle, iso(28), "18:00:00", "19:00:00");
        QCOMPARE(
            srv.post(QStringLiteral("/cours/%1/cancel").arg(canceled), srv.token(QStringLiteral("adminA")))
                .status,
            200);
        // Another room the same evening takes nothing from this one.
        QVERIFY(makeCourse(QStringLiteral("Ailleurs"), std::nullopt, iso(7)));

        // Taken after the obstacles are made, so that only copies show in the difference.
        const qint64 before = coursCount();
        const Reply r =
            repeat(id, QStringLiteral("coachA"), obj({{"everyWeeks", 1}, {"until", iso(28).toStdString()}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(texts(r.json["skippedDates"]), QStringList{iso(14)});
        QStringList dates;
        for (const Json &c : r.json["created"]) {
            dates << JSTR(c["dateCours"]);
            QCOMPARE(JSTR(c["nom"]), QStringLiteral("Pilates du soir"));
            QCOMPARE(JSTR(c["heureDebut"]), QStringLiteral("18:30:00"));
            QCOMPARE(JSTR(c["heureFin"]), QStringLiteral("19:30:00"));
            QCOMPARE(c["salleId"].get<qint64>(), salle);
            QCOMPARE(c["coachId"].get<qint64>(), srv.fx().coachA);
            QCOMPARE(c["nbrePlace"].get<int>(), 8);
            QCOMPARE(JSTR(c["remarquesClient"]), QStringLiteral("Tapis fournis"));
            // State starts afresh on a copy, while the descriptive fields above are carried over.
            QCOMPARE(c["attendanceValidated"].get<bool>(), false);
            QCOMPARE(c["canceled"].get<bool>(), false);
            QVERIFY(c["id"].get<qint64>() != id);
        }
        // Weekly up to day 28 gives days 7, 14, 21 and 28; without day 14, three copies remain.
        QCOMPARE(dates, (QStringList{iso(7), iso(21), iso(28)}));
        QCOMPARE(coursCount(), before + 3);

        // Repeating again finds its own copies in the room: nothing is made twice.
        const Reply again =
            repeat(id, QStringLiteral("adminA"), obj({{"everyWeeks", 1}, {"until", iso(28).toStdString()}}));
        // A repeat that creates nothing is still a success, not an error.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json["created"].size(), size_t(0));
        // Days 7, 21 and 28 are now held by the first run's copies, and day 14 still by the other
        // course.
        QCOMPARE(texts(again.json["skippedDates"]), (QStringList{iso(7), iso(14), iso(21), iso(28)}));
        QCOMPARE(coursCount(), before + 3);
    }

    void everyNWeeksUpToTheDayIncluded_data()
    {
        QTest::addColumn<int>("everyWeeks");
        QTest::addColumn<int>("untilDays");
        QTest::addColumn<QStringList>("dates"); // days after the course
        // Two steps of 14 days land exactly on day 28, which counts; in the next row the end is
        // day 27 and the second copy drops out.
        QTest::newRow("every 2 weeks, last day included") << 2 << 28 << QStringList{"14", "28"};
        QTest::newRow("every 2 weeks, a day short") << 2 << 27 << QStringList{"14"};
        QTest::newRow("every 3 weeks") << 3 << 63 << QStringList{"21", "42", "63"};
        // The first copy would fall on day 7, after the end on day 6: an empty result with status
        // 200.
        QTest::newRow("until before the first copy") << 1 << 6 << QStringList{};
    }

    // Every row puts its source on day 200, and the first two rows both copy to day 214 at the
    // same hours. That works only because the course has no room.
    void everyNWeeksUpToTheDayIncluded()
    {
        QFETCH(int, everyWeeks);
        QFETCH(int, untilDays);
        QFETCH(QStringList, dates);
        // Without a room nothing is ever taken.
        const qint64 id = makeCourse(QStringLiteral("Course à pied"), std::nullopt, iso(200));
        QVERIFY(id);
        const Reply r =
            repeat(id, QStringLiteral("adminA"),
                   obj({{"everyWeeks", everyWeeks},
                        {"until", day.addDays(200 + untilDays).toString(Qt::ISODate).toStdString()}}));
        QCOMPARE(r.status, 200);
        QStringList expected;
        // The offset is added to the source's own day: "14" becomes day 214.
        for (const QString &d : dates)
            expected << day.addDays(200 + d.toInt()).toString(Qt::ISODate);
        QStringList made;
        for (const Json &c : r.json["created"])
            made << JSTR(c["dateCours"]);
        QCOMPARE(made, expected);
        QVERIFY(r.json["skippedDates"].empty());
    }

    // Another company's administrator is told the course does not exist, as for a
    // course that does not; a member of the company is refused; nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("missingCourse");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("admin of another company")
            << "adminB" << false << 404 << QStringLiteral("Cours non trouvé");
        QTest::newRow("course that does not exist")
            << "adminB" << true << 404 << QStringLiteral("Cours non trouvé");
        // Members of the company get 403 where the outsider above gets 404, so the status depends
        // on belonging to the company.
        QTest::newRow("member of the company") << "clientA" << false << 403 << QStringLiteral("Accès refusé");
        QTest::newRow("member of both companies")
            << "clientAB" << false << 403 << QStringLiteral("Accès refusé");
    }

    void refusals()
    {
        QFETCH(QString, who);
        QFETCH(bool, missingCourse);
        QFETCH(int, status);
        QFETCH(QString, message);
        // 999999 is taken to be an id no course has; being nonzero, it passes the check below.
        const qint64 id =
            missingCourse ? 999999 : makeCourse(QStringLiteral("Boxe"), srv.fx().salleA, iso(300));
        QVERIFY(id);
        const qint64 before = coursCount();
        // An accepted request would add days 307, 314, 321 and 328, so a wrongly granted one would
        // show in the count.
        const Reply r = repeat(id, who, obj({{"everyWeeks", 1}, {"until", iso(330).toStdString()}}));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        QCOMPARE(coursCount(), before);
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("body"); // JSON text; %1 is a day after the course
        QTest::addColumn<int>("status");
        QTest::newRow("no interval") << R"({"until":"%1"})" << 400;
        QTest::newRow("zero weeks") << R"({"everyWeeks":0,"until":"%1"})" << 400;
        QTest::newRow("weeks as text") << R"({"everyWeeks":"2","until":"%1"})" << 400;
        QTest::newRow("no end day") << R"({"everyWeeks":1})" << 400;
        // Well formed, but February has no 30th day.
        QTest::newRow("end day not a date") << R"({"everyWeeks":1,"until":"2025-02-30"})" << 400;
        // "far" is a marker that badRequests replaces with the day 731 days after the course.
        QTest::newRow("beyond two years") << R"({"everyWeeks":1,"until":"far"})" << 400;
    }

    void badRequests()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        // Each row makes the same course in the same room at the same hour, so the test relies on
        // POST /cours accepting a taken room.
        const qint64 id = makeCourse(QStringLiteral("Yoga"), srv.fx().salleA, iso(400));
        QVERIFY(id);
        // QString::arg warns when the text has no marker, hence the test first. Day 428 is a valid
        // end, four weeks on, which leaves the row's own error as the only one.
        QString text = body.contains(QStringLiteral("%1")) ? body.arg(iso(428)) : body;
        text.replace(QStringLiteral("far"), day.addDays(400 + 731).toString(Qt::ISODate));
        const qint64 before = coursCount();
        const Reply r = srv.raw("POST", QStringLiteral("/cours/%1/repeat").arg(id),
                                srv.token(QStringLiteral("adminA")), text.toUtf8());
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(coursCount(), before);
    }

    // A coach who left the company since is not put on new courses of it.
    void aCoachWhoLeftIsNotCopied()
    {
        // A coach of its own, so that removing the membership does not touch coachA, whom the
        // other slots use.
        const qint64 coach =
            srv.addUser(QStringLiteral("parti@test.kelumo"), QStringLiteral("Coach"), {srv.fx().societeA});
        Json body = obj({{"nom", "Cours du coach parti"},
                         {"societeId", srv.fx().societeA},
                         {"coachId", coach},
                         {"dateCours", iso(600).toStdString()},
                         {"heureDebut", "10:00:00"},
                         {"heureFin", "11:00:00"}});
        const Reply made = srv.post(QStringLiteral("/cours"), srv.token(QStringLiteral("adminA")), body);
        QCOMPARE(made.status, 201);
        // Has to follow the creation, since a coach must belong to the company when the course is
        // made. The row is deleted directly in the database.
        srv.db().run(QStringLiteral("DELETE FROM user_societes WHERE user_id = ?"), {coach});
        const qint64 before = coursCount();
        const Reply r = repeat(made.json["id"].get<qint64>(), QStringLiteral("adminA"),
                               obj({{"everyWeeks", 1}, {"until", iso(628).toStdString()}}));
        // The whole request is refused; no copies are made without a coach. The course has no
        // room, so a taken day cannot be the cause.
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), QStringLiteral("Coach inconnu dans cette société"));
        QCOMPARE(coursCount(), before);
    }

    void aValidatedCourseIsNotRepeated()
    {
        const qint64 id = makeCourse(QStringLiteral("Validé"), srv.fx().salleA, iso(500));
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Validation succeeds here on a future course without registrations; it is what turns the
        // repeat into a 409.
        QCOMPARE(srv.post(QStringLiteral("/cours/%1/validate-attendance").arg(id), admin).status, 200);
        const qint64 before = coursCount();
        const Reply r =
            repeat(id, QStringLiteral("adminA"), obj({{"everyWeeks", 1}, {"until", iso(528).toStdString()}}));
        QCOMPARE(r.status, 409);
        QCOMPARE(coursCount(), before);
    }
};

QTEST_GUILESS_MAIN(TestServerCourseRepeat)
#include "tst_server_course_repeat.moc"

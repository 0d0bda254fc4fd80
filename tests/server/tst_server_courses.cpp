// Rooms, course types, courses, registrations and attendance validation.
#include "server_test_support.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Sends requests to the routes for rooms, course types, courses and registrations, and checks
// status, message and stored state. A registration goes from a member's pending request to a staff
// decision, and attendance validation then turns participants into decomptes rows and locks the
// course. course() supplies a valid body that tests alter, while registration() writes rows
// straight into the database to reach chosen states. The slots share one server and its data, so
// they look at their own course ids or compare counts taken before and after. initTestCase must
// have started the server first.
class TestServerCourses : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    // Computed once, so the date a course is created with and the date it is later searched by are
    // the same.
    QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);

    // A body the server accepts as it stands. The start has no seconds on purpose: courseLifecycle
    // checks that "18:30" comes back as "18:30:00".
    Json course(const char *nom)
    {
        return obj({{"nom", nom},
                    {"societeId", srv.fx().societeA},
                    {"typeCoursId", srv.fx().typeA},
                    {"salleId", srv.fx().salleA},
                    {"coachId", srv.fx().coachA},
                    {"dateCours", tomorrow.toStdString()},
                    {"heureDebut", "18:30"},
                    {"heureFin", "19:30:00"},
                    {"nbrePlace", 8}});
    }

    // Bypasses the server's rules, which would set the status themselves. An empty QVariant is
    // stored as NULL. The company is always A, so cours must be one of its courses.
    qint64 registration(qint64 cours, qint64 client, const QVariant &status, const QVariant &present,
                        const QVariant &decompte)
    {
        return srv.db().insert(
            QStringLiteral(
                "INSERT INTO cours_participants (societe_id, cours_id, client_id, status, present, "
                "decompte) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
            {srv.fx().societeA, cours, client, status, present, decompte});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void roomsFollowTheirCompany()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        Reply r = srv.post(QStringLiteral("/salles"), admin,
                           obj({{"nom", "Dojo"},
                                {"societeId", srv.fx().societeA},
                                {"capacite", 15},
                                {"backcolor", "#A0B0C0"},
                                {"responsableId", srv.fx().coachA},
                                {"ouvertureLundi", "08:00-18:00"}}));
        QCOMPARE(r.status, 201);
        const qint64 id = r.json["id"].get<qint64>();
        QCOMPARE(JSTR(r.json["ouvertureLundi"]), QStringLiteral("08:00-18:00"));
        r = srv.get(QStringLiteral("/salles/societe/%1").arg(srv.fx().societeA), admin);
        // The fixture's room plus the one just made. A slot that left another room in company A
        // before this one would break the count.
        QCOMPARE(r.json.size(), size_t(2));
        // clientB is not in company A, so the manager is refused. The body also leaves out
        // capacite, which makes a partly applied update visible in the next read.
        r = srv.put(
            QStringLiteral("/salles/%1").arg(id), admin,
            obj({{"nom", "Dojo"}, {"societeId", srv.fx().societeA}, {"responsableId", srv.fx().clientB}}));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), QStringLiteral("Responsable inconnu dans cette société"));
        r = srv.get(QStringLiteral("/salles/%1").arg(id), admin);
        QCOMPARE(r.json["capacite"].get<int>(), 15); // the refused update wrote nothing
        QCOMPARE(srv.del(QStringLiteral("/salles/%1").arg(id), admin).status, 204);
        r = srv.get(QStringLiteral("/salles/%1").arg(id), admin);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Salle non trouvée"));
    }

    void courseTypesCarryCompanyName()
    {
        const Reply r = srv.get(QStringLiteral("/typecours?societeId=%1").arg(srv.fx().societeA),
                                srv.token(QStringLiteral("coachA")));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json[0]["societeNom"]), QStringLiteral("Société A"));
    }

    // The order of the steps matters: a cancelled course can no longer be edited or cancelled, but
    // can still be deleted, so cancelling comes after the edit and deletion last.
    void courseLifecycle()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        Reply r = srv.post(QStringLiteral("/cours"), coach, course("Pilates"));
        QCOMPARE(r.status, 201);
        const qint64 id = r.json["id"].get<qint64>();
        QCOMPARE(JSTR(r.json["heureDebut"]), QStringLiteral("18:30:00"));
        // Not sent in the body; 1 is what the server fills in.
        QCOMPARE(r.json["nbreCours"].get<int>(), 1);
        QCOMPARE(r.json["canceled"].get<bool>(), false);
        QCOMPARE(r.json["attendanceValidated"].get<bool>(), false);

        // Reading one course wraps it in a "cours" key, whereas creating and updating return its
        // fields at the top level. A plain member may read it too.
        r = srv.get(QStringLiteral("/cours/%1").arg(id), srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["cours"]["nom"]), QStringLiteral("Pilates"));

        // Starts from the full body and changes only the hours, so the update sends every field
        // again.
        Json moved = course("Pilates");
        moved["heureDebut"] = "20:00:00";
        moved["heureFin"] = "21:00:00";
        moved["attendanceValidated"] = true; // not the client's to set
        r = srv.put(QStringLiteral("/cours/%1").arg(id), coach, moved);
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["heureDebut"]), QStringLiteral("20:00:00"));
        QCOMPARE(r.json["attendanceValidated"].get<bool>(), false);

        // The four filters apply together. Exactly one match is expected because slots run in the
        // order they are declared, and badCourses, which leaves a course with the same coach, room
        // and day, comes later.
        r = srv.get(QStringLiteral("/cours?societeId=%1&coachId=%2&salleId=%3&date=%4")
                        .arg(srv.fx().societeA)
                        .arg(srv.fx().coachA)
                        .arg(srv.fx().salleA)
                        .arg(tomorrow),
                    coach);
        QCOMPARE(r.json.size(), size_t(1));

        QCOMPARE(srv.post(QStringLiteral("/cours/%1/cancel").arg(id), coach).status, 200);
        r = srv.post(QStringLiteral("/cours/%1/cancel").arg(id), coach);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Cours déjà annulé"));
        // The body is the same valid one that created the course, so the 409 comes from the
        // cancelled state alone.
        QCOMPARE(srv.put(QStringLiteral("/cours/%1").arg(id), coach, course("Pilates")).status, 409);
        QCOMPARE(srv.get(QStringLiteral("/cours/%1").arg(id), coach).json["cours"]["canceled"].get<bool>(),
                 true);
        QCOMPARE(srv.del(QStringLiteral("/cours/%1").arg(id), coach).status, 204);
        r = srv.get(QStringLiteral("/cours/%1").arg(id), coach);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Cours non trouvé"));
    }

    // Each row replaces one field of the valid body. The value is JSON text, so a row decides
    // whether the field arrives as a number or as a string.
    void badCourses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // JSON text
        QTest::addColumn<QString>("message");
        QTest::newRow("room of other company") << "salleId" << QString::number(srv.fx().salleB)
                                               << QStringLiteral("Salle inconnue dans cette société");
        QTest::newRow("type of other company") << "typeCoursId" << QString::number(srv.fx().typeB)
                                               << QStringLiteral("Type de cours inconnu dans cette société");
        // adminB is an existing user, so the refusal is about the company and not about an unknown
        // id.
        QTest::newRow("coach of other company") << "coachId" << QString::number(srv.fx().adminB)
                                                << QStringLiteral("Coach inconnu dans cette société");
        // The valid body starts at 18:30, so an end at 17:00 comes before it.
        QTest::newRow("end before start")
            << "heureFin"
            << "\"17:00:00\"" << QStringLiteral("L'heure de fin doit suivre l'heure de début");
        QTest::newRow("impossible date")
            << "dateCours"
            << "\"2025-02-30\"" << QStringLiteral("Champ « dateCours » : date attendue au format AAAA-MM-JJ");
        QTest::newRow("bad time") << "heureDebut"
                                  << "\"25:00\""
                                  << QStringLiteral(
                                         "Champ « heureDebut » : heure attendue au format HH:MM:SS");
        // The quotes make it a JSON string: "10" is refused, not converted to 10.
        QTest::newRow("places as text")
            << "nbrePlace"
            << "\"10\"" << QStringLiteral("Champ « nbrePlace » : nombre entier attendu");
        // The empty message marks the one row that must succeed.
        QTest::newRow("sql as name") << "nom"
                                     << "\"x'); DELETE FROM cours; --\"" << QString();
    }

    void badCourses()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Json body = course("Test");
        // Parsing keeps the JSON type of the value; assigning the text itself would turn every
        // value into a string and test something else.
        body[key.toStdString()] = Json::parse(value.toStdString());
        const qint64 before = srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours"));
        const Reply r = srv.post(QStringLiteral("/cours"), srv.token(QStringLiteral("adminA")), body);
        if (message.isEmpty()) {
            // Text that looks like SQL is stored as text, and nothing else happens.
            QCOMPARE(r.status, 201);
            QCOMPARE(JSTR(r.json["nom"]), QStringLiteral("x'); DELETE FROM cours; --"));
            // One row more and none lost: the DELETE inside the name was never run.
            QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours")), before + 1);
            return;
        }
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), message);
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours")), before);
    }

    // A refused request may be asked again, and stays the same registration; an open
    // one may not be asked twice.
    void aRefusedRequestMayBeAskedAgain()
    {
        // Three places, so a full course plays no part in these answers.
        const qint64 cours = srv.addCours(srv.fx().societeA, tomorrow, 3, srv.fx().coachA);
        const QString client = srv.token(QStringLiteral("clientA"));
        const Json ask =
            obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", srv.fx().clientA}});
        Reply r = srv.post(QStringLiteral("/courssparticipants"), client, ask);
        QCOMPARE(r.status, 201);
        const qint64 reg = r.json["id"].get<qint64>();
        // Only the refusal by staff reopens the way; the same request is sent again right after
        // it.
        QCOMPARE(srv.put(QStringLiteral("/courssparticipants/%1").arg(reg),
                         srv.token(QStringLiteral("adminA")), obj({{"status", "rejected"}}))
                     .status,
                 200);
        r = srv.post(QStringLiteral("/courssparticipants"), client, ask);
        QCOMPARE(r.status, 201);
        // The same id shows that the refused row went back to pending and that no second one was
        // inserted.
        QCOMPARE(r.json["id"].get<qint64>(), reg);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("pending"));
        QCOMPARE(srv.post(QStringLiteral("/courssparticipants"), client, ask).status, 409);
        // Staff register only members of the course's company.
        const Reply stranger = srv.post(
            QStringLiteral("/courssparticipants"), srv.token(QStringLiteral("adminA")),
            obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", srv.fx().clientB}}));
        QCOMPARE(stranger.status, 400);
        QCOMPARE(stranger.message(), QStringLiteral("Membre inconnu dans cette société"));
        // Two accepted requests, one duplicate and one stranger leave a single row for the course.
        QCOMPARE(srv.db().scalarInt(
                     QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE cours_id = ?"), {cours}),
                 1);
    }

    void memberRequestsAndStaffDecides()
    {
        // With one place only, the first approval fills the course, which the second half of the
        // test needs.
        const qint64 cours = srv.addCours(srv.fx().societeA, tomorrow, 1, srv.fx().coachA);
        const QString client = srv.token(QStringLiteral("clientA"));
        // A member asking for "approved" still gets a pending request.
        Reply r = srv.post(QStringLiteral("/courssparticipants"), client,
                           obj({{"societeId", srv.fx().societeA},
                                {"coursId", cours},
                                {"clientId", srv.fx().clientA},
                                {"status", "approved"},
                                {"present", false}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("pending"));
        const qint64 reg = r.json["id"].get<qint64>();
        r = srv.post(
            QStringLiteral("/courssparticipants"), client,
            obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", srv.fx().clientA}}));
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Déjà inscrit à ce cours"));

        Reply offer = srv.get(QStringLiteral("/cours/available"), client);
        for (const Json &c : offer.json)
            if (c["id"].get<qint64>() == cours) {
                QCOMPARE(JSTR(c["myStatus"]), QStringLiteral("pending"));
                // A pending request takes no place: no registration is counted and the one place
                // is still offered.
                QCOMPARE(c["inscriptions"].get<int>(), 0);
                QCOMPARE(c["placesRestantes"].get<int>(), 1);
                QCOMPARE(JSTR(c["coach"]["prenom"]), QStringLiteral("Test"));
            }

        const QString staff = srv.token(QStringLiteral("adminA"));
        // The status filter takes a comma-separated list; the pending request matches one of its
        // two values.
        r = srv.get(QStringLiteral("/courssparticipants?coursId=%1&status=pending,approved").arg(cours),
                    staff);
        QCOMPARE(r.json.size(), size_t(1));
        // The member owns this registration and still may not approve it.
        r = srv.put(QStringLiteral("/courssparticipants/%1").arg(reg), client, obj({{"status", "approved"}}));
        QCOMPARE(r.status, 403);
        r = srv.put(QStringLiteral("/courssparticipants/%1").arg(reg), staff, obj({{"status", "approved"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("approved"));
        // The server records who decided, here the administrator whose token was used.
        QCOMPARE(r.json["validatedBy"].get<qint64>(), srv.fx().adminA);
        QCOMPARE(r.json["present"].get<bool>(), false); // a partial update keeps the other fields

        // Full now: a member's request waits its turn, staff may still add.
        r = srv.post(
            QStringLiteral("/courssparticipants"), srv.token(QStringLiteral("clientA2")),
            obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", srv.fx().clientA2}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("pending"));
        r = srv.post(
            QStringLiteral("/courssparticipants"), staff,
            obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", srv.fx().clientAB}}));
        QCOMPARE(r.status, 201);
        // What staff add is approved at once, even beyond the single place, while the member's
        // request just before stayed pending.
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("approved"));

        r = srv.get(
            QStringLiteral("/cours/count-participants?ids=%1,%2,999999").arg(cours).arg(srv.fx().coursB),
            staff);
        QCOMPARE(r.status, 200);
        // clientA and clientAB are approved and clientA2 is pending, so the count is 2 on a course
        // with one place. The keys of the reply are course ids as text.
        QCOMPARE(r.json[std::to_string(cours)].get<int>(), 2);
        QVERIFY(
            !r.json.contains(std::to_string(srv.fx().coursB))); // another company's course stays invisible
        // One malformed id refuses the whole request; the valid id beside it is not answered on
        // its own. The next line expects the same for a status list.
        QCOMPARE(srv.get(QStringLiteral("/cours/count-participants?ids=1,abc"), staff).status, 400);
        QCOMPARE(srv.get(QStringLiteral("/courssparticipants?status=pending;drop"), staff).status, 400);
    }

    // Four registrations cover the cases: present by default, absent but charged, absent and not
    // charged, and still pending. The first two make a movement each, the others none.
    void attendanceValidationMakesMovementsOnce()
    {
        const qint64 cours =
            srv.addCours(srv.fx().societeA, QDate::currentDate().toString(Qt::ISODate), 10, srv.fx().coachA);
        // Two more members are needed so that each of the four cases has its own client.
        const qint64 c3 =
            srv.addUser(QStringLiteral("absent@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        const qint64 c4 =
            srv.addUser(QStringLiteral("attente@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        registration(cours, srv.fx().clientA, QVariant(), QVariant(), QVariant()); // no value: present
        // Absent (0) but with decompte 1, so a movement is still made. The id is kept to try an
        // edit after the lock.
        const qint64 charged =
            registration(cours, srv.fx().clientA2, QStringLiteral("approved"), qint64(0), qint64(1));
        registration(cours, c3, QStringLiteral("approved"), qint64(0), qint64(0));  // absent, not charged
        registration(cours, c4, QStringLiteral("pending"), QVariant(), QVariant()); // not a participant
        const QString coach = srv.token(QStringLiteral("coachA"));
        Reply r = srv.post(QStringLiteral("/cours/%1/validate-attendance").arg(cours), coach);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["createdCount"].get<int>(), 2);
        const auto movements = srv.db().all(QStringLiteral("SELECT client_id, quantite, typecours_id FROM "
                                                           "decomptes WHERE cours_id = ? ORDER BY client_id"),
                                            {cours});
        QCOMPARE(movements.size(), 2);
        for (const Row &m : movements) {
            // Each movement takes one unit away, hence minus one, and carries the type of the
            // course.
            QCOMPARE(m.value(QStringLiteral("quantite")).toLongLong(), qint64(-1));
            QCOMPARE(m.value(QStringLiteral("typecours_id")).toLongLong(), srv.fx().typeA);
        }
        QCOMPARE(srv.get(QStringLiteral("/cours/%1").arg(cours), coach)
                     .json["cours"]["attendanceValidated"]
                     .get<bool>(),
                 true);

        // A second validation would charge everyone twice. It is refused, and the count below
        // still has to be 2.
        r = srv.post(QStringLiteral("/cours/%1/validate-attendance").arg(cours), coach);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Cours verrouillé : les présences sont validées"));
        QCOMPARE(
            srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE cours_id = ?"), {cours}),
            qint64(2));
        // The lock covers the registrations as well as the course: even staff can no longer change
        // who was present.
        QCOMPARE(
            srv.put(QStringLiteral("/courssparticipants/%1").arg(charged), coach, obj({{"present", true}}))
                .status,
            409);
        // Unlike a cancelled course, a validated one cannot be deleted, so its movements keep the
        // course they refer to.
        QCOMPARE(srv.del(QStringLiteral("/cours/%1").arg(cours), coach).status, 409);
        QCOMPARE(srv.post(QStringLiteral("/cours/%1/cancel").arg(cours), coach).status, 409);
    }
};

// This file has its own main and so runs as its own program with its own TestServer object.
// Guiless means a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServerCourses)
#include "tst_server_courses.moc"

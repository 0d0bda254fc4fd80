// Reads are answered from memory while the data is unchanged: a change made
// through the server, or straight in the database by another process, must
// show in the very next read, and one reader's answer never reaches another.
#include "server_test_support.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

QStringList roomNames(const Reply &r)
{
    QStringList names;
    for (const Json &room : r.json)
        names << JSTR(room["nom"]);
    return names;
}

} // namespace

class TestServerCache : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    QString roomsPath() const { return QStringLiteral("/salles?societeId=%1").arg(srv.fx().societeA); }
    static QString tomorrow() { return QDate::currentDate().addDays(1).toString(Qt::ISODate); }
    // A place given by the administrator of the course's company.
    Reply register_(qint64 cours, qint64 client)
    {
        const Fixture &f = srv.fx();
        const bool inA = srv.db().scalarInt(QStringLiteral("SELECT societe_id FROM cours WHERE id = ?"),
                                            {cours}) == f.societeA;
        return srv.post(
            QStringLiteral("/courssparticipants"), srv.token(inA ? "adminA" : "adminB"),
            obj({{"societeId", inA ? f.societeA : f.societeB}, {"coursId", cours}, {"clientId", client}}));
    }
    Reply sell(qint64 client)
    {
        const Fixture &f = srv.fx();
        return srv.post(QStringLiteral("/decomptes"), srv.token("adminA"),
                        obj({{"societeId", f.societeA},
                             {"clientId", client},
                             {"typeCoursId", f.typeA},
                             {"quantite", 5}}));
    }
    QStringList rooms() { return roomNames(srv.get(roomsPath(), srv.token("adminA"))); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void changesThroughTheServerShowAtOnce()
    {
        const QStringList before = rooms();
        QCOMPARE(rooms(), before); // answered again, from memory
        const Reply made = srv.post(QStringLiteral("/salles"), srv.token("adminA"),
                                    obj({{"nom", "Salle bleue"}, {"societeId", srv.fx().societeA}}));
        QCOMPARE(made.status, 201);
        QVERIFY(rooms().contains(QStringLiteral("Salle bleue")));
        const qint64 id = made.json["id"].get<qint64>();
        QCOMPARE(srv.put(QStringLiteral("/salles/%1").arg(id), srv.token("adminA"),
                         obj({{"nom", "Salle verte"}, {"societeId", srv.fx().societeA}}))
                     .status,
                 200);
        QVERIFY(rooms().contains(QStringLiteral("Salle verte")));
        QCOMPARE(srv.del(QStringLiteral("/salles/%1").arg(id), srv.token("adminA")).status, 204);
        QCOMPARE(rooms(), before);
    }

    // A database migrated under the earlier numbering had the counters as version 8,
    // without the places' triggers, and none of the later indexes: migrating it again
    // completes it, its counters kept, and the kept lists still follow a write.
    void earlierNumberingMigratesWithCountersKept()
    {
        rooms();
        Database other(srv.db().spec());
        other.open();
        const bool pg = other.isPostgres();
        for (const char *index : {"doc_dets_decompte", "decomptes_cours", "users_typeuser", "cours_coach"})
            other.run(QStringLiteral("DROP INDEX %1").arg(QLatin1StringView(index)));
        if (pg) {
            other.run(QStringLiteral("DROP TRIGGER cours_participants_places_counted ON cours_participants"));
        } else {
            for (const char *when : {"insert", "delete", "update"})
                other.run(QStringLiteral("DROP TRIGGER cours_participants_places_counted_%1")
                              .arg(QLatin1StringView(when)));
        }
        other.run(QStringLiteral("DELETE FROM schema_migrations WHERE version > 8"));
        const qint64 counted =
            other.scalarInt(QStringLiteral("SELECT COALESCE(SUM(n), 0) FROM change_counters"));
        QVERIFY(counted > 0);

        other.migrate();
        QCOMPARE(other.schemaVersion(), 11);
        QCOMPARE(other.scalarInt(QStringLiteral("SELECT COALESCE(SUM(n), 0) FROM change_counters")), counted);
        const QString catalog =
            pg ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                "AND indexname = ?")
               : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                "AND name = ?");
        for (const char *index : {"doc_dets_decompte", "decomptes_cours", "users_typeuser", "cours_coach"})
            QCOMPARE(other.scalarInt(catalog, {QString::fromLatin1(index)}), 1);
        const qint64 placesTriggers =
            pg ? other.scalarInt(QStringLiteral("SELECT COUNT(*) FROM pg_trigger WHERE tgrelid = "
                                                "'cours_participants'::regclass AND tgname = "
                                                "'cours_participants_places_counted'"))
               : other.scalarInt(
                     QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                    "name LIKE 'cours_participants_places_counted_%'"));
        QCOMPARE(placesTriggers, pg ? 1 : 3);
        other.run(QStringLiteral("INSERT INTO salles (nom, societe_id) VALUES (?, ?)"),
                  {QStringLiteral("Salle migrée"), srv.fx().societeA});
        QVERIFY(rooms().contains(QStringLiteral("Salle migrée")));
    }

    void changesByAnotherProcessShowAtOnce()
    {
        rooms();
        // A second connection stands for another server process on the same database.
        Database other(srv.db().spec());
        other.open();
        other.migrate();
        other.run(QStringLiteral("INSERT INTO salles (nom, societe_id) VALUES (?, ?)"),
                  {QStringLiteral("Salle du voisin"), srv.fx().societeA});
        QVERIFY(rooms().contains(QStringLiteral("Salle du voisin")));
        {
            Transaction tx(other);
            other.run(QStringLiteral("UPDATE salles SET nom = ? WHERE nom = ?"),
                      {QStringLiteral("Salle renommée"), QStringLiteral("Salle du voisin")});
            tx.commit();
        }
        const QStringList after = rooms();
        QVERIFY(after.contains(QStringLiteral("Salle renommée")));
        QVERIFY(!after.contains(QStringLiteral("Salle du voisin")));
        {
            // Rolled back: nothing changed, and the kept answer still holds.
            Transaction tx(other);
            other.run(QStringLiteral("DELETE FROM salles WHERE nom = ?"), {QStringLiteral("Salle renommée")});
        }
        QCOMPARE(rooms(), after);
    }

    void eachReaderGetsHisOwnAnswer()
    {
        const Reply a = srv.get(QStringLiteral("/societes/mine"), srv.token("adminA"));
        const Reply b = srv.get(QStringLiteral("/societes/mine"), srv.token("adminB"));
        QCOMPARE(a.status, 200);
        QCOMPARE(b.status, 200);
        QCOMPARE(a.json.size(), 1u);
        QCOMPARE(a.json[0]["id"].get<qint64>(), srv.fx().societeA);
        QCOMPARE(b.json[0]["id"].get<qint64>(), srv.fx().societeB);
        // A refusal is never kept, nor served to someone else.
        QCOMPARE(srv.get(roomsPath(), srv.token("adminB")).status, 403);
        QCOMPARE(srv.get(roomsPath(), srv.token("adminA")).status, 200);
    }

    // How the operator names the database: a file, a PostgreSQL address over TCP, or a
    // PostgreSQL server on this machine through its socket folder.
    void databaseAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("schema");
        QTest::newRow("sqlite file") << "/var/lib/kelumo/kelumo.db" << true << false << "" << 5432 << ""
                                     << "";
        QTest::newRow("tcp") << "postgresql://kelumo:s%40cret@db.local:6543/clubs?schema=essai" << true
                             << true << "db.local" << 6543 << "clubs"
                             << "essai";
        QTest::newRow("short scheme, default port")
            << "postgres://kelumo@127.0.0.1/clubs" << true << true << "127.0.0.1" << 5432 << "clubs"
            << "";
        QTest::newRow("socket folder") << "postgresql://kelumo@/clubs?host=%2Frun%2Fpostgresql" << true
                                       << true << "/run/postgresql" << 5432 << "clubs"
                                       << "";
        QTest::newRow("socket folder beats the host") << "postgresql://kelumo@localhost:5433/clubs?host=/tmp"
                                                      << true << true << "/tmp" << 5433 << "clubs"
                                                      << "";
        QTest::newRow("relative socket folder")
            << "postgresql://kelumo@/clubs?host=run" << false << true << "" << 0 << ""
            << "";
        QTest::newRow("no host at all") << "postgresql:///clubs" << false << true << "" << 0 << ""
                                        << "";
        QTest::newRow("no database") << "postgresql://kelumo@db.local/" << false << true << "" << 0 << ""
                                     << "";
        QTest::newRow("schema with a quote")
            << "postgresql://kelumo@db.local/clubs?schema=a%22b" << false << true << "" << 0 << ""
            << "";
        QTest::newRow("empty") << "" << false << false << "" << 0 << ""
                               << "";
    }

    void databaseAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        DatabaseSpec spec;
        try {
            spec = DatabaseSpec::parse(text);
        } catch (const std::invalid_argument &) {
            QVERIFY(!valid);
            return;
        }
        QVERIFY(valid);
        QFETCH(bool, postgres);
        QCOMPARE(spec.kind == DatabaseSpec::Kind::Postgres, postgres);
        if (!postgres) {
            QCOMPARE(spec.sqlitePath, text);
            return;
        }
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        QFETCH(QString, schema);
        QCOMPARE(spec.host, host);
        QCOMPARE(spec.port, port);
        QCOMPARE(spec.name, name);
        QCOMPARE(spec.schema, schema);
        QVERIFY(!spec.describe().contains(u"s@cret"));
    }

    // Lists of company B stay answered from memory through writes in company A.
    void aChangeInOneCompanyLeavesTheOthersKept_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        const Fixture &f = srv.fx();
        QTest::newRow("courses") << "adminB" << QStringLiteral("/cours?societeId=%1").arg(f.societeB);
        QTest::newRow("offer") << "clientB" << QStringLiteral("/cours/available");
        QTest::newRow("registrations")
            << "adminB" << QStringLiteral("/courssparticipants?coursId=%1").arg(f.coursB);
        QTest::newRow("movements")
            << "clientB"
            << QStringLiteral("/decomptes?societeId=%1&clientId=%2").arg(f.societeB).arg(f.clientB);
    }

    void aChangeInOneCompanyLeavesTheOthersKept()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        const Fixture &f = srv.fx();
        const Reply before = srv.get(path, srv.token(who));
        QCOMPARE(before.status, 200);
        const qint64 kept = srv.server().answers().hits();
        QCOMPARE(srv.get(path, srv.token(who)).body, before.body);
        QCOMPARE(srv.server().answers().hits(), kept + 1);

        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 10);
        QCOMPARE(register_(cours, f.clientA).status, 201);
        QCOMPARE(sell(f.clientA).status, 201);
        QCOMPARE(srv.get(path, srv.token(who)).body, before.body);
        QCOMPARE(srv.server().answers().hits(), kept + 2);
    }

    // Whatever changes an answer makes the next read compute it again, whoever wrote:
    // this server or another process on the database.
    void aChangeToWhatAReaderSeesShowsInHisNextRead_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("change");
        const Fixture &f = srv.fx();
        const QString offer = QStringLiteral("/cours/available");
        const QString agenda = QStringLiteral("/calendar/mine");
        QTest::newRow("his registration, in the offer") << "clientA" << offer << "register clientA";
        QTest::newRow("his registration, in his agenda") << "clientA" << agenda << "register clientA";
        QTest::newRow("another's registration, in the places left")
            << "clientA2" << offer << "register clientA";
        QTest::newRow("a sale, in his movements")
            << "clientA"
            << QStringLiteral("/decomptes?societeId=%1&clientId=%2").arg(f.societeA).arg(f.clientA)
            << "sell clientA";
        QTest::newRow("a registration, in the course's list")
            << "coachA" << QStringLiteral("/courssparticipants?coursId={cours}") << "register clientA";
        QTest::newRow("a course renamed by another process, in the agenda")
            << "clientA" << agenda << "rename";
        QTest::newRow("a new course by another process, in the courses")
            << "adminA" << QStringLiteral("/cours?societeId=%1").arg(f.societeA) << "add course";
        QTest::newRow("a place refused by another process, in his agenda") << "clientA" << agenda << "refuse";
        QTest::newRow("a link to another company, in the offer") << "clientA2" << offer << "link B";
    }

    void aChangeToWhatAReaderSeesShowsInHisNextRead()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QString, change);
        const Fixture &f = srv.fx();
        // A course of its own for each case, with the member already registered where the
        // change is about his place.
        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 10, f.coachA);
        if (change == u"rename" || change == u"refuse") QCOMPARE(register_(cours, f.clientA).status, 201);
        path.replace(QStringLiteral("{cours}"), QString::number(cours));
        const Reply before = srv.get(path, srv.token(who));
        QCOMPARE(before.status, 200);
        QCOMPARE(srv.get(path, srv.token(who)).body, before.body); // kept

        Database other(srv.db().spec());
        other.open();
        other.migrate();
        if (change == u"register clientA") {
            QCOMPARE(register_(cours, f.clientA).status, 201);
        } else if (change == u"sell clientA") {
            QCOMPARE(sell(f.clientA).status, 201);
        } else if (change == u"rename") {
            other.run(QStringLiteral("UPDATE cours SET nom = 'Pilates' WHERE id = ?"), {cours});
        } else if (change == u"add course") {
            other.run(QStringLiteral(
                          "INSERT INTO cours (societe_id, nom, nbre_cours, canceled, attendance_validated) "
                          "VALUES (?, 'Stretching', 1, 0, 0)"),
                      {f.societeA});
        } else if (change == u"refuse") {
            other.run(QStringLiteral("UPDATE cours_participants SET status = 'rejected' WHERE cours_id = ?"),
                      {cours});
        } else if (change == u"link B") {
            other.run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"),
                      {f.clientA2, f.societeB});
        }
        const qint64 kept = srv.server().answers().hits();
        const Reply after = srv.get(path, srv.token(who));
        QCOMPARE(after.status, 200);
        QVERIFY2(after.body != before.body, qPrintable(change));
        QCOMPARE(srv.server().answers().hits(), kept);
    }

    // A member's agenda reads his own registrations only: another member's place leaves
    // it kept.
    void anotherMembersPlaceLeavesAnAgendaKept()
    {
        const Fixture &f = srv.fx();
        const QString agenda = QStringLiteral("/calendar/mine");
        const Reply before = srv.get(agenda, srv.token("clientAB"));
        QCOMPARE(before.status, 200);
        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 10);
        srv.get(agenda, srv.token("clientAB"));
        const qint64 kept = srv.server().answers().hits();
        QCOMPARE(register_(cours, f.clientA).status, 201);
        QCOMPARE(srv.get(agenda, srv.token("clientAB")).body, before.body);
        QCOMPARE(srv.server().answers().hits(), kept + 1);
        QCOMPARE(register_(cours, f.clientAB).status, 201);
        QVERIFY(srv.get(agenda, srv.token("clientAB")).body != before.body);
    }

    // Attendance marks change the course's list of registrations, not the offer of open
    // courses nor the agendas, which do not show them.
    void anAttendanceMarkLeavesTheOfferKept()
    {
        const Fixture &f = srv.fx();
        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 10, f.coachA);
        const Reply made = register_(cours, f.clientA);
        QCOMPARE(made.status, 201);
        const QString offer = QStringLiteral("/cours/available");
        const QString list = QStringLiteral("/courssparticipants?coursId=%1").arg(cours);
        const Reply offerBefore = srv.get(offer, srv.token("clientA"));
        const Reply listBefore = srv.get(list, srv.token("coachA"));
        QCOMPARE(srv.get(offer, srv.token("clientA")).body, offerBefore.body);
        QCOMPARE(srv.put(QStringLiteral("/courssparticipants/%1").arg(made.json["id"].get<qint64>()),
                         srv.token("coachA"), obj({{"present", false}}))
                     .status,
                 200);
        const qint64 kept = srv.server().answers().hits();
        QCOMPARE(srv.get(offer, srv.token("clientA")).body, offerBefore.body);
        QCOMPARE(srv.server().answers().hits(), kept + 1);
        const Reply listAfter = srv.get(list, srv.token("coachA"));
        QCOMPARE(listAfter.json[0]["present"], Json(false));
        QVERIFY(listAfter.body != listBefore.body);
    }

    // Members of the same companies share how the offer is computed, never each other's
    // registrations, and a member of more companies sees their courses too.
    void membersShareTheOfferButNotTheirPlaces()
    {
        const Fixture &f = srv.fx();
        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 10);
        QCOMPARE(register_(cours, f.clientA).status, 201);
        const auto offered = [&](const char *who, qint64 id) {
            const Reply r = srv.get(QStringLiteral("/cours/available"), srv.token(who));
            for (const Json &c : r.json)
                if (c["id"].get<qint64>() == id) return c;
            return Json();
        };
        const Json mine = offered("clientA", cours);
        const Json other = offered("clientA2", cours);
        const Json both = offered("clientAB", cours);
        QCOMPARE(mine["myStatus"], Json("approved"));
        QVERIFY(!other.contains("myStatus"));
        QVERIFY(!both.contains("myStatus"));
        for (const Json &seen : {mine, other, both})
            QCOMPARE(seen["placesRestantes"], Json(9));
        QVERIFY(!offered("clientB", cours).is_object());
        QVERIFY(offered("clientAB", f.coursB).is_object());
        QVERIFY(!offered("clientA", f.coursB).is_object());
    }

    // The taken places of an offered course follow every registration change, through
    // this server or another process, while the list itself stays shared; a waiting
    // request takes no place.
    void placesLeftFollowEveryRegistration()
    {
        const Fixture &f = srv.fx();
        const qint64 cours = srv.addCours(f.societeA, tomorrow(), 3);
        const auto offered = [&](const char *who) {
            const Reply r = srv.get(QStringLiteral("/cours/available"), srv.token(who));
            for (const Json &c : r.json)
                if (c["id"].get<qint64>() == cours) return c;
            return Json();
        };
        QCOMPARE(offered("clientA2")["placesRestantes"], Json(3));
        QCOMPARE(register_(cours, f.clientA).status, 201);
        QCOMPARE(offered("clientA2")["placesRestantes"], Json(2));
        QCOMPARE(offered("clientA2")["inscriptions"], Json(1));

        Database other(srv.db().spec());
        other.open();
        other.migrate();
        other.run(QStringLiteral(
                      "INSERT INTO cours_participants (societe_id, cours_id, client_id) VALUES (?, ?, ?)"),
                  {f.societeA, cours, f.clientAB});
        QCOMPARE(offered("clientA2")["placesRestantes"], Json(1));
        const Json theirs = offered("clientAB");
        QCOMPARE(theirs["placesRestantes"], Json(1));
        QCOMPARE(theirs["myStatus"], Json("approved"));
        other.run(QStringLiteral("UPDATE cours_participants SET status = 'pending' WHERE cours_id = ? AND "
                                 "client_id = ?"),
                  {cours, f.clientAB});
        QCOMPARE(offered("clientA2")["placesRestantes"], Json(2));
        QCOMPARE(offered("clientAB")["myStatus"], Json("pending"));
        other.run(QStringLiteral("UPDATE cours SET nom = 'Pilates' WHERE id = ?"), {cours});
        const Json renamed = offered("clientA2");
        QCOMPARE(renamed["nom"], Json("Pilates"));
        QCOMPARE(renamed["placesRestantes"], Json(2));
        other.run(QStringLiteral("DELETE FROM cours_participants WHERE cours_id = ?"), {cours});
        QCOMPARE(offered("clientA2")["placesRestantes"], Json(3));
        QVERIFY(!offered("clientA").contains("myStatus"));
    }

    // Requests sent at once (their sessions may be checked together) each get the answer
    // of their own session: rights, companies, and an account removed meanwhile.
    void requestsSentTogetherKeepTheirOwnSessions()
    {
        const Fixture &f = srv.fx();
        const qint64 gone =
            srv.addUser(QStringLiteral("parti@test.kelumo"), QStringLiteral("Client"), {f.societeA});
        const QString goneToken = srv.login(QStringLiteral("parti@test.kelumo"));
        QVERIFY(!goneToken.isEmpty());
        srv.db().run(QStringLiteral("DELETE FROM users WHERE id = ?"), {gone});
        struct Sent
        {
            QString token;
            QString path;
            int status;
            qint64 societe; // the only company in the answer, 0 when not checked
        };
        const QString mine = QStringLiteral("/societes/mine");
        const std::vector<Sent> sent{
            {srv.token("adminA"), mine, 200, f.societeA},
            {srv.token("adminB"), mine, 200, f.societeB},
            {srv.token("clientB"), QStringLiteral("/cours/available"), 200, f.societeB},
            {srv.token("clientA"), QStringLiteral("/cours/available"), 200, f.societeA},
            {goneToken, mine, 401, 0},
            {srv.token("coachA"), QStringLiteral("/cours?societeId=%1").arg(f.societeB), 403, 0},
        };
        QNetworkAccessManager nam;
        std::vector<QNetworkReply *> replies;
        for (const Sent &s : sent) {
            QNetworkRequest request(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(srv.port()).arg(s.path)));
            request.setRawHeader("Authorization", "Bearer " + s.token.toLatin1());
            replies.push_back(nam.get(request));
        }
        for (QNetworkReply *reply : replies)
            QTRY_VERIFY(reply->isFinished());
        for (size_t i = 0; i < sent.size(); ++i) {
            QNetworkReply *reply = replies[i];
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), sent[i].status);
            const QByteArray body = reply->readAll();
            const Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
            if (sent[i].societe == 0) continue;
            QVERIFY(json.is_array() && !json.empty());
            for (const Json &row : json)
                QCOMPARE(row[sent[i].path == mine ? "id" : "societeId"].get<qint64>(), sent[i].societe);
            reply->deleteLater();
        }
    }

    void aBadTokenIsRefusedEvenForAKeptAnswer()
    {
        QCOMPARE(srv.get(roomsPath(), srv.token("adminA")).status, 200);
        QCOMPARE(srv.get(roomsPath(), QStringLiteral("not-a-token")).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestServerCache)
#include "tst_server_cache.moc"

// The activity log: logins, changes with their fields, refusals, paging and filtering.
#include "server_test_support.h"

#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Checks that logins, changes and refusals leave the right entries in the activity log, by sending
// requests to a test server and reading the log back over its own route. The cases share one
// server and database, and Qt Test runs the slots in declaration order, so a later case sees what
// earlier ones left, such as a renamed room. A typical case performs one action and then reads the
// newest entry, so nothing else that is logged may happen between the two.
class TestServerAudit : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Asks for page 1 with a limit of 1, so the single item is the newest entry. The filter is
    // appended as is and must start with "&" and be URL-encoded already. An empty list makes at(0)
    // throw instead of returning an empty value.
    Json latest(const QString &filter = {})
    {
        const Reply r = srv.get(QStringLiteral("/audit-logs?page=1&limit=1") + filter,
                                srv.token(QStringLiteral("super")));
        return r.json.at("items").at(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // start() returns an empty string on success and otherwise the reason to skip. QSKIP
        // inside initTestCase skips all the cases of the class.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        QVERIFY(!srv.token(QStringLiteral("super")).isEmpty()); // logged in before the entries under test
    }

    void loginsAreRecorded()
    {
        // login() gives back an empty token when refused. The address is typed with a capital A,
        // and the entry must hold it in lower case.
        QVERIFY(srv.login(QStringLiteral("coachA@test.kelumo"), QStringLiteral("mauvais")).isEmpty());
        Json e = latest();
        QCOMPARE(JSTR(e.at("action")), QStringLiteral("LOGIN_FAILED"));
        QCOMPARE(JSTR(e.at("actorEmail")), QStringLiteral("coacha@test.kelumo"));
        QCOMPARE(e.at("statusCode").get<int>(), 401);
        QVERIFY(!(e.dump().find("mauvais") != std::string::npos)); // the attempted password is never kept
        QVERIFY(!srv.login(QStringLiteral("coachA@test.kelumo")).isEmpty());
        e = latest();
        QCOMPARE(JSTR(e.at("action")), QStringLiteral("LOGIN"));
        QCOMPARE(e.at("actorUserId").get<qint64>(), srv.fx().coachA);
        QCOMPARE(JSTR(e.at("actorRole")), QStringLiteral("Coach"));
        QCOMPARE(JSTR(e.at("requestPath")), QStringLiteral("/auth/login"));
    }

    void changesCarryFromAndTo()
    {
        // The token is taken before the PUT: a sign-in writes an entry too, and would hide the
        // UPDATE if it came afterwards.
        const QString admin = srv.token(QStringLiteral("adminA"));
        QCOMPARE(srv.put(QStringLiteral("/salles/%1").arg(srv.fx().salleA), admin,
                         obj({{"nom", "Salle Alpha"}, {"societeId", srv.fx().societeA}, {"capacite", 30}}))
                     .status,
                 200);
        const Json e = latest();
        QCOMPARE(JSTR(e.at("action")), QStringLiteral("UPDATE"));
        QCOMPARE(JSTR(e.at("entity")), QStringLiteral("salle"));
        QCOMPARE(JSTR(e.at("entityId")), QString::number(srv.fx().salleA));
        QCOMPARE(JSTR(e.at("requestMethod")), QStringLiteral("PUT"));
        QCOMPARE(e.at("statusCode").get<int>(), 200);
        QCOMPARE(JSTR(e.at("changes").at("nom").at("from")), QStringLiteral("Salle A"));
        QCOMPARE(JSTR(e.at("changes").at("nom").at("to")), QStringLiteral("Salle Alpha"));
        // The room had no capacity before, so this change runs from null to 30.
        QVERIFY(e.at("changes").at("capacite").at("from").is_null());
        QVERIFY(!e.at("changes").contains("societeId")); // unchanged fields are not listed
        QCOMPARE(JSTR(e.at("actor").at("nom")), QStringLiteral("admina"));
    }

    void passwordsNeverReachTheLog()
    {
        Json body = obj({{"nom", "Secret"},
                         {"email", "secret@test.kelumo"},
                         {"typeuser", "Client"},
                         {"motDePasse", "tres-secret-1"},
                         {"societeId", srv.fx().societeA}});
        QCOMPARE(srv.post(QStringLiteral("/users"), srv.token(QStringLiteral("adminA")), body).status, 201);
        const Json e = latest();
        QCOMPARE(JSTR(e.at("action")), QStringLiteral("CREATE"));
        // The whole entry is searched as text, so the password would be found in whatever field it
        // ended up.
        QVERIFY(!(e.dump().find("tres-secret-1") != std::string::npos));
        // Encoded Argon2 hashes carry this word, so its absence shows that the hash is not logged
        // either.
        QVERIFY(!(e.dump().find("argon2") != std::string::npos));
    }

    void refusalsAreRecorded()
    {
        QCOMPARE(srv.del(QStringLiteral("/societes/%1").arg(srv.fx().societeA),
                         srv.token(QStringLiteral("adminA")))
                     .status,
                 403);
        const Json e = latest();
        QCOMPARE(JSTR(e.at("action")), QStringLiteral("FAILED_REQUEST"));
        // A refusal is filed under the plural word of the path, while the successful change above
        // is filed under the singular "salle".
        QCOMPARE(JSTR(e.at("entity")), QStringLiteral("societes"));
        QCOMPARE(e.at("statusCode").get<int>(), 403);
        QCOMPARE(e.at("actorUserId").get<qint64>(), srv.fx().adminA);
    }

    void pagingAndFilter()
    {
        const QString super = srv.token(QStringLiteral("super"));
        // This is the first sign-in of clientB in this class, and it accounts for one of the
        // entries counted below.
        const QString client = srv.token(QStringLiteral("clientB"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(srv.put(QStringLiteral("/users/%1").arg(srv.fx().clientB), client,
                             obj({{"nom", "B" + std::to_string(i)},
                                  {"email", "clientb@test.kelumo"},
                                  {"typeuser", "Client"}}))
                         .status,
                     200);
        // Newest first, the four entries are B2, B1, B0, LOGIN. With two per page, page 2 holds B0
        // and then LOGIN.
        Reply r =
            srv.get(QStringLiteral("/audit-logs?page=2&limit=2&actorUserId=%1").arg(srv.fx().clientB), super);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at("total").get<int>(), 4); // the login and three changes
        QCOMPARE(r.json.at("page").get<int>(), 2);
        QCOMPARE(r.json.at("limit").get<int>(), 2);
        QCOMPARE(r.json.at("items").size(), size_t(2));
        for (const Json &e : r.json.at("items"))
            QCOMPARE(e.at("actorUserId").get<qint64>(), srv.fx().clientB);
        QCOMPARE(JSTR(r.json.at("items").at(1).at("action")), QStringLiteral("LOGIN")); // newest first
        r = srv.get(QStringLiteral("/audit-logs?page=99&limit=50"), super);
        QVERIFY(r.json.at("items").empty());
        // Pages count from 1, so page 0 is refused, whereas a page past the end gives an empty
        // list.
        QCOMPARE(srv.get(QStringLiteral("/audit-logs?page=0"), super).status, 400);
        // Decoded, the value reads "1 OR 1=1", which is not a number and must be refused rather
        // than reach the query.
        QCOMPARE(srv.get(QStringLiteral("/audit-logs?actorUserId=1%20OR%201=1"), super).status, 400);
    }

    // A change is kept only with its entry: when the log cannot be written, the change
    // is undone and the answer says it failed. A refusal is still answered as such.
    void aChangeIsKeptOnlyWithItsEntry()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const QString salle = QStringLiteral("/salles/%1").arg(srv.fx().salleA);
        const QString before = JSTR(srv.get(salle, admin).json.at("nom"));
        // Renaming the table makes writes to the log fail but keeps its rows, so the log can be
        // put back intact.
        srv.db().run(QStringLiteral("ALTER TABLE audit_logs RENAME TO audit_logs_away"));
        // Both replies are stored and compared after the table is back: a failing QCOMPARE leaves
        // the function at once, and the log would stay away for the rest of the run.
        const Reply changed =
            srv.put(salle, admin, obj({{"nom", "Salle sans journal"}, {"societeId", srv.fx().societeA}}));
        const Reply refused = srv.del(QStringLiteral("/societes/%1").arg(srv.fx().societeA),
                                      srv.token(QStringLiteral("adminA")));
        srv.db().run(QStringLiteral("ALTER TABLE audit_logs_away RENAME TO audit_logs"));
        QCOMPARE(changed.status, 500);
        QCOMPARE(refused.status, 403);
        // The name is compared with the one read at the start, not with a literal, because an
        // earlier case renames this room.
        QCOMPARE(JSTR(srv.get(salle, admin).json.at("nom")), before);
        QCOMPARE(srv.put(salle, admin, obj({{"nom", "Salle avec journal"}, {"societeId", srv.fx().societeA}}))
                     .status,
                 200);
        QCOMPARE(JSTR(latest().at("changes").at("nom").at("to")), QStringLiteral("Salle avec journal"));
    }
};

QTEST_GUILESS_MAIN(TestServerAudit)
#include "tst_server_audit.moc"

// Users: creation with a hashed password, filters, company links, avatars.
#include "server_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Sends requests to the users endpoints of one running server and checks the replies, often also
// the database rows and whether a login still works. The server is started once, and all tests
// share its database. Accounts made by one test stay for the next unless it deletes them, so each
// test uses its own e-mail addresses, and changes to the two shared companies' settings are undone
// by scope guards. The order of the slots matters too, because filtersCombine counts the coaches
// of company A. Functions ending in _data supply rows, and the function of the same name then runs
// once per row.
class TestServerUsers : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Body for a creation request that is complete for a Client, with a ten-character password
    // above the minimum of eight. It names no company, so the account starts without one unless
    // the caller adds societeId.
    static Json member(const char *email)
    {
        return obj({{"nom", "Durand"},
                    {"prenom", "Alice"},
                    {"email", email},
                    {"typeuser", "Client"},
                    {"motDePasse", "secret-123"}});
    }

private Q_SLOTS:
    // Qt Test runs this before the first test. start() returns an empty text when the server is up
    // and otherwise the reason it is not; a skip here skips every test of the class, so none runs
    // against a server that did not start.
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void createdUserLogsInWithHashedPassword()
    {
        // The capitals are deliberate: the reply must give the address in lower case, and the
        // login further down uses that form.
        Json body = member("Alice.Durand@Example.be");
        body["societeId"] = srv.fx().societeA;
        const Reply r = srv.post(QStringLiteral("/users"), srv.token(QStringLiteral("adminA")), body);
        QCOMPARE(r.status, 201);
        QCOMPARE(JSTR(r.json["email"]), QStringLiteral("alice.durand@example.be"));
        QVERIFY(!r.json.contains("motDePasse"));
        // Searches the raw reply text, so a hash sent back under any key would be caught, not just
        // one under motDePasse.
        QVERIFY(!r.body.contains("argon2"));
        // The reply must not show the hash, so it is read straight from the table with the id the
        // server returned.
        const QString hash = srv.db()
                                 .one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"),
                                      {r.json["id"].get<qint64>()})
                                 ->value(0)
                                 .toString();
        // An encoded Argon2 hash starts with the name of its variant, so this prefix shows which
        // algorithm was used. The next check makes sure the clear password is not stored along
        // with it.
        QVERIFY(hash.startsWith(u"$argon2id$"));
        QVERIFY(!hash.contains(u"secret-123"));
        // login() gives a token, or an empty text when it is refused. Success here shows that the
        // stored hash matches the password that was sent.
        QVERIFY(
            !srv.login(QStringLiteral("alice.durand@example.be"), QStringLiteral("secret-123")).isEmpty());
        // The new member is in the company's list at once.
        const Reply list = srv.get(QStringLiteral("/users?societeId=%1").arg(srv.fx().societeA),
                                   srv.token(QStringLiteral("adminA")));
        bool found = false;
        for (const Json &u : list.json)
            found = found || u["id"] == r.json["id"];
        QVERIFY(found);
    }

    // Each row breaks one rule and keeps the other fields acceptable, so the expected message can
    // only come from that rule. The bodies are written as bytes to control exactly what is sent,
    // including missing keys and wrong JSON types.
    void creationErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The body itself is well formed but collides with an existing account, hence 409 instead
        // of 400. The collision shows only if addresses are compared without regard to case.
        QTest::newRow("duplicate e-mail, other case")
            << QByteArray("{\"nom\":\"X\",\"email\":\"CLIENTA@test.kelumo\",\"typeuser\":\"Client\","
                          "\"motDePasse\":\"secret-123\"}")
            << 409 << QStringLiteral("Un utilisateur avec cet e-mail existe déjà");
        QTest::newRow("short password")
            << QByteArray("{\"nom\":\"X\",\"email\":\"x1@test.kelumo\",\"typeuser\":\"Client\","
                          "\"motDePasse\":\"abc\"}")
            << 400 << QStringLiteral("Le mot de passe doit compter au moins 8 caractères");
        QTest::newRow("no password")
            << QByteArray("{\"nom\":\"X\",\"email\":\"x2@test.kelumo\",\"typeuser\":\"Client\"}") << 400
            << QStringLiteral("Champ « motDePasse » obligatoire");
        QTest::newRow("unknown role")
            << QByteArray("{\"nom\":\"X\",\"email\":\"x3@test.kelumo\",\"typeuser\":\"Root\",\"motDePasse\":"
                          "\"secret-123\"}")
            << 400 << QStringLiteral("Champ « typeuser » : SuperAdmin, Admin, Coach ou Client attendu");
        QTest::newRow("bad e-mail") << QByteArray("{\"nom\":\"X\",\"email\":\"pas-un-email\",\"typeuser\":"
                                                  "\"Client\",\"motDePasse\":\"secret-123\"}")
                                    << 400 << QStringLiteral("Adresse e-mail invalide");
        // The quoted "1" would convert to a number, yet it must be refused: the field has to be a
        // JSON integer.
        QTest::newRow("id as text") << QByteArray(
                                           "{\"nom\":\"X\",\"email\":\"x4@test.kelumo\",\"typeuser\":"
                                           "\"Client\",\"motDePasse\":\"secret-123\",\"societeId\":\"1\"}")
                                    << 400 << QStringLiteral("Champ « societeId » : nombre entier attendu");
    }

    void creationErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Counted before the request and again after it, so a refusal that still leaves a row
        // behind fails the test. Comparing two counts avoids depending on how many accounts
        // earlier tests have made.
        const qint64 before = srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM users"));
        const Reply r = srv.raw("POST", QStringLiteral("/users"), srv.token(QStringLiteral("adminA")), body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM users")), before);
    }

    // Both counts below assume that coachA is the only coach in company A. Later tests add coaches
    // there, for example the promotion in updateKeepsPasswordAndChecksEmail, so moving this test
    // after them would break it.
    void filtersCombine()
    {
        const Reply r = srv.get(QStringLiteral("/users?typeuser=Coach&societeId=%1").arg(srv.fx().societeA),
                                srv.token(QStringLiteral("super")));
        QCOMPARE(r.status, 200);
        // QCOMPARE wants the same type on both sides, hence size_t(1) instead of a plain 1.
        QCOMPARE(r.json.size(), size_t(1));
        QCOMPARE(r.json[0]["id"].get<qint64>(), srv.fx().coachA);
        // A member sees himself and the coaches of his companies, nobody else.
        const Reply client = srv.get(QStringLiteral("/users"), srv.token(QStringLiteral("clientA")));
        // The two are clientA and coachA. The Client created in company A by the first test must
        // not appear.
        QCOMPARE(client.json.size(), size_t(2));
    }

    void updateKeepsPasswordAndChecksEmail()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 id =
            srv.addUser(QStringLiteral("modif@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        // The body has no motDePasse. The login below, with the password the account was created
        // with, shows that leaving the key out keeps the old password.
        Reply r = srv.put(QStringLiteral("/users/%1").arg(id), admin,
                          obj({{"nom", "Modifié"},
                               {"email", "modif@test.kelumo"},
                               {"typeuser", "Coach"},
                               {"insleep", true}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["typeuser"]), QStringLiteral("Coach"));
        QCOMPARE(r.json["insleep"].get<bool>(), true);
        QVERIFY(!srv.login(QStringLiteral("modif@test.kelumo")).isEmpty());
        // This address already belongs to another account, so the uniqueness rule must hold on
        // update as well as on creation.
        r = srv.put(QStringLiteral("/users/%1").arg(id), admin,
                    obj({{"nom", "Modifié"}, {"email", "clienta2@test.kelumo"}, {"typeuser", "Coach"}}));
        QCOMPARE(r.status, 409);
        QCOMPARE(srv.put(QStringLiteral("/users/424242"), admin,
                         obj({{"nom", "X"}, {"email", "a@b.c"}, {"typeuser", "Client"}}))
                     .status,
                 404);
    }

    void linkAndUnlinkCompanies()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Created without company: only its creator sees it until it is linked.
        Reply r = srv.post(QStringLiteral("/users"), admin, member("orphelin@test.kelumo"));
        QCOMPARE(r.status, 201);
        const qint64 id = r.json["id"].get<qint64>();
        // The answer is 404 and not 403, the same status as for a user who does not exist, so
        // adminB cannot tell the two cases apart.
        QCOMPARE(srv.get(QStringLiteral("/users/%1").arg(id), srv.token(QStringLiteral("adminB"))).status,
                 404);
        const QString link = QStringLiteral("/users/%1/societes/%2").arg(id).arg(srv.fx().societeA);
        QCOMPARE(srv.post(link, admin).status, 204);
        QCOMPARE(srv.post(link, admin).status, 204); // linking twice changes nothing
        r = srv.get(QStringLiteral("/users/%1/societes").arg(id), admin);
        QCOMPARE(r.json.size(), size_t(1));
        QCOMPARE(JSTR(r.json[0]["nom"]), QStringLiteral("Société A"));
        // The user exists and the company does not; the one message covers either of them missing.
        r = srv.post(QStringLiteral("/users/%1/societes/999999").arg(id), admin);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Utilisateur ou société non trouvée"));
        QCOMPARE(srv.del(link, admin).status, 204);
        QVERIFY(srv.get(QStringLiteral("/users/%1/societes").arg(id), admin).json.empty());
    }

    // Fills a company up to its limit of one client. The first link makes 1 of 1 and passes; the
    // second would make 2 and must give 409.
    void companyMemberLimit()
    {
        const QString super = srv.token(QStringLiteral("super"));
        // Inserted directly so that the company starts with no members at all and the count begins
        // at zero. No fixture administrator is linked to it, so the requests use the
        // super-administrator's token.
        const qint64 soc =
            srv.db().insert(QStringLiteral("INSERT INTO societes (nom, nombremaxclient, created_at) VALUES "
                                           "('Petite', 1, 'x') RETURNING id"));
        // Both accounts are made without a company, so neither takes a place before the link
        // requests below.
        const qint64 a = srv.addUser(QStringLiteral("lim1@test.kelumo"), QStringLiteral("Client"), {});
        const qint64 b = srv.addUser(QStringLiteral("lim2@test.kelumo"), QStringLiteral("Client"), {});
        QCOMPARE(srv.post(QStringLiteral("/users/%1/societes/%2").arg(a).arg(soc), super).status, 204);
        const Reply r = srv.post(QStringLiteral("/users/%1/societes/%2").arg(b).arg(soc), super);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Nombre maximum de clients atteint pour cette société"));
    }

    void avatarRoundTrip()
    {
        const QString client = srv.token(QStringLiteral("clientA"));
        const QString path = QStringLiteral("/users/%1/avatar").arg(srv.fx().clientA);
        // Holds only while no earlier test has given clientA an avatar. The deletion at the end
        // puts the account back in this state.
        QCOMPARE(srv.get(path, client).status, 404);
        // Larger than the stored size and not square, to test scaling and proportions together.
        // The height goes from 1800 to 600, a factor of 3, and the width must follow from 900 to
        // 300.
        QImage image(900, 1800, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        // QBuffer writes straight into bytes, so the encoded JPEG can be uploaded without closing
        // the buffer first.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        QCOMPARE(srv.upload(path, client, "avatar", bytes).status, 204);
        const Reply r = srv.get(path, srv.token(QStringLiteral("adminA")));
        QCOMPARE(r.status, 200);
        QCOMPARE(QImage::fromData(r.body).size(), QSize(300, 600));
        // clientA2 is another account, so a member may not set someone else's picture even with a
        // valid image.
        QCOMPARE(
            srv.upload(QStringLiteral("/users/%1/avatar").arg(srv.fx().clientA2), client, "avatar", bytes)
                .status,
            403);
        QCOMPARE(srv.del(path, client).status, 204);
        const Reply gone = srv.del(path, client);
        QCOMPARE(gone.status, 404);
        QCOMPARE(gone.message(), QStringLiteral("Utilisateur ou avatar non trouvé"));
    }

    void deletion()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 id =
            srv.addUser(QStringLiteral("parti@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        QCOMPARE(srv.del(QStringLiteral("/users/%1").arg(id), admin).status, 204);
        QCOMPARE(srv.get(QStringLiteral("/users/%1").arg(id), admin).status, 404);
        // The refusal also matters to this class: later tests still use the adminA account.
        const Reply self = srv.del(QStringLiteral("/users/%1").arg(srv.fx().adminA), admin);
        QCOMPARE(self.status, 403);
        QCOMPARE(self.message(), QStringLiteral("Vous ne pouvez pas supprimer votre propre compte"));
    }

    // A coach may be created without a password; his account opens only once a password
    // is set. A member still needs one.
    void coachCreatedWithoutPassword()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        Json body = obj({{"nom", "Sans"},
                         {"email", "coach-sans@test.kelumo"},
                         {"typeuser", "Coach"},
                         {"societeId", srv.fx().societeA}});
        Reply r = srv.post(QStringLiteral("/users"), admin, body);
        QCOMPARE(r.status, 201);
        const qint64 id = r.json["id"].get<qint64>();
        QVERIFY(!r.json.contains("motDePasse"));
        // The account exists but has no password yet. The login must fail with the ordinary 401
        // text, which does not reveal that the password is missing.
        r = srv.post(QStringLiteral("/auth/login"), {},
                     obj({{"email", "coach-sans@test.kelumo"}, {"motDePasse", "!"}}));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.message(), QStringLiteral("E-mail ou mot de passe incorrect"));
        // For a coach, an empty password counts as none given and not as one that is too short, so
        // the creation succeeds. A new address is needed because the first one is now taken.
        body["email"] = "coach-vide@test.kelumo";
        body["motDePasse"] = "";
        QCOMPARE(srv.post(QStringLiteral("/users"), admin, body).status, 201);
        body["email"] = "client-sans@test.kelumo";
        body["typeuser"] = "Client";
        // The body still holds the empty password from the coach above. Removing the key makes
        // this the case of a Client with no password field at all.
        body.erase("motDePasse");
        r = srv.post(QStringLiteral("/users"), admin, body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), QStringLiteral("Champ « motDePasse » obligatoire"));

        // An administrator's ordinary update is what opens the account: it sets the first
        // password, and the login after it must work.
        QCOMPARE(srv.put(QStringLiteral("/users/%1").arg(id), admin,
                         obj({{"nom", "Sans"},
                              {"email", "coach-sans@test.kelumo"},
                              {"typeuser", "Coach"},
                              {"motDePasse", "enfin-un-secret"}}))
                     .status,
                 200);
        QVERIFY(!srv.login(QStringLiteral("coach-sans@test.kelumo"), QStringLiteral("enfin-un-secret"))
                     .isEmpty());
    }

    // What the account holds for the whole platform may be changed only by someone who
    // manages users in every company of its owner; what belongs to company life needs one.
    void platformWideChangesNeedEveryCompany_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        // The account being changed is a Client in both company A and company B. Someone who
        // manages only one of them is refused the role, password, e-mail, sleep flag and deletion,
        // but may change the name.
        QTest::newRow("admin of one company, role") << "adminA"
                                                    << "role" << 403;
        QTest::newRow("admin of one company, password") << "adminA"
                                                        << "password" << 403;
        QTest::newRow("admin of one company, e-mail") << "adminA"
                                                      << "email" << 403;
        QTest::newRow("admin of one company, sleep flag") << "adminA"
                                                          << "sleep" << 403;
        QTest::newRow("admin of one company, deletion") << "adminA"
                                                        << "delete" << 403;
        QTest::newRow("admin of the other company, password") << "adminB"
                                                              << "password" << 403;
        // coachA has the users right only because the test function switches it on for company A.
        // It still covers just one of the two companies.
        QTest::newRow("coach with the users right, password") << "coachA"
                                                              << "password" << 403;
        QTest::newRow("coach with the users right, deletion") << "coachA"
                                                              << "delete" << 403;
        QTest::newRow("admin of one company, name") << "adminA"
                                                    << "name" << 200;
        QTest::newRow("admin of both companies, password") << "adminAB"
                                                           << "password" << 200;
        // A deletion that succeeds answers 204, while a successful update answers 200.
        QTest::newRow("admin of both companies, deletion") << "adminAB"
                                                           << "delete" << 204;
        QTest::newRow("super-administrator, role") << "super"
                                                   << "role" << 200;
    }

    // Creates a fresh Client shared by both companies, applies the one change named by the row and
    // compares the status. For refused rows it goes on to check that nothing was altered.
    void platformWideChangesNeedEveryCompany()
    {
        QFETCH(QString, who);
        QFETCH(QString, change);
        QFETCH(int, status);
        const Fixture &f = srv.fx();
        // Without this right the coach rows would get 403 simply because coachA may not manage
        // users, and would prove nothing about the rule for several companies.
        srv.db().run(QStringLiteral("UPDATE societes SET coach_crud_user = 1 WHERE id = ?"), {f.societeA});
        // A failed QCOMPARE returns from the function at once, so the reset sits in a guard that
        // runs on every way out.
        const auto restore = qScopeGuard([&] {
            srv.db().run(QStringLiteral("UPDATE societes SET coach_crud_user = NULL WHERE id = ?"),
                         {f.societeA});
        });
        // Static, because the function is called anew for each row and the accounts of earlier
        // rows remain. In a full run the tenth row gets partage10 and, being an adminAB row,
        // admin-ab10 as well.
        static int n = 0;
        const QString email = QStringLiteral("partage%1@test.kelumo").arg(++n);
        const qint64 id = srv.addUser(email, QStringLiteral("Client"), {f.societeA, f.societeB});
        QString token;
        // adminAB is not a fixture account. It is created here with links to both companies and
        // logged in directly.
        if (who == u"adminAB") {
            const QString adminEmail = QStringLiteral("admin-ab%1@test.kelumo").arg(n);
            srv.addUser(adminEmail, QStringLiteral("Admin"), {f.societeA, f.societeB});
            token = srv.login(adminEmail);
        } else {
            token = srv.token(who);
        }
        const QString path = QStringLiteral("/users/%1").arg(id);
        // Repeats the current e-mail and role, so that a row alters only the protected field it
        // names.
        Json body = obj({{"nom", "Partagé"}, {"email", email.toStdString()}, {"typeuser", "Client"}});
        if (change == u"role") body["typeuser"] = "Coach";
        if (change == u"password") body["motDePasse"] = "nouveau-secret-1";
        if (change == u"email") body["email"] = "ailleurs@test.kelumo";
        if (change == u"sleep") body["insleep"] = true;
        if (change == u"name") body["nom"] = "Renommé";
        const Reply r = change == u"delete" ? srv.del(path, token) : srv.put(path, token, body);
        QCOMPARE(r.status, status);
        // Accepted changes are judged by status alone. The checks below apply to refusals: role,
        // e-mail, sleep flag and password must be as they were.
        if (status != 403) return;
        QCOMPARE(r.message(), QStringLiteral("Accès refusé"));
        const auto row =
            srv.db().one(QStringLiteral("SELECT typeuser, email, insleep FROM users WHERE id = ?"), {id});
        QVERIFY(row.has_value());
        QCOMPARE(row->value(0).toString(), QStringLiteral("Client"));
        QCOMPARE(row->value(1).toString(), email);
        QVERIFY(!row->value(2).toBool());
        QVERIFY(!srv.login(email).isEmpty());
    }

    // A new role takes a place under the limits of each company of the user.
    void promotionCountsAgainstEachCompanyLimit()
    {
        const Fixture &f = srv.fx();
        // The super-administrator may change roles anywhere, so a refusal here can only come from
        // the limit.
        const QString super = srv.token(QStringLiteral("super"));
        srv.addUser(QStringLiteral("coach-b@test.kelumo"), QStringLiteral("Coach"), {f.societeB});
        // Counted instead of assumed, because other tests may have left coaches in company B. The
        // one added just above makes the count at least 1.
        const qint64 coaches = srv.db().scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM user_societes us JOIN users u ON u.id = us.user_id "
                           "WHERE us.societe_id = ? AND u.typeuser = 'Coach'"),
            {f.societeB});
        // Company B is full; company A has no limit.
        srv.db().run(QStringLiteral("UPDATE societes SET nbremaxcoach = ? WHERE id = ?"),
                     {coaches, f.societeB});
        // Removes the limit even if a check fails, so that later tests can still add coaches to
        // company B.
        const auto restore = qScopeGuard([&] {
            srv.db().run(QStringLiteral("UPDATE societes SET nbremaxcoach = NULL WHERE id = ?"),
                         {f.societeB});
        });
        // As a Client the user takes no coach's place yet. Being in both companies shows that one
        // full company is enough to block the promotion.
        const qint64 id = srv.addUser(QStringLiteral("promu@test.kelumo"), QStringLiteral("Client"),
                                      {f.societeA, f.societeB});
        const Json body = obj({{"nom", "Promu"}, {"email", "promu@test.kelumo"}, {"typeuser", "Coach"}});
        Reply r = srv.put(QStringLiteral("/users/%1").arg(id), super, body);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Nombre maximum de coachs atteint pour cette société"));
        QCOMPARE(srv.db()
                     .one(QStringLiteral("SELECT typeuser FROM users WHERE id = ?"), {id})
                     ->value(0)
                     .toString(),
                 QStringLiteral("Client"));
        // One more place is exactly what the promotion needs. With one coach in the company, a
        // limit of 1 refused the second and a limit of 2 admits him.
        srv.db().run(QStringLiteral("UPDATE societes SET nbremaxcoach = ? WHERE id = ?"),
                     {coaches + 1, f.societeB});
        r = srv.put(QStringLiteral("/users/%1").arg(id), super, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["typeuser"]), QStringLiteral("Coach"));
    }

    // An administrator's password and e-mail are his own or the super-administrator's
    // business, not another administrator's.
    void adminKeepsHisPasswordAndEmail_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        // The target administrator belongs to company A only, so adminA manages all of his
        // companies. The refusals therefore come from his being an administrator, not from the
        // rule tested above.
        QTest::newRow("other admin, password") << "adminA"
                                               << "password" << 403;
        QTest::newRow("other admin, e-mail") << "adminA"
                                             << "email" << 403;
        QTest::newRow("other admin, name") << "adminA"
                                           << "name" << 200;
        QTest::newRow("super-administrator, password") << "super"
                                                       << "password" << 200;
        QTest::newRow("super-administrator, e-mail") << "super"
                                                     << "email" << 200;
    }

    void adminKeepsHisPasswordAndEmail()
    {
        QFETCH(QString, who);
        QFETCH(QString, change);
        QFETCH(int, status);
        static int n = 0;
        const QString email = QStringLiteral("admin-bis%1@test.kelumo").arg(++n);
        const qint64 id = srv.addUser(email, QStringLiteral("Admin"), {srv.fx().societeA});
        Json body = obj({{"nom", "Second"}, {"email", email.toStdString()}, {"typeuser", "Admin"}});
        if (change == u"password") body["motDePasse"] = "nouveau-secret-1";
        // The new address carries the same number as the old one, admin-bis5 becoming admin-ter5,
        // so it cannot clash with another row and fail with 409.
        if (change == u"email")
            body["email"] = QStringLiteral("admin-ter%1@test.kelumo").arg(n).toStdString();
        if (change == u"name") body["nom"] = "Renommé";
        const Reply r = srv.put(QStringLiteral("/users/%1").arg(id), srv.token(who), body);
        QCOMPARE(r.status, status);
        // Logging in with the old address and the old password covers both refused changes at
        // once.
        if (status == 403) QVERIFY(!srv.login(email).isEmpty());
    }

    // One's own password: the current one, when the client sends it, must be right. The
    // member form of the desktop client does not send it and keeps working.
    void ownPasswordChange_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A null QString here means that the key is left out of the request. The last row uses an
        // empty but non-null text, which is sent and must be refused as wrong.
        QTest::newRow("client without the current password") << QString() << 200 << QString();
        QTest::newRow("right current password") << kPassword << 200 << QString();
        QTest::newRow("wrong current password")
            << QStringLiteral("pas-le-bon") << 403 << QStringLiteral("Mot de passe actuel incorrect");
        QTest::newRow("empty current password")
            << QStringLiteral("") << 403 << QStringLiteral("Mot de passe actuel incorrect");
    }

    void ownPasswordChange()
    {
        QFETCH(QString, current);
        QFETCH(int, status);
        QFETCH(QString, message);
        static int n = 0;
        const QString email = QStringLiteral("soi%1@test.kelumo").arg(++n);
        const qint64 id = srv.addUser(email, QStringLiteral("Client"), {srv.fx().societeA});
        Json body = obj({{"nom", "Moi"},
                         {"email", email.toStdString()},
                         {"typeuser", "Client"},
                         {"motDePasse", "nouveau-secret-1"}});
        // Must test isNull() and not isEmpty(): the latter would drop the empty current password
        // too, and that row would then repeat the first one.
        if (!current.isNull()) body["motDePasseActuel"] = current.toStdString();
        // The token comes from logging in as the account itself, which makes this a change of
        // one's own password.
        const Reply r = srv.put(QStringLiteral("/users/%1").arg(id), srv.login(email), body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        const bool changed = status == 200;
        // The two logins must give opposite results. After a 200 only the new password opens the
        // account; after a 403 only the old one does.
        QCOMPARE(srv.login(email, QStringLiteral("nouveau-secret-1")).isEmpty(), !changed);
        QCOMPARE(srv.login(email).isEmpty(), changed);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestServerUsers)
#include "tst_server_users.moc"

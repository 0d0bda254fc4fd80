// Login, tokens and the answers every route shares (errors, sizes, unknown paths).
#include "server_test_support.h"

#include "core/secrets.h"
#include "core/tokens.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Starts one server and checks over HTTP how it signs in users, accepts or refuses tokens and
// answers bad requests. The slots share that server and its database, so accounts added by one
// slot are still there for later ones. Slots ending in _data fill the table of rows for the slot
// of the same name, which then runs once per row. Some rows sign their own tokens with the
// server's key file, read from its data directory, so a token can be wrong in one chosen respect.
// The last slot counts the courses and expects two, so no slot here may leave an extra one behind.
class TestServerAuth : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Takes the middle of the three dot-separated parts, decodes it as base64url and parses it as
    // JSON. The signature is not checked, so the result shows what a token claims, not that the
    // server would accept it.
    static Json payloadOf(const QString &token)
    {
        const QByteArray middle = token.toLatin1().split('.').value(1);
        const QByteArray text = QByteArray::fromBase64(middle, QByteArray::Base64UrlEncoding);
        return Json::parse(text.constBegin(), text.constEnd());
    }

private Q_SLOTS:
    // A non-empty string from start() is the reason the server can't run here. Skipping in
    // initTestCase skips the remaining slots too, so they never talk to a server that isn't up.
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void healthNeedsNoToken()
    {
        const Reply r = srv.get(QStringLiteral("/health"), {});
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("ok"));
        // The expected name follows the database the test server was started on, so the same slot
        // passes with either one.
        QCOMPARE(JSTR(r.json["database"]),
                 srv.isPostgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    }

    void loginIssuesSignedClaims()
    {
        // The address is sent with spaces around it and mixed case. Login must still find the
        // account, and the claim checked below must hold the trimmed, lower-case form.
        const Reply r =
            srv.post(QStringLiteral("/auth/login"), {},
                     obj({{"email", " CoachA@Test.Kelumo "}, {"motDePasse", kPassword.toStdString()}}));
        QCOMPARE(r.status, 200);
        const QString token = JSTR(r.json["token"]);
        QCOMPARE(token.count(u'.'), 2);
        const Json claims = payloadOf(token);
        QCOMPARE(claims["id"].get<qint64>(), srv.fx().coachA);
        QCOMPARE(JSTR(claims["email"]), QStringLiteral("coacha@test.kelumo"));
        QCOMPARE(JSTR(claims["typeuser"]), QStringLiteral("Coach"));
        const qint64 exp = claims["exp"].get<qint64>();
        // The token should live 3600 seconds. If it was issued at t, exp is t + 3600 and the clock
        // now reads t or later, so the upper bound holds exactly; the lower bound leaves 600
        // seconds for a slow run.
        QVERIFY(exp > QDateTime::currentSecsSinceEpoch() + 3000);
        QVERIFY(exp <= QDateTime::currentSecsSinceEpoch() + 3600);
        // The claims above were read without checking the signature, so this request proves that
        // the server accepts its own token.
        QCOMPARE(srv.get(QStringLiteral("/societes/mine"), token).status, 200);
    }

    // The 401 rows share one message, so the answer does not reveal whether the address or the
    // password was wrong. The 400 rows are requests whose shape is wrong, refused before any
    // credentials can match.
    void loginFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << QByteArray("{\"email\":\"coacha@test.kelumo\",\"motDePasse\":\"nope\"}") << 401
            << QStringLiteral("E-mail ou mot de passe incorrect");
        QTest::newRow("unknown e-mail")
            << QByteArray("{\"email\":\"nobody@test.kelumo\",\"motDePasse\":\"x\"}") << 401
            << QStringLiteral("E-mail ou mot de passe incorrect");
        QTest::newRow("sql in e-mail")
            << QByteArray("{\"email\":\"' OR '1'='1' --\",\"motDePasse\":\"' OR '1'='1\"}") << 401
            << QStringLiteral("E-mail ou mot de passe incorrect");
        QTest::newRow("missing password") << QByteArray("{\"email\":\"coacha@test.kelumo\"}") << 400
                                          << QStringLiteral("Champ « motDePasse » obligatoire");
        QTest::newRow("e-mail as number") << QByteArray("{\"email\":12,\"motDePasse\":\"x\"}") << 400
                                          << QStringLiteral("Champ « email » : texte attendu");
        QTest::newRow("malformed json")
            << QByteArray("{\"email\":\"a@b\",") << 400 << QStringLiteral("Corps de requête JSON invalide");
        QTest::newRow("array body") << QByteArray("[\"a\"]") << 400
                                    << QStringLiteral("Le corps de la requête doit être un objet JSON");
        QTest::newRow("empty body") << QByteArray() << 400 << QStringLiteral("Corps de requête JSON attendu");
    }

    void loginFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The body goes out as raw bytes because several rows are not valid JSON and could not be
        // built as a Json value.
        const Reply r = srv.raw("POST", QStringLiteral("/auth/login"), {}, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        QVERIFY(!r.json.contains("token"));
    }

    // The rows need the running server for its fixture ids and key file, which works because Qt
    // calls this slot after initTestCase.
    void refusedTokens_data()
    {
        QTest::addColumn<QString>("token");
        const QString good = srv.token(QStringLiteral("adminA"));
        QTest::newRow("none") << QString();
        QTest::newRow("garbage") << QStringLiteral("abc.def.ghi");
        QString tampered = good;
        // The last character of a base64url signature may hold spare bits that a decoder ignores:
        // 32 bytes take 43 characters, and the last one carries 4 useful bits and 2 spare.
        // Changing the one before it is sure to change the decoded bytes. The A/B choice
        // guarantees a different character.
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == u'A' ? u'B' : u'A';
        QTest::newRow("tampered signature") << tampered;
        // Same header and signature, payload claiming to be the super-administrator.
        const QStringList parts = good.split(u'.');
        Json payload = payloadOf(good);
        payload["id"] = srv.fx().superAdmin;
        payload["typeuser"] = "SuperAdmin";
        // The payload is encoded again as unpadded base64url, the usual token form, so the refusal
        // comes from the signature no longer matching and not from a decoding error.
        QTest::newRow("forged payload")
            << parts[0] + u'.' +
                   QString::fromLatin1(
                       QByteArray::fromStdString(payload.dump())
                           .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                   u'.' + parts[2];
        const QByteArray none = QByteArray("{\"alg\":\"none\",\"typ\":\"JWT\"}")
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The header declares that there is no signature, the payload is the genuine one, and the
        // final dot leaves the third part empty. The server must not let the header choose how the
        // token is checked.
        QTest::newRow("alg none") << QString::fromLatin1(none) + u'.' + parts[1] + u'.';
        // With the server's own key, the expired and unknown-user rows carry a correct signature
        // and can fail only for the reason in their name.
        const QByteArray key =
            loadSigningKey({}, QDir(srv.dataDir()).filePath(QStringLiteral("token-signing.key")));
        // A lifetime of -5 puts the expiry five seconds before the moment of issue.
        QTest::newRow("expired") << TokenService(key, -5).issue(
            srv.fx().adminA, QStringLiteral("admina@test.kelumo"), QStringLiteral("Admin"));
        QTest::newRow("other key") << TokenService(QByteArray(64, 'k'), 3600)
                                          .issue(srv.fx().adminA, QStringLiteral("x"),
                                                 QStringLiteral("Admin"));
        // The signature and expiry are good, but no account has this id. A valid signature is not
        // enough: the user must still exist.
        QTest::newRow("unknown user") << TokenService(key, 3600).issue(
            999999, QStringLiteral("ghost@test.kelumo"), QStringLiteral("SuperAdmin"));
    }

    void refusedTokens()
    {
        QFETCH(QString, token);
        const Reply r = srv.get(QStringLiteral("/societes/mine"), token);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.message().isEmpty());
    }

    // A token the server has already accepted is refused once it expires, and the same
    // token with one byte changed is checked anew, never taken for the accepted one.
    void acceptedTokenStillExpiresAndStaysExact()
    {
        const QByteArray key =
            loadSigningKey({}, QDir(srv.dataDir()).filePath(QStringLiteral("token-signing.key")));
        // Three seconds is long enough for the next three requests and short enough to wait for.
        // The server's own tokens last an hour.
        const QString token = TokenService(key, 3).issue(
            srv.fx().adminA, QStringLiteral("admina@test.kelumo"), QStringLiteral("Admin"));
        // This request must come first: it makes the token one the server has already accepted,
        // which the later checks depend on.
        QCOMPARE(srv.get(QStringLiteral("/societes/mine"), token).status, 200);
        QString tampered = token;
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == u'A' ? u'B' : u'A';
        QCOMPARE(srv.get(QStringLiteral("/societes/mine"), tampered).status, 401);
        // Refusing the altered copy must not affect the genuine token. This has to run before the
        // three seconds are over.
        QCOMPARE(srv.get(QStringLiteral("/societes/mine"), token).status, 200);
        // The macro sends the request again until the status is 401 or ten seconds have passed, so
        // the test does not depend on the exact moment of expiry.
        QTRY_COMPARE_WITH_TIMEOUT(srv.get(QStringLiteral("/societes/mine"), token).status, 401, 10000);
    }

    void signingKeyFileIsOwnerOnly()
    {
        const QFile key(QDir(srv.dataDir()).filePath(QStringLiteral("token-signing.key")));
        QVERIFY(key.exists());
        // The mask keeps the group and other bits, and the result must be empty.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                      QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(key.size() >= 64);
    }

    // A new password, a new role or the removal of the account ends the sessions opened
    // before it at once, whoever made the change; the account's new sign-in works.
    void changesEndEarlierSessions_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("change");
        QTest::newRow("password set by an admin") << "adminA"
                                                  << "password";
        QTest::newRow("own password") << "self"
                                      << "password";
        QTest::newRow("role") << "adminA"
                              << "role";
        QTest::newRow("deletion") << "adminA"
                                  << "delete";
        // This is the control row: it shows that sessions end because of what changed, not because
        // the account was saved.
        QTest::newRow("name only: sessions go on") << "adminA"
                                                   << "name";
    }

    void changesEndEarlierSessions()
    {
        QFETCH(QString, who);
        QFETCH(QString, change);
        // The slot runs once per row against the same database, so the counter gives each row a
        // new address: session1, session2 and so on.
        static int n = 0;
        const QString email = QStringLiteral("session%1@test.kelumo").arg(++n);
        const qint64 id = srv.addUser(email, QStringLiteral("Client"), {srv.fx().societeA});
        const QString first = srv.login(email);
        const QString second = srv.login(email); // another device
        QCOMPARE(srv.get(QStringLiteral("/societes/mine"), first).status, 200);

        const QString path = QStringLiteral("/users/%1").arg(id);
        // In the "self" row the user changes the password with the first session's token. That
        // token must be good for this request and refused right after it.
        const QString by = who == u"self" ? first : srv.token(who);
        // The e-mail and role are those the account was created with, so the role differs in the
        // "role" row alone. The password is sent just in the password rows.
        Json body = obj({{"nom", "Session"}, {"email", email.toStdString()}, {"typeuser", "Client"}});
        if (change == u"password") body["motDePasse"] = "nouveau-secret-1";
        if (change == u"role") body["typeuser"] = "Coach";
        if (change == u"name") body["nom"] = "Renommé";
        const Reply r = change == u"delete" ? srv.del(path, by) : srv.put(path, by, body);
        QVERIFY(r.status == 200 || r.status == 204);

        const int expected = change == u"name" ? 200 : 401;
        for (const QString &token : {first, second})
            QCOMPARE(srv.get(QStringLiteral("/societes/mine"), token).status, expected);
        if (change == u"password")
            QCOMPARE(srv.get(QStringLiteral("/societes/mine"),
                             srv.login(email, QStringLiteral("nouveau-secret-1")))
                         .status,
                     200);
        if (change == u"role")
            QCOMPARE(srv.get(QStringLiteral("/societes/mine"), srv.login(email)).status, 200);
    }

    // The key file is made owner-only by the call that creates it, and a key that other
    // accounts may read is refused with a message that says what to do.
    void looseSigningKeyIsRefused()
    {
#ifndef Q_OS_UNIX
        QSKIP("permissions de fichier POSIX uniquement");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cle.key"));
        const QByteArray key = loadSigningKey({}, path);
        // Qt may also report the User bits for the account running the test. They are masked out,
        // and what is left must be exactly read and write for the owner, mode 600.
        QCOMPARE(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A second call must read the stored key back. A new key would make tokens signed with the
        // first one fail.
        QCOMPARE(loadSigningKey({}, path), key);
        // setPermissions replaces the whole set, so each pass tests one extra bit alone and a
        // single loose bit must be enough for a refusal.
        for (const auto extra : {QFileDevice::ReadOther, QFileDevice::ReadGroup, QFileDevice::WriteGroup}) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra));
            try {
                loadSigningKey({}, path);
                QFAIL("a key readable by others was accepted");
            } catch (const std::runtime_error &e) {
                const QString text = QString::fromStdString(e.what());
                QVERIFY2(text.contains(path) && text.contains(u"chmod 600"), qPrintable(text));
            }
        }
    }

    void routingAndSizeErrors()
    {
        const QString token = srv.token(QStringLiteral("adminA"));
        Reply r = srv.get(QStringLiteral("/nulle-part"), token);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Ressource introuvable"));
        // An id that is not a number counts as an unknown path, hence 404 and not 400.
        r = srv.get(QStringLiteral("/cours/abc"), token);
        QCOMPARE(r.status, 404);
        r = srv.request("PATCH", QStringLiteral("/cours"), token, obj({}));
        QCOMPARE(r.status, 405);
        QCOMPARE(r.message(), QStringLiteral("Méthode non autorisée pour cette ressource"));
        // The body is valid JSON of 2,097,152 letters plus ten bytes around them, so it can be
        // refused for its size but not for its syntax.
        const QByteArray huge = "{\"nom\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        r = srv.raw("POST", QStringLiteral("/salles"), token, huge);
        QCOMPARE(r.status, 413);
        QCOMPARE(r.message(), QStringLiteral("Corps de requête trop volumineux"));
    }

    // Inputs built to hurt a parser or a query builder get a 4xx, and the server keeps
    // answering afterwards.
    void hostileInputKeepsServerUp_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A parser that recurses once per bracket could run out of stack on 100000 of them.
        QTest::newRow("deep nesting")
            << QByteArray("POST") << QStringLiteral("/salles") << QByteArray(100000, '[') << 400;
        // The length is given because the first byte is zero, and a plain C string would end
        // there.
        QTest::newRow("binary body") << QByteArray("POST") << QStringLiteral("/typecours")
                                     << QByteArray("\x00\xff\xfe\x01", 4) << 400;
        QTest::newRow("sql in filter")
            << QByteArray("GET") << QStringLiteral("/users?typeuser=Coach'%20OR%20'1'='1") << QByteArray()
            << 400;
        QTest::newRow("sql in id filter")
            << QByteArray("GET") << QStringLiteral("/cours?societeId=1;DROP%20TABLE%20cours") << QByteArray()
            << 400;
        QTest::newRow("negative id") << QByteArray("GET") << QStringLiteral("/salles/-1") << QByteArray()
                                     << 404;
        // Twenty digits do not fit in a signed 64-bit integer, whose maximum has nineteen. The
        // overflow must not wrap round to some other id.
        QTest::newRow("huge id") << QByteArray("GET") << QStringLiteral("/salles/99999999999999999999")
                                 << QByteArray() << 404;
        // 1e400 is beyond the range of a double, which ends near 1.8e308.
        QTest::newRow("huge number") << QByteArray("POST") << QStringLiteral("/typecours")
                                     << QByteArray("{\"nom\":\"x\",\"societeId\":1e400}") << 400;
        QTest::newRow("nul char") << QByteArray("POST") << QStringLiteral("/typecours")
                                  << QByteArray("{\"nom\":\"a\\u0000b\",\"societeId\":1}") << 400;
    }

    void hostileInputKeepsServerUp()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The super-administrator's token is used so that a refusal comes from the input and not
        // from missing rights.
        const Reply r = srv.raw(method, path, srv.token(QStringLiteral("super")), body);
        QCOMPARE(r.status, status);
        QVERIFY(r.json.is_object());
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(srv.get(QStringLiteral("/health"), {}).status, 200);
        // The count would fail if the DROP TABLE row had reached the database as SQL.
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours")), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestServerAuth)
#include "tst_server_auth.moc"

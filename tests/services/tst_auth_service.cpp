/*
 * Checks the session side of the program: reading claims out of a token, signing in, remembering
 * credentials and signing out. Token rows call decodeClaims() directly, while the other tests go
 * through AuthService with a TestEnv that replaces the server, the secure store and the
 * preferences. Those tests look into the fake stores afterwards, because where a value ends up
 * matters as much as what the call returns. The TestEnv has to exist before the service is used.
 */
#include "services/auth_service.h"
#include "services/errors.h"
#include "test_env.h"

#include <QTest>

namespace {
// Puts the middle part in as given, without encoding it, so a row can hold text that is not valid
// base64. The outer parts are fixed, which leaves the middle as the sole cause of a refusal.
QString tokenWithMiddle(const QByteArray &middle) { return QStringLiteral("aGVhZA.%1.c2ln").arg(QString::fromLatin1(middle)); }
} // namespace

class TestAuthService : public QObject
{
    Q_OBJECT
private slots:
    void claims_data()
    {
        // The clock is read once for the table and again in claims(). Time only adds to the age of
        // the past value, and ten minutes of margin keep the future one valid while the rows run.
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 past = now.toSecsSinceEpoch() - 1;
        const qint64 future = now.toSecsSinceEpoch() + 600;
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("id"); // -1: no claims
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hasExpiry");
        QTest::newRow("complete") << makeToken(QStringLiteral(R"({"id":5,"email":"a@b.c","typeuser":"Admin","exp":%1})").arg(future).toUtf8())
                                  << 5 << "Admin" << true;
        // The id may come as digits in a text. Without "exp" the claims are still given, just with
        // no expiry.
        QTest::newRow("id as text, no exp") << makeToken(R"({"id":"7","email":"c@d.e","typeuser":"Coach"})") << 7 << "Coach" << false;
        QTest::newRow("exp as digits text") << makeToken(QStringLiteral(R"({"id":1,"email":"a@b.c","exp":"%1"})").arg(future).toUtf8())
                                            << 1 << "" << true;
        // An unreadable expiry counts as none and the claims are kept, unlike an expiry that is a
        // number but has passed or cannot be represented.
        QTest::newRow("exp not a number") << makeToken(R"({"id":1,"email":"a@b.c","exp":"demain"})") << 1 << "" << false;
        QTest::newRow("exp one second ago") << makeToken(QStringLiteral(R"({"id":1,"email":"a@b.c","exp":%1})").arg(past).toUtf8())
                                            << -1 << "" << false;
        // This is the largest signed 64-bit integer; turning such a count of seconds into
        // milliseconds would overflow. The token is refused rather than treated as having no
        // expiry.
        QTest::newRow("exp out of range") << makeToken(R"({"id":1,"email":"a@b.c","exp":9223372036854775807})") << -1 << "" << false;
        // Stricter than the record decoders, which cut decimals: an id of 12.0 gives no claims at
        // all.
        QTest::newRow("id as decimal") << makeToken(R"({"id":12.0,"email":"a@b.c"})") << -1 << "" << false;
        QTest::newRow("no email") << makeToken(R"({"id":3})") << -1 << "" << false;
        QTest::newRow("email not text") << makeToken(R"({"id":3,"email":4})") << -1 << "" << false;
        // A missing role is accepted, as the "exp" rows above show, but a role of the wrong type
        // discards the whole token.
        QTest::newRow("role not text") << makeToken(R"({"id":3,"email":"a@b.c","typeuser":["Admin"]})") << -1 << "" << false;
        QTest::newRow("payload not object") << makeToken(R"([1,2])") << -1 << "" << false;
        QTest::newRow("two parts") << QStringLiteral("aaa.bbb") << -1 << "" << false;
        // The first three parts are a valid token, so the extra part alone causes the refusal.
        QTest::newRow("four parts") << makeToken(R"({"id":1,"email":"a@b.c"})") + ".x" << -1 << "" << false;
        // Five characters can never be base64: after a group of four, the one left over carries 6
        // bits, less than a byte.
        QTest::newRow("length mod 4 is 1") << tokenWithMiddle("abcde") << -1 << "" << false;
        QTest::newRow("bad base64") << tokenWithMiddle("ab$d") << -1 << "" << false;
        // The base64 is correct here and the byte 0xff, which never occurs in UTF-8, is inside it.
        // The refusal therefore has to come from the text decoding.
        QTest::newRow("invalid utf-8") << tokenWithMiddle(QByteArray("{\"id\":1,\"email\":\"\xff\"}").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                                       << -1 << "" << false;
        QTest::newRow("empty") << QString() << -1 << "" << false;
    }
    void claims()
    {
        QFETCH(QString, token);
        QFETCH(int, id);
        QFETCH(QString, role);
        QFETCH(bool, hasExpiry);
        const auto c = decodeClaims(token, QDateTime::currentDateTime());
        QCOMPARE(c ? c->id : -1, id);
        // Rows without claims have proved their point with the -1 above; the remaining columns are
        // just fillers for them.
        if (!c) return;
        QCOMPARE(c->typeuser.value_or(QString()), role);
        QCOMPARE(c->expiry.has_value(), hasExpiry);
    }

    void claimsComeFromTheStore()
    {
        TestEnv env;
        // With an empty store the answer is "no claims", not a failure.
        QVERIFY(!run(AuthService().getCurrentUserClaims()));
        env.signIn(9, "Client", "m@x.fr");
        const auto c = run(AuthService().getCurrentUserClaims());
        QVERIFY(c);
        QCOMPARE(c->email, QStringLiteral("m@x.fr"));
        QVERIFY(c->hasRole(roles::Client));
        // Roles are compared with case, so "client" does not match the role "Client".
        QVERIFY(!c->hasRole(QStringLiteral("client")));
        // A store that cannot be read must surface as a failure; taking it for an empty store
        // would look like a signed-out user.
        env.fakes.secure->failReads = true;
        QVERIFY(failureOf(AuthService().getCurrentUserClaims()));
    }

    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: success
        QTest::newRow("token") << 200 << QByteArray(R"({"token":"h.p.s"})") << "";
        QTest::newRow("empty token") << 200 << QByteArray(R"({"token":""})") << "Exception: Réponse invalide du serveur";
        QTest::newRow("null token") << 200 << QByteArray(R"({"token":null})") << "Exception: Réponse invalide du serveur";
        QTest::newRow("no token") << 200 << QByteArray(R"({"user":1})") << "Exception: Réponse invalide du serveur";
        // A token of the wrong type is reported by the decoder with the field and the value found,
        // whereas an empty, null or missing one gets the general message.
        QTest::newRow("token not text") << 200 << QByteArray(R"({"token":42})")
                                        << "Réponse invalide du serveur : « token » devrait être un texte, trouvé un entier (42)";
        QTest::newRow("not an object") << 200 << QByteArray(R"(["h.p.s"])")
                                       << "Réponse invalide du serveur : réponse devrait être un objet, trouvé un tableau";
        QTest::newRow("empty body") << 200 << QByteArray() << "Réponse invalide du serveur : corps vide";
        QTest::newRow("401 with message") << 401 << QByteArray(R"({"message":"Mot de passe incorrect"})")
                                          << "Exception: Mot de passe incorrect";
        // The server's message is shown only when it is text; otherwise the status code goes into
        // a general one.
        QTest::newRow("401 message not text") << 401 << QByteArray(R"({"message":{"x":1}})")
                                              << "Exception: Erreur de connexion (401)";
        QTest::newRow("500 html") << 500 << QByteArray("<html>Internal Server Error</html>")
                                  << "Exception: Erreur de connexion (500)";
    }
    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        TestEnv env;
        FakeNavigationHost nav;
        env.server->on("POST", "/auth/login", FakeResponse::json(status, body));
        const auto e = failureOf(AuthService().login(QStringLiteral("a@b.fr"), QStringLiteral("pw é")));
        QCOMPARE(failureText(e), failure);
        const RecordedRequest &seen = env.server->requests().at(0);
        // Compared byte for byte, so the order of the keys and the UTF-8 form of "é" are both part
        // of the check.
        QCOMPARE(seen.body, QStringLiteral(R"({"email":"a@b.fr","motDePasse":"pw é"})").toUtf8());
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!seen.hasHeader("Authorization"));
        // A failed sign-in must leave no token behind; for those rows the lookup gives an empty
        // string.
        QCOMPARE(env.fakes.secure->values.value("auth_token"), failure.isEmpty() ? QStringLiteral("h.p.s") : QString());
        QCOMPARE(nav.loginResets, 0); // a refused login is not a session end
    }

    void loginUsesTheDefaultBaseOnly()
    {
        TestEnv env;
        // The first address refuses connections and the second would answer. The sign-in has to
        // fail on the first without sending the password to the other one.
        buildconfig::overrideApiBaseUrls({FakeHttpServer::refusingUrl(), env.server->baseUrl()});
        const QString text = failureText(failureOf(AuthService().login("a@b.fr", "x")));
        QVERIFY2(text.startsWith(QStringLiteral("Connexion refusée")), qPrintable(text));
        QVERIFY(env.server->requests().isEmpty());
    }

    void rememberedCredentials()
    {
        TestEnv env;
        AuthService auth;
        // The two values are split between the stores: the email goes to the preferences, the
        // password to the secure store.
        run(auth.saveRememberedCredentials("a@b.fr", "secret", true));
        QCOMPARE(env.fakes.prefs->values.value("remember_email").toString(), QStringLiteral("a@b.fr"));
        QCOMPARE(env.fakes.secure->values.value("remember_password_secure"), QStringLiteral("secret"));
        // The password never goes to the preferences.
        for (const QVariant &v : env.fakes.prefs->values) QVERIFY(v.toString() != QStringLiteral("secret"));
        auto c = run(auth.loadRememberedCredentials());
        QCOMPARE(c.email.value_or(""), QStringLiteral("a@b.fr"));
        QCOMPARE(c.password.value_or(""), QStringLiteral("secret"));
        QVERIFY(c.remember);

        // Passing false clears what was stored before, even though an email and a password are
        // given with it.
        run(auth.saveRememberedCredentials("a@b.fr", "secret", false));
        c = run(auth.loadRememberedCredentials());
        QVERIFY(!c.email && !c.password && !c.remember);
    }

    void logoutRemovesOnlyTheToken()
    {
        TestEnv env;
        env.signIn(1, "Admin");
        // Remembered credentials and the active company are set up first so that the checks after
        // logout() can prove they outlive the session.
        run(AuthService().saveRememberedCredentials("a@b.fr", "pw", true));
        ActiveSocieteStore::saveId(4);
        run(AuthService().logout());
        QVERIFY(!env.fakes.secure->values.contains("auth_token"));
        QCOMPARE(env.fakes.prefs->values.value("remember_email").toString(), QStringLiteral("a@b.fr"));
        QCOMPARE(ActiveSocieteStore::readId().value_or(0), 4);
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"

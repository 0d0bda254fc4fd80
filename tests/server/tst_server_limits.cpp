// What keeps one client from hurting the others: login attempts throttled per account
// and per address, a password check that does not stall the server, an activity log that
// anonymous garbage cannot fill, kept answers that do not outlive the day they were made
// on, and several server processes sharing one address.
#include "raw_http_client.h"
#include "server_test_support.h"

#include "routes/routes.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

// An argon2id hash whose cost makes its check take seconds: the password behind it
// does not matter, only the time its check takes.
const QString kSlowHash =
    QStringLiteral("$argon2id$v=19$m=65536,t=64,p=1$AAAAAAAAAAAAAAAAAAAAAA$") + QString(43, u'A');

QByteArray loginBody(const QString &email, const QString &password)
{
    return QByteArray::fromStdString(
        obj({{"email", email.toStdString()}, {"motDePasse", password.toStdString()}}).dump());
}

} // namespace

class TestServerLimits : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    QDateTime now = QDateTime::currentDateTime();

    qint64 logRows() { return srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_logs")); }

    RawAnswer rawLogin(const QString &email, const QString &password)
    {
        const QByteArray body = loginBody(email, password);
        RawHttpClient client(srv.port());
        if (!client.connected()) return {};
        client.send(
            "POST /auth/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        if (!QTest::qWaitFor([&] { return client.answers().size() == 1; }, 30000)) return {};
        return client.answers().first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        srv.adjustConfig = [](ServerConfig &config) {
            config.loginFailuresPerAccount = 3;
            config.loginFailuresPerAddress = 6;
            config.loginWindowSeconds = 10 * 60;
        };
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        srv.server().setClock([this] { return now; });
    }

    void failedLoginsPerAccountAreThrottled()
    {
        const QString coach = QStringLiteral("coachA@test.kelumo");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rawLogin(coach, QStringLiteral("mauvais")).status, 401);
        const qint64 logged = logRows();
        // Past the limit even the right password waits, and is told how long.
        RawAnswer refused = rawLogin(coach, kPassword);
        QCOMPARE(refused.status, 429);
        const Json body = Json::parse(refused.body.toStdString());
        QCOMPARE(JSTR(body.at("message")),
                 QStringLiteral("Trop de tentatives de connexion : réessayez dans 10 minutes"));
        QCOMPARE(refused.header("retry-after"), QByteArray("600"));
        now = now.addSecs(4 * 60);
        refused = rawLogin(coach, kPassword);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.header("retry-after"), QByteArray("360"));
        QCOMPARE(logRows(), logged); // refused attempts are not logged one by one
        // Another account is not held up by this one.
        QVERIFY(!srv.login(QStringLiteral("clientA@test.kelumo")).isEmpty());
        // Once the oldest failure leaves the window, the account may try again.
        now = now.addSecs(6 * 60 + 1);
        QCOMPARE(rawLogin(coach, kPassword).status, 200);
        now = now.addSecs(3600);
    }

    void aSuccessClearsTheAccountsCount()
    {
        const QString client = QStringLiteral("clientA2@test.kelumo");
        // Without the reset the second round would pass the limit of three.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(rawLogin(client, QStringLiteral("mauvais")).status, 401);
            QCOMPARE(rawLogin(client, QStringLiteral("mauvais")).status, 401);
            QCOMPARE(rawLogin(client, kPassword).status, 200);
        }
        now = now.addSecs(3600);
    }

    void failedLoginsPerAddressAreThrottled()
    {
        // Six different accounts, unknown ones included, from the same address.
        const QStringList emails{"adminB@test.kelumo",   "clientB@test.kelumo",  "inconnu1@test.kelumo",
                                 "inconnu2@test.kelumo", "clientAB@test.kelumo", "inconnu3@test.kelumo"};
        for (const QString &email : emails)
            QCOMPARE(rawLogin(email, QStringLiteral("mauvais")).status, 401);
        const RawAnswer refused = rawLogin(QStringLiteral("super@test.kelumo"), kPassword);
        QCOMPARE(refused.status, 429);
        QVERIFY(!refused.header("retry-after").isEmpty());
        now = now.addSecs(3600);
        QCOMPARE(rawLogin(QStringLiteral("super@test.kelumo"), kPassword).status, 200);
    }

    // Another server process on the same database counts the same failures: spreading
    // the attempts over the processes gains nothing.
    void everyProcessCountsTheSameFailures()
    {
        Server peer(srv.server().config(), registerAllRoutes);
        peer.start();
        peer.setClock([this] { return now; });
        const auto peerLogin = [&peer](const QString &email, const QString &password) {
            Request req;
            req.method = "POST";
            req.path = QStringLiteral("/auth/login");
            req.contentType = "application/json";
            req.body = loginBody(email, password);
            req.remoteAddress = QStringLiteral("127.0.0.1");
            return peer.handle(req).status;
        };
        const QString coach = QStringLiteral("adminB@test.kelumo");
        QCOMPARE(rawLogin(coach, QStringLiteral("mauvais")).status, 401);
        QCOMPARE(peerLogin(coach, QStringLiteral("mauvais")), 401);
        QCOMPARE(rawLogin(coach, QStringLiteral("mauvais")).status, 401);
        QCOMPARE(peerLogin(coach, kPassword), 429);
        QCOMPARE(rawLogin(coach, kPassword).status, 429);
        now = now.addSecs(3600);
        QCOMPARE(peerLogin(coach, kPassword), 200);
        now = now.addSecs(3600);
    }

    // While a password is being checked, the server answers everybody else.
    void aSlowPasswordCheckDoesNotHoldOthers()
    {
        const qint64 id =
            srv.addUser(QStringLiteral("lent@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        srv.db().run(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), {kSlowHash, id});
        const QString admin = srv.token(QStringLiteral("adminA"));

        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/auth/login").arg(srv.port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *slow = nam.post(request, loginBody(QStringLiteral("lent@test.kelumo"), kPassword));
        bool sent = false;
        connect(slow, &QNetworkReply::uploadProgress, this,
                [&sent](qint64 done, qint64 total) { sent = sent || (total > 0 && done == total); });
        // Once the login is sent, the server reads it before the requests below.
        QTRY_VERIFY(sent);

        for (int i = 0; i < 3; ++i) {
            QCOMPARE(srv.get(QStringLiteral("/health"), {}).status, 200);
            QCOMPARE(srv.get(QStringLiteral("/societes/mine"), admin).status, 200);
        }
        QVERIFY2(!slow->isFinished(), "the other requests were answered while the password was checked");
        QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 120000);
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        delete slow;
        now = now.addSecs(3600);
    }

    // Attempts sent all at once count from their start: while the first ones are being
    // checked, those past the limit are already refused.
    void attemptsSentAtOnceCountFromTheStart()
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/auth/login").arg(srv.port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 5; ++i)
            replies << nam.post(request,
                                loginBody(QStringLiteral("lent@test.kelumo"), QStringLiteral("faux")));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); }),
            120000);
        QMap<int, int> statuses;
        for (QNetworkReply *r : replies) {
            ++statuses[r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()];
            delete r;
        }
        QCOMPARE(statuses.value(401), 3);
        QCOMPARE(statuses.value(429), 2);
        now = now.addSecs(3600);
    }

    // Anonymous requests refused before the session is looked at leave no trace; the same
    // refusals for a signed-in user, and failed logins, are kept.
    void onlySignedInRefusalsAreLogged_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logged");
        const QByteArray big(2 << 20, ' ');
        QTest::newRow("anonymous unknown path") << QByteArray("POST") << QStringLiteral("/nulle-part")
                                                << QStringLiteral("") << QByteArray("{}") << 404 << false;
        QTest::newRow("anonymous wrong method") << QByteArray("PATCH") << QStringLiteral("/salles")
                                                << QStringLiteral("") << QByteArray("{}") << 405 << false;
        QTest::newRow("anonymous body too large")
            << QByteArray("POST") << QStringLiteral("/salles") << QStringLiteral("") << big << 413 << false;
        QTest::newRow("anonymous bad login body") << QByteArray("POST") << QStringLiteral("/auth/login")
                                                  << QStringLiteral("") << QByteArray("{x") << 400 << false;
        QTest::newRow("forged token, unknown path")
            << QByteArray("DELETE") << QStringLiteral("/nulle-part/3") << QStringLiteral("forged")
            << QByteArray() << 404 << false;
        QTest::newRow("signed-in unknown path") << QByteArray("DELETE") << QStringLiteral("/nulle-part/3")
                                                << QStringLiteral("adminA") << QByteArray() << 404 << true;
        QTest::newRow("signed-in body too large") << QByteArray("POST") << QStringLiteral("/salles")
                                                  << QStringLiteral("adminA") << big << 413 << true;
        QTest::newRow("signed-in bad body") << QByteArray("POST") << QStringLiteral("/salles")
                                            << QStringLiteral("adminA") << QByteArray("{x") << 400 << true;
        QTest::newRow("failed login")
            << QByteArray("POST") << QStringLiteral("/auth/login") << QStringLiteral("")
            << loginBody(QStringLiteral("adminA@test.kelumo"), QStringLiteral("faux")) << 401 << true;
    }

    void onlySignedInRefusalsAreLogged()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, logged);
        const QString token = who.isEmpty()      ? QString()
                              : who == u"forged" ? QStringLiteral("abc.def.ghi")
                                                 : srv.token(who);
        const qint64 before = logRows();
        QCOMPARE(srv.raw(method, path, token, body).status, status);
        QCOMPARE(logRows(), before + (logged ? 1 : 0));
        if (logged && !token.isEmpty()) {
            const auto row = srv.db().one(
                QStringLiteral("SELECT actor_user_id, status_code FROM audit_logs ORDER BY id DESC LIMIT 1"));
            QCOMPARE(intOf(*row, "actor_user_id"), srv.fx().adminA);
            QCOMPARE(intOf(*row, "status_code"), qint64(status));
        }
    }

    // An answer kept yesterday is not served today, even though no data changed.
    void keptAnswersEndWithTheDay()
    {
        now = QDateTime(QDate(2031, 3, 9), QTime(23, 59, 30));
        const QString admin = srv.token(QStringLiteral("adminA"));
        const QString path = QStringLiteral("/salles?societeId=%1").arg(srv.fx().societeA);
        const Reply before = srv.get(path, admin);
        QCOMPARE(before.status, 200);
        // A room added behind the server's back, the change counter put back where it was:
        // only the day can now tell the kept answer is stale. PostgreSQL's version is the
        // database's own snapshot, which no one can put back: the rule is the same there.
        if (srv.db().isPostgres()) return;
        const DataVersion version = srv.db().dataVersion();
        srv.db().run(QStringLiteral("INSERT INTO salles (nom, societe_id) VALUES ('Salle de minuit', ?)"),
                     {srv.fx().societeA});
        // The statement itself moves the counter once more after it has run.
        srv.db().run(QStringLiteral("UPDATE data_version SET n = ? WHERE id = 1"),
                     {version.toLongLong() - 1});
        QCOMPARE(srv.db().dataVersion(), version);
        QCOMPARE(srv.get(path, admin).body, before.body); // same day: the kept answer
        now = now.addSecs(60);
        QVERIFY(srv.get(path, admin).body.contains("Salle de minuit"));
    }

    void severalProcessesShareOneAddress()
    {
        ServerConfig config = srv.server().config();
        config.reusePort = true;
        config.port = 0;
        Server first(config, registerAllRoutes);
        first.start();
        const quint16 port = first.listen();
        QVERIFY(port != 0);
        config.port = port;
        Server second(config, registerAllRoutes);
        second.start();
        QCOMPARE(second.listen(), port);
        // Without the option the address is taken.
        config.reusePort = false;
        Server third(config, registerAllRoutes);
        third.start();
        QCOMPARE(third.listen(), quint16(0));
        // Both answer on it.
        for (int i = 0; i < 4; ++i) {
            RawHttpClient client(port);
            QVERIFY(client.connected());
            client.send("GET /health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
            QTRY_COMPARE(client.answers().size(), 1);
            QCOMPARE(client.answers().first().status, 200);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"

/*
 * Tests the update check from the manifest request to the result shown. A fake server delivers the
 * manifest, its "windows" entry is compared with the running version, and show() flattens the
 * result into one line. cases::outcome() puts failures into the same text form, marked with a
 * leading "!", so good and bad manifests share one table. Other cases cover version order, the
 * stored address, invalid addresses, and servers that are silent or unknown.
 */
#include "record_cases.h"
#include "services/app_settings.h"
#include "services/app_update_service.h"

#include <QFile>

namespace {
// The folder matters as well as the file: relative addresses in a manifest are resolved against
// it.
const QByteArray ManifestPath = "/kelumo/downloads/manifest.json";

QString show(const AppUpdateInfo &i)
{
    using cases::text;
    // All six values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%20" inside an address could be taken for a placeholder. An absent field prints as
    // "-", an empty one as nothing.
    return QStringLiteral("%1 -> %2 %3 date=%4 size=%5 url=%6")
        .arg(i.currentVersion, i.latestVersion, i.updateAvailable ? "update" : "none", text(i.date),
             text(i.size), text(i.url));
}

// Manifests are written with plain literals: in a raw string moc would take
// the "//" of an address for a comment.
QByteArray windowsManifest(const QByteArray &windows)
{
    // The "linux" entry carries a higher version, so reading the wrong platform would show up as
    // 9.0.
    return "{\"linux\":{\"version\":\"9.0\"},\"windows\":" + windows + "}";
}
} // namespace

class TestAppUpdateService : public QObject
{
    Q_OBJECT
private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("10 after 9") << "1.0.10"
                                    << "1.0.9" << 1;
        QTest::newRow("missing piece is 0") << "1.2"
                                            << "1.2.0" << 0;
        // The part after "+" is dropped before comparing, so both sides are 1.2.0.
        QTest::newRow("build numbers ignored") << "1.2.0+5"
                                               << "1.2.0+3" << 0;
        // As text "2" sorts after "1"; as numbers 2 is below 10.
        QTest::newRow("numeric, not text") << "2.0"
                                           << "10.0" << -1;
        // "3b" isn't a number and counts as 0, which makes this 1.0 against 1.0.
        QTest::newRow("piece not a number") << "1.3b"
                                            << "1.0" << 0;
        QTest::newRow("white space") << " 1.2.1 "
                                     << "1.2" << 1;
        QTest::newRow("empty") << ""
                               << "0.0.1" << -1;
        // The second piece overflows an integer and counts as 0 too, rather than raising an error.
        QTest::newRow("huge piece") << "1.99999999999999999999999"
                                    << "1.0" << 0;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(AppUpdateService::compareVersions(a, b), expected);
        // Swapping the sides must flip the sign. This catches a comparison that walks only the
        // pieces of its first argument, for instance "1.2" against "1.2.1".
        QCOMPARE(AppUpdateService::compareVersions(b, a), -expected);
    }

    void check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "BASE" stands for the fake server's address
        // Plain resolution would give /kelumo/downloads/downloads/Setup.exe; the repeated folder
        // must appear once. The version loses its spaces but keeps "+7" for display.
        QTest::newRow("newer, folder named twice")
            << 200
            << windowsManifest(
                   "{\"version\":\" 1.2.0+7 "
                   "\",\"url\":\"downloads/Setup.exe\",\"date\":\"2025-03-05\",\"size\":\"48 Mo\"}")
            << "1.0.0 -> 1.2.0+7 update date=2025-03-05 size=48 Mo url=BASE/kelumo/downloads/Setup.exe";
        QTest::newRow("bare file name")
            << 200 << windowsManifest("{\"version\":\"1.1\",\"url\":\"Setup.exe\"}")
            << "1.0.0 -> 1.1 update date=- size=- url=BASE/kelumo/downloads/Setup.exe";
        QTest::newRow("from the root")
            << 200 << windowsManifest("{\"version\":\"1.1\",\"url\":\"/files/Setup.exe\"}")
            << "1.0.0 -> 1.1 update date=- size=- url=BASE/files/Setup.exe";
        QTest::newRow("absolute") << 200
                                  << windowsManifest(
                                         "{\"version\":\"1.1\",\"url\":\"https://cdn.example.com/S.exe\"}")
                                  << "1.0.0 -> 1.1 update date=- size=- url=https://cdn.example.com/S.exe";
        // The address is resolved and returned even when there is nothing to update.
        QTest::newRow("same version with a url")
            << 200 << windowsManifest("{\"version\":\"1.0.0\",\"url\":\"Setup.exe\"}")
            << "1.0.0 -> 1.0.0 none date=- size=- url=BASE/kelumo/downloads/Setup.exe";
        QTest::newRow("older") << 200 << windowsManifest("{\"version\":\"0.9\"}")
                               << "1.0.0 -> 0.9 none date=- size=- url=-";
        // Without a version the running one stands in, so no update is offered. The empty url
        // stays empty instead of becoming the manifest's folder.
        QTest::newRow("no version") << 200 << windowsManifest("{\"url\":\"\"}")
                                    << "1.0.0 -> 1.0.0 none date=- size=- url=";
        QTest::newRow("no windows") << 200 << QByteArray("{\"linux\":{\"version\":\"9.0\",\"url\":\"a\"}}")
                                    << "1.0.0 -> 1.0.0 none date=- size=- url=-";
        // Only the address is dropped: the newer version is still reported, but with nothing to
        // download from.
        QTest::newRow("a url that is no web address is dropped")
            << 200
            << windowsManifest("{\"version\":\"1.1\",\"url\":\"file:///C:/Windows/System32/calc.exe\"}")
            << "1.0.0 -> 1.1 update date=- size=- url=-";
        QTest::newRow("script url dropped")
            << 200 << windowsManifest("{\"version\":\"1.1\",\"url\":\"javascript:alert(1)\"}")
            << "1.0.0 -> 1.1 update date=- size=- url=-";
        // An absent entry is tolerated, as in the row without "windows", but one of the wrong type
        // is a failure that names the field.
        QTest::newRow("windows not an object")
            << 200 << QByteArray("{\"windows\":\"1.1\"}") << "!« windows »";
        QTest::newRow("version not text") << 200 << windowsManifest("{\"version\":1.1}") << "!« version »";
        QTest::newRow("size not text") << 200 << windowsManifest("{\"size\":48}") << "!« size »";
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << "!JSON illisible";
        QTest::newRow("not found")
            << 404 << QByteArray()
            << "!Exception: Impossible de contacter le serveur de mise à jour (code 404)";
    }
    void check()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestEnv env;
        env.server->on("GET", ManifestPath, FakeResponse::json(status, body));
        const QString manifest = env.server->baseUrl() + QString::fromUtf8(ManifestPath);
        const QString got = cases::outcome(AppUpdateService::checkForUpdate(manifest), show);
        // The rows are written before the fake server exists, so its address is filled in here.
        // replace() changes its string in place, hence the copy.
        COMPARE_OUTCOME(got, QString(expected).replace("BASE", env.server->baseUrl()));
        // Straight to the download server: none of the REST headers.
        const RecordedRequest &seen = env.server->requests().at(0);
        QVERIFY(!seen.hasHeader("Authorization"));
        QVERIFY(!seen.hasHeader("Content-Type"));
    }

    void usesTheStoredAddressAndRunningVersion()
    {
        TestEnv env;
        env.signIn(1, "Admin"); // a session must not leak its token to the download server
        // The spaces must be trimmed before comparing and showing: 1.1.9 is older than 1.2 because
        // 1 is below 2 in the second piece.
        env.fakes.version->versionText = " 1.1.9 ";
        env.server->on("GET", "/other/manifest.json",
                       FakeResponse::json(200, windowsManifest("{\"version\":\"1.2\"}")));
        AppSettings::setUpdateManifestUrl("  " + env.server->baseUrl() + "/other/manifest.json  ");
        // Without an argument the check uses the address saved in AppSettings, here stored with
        // spaces round it.
        const AppUpdateInfo info = run(AppUpdateService::checkForUpdate());
        QCOMPARE(show(info), "1.1.9 -> 1.2 update date=- size=- url=-");
        QVERIFY(!env.server->requests().at(0).hasHeader("Authorization"));
    }

    void currentVersionFallsBack()
    {
        TestEnv env;
        // A blank version counts as none, so the fallback "1.0.0" is used.
        env.fakes.version->versionText = "  ";
        QCOMPARE(AppUpdateService::getCurrentVersion(), "1.0.0");
    }

    void invalidAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << "manifest.json";
        QTest::newRow("empty") << "";
        QTest::newRow("not an address") << "http://exa mple.com/m.json";
    }
    void invalidAddresses()
    {
        QFETCH(QString, address);
        TestEnv env;
        const QString got = cases::outcome(AppUpdateService::checkForUpdate(address), show);
        QCOMPARE(got, "!Exception: URL de mise à jour invalide: " + address);
        // The address is rejected before any request is sent.
        QVERIFY(env.server->requests().isEmpty());
    }

    // No shorter bound is set here, so this case really waits about ten seconds.
    void silentServerTimesOutAfterTenSeconds()
    {
        TestEnv env;
        env.server->on("GET", ManifestPath, FakeResponse::noAnswer());
        QElapsedTimer clock;
        clock.start();
        const auto e = failureOf(
            AppUpdateService::checkForUpdate(env.server->baseUrl() + QString::fromUtf8(ManifestPath)));
        QVERIFY(e);
        try {
            std::rethrow_exception(e);
        } catch (const TransportError &t) {
            QCOMPARE(t.kind(), TransportError::Kind::Timeout);
        }
        // Half a second of slack allows for timer imprecision, while an earlier time-out still
        // fails the test.
        QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
    }

    // A download server whose name does not resolve (offline, a closed
    // network): the check fails as the request would, without having loaded
    // the TLS library for nothing.
    void unknownServerFailsWithoutLoadingTls()
    {
        TestEnv env;
        // The .invalid domain is reserved and never resolves, so the lookup fails with or without
        // a network.
        const auto e = failureOf(AppUpdateService::checkForUpdate(
            "https://kelumo-updates.invalid:444/kelumo/downloads/manifest.json"));
        QVERIFY(e);
        try {
            std::rethrow_exception(e);
        } catch (const TransportError &t) {
            QCOMPARE(t.kind(), TransportError::Kind::HostNotFound);
            QCOMPARE(QString::fromUtf8(t.what()),
                     QStringLiteral("Serveur introuvable : kelumo-updates.invalid:444"));
        }
#ifdef Q_OS_LINUX
        // The kernel lists here every file mapped into the process, so a loaded libssl would
        // appear by name. The list covers the whole test program: a case run earlier that loads
        // TLS would make this one fail as well.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libssl"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"

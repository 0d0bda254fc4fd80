// Demo data: filled once on an empty database, with a random password kept privately.
#include "server_test_support.h"

#include "seed/demo_seed.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Fills the test server's database with demo data once, then checks the result both by direct SQL
// counts and through the HTTP API. initTestCase starts the server, runs seedDemo and keeps its
// result in first; the slots after it log in with first.password. Qt Test runs the slots in the
// order they are declared, so the second seeding comes last and is measured against content the
// other slots have already read.
class TestServerSeed : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    SeedResult first;

    qint64 count(const QString &sql) { return srv.db().scalarInt(sql); }

private Q_SLOTS:
    void initTestCase()
    {
        // A non-empty string is the reason why the server could not be started. QSKIP here skips
        // the whole class instead of reporting failures.
        const QString skip = srv.start(false);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        first = seedDemo(srv.db(), srv.dataDir());
        // A failure in initTestCase stops Qt Test from running the other slots, so they may rely
        // on first being filled.
        QVERIFY(first.seeded);
    }

    void passwordIsRandomAndPrivate()
    {
        QVERIFY(first.password.size() >= 12);
        QFile file(first.passwordFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // trimmed() allows the file to end with a newline after the password.
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), first.password);
        // The mask keeps only the group and other read bits, and the comparison with an empty flag
        // set requires both to be off.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QVERIFY(!srv.login(QStringLiteral("admin@kelumo.demo"), first.password).isEmpty());
        // login gives an empty string when it is refused, so the same address passes with the
        // random password and fails with a fixed one.
        QVERIFY(srv.login(QStringLiteral("admin@kelumo.demo"), QStringLiteral("demo")).isEmpty());
    }

    void contentIsComplete()
    {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM societes")), qint64(2));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE typeuser = 'Client'")), qint64(30));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE typeuser = 'SuperAdmin'")),
                 qint64(1));
        QVERIFY(count(QStringLiteral(
                    "SELECT COUNT(*) FROM users WHERE typeuser = 'Coach' AND backcolor IS NOT NULL")) >= 2);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM cours WHERE attendance_validated = 1")) > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE cours_id IS NOT NULL")) > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM doc_heads")), qint64(1));
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM exercices WHERE video_url IS NOT NULL")) >= 10);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM plan_assignments")) > 0);
        // Members given plans count them, as the server keeps it for later assignments.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE nombre_plan_achete > 0")),
                 count(QStringLiteral("SELECT COUNT(DISTINCT user_id) FROM plan_assignments")));
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM subscription_plans")) > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE status = 'pending'")) >
                0);

        const QString admin = srv.login(QStringLiteral("admin@kelumo.demo"), first.password);
        const Reply companies = srv.get(QStringLiteral("/societes/mine"), admin);
        QCOMPARE(companies.json.size(), size_t(2));
        // The anchors demand the whole string, with upper-case digits: #FF8800 matches, while
        // #ff8800 and #FF880 do not.
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
        for (const Json &s : companies.json)
            for (const char *key : {"buttoncolor", "fontcolor", "backcolor"})
                QVERIFY(colour.match(JSTR(s.at(key))).hasMatch());
        // The seeded invoice reads like one the server makes.
        const Reply invoices = srv.get(QStringLiteral("/invoices?limit=10"), admin);
        QCOMPARE(invoices.json.size(), size_t(1));
        const Reply invoice =
            srv.get(QStringLiteral("/invoices/%1").arg(invoices.json.at(0).at("id").get<qint64>()), admin);
        QCOMPARE(invoice.json.at("lines").size(), size_t(1));
        // QCOMPARE compares doubles with a relative tolerance, so a rounding error in the sum does
        // not matter: 100 plus 21 must give 121.
        QCOMPARE(invoice.json.at("TOPAY").get<double>(),
                 invoice.json.at("BASE1").get<double>() + invoice.json.at("VATAMT1").get<double>());
        const Reply member = srv.get(QStringLiteral("/cours/available"),
                                     srv.login(QStringLiteral("membre01@kelumo.demo"), first.password));
        QCOMPARE(member.status, 200);
    }

    void secondSeedChangesNothing()
    {
        const qint64 users = count(QStringLiteral("SELECT COUNT(*) FROM users"));
        const qint64 courses = count(QStringLiteral("SELECT COUNT(*) FROM cours"));
        const SeedResult again = seedDemo(srv.db(), srv.dataDir());
        // A database that is already filled is reported by seeded being false, with no new
        // password, and the row counts stay as they were.
        QVERIFY(!again.seeded);
        QVERIFY(again.password.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")), users);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cours")), courses);
        QVERIFY(!srv.login(QStringLiteral("admin@kelumo.demo"), first.password)
                     .isEmpty()); // the first password still holds
    }
};

QTEST_GUILESS_MAIN(TestServerSeed)
#include "tst_server_seed.moc"

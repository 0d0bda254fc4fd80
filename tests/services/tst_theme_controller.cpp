/*
 * Runs ThemeController against a fake server and checks the company list it holds, which company
 * is current, the id kept through ActiveSocieteStore and how often `changed` fires. Each test
 * creates a TestEnv first and then reaches the controller through instance(), so they all work on
 * the same object. load() gives a task that run() completes, while updateSocietes() takes effect
 * at once and is also used to put a known list in place. A signal spy is created after such a
 * setup step, so its count covers just the step under test.
 */
#include "services/theme_controller.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The ids should be single digits, because id % 10 is what gets written: 12 would come out as
// company 2. The one arg() call fills every %1, so id 3 gives the name "Studio 3" and the colour
// "#003333", which keeps six digits.
QByteArray companies(std::initializer_list<int> ids)
{
    QByteArray out = "[";
    for (int id : ids) {
        // A size above 1 means an object already follows the opening bracket, so no comma precedes
        // the first one.
        if (out.size() > 1) out += ',';
        out += QStringLiteral(R"({"id":%1,"nom":"Studio %1","buttoncolor":"#00%1%1%1%1"})").arg(id % 10).toUtf8();
    }
    return out + "]";
}
// A company without an id shows up as -1, so it keeps its place in the compared order.
std::vector<int> idsOf(const std::vector<SocieteDto> &list)
{
    std::vector<int> out;
    for (const auto &s : list) out.push_back(s.id.value_or(-1));
    return out;
}
SocieteDto company(std::optional<int> id)
{
    SocieteDto s;
    s.id = id;
    s.nom = QStringLiteral("S");
    return s;
}
} // namespace

class TestThemeController : public QObject
{
    Q_OBJECT
private slots:
    // Nobody is signed in here. Company 1 is put in first so that the empty list afterwards proves
    // that load() cleared it, with one signal and without asking the server.
    void withoutClaimsEverythingIsCleared()
    {
        TestEnv env;
        auto &tc = ThemeController::instance();
        tc.updateSocietes({company(1)});
        QSignalSpy changed(&tc, &ThemeController::changed);
        run(tc.load());
        QVERIFY(tc.societes().empty());
        QVERIFY(!tc.current());
        QCOMPARE(changed.count(), 1);
        QVERIFY(env.server->requests().isEmpty());
        QVERIFY(!tc.isLoading());
    }

    void loadAsksTheRoleItsList_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("super admin") << "SuperAdmin" << QByteArray("/societes");
        QTest::newRow("admin") << "Admin" << QByteArray("/societes/mine");
        // The role is compared with its case: "superadmin" gets the list of an ordinary admin.
        QTest::newRow("lower-case role is not super admin") << "superadmin" << QByteArray("/societes/mine");
    }
    void loadAsksTheRoleItsList()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, target);
        TestEnv env;
        env.signIn(1, role);
        env.server->enqueue(FakeResponse::json(200, companies({3, 5, 7})));
        run(ThemeController::instance().load());
        // The whole list of targets is compared, so a second request would fail the row as well.
        QCOMPARE(env.server->targets(), QList<QByteArray>{"GET " + target});
    }

    void currentCompanyFollowsTheStoredId_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<std::vector<int>>("order");
        // The stored company 7 moves to the front and the others keep the server's order: 3, 5, 7,
        // 9 becomes 7, 3, 5, 9.
        QTest::newRow("stored id in list comes first") << QVariant(7) << 7 << std::vector<int>{7, 3, 5, 9};
        QTest::newRow("stored id unknown") << QVariant(42) << 3 << std::vector<int>{3, 5, 7, 9};
        QTest::newRow("nothing stored") << QVariant() << 3 << std::vector<int>{3, 5, 7, 9};
    }
    void currentCompanyFollowsTheStoredId()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, current);
        QFETCH(std::vector<int>, order);
        TestEnv env;
        env.signIn(1, "Admin");
        if (stored.isValid()) ActiveSocieteStore::saveId(stored.toInt());
        env.server->enqueue(FakeResponse::json(200, companies({3, 5, 7, 9})));
        auto &tc = ThemeController::instance();
        run(tc.load());
        QCOMPARE(idsOf(tc.societes()), order);
        QCOMPARE(tc.current()->id.value_or(-1), current);
        // The store has to follow the choice: an unknown 42 is replaced by 3, and 3 is also
        // written where nothing was stored.
        QCOMPARE(ActiveSocieteStore::readId().value_or(-1), current);
    }

    void overlappingLoadsShareOneRequest()
    {
        TestEnv env;
        env.signIn(1, "Admin");
        FakeResponse slow = FakeResponse::json(200, companies({4}));
        // The delay keeps the first answer pending while the second load() is called.
        slow.delayMs = 200;
        env.server->enqueue(slow);
        auto &tc = ThemeController::instance();
        auto first = tc.load();
        auto second = tc.load();
        QVERIFY(tc.isLoading());
        // The later task is completed first, so it has to finish on the request the earlier one
        // began.
        run(std::move(second));
        run(std::move(first));
        QCOMPARE(env.server->requests().size(), 1);
        QCOMPARE(tc.current()->id.value_or(-1), 4);
        // A later load starts afresh.
        env.server->enqueue(FakeResponse::json(200, companies({4, 6})));
        run(tc.load());
        QCOMPARE(env.server->requests().size(), 2);
    }

    void failuresKeepThePreviousState_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("500") << FakeResponse::json(500, "{}");
        QTest::newRow("html") << FakeResponse::raw(200, "text/html", "<html>oops</html>");
        // This body is valid JSON, so the failure comes from reading the fields and not from
        // parsing.
        QTest::newRow("wrong types") << FakeResponse::json(200, R"([{"id":"1","nom":3}])");
        QTest::newRow("closed") << FakeResponse::closeConnection();
    }
    void failuresKeepThePreviousState()
    {
        QFETCH(FakeResponse, answer);
        TestEnv env;
        env.signIn(1, "Admin");
        auto &tc = ThemeController::instance();
        tc.updateSocietes({company(8)});
        // A handler gives the same failure to any number of requests, whereas enqueue() supplies
        // one answer per call.
        env.server->setHandler([answer](const RecordedRequest &) { return answer; });
        QSignalSpy changed(&tc, &ThemeController::changed);
        run(tc.load());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(idsOf(tc.societes()), std::vector<int>{8});
        QVERIFY(!tc.isLoading());
    }

    // Unlike the failures above, a 404 ends with an empty list and no current company.
    void memberWithoutCompany()
    {
        TestEnv env;
        env.signIn(1, "Client");
        env.server->enqueue(FakeResponse::json(404, R"({"message":"Aucune société"})"));
        auto &tc = ThemeController::instance();
        run(tc.load());
        QVERIFY(tc.societes().empty());
        QVERIFY(!tc.current());
    }

    void updateSocietesKeepsTheCurrentObject()
    {
        TestEnv env;
        auto &tc = ThemeController::instance();
        SocieteDto held = company(5);
        held.nom = QStringLiteral("held");
        run(tc.selectSociete(held));
        QCOMPARE(ActiveSocieteStore::readId().value_or(-1), 5);
        // Selecting the company stored its id 5. With the values emptied, the readId() check below
        // shows that updateSocietes() does not write the id again.
        env.fakes.prefs->values.clear();

        QSignalSpy changed(&tc, &ThemeController::changed);
        tc.updateSocietes({company(2), company(5)});
        // The new list has its own company 5, named "S". Seeing "held" proves that the selected
        // object was kept and not swapped for the one in the list.
        QCOMPARE(tc.current()->nom, QStringLiteral("held"));
        QVERIFY(!ActiveSocieteStore::readId());
        // Company 5 is gone from this list, so the first entry, 2, becomes current.
        tc.updateSocietes({company(2), company(3)});
        QCOMPARE(tc.current()->id.value_or(-1), 2);
        tc.updateSocietes({});
        QVERIFY(!tc.current());
        QCOMPARE(changed.count(), 3);
    }

    void selectingACompanyWithoutIdDoesNothing()
    {
        TestEnv env;
        auto &tc = ThemeController::instance();
        QSignalSpy changed(&tc, &ThemeController::changed);
        run(tc.selectSociete(company(std::nullopt)));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!tc.current());
    }
};

QTEST_GUILESS_MAIN(TestThemeController)
#include "tst_theme_controller.moc"

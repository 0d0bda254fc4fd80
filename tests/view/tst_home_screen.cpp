/*
 * Runs the home screen against a fake HTTP server and checks what each role gets: dashboard texts,
 * statistics, requests sent, company switching, logout, the update offer and the layout widths.
 * HomeFixture signs a user in, installs the server's handler and shows the navigation stack;
 * open() then creates the home screen and watches its dashboard, and settle() waits for the
 * busy-then-idle change seen there. A test that needs other answers passes its own handler, which
 * hands the remaining requests to studioServer(). Results are read back from the widgets by object
 * name, from the dashboard's statistics and from the request targets the server recorded.
 */
#include "services/home_stats.h"
#include "services/theme_controller.h"
#include "test_env.h"
#include "view/home_screen.h"
#include "view/login_screen.h"
#include "view/role_dashboard.h"
#include "widgets/module_tile.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/statistic_card.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace {

// Builds a JSON array of n copies of item, so a count shown on a card can be set by n alone. With
// n = 0 the join is empty and the result is "[]", still valid JSON.
QByteArray repeat(int n, const QByteArray &item)
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i)
        items << item;
    return "[" + items.join(',') + "]";
}

// Only the first company has a button colour. The theme tests depend on that: company 1 gives
// #E91E63, while company 2 must fall back to the default primary colour.
const QByteArray Companies =
    R"([{"id":1,"nom":"Studio Nord","buttoncolor":"#E91E63"},{"id":2,"nom":"Studio Sud"}])";
// The raw string stops just after the opening quote of typeuser, so the role and the closing quote
// and brace are added here. The role goes in unescaped and must not contain quotes.
QByteArray user(const char *role)
{
    return QByteArray(R"({"nom":"N","email":"n@x.fr","typeuser":")") + role + "\"}";
}
const QByteArray Cours = R"({"nom":"Yoga","societeId":1})";
const QByteArray Invoice = R"({"id":1,"societeId":1,"clientId":5})";
const QByteArray Decompte = R"({"societeId":1,"clientId":5,"quantite":1,"montant":10})";
const QByteArray Available = R"({"id":3,"societeId":1})";

// A server with two companies, 3 members and a coach in each, 2 courses today,
// 35 invoices, 4 credit movements and 6 available courses.
FakeResponse studioServer(const RecordedRequest &r)
{
    // Several routes compare the path without its query, because the company, date or limit in the
    // query varies between roles. Routes whose query matters look at r.target instead.
    const QByteArray path = r.target.split('?').first();
    if (r.target == "/societes/mine" || r.target == "/societes") return FakeResponse::json(200, Companies);
    // Must come before the plain "/users" branch: that one compares the path alone, so it would
    // also take this request and answer with five users instead of one coach.
    if (r.target.startsWith("/users?typeuser=Coach"))
        return FakeResponse::json(200, repeat(1, user("Coach")));
    // Five users, of which three carry the exact role "Client". The coach and the lower-case
    // "client" must be left out for the members' card to read 3, so this list also checks that
    // roles are compared with their case.
    if (path == "/users")
        return FakeResponse::json(200, "[" + user("Client") + "," + user("Client") + "," + user("Client") +
                                           "," + user("Coach") + "," + user("client") + "]");
    if (r.target == "/cours/available") return FakeResponse::json(200, repeat(6, Available));
    if (path == "/cours") return FakeResponse::json(200, repeat(2, Cours));
    if (path == "/invoices") {
        // The limit is honoured as a real server would: limit=20 gives 20 invoices, no limit or an
        // unreadable one gives 0 here and so all 35. Having 35 in stock lets the tests see that a
        // coach's 20 and a member's 30 come from a bound and not from the data.
        const int limit = QUrlQuery(QUrl(QString::fromLatin1(r.target))).queryItemValue("limit").toInt();
        return FakeResponse::json(200, repeat(std::min(35, limit > 0 ? limit : 35), Invoice));
    }
    if (path == "/decomptes") return FakeResponse::json(200, repeat(4, Decompte));
    return FakeResponse::json(404, R"({"message":"absent"})");
}

// Members are destroyed in reverse order: the watching object first, then the stack with its
// screens, then the environment with the server. Keep that order when adding members, since the
// callback connected in open() reads this fixture.
struct HomeFixture
{
    TestEnv env;
    NavigationStack stack;
    HomeScreen *home = nullptr;

    // The role the session derives from the role text, used to pick the matching statistics in
    // stats(). It is worked out without the stored token, so a test that inserts its own token
    // does not change it.
    Role role = Role::None;
    // The role's statistics went busy, then idle again.
    bool sawBusy = false, loaded = false;
    // The context of what the fixture watches. A home screen whose loading still
    // runs outlives the stack (and this fixture) until that loading ends; this
    // object goes first, and the watching with it.
    QObject watching;

    explicit HomeFixture(const QString &roleText,
                         std::function<FakeResponse(const RecordedRequest &)> server = studioServer)
        : role(Session(JwtClaims{5, {}, roleText, {}}).role())
    {
        const QString &role = roleText;
        // An empty role signs nobody in. unknownRolesGetTheGenericMenu uses this to put a token of
        // its own into the secure store before open().
        if (!role.isEmpty()) env.signIn(5, role);
        env.server->setHandler(std::move(server));
        stack.setLoginFactory([] { return new LoginScreen(); });
        stack.resize(1280, 720);
        // Qualified because NavigationStack has its own show(), which takes a screen and hides the
        // one of QWidget. The window must really be shown, since the tests ask isVisible() and
        // measure widths.
        stack.QWidget::show();
    }
    void open()
    {
        home = new HomeScreen();
        // Connected before the screen is shown, so the first change to busy cannot be missed. Idle
        // counts as loaded only after busy was seen, because the statistics are also idle before
        // any load has started. Neither flag is reset, so after the first load settle() returns at
        // once and says nothing about a later reload.
        QObject::connect(home->dashboard(), &HomeDashboard::changed, &watching, [this] {
            if (stats().busy) sawBusy = true;
            else if (sawBusy) loaded = true;
        });
        stack.show(home);
    }
    const HomeStats &stats() const { return home->dashboard()->stats(role); }
    // Reads the cards as "LABEL=value" in index order and stops at the first index without a card.
    // A gap in the numbering would therefore cut the list short, and no dashboard at all gives an
    // empty list.
    QStringList cardValues() const
    {
        QStringList out;
        for (int i = 0;; ++i) {
            auto *c = stack.findChild<StatisticCard *>(QStringLiteral("dashboard.stat%1").arg(i));
            if (!c) return out;
            out << c->labelText() + '=' + c->valueText();
        }
    }
    // The label must exist: the result of findChild is used unchecked. Callers first wait for the
    // dashboard to appear.
    QString label(const char *name) const { return stack.findChild<QLabel *>(name)->text(); }
    // Targets that begin with prefix, in the order they were recorded and without the HTTP method.
    // The prefix "/cours" also takes in "/cours/available", so an empty result for it excludes
    // both.
    QStringList targets(const QByteArray &prefix) const
    {
        QStringList out;
        for (const auto &r : env.server->requests())
            if (r.target.startsWith(prefix)) out << QString::fromLatin1(r.target);
        return out;
    }
    QAction *action(const char *name) const { return home->findChild<QAction *>(name); }
    QToolButton *button(const char *name) const { return home->findChild<QToolButton *>(name); }
    // Statistics start once the claims and companies are in: wait until the
    // role's load has run to its end. Used as QVERIFY(f.settle()), so that a
    // load that never ends stops the test there.
    [[nodiscard]] bool settle() { return QTest::qWaitFor([this] { return loaded; }, 5000); }
};

} // namespace

// Each test builds its own HomeFixture, and with it a fresh server, sign-in and stack. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestHomeScreen : public QObject
{
    Q_OBJECT
private slots:
    void dashboards_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("tiles");
        // The expected figures follow from studioServer(): 3 exact "Client" users, 1 coach, 2
        // companies and 2 courses. The other staff roles have no companies card.
        QTest::newRow("super admin") << "SuperAdmin"
                                     << "Espace SuperAdmin"
                                     << "Société active: Studio Nord"
                                     << QStringList{"MEMBRES=3", "COACHS=1", "SOCIÉTÉS=2", "COURS DU JOUR=2"}
                                     << 5;
        QTest::newRow("admin") << "Admin"
                               << "Espace Admin"
                               << "Centre: Studio Nord"
                               << QStringList{"MEMBRES=3", "COACHS=1", "COURS DU JOUR=2"} << 5;
        QTest::newRow("coach sees at most 20 invoices")
            << "Coach"
            << "Espace Coach"
            << "Centre: Studio Nord" << QStringList{"MEMBRES=3", "COURS DU JOUR=2", "FACTURES=20"} << 4;
        // A member's invoices stop at 30 of the server's 35, while the coach's row above stops at
        // 20.
        QTest::newRow("member") << "Client"
                                << "Espace Membre"
                                << "Studio: Studio Nord"
                                << QStringList{"COURS DISPONIBLES=6", "MES FACTURES=30", "MES DECOMPTES=4"}
                                << 3;
    }
    void dashboards()
    {
        QFETCH(QString, role);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, cards);
        QFETCH(int, tiles);
        HomeFixture f(role);
        f.open();
        QTRY_VERIFY(f.stack.findChild<RoleDashboard *>());
        QVERIFY(f.settle());
        QCOMPARE(f.label("dashboard.title"), title);
        // The subtitle carries the company's name, which may arrive after the title is already in
        // place, hence the retry here and the plain comparison above.
        QTRY_COMPARE(f.label("dashboard.subtitle"), subtitle);
        QTRY_COMPARE(f.cardValues(), cards); // the statistics may start after the claims
        QCOMPARE(f.stack.findChildren<ModuleTile *>().size(), tiles);
        QCOMPARE(f.home->titleDetail(), QStringLiteral("Studio Nord"));
        // The window takes the company's colours.
        QCOMPARE(ThemeController::instance().scheme().primary, QColor(0xE9, 0x1E, 0x63));
        QVERIFY(f.button("home.switchSociete")->isVisible());
        QCOMPARE(f.button("home.connectionInfo")->isVisible(), role == "Admin" || role == "SuperAdmin");
    }

    void statisticsAskTheRightQuestions()
    {
        HomeFixture f("Coach");
        f.open();
        // Waits for the figure itself and not for the request, so the course answer has been taken
        // in before the recorded targets are examined.
        QTRY_VERIFY(f.stats().coursToday == 2);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // All "/cours" targets are joined into one text, so the coach's id and today's date are
        // found whatever the order of the query parameters.
        QVERIFY(f.targets("/cours").join(' ').contains("coachId=5"));
        QVERIFY(f.targets("/cours").join(' ').contains(today));
        QVERIFY(f.targets("/invoices").join(' ').contains("limit=20"));
        QVERIFY(f.targets("/users?societeId=1").size() == 1);
    }

    void cardsShowDotsWhileLoading()
    {
        // The members' count takes its time, long enough for a loaded machine
        // to see the dots (and within the request bound).
        HomeFixture f("Admin", [](const RecordedRequest &r) {
            FakeResponse answer = studioServer(r);
            // Both "/users" requests are held back, the members' and the coaches', but not the one
            // for the courses.
            if (r.target.startsWith("/users")) answer.delayMs = 2500;
            return answer;
        });
        // Raises the request bound above the 2.5 s delay; a request that ran out first would end
        // in a failed count instead of the 3 expected below.
        buildconfig::overrideRequestTimeout(std::chrono::seconds(10));
        f.open();
        QTRY_VERIFY(f.stats().busy);
        // Every card must show dots, the courses' one too although its answer is not delayed: the
        // figures appear together once the load is over.
        for (const QString &c : f.cardValues())
            QVERIFY2(c.endsWith("=..."), qPrintable(c));
        // value(0) gives an empty string when no card is found, so the retry goes on where an
        // index would stop the program.
        QTRY_COMPARE_WITH_TIMEOUT(f.cardValues().value(0), QStringLiteral("MEMBRES=3"), 10000);
    }

    void adminWithoutCompany()
    {
        HomeFixture f("Admin", [](const RecordedRequest &r) {
            if (r.target == "/societes/mine") return FakeResponse::json(404, "{}");
            return studioServer(r);
        });
        f.open();
        QTRY_VERIFY(f.stack.findChild<RoleDashboard *>());
        QVERIFY(f.settle());
        QCOMPARE(f.cardValues(), (QStringList{"MEMBRES=0", "COACHS=0", "COURS DU JOUR=0"}));
        QCOMPARE(f.label("dashboard.subtitle"), QStringLiteral("Administration de votre centre"));
        // The zeros come from not asking at all: studioServer() would have answered with users had
        // a request been sent.
        QVERIFY(f.targets("/users").isEmpty());
    }

    void memberWithoutCompany()
    {
        HomeFixture f("Client", [](const RecordedRequest &r) {
            if (r.target == "/societes/mine") return FakeResponse::json(404, "{}");
            return studioServer(r);
        });
        f.open();
        // Available courses do not depend on a company, so the figure is still 6 when the company
        // request answers 404.
        QTRY_COMPARE(f.stats().available, 6);
        QVERIFY(f.settle());
        QCOMPARE(f.cardValues(), (QStringList{"COURS DISPONIBLES=6", "MES FACTURES=30", "MES DECOMPTES=0"}));
        // The server holds 4 credit movements, so the 0 on the card shows that they were not asked
        // for without a company.
        QVERIFY(f.targets("/decomptes").isEmpty());
        QCOMPARE(f.label("dashboard.subtitle"), QStringLiteral("Suivi de vos activites"));
    }

    void unknownRolesGetTheGenericMenu_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("infoShown");
        QTest::addColumn<int>("buttons");
        // An exp of 1 is one second after the start of 1970, long past. The role in the token is
        // the exact "Admin", so it is the expiry alone that leads to the generic menu here.
        QTest::newRow("expired token")
            << makeToken(R"({"id":5,"email":"a@b.fr","typeuser":"Admin","exp":1})") << false << 1;
        // The lower-case role gets no role dashboard, yet the connection button still shows: the
        // two decisions do not treat case alike. Its menu has a single button, where the
        // lower-case client's has 7.
        QTest::newRow("lower-case admin")
            << makeToken(R"({"id":5,"email":"a@b.fr","typeuser":"admin"})") << true << 1;
        QTest::newRow("lower-case client")
            << makeToken(R"({"id":5,"email":"a@b.fr","typeuser":"client"})") << false << 7;
    }
    void unknownRolesGetTheGenericMenu()
    {
        QFETCH(QString, token);
        QFETCH(bool, infoShown);
        QFETCH(int, buttons);
        HomeFixture f{QString()};
        // Must happen before open(), as the home screen reads the session when it starts loading.
        f.env.fakes.secure->values.insert("auth_token", token);
        f.open();
        QTRY_VERIFY(f.stack.findChild<QWidget *>("genericMenu"));
        // The title bar is settled once the company header load has run.
        QTRY_VERIFY(!ThemeController::instance().isLoading());
        QVERIFY(!f.stack.findChild<RoleDashboard *>());
        QCOMPARE(f.button("home.connectionInfo")->isVisible(), infoShown);
        QCOMPARE(f.stack.findChild<QWidget *>("genericMenu")->findChildren<QPushButton *>().size(), buttons);
        // No statistics are loaded for the generic menu, which is also why this test does not call
        // settle().
        QVERIFY(f.targets("/users").isEmpty() && f.targets("/cours").isEmpty() &&
                f.targets("/invoices").isEmpty());
        if (QString(QTest::currentDataTag()) == "expired token") {
            QVERIFY(!f.button("home.switchSociete")->isVisible());
            QVERIFY(ThemeController::instance().societes().empty());
        }
    }

    void companySwitch()
    {
        HomeFixture f("Admin");
        f.open();
        QTRY_COMPARE(f.stats().coursToday, 2);
        // The first load must be over before the requests are cleared; a late one would otherwise
        // be counted as a reload caused by the choice.
        QVERIFY(f.settle());

        // Choosing the current company changes nothing and reloads nothing.
        f.env.server->clearRequests();
        f.action("home.switchSociete")->trigger();
        QListWidget *list = nullptr;
        QTRY_VERIFY((list = f.stack.findChild<QListWidget *>("choiceDialog.list")));
        QCOMPARE(list->item(0)->text(), QStringLiteral("Studio Nord  ✓"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Studio Sud"));
        // Item views receive the mouse on their viewport, and visualItemRect() is in viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_VERIFY(!f.stack.findChild<QListWidget *>("choiceDialog.list"));
        QVERIFY(!f.stats().busy);
        QCOMPARE(f.targets("/users").size(), 0);

        // Another company becomes active, is remembered, and the figures reload.
        f.env.server->clearRequests();
        f.action("home.switchSociete")->trigger();
        // The pointer is fetched again because the first dialog and its list are gone. Waiting for
        // visibility matters too, as the click position depends on a laid-out list.
        QTRY_VERIFY((list = f.stack.findChild<QListWidget *>("choiceDialog.list")) && list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTRY_COMPARE(f.home->titleDetail(), QStringLiteral("Studio Sud"));
        QCOMPARE(ActiveSocieteStore::readId().value_or(-1), 2);
        QTRY_VERIFY(f.targets("/users?societeId=2").size() == 1);
        // Studio Sud has no button colour, so the first company's #E91E63 must not linger after
        // the switch.
        QCOMPARE(ThemeController::instance().scheme().primary, DefaultPrimary);
    }

    void logoutReturnsToLogin()
    {
        HomeFixture f("Admin");
        f.open();
        QTRY_VERIFY(f.stack.findChild<RoleDashboard *>());
        f.action("home.logout")->trigger();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(f.stack.top()));
        // A depth of 1 means that the login screen replaced the home screen instead of being
        // pushed on top of it, so there is nothing to go back to.
        QCOMPARE(f.stack.depth(), 1);
        QVERIFY(!f.env.fakes.secure->values.contains("auth_token"));
    }

    void logoutThatCannotForgetTheTokenSaysSo()
    {
        HomeFixture f("Admin");
        f.open();
        QTRY_VERIFY(f.stack.findChild<RoleDashboard *>());
        // Set after the sign-in and the load, so that the token is stored normally and it is the
        // logout that meets the failure.
        f.env.fakes.secure->failWrites = true;
        f.action("home.logout")->trigger();
        QTRY_VERIFY(f.stack.notices()->currentText().startsWith(QStringLiteral("Déconnexion impossible")));
        // The user stays on the same home screen with the token kept, so the session and the
        // display still agree.
        QCOMPARE(f.stack.top(), f.home);
        QVERIFY(f.env.fakes.secure->values.contains("auth_token"));
    }

    void closingDuringTheLogoDownloadIsSafe()
    {
        HomeFixture f("Admin", [](const RecordedRequest &r) {
            if (r.target.endsWith("/logo")) {
                FakeResponse slow = FakeResponse::raw(200, "image/png", "png");
                slow.delayMs = 300;
                return slow;
            }
            return studioServer(r);
        });
        // Static because qInstallMessageHandler() takes a plain function pointer, so the lambda
        // cannot capture anything. Being static it outlives a run, hence the clear() that follows.
        static QStringList lines;
        lines.clear();
        // The message awaited below is a debug one of this category; the rule makes sure it is
        // emitted. Rules and handler are process-wide and are put back at the end.
        QLoggingCategory::setFilterRules(QStringLiteral("kelumo.home.debug=true"));
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            lines << m;
        });
        f.open();
        QPointer<HomeScreen> home = f.home;
        // The screen may be replaced only once the logo request has reached the server; earlier,
        // no download would be under way and the test would prove nothing.
        QTRY_VERIFY(f.targets("/societes/1/logo").size() == 1);
        // The screen goes while its logo is on the way; the answer must find nothing to touch.
        f.stack.replaceAll(new LoginScreen());
        QTRY_VERIFY(!home);
        // The log line shows that the answer came in and the load went on past it, while the wait
        // above shows that the screen was deleted. Both are needed, in whichever order they
        // happen.
        QTRY_VERIFY(lines.join(u'\n').contains(QStringLiteral("[HomeScreen] logo received")));
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }

    void independentCountsAreAskedTogether()
    {
        // The counts do not come back within the test: had they been asked
        // one after the other, only the first would be asked. The request
        // bound is out of reach, so that no count ends early and lets the
        // next one start, however slow the machine.
        HomeFixture f("Admin", [](const RecordedRequest &r) {
            if (r.target.startsWith("/users") || r.target.startsWith("/cours")) return FakeResponse::noAnswer();
            return studioServer(r);
        });
        buildconfig::overrideRequestTimeout(std::chrono::minutes(5));
        f.open();
        QTRY_COMPARE(f.targets("/users?societeId=1").size(), 1);
        QTRY_COMPARE(f.targets("/users?typeuser=Coach").size(), 1);
        QTRY_COMPARE(f.targets("/cours").size(), 1);
        // The server goes away: every count fails and shows 0.
        f.env.server.reset();
        QVERIFY(f.settle());
        QCOMPARE(f.cardValues(), (QStringList{"MEMBRES=0", "COACHS=0", "COURS DU JOUR=0"}));
    }

    // The silent update check waits for the dashboard's figures, then still
    // offers the newer version.
    void updateOfferComesAfterTheFigures()
    {
        HomeFixture f("Admin", [](const RecordedRequest &r) {
            if (r.target == "/manifest.json")
                return FakeResponse::json(200, R"({"windows":{"version":"99.0","url":"Setup.exe"}})");
            // Long enough that a check started with the figures would reach
            // the server before them, however loaded the machine.
            FakeResponse answer = studioServer(r);
            if (r.target.startsWith("/users")) answer.delayMs = 2000;
            return answer;
        });
        bool askedEarly = false;
        f.open();
        // Connected after open(), in addition to the fixture's own watching. Each time the figures
        // are idle it notes whether the manifest had already been requested, and askedEarly stays
        // true once set.
        QObject::connect(f.home->dashboard(), &HomeDashboard::changed, &f.watching, [&] {
            // Runs before the screen's own handler: the figures are in, the
            // check not yet started.
            if (!f.stats().busy) askedEarly = askedEarly || !f.targets("/manifest.json").isEmpty();
        });
        QVERIFY(f.settle());
        QVERIFY(!askedEarly);
        QTRY_VERIFY(f.home->findChild<QDialog *>("updateDialog"));
        // One request in all: the later changes of the dashboard must not start the check again.
        QCOMPARE(f.targets("/manifest.json").size(), 1);
    }

    void responsiveWidths_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("share"); // content at 86 % of the width available
        QTest::newRow("800: all the width") << 800 << false;
        QTest::newRow("880: 86 %") << 880 << true;
        QTest::newRow("1280: 86 %") << 1280 << true;
    }
    void responsiveWidths()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, share);
        HomeFixture f("Admin");
        // Resized before open(), so the dashboard is built at this width from the start.
        f.stack.resize(windowWidth, 720);
        f.open();
        QWidget *content = nullptr;
        QTRY_VERIFY((content = f.stack.findChild<QWidget *>("dashboard.content")));
        auto *scroll = f.stack.findChild<RoleDashboard *>()->findChild<QScrollArea *>();
        // Once the new body is laid out.
        const auto expected = [&] {
            const int available = scroll->viewport()->width();
            return share ? int(available * 0.86) : available;
        };
        QTRY_COMPARE(content->width(), expected());
        // Tiles ask 560 px on wide windows, the window width minus 56 otherwise,
        // and never exceed the content.
        const int wanted = windowWidth >= 900 ? 560 : windowWidth - 56;
        for (ModuleTile *tile : f.stack.findChildren<ModuleTile *>())
            QCOMPARE(tile->width(), std::min(wanted, content->width()));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// as on the next line.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"

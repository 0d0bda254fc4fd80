/*
 * Drives the audit log screen from end to end in a real widget stack, against a scripted local
 * HTTP server, and checks both what it asks for and what it shows. Fixture joins the two sides:
 * requests from the screen reach Log::answer, which builds the reply from fields a test can change
 * at any time. Page loads and the users list finish on their own, so tests wait for each before
 * reading labels or picking a user. Expectations lean on the order of the entries and users below,
 * since rows are looked up by index.
 */
#include "test_env.h"
#include "view/admin/audit_entry_row.h"
#include "view/admin/audit_logs_screen.h"
#include "widgets/choice_list.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/navigation_stack.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace {

// Served out of order on purpose of the checks: the choice must list admin, DUPONT, MOREAU, an
// order that ignores case, as a plain byte comparison would put "admin" last. The third user has
// no id, so there is nothing to filter on and he must not be listed; the fourth has an empty name
// and is shown by e-mail.
const QByteArray Users =
    R"([{"id":7,"nom":"Moreau","prenom":"Julien","email":"julien@studio.be","typeuser":"Coach"},
        {"id":3,"nom":"Dupont","prenom":"anne","email":"anne@studio.be","typeuser":"Client"},
        {"nom":"Sans","email":"sans@studio.be","typeuser":"Client"},
        {"id":9,"nom":"","email":"admin@studio.be","typeuser":"Admin"}])";

// One entry of every kind the rows must read.
const QByteArray Entries = R"([
    {"actorUserId":7,"action":"UPDATE","entity":"cours","entityId":42,"createdAt":"2025-03-05T14:07:00Z",
     "requestMethod":"PUT","requestPath":"/cours/42","statusCode":200,"ipAddress":"10.0.0.1",
     "changes":{"nom":{"from":"Yoga","to":"Yoga doux"},"note":"ignored",
                "salle":{"from":null,"to":{"id":2,"nom":"Lune"}},"places":{"from":10,"to":12.5},
                "actif":{"to":false}}},
    {"actorUserId":12,"createdAt":"pas une date"},
    {"actorEmail":"x@y.be","actorRole":"Client","action":"LOGIN","entity":"auth",
     "actor":{"nom":"Martin","prenom":"Léa"},"createdAt":"2025-03-05T08:00:00Z"},
    {"action":"DELETE","entity":"salles","entityId":"5","requestMethod":"DELETE"},
    {"action":"CREATE"},{"action":"READ"},{"action":"FAILED_REQUEST"},{"action":"LOGIN_FAILED"},
    {"action":"EXPORT"}
])";

// The log as the server holds it: pages of `limit` out of `total`, the
// answer shaped by the test.
struct Log
{
    // Independent of the number of items: the default announces 120 entries while each page
    // carries the nine above.
    int total = 120;
    // Empty leaves the member out of the answer altogether, so the screen has to fall back on its
    // own page size.
    std::optional<int> limit = 50;
    int status = 200;
    int usersStatus = 200;
    QByteArray users = Users;
    QByteArray items = Entries;
    // Holds back the first successful log page, not the later ones, so that a second answer can
    // overtake it.
    int firstDelayMs = 0;
    // Counts log pages when their answer is put together, not when it is sent: a delayed answer is
    // counted before the screen gets it. Failed pages are not counted.
    int served = 0;

    // Runs once per request and reads the fields at that moment, so a change made by a test shows
    // from the next request on, while an answer already held back keeps its old body. The page
    // asked for is echoed, but neither it nor the filter selects items: tests must check the
    // request itself to know what was asked.
    FakeResponse answer(const RecordedRequest &r)
    {
        // The query is cut off so that every page and every filter takes the same branch below.
        const QByteArray path = r.target.split('?').first();
        if (path == "/users")
            return usersStatus == 200 ? FakeResponse::json(200, users)
                                      : FakeResponse::json(usersStatus, "{}");
        if (path == "/audit-logs") {
            // Returns before the counter moves, so a page that succeeds after a failure still
            // counts as the first one served.
            if (status != 200) return FakeResponse::json(status, R"({"message":"non"})");
            const QUrlQuery query(QUrl(QString::fromLatin1(r.target)));
            QByteArray body = R"({"items":)" + items + R"(,"total":)" + QByteArray::number(total) +
                              R"(,"page":)" + query.queryItemValue(QStringLiteral("page")).toLatin1();
            // The object is still open here; its closing brace is added below, with or without a
            // limit.
            if (limit) body += R"(,"limit":)" + QByteArray::number(*limit);
            FakeResponse response = FakeResponse::json(200, body + "}");
            if (served++ == 0) response.delayMs = firstDelayMs;
            return response;
        }
        return FakeResponse::json(404, "{}");
    }
};

// One screen on show with its own server. The order of the members matters: they are destroyed in
// reverse, so the widgets in the stack go before the log and the server they talk to. The server's
// handler holds `this`, so a Fixture must stay where it was built.
struct Fixture
{
    TestEnv env;
    Log log;
    NavigationStack stack;
    AuditLogsScreen *screen = nullptr;

    explicit Fixture(std::function<void(Log &)> setUp = {})
    {
        // Must come before the screen exists, because the screen loads without being asked and its
        // first requests have to find the test's settings.
        if (setUp) setUp(log);
        env.signIn(1, QStringLiteral("SuperAdmin"));
        env.server->setHandler([this](const RecordedRequest &r) { return log.answer(r); });
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // NavigationStack has a show() of its own that takes a screen and hides the one of
        // QWidget, hence the qualified call. Without a shown window no part would ever count as
        // visible, and the waits below would run out.
        stack.QWidget::show();
        screen = new AuditLogsScreen();
        stack.push(screen);
    }
    // Adds the screen's prefix to the name: "total" finds "auditLogs.total". Gives null when there
    // is no such part or it has another type; button() and text() pass that on unchecked, so they
    // need a name that exists.
    template <typename T = QWidget> T *part(const QString &name) const
    {
        return screen->findChild<T *>(QStringLiteral("auditLogs.") + name);
    }
    QPushButton *button(const char *name) const { return part<QPushButton>(QLatin1String(name)); }
    ChoiceList *userChoice() const { return part<ChoiceList>(QStringLiteral("user")); }
    QString text(const QString &name) const { return part<QLabel>(name)->text(); }
    // Looks at visibility alone and cannot tell which page is shown. After a click, follow it with
    // a wait on the page label or on the requests. When it times out, the failure is recorded but
    // the return leaves just this helper, and the calling test goes on.
    void waitForPage() const { QTRY_VERIFY(part(QStringLiteral("total"))->isVisible()); }
    void waitForUsers() const { QTRY_VERIFY(userChoice()->isEnabled()); }
    // Each item reads "METHOD target". The users request is left out, since its place among the
    // page requests is not fixed.
    QList<QByteArray> pageRequests() const
    {
        QList<QByteArray> out;
        for (const QByteArray &t : env.server->targets())
            if (t.contains("/audit-logs")) out << t;
        return out;
    }
    QStringList choiceLabels() const
    {
        QStringList out;
        for (int i = 0; i < userChoice()->count(); ++i)
            out << userChoice()->itemText(i);
        return out;
    }
    // Picks an entry as a user would: the signal is emitted by hand after the index is set. The
    // label must match in full, or findText gives -1 and nothing is selected. The list has to be
    // filled first, so call waitForUsers() before.
    void choose(const QString &label) const
    {
        ChoiceList *choice = userChoice();
        choice->setCurrentIndex(choice->findText(label));
        emit choice->activated(choice->currentIndex());
    }
    // A missing label gives a marker instead of null, so a test can demand that a line is absent
    // and tell that apart from a line that is empty.
    QString entryText(int row, const char *part) const
    {
        auto *label =
            screen->findChild<QLabel *>(QStringLiteral("auditLogs.entry%1.").arg(row) + QLatin1String(part));
        return label ? label->text() : QStringLiteral("<absent>");
    }
    QDialog *userDialog() const { return stack.findChild<QDialog *>(QStringLiteral("auditUserDialog")); }
};

// The expected text goes through the machine's own time zone, so the tests hold anywhere: 14:07
// UTC on 5 March becomes "05/03/2025 15:07" in Brussels and "05/03/2025 14:07" in London.
QString local(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate)
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Every test builds its own Fixture, so no request, filter or setting carries over.
class TestAuditLogsScreen : public QObject
{
    Q_OBJECT
private slots:
    // Walks 1, 2, 3, back to 2, then refreshes: five requests in all. 120 entries by 50 make 2.4
    // pages, rounded up to 3. Each click waits for the label of the page before it, as the next
    // click counts from the page shown.
    void pagesForwardAndBack()
    {
        Fixture f;
        QCOMPARE(f.screen->title(), QStringLiteral("Journal d’activité"));
        f.waitForPage();
        QCOMPARE(f.pageRequests(), QList<QByteArray>{"GET /audit-logs?page=1&limit=50"});
        QVERIFY(f.env.server->targets().contains("GET /users"));
        QCOMPARE(f.text(QStringLiteral("total")), QStringLiteral("120 événements"));
        QCOMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("1 / 3"));
        QVERIFY(!f.button("previous")->isEnabled());
        QVERIFY(f.button("next")->isEnabled());
        QCOMPARE(f.button("previous")->text(), QStringLiteral("Page précédente"));
        QCOMPARE(f.button("next")->text(), QStringLiteral("Page suivante"));
        // Nine is the length of the served array, not the page limit or the total.
        QCOMPARE(f.screen->rows().size(), 9);

        QTest::mouseClick(f.button("next"), Qt::LeftButton);
        f.waitForPage();
        QTRY_COMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("2 / 3"));
        QVERIFY(f.button("previous")->isEnabled());
        QVERIFY(f.button("next")->isEnabled());
        QTest::mouseClick(f.button("next"), Qt::LeftButton);
        QTRY_COMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("3 / 3"));
        QVERIFY(!f.button("next")->isEnabled());
        QTest::mouseClick(f.button("previous"), Qt::LeftButton);
        QTRY_COMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("2 / 3"));
        // "Actualiser" asks for the page shown again.
        f.screen->findChild<QAction *>(QStringLiteral("auditLogs.refresh"))->trigger();
        // The label already reads "2 / 3" and would not change on a refresh, so the fifth request
        // is what shows that one took place.
        QTRY_COMPARE(f.pageRequests().size(), 5);
        QCOMPARE(f.pageRequests(),
                 (QList<QByteArray>{"GET /audit-logs?page=1&limit=50", "GET /audit-logs?page=2&limit=50",
                                    "GET /audit-logs?page=3&limit=50", "GET /audit-logs?page=2&limit=50",
                                    "GET /audit-logs?page=2&limit=50"}));
    }

    // The count is rounded up and is at least one. 101 without a limit gives 3 pages by 50. 41 by
    // the server's 20 also gives 3, where the 50 the screen asks for would give 1, so that row
    // proves the limit in the answer is the one used.
    void pageCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("limit"); // -1: the answer has none
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("nextEnabled");
        QTest::newRow("120 by 50") << 120 << 50 << "1 / 3" << true;
        QTest::newRow("nothing is one page") << 0 << 50 << "1 / 1" << false;
        QTest::newRow("no limit counts by 50") << 101 << -1 << "1 / 3" << true;
        QTest::newRow("exactly one page") << 50 << 50 << "1 / 1" << false;
        QTest::newRow("the server's limit") << 41 << 20 << "1 / 3" << true;
    }
    void pageCount()
    {
        QFETCH(int, total);
        QFETCH(int, limit);
        QFETCH(QString, label);
        QFETCH(bool, nextEnabled);
        Fixture f([&](Log &log) {
            log.total = total;
            // Qt Test columns hold plain ints here, so -1 stands in for "no limit" and is turned
            // back into an empty optional.
            log.limit = limit < 0 ? std::nullopt : std::optional<int>(limit);
        });
        f.waitForPage();
        QCOMPARE(f.text(QStringLiteral("pageLabel")), label);
        QCOMPARE(f.text(QStringLiteral("total")), QString::number(total) + QStringLiteral(" événements"));
        QVERIFY(!f.button("previous")->isEnabled());
        QCOMPARE(f.button("next")->isEnabled(), nextEnabled);
    }

    // Moves to page 2 before choosing a user, otherwise a filter that kept the current page would
    // pass unnoticed.
    void filteringOnAUserStartsAgainFromPageOne()
    {
        Fixture f;
        f.waitForUsers();
        // Users with an id, by name and first name; the first entry means everybody.
        QCOMPARE(f.choiceLabels(), (QStringList{"Tous les utilisateurs", "admin@studio.be [Admin]",
                                                "DUPONT anne (anne@studio.be) [Client]",
                                                "MOREAU Julien (julien@studio.be) [Coach]"}));
        QVERIFY(!f.part(QStringLiteral("clearUser"))->isVisible());
        f.waitForPage();
        QTest::mouseClick(f.button("next"), Qt::LeftButton);
        QTRY_COMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("2 / 3"));

        // Counts below start from here: page 1 and page 2 of the filtered log make the two
        // requests expected after the repeated choice.
        f.env.server->clearRequests();
        f.choose(QStringLiteral("MOREAU Julien (julien@studio.be) [Coach]"));
        QTRY_COMPARE(f.pageRequests(), QList<QByteArray>{"GET /audit-logs?page=1&limit=50&actorUserId=7"});
        f.waitForPage();
        QCOMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("1 / 3"));
        QCOMPARE(f.screen->userFilter(), std::optional<int>(7));
        auto *clear = f.part<QToolButton>(QStringLiteral("clearUser"));
        QVERIFY(clear->isVisible());
        QCOMPARE(clear->toolTip(), QStringLiteral("Tous les utilisateurs"));

        // The filter stays on the next page.
        QTest::mouseClick(f.button("next"), Qt::LeftButton);
        QTRY_COMPARE(f.pageRequests().last(), QByteArray("GET /audit-logs?page=2&limit=50&actorUserId=7"));
        f.waitForPage();
        // The same user again asks nothing.
        f.choose(QStringLiteral("MOREAU Julien (julien@studio.be) [Coach]"));
        // Nothing can be waited for when nothing should happen, so a wrong request gets a little
        // time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(f.pageRequests().size(), 2);

        QTest::mouseClick(clear, Qt::LeftButton);
        QTRY_COMPARE(f.pageRequests().last(), QByteArray("GET /audit-logs?page=1&limit=50"));
        f.waitForPage();
        QVERIFY(!clear->isVisible());
        // The clear button has to bring the choice back to its first entry as well, not just drop
        // the filter from the request.
        QCOMPARE(f.userChoice()->currentText(), QStringLiteral("Tous les utilisateurs"));
    }

    void emptyPages_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("text");
        QTest::newRow("everybody") << false << "Aucune activité enregistrée";
        QTest::newRow("one user") << true << "Aucune activité enregistrée pour cet utilisateur";
    }
    // The served array has two members, a number and a string, yet must give the empty state: what
    // counts is the entries that could be read.
    void emptyPages()
    {
        QFETCH(bool, filtered);
        QFETCH(QString, text);
        Fixture f([](Log &log) {
            log.items = "[1,\"x\"]"; // no object: no entry
            log.total = 0;
        });
        f.waitForUsers();
        // The choice is filled by the users answer, so the pick has to come after waitForUsers().
        // The second page request then shows that the filter was taken up.
        if (filtered) {
            f.choose(QStringLiteral("DUPONT anne (anne@studio.be) [Client]"));
            QTRY_COMPARE(f.pageRequests().size(), 2);
        }
        f.waitForPage();
        auto *empty = f.part<EmptyState>(QStringLiteral("empty"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->text(), text);
        QCOMPARE(f.text(QStringLiteral("pageLabel")), QStringLiteral("1 / 1"));
        QVERIFY(!f.button("previous")->isEnabled());
        QVERIFY(!f.button("next")->isEnabled());
    }

    // Rows follow the order of Entries. Both answers are awaited because row 0 carries nothing but
    // an id for its actor, and its name comes from the users list.
    void entriesReadAsTheyCame()
    {
        Fixture f;
        f.waitForUsers();
        f.waitForPage();
        // A known user is named from the users list, the entry's e-mail and role first.
        QCOMPARE(f.entryText(0, "title"), QStringLiteral("Modification · cours #42"));
        QCOMPARE(f.entryText(0, "subtitle"), QStringLiteral("Julien Moreau (julien@studio.be) (Coach)\n") +
                                                 local("2025-03-05T14:07:00Z"));
        // Nothing of him but his id; a date that does not read is shown as it came.
        QCOMPARE(f.entryText(1, "title"), QStringLiteral("UNKNOWN · application"));
        QCOMPARE(f.entryText(1, "subtitle"), QStringLiteral("Utilisateur #12\npas une date"));
        QCOMPARE(f.entryText(2, "title"), QStringLiteral("Connexion · auth"));
        QCOMPARE(f.entryText(2, "subtitle"),
                 QStringLiteral("Léa Martin (x@y.be) (Client)\n") + local("2025-03-05T08:00:00Z"));
        // The entity's id comes as the string "5" here and as the number 42 in row 0; both must
        // read the same way.
        QCOMPARE(f.entryText(3, "title"), QStringLiteral("Suppression · salles #5"));
        // Neither actor nor date was sent: the line break stays, with nothing after it.
        QCOMPARE(f.entryText(3, "subtitle"), QStringLiteral("Utilisateur inconnu\n"));

        const QStringList titles{"Création · application", "Consultation · application",
                                 "Échec de requête · application", "Connexion refusée · application",
                                 "EXPORT · application"};
        // These titles belong to rows 4 to 8, the entries with an action and no entity, which is
        // why "application" stands in each.
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(f.entryText(4 + i, "title"), titles[i]);
        // One icon per row, from row 0. The entry without an action and the unknown EXPORT share
        // the eye with READ.
        const QStringList icons{"edit", "eye",     "login",   "delete", "add-circle",
                                "eye",  "warning", "warning", "eye"};
        for (int i = 0; i < icons.size(); ++i)
            QCOMPARE(f.screen->findChild<QLabel *>(QStringLiteral("auditLogs.entry%1.icon").arg(i))
                         ->property("icon")
                         .toString(),
                     icons[i]);
    }

    // Works on row 0, which has every kind of change, then on row 3, which has none and lacks
    // status, path and address.
    void anEntryOpensOnWhatChanged()
    {
        Fixture f;
        f.waitForPage();
        AuditEntryRow *row = f.screen->rows().at(0);
        auto *details = row->findChild<QWidget *>(QStringLiteral("auditLogs.entry0.details"));
        QVERIFY(!details->isVisible());
        // A click anywhere on the card opens it; the chevron closes it.
        QTest::mouseClick(f.screen->findChild<QLabel *>(QStringLiteral("auditLogs.entry0.title")),
                          Qt::LeftButton);
        QTRY_VERIFY(details->isVisible());
        QCOMPARE(f.entryText(0, "request"), QStringLiteral("PUT /cours/42  ·  HTTP 200"));
        QCOMPARE(f.entryText(0, "ip"), QStringLiteral("IP : 10.0.0.1"));
        // A member that is no {from, to} object is skipped.
        QCOMPARE(f.entryText(0, "change0"), QStringLiteral("nom : Yoga → Yoga doux"));
        // "note" was skipped without using up a number, so "salle" is change1. Changes stay in the
        // order they were sent; sorting by key would put "actif" first. A null "from" gives a
        // dash, as does the one missing from "actif" below, and an object is shown as compact
        // JSON.
        QCOMPARE(f.entryText(0, "change1"), QStringLiteral("salle : — → {\"id\":2,\"nom\":\"Lune\"}"));
        QCOMPARE(f.entryText(0, "change2"), QStringLiteral("places : 10 → 12.5"));
        QCOMPARE(f.entryText(0, "change3"), QStringLiteral("actif : — → false"));
        QCOMPARE(f.entryText(0, "change4"), QStringLiteral("<absent>"));
        QCOMPARE(f.entryText(0, "noChanges"), QStringLiteral("<absent>"));
        auto *toggle = row->findChild<QToolButton *>(QStringLiteral("auditLogs.entry0.toggle"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Masquer les détails"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!details->isVisible());

        // No status: a dash; no change: said so; no address: no line.
        QTest::mouseClick(f.screen->rows().at(3)->findChild<QToolButton *>(), Qt::LeftButton);
        // The three spaces are what an empty path leaves: one after the method and two before the
        // dot, the same as in "PUT /cours/42  ·".
        QCOMPARE(f.entryText(3, "request"), QStringLiteral("DELETE   ·  HTTP —"));
        QCOMPARE(f.entryText(3, "noChanges"), QStringLiteral("Aucun champ modifié."));
        QCOMPARE(f.entryText(3, "ip"), QStringLiteral("<absent>"));
    }

    // The users list loads apart from the log, so a failed page must leave the filter usable.
    void aFailedPageSaysWhyAndRefreshRetries()
    {
        Fixture f([](Log &log) { log.status = 500; });
        auto *error = f.part<ErrorState>(QStringLiteral("error"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(),
                 QStringLiteral("Erreur de chargement : Exception: Impossible de charger le journal (500)"));
        QVERIFY(!f.part(QStringLiteral("total"))->isVisible());
        f.waitForUsers();
        QVERIFY(f.button("searchUser")->isEnabled());

        // The handler reads this field on the next request, so the same screen can recover without
        // being rebuilt.
        f.log.status = 200;
        f.screen->findChild<QAction *>(QStringLiteral("auditLogs.refresh"))->trigger();
        f.waitForPage();
        QVERIFY(!error->isVisible());
        QCOMPARE(f.screen->rows().size(), 9);
    }

    // A failed users request still enables the choice, with the entry for everybody alone. Row 0
    // then falls back to the bare id, where the full list would give "Julien Moreau".
    void withoutUsersTheEntriesNameThemselves()
    {
        Fixture f([](Log &log) { log.usersStatus = 500; });
        f.waitForUsers();
        QCOMPARE(f.choiceLabels(), QStringList{"Tous les utilisateurs"});
        f.waitForPage();
        QCOMPARE(f.entryText(0, "subtitle"),
                 QStringLiteral("Utilisateur #7\n") + local("2025-03-05T14:07:00Z"));
    }

    // The delay of 600 ms stays under the 1500 ms request bound set by TestEnv, so the first
    // answer is late but does not fail by timeout.
    void theLatestRequestWins()
    {
        // The first page is slow; a filter chosen meanwhile is what shows.
        Fixture f([](Log &log) { log.firstDelayMs = 600; });
        f.waitForUsers();
        f.log.items = R"([{"action":"READ","entity":"filtre"}])";
        f.choose(QStringLiteral("DUPONT anne (anne@studio.be) [Client]"));
        QTRY_COMPARE(f.pageRequests().size(), 2);
        // Reached once the second answer is put together, possibly before the screen has it, hence
        // the wait for the page that follows.
        QTRY_COMPARE(f.log.served, 2);
        f.waitForPage();
        QCOMPARE(f.entryText(0, "title"), QStringLiteral("Consultation · filtre"));
        // The slow answer arrives after, and changes nothing.
        QTest::qWait(800);
        // The wait of 800 ms outlasts the delay of 600. Had the late answer been used, there would
        // be nine rows here instead of one.
        QCOMPARE(f.screen->rows().size(), 1);
        QCOMPARE(f.entryText(0, "title"), QStringLiteral("Consultation · filtre"));
    }

    // Goes through the dialog three times: pick a user, close without a choice, pick everybody.
    // Each time the request count or the last request shows what the dialog led to.
    void theSearchDialogSetsAndClearsTheFilter()
    {
        Fixture f;
        f.waitForUsers();
        f.waitForPage();
        const auto open = [&f]() -> QDialog * {
            QTest::mouseClick(f.button("searchUser"), Qt::LeftButton);
            QDialog *dialog = nullptr;
            // QTRY_VERIFY leaves with a bare `return;` on failure, which does not compile in a
            // lambda that returns a pointer, so it sits in an inner one that returns nothing.
            // After a timeout the outer lambda still returns, perhaps with null.
            [&] { QTRY_VERIFY((dialog = f.userDialog()) && dialog->isVisible()); }();
            return dialog;
        };
        QDialog *dialog = open();
        QCOMPARE(f.button("searchUser")->text(), QStringLiteral("Rechercher un utilisateur"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Filtrer par utilisateur"));
        QCOMPARE(dialog->size(), QSize(480, 400));
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("auditUserDialog.list"));
        auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("auditUserDialog.search"));
        auto *none = dialog->findChild<QLabel *>(QStringLiteral("auditUserDialog.none"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Rechercher (nom, prénom, email)"));
        // Filtering hides rows rather than removing them, so hidden ones are skipped here and
        // indexes stay the same. The first row is read by its text, the users by their accessible
        // text. `list` is captured by value: this keeps pointing at the first dialog's list and
        // must not be used once that dialog is gone.
        const auto visibleRows = [list] {
            QStringList out;
            for (int i = 0; i < list->count(); ++i)
                if (!list->item(i)->isHidden())
                    out << (i == 0 ? list->item(i)->text()
                                   : list->item(i)->data(Qt::AccessibleTextRole).toString());
            return out;
        };
        QCOMPARE(visibleRows(),
                 (QStringList{"Tous les utilisateurs", "admin@studio.be", "anne Dupont", "Julien Moreau"}));
        QCOMPARE(list->currentRow(), 0);
        // The match covers the role, and ignores case and the spaces around the words.
        QTest::keyClicks(search, QStringLiteral(" COACH "));
        QCOMPARE(visibleRows(), (QStringList{"Tous les utilisateurs", "Julien Moreau"}));
        QVERIFY(!none->isVisible());
        search->clear();
        // Last name first must match too, although the row itself reads "anne Dupont".
        QTest::keyClicks(search, QStringLiteral("dupont a"));
        QCOMPARE(visibleRows(), (QStringList{"Tous les utilisateurs", "anne Dupont"}));
        search->clear();
        QTest::keyClicks(search, QStringLiteral("zzz"));
        // The row for everybody is not subject to the search, so it remains even when the notice
        // below says no user was found.
        QCOMPARE(visibleRows(), QStringList{"Tous les utilisateurs"});
        QVERIFY(none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("Aucun utilisateur trouvé"));
        search->clear();

        f.env.server->clearRequests();
        // Row 3 by the order checked above: everybody, admin, anne, Julien. The search was cleared
        // first, since a hidden row could not be clicked.
        QListWidgetItem *julien = list->item(3);
        // An item view takes its clicks on the viewport, and visualItemRect gives coordinates
        // relative to it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(julien).center());
        // Waits until the dialog can no longer be found under the stack. Pointers into it are
        // finished with from here on, which is why dialog and list are looked up again after each
        // open().
        QTRY_VERIFY(!f.userDialog());
        QTRY_COMPARE(f.pageRequests(), QList<QByteArray>{"GET /audit-logs?page=1&limit=50&actorUserId=7"});
        QCOMPARE(f.userChoice()->currentText(), QStringLiteral("MOREAU Julien (julien@studio.be) [Coach]"));
        f.waitForPage();

        // "Fermer" changes nothing; the current filter is shown selected.
        dialog = open();
        list = dialog->findChild<QListWidget *>(QStringLiteral("auditUserDialog.list"));
        QCOMPARE(list->currentRow(), 3);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("auditUserDialog.close")),
                          Qt::LeftButton);
        QTRY_VERIFY(!f.userDialog());
        QTest::qWait(50);
        // The one request is the filtered page from the first pick; closing the dialog must not
        // add another.
        QCOMPARE(f.pageRequests().size(), 1);
        QCOMPARE(f.screen->userFilter(), std::optional<int>(7));

        // "Tous les utilisateurs" clears it.
        dialog = open();
        list = dialog->findChild<QListWidget *>(QStringLiteral("auditUserDialog.list"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_COMPARE(f.pageRequests().last(), QByteArray("GET /audit-logs?page=1&limit=50"));
        QCOMPARE(f.screen->userFilter(), std::nullopt);
    }

    // Sixty users are enough to make an unbounded popup taller than the limit checked at the end.
    void theUserListIsHeldWhileItLoadsAndStaysShort()
    {
        Fixture f([](Log &log) {
            QByteArrayList many;
            for (int i = 1; i <= 60; ++i)
                many << QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"nom":"N)" +
                            QByteArray::number(i) + R"(","email":"u@x.be","typeuser":"Client"})";
            log.users = '[' + many.join(',') + ']';
        });
        // Checked straight after construction, before the test waits on anything, so the users
        // answer has not been handled yet.
        QVERIFY(!f.userChoice()->isEnabled());
        QVERIFY(!f.button("searchUser")->isEnabled());
        f.waitForUsers();
        // Sixty users and the entry for everybody.
        QCOMPARE(f.userChoice()->count(), 61);
        QCOMPARE(f.userChoice()->accessibleName(), QStringLiteral("Filtrer par utilisateur"));
        f.userChoice()->showPopup();
        // The view lies inside a top-level window of its own, and it is the height of that window
        // that must stay bounded, not just that of the view.
        QWidget *popup = f.userChoice()->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->height() <= 350, qPrintable(QString::number(popup->height())));
        f.userChoice()->hidePopup();
    }
};

// Supplies main() with a full application, which widgets need. The class is declared in a source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAuditLogsScreen)
#include "tst_audit_logs_screen.moc"

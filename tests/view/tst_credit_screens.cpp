/*
 * Drives the credit purchase and credit history screens through their widgets, against an
 * in-process server whose answers come from a Studio value. Each test builds a fixture, which
 * signs a user in and shows a navigation stack, adjusts the studio, then opens the screen. Most
 * checks read back what a user would see or what the server received. The studio has to be
 * adjusted before the screen is opened, because the screen loads its data at that point. Screens
 * answer asynchronously, so waits come before checks that depend on a reply. The last tests reach
 * the same screens from the members list and the menus.
 */
#include "test_env.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "view/generic_menu.h"
#include "view/home_menus.h"
#include "view/people/members_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/kit_dialog.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

namespace {

using J = nlohmann::ordered_json;

// The entry without an id checks that such a type gets no row. The other three give the order
// Yoga, Boxe, Pilates, which differs from the alphabetical one, so sorting and server order can be
// told apart.
const QByteArray Types = R"([{"id":3,"nom":"Yoga","societeId":1},{"id":4,"nom":"Boxe","societeId":1},
                             {"nom":"Sans id","societeId":1},{"id":5,"nom":"Pilates","societeId":1}])";
// Yoga has two prices so that a choice list holds more than one, and price 11 has an empty name so
// that its label must be built from the number of courses.
const QByteArray Tarifs =
    R"([{"id":10,"nom":"Carte 10","societeId":1,"typeCoursId":3,"prix":80,"nombreCours":10},
        {"id":11,"nom":"","societeId":1,"typeCoursId":4,"prix":12.5,"nombreCours":1},
        {"id":12,"nom":"Carte 5","societeId":1,"typeCoursId":3,"prix":45,"nombreCours":5},
        {"id":13,"nom":"Mois","societeId":1,"typeCoursId":5,"prix":60,"nombreCours":8}])";
// A purchase, an invoiced purchase, a consumed credit, a movement without a
// type, one of no credits, and a second purchase.
const QByteArray Movements =
    R"([{"id":1,"societeId":1,"clientId":7,"typeCoursId":3,"tarifId":10,"quantite":10,"montant":45,
         "dateHeure":"2025-03-05T09:30:00","invoiced":false},
        {"id":2,"societeId":1,"clientId":7,"typeCoursId":4,"tarifId":11,"quantite":3,"montant":37.5,
         "dateHeure":"2025-03-05T09:30:00+02:00","invoiced":true},
        {"id":3,"societeId":1,"clientId":7,"typeCoursId":3,"coursId":20,"quantite":-1},
        {"id":4,"societeId":1,"clientId":7,"quantite":5,"montant":10},
        {"id":5,"societeId":1,"clientId":7,"typeCoursId":3,"quantite":0,"montant":0},
        {"id":6,"societeId":1,"clientId":7,"typeCoursId":3,"quantite":-1,"dateHeure":"2025-03-06T18:00:00"},
        {"id":8,"societeId":1,"clientId":7,"typeCoursId":5,"tarifId":13,"quantite":8,"montant":60}])";
// Covers movements 1 to 3 only. Movements 4, 5, 6 and 8 have no entry here and must still be
// listed, with no course text.
const QByteArray Ledger =
    R"([{"id":1,"societeId":1,"clientId":7,"quantite":10,"cours":null,"invoice":null},
        {"id":2,"societeId":1,"clientId":7,"quantite":3,"invoiced":true,"cours":null,
         "invoice":{"id":57,"jnl":"VEN","number":41}},
        {"id":3,"societeId":1,"clientId":7,"quantite":-1,"invoice":null,
         "cours":{"id":20,"nom":"Yoga du matin","dateCours":"2030-03-05","heureDebut":"09:00:00",
                  "salleId":2,"salleNom":"Salle A"}}])";

// The studio as the server sees it.
struct Studio
{
    QByteArray types = Types;
    QByteArray movements = Movements;
    QByteArray mine = R"([{"id":1,"nom":"Studio Nord"}])";
    int mineStatus = 200;
    int ledgerStatus = 200;
    // With {201, 400} the first purchase is accepted, the second refused, and the third and later
    // ones accepted again.
    QList<int> purchaseStatuses; // one per POST /decomptes, 201 once used up
    // Bodies are stored before the status is chosen, so refused purchases are counted here too;
    // the same holds for invoices. The ordered JSON type keeps the fields as they were sent, which
    // lets tests compare whole dumps.
    QList<J> purchases;
    QList<J> invoices;
    int invoiceStatus = 201;

    // Targets are matched whole, query string included, so a request for another company or
    // member, or with its parameters in another order, falls through to the 404 at the end.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray t = r.target;
        if (t == "/societes/mine") return FakeResponse::json(mineStatus, mineStatus == 200 ? mine : "{}");
        if (t == "/typecours?societeId=1") return FakeResponse::json(200, types);
        if (t == "/tarifs?societeId=1") return FakeResponse::json(200, Tarifs);
        if (t == "/decomptes?societeId=1&clientId=7") return FakeResponse::json(200, movements);
        if (t == "/decomptes/ledger?societeId=1&clientId=7")
            return FakeResponse::json(ledgerStatus, ledgerStatus == 200 ? Ledger : "{}");
        if (t == "/cours?societeId=1")
            return FakeResponse::json(200, R"([{"id":20,"nom":"Yoga du matin","societeId":1,"coachId":8},
                                               {"id":21,"nom":"Boxe","societeId":1,"coachId":99}])");
        // Names only, as a member gets the company's people.
        if (t == "/users?societeId=1")
            return FakeResponse::json(200, R"([{"id":8,"nom":"Dupont","prenom":"Anne","typeuser":"Coach"}])");
        if (t == "/users/7")
            return FakeResponse::json(200,
                                      R"({"id":7,"nom":"Membre","email":"membre@x.be","typeuser":"Client"})");
        // The method is checked here because this path also serves reads; those carry a query
        // string and were matched above.
        if (r.method == "POST" && t == "/decomptes") {
            purchases << J::parse(r.body.toStdString());
            const int status = purchaseStatuses.isEmpty() ? 201 : purchaseStatuses.takeFirst();
            return FakeResponse::json(
                status, status == 201 ? R"({"id":99,"societeId":1,"clientId":7,"quantite":1})" : "");
        }
        if (r.method == "POST" && t == "/invoices/from-decomptes") {
            invoices << J::parse(r.body.toStdString());
            // The refusal carries a JSON message because the history screen shows the body of the
            // answer in its notice.
            return invoiceStatus == 201 ? FakeResponse::json(201, R"({"headId":57,"number":41})")
                                        : FakeResponse::json(invoiceStatus, R"({"message":"déjà facturé"})");
        }
        return FakeResponse::json(404, "{}");
    }
};

// The default id 7 is the client the studio has movements for. Other ids serve the access tests,
// where the screen must refuse before it reads any movement.
UserDto member(int id = 7)
{
    UserDto u;
    u.id = id;
    u.nom = QStringLiteral("Membre");
    u.email = QStringLiteral("membre@x.be");
    u.typeuser = QStringLiteral("Client");
    return u;
}

// The handler keeps a pointer to this object, so a fixture must stay where it was built and must
// not be copied or moved.
struct Fixture
{
    // Declared first and therefore destroyed last: the server is still there while the stack and
    // its screens are torn down.
    TestEnv env;
    Studio studio;
    NavigationStack stack;
    Screen *home = new Screen(QStringLiteral("Accueil"));

    // The session and the handler are in place before any screen is shown, so the first request
    // already finds its answer.
    explicit Fixture(const QString &role, int userId = 5)
    {
        env.signIn(userId, role);
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1200, 760);
        stack.show(home);
        // Qualified because the stack's own show, which takes a screen, hides the one from
        // QWidget. Without a shown window the isVisible checks would fail.
        stack.QWidget::show();
    }
    QStringList notices() const { return stack.notices()->history(); }
    // Counts over the whole life of the fixture, so a second save adds to the first. The
    // comparison yields a bool that is added as 0 or 1.
    int posts(const QByteArray &target) const
    {
        int n = 0;
        for (const RecordedRequest &r : env.server->requests())
            n += r.method == "POST" && r.target == target;
        return n;
    }
};

// The result and the closed flag are copied here when the screen finishes, so tests read them from
// the fixture and need not touch a screen that may be gone.
struct PurchaseFixture : Fixture
{
    PurchaseCreditsScreen *screen = nullptr;
    QVariant result;
    bool closed = false;

    explicit PurchaseFixture(const QString &role = QStringLiteral("Admin")) : Fixture(role) {}
    // Set studio fields before calling this: the types, prices and movements are requested while
    // the screen opens.
    void open()
    {
        screen = new PurchaseCreditsScreen(1, member());
        // Connected before the push, so no early finish is missed. The screen is also the context
        // object, which ends the connection with it.
        QObject::connect(screen, &Screen::finished, screen, [this](const QVariant &r) {
            result = r;
            closed = true;
        });
        stack.push(screen);
        // Waits for the loading to end, since the rows exist only once the types are known. On a
        // timeout this returns from open() only, and the test itself goes on.
        QTRY_VERIFY(!screen->isBusy());
    }
    template <typename W> W *child(const QString &name) const
    {
        W *w = screen->findChild<W *>(name);
        // Logs the missing name first, because callers use the pointer without a check and the log
        // then tells which widget was absent.
        if (!w) qWarning() << "no widget" << name;
        return w;
    }
    QAction *action(const char *key) const { return child<QAction>(QStringLiteral("purchase.") + key); }
    void choose(int type, int entry) // entry 0 is "—"
    {
        auto *c = child<ChoiceList>(QStringLiteral("purchase.tarif.%1").arg(type));
        // Setting the index in code does not count as a user's pick, so activated is emitted by
        // hand to make the screen react as it would to a real choice.
        c->setCurrentIndex(entry);
        emit c->activated(entry);
    }
    void type(const char *field, int typeId, const QString &text)
    {
        auto *e = child<QLineEdit>(QStringLiteral("purchase.%1.%2").arg(field).arg(typeId));
        // Selecting everything makes the keys replace the present text. Without it, typing 2 into
        // a field holding 0 would leave both digits.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Tries an input field first and then a label, so that one helper reads both what was typed
    // and what the screen computed.
    QString text(const char *name, int typeId) const
    {
        const QString n = QStringLiteral("purchase.%1.%2").arg(name).arg(typeId);
        if (auto *e = screen->findChild<QLineEdit *>(n)) return e->text();
        return child<QLabel>(n)->text();
    }
    QString total() const { return child<QLabel>(QStringLiteral("purchase.total"))->text(); }
};

struct HistoryFixture : Fixture
{
    MemberDecomptesHistoryScreen *screen = nullptr;
    std::optional<InvoiceParams> params = InvoiceParams{QStringLiteral("VEN"), 41, std::nullopt};
    int dialogs = 0;

    explicit HistoryFixture(const QString &role = QStringLiteral("Admin"), int userId = 5)
        : Fixture(role, userId)
    {}
    // Unlike the purchase fixture this does not wait, because a screen that refuses access closes
    // without ever showing rows. Tests that expect a list call waitForRows() next.
    void open(bool invoicing = true, int memberId = 7)
    {
        InvoiceParamsDialogFactory factory;
        // Left empty, the factory tells the screen that there is no invoice dialog, and it then
        // offers no invoicing at all.
        if (invoicing)
            factory = [this](QWidget *, int societeId) -> QCoro::Task<std::optional<InvoiceParams>> {
                ++dialogs;
                // A wrong company gets the answer of a cancelled dialog, so the invoice a test
                // waits for would never be sent.
                if (societeId != 1) co_return std::nullopt;
                co_return params;
            };
        screen = new MemberDecomptesHistoryScreen(1, member(memberId), factory);
        stack.push(screen);
    }
    void waitForRows() { QTRY_COMPARE(model()->state(), ListModelBase::State::Rows); }
    ListModel<DecompteLedgerEntry> *model() const { return screen->model(); }
    // Looks only at visible rows, so it gives -1 for a movement the search has filtered out. The
    // row must be looked up again after each change of the list.
    int rowOf(int id) const
    {
        for (int r = 0; r < model()->visibleCount(); ++r)
            if (model()->rowAt(r).movement.id == id) return r;
        return -1;
    }
    QString cell(int id, const QString &column) const
    {
        return model()->data(model()->index(rowOf(id), model()->columnOf(column))).toString();
    }
    // Aims a real mouse click at the place where the table draws the action, so hit testing is
    // covered as well as the handler.
    void click(int id, const char *action)
    {
        DataTable *t = screen->table();
        const QRect rect = t->actionRect(rowOf(id), QString::fromLatin1(action));
        // An action that is not offered has no rectangle; stopping here names it instead of
        // clicking at a meaningless point.
        QVERIFY2(!rect.isEmpty(), action);
        QTest::mouseClick(t->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Null when the screen has no such action, which differs from an action that exists but is
    // hidden. Tests rely on both cases.
    QAction *create() const { return screen->findChild<QAction *>(QStringLiteral("decomptes.create")); }
    // The movements offering a box, in the list's order.
    QList<int> boxes() const
    {
        QList<int> out;
        // A chosen row offers "unselect" in place of "select", so both are asked for and a row
        // counts whether or not it is ticked.
        for (int r = 0; r < model()->visibleCount(); ++r)
            if (model()->actionOffered(r, QStringLiteral("select")) ||
                model()->actionOffered(r, QStringLiteral("unselect")))
                out << *model()->rowAt(r).movement.id;
        return out;
    }
};

} // namespace

class TestCreditScreens : public QObject
{
    Q_OBJECT
private slots:
    // Packs of two course types: one movement per type, in the order of the
    // types whatever the table's sort, with the credits and the amount.
    void purchaseOfTwoTypesPostsOneMovementPerType()
    {
        PurchaseFixture f;
        f.open();
        QCOMPARE(f.child<QLabel>(QStringLiteral("purchase.client"))->text(),
                 QStringLiteral("Client: membre@x.be"));
        // Save is available before anything is chosen; an empty purchase is refused when saving,
        // not by disabling the button.
        QVERIFY(f.action("save")->isEnabled());
        // The type without id has no row; prices are offered per type.
        QVERIFY(!f.screen->findChild<ChoiceList *>(QStringLiteral("purchase.tarif.0")));
        auto *yoga = f.child<ChoiceList>(QStringLiteral("purchase.tarif.3"));
        // The empty choice plus the two Yoga prices, 10 and 12.
        QCOMPARE(yoga->count(), 3);
        QCOMPARE(yoga->itemText(0), QStringLiteral("—"));
        QCOMPARE(yoga->itemText(1), QStringLiteral("Carte 10 • 80.00 €"));
        QCOMPARE(f.child<ChoiceList>(QStringLiteral("purchase.tarif.4"))->itemText(1),
                 QStringLiteral("1 cours • 12.50 €"));
        // The number of packs can be typed only once a price is chosen.
        QVERIFY(!f.child<QLineEdit>(QStringLiteral("purchase.quantite.3"))->isEnabled());

        f.choose(3, 1);
        QCOMPARE(f.text("prix", 3), QStringLiteral("80.00"));
        QVERIFY(f.child<QLineEdit>(QStringLiteral("purchase.quantite.3"))->isEnabled());
        // The field counts packs, not credits: 2 packs of 10 courses make 20 credits, and 2 x
        // 80.00 makes 160.00.
        f.type("quantite", 3, QStringLiteral("2"));
        QCOMPARE(f.text("help", 3), QStringLiteral("x 10 cours = 20 crédits"));
        QCOMPARE(f.text("lineTotal", 3), QStringLiteral("160.00"));
        f.choose(4, 1);
        // The proposed 12.50 can be overwritten, and a comma is read as the decimal sign: 2 x 75.5
        // = 151.00. With Yoga's 160.00 the total is 311.00.
        f.type("prix", 4, QStringLiteral("75,5"));
        f.type("quantite", 4, QStringLiteral("2"));
        QCOMPARE(f.text("lineTotal", 4), QStringLiteral("151.00"));
        QCOMPARE(f.total(), QStringLiteral("Total: 311.00 €"));
        // Boxe first on screen: the lines still go in the order of the types.
        QTest::mouseClick(f.child<QToolButton>(QStringLiteral("purchase.sort.type")), Qt::LeftButton);

        f.action("save")->trigger();
        // The screen closes only after the last line is accepted, so both bodies have been
        // received from here on.
        QTRY_VERIFY(f.closed);
        QCOMPARE(f.result, QVariant(true));
        QCOMPARE(f.notices().last(), QStringLiteral("Achat(s) enregistrés"));
        QCOMPARE(f.studio.purchases.size(), 2);
        // "quantite" holds credits, not packs, and "montant" the line total. The dump also fixes
        // the order of the fields and the amount's form as a decimal number.
        QCOMPARE(
            f.studio.purchases[0].dump(),
            R"({"societeId":1,"clientId":7,"typeCoursId":3,"tarifId":10,"quantite":20,"montant":160.0})");
        QCOMPARE(f.studio.purchases[1].dump(),
                 R"({"societeId":1,"clientId":7,"typeCoursId":4,"tarifId":11,"quantite":2,"montant":151.0})");
    }

    // Choosing "—" or "Remettre à zéro" drops the price and the packs.
    void clearingAPriceEmptiesItsLine()
    {
        PurchaseFixture f;
        f.open();
        f.choose(3, 2);
        f.type("quantite", 3, QStringLiteral("3"));
        QCOMPARE(f.text("help", 3), QStringLiteral("x 5 cours = 15 crédits"));
        f.choose(5, 1);
        f.type("quantite", 5, QStringLiteral("1"));
        // 3 x 45 for Yoga and 1 x 60 for Pilates.
        QCOMPARE(f.total(), QStringLiteral("Total: 195.00 €"));
        f.choose(3, 0);
        // The packs go back to 0 while the price becomes blank, since no price is chosen any more.
        QCOMPARE(f.text("quantite", 3), QStringLiteral("0"));
        QCOMPARE(f.text("prix", 3), QString());
        QCOMPARE(f.total(), QStringLiteral("Total: 60.00 €"));
        f.action("reset")->trigger();
        QCOMPARE(f.text("quantite", 5), QStringLiteral("0"));
        QCOMPARE(f.child<ChoiceList>(QStringLiteral("purchase.tarif.5"))->currentIndex(), 0);
        QCOMPARE(f.total(), QStringLiteral("Total: 0.00 €"));
        // The filter hides rows, not what was chosen in them.
        f.child<SearchCard>(QStringLiteral("purchase.filter"))->setText(QStringLiteral(" BOX "));
        // " BOX " finds Boxe: the filter ignores outer spaces and case and accepts part of a name.
        QVERIFY(f.child<QLabel>(QStringLiteral("purchase.type.4"))->isVisible());
        QVERIFY(!f.child<QLabel>(QStringLiteral("purchase.type.3"))->isVisible());
    }

    // "posts" is the number of purchases that may reach the server before the refusal.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("posts");
        QTest::newRow("nothing chosen") << "none"
                                        << "Aucune ligne sélectionnée" << 0;
        // The Yoga and Boxe lines are valid and come first, yet nothing may be posted: all lines
        // are checked before the first one is sent.
        QTest::newRow("negative price") << "negative"
                                        << "Prix invalide pour Pilates" << 0;
        QTest::newRow("unreadable price") << "unreadable"
                                          << "Prix invalide pour Pilates" << 0;
        QTest::newRow("not his company") << "other"
                                         << "Accès refusé pour cette société" << 0;
        // A company list that cannot be read refuses the sale, just as a list without the company
        // does.
        QTest::newRow("companies unreadable") << "mineFails"
                                              << "Impossible de vérifier l'accès: Exception: Erreur 500" << 0;
        // Yoga is accepted, Boxe gets the 400 and Pilates is never sent, which makes two posts.
        QTest::newRow("second line refused") << "refused"
                                             << "Échec achat (400)" << 2;
    }

    // A refused save sends nothing more, says why and keeps every value typed.
    void refusedSaves()
    {
        QFETCH(QString, setup);
        QFETCH(QString, notice);
        QFETCH(int, posts);
        PurchaseFixture f;
        if (setup == u"other") f.studio.mine = R"([{"id":2,"nom":"Studio Sud"}])";
        if (setup == u"mineFails") f.studio.mineStatus = 500;
        if (setup == u"refused") f.studio.purchaseStatuses = {201, 400};
        f.open();
        if (setup != u"none") {
            f.choose(3, 1);
            f.type("quantite", 3, QStringLiteral("1"));
            f.choose(4, 1);
            f.type("quantite", 4, QStringLiteral("2"));
            f.choose(5, 1);
            f.type("quantite", 5, QStringLiteral("1"));
            if (setup == u"negative") f.type("prix", 5, QStringLiteral("-1"));
            // The second character is the letter O, not a zero, so the text is not a number.
            if (setup == u"unreadable") f.type("prix", 5, QStringLiteral("6O"));
        }
        f.action("save")->trigger();
        QTRY_VERIFY(f.notices().contains(notice));
        // Save comes back once the attempt is over, so the count below cannot miss a post still
        // under way.
        QTRY_VERIFY(f.action("save")->isEnabled());
        QCOMPARE(f.posts("/decomptes"), posts);
        QVERIFY(!f.closed);
        if (setup == u"none") return;
        QCOMPARE(f.text("quantite", 4), QStringLiteral("2"));
        QCOMPARE(f.text("prix", 4), QStringLiteral("12.50"));
        if (setup == u"refused") {
            // Saving again sends every line again.
            f.action("save")->trigger();
            QTRY_VERIFY(f.closed);
            // Two posts from the first attempt and three from the second. The prepared statuses
            // are used up by then, so all three are accepted.
            QCOMPARE(f.posts("/decomptes"), 5);
        }
    }

    // A super-administrator is not checked against his companies.
    void superAdminSellsWithoutCompanyCheck()
    {
        PurchaseFixture f(QStringLiteral("SuperAdmin"));
        // With no company at all, anyone who is checked would be refused.
        f.studio.mine = "[]";
        f.open();
        f.choose(4, 1);
        f.type("quantite", 4, QStringLiteral("4"));
        f.action("save")->trigger();
        QTRY_VERIFY(f.closed);
        QCOMPARE(f.studio.purchases.size(), 1);
        QCOMPARE(f.studio.purchases[0]["quantite"].get<int>(), 4);
        // 4 packs of one course at 12.50 each.
        QCOMPARE(f.studio.purchases[0]["montant"].get<double>(), 50.0);
    }

    // The prices are still served here; it is the lack of types that leaves the screen without
    // rows and disables both actions.
    void withoutCourseTypesNothingCanBeSold()
    {
        PurchaseFixture f;
        f.studio.types = "[]";
        f.open();
        QVERIFY(f.child<QWidget>(QStringLiteral("purchase.noTypes"))->isVisible());
        QVERIFY(!f.action("save")->isEnabled());
        QVERIFY(!f.action("balances")->isEnabled());
        QCOMPARE(f.total(), QStringLiteral("Total: 0.00 €"));
    }

    void balances_data()
    {
        QTest::addColumn<QByteArray>("movements");
        QTest::addColumn<QStringList>("values"); // Yoga, Boxe, Pilates; empty: none
        // Yoga is 10 - 1 + 0 - 1 = 8, Boxe 3 and Pilates 8. Movement 4 has 5 credits but no type
        // and adds to none of them.
        QTest::newRow("typed and untyped") << Movements << QStringList{"8", "3", "8"};
        QTest::newRow("only untyped")
            << QByteArray(R"([{"id":4,"societeId":1,"clientId":7,"quantite":5}])") << QStringList{};
    }

    // Sums of "quantite" per course type; movements without a type count nowhere.
    void balances()
    {
        QFETCH(QByteArray, movements);
        QFETCH(QStringList, values);
        PurchaseFixture f;
        f.studio.movements = movements;
        f.open();
        f.action("balances")->trigger();
        KitDialog *dialog = nullptr;
        // The search is repeated inside the wait because the dialog appears only after the
        // trigger, and the pointer must be set by the attempt that succeeds.
        QTRY_VERIFY((dialog = f.screen->findChild<KitDialog *>(QStringLiteral("balances"))) &&
                    dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Soldes par type de cours"));
        if (values.isEmpty()) {
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("balances.none"))->text(),
                     QStringLiteral("Aucun solde disponible"));
        } else {
            QStringList shown;
            for (int id : {3, 4, 5})
                shown << dialog->findChild<QLabel *>(QStringLiteral("balances.value.%1").arg(id))->text();
            QCOMPARE(shown, values);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("balances.close")), Qt::LeftButton);
        // The closed dialog must also disappear from the screen's children, which can happen a
        // little later than the click.
        QTRY_VERIFY(!f.screen->findChild<KitDialog *>(QStringLiteral("balances")));
    }

    // The columns of the Part and the ledger's: the course a credit paid for
    // and the invoice a purchase went into.
    void historyShowsTheLedger()
    {
        HistoryFixture f;
        f.open();
        f.waitForRows();
        QCOMPARE(f.screen->title(), QStringLiteral("Historique décomptes — membre@x.be"));
        // Movements missing from the ledger are listed too.
        QCOMPARE(f.model()->visibleCount(), 7); // the server's order, all of them
        QCOMPARE(f.model()->rowAt(0).movement.id, 1);
        // A time without a zone is shown as written.
        QCOMPARE(f.cell(1, "Date"), QStringLiteral("2025-03-05 09:30"));
        QCOMPARE(f.cell(2, "Date"), QStringLiteral("2025-03-05 07:30")); // a zone shows UTC
        QCOMPARE(f.cell(3, "Date"), QStringLiteral("—"));
        // The unit price comes from the amount paid, 45 / 10 credits, and not from the price list,
        // where the same pack costs 80.00.
        QCOMPARE(f.cell(1, "PU"), QStringLiteral("4.50"));
        // No credits means no division, so a dash is shown. Movement 3 gets one as well, having no
        // amount.
        QCOMPARE(f.cell(5, "PU"), QStringLiteral("—"));
        QCOMPARE(f.cell(3, "PU"), QStringLiteral("—"));
        QCOMPARE(f.cell(1, "Tarif"), QStringLiteral("10 • 80.00 €"));
        QCOMPARE(f.cell(4, "Type"), QStringLiteral("-"));
        // The ledger does not name the coach: course 20 gives coachId 8, and the list of users
        // gives 8 as Anne Dupont.
        QCOMPARE(f.cell(3, "Coach"), QStringLiteral("Anne Dupont"));
        QCOMPARE(f.cell(1, "Coach"), QStringLiteral("-"));
        QCOMPARE(f.cell(3, "Cours"), QStringLiteral("Yoga du matin, 2030-03-05 09:00, Salle A"));
        // A consumed credit with no course attached shows a dash.
        QCOMPARE(f.cell(6, "Cours"), QStringLiteral("-"));
        // Shows the invoice's number, 41, and not its id, 57.
        QCOMPARE(f.cell(2, "Facture"), QStringLiteral("Facture #41"));
        QCOMPARE(f.cell(1, "Facture"), QString());
        QCOMPARE(f.screen->findChild<QLabel *>(QStringLiteral("decomptes.balances"))->text(),
                 QStringLiteral("Soldes : Yoga : 8 · Boxe : 3 · Pilates : 8"));

        // The search covers the text of the price column and drops outer spaces; 80.00 appears
        // only on movement 1.
        f.screen->searchCard()->setText(QStringLiteral(" 80.00 "));
        QTRY_COMPARE(f.model()->visibleCount(), 1);
        f.screen->searchCard()->setText(QStringLiteral("pilates"));
        QTRY_COMPARE(f.model()->visibleCount(), 1);
        QCOMPARE(f.model()->rowAt(0).movement.id, 8);
    }

    // Without the ledger (an older server) the movements still show.
    void historyWithoutLedgerStillLists()
    {
        HistoryFixture f;
        f.studio.ledgerStatus = 404;
        f.open();
        f.waitForRows();
        QCOMPARE(f.model()->visibleCount(), 7);
        // The movement's own "invoiced" flag is enough to say that it was invoiced, but the number
        // is known only from the ledger.
        QCOMPARE(f.cell(2, "Facture"), QStringLiteral("Facturé"));
        // Movement 3 does carry a course id, yet the course text is built from the ledger alone.
        QCOMPARE(f.cell(3, "Cours"), QStringLiteral("-"));
        QVERIFY(f.notices().contains(QStringLiteral("Cours et factures des décomptes indisponibles")));
    }

    // Only purchases not invoiced yet carry a box; the invoice takes them in
    // the order they were chosen.
    void selectedPurchasesBecomeAnInvoice()
    {
        HistoryFixture f;
        f.open();
        f.waitForRows();
        // Purchases not invoiced, typed or not; never a consumption, an empty
        // movement or an invoiced one.
        QCOMPARE(f.boxes(), (QList<int>{1, 4, 8}));
        QVERIFY(f.create()->isVisible());
        QVERIFY(!f.create()->isEnabled());
        QCOMPARE(f.create()->toolTip(), QStringLiteral("Sélectionnez des lignes"));
        // Row 8 is clicked before row 1 so that the order of choice differs from the order of the
        // list.
        f.click(8, "select");
        f.click(1, "select");
        QCOMPARE(f.screen->selection(), (std::vector<int>{8, 1}));
        QVERIFY(f.create()->isEnabled());
        // Unticking forgets the old place, and ticking again puts the movement at the end: {8, 1}
        // becomes {1, 8}.
        f.click(8, "unselect");
        f.click(8, "select");
        QCOMPARE(f.screen->selection(), (std::vector<int>{1, 8}));

        f.create()->trigger();
        QTRY_COMPARE(f.studio.invoices.size(), 1);
        // The ids keep the order of selection. The third dialog value is unset and leaves no field
        // in the body.
        QCOMPARE(f.studio.invoices[0].dump(),
                 R"({"societeId":1,"clientId":7,"decompteIds":[1,8],"jnl":"VEN","number":41})");
        // The notice uses the "headId" of the answer, 57, while the list shows the invoice number.
        QTRY_VERIFY(f.notices().contains(QStringLiteral("Facture #57 créée")));
        // Emptied once the invoice exists, so the same movements cannot be sent again by a second
        // trigger.
        QVERIFY(f.screen->selection().empty());
        QVERIFY(!f.create()->isEnabled());
        // Read again, so that what was just invoiced shows as such.
        QTRY_COMPARE(f.env.server->targets().count("GET /decomptes/ledger?societeId=1&clientId=7"), 2);
    }

    // Both ways an invoice can fail to be made: the server says no, or the user closes the dialog.
    void refusedInvoiceKeepsTheSelection()
    {
        HistoryFixture f;
        f.studio.invoiceStatus = 409;
        f.open();
        f.waitForRows();
        f.click(1, "select");
        f.create()->trigger();
        // The notice quotes the status and the body of the answer as received.
        QTRY_VERIFY(f.notices().contains(
            QStringLiteral("Echec création facture (409): {\"message\":\"déjà facturé\"}")));
        QCOMPARE(f.screen->selection(), (std::vector<int>{1}));
        // Closing the dialog without parameters sends nothing.
        f.params.reset();
        f.create()->trigger();
        // Waits for the second dialog to be asked for; otherwise the count below could be read
        // before anything had happened.
        QTRY_COMPARE(f.dialogs, 2);
        // Still the one refused request, which the studio recorded before answering.
        QCOMPARE(f.studio.invoices.size(), 1);
    }

    // Without the invoice dialog, nothing invoices.
    void withoutInvoiceDialogNothingIsSelectable()
    {
        HistoryFixture f;
        f.open(false);
        f.waitForRows();
        // The action is not created at all, rather than hidden or disabled.
        QVERIFY(!f.create());
        QVERIFY(f.boxes().isEmpty());
        // Clicks an ordinary cell of movement 1, which could be selected if invoicing were
        // offered.
        QTest::mouseClick(f.screen->table()->view()->viewport(), Qt::LeftButton, {},
                          f.screen->table()->view()->visualRect(f.model()->index(0, 2)).center());
        QVERIFY(f.screen->selection().empty());
    }

    // In "mine", "[]" is a user without companies, while an empty array makes the request for them
    // fail with 500.
    void historyAccess_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("memberId");
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QString>("refusal"); // empty: opens
        // Opens although the company list is empty: a member reading his own history does not
        // depend on it.
        QTest::newRow("member, his own") << "Client" << 7 << 7 << QByteArray("[]") << "";
        QTest::newRow("member, someone else's") << "Client" << 7 << 9 << QByteArray("[]") << "Accès refusé";
        QTest::newRow("admin, other company") << "Admin" << 5 << 7 << QByteArray(R"([{"id":2,"nom":"Sud"}])")
                                              << "Accès refusé pour cette société";
        QTest::newRow("coach, companies unreadable")
            << "Coach" << 5 << 7 << QByteArray() << "Impossible de vérifier l'accès";
        // A role that is not recognised is refused without the company wording, like a member
        // asking for someone else's history.
        QTest::newRow("unknown role") << "Gardien" << 5 << 7 << QByteArray("[]") << "Accès refusé";
        QTest::newRow("super-administrator") << "SuperAdmin" << 5 << 7 << QByteArray("[]") << "";
    }

    // Refusals must come before any movement is requested; accepted cases then differ by role in
    // what they allow.
    void historyAccess()
    {
        QFETCH(QString, role);
        QFETCH(int, userId);
        QFETCH(int, memberId);
        QFETCH(QByteArray, mine);
        QFETCH(QString, refusal);
        HistoryFixture f(role, userId);
        if (mine.isEmpty())
            f.studio.mineStatus = 500;
        else
            f.studio.mine = mine;
        f.open(true, memberId);
        if (!refusal.isEmpty()) {
            // The pointer turns null when the screen is deleted, so the wait below can accept both
            // a closed screen and one already gone.
            const QPointer<Screen> screen = f.screen; // deleted once closed
            QTRY_VERIFY(!screen || screen->isClosed());
            // The whole history is compared, so a refusal has to give exactly one notice.
            QCOMPARE(f.notices(), QStringList{refusal});
            for (const QByteArray &t : f.env.server->targets())
                QVERIFY2(!t.contains("/decomptes"), t.constData());
            return;
        }
        f.waitForRows();
        const bool member = role == u"Client";
        // A member gets the list without invoicing, even though a dialog factory was supplied: the
        // action exists but is hidden and no row has a box.
        QCOMPARE(f.screen->isReadOnly(), member);
        QCOMPARE(f.create()->isVisible(), !member);
        QCOMPARE(f.boxes().isEmpty(), member);
    }

    // The members list opens both screens for the member and the company chosen.
    void membersListOpensPurchaseAndHistory()
    {
        Fixture f(QStringLiteral("Admin"));
        auto *list = new MembersScreen();
        // Replaces the fixture's handler, since the studio's list of users holds only the coach.
        // It must be set before the list is pushed; everything else is still answered by the
        // studio.
        f.env.server->setHandler([&f](const RecordedRequest &r) {
            if (r.target == "/users?societeId=1")
                return FakeResponse::json(
                    200, R"([{"id":7,"nom":"Membre","email":"membre@x.be","typeuser":"Client"}])");
            return f.studio.answer(r);
        });
        f.stack.push(list);
        QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
        QVERIFY(list->model()->actionOffered(0, QStringLiteral("purchase")));
        QVERIFY(list->model()->actionOffered(0, QStringLiteral("history")));
        const auto click = [&](const char *name) {
            QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {},
                              list->table()->actionRect(0, QString::fromLatin1(name)).center());
        };
        click("purchase");
        QTRY_VERIFY(qobject_cast<PurchaseCreditsScreen *>(f.stack.top()));
        // Waits until the purchase screen has asked for the prices of company 1, which shows that
        // the chosen company was passed on.
        QTRY_VERIFY(f.env.server->targets().contains("GET /tarifs?societeId=1"));
        // Back to the list first, because the next click is aimed at its table.
        f.stack.pop(f.stack.top());
        click("history");
        auto *history = static_cast<MemberDecomptesHistoryScreen *>(nullptr);
        QTRY_VERIFY((history = qobject_cast<MemberDecomptesHistoryScreen *>(f.stack.top())));
        QTRY_COMPARE(history->model()->state(), ListModelBase::State::Rows);
        QCOMPARE(history->title(), QStringLiteral("Historique décomptes — membre@x.be"));
    }

    // The generic menu (a role text such as "client") opens the history the
    // same way; the history itself knows only the exact role names, and
    // refuses.
    void genericMenuOpensOwnHistory()
    {
        Fixture f(QStringLiteral("client"), 7);
        const Session session = run(Session::read());
        auto *menu = new GenericMenu(f.home, session);
        f.home->setBody(menu);
        QPushButton *button = nullptr;
        // The button is found by its accessible name, and the check after the loop stops the test
        // if none matches.
        for (QPushButton *b : menu->findChildren<QPushButton *>())
            if (b->accessibleName() == u"Mon historique de décomptes") button = b;
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(f.notices().contains(QStringLiteral("Accès refusé")));
        // The menu entry reads the member's own record before the history refuses him.
        QVERIFY(f.env.server->targets().contains("GET /users/7"));
        // The refused history closes itself and leaves the home screen on top.
        QTRY_COMPARE(f.stack.top(), f.home);
    }

    // A member's "Mes decomptes" opens his own history in his company.
    void memberMenuOpensOwnHistory()
    {
        Fixture f(QStringLiteral("Client"), 7);
        // Must outlive the entry pointer below, which points into this vector. For the same reason
        // both loops go by reference.
        const std::vector<ModuleMenu> modules = modulesForRole(Role::Client);
        const MenuEntry *entry = nullptr;
        for (const ModuleMenu &m : modules)
            for (const MenuEntry &e : m.entries)
                if (e.label == u"Mes decomptes") entry = &e;
        QVERIFY(entry && entry->action);
        // Runs the menu's action directly with the home screen, without building the menu's
        // widgets.
        entry->action(f.home);
        MemberDecomptesHistoryScreen *history = nullptr;
        QTRY_VERIFY((history = qobject_cast<MemberDecomptesHistoryScreen *>(f.stack.top())));
        QTRY_COMPARE(history->model()->state(), ListModelBase::State::Rows);
        QVERIFY(history->isReadOnly());
        // Opened from the menu, the history has no invoice action at all, where the access test
        // above finds one that is hidden.
        QVERIFY(!history->findChild<QAction *>(QStringLiteral("decomptes.create")));
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestCreditScreens)
#include "tst_credit_screens.moc"

/*
 * Drives the invoice screens against a small fake studio: the staff list, the member's list, the
 * detail, the PDF preview, the parameter dialog, and the way from a member's purchases to a
 * finished invoice. Studio answers requests from its fields, so a test sets statuses or data
 * before opening a screen, or changes them before a refresh. Fixture joins that server to a
 * signed-in user and a navigation stack, and the derived fixtures open one screen and read its
 * contents as text. Creating an invoice changes what Studio answers next, so the screens must read
 * again to show it. Requests are checked as whole strings, method and query order included.
 */
#include "test_env.h"
#include "view/billing/invoice_detail_screen.h"
#include "view/billing/invoice_params_dialog.h"
#include "view/billing/invoices_list_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/member_invoices_screen.h"
#include "view/billing/pdf_preview_screen.h"
#include "view/generic_menu.h"
#include "view/home_menus.h"
#include "view/people/members_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/error_state.h"
#include "widgets/lazy_card_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using J = nlohmann::ordered_json;

// Order matters: company 1 comes first, and the staff screens are expected to start on the first
// company.
const QByteArray TwoCompanies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";
const QByteArray OneCompany = R"([{"id":1,"nom":"Studio Nord"}])";

// Five invoices of Studio Nord: one without number, one without date, one
// without customer nor issuer.
const QByteArray NordInvoices =
    R"([{"id":57,"societeId":1,"clientId":7,"JNL":"VEN","NUMBER":41,"issuerName":"Studio Nord",
         "THIRDNAME":"Anne Dupont","DATE":"2025-03-05T09:30:00","TOPAY":121},
        {"id":58,"societeId":1,"clientId":8,"JNL":"VEN","issuerName":"Marc Coach","THIRDNAME":"bruno Martin",
         "DATE":"2025-01-20T10:00:00","TOPAY":"45.5"},
        {"id":59,"societeId":1,"clientId":7,"JNL":"VEN","NUMBER":43,"issuerName":"Studio Nord",
         "THIRDNAME":"Anne Dupont","TOPAY":9.9},
        {"id":60,"societeId":1,"clientId":9,"NUMBER":44,"DATE":"2025-03-28T00:00:00Z","TOPAY":1210},
        {"id":61,"societeId":1,"clientId":7,"JNL":"VEN","NUMBER":45,"issuerName":"Studio Nord",
         "THIRDNAME":"Claire Petit","DATE":"2024-12-31T23:00:00","TOPAY":60}])";
// A single invoice for the same customer 7, dated between two of Studio Nord's, so that a list of
// both companies must merge by date and not place one company after the other.
const QByteArray SudInvoices =
    R"([{"id":70,"societeId":2,"clientId":7,"JNL":"VEN","NUMBER":3,"issuerName":"Studio Sud",
         "THIRDNAME":"Anne Dupont","DATE":"2025-02-14T12:00:00","TOPAY":30}])";

// Invoice 57 with its lines: a full one, one without rate, one without anything.
const QByteArray Invoice57 =
    R"({"id":57,"societeId":1,"clientId":7,"JNL":"VEN","NUMBER":41,"issuerName":"Studio Nord",
        "facturantType":"societe","THIRDNAME":"Anne Dupont","THIRDADDR":"3 rue Haute",
        "THIRDZIP":"1000","THIRCITY":"Bruxelles","THIRDCOUNT":"Belgique","DATE":"2025-03-05T09:30:00",
        "BASE1":100,"VATPC1":21,"VATAMT1":21,"TOPAY":121,
        "lines":[{"id":1,"docHeadId":57,"ARTNAME":"Carte 10 cours","QTY":2,"UNITPRICE":50,"VATPC":21,
                  "AMOUNT":100,"AMTVATINC":121},
                 {"id":2,"docHeadId":57,"ARTNAME":"Serviette","QTY":1,"UNITPRICE":"2.5","AMOUNT":2.5,
                  "AMTVATINC":2.5},
                 {"id":3,"docHeadId":57}]})";

// The company's full record, read separately from the invoice. The detail's issuer card takes
// address, e-mail, site and VAT number from here.
const QByteArray Nord =
    R"({"id":1,"nom":"Studio Nord","adresse":"1 place Verte","codePostal":"4000","localite":"Liège",
        "pays":"Belgique","email":"nord@studio.be","siteWeb":"nord.be","numTva":"BE0123"})";
// User 12, whom the detailIssuer rows name as invoicing party or as issuer. The record has no
// street or postcode, so the issuer card must leave those out.
const QByteArray CoachAnne =
    R"({"id":12,"nom":"Dupuis","prenom":"Marc","email":"marc@studio.be","typeuser":"Coach",
        "gsm":"0470 11 22 33","localite":"Namur"})";

// The history's side of the studio: member 7's purchases, and the ledger
// that follows each invoice made.
const QByteArray Movements =
    R"([{"id":1,"societeId":1,"clientId":7,"typeCoursId":3,"tarifId":10,"quantite":10,"montant":80,
         "dateHeure":"2025-03-05T09:30:00","invoiced":false},
        {"id":2,"societeId":1,"clientId":7,"typeCoursId":3,"tarifId":10,"quantite":10,"montant":80,
         "dateHeure":"2025-03-06T09:30:00","invoiced":false}])";

// The fake server's data and behaviour. The defaults describe a studio where every known request
// succeeds; a test changes just the fields it needs. Keep the instance in place while the server
// runs, as the handler reaches it through the fixture.
struct Studio
{
    QByteArray mine = TwoCompanies;
    // Any status other than 200 sends an empty object instead of the companies.
    int mineStatus = 200;
    // Applies to the invoice lists of all companies, but not to a single invoice, whose statuses
    // are in detailStatuses.
    int listStatus = 200;
    QByteArray nordInvoices = NordInvoices;
    QByteArray invoice57 = Invoice57;
    // Statuses of the next reads of invoice 57, 200 once used up.
    QList<int> detailStatuses;
    int nextNumber = 124;
    int nextNumberStatus = 200;
    // Runs as the next number is asked, before the answer leaves.
    std::function<void()> onNextNumber;
    // The parsed bodies of the invoice creations received, in order. Empty means that nothing was
    // asked to be made.
    QList<J> created;
    bool invoiced = false; // movement 1 went into invoice 57

    // Most targets are compared whole, so a request with other parameters, or the same in another
    // order, falls to the 404 at the end. That turns a changed query into a visible failure.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray t = r.target;
        if (t == "/societes/mine" || t == "/societes")
            return FakeResponse::json(mineStatus, mineStatus == 200 ? mine : "{}");
        if (t.startsWith("/invoices?")) {
            if (listStatus != 200) return FakeResponse::json(listStatus, R"({"message":"panne"})");
            // With or without a customer, company 2 gives its one invoice. The fake does not
            // filter by customer at all.
            if (t == "/invoices?limit=200&societeId=2" || t == "/invoices?limit=200&societeId=2&clientId=7")
                return FakeResponse::json(200, SudInvoices);
            // A member's request without a company covers both studios: Nord's five invoices
            // followed by Sud's one. The invoices of customers 8 and 9 are included as well, which
            // is why the member's list is expected to show all six.
            if (t == "/invoices?limit=200&clientId=7") {
                J all = J::parse(nordInvoices.toStdString());
                for (const J &i : J::parse(SudInvoices.toStdString()))
                    all.push_back(i);
                return FakeResponse::json(200, QByteArray::fromStdString(all.dump()));
            }
            // Any other list request gets Studio Nord's invoices, including the one that names no
            // company, used when the companies could not be read.
            return FakeResponse::json(200, nordInvoices);
        }
        if (t == "/invoices/57") {
            // Each read uses up one status, so {200, 500} lets the first read succeed and the
            // second fail, and reads after that succeed again.
            const int status = detailStatuses.isEmpty() ? 200 : detailStatuses.takeFirst();
            return FakeResponse::json(status, status == 200 ? invoice57 : R"({"message":"introuvable"})");
        }
        if (t.startsWith("/invoices/next-number?")) {
            // Runs inside the handling of the request, so whatever it types is in the dialog
            // before the answer can arrive.
            if (onNextNumber) onNextNumber();
            return FakeResponse::json(nextNumberStatus,
                                      QStringLiteral(R"({"number":%1})").arg(nextNumber).toUtf8());
        }
        if (r.method == "POST" && t == "/invoices/from-decomptes") {
            // Kept in full for the test to compare. From here on the ledger and the movements show
            // the first purchase as invoiced.
            created << J::parse(r.body.toStdString());
            invoiced = true;
            return FakeResponse::json(201, R"({"headId":57})");
        }
        if (t == "/societes/1") return FakeResponse::json(200, Nord);
        if (t == "/users/12") return FakeResponse::json(200, CoachAnne);
        if (t == "/users?societeId=1")
            return FakeResponse::json(
                200, R"([{"id":7,"nom":"Membre","email":"membre@x.be","typeuser":"Client"}])");
        if (t == "/typecours?societeId=1")
            return FakeResponse::json(200, R"([{"id":3,"nom":"Yoga","societeId":1}])");
        if (t == "/tarifs?societeId=1")
            return FakeResponse::json(
                200,
                R"([{"id":10,"nom":"Carte 10","societeId":1,"typeCoursId":3,"prix":80,"nombreCours":10}])");
        if (t == "/cours?societeId=1") return FakeResponse::json(200, "[]");
        if (t == "/decomptes?societeId=1&clientId=7") {
            J movements = J::parse(Movements.toStdString());
            // Only the first movement follows the flag; the second stays free to be chosen.
            movements[0]["invoiced"] = invoiced;
            return FakeResponse::json(200, QByteArray::fromStdString(movements.dump()));
        }
        // The ledger says which invoice a purchase went into: null before, then id 57 with journal
        // VEN and number 41. The history shows the number but opens the invoice by its id.
        if (t == "/decomptes/ledger?societeId=1&clientId=7") {
            J ledger = J::parse(Movements.toStdString());
            for (J &e : ledger)
                e["invoice"] = nullptr;
            if (invoiced) ledger[0]["invoice"] = J{{"id", 57}, {"jnl", "VEN"}, {"number", 41}};
            return FakeResponse::json(200, QByteArray::fromStdString(ledger.dump()));
        }
        return FakeResponse::json(404, R"({"message":"introuvable"})");
    }
};

// Common ground of the fixtures below. The server's handler holds a pointer to this object, so a
// fixture must not be copied or moved once built.
struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;
    // The bottom screen of the stack. Screens under test are pushed above it, and menus() uses it
    // as the place from which entries are opened.
    Screen *home = new Screen(QStringLiteral("Accueil"));

    // An empty role signs nobody in. The user's id matters for members, whose requests carry it as
    // clientId: the data belongs to customer 7.
    explicit Fixture(const QString &role, int userId = 5)
    {
        if (!role.isEmpty()) env.signIn(userId, role);
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1200, 760);
        stack.show(home);
        // NavigationStack's own show() takes a screen and hides the one of QWidget, hence the
        // qualified call.
        stack.QWidget::show();
    }
    QStringList notices() const { return stack.notices()->history(); }
    // Unlike a bare path, each entry starts with the method, as in "GET
    // /invoices?limit=200&clientId=7".
    QList<QByteArray> targets() const { return env.server->targets(); }
    // Searches the top screen only, so call it once the screen wanted is on top. A null result is
    // returned after a warning with the name, which identifies the widget if the caller then fails
    // on it.
    template <typename W> W *child(const QString &name) const
    {
        W *w = stack.top()->findChild<W *>(name);
        if (!w) qWarning() << "no widget" << name;
        return w;
    }
};

// The staff list, open and loaded.
struct ListFixture : Fixture
{
    InvoicesListScreen *list = nullptr;

    explicit ListFixture(const QString &role = QStringLiteral("Admin")) : Fixture(role) {}
    void open()
    {
        list = new InvoicesListScreen();
        stack.push(list);
        // Waits for the end of loading whatever its outcome: rows, an empty list and an error all
        // end it, so tests check the state themselves.
        QTRY_VERIFY(list->model()->state() != ListModelBase::State::Loading);
    }
    ListModel<DocHeadDto> *model() const { return list->model(); }
    // The texts of one column for the visible rows, in the order shown, so both the search and the
    // sort can be seen in it. The column is looked up by heading and need not keep its position.
    QStringList column(const QString &title) const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->data(model()->index(r, model()->columnOf(title))).toString();
        return out;
    }
    // Clicks as a user would, so that the view's own sorting runs. The point lies 10 px inside the
    // section, clear of the edge where a press would resize the column, and at half the header's
    // height.
    void clickHeader(const QString &title)
    {
        QHeaderView *header = list->table()->view()->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(model()->columnOf(title)) + 10, header->height() / 2));
    }
    void clickAction(int row, const char *name)
    {
        // An action that the row does not offer has no rectangle. The check stops there with the
        // action's name, as the centre of an empty rectangle would hit something else.
        const QRect rect = list->table()->actionRect(row, QString::fromLatin1(name));
        QVERIFY2(!rect.isEmpty(), name);
        QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// The member's list, open.
struct MemberFixture : Fixture
{
    MemberInvoicesScreen *screen = nullptr;

    explicit MemberFixture(const QString &role = QStringLiteral("Client")) : Fixture(role, 7) {}
    void open()
    {
        screen = new MemberInvoicesScreen();
        stack.push(screen);
        QTRY_VERIFY(!screen->isLoading());
    }
    // The numbers of the invoices shown, after search and sort. An invoice without a number
    // appears under its id: 58 for the one without NUMBER.
    QStringList titles() const
    {
        QStringList out;
        for (const DocHeadDto &h : screen->shown())
            out << QString::number(h.displayNumber());
        return out;
    }
    QWidget *card(int id) const
    {
        // The list builds its cards as they are needed, so one further down may not exist yet.
        // Building up to the last one first makes the search by name reliable.
        screen->cards()->buildUpTo(screen->cards()->count() - 1);
        return screen->findChild<QWidget *>(QStringLiteral("memberInvoices.card.%1").arg(id));
    }
    QString cardText(int id, const char *key) const
    {
        auto *label =
            card(id)->findChild<QLabel *>(QStringLiteral("memberInvoices.card.%1.%2").arg(id).arg(key));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The page now on top of the stacked widget; comparing it tells whether the cards, the empty
    // text or the error is showing.
    QWidget *page() const { return screen->findChild<QStackedWidget *>()->currentWidget(); }
};

// The detail of invoice 57, open and loaded.
struct DetailFixture : Fixture
{
    InvoiceDetailScreen *screen = nullptr;

    explicit DetailFixture(const QString &role = QStringLiteral("Admin")) : Fixture(role) {}
    void open()
    {
        screen = new InvoiceDetailScreen(57);
        stack.push(screen);
        QTRY_VERIFY(!screen->isLoading());
    }
    QString text(const char *name) const
    {
        auto *label = screen->findChild<QLabel *>(QStringLiteral("invoiceDetail.") + QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // All cells of a line, left to right, so a moved or added column shows up as a mismatch too.
    QStringList row(int r) const
    {
        ListModel<InvoiceDetailLine> *m = screen->linesModel();
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->data(m->index(r, c)).toString();
        return out;
    }
};

// The invoice parameter dialog opened over a screen, and its answer.
struct ParamsFixture : Fixture
{
    Screen *over = new Screen(QStringLiteral("Historique"));
    // Optional because the question starts in open() and not with the fixture. The task is kept
    // here so that the dialog's coroutine goes on while the test types and clicks.
    std::optional<QCoro::Task<std::optional<InvoiceParams>>> task;
    InvoiceParamsDialog *dialog = nullptr;

    ParamsFixture() : Fixture(QStringLiteral("Admin")) { stack.push(over); }
    void open()
    {
        // The 1 is the company, which appears as societeId=1 in the request for the next number.
        task.emplace(InvoiceParamsDialog::ask(over, 1));
        QTRY_VERIFY((dialog = over->findChild<InvoiceParamsDialog *>(QStringLiteral("invoiceParams"))) &&
                    dialog->isVisible());
    }
    QLineEdit *field(const char *name) const
    {
        return dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.") + QLatin1String(name));
    }
    // Replaces the text with real key events: select all, delete, then type. An empty text sends
    // no keys after the deletion, so it just clears the field. Where setText() is used instead, no
    // typing by the user is simulated.
    void type(const char *name, const QString &text)
    {
        QLineEdit *f = field(name);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
    }
    void press(const char *button)
    {
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("invoiceParams.") + QLatin1String(button)),
            Qt::LeftButton);
    }
    // Call it after a button was pressed, and once per open(): the task is moved out. A cancelled
    // dialog gives nullopt.
    std::optional<InvoiceParams> answer() { return run(std::move(*task)); }
    QString error(const char *name) const
    {
        auto *label =
            dialog->findChild<QLabel *>(QStringLiteral("invoiceParams.%1Error").arg(QLatin1String(name)));
        // A hidden message counts as no message, since the label can keep its last text while it
        // is not shown.
        return label && label->isVisible() ? label->text() : QString();
    }
};

} // namespace

// The tests go from the lists to the detail, the dialog and finally the whole path that creates an
// invoice. Each one has its own fixture, so nothing made in one is seen by the next.
class TestInvoiceScreens : public QObject
{
    Q_OBJECT
private slots:
    void staffListCompanyByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("shown"); // "choice", "text" or ""
        QTest::newRow("admin, two companies")
            << "Admin" << TwoCompanies << QByteArray("GET /invoices?limit=200&societeId=1") << "choice";
        QTest::newRow("admin, one company")
            << "Admin" << OneCompany << QByteArray("GET /invoices?limit=200&societeId=1") << "text";
        QTest::newRow("coach, his first company")
            << "Coach" << TwoCompanies << QByteArray("GET /invoices?limit=200&societeId=1") << "";
        QTest::newRow("super-administrator, first of all")
            << "SuperAdmin" << TwoCompanies << QByteArray("GET /invoices?limit=200&societeId=1") << "";
        // Empty data stands for companies that cannot be read: the test turns it into a status
        // 500. The list is then asked for without a company.
        QTest::newRow("admin, companies unreadable")
            << "Admin" << QByteArray() << QByteArray("GET /invoices?limit=200") << "";
        QTest::newRow("coach, companies unreadable")
            << "Coach" << QByteArray() << QByteArray("GET /invoices?limit=200") << "";
    }

    // Which company's invoices a role sees, and how the company shows.
    void staffListCompanyByRole()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, mine);
        QFETCH(QByteArray, request);
        QFETCH(QString, shown);
        ListFixture f(role);
        // Done before open(), as the screen asks for the companies first and builds the invoice
        // request from them.
        if (mine.isEmpty())
            f.studio.mineStatus = 500;
        else
            f.studio.mine = mine;
        f.open();
        QCOMPARE(f.list->title(), QStringLiteral("Factures"));
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
        QVERIFY(f.targets().contains(request));
        auto *choice = f.child<ChoiceList>(QStringLiteral("invoices.societe"));
        auto *text = f.child<QLabel>(QStringLiteral("invoices.societeText"));
        // The choice and the plain name exclude each other: an administrator with two companies
        // chooses, with one he reads its name, and the other cases show neither.
        QCOMPARE(choice->isVisible(), shown == u"choice");
        QCOMPARE(text->isVisible(), shown == u"text");
        if (shown == u"choice") {
            QCOMPARE(choice->count(), 2);
            QCOMPARE(choice->itemText(0), QStringLiteral("Studio Nord (id:1)"));
            QCOMPARE(choice->itemText(1), QStringLiteral("Studio Sud (id:2)"));
        }
        if (shown == u"text") QCOMPARE(text->text(), QStringLiteral("Studio Nord"));
        // Pulling down asks again for the same company; an administrator
        // without one then waits for a company.
        const bool waits = role == u"Admin" && mine.isEmpty();
        // The request was counted once at opening. A reload makes it 2; the administrator without
        // a company stays at 1, loses his rows and ends on the empty state.
        f.list->table()->refreshAction()->trigger();
        QTRY_COMPARE(f.targets().count(request), waits ? 1 : 2);
        QTRY_COMPARE(f.model()->state(), waits ? ListModelBase::State::Empty : ListModelBase::State::Rows);
        QCOMPARE(f.model()->visibleCount(), waits ? 0 : 5);
    }

    // Cells as stated, the search in number, customer and issuer, the sort
    // that stays across reloads, and another company chosen.
    void staffListCellsSearchAndSort()
    {
        ListFixture f;
        f.open();
        // An invoice without number shows a dash here, whereas the member's cards show its id
        // instead.
        QCOMPARE(f.column("Numéro"), (QStringList{"41", "—", "43", "44", "45"}));
        QCOMPARE(f.column("Date"),
                 (QStringList{"2025-03-05", "2025-01-20", "—", "2025-03-28", "2024-12-31"}));
        QCOMPARE(f.column("Tiers"),
                 (QStringList{"Anne Dupont", "bruno Martin", "Anne Dupont", "—", "Claire Petit"}));
        QCOMPARE(f.column("Établie par"),
                 (QStringList{"Studio Nord", "Marc Coach", "Studio Nord", "—", "Studio Nord"}));
        // Amounts have two decimals whether the JSON holds a number (121, 9.9) or a text ("45.5").
        QCOMPARE(f.column("Total (€)"), (QStringList{"121.00", "45.50", "9.90", "1210.00", "60.00"}));

        // Spaces around the words and their case do not count: "  DUPONT " finds the two invoices
        // of Anne Dupont.
        f.list->searchCard()->setText(QStringLiteral("  DUPONT "));
        QCOMPARE(f.column("Numéro"), (QStringList{"41", "43"}));
        // Found through the issuer, Marc Coach; that invoice has no number, hence the dash.
        f.list->searchCard()->setText(QStringLiteral("marc"));
        QCOMPARE(f.column("Numéro"), (QStringList{"—"}));
        f.list->searchCard()->setText(QStringLiteral("44"));
        QCOMPARE(f.column("Numéro"), (QStringList{"44"}));
        f.list->searchCard()->setText(QStringLiteral("personne"));
        QCOMPARE(f.list->table()->emptyText(), QStringLiteral("Aucune facture"));
        QCOMPARE(f.model()->state(), ListModelBase::State::Empty);
        // Without this the sort checks below would run on an empty list, as "personne" matches
        // nothing.
        f.list->searchCard()->reset();

        // Twice on the total: the largest amount first.
        f.clickHeader(QStringLiteral("Total (€)"));
        // 9.90 first shows that amounts are sorted as numbers. Sorted as text, "121.00" would come
        // before it.
        QCOMPARE(f.column("Total (€)").first(), QStringLiteral("9.90"));
        f.clickHeader(QStringLiteral("Total (€)"));
        QCOMPARE(f.column("Total (€)"), (QStringList{"1210.00", "121.00", "60.00", "45.50", "9.90"}));
        // A date left out counts as 1970; the number as 0; the customer as "".
        f.clickHeader(QStringLiteral("Date"));
        QCOMPARE(f.column("Date"),
                 (QStringList{"—", "2024-12-31", "2025-01-20", "2025-03-05", "2025-03-28"}));
        f.clickHeader(QStringLiteral("Numéro"));
        QCOMPARE(f.column("Numéro"), (QStringList{"—", "41", "43", "44", "45"}));
        f.clickHeader(QStringLiteral("Tiers"));
        QCOMPARE(f.column("Tiers").first(), QStringLiteral("—"));
        // After the dash and the two Anne Dupont, "bruno Martin" precedes "Claire Petit", so case
        // is ignored. A sort by character code would put the lower-case name last.
        QCOMPARE(f.column("Tiers").at(3), QStringLiteral("bruno Martin"));

        // Pulling the list down reloads it sorted the same way.
        f.list->table()->refreshAction()->trigger();
        // Waits for the second request before looking at the state, which could still be that of
        // the first load.
        QTRY_COMPARE(f.targets().count("GET /invoices?limit=200&societeId=1"), 2);
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.column("Tiers").at(3), QStringLiteral("bruno Martin"));

        auto *choice = f.child<ChoiceList>(QStringLiteral("invoices.societe"));
        choice->setCurrentIndex(1);
        // The index is set from code, so the test sends the signal itself to stand for the user's
        // pick.
        emit choice->activated(1);
        QTRY_VERIFY(f.targets().contains("GET /invoices?limit=200&societeId=2"));
        QTRY_COMPARE(f.column("Numéro"), (QStringList{"3"}));
    }

    void staffListFailureShowsTheError()
    {
        ListFixture f;
        // The message sent with the error is part of the text shown: the status first, then the
        // body as received.
        f.studio.listStatus = 500;
        f.open();
        QCOMPARE(f.model()->state(), ListModelBase::State::Error);
        QCOMPARE(f.model()->errorText(), QStringLiteral("Erreur: Erreur 500: {\"message\":\"panne\"}"));
    }

    void staffListOpensTheDetail()
    {
        ListFixture f;
        f.open();
        // Row 0 is invoice 57, the first in Studio Nord's answer, as the list is not sorted yet.
        f.clickAction(0, "open");
        InvoiceDetailScreen *detail = nullptr;
        QTRY_VERIFY((detail = qobject_cast<InvoiceDetailScreen *>(f.stack.top())));
        QCOMPARE(detail->invoiceId(), 57);
        // The screen is pushed before its invoice is read, so the payload is waited for
        // separately.
        QTRY_VERIFY(detail->payload().has_value());
    }

    void pdfAction_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("fails");
        // Three screens, each with and without a failure, give six rows.
        for (const char *screen : {"list", "member", "detail"}) {
            QTest::addRow("%s", screen) << screen << false;
            QTest::addRow("%s, unreadable invoice", screen) << screen << true;
        }
    }

    // "PDF" reads the invoice afresh and shows the preview titled after its
    // number; a failure says so, in the same words on every screen.
    void pdfAction()
    {
        QFETCH(QString, screen);
        QFETCH(bool, fails);
        // The member's list needs a member; the other two are opened as an administrator. The user
        // is 7 in all cases.
        Fixture f(screen == u"member" ? QStringLiteral("Client") : QStringLiteral("Admin"), 7);
        f.studio.mine = OneCompany;
        Screen *from = nullptr;
        // Waits until the screen is ready, then uses its own way to ask for the PDF: a table
        // action, a button on the card or a toolbar action. To be called after the screen was
        // pushed, since that starts the loading.
        const auto trigger = [&] {
            if (screen == u"list") {
                auto *list = static_cast<InvoicesListScreen *>(from);
                QTRY_COMPARE(list->model()->state(), ListModelBase::State::Rows);
                const QRect rect = list->table()->actionRect(0, QStringLiteral("pdf"));
                QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {}, rect.center());
            } else if (screen == u"member") {
                auto *member = static_cast<MemberInvoicesScreen *>(from);
                QTRY_VERIFY(!member->isLoading());
                QPushButton *pdf = nullptr;
                // The card is built some time after loading ends, so the button is looked for
                // until it is there.
                QTRY_VERIFY(
                    pdf = member->findChild<QPushButton *>(QStringLiteral("memberInvoices.card.57.pdf")));
                QTest::mouseClick(pdf, Qt::LeftButton);
            } else {
                auto *action = from->findChild<QAction *>(QStringLiteral("invoiceDetail.pdf"));
                // The action is disabled until the invoice is loaded; triggering it earlier would
                // do nothing.
                QTRY_VERIFY(action->isEnabled());
                action->trigger();
            }
        };
        if (screen == u"list") from = new InvoicesListScreen();
        if (screen == u"member") from = new MemberInvoicesScreen();
        // The detail reads the invoice once to show it, then again for the PDF.
        if (screen == u"detail") from = new InvoiceDetailScreen(57);
        // The statuses are used up in order. The lists read the invoice for the PDF alone, so
        // their first read fails; the detail needs a good read to show itself before the failing
        // one.
        if (fails) f.studio.detailStatuses = screen == u"detail" ? QList<int>{200, 500} : QList<int>{500};
        f.stack.push(from);
        trigger();
        if (fails) {
            QTRY_VERIFY(!f.notices().isEmpty());
            // Compares the whole history, so a message given twice would fail too.
            QCOMPARE(f.notices(), QStringList{QStringLiteral("Impossible d'ouvrir la facture: Erreur 500: "
                                                             "{\"message\":\"introuvable\"}")});
            // The busy state must end after a failure as well, or the screen would stay blocked.
            QTRY_VERIFY(!from->isBusy());
            QCOMPARE(f.stack.top(), from);
            return;
        }
        PdfPreviewScreen *preview = nullptr;
        QTRY_VERIFY((preview = qobject_cast<PdfPreviewScreen *>(f.stack.top())));
        // Named after the invoice's number 41, not its id 57.
        QCOMPARE(preview->title(), QStringLiteral("invoice_41.pdf"));
        QVERIFY(f.notices().isEmpty());
    }

    // All his companies at first, newest first; one company chosen reloads
    // only its invoices.
    void memberSeesHisInvoicesNewestFirst()
    {
        MemberFixture f;
        f.open();
        QCOMPARE(f.screen->title(), QStringLiteral("Mes factures"));
        // No societeId in the request: all his companies are asked for in one go.
        QVERIFY(f.targets().contains("GET /invoices?limit=200&clientId=7"));
        auto *choice = f.child<ChoiceList>(QStringLiteral("memberInvoices.societe"));
        QVERIFY(choice->isVisible());
        QCOMPARE(choice->currentText(), QStringLiteral("Toutes mes sociétés"));
        // The entry for all companies comes first, then the two studios, so Studio Sud is at index
        // 2 here and not at 1 as in the staff list.
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->itemText(2), QStringLiteral("Studio Sud (id:2)"));
        // By date, newest first; without a date last.
        QCOMPARE(f.titles(), (QStringList{"44", "41", "3", "58", "45", "43"}));
        QCOMPARE(f.cardText(57, "title"), QStringLiteral("Facture #41"));
        QCOMPARE(f.cardText(57, "date"), QStringLiteral("Date: 2025-03-05"));
        QCOMPARE(f.cardText(57, "total"), QStringLiteral("Total: 121.00 €"));
        QCOMPARE(f.cardText(57, "issuer"), QStringLiteral("Établie par Studio Nord"));
        QCOMPARE(f.cardText(59, "date"), QStringLiteral("Date: —"));
        QCOMPARE(f.cardText(58, "title"), QStringLiteral("Facture #58"));
        // Without an issuer the card leaves the label out altogether, where a missing date still
        // shows a dash.
        QCOMPARE(f.cardText(60, "issuer"), QStringLiteral("<none>"));

        // The search also covers the date as shown: March 2025 keeps 44 and 41.
        f.screen->findChild<SearchCard *>()->setText(QStringLiteral(" 2025-03 "));
        QCOMPARE(f.titles(), (QStringList{"44", "41"}));
        f.screen->findChild<SearchCard *>()->setText(QStringLiteral("MARC"));
        QCOMPARE(f.titles(), (QStringList{"58"}));
        f.screen->findChild<SearchCard *>()->setText(QStringLiteral("personne"));
        QCOMPARE(f.page()->objectName(), QStringLiteral("memberInvoices.empty"));
        f.screen->findChild<SearchCard *>()->reset();

        choice->setCurrentIndex(2);
        emit choice->activated(2);
        QTRY_VERIFY(f.targets().contains("GET /invoices?limit=200&societeId=2&clientId=7"));
        QTRY_COMPARE(f.titles(), (QStringList{"3"}));
        // Refreshing keeps the chosen company: the same request is sent a second time.
        f.child<QAction>(QStringLiteral("memberInvoices.refresh"))->trigger();
        QTRY_COMPARE(f.targets().count("GET /invoices?limit=200&societeId=2&clientId=7"), 2);
    }

    void memberWithOneCompanySeesItsName()
    {
        MemberFixture f;
        f.studio.mine = OneCompany;
        f.open();
        // With one company there is nothing to choose, so its id goes straight into the first
        // request.
        QVERIFY(f.targets().contains("GET /invoices?limit=200&societeId=1&clientId=7"));
        QVERIFY(!f.child<ChoiceList>(QStringLiteral("memberInvoices.societe"))->isVisible());
        auto *text = f.child<QLabel>(QStringLiteral("memberInvoices.societeText"));
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Studio Nord"));
        // Changed after the first load, so that the refresh is what empties the list.
        f.studio.nordInvoices = "[]";
        f.child<QAction>(QStringLiteral("memberInvoices.refresh"))->trigger();
        QTRY_COMPARE(f.page()->objectName(), QStringLiteral("memberInvoices.empty"));
        QCOMPARE(f.child<EmptyState>(QStringLiteral("memberInvoices.empty"))->text(),
                 QStringLiteral("Aucune facture trouvée"));
    }

    void memberListRefusals_data()
    {
        QTest::addColumn<QString>("role"); // empty: nobody signed in
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("error");
        QTest::newRow("coach") << "Coach" << 200 << "Fonction réservée aux membres";
        // Only the exact "Client" is a member, so "client" is refused like any other role.
        QTest::newRow("role in other letters") << "client" << 200 << "Fonction réservée aux membres";
        QTest::newRow("nobody") << "" << 200 << "Utilisateur non authentifié";
        QTest::newRow("list refused") << "Client" << 500 << "Erreur 500: {\"message\":\"panne\"}";
    }

    // The error with "Réessayer", which starts over.
    void memberListRefusals()
    {
        QFETCH(QString, role);
        QFETCH(int, listStatus);
        QFETCH(QString, error);
        MemberFixture f(role);
        f.studio.listStatus = listStatus;
        f.open();
        QCOMPARE(f.screen->errorText(), error);
        auto *state = f.child<ErrorState>(QStringLiteral("memberInvoices.error"));
        QCOMPARE(f.page(), state);
        QCOMPARE(state->text(), error);
        QVERIFY(state->actionButton()->isVisible());
        QCOMPARE(state->actionButton()->text(), QStringLiteral("Réessayer"));
        // Tells the one row where requests are expected from the refusals, which are decided
        // without asking the server for invoices.
        const bool member = role == u"Client";
        // Only a member's own invoices are ever asked for.
        const auto asked = [&f] {
            int n = 0;
            for (const QByteArray &t : f.targets())
                n += t.startsWith("GET /invoices");
            return n;
        };
        QCOMPARE(asked(), member ? 1 : 0);
        // The server works again from here on. The member's retry therefore succeeds, while the
        // other roles keep their error, as nothing the server does can change it.
        f.studio.listStatus = 200;
        QTest::mouseClick(state->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(asked(), member ? 2 : 0);
        QCOMPARE(f.screen->errorText(), member ? QString() : error);
        f.child<QAction>(QStringLiteral("memberInvoices.refresh"))->trigger();
        QTRY_VERIFY(!f.screen->isLoading());
        // The counts add up over the test: opening, retrying and refreshing make 3 for a member
        // and stay at 0 for the others.
        QCOMPARE(asked(), member ? 3 : 0);
    }

    // Issuer and customer cards, the lines with two decimals and "—" where
    // a value is missing, the amount to pay.
    void detailShowsTheInvoice()
    {
        DetailFixture f;
        f.open();
        QCOMPARE(f.screen->title(), QStringLiteral("Facture"));
        QCOMPARE(f.text("heading"), QStringLiteral("Facture #41"));
        QCOMPARE(f.text("date"), QStringLiteral("Date: 2025-03-05"));
        QCOMPARE(f.text("issuer.title"), QStringLiteral("Société"));
        // These lines come from the company's record, read apart from the invoice; the customer's
        // below come from the invoice's own fields.
        QCOMPARE(f.text("issuer.lines"),
                 QStringLiteral("Studio Nord\n1 place Verte, 4000 Liège\nBelgique\nEmail: nord@studio.be\n"
                                "Web: nord.be\nTVA: BE0123"));
        QCOMPARE(f.text("customer.title"), QStringLiteral("Client"));
        QCOMPARE(f.text("customer.lines"),
                 QStringLiteral("Anne Dupont\n3 rue Haute\n1000 Bruxelles\nBelgique"));
        QCOMPARE(f.screen->linesModel()->visibleCount(), 3);
        // 2 at 50.00 make 100.00, and 21 % on top gives 121.00.
        QCOMPARE(f.row(0), (QStringList{"1", "Carte 10 cours", "2", "50.00", "21.00", "100.00", "121.00"}));
        // The unit price is a text in the JSON and still reads 2.50. The rate is absent and shows
        // a dash, not 0.00.
        QCOMPARE(f.row(1), (QStringList{"2", "Serviette", "1", "2.50", "—", "2.50", "2.50"}));
        // The line with nothing in it is still listed. Quantity and amounts count as zero, while
        // article and rate show dashes, so an unknown rate is not mistaken for 0 %.
        QCOMPARE(f.row(2), (QStringList{"3", "—", "0", "0.00", "—", "0.00", "0.00"}));
        const ListModel<InvoiceDetailLine> *m = f.screen->linesModel();
        QStringList headings;
        for (int c = 0; c < m->columnCount(); ++c)
            headings << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings,
                 (QStringList{"#", "Article", "Qté", "PU (€)", "TVA %", "Montant HT (€)", "TTC (€)"}));
        // The alignment value combines several flags, so it is masked to look at the right-aligned
        // bit alone: set for the quantity, clear for the article.
        QCOMPARE(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                 int(Qt::AlignRight));
        QCOMPARE(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
        QCOMPARE(f.text("total"), QStringLiteral("Total à payer: 121.00 €"));
    }

    void detailIssuer_data()
    {
        // Merged as a JSON merge patch: a key given replaces the invoice's value, and one given as
        // null is removed.
        QTest::addColumn<QByteArray>("changes"); // JSON merged into the header
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("issuer");
        // Empty means that the customer is not checked in that row.
        QTest::addColumn<QString>("customer");
        QTest::newRow("a coach by the invoicing party")
            << QByteArray(R"({"facturantType":"Coach","facturantId":12})") << "Coach"
            << "Marc Dupuis\nNamur\nEmail: marc@studio.be\nGSM: 0470 11 22 33"
            << "";
        // The null removes the invoicing party's type, so that the issuer fields alone point to
        // user 12.
        QTest::newRow("a coach as issuer")
            << QByteArray(R"({"facturantType":null,"issuerIsCoach":true,"issuerUserId":12})") << "Coach"
            << "Marc Dupuis\nNamur\nEmail: marc@studio.be\nGSM: 0470 11 22 33"
            << "";
        // Nobody can be read: the issuer's name; no customer: "—".
        QTest::newRow("nobody readable")
            << QByteArray(R"({"societeId":3,"THIRDNAME":null,"THIRDADDR":"","THIRDZIP":null,"THIRCITY":null,)"
                          R"("THIRDCOUNT":null})")
            << "Société"
            << "Studio Nord"
            << "—";
        // Company 3 is unknown to the fake studio and the issuer's name is removed too, so nothing
        // is left but the dash.
        QTest::newRow("nothing at all") << QByteArray(R"({"societeId":3,"issuerName":null})") << "Société"
                                        << "—"
                                        << "";
    }

    void detailIssuer()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QString, title);
        QFETCH(QString, issuer);
        QFETCH(QString, customer);
        DetailFixture f;
        // The patch starts from a fresh copy of invoice 57 each time, so a row states only what
        // differs from it.
        J head = J::parse(Invoice57.toStdString());
        head.merge_patch(J::parse(changes.toStdString()));
        f.studio.invoice57 = QByteArray::fromStdString(head.dump());
        f.open();
        QCOMPARE(f.text("issuer.title"), title);
        QCOMPARE(f.text("issuer.lines"), issuer);
        if (!customer.isEmpty()) QCOMPARE(f.text("customer.lines"), customer);
    }

    void detailFailureShowsTheError()
    {
        DetailFixture f;
        // One status for one read: the first fails, and the retry below finds the list used up and
        // gets 200.
        f.studio.detailStatuses = {404};
        f.open();
        auto *state = f.child<ErrorState>(QStringLiteral("invoiceDetail.error"));
        QVERIFY(state->isVisible());
        QCOMPARE(state->text(), QStringLiteral("Erreur: Erreur 404: {\"message\":\"introuvable\"}"));
        // Without an invoice there is nothing to print, so the action stays disabled until the
        // retry succeeds.
        QVERIFY(!f.child<QAction>(QStringLiteral("invoiceDetail.pdf"))->isEnabled());
        QTest::mouseClick(state->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(f.screen->payload().has_value());
        QTRY_VERIFY(!f.screen->isLoading());
        QVERIFY(f.child<QAction>(QStringLiteral("invoiceDetail.pdf"))->isEnabled());
    }

    // "VEN", an empty number and "21"; the journal's next number fills the
    // empty number field.
    void paramsDialogProposesTheNextNumber()
    {
        ParamsFixture f;
        f.open();
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Créer une facture"));
        QCOMPARE(f.field("jnl")->text(), QStringLiteral("VEN"));
        QCOMPARE(f.field("vat")->text(), QStringLiteral("21"));
        // The dialog shows before the number is known; the field is filled when the answer
        // arrives.
        QTRY_COMPARE(f.field("number")->text(), QStringLiteral("124"));
        QCOMPARE(f.targets().count("GET /invoices/next-number?societeId=1&jnl=VEN"), 1);
        // Another journal does not ask again.
        f.type("jnl", QStringLiteral("CAI"));
        f.press("create");
        const std::optional<InvoiceParams> params = f.answer();
        QVERIFY(params);
        QCOMPARE(params->jnl, std::optional<QString>(QStringLiteral("CAI")));
        // The proposed 124 is kept although the journal was changed to CAI: the request was made
        // once, for VEN, when the dialog opened.
        QCOMPARE(params->number, std::optional<int>(124));
        QCOMPARE(params->vatpcDefault, std::optional<double>(21));
        QCOMPARE(f.targets().count("GET /invoices/next-number?societeId=1&jnl=VEN"), 1);
        // The dialog must be gone once answered, so that a second question does not find the old
        // one.
        QVERIFY(!f.over->findChild<InvoiceParamsDialog *>());
    }

    void paramsDialogProposalCases_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("number"); // in the field once the answer is in
        QTest::newRow("typed before the answer") << "typed"
                                                 << "300";
        QTest::newRow("no proposal") << "fails"
                                     << "";
    }

    void paramsDialogProposalCases()
    {
        QFETCH(QString, setup);
        QFETCH(QString, number);
        ParamsFixture f;
        // The user types while the answer is on its way.
        if (setup == u"typed")
            f.studio.onNextNumber = [&f] {
                // Looked up through the screen because this can run while open() is still waiting,
                // before f.dialog is set.
                auto *dialog = f.over->findChild<InvoiceParamsDialog *>();
                QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.number")),
                                 QStringLiteral("300"));
            };
        // Set before open(), as the dialog asks for the number by itself when it opens.
        if (setup == u"fails") f.studio.nextNumberStatus = 500;
        f.open();
        QTRY_VERIFY(f.targets().contains("GET /invoices/next-number?societeId=1&jnl=VEN"));
        // The request must have been seen first: before it starts, nothing might be pending
        // either, and the field would be checked too soon.
        QTRY_COMPARE(f.over->pendingWork(), 0); // the answer is in
        QCOMPARE(f.field("number")->text(), number);
        // A number that cannot be proposed is not reported, as the user can type one or leave the
        // field empty.
        QVERIFY(f.notices().isEmpty());
        f.press("cancel");
        QCOMPARE(f.answer(), std::nullopt);
    }

    void paramsDialogValidation_data()
    {
        QTest::addColumn<QString>("jnl");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("numberError");
        QTest::addColumn<QString>("vatError");
        const QString badNumber = QStringLiteral("Numéro invalide : un nombre entier positif est attendu");
        const QString badRate = QStringLiteral("Taux invalide : un pourcentage entre 0 et 100 est attendu");
        QTest::newRow("letters in the number") << "VEN"
                                               << "abc"
                                               << "21" << badNumber << "";
        QTest::newRow("number zero") << "VEN"
                                     << "0"
                                     << "21" << badNumber << "";
        QTest::newRow("rate in letters") << "VEN"
                                         << "12"
                                         << "vingt"
                                         << "" << badRate;
        QTest::newRow("rate over 100") << "VEN"
                                       << ""
                                       << "121"
                                       << "" << badRate;
        // 1.5 is not whole and -1 lies below 0; both fields are judged at once, so the user sees
        // both messages after one press.
        QTest::newRow("both") << "VEN"
                              << "1.5"
                              << "-1" << badNumber << badRate;
        // Blank fields are valid. They come out as absent values, and the default journal and rate
        // do not come back in their place.
        QTest::newRow("all empty") << "  "
                                   << ""
                                   << " "
                                   << ""
                                   << "";
        // Spaces around the texts are dropped and the decimal comma is read: the result is CAI, 7
        // and 5.5.
        QTest::newRow("French decimal rate") << " CAI "
                                             << " 7 "
                                             << "5,5"
                                             << ""
                                             << "";
    }

    // A text that does not read is refused where it was typed, and the
    // dialog stays; once fixed, or empty, "Créer" gives the parameters.
    void paramsDialogValidation()
    {
        QFETCH(QString, jnl);
        QFETCH(QString, number);
        QFETCH(QString, vat);
        QFETCH(QString, numberError);
        QFETCH(QString, vatError);
        ParamsFixture f;
        // No proposal is wanted here: an arriving number would fill the field in the rows that
        // leave it empty.
        f.studio.nextNumberStatus = 500;
        f.open();
        f.field("jnl")->setText(jnl);
        f.field("number")->setText(number);
        f.field("vat")->setText(vat);
        f.press("create");
        QCOMPARE(f.error("number"), numberError);
        QCOMPARE(f.error("vat"), vatError);
        if (!numberError.isEmpty() || !vatError.isEmpty()) {
            QVERIFY(f.dialog->isVisible());
            // Typing again takes the message away; empty fields leave it to the server.
            f.type("number", QString());
            // Both fields are cleared, also the one that was valid. "12" with a rate in letters
            // therefore ends without a number as well.
            f.type("vat", QString());
            QCOMPARE(f.error("number"), QString());
            QCOMPARE(f.error("vat"), QString());
            f.press("create");
        }
        const std::optional<InvoiceParams> params = f.answer();
        QVERIFY(params);
        if (jnl.trimmed().isEmpty())
            QCOMPARE(params->jnl, std::nullopt);
        else
            QCOMPARE(params->jnl, std::optional<QString>(jnl.trimmed()));
        // Only the row with " 7 " passes with values in these fields. In the others they were
        // blank from the start or cleared after the refusal, so both results are absent.
        if (number.trimmed() == u"7") {
            QCOMPARE(params->number, std::optional<int>(7));
            QCOMPARE(params->vatpcDefault, std::optional<double>(5.5));
        } else {
            QCOMPARE(params->number, std::nullopt);
            QCOMPARE(params->vatpcDefault, std::nullopt);
        }
    }

    void handOver_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("administrator") << "Admin";
        QTest::newRow("coach") << "Coach";
        QTest::newRow("super-administrator") << "SuperAdmin";
    }

    // From the members list: the history, a purchase chosen, the dialog with
    // the next number, the invoice made; then the purchase shows it, and
    // opens it.
    void handOver()
    {
        QFETCH(QString, role);
        Fixture f(role);
        f.studio.mine = OneCompany;
        auto *members = new MembersScreen();
        f.stack.push(members);
        // The list has to be there before its row can be clicked; the fake studio has a single
        // user, member 7, in row 0.
        QTRY_COMPARE(members->model()->state(), ListModelBase::State::Rows);
        QTest::mouseClick(members->table()->view()->viewport(), Qt::LeftButton, {},
                          members->table()->actionRect(0, QStringLiteral("history")).center());
        MemberDecomptesHistoryScreen *history = nullptr;
        QTRY_VERIFY((history = qobject_cast<MemberDecomptesHistoryScreen *>(f.stack.top())));
        QTRY_COMPARE(history->model()->state(), ListModelBase::State::Rows);
        auto *create = history->findChild<QAction *>(QStringLiteral("decomptes.create"));
        // Visible but disabled: an invoice cannot be made before a purchase is chosen.
        QVERIFY(create && create->isVisible() && !create->isEnabled());
        // Row 0 is movement 1, which must appear below as decompteIds [1].
        QTest::mouseClick(history->table()->view()->viewport(), Qt::LeftButton, {},
                          history->table()->actionRect(0, QStringLiteral("select")).center());
        QVERIFY(create->isEnabled());
        create->trigger();

        InvoiceParamsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = history->findChild<InvoiceParamsDialog *>()) && dialog->isVisible());
        auto *number = dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.number"));
        // Waits for the proposal before creating; pressed earlier, the request would carry no
        // number.
        QTRY_COMPARE(number->text(), QStringLiteral("124"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("invoiceParams.create")),
                          Qt::LeftButton);

        QTRY_COMPARE(f.studio.created.size(), 1);
        QCOMPARE(
            f.studio.created[0].dump(),
            R"({"societeId":1,"clientId":7,"decompteIds":[1],"jnl":"VEN","number":124,"vatpcDefault":21.0})");
        // The notice gives the id 57 from the server's answer, as the number 41 is known only
        // after the purchases are read again.
        QTRY_VERIFY(f.notices().contains(QStringLiteral("Facture #57 créée")));
        // Read again: the purchase is invoiced, and leads to its invoice.
        QTRY_VERIFY(history->model()->actionOffered(0, QStringLiteral("invoice")));
        QVERIFY(!history->model()->actionOffered(0, QStringLiteral("select")));
        QCOMPARE(history->model()
                     ->data(history->model()->index(0, history->model()->columnOf(QStringLiteral("Facture"))))
                     .toString(),
                 QStringLiteral("Facture #41"));
        QTest::mouseClick(history->table()->view()->viewport(), Qt::LeftButton, {},
                          history->table()->actionRect(0, QStringLiteral("invoice")).center());
        InvoiceDetailScreen *detail = nullptr;
        QTRY_VERIFY((detail = qobject_cast<InvoiceDetailScreen *>(f.stack.top())));
        // Opened by the id, while the heading shows the number.
        QCOMPARE(detail->invoiceId(), 57);
        QTRY_COMPARE(detail->findChild<QLabel *>(QStringLiteral("invoiceDetail.heading"))->text(),
                     QStringLiteral("Facture #41"));
    }

    // Cancelling the dialog makes nothing and keeps the purchases chosen.
    void handOverCancelled()
    {
        Fixture f(QStringLiteral("Admin"));
        f.studio.mine = OneCompany;
        UserDto member;
        member.id = 7;
        member.email = QStringLiteral("membre@x.be");
        // Built directly, without going through the members list. The last argument supplies the
        // question that is asked before an invoice is made.
        auto *history = new MemberDecomptesHistoryScreen(1, member, invoiceParamsDialog());
        f.stack.push(history);
        QTRY_COMPARE(history->model()->state(), ListModelBase::State::Rows);
        // Row 1 is movement 2, so the selection checked at the end is {2} and cannot be confused
        // with a default first row.
        QTest::mouseClick(history->table()->view()->viewport(), Qt::LeftButton, {},
                          history->table()->actionRect(1, QStringLiteral("select")).center());
        history->findChild<QAction *>(QStringLiteral("decomptes.create"))->trigger();
        InvoiceParamsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = history->findChild<InvoiceParamsDialog *>()) && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("invoiceParams.cancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!history->findChild<InvoiceParamsDialog *>());
        QCOMPARE(history->selection(), (std::vector<int>{2}));
        // The selection survives and no creation reached the server, so the user can press the
        // button again.
        QVERIFY(f.studio.created.isEmpty());
    }

    void menus_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("screen");
        QTest::newRow("super-administrator") << "SuperAdmin"
                                             << "Factures"
                                             << "invoices";
        QTest::newRow("administrator") << "Admin"
                                       << "Factures"
                                       << "invoices";
        QTest::newRow("coach") << "Coach"
                               << "Factures"
                               << "invoices";
        QTest::newRow("member") << "Client"
                                << "Mes factures"
                                << "memberInvoices";
        // The lower-case role has no menu of its own and goes through the generic one, where the
        // entry has the same label.
        QTest::newRow("generic menu") << "client"
                                      << "Mes factures"
                                      << "memberInvoices";
    }

    // "Factures" for staff, "Mes factures" for members, in their menus.
    void menus()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(QString, screen);
        Fixture f(role, 7);
        // Reads the session back from what the sign-in stored, so the role is the one the
        // application would see.
        const Session session = run(Session::read());
        // No known role: the generic menu is built as a widget on the home screen and its button
        // is clicked. The other roles have menu entries, whose action is called directly.
        if (session.role() == Role::None) {
            auto *menu = new GenericMenu(f.home, session);
            f.home->setBody(menu);
            QPushButton *button = nullptr;
            // Buttons are told apart by their accessible name, which must equal the label.
            for (QPushButton *b : menu->findChildren<QPushButton *>())
                if (b->accessibleName() == label) button = b;
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            const MenuEntry *found = nullptr;
            // Held in a local variable because found points into it; the entry must still exist
            // when its action is called below.
            const std::vector<ModuleMenu> modules = modulesForRole(session.role());
            for (const ModuleMenu &m : modules)
                for (const MenuEntry &e : m.entries)
                    if (e.label == label) found = &e;
            QVERIFY(found && found->action);
            // The action receives the screen it starts from, and the screen it opens must end up
            // on top of the same stack.
            found->action(f.home);
        }
        QTRY_COMPARE(f.stack.top()->objectName(), screen);
        // Only the exact role names are members.
        if (role == u"client") {
            auto *member = qobject_cast<MemberInvoicesScreen *>(f.stack.top());
            // The generic menu offers the entry to "client", but the screen itself refuses the
            // role.
            QTRY_COMPARE(member->errorText(), QStringLiteral("Fonction réservée aux membres"));
        }
    }
};

// Supplies main() for the test class. The moc output included next is needed because a class with
// Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestInvoiceScreens)
#include "tst_invoice_screens.moc"

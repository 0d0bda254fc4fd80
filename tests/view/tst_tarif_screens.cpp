/*
 * Drives the list and the form for course prices through a test server that plays a studio with
 * two companies. Studio holds the canned answers, Fixture signs a user in and shows the navigation
 * stack, ListFixture adds the prices list, and FormFields reaches the form's inputs by object
 * name. A test acts as a user, waits until the answers have come through the event loop, then
 * checks the rows, the notices and the recorded requests. One thing outlives a fixture: the text
 * of the list's search, which is cleared after each test so that it cannot filter the next one's
 * rows.
 */
#include "services/json_read.h"
#include "test_env.h"
#include "view/billing/tarif_form_screen.h"
#include "view/billing/tarifs_list_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Only company 1 has course types and prices below; company 2 stands for the empty case.
const QByteArray TwoCompanies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";
// The course type is joined in under several spellings, or not at all; the
// price comes as a number or as text, the number of courses may be missing.
const QByteArray NordPrices =
    R"([{"id":7,"nom":"Carte 10","societeId":1,"typeCoursId":3,"prix":12.5,"nombreCours":10,
         "TypeCours":{"nom":"Yoga"}},
        {"id":8,"nom":"Séance","societeId":1,"typeCoursId":5,"prix":"9"},
        {"id":9,"nom":"abonnement","societeId":"1","typeCoursId":3,"prix":100,"nombreCours":30,
         "typecour":{"nom":"Yoga"}}])";
// Type 5 has a name here, yet price 8 arrives without a joined type, so the list is expected to
// show "id:5" and not "Pilates".
const QByteArray NordTypes =
    R"([{"id":3,"nom":"Yoga","societeId":1},{"id":5,"nom":"Pilates","societeId":1}])";

// The studio as the server sees it: what it answers, and what it was sent.
struct Studio
{
    // Held as fields so that a test can put in its own companies or prices before the first answer
    // goes out.
    QByteArray companies = TwoCompanies;
    QByteArray prices = NordPrices;
    int deleteStatus = 204;
    int saveStatus = 0; // 0: accepted

    FakeResponse answer(const RecordedRequest &r)
    {
        // The path without its query: "/tarifs?societeId=2" becomes "/tarifs". Rules that depend
        // on the company compare the full target instead.
        const QByteArray path = r.target.split('?').first();
        if (path == "/societes/mine" || path == "/societes") return FakeResponse::json(200, companies);
        if (r.target == "/typecours?societeId=1") return FakeResponse::json(200, NordTypes);
        if (r.target == "/typecours?societeId=2") return FakeResponse::json(200, "[]");
        // Must come before the next rule, which answers any other company with an empty list. Both
        // the unscoped request and company 1 get the same three prices.
        if (r.method == "GET" && (r.target == "/tarifs" || r.target == "/tarifs?societeId=1"))
            return FakeResponse::json(200, prices);
        if (r.method == "GET" && path == "/tarifs") return FakeResponse::json(200, "[]");
        // A refusal carries an error text in its body, but the list's notice is expected to give
        // only the status.
        if (r.method == "DELETE")
            return FakeResponse::json(deleteStatus, deleteStatus == 204 ? "" : R"({"error":"lié"})");
        if (r.method == "POST" || r.method == "PUT") {
            if (saveStatus) return FakeResponse::json(saveStatus, "{}");
            Json saved = Json::parse(r.body.toStdString());
            // An edited price comes with its id and keeps it; a new one has none and gets 20.
            if (!saved.contains("id")) saved["id"] = 20;
            return FakeResponse::json(r.method == "POST" ? 201 : 200,
                                      QByteArray::fromStdString(saved.dump()));
        }
        return FakeResponse::json(404, "{}");
    }
};

struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;

    explicit Fixture(const QString &role)
    {
        // The role is set before a screen is pushed, since what the screens load and offer depends
        // on it.
        env.signIn(5, role);
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1100, 700);
        // The bottom screen: a form that closes or is turned away leaves the stack at depth 1.
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
    }
    QStringList notices() const { return stack.notices()->history(); }
    // Counts exact matches of method and target, query included, so "GET /tarifs" does not count
    // "GET /tarifs?societeId=1".
    int requestsTo(const QByteArray &target) const { return int(env.server->targets().count(target)); }
    // The bodies the server got with this method, read as JSON.
    QList<Json> sent(const QByteArray &method) const
    {
        QList<Json> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method) out << Json::parse(r.body.toStdString());
        return out;
    }
};

struct ListFixture : Fixture
{
    // A member of the derived fixture, so it is created once the base has signed the user in and
    // set up the server.
    TarifsListScreen *list = new TarifsListScreen();

    explicit ListFixture(const QString &role) : Fixture(role) { stack.push(list); }
    ListModel<TarifDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    // Finds the column by its title, so the tests do not depend on the order of the columns.
    QString cell(int row, const QString &column) const
    {
        return model()->index(row, model()->columnOf(column)).data().toString();
    }
    // Each visible row as the table shows it: type / name / price / courses.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << QStringList{cell(r, QStringLiteral("Type de cours")),
                               cell(r, QStringLiteral("Nom du tarif")), cell(r, QStringLiteral("Prix (€)")),
                               cell(r, QStringLiteral("Nombre de cours"))}
                       .join(QStringLiteral(" / "));
        return out;
    }
    // Names in the order shown, after search and sort, which makes it the usual way to check
    // either of them.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->rowAt(r).nom;
        return out;
    }
    // Satisfied at once if rows from an earlier load are still shown; after a reload, wait first
    // for something that only the new load brings about.
    void waitForRows() { QTRY_COMPARE(model()->state(), ListModelBase::State::Rows); }
    QAction *addAction() const { return list->findChild<QAction *>(QStringLiteral("tarifs.add")); }
    // A real click on the header, aimed ten pixels inside the section: one that starts at x 300 is
    // clicked at x 310. This keeps clear of the edge, where a press may be taken as a resize.
    void clickHeader(const QString &column)
    {
        QHeaderView *header = table()->view()->horizontalHeader();
        const int c = model()->columnOf(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
    }
    // Clicks the table's viewport, because the row's buttons are areas drawn by the table and have
    // no widget of their own.
    void clickAction(int row, const char *name)
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
    // Null while no dialog is open, so it serves to wait for a dialog both to appear and to go
    // away.
    QPushButton *dialogButton(const char *name) const
    {
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Waits until the top screen is of the wanted class. The void lambda is there because the QTRY
    // macro returns without a value; on a timeout the result is null and the caller has to check
    // it.
    template <typename Form> Form *awaitForm()
    {
        Form *form = nullptr;
        [&] { QTRY_VERIFY((form = qobject_cast<Form *>(stack.top()))); }();
        return form;
    }
};

// The fields of the price form, by their names.
struct FormFields
{
    // Only a pointer to the form. It must not be null when a field is asked for, so the tests
    // verify it first.
    TarifFormScreen *form;
    ChoiceList *societe() const { return form->findChild<ChoiceList *>(QStringLiteral("tarifForm.societe")); }
    ChoiceList *type() const { return form->findChild<ChoiceList *>(QStringLiteral("tarifForm.typeCours")); }
    QLineEdit *line(const char *key) const
    {
        return form->findChild<QLineEdit *>(QStringLiteral("tarifForm.") + QLatin1String(key));
    }
    QLineEdit *nom() const { return line("nom"); }
    QLineEdit *prix() const { return line("prix"); }
    QLineEdit *nombre() const { return line("nombreCours"); }
    // Picks an entry by its visible text. The activated signal is emitted by hand to stand for the
    // user's choice, and only after the index is set, so that a slot which reads the current entry
    // finds the new one.
    void choose(ChoiceList *choice, const QString &label) const
    {
        const int index = choice->findText(label);
        // A missing label fails the test and is printed, but the check leaves only this helper;
        // the calling test runs on.
        QVERIFY2(index >= 0, qPrintable(label));
        choice->setCurrentIndex(index);
        emit choice->activated(index);
    }
    // Clears the field, then sends key presses, so the form sees the text as typed by a user and
    // not as set by code.
    void retype(QLineEdit *edit, const QString &text) const
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

class TestTarifScreens : public QObject
{
    Q_OBJECT
private slots:
    // The search is kept for the whole run: each test starts without one.
    void cleanup() { TarifsListScreen().searchCard()->reset(); }

    void adminSeesThePricesOfOneOfHisCompanies()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        QCOMPARE(f.list->title(), QStringLiteral("Tarifs"));
        // The company choice appears because this administrator has two companies; with a single
        // one it stays hidden, as the role test checks.
        QVERIFY(f.list->scopeChoice()->isVisible());
        QCOMPARE(f.list->scopeChoice()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        // Row 2 covers the gaps: no joined type gives "id:5", the price "9" sent as text becomes
        // 9.00, and a missing number of courses counts as 1.
        QCOMPARE(f.rows(), (QStringList{"Yoga / Carte 10 / 12.50 / 10", "id:5 / Séance / 9.00 / 1",
                                        "Yoga / abonnement / 100.00 / 30"}));
        QStringList headers;
        for (int c = 0; c < f.model()->columnCount(); ++c)
            headers << f.model()->columnTitle(c);
        QCOMPARE(headers,
                 (QStringList{"Actions", "Type de cours", "Nom du tarif", "Prix (€)", "Nombre de cours"}));
        // Reads the alignment from the first row's cell. The title goes through fromUtf8 because
        // of the euro sign.
        const auto alignment = [&](const char *column) {
            return f.model()
                ->index(0, f.model()->columnOf(QString::fromUtf8(column)))
                .data(Qt::TextAlignmentRole)
                .value<Qt::Alignment>();
        };
        QVERIFY(alignment("Prix (€)") & Qt::AlignRight);
        QVERIFY(alignment("Nombre de cours") & Qt::AlignRight);
        // The tint distinguishes neighbouring rows: the first has it and the second does not.
        QVERIFY(f.table()->isRowTinted(0) && !f.table()->isRowTinted(1));
        QVERIFY(!f.table()->actionRect(2, QStringLiteral("edit")).isEmpty());
        QVERIFY(!f.table()->actionRect(2, QStringLiteral("delete")).isEmpty());
        QVERIFY(f.addAction()->isVisible() && f.addAction()->isEnabled());

        // Index 1 is the second company. As in FormFields, the signal has to be emitted by hand
        // for the change to count as the user's.
        f.list->scopeChoice()->setCurrentIndex(1);
        emit f.list->scopeChoice()->activated(1);
        // Company 2 has no prices, so the model ends in Empty and not in Rows; waiting for rows
        // here would time out.
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Empty);
        QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucun tarif"));
        QCOMPARE(f.requestsTo("GET /tarifs?societeId=2"), 1);
    }

    // An empty request column means that no price may be asked for at all.
    void whatEachRoleLoads_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("companies");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<bool>("addEnabled");
        QTest::newRow("super-administrator: every price")
            << "SuperAdmin" << TwoCompanies << QByteArray("GET /tarifs") << true << true;
        // With one company the request is limited to it, and there is nothing to choose.
        QTest::newRow("administrator of one company")
            << "Admin" << QByteArray(R"([{"id":1,"nom":"Studio Nord"}])")
            << QByteArray("GET /tarifs?societeId=1") << true << true;
        // The add button stays in view but disabled, as there is no company to create a price for.
        QTest::newRow("administrator without company")
            << "Admin" << QByteArray("[]") << QByteArray() << true << false;
        // A coach reads the same unscoped list as the super-administrator, but the add button is
        // hidden.
        QTest::newRow("coach: every price, no creation")
            << "Coach" << TwoCompanies << QByteArray("GET /tarifs") << false << false;
    }
    void whatEachRoleLoads()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, companies);
        QFETCH(QByteArray, request);
        QFETCH(bool, addShown);
        QFETCH(bool, addEnabled);
        ListFixture f(role);
        // Replaced before the test first waits, so the screen's opening request already gets these
        // companies.
        f.studio.companies = companies;
        // Waits for the end of loading and not for rows, because the administrator without a
        // company never gets any.
        QTRY_VERIFY(f.model()->state() != ListModelBase::State::Loading);
        // Hidden in all four cases, even for the two roles that are sent two companies, since
        // their list is not limited to one.
        QVERIFY(!f.list->scopeChoice()->isVisible());
        QList<QByteArray> prices;
        // Collects by prefix and compares the whole list, so a second or wrongly scoped price
        // request would show up as well.
        for (const QByteArray &t : f.env.server->targets())
            if (t.startsWith("GET /tarifs")) prices << t;
        QCOMPARE(prices, request.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{request});
        QCOMPARE(f.addAction()->isVisible(), addShown);
        // Whether the button is enabled is checked only where it is shown.
        if (addShown) QCOMPARE(f.addAction()->isEnabled(), addEnabled);
    }

    // A null price is an error for the whole list: the row is neither skipped nor shown with a
    // price of 0.
    void aPriceThatDoesNotReadFailsTheList()
    {
        ListFixture f(QStringLiteral("SuperAdmin"));
        f.studio.prices = R"([{"id":1,"nom":"A","societeId":1,"typeCoursId":3,"prix":null}])";
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Error);
        // "Erreur: " is 8 characters long, so a size above 8 means that a reason follows it. The
        // wording itself is left open.
        QVERIFY2(f.model()->errorText().startsWith(QStringLiteral("Erreur: ")) &&
                     f.model()->errorText().size() > 8,
                 qPrintable(f.model()->errorText()));
    }

    // The search looks for the typed text, in any case, inside the type, the name or the price as
    // shown in the table.
    void searchByTypeNameOrPrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("price with two decimals") << "12.50" << QStringList{"Carte 10"};
        // The price is compared as displayed, with a point, so a comma finds nothing here although
        // the form accepts one.
        QTest::newRow("price with a comma") << "12,50" << QStringList{};
        QTest::newRow("price as its start") << "12.5" << QStringList{"Carte 10"};
        // Found through the price 100.00; the name "Carte 10" does not contain "100".
        QTest::newRow("round price") << "100" << QStringList{"abonnement"};
        QTest::newRow("type in capitals") << "YOGA" << QStringList{"Carte 10", "abonnement"};
        // Finds the price by the label that replaces its missing type name.
        QTest::newRow("type without name") << "id:5" << QStringList{"Séance"};
        QTest::newRow("name") << "ANCE" << QStringList{"Séance"};
        // If the space were dropped, "10" would also match the price 100.00 and keep "abonnement".
        // The fields are searched one by one: the price does not count as preceded by a space.
        QTest::newRow("spaces are searched") << " 10" << QStringList{"Carte 10"};
        // "Yoga" has nothing before it, so the leading space excludes both yoga prices.
        QTest::newRow("a leading space is not dropped") << " yoga" << QStringList{};
    }
    void searchByTypeNameOrPrice()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, kept);
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        QTest::keyClicks(f.list->searchCard()->field(), typed);
        QCOMPARE(f.names(), kept);
        // Rows that are loaded but all filtered out count as Empty, just like a list without
        // prices.
        if (kept.isEmpty()) QCOMPARE(f.model()->state(), ListModelBase::State::Empty);
    }

    void searchOutlivesTheScreen()
    {
        {
            // The inner block destroys the first fixture with its screen, so whatever the second
            // one finds was kept outside both.
            ListFixture f(QStringLiteral("SuperAdmin"));
            f.waitForRows();
            QTest::keyClicks(f.list->searchCard()->field(), QStringLiteral("9.00"));
            QCOMPARE(f.names(), QStringList{"Séance"});
        }
        ListFixture again(QStringLiteral("SuperAdmin"));
        again.waitForRows();
        // The new screen must both show the kept text and apply it to its rows.
        QCOMPARE(again.list->searchCard()->text(), QStringLiteral("9.00"));
        QCOMPARE(again.names(), QStringList{"Séance"});
    }

    void sortsNumbersAsNumbersAndForgetsOnReload()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        // The first click sorts upwards: 9, 12.5, 100. Compared as text, "100.00" would come first
        // and "9.00" last.
        f.clickHeader(QStringLiteral("Prix (€)"));
        QCOMPARE(f.names(), (QStringList{"Séance", "Carte 10", "abonnement"}));
        f.clickHeader(QStringLiteral("Prix (€)"));
        QCOMPARE(f.names(), (QStringList{"abonnement", "Carte 10", "Séance"}));
        // The third click goes back to ascending; the header has no unsorted step in its cycle.
        f.clickHeader(QStringLiteral("Prix (€)"));
        QCOMPARE(f.names(), (QStringList{"Séance", "Carte 10", "abonnement"}));
        // Another column starts ascending again. "Séance" has no number of courses and sorts as 1,
        // before 10 and 30.
        f.clickHeader(QStringLiteral("Nombre de cours"));
        QCOMPARE(f.names(), (QStringList{"Séance", "Carte 10", "abonnement"}));
        // Names compare lower-cased: "abonnement" before "Carte 10".
        f.clickHeader(QStringLiteral("Nom du tarif"));
        QCOMPARE(f.names(), (QStringList{"abonnement", "Carte 10", "Séance"}));

        // The sort stays while the search changes...
        QTest::keyClicks(f.list->searchCard()->field(), QStringLiteral("yoga"));
        // "Séance" has no yoga type and drops out, while the other two keep their sorted order.
        QCOMPARE(f.names(), (QStringList{"abonnement", "Carte 10"}));
        f.list->searchCard()->reset();
        QCOMPARE(f.names(), (QStringList{"abonnement", "Carte 10", "Séance"}));
        // ...and a reload shows the server's order again.
        QTest::keyClick(f.table()->view(), Qt::Key_F5);
        // A sort column of -1 means unsorted. This is waited for first because the rows of the
        // first load would satisfy waitForRows at once.
        QTRY_COMPARE(f.model()->sortColumn(), -1);
        f.waitForRows();
        QCOMPARE(f.names(), (QStringList{"Carte 10", "Séance", "abonnement"}));
        // One request for the opening and one for F5; sorting and searching work on the loaded
        // rows and ask for nothing.
        QCOMPARE(f.requestsTo("GET /tarifs?societeId=1"), 2);
    }

    void removeAfterConfirmation()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();

        // Without a joined type the price is named by its type's id; cancelling sends nothing.
        f.clickAction(1, "delete");
        QPushButton *ok = nullptr;
        // The assignment inside the check keeps the button once it is found; the extra parentheses
        // keep the macro's argument in one piece.
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        // The dialog says "TypeCours #5" where the list says "id:5" for the same missing name.
        QVERIFY2(texts.contains(QStringLiteral("Supprimer le tarif pour \"TypeCours #5\" ?")),
                 qPrintable(texts.join('|')));
        QCOMPARE(ok->window()->windowTitle(), QStringLiteral("Supprimer"));
        QCOMPARE(ok->text(), QStringLiteral("Supprimer"));
        QCOMPARE(f.dialogButton("confirmDialog.cancel")->text(), QStringLiteral("Annuler"));
        QTest::mouseClick(f.dialogButton("confirmDialog.cancel"), Qt::LeftButton);
        // The dialog must be gone before the next one is opened, or the lookup by name could find
        // the old button.
        QTRY_VERIFY(!f.dialogButton("confirmDialog.confirm"));
        QCOMPARE(f.sent("DELETE").size(), 0);

        // Row 0 is the price with id 7, whose joined type gives the dialog its name.
        f.clickAction(0, "delete");
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        texts.clear();
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer le tarif pour \"Yoga\" ?")),
                 qPrintable(texts.join('|')));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Tarif supprimé")});
        QCOMPARE(f.requestsTo("DELETE /tarifs/7"), 1);
        // The removal reloads the list within the same company. The canned prices do not change,
        // so row 2 below is still the price with id 9.
        QTRY_COMPARE(f.requestsTo("GET /tarifs?societeId=1"), 2);
        f.waitForRows();

        // A refused removal says so and leaves the rows as they were.
        f.studio.deleteStatus = 500;
        f.clickAction(2, "delete");
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices().size(), 2);
        // Only the status is reported; the error text in the server's answer does not appear in
        // the notice.
        QCOMPARE(f.notices().last(), QStringLiteral("Suppression échouée (500)"));
        QCOMPARE(f.requestsTo("DELETE /tarifs/9"), 1);
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.names().size(), 3);
    }

    void createFromTheList()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        f.addAction()->trigger();
        FormFields form{f.awaitForm<TarifFormScreen>()};
        QVERIFY(form.form);
        QCOMPARE(form.form->title(), QStringLiteral("Nouveau tarif"));
        // The types are fetched after the form opens, so the first one is waited for. Once it is
        // there, the company and the name can be read directly.
        QTRY_COMPARE(form.type()->currentText(), QStringLiteral("Yoga"));
        QCOMPARE(form.societe()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        QVERIFY(form.societe()->isVisible());
        QStringList types;
        for (const Choice &c : form.type()->choices())
            types << c.label;
        QCOMPARE(types, (QStringList{"Yoga", "Pilates"}));
        // One course is proposed by default, while the price starts empty and has to be typed.
        QCOMPARE(form.nombre()->text(), QStringLiteral("1"));
        QCOMPARE(form.prix()->text(), QString());
        QCOMPARE(form.form->findChild<QLabel *>(QStringLiteral("tarifForm.nom.hint"))->text(),
                 QStringLiteral("Nom affiché pour ce tarif"));

        // The name follows the course type until the user writes one.
        QCOMPARE(form.nom()->text(), QStringLiteral("Yoga"));
        form.choose(form.type(), QStringLiteral("Pilates"));
        QCOMPARE(form.nom()->text(), QStringLiteral("Pilates"));
        // From here on the name belongs to the user: the next change of type must leave it alone,
        // spaces included.
        form.retype(form.nom(), QStringLiteral("  Carte 5 "));
        form.choose(form.type(), QStringLiteral("Yoga"));
        QCOMPARE(form.nom()->text(), QStringLiteral("  Carte 5 "));

        // The comma is read as the decimal point, so 12.5 is expected in the body.
        form.retype(form.prix(), QStringLiteral("12,5"));
        form.retype(form.nombre(), QStringLiteral("5"));
        form.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.top(), f.list);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Tarif créé")});
        // The name is trimmed on sending only; the field itself still held its spaces. The type is
        // 3 because "Yoga" was chosen last.
        QCOMPARE(f.sent("POST"),
                 QList<Json>{Json::parse(
                     R"({"nom":"Carte 5","societeId":1,"typeCoursId":3,"prix":12.5,"nombreCours":5})")});
        // The second request comes from the list, which reloads when the form has saved.
        QTRY_COMPARE(f.requestsTo("GET /tarifs?societeId=1"), 2);
    }

    // A row with a message expects a refusal at the named field; its saved price is then a filler
    // that is not read. The rows without a message expect one POST with that price.
    void formRules_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("prix");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("savedPrice");
        QTest::newRow("blank name") << "   "
                                    << "10"
                                    << "1"
                                    << "nom"
                                    << "Nom requis" << 0.0;
        // A number below zero gets its own message, apart from text that is not a number at all.
        QTest::newRow("negative price") << "A"
                                        << "-1"
                                        << "1"
                                        << "prix"
                                        << "Prix doit être >= 0" << 0.0;
        QTest::newRow("price in words") << "A"
                                        << "dix"
                                        << "1"
                                        << "prix"
                                        << "Prix invalide" << 0.0;
        // The price is mandatory here: an empty field is refused and not taken as 0.
        QTest::newRow("no price") << "A"
                                  << ""
                                  << "1"
                                  << "prix"
                                  << "Prix invalide" << 0.0;
        // The smallest number of courses is 1, so 0 is refused with the same message as a
        // fraction.
        QTest::newRow("no course") << "A"
                                   << "10"
                                   << "0"
                                   << "nombreCours"
                                   << "Nombre invalide" << 0.0;
        QTest::newRow("half a course") << "A"
                                       << "10"
                                       << "2.5"
                                       << "nombreCours"
                                       << "Nombre invalide" << 0.0;
        // A price of 0 is allowed: the lower limit is 0 itself.
        QTest::newRow("free") << "A"
                              << "0"
                              << "1"
                              << ""
                              << "" << 0.0;
        QTest::newRow("comma") << "A"
                               << "7,25"
                               << "1"
                               << ""
                               << "" << 7.25;
    }
    void formRules()
    {
        QFETCH(QString, nom);
        QFETCH(QString, prix);
        QFETCH(QString, nombre);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(double, savedPrice);
        Fixture f(QStringLiteral("SuperAdmin"));
        FormFields form{new TarifFormScreen()};
        f.stack.push(form.form);
        // The form fills in the name from the first type, so typing starts only after that has
        // arrived.
        QTRY_COMPARE(form.type()->currentText(), QStringLiteral("Yoga"));
        form.retype(form.nom(), nom);
        form.retype(form.prix(), prix);
        form.retype(form.nombre(), nombre);
        // Return in the last field must save the form just as the save action does.
        QTest::keyClick(form.nombre(), Qt::Key_Return);
        if (!message.isEmpty()) {
            QCOMPARE(form.form->fieldError(field), message);
            // Leaves time for a request that should not come; without the pause the count could be
            // 0 simply because it was read too early.
            QTest::qWait(50);
            QCOMPARE(f.sent("POST").size(), 0);
            QCOMPARE(f.stack.top(), form.form);
            return;
        }
        QTRY_COMPARE(f.sent("POST").size(), 1);
        // Read as a number, so "7,25" has to arrive as 7.25 and not as text.
        QCOMPARE(f.sent("POST").front()["prix"].get<double>(), savedPrice);
        QTRY_COMPARE(f.stack.depth(), 1);
    }

    void aCompanyWithoutTypesCannotBePriced()
    {
        Fixture f(QStringLiteral("SuperAdmin"));
        FormFields form{new TarifFormScreen()};
        f.stack.push(form.form);
        // The form first settles on company 1 and its types; the change of company below then has
        // something to clear.
        QTRY_COMPARE(form.type()->currentText(), QStringLiteral("Yoga"));
        form.choose(form.societe(), QStringLiteral("Studio Sud (id:2)"));
        QTRY_COMPARE(f.requestsTo("GET /typecours?societeId=2"), 1);
        // The name came from the type: it goes with it.
        QTRY_COMPARE(form.nom()->text(), QString());
        QVERIFY(form.type()->choices().isEmpty());
        // With no type to offer, the choice must not hold on to the previous company's.
        QVERIFY(!form.type()->hasValue());
        // Name and price are made valid, so the missing type is the only thing left to stop the
        // save.
        form.retype(form.nom(), QStringLiteral("Carte"));
        form.retype(form.prix(), QStringLiteral("10"));
        form.form->saveAction()->trigger();
        // The missing choice is reported as a notice and not at a field. Nothing is sent and the
        // form stays open.
        QTRY_COMPARE(f.notices(),
                     QStringList{QStringLiteral("Veuillez sélectionner société et type de cours")});
        QCOMPARE(f.sent("POST").size(), 0);
        QCOMPARE(f.stack.top(), form.form);
    }

    void editFromTheList()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        f.clickAction(0, "edit");
        FormFields form{f.awaitForm<TarifFormScreen>()};
        QVERIFY(form.form);
        QCOMPARE(form.form->title(), QStringLiteral("Modifier un tarif"));
        QTRY_COMPARE(form.type()->currentText(), QStringLiteral("Yoga"));
        QCOMPARE(form.societe()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        QCOMPARE(form.nom()->text(), QStringLiteral("Carte 10"));
        // The price is filled in with two decimals, as the list shows it.
        QCOMPARE(form.prix()->text(), QStringLiteral("12.50"));
        QCOMPARE(form.nombre()->text(), QStringLiteral("10"));
        // An edited price keeps its name whatever the type.
        form.choose(form.type(), QStringLiteral("Pilates"));
        QCOMPARE(form.nom()->text(), QStringLiteral("Carte 10"));

        // Refused: the service's words, the form stays as typed.
        f.studio.saveStatus = 500;
        form.retype(form.prix(), QStringLiteral("13,9"));
        form.form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Mise à jour échouée (500)")});
        QCOMPARE(f.stack.top(), form.form);
        // The typed comma survives the failed save; the field is not rewritten as 13.90.
        QCOMPARE(form.prix()->text(), QStringLiteral("13,9"));
        // The save action has to be available again, because the second attempt uses the same
        // form.
        QVERIFY(form.form->saveAction()->isEnabled());

        f.studio.saveStatus = 0;
        form.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.top(), f.list);
        // The form says it, then the list again.
        QCOMPARE(f.notices(),
                 (QStringList{"Mise à jour échouée (500)", "Tarif mis à jour", "Tarif mis à jour"}));
        // Type 5 comes from the choice of "Pilates" and 13.9 from the typed "13,9". The id is in
        // the body as well as in the path.
        const Json expected = Json::parse(
            R"({"id":7,"nom":"Carte 10","societeId":1,"typeCoursId":5,"prix":13.9,"nombreCours":10})");
        // Nothing was changed between the two attempts, so the same body must be sent twice.
        QCOMPARE(f.sent("PUT"), (QList<Json>{expected, expected}));
        // Only the successful save leads to a reload.
        QTRY_COMPARE(f.requestsTo("GET /tarifs?societeId=1"), 2);
        QCOMPARE(f.requestsTo("PUT /tarifs/7"), 2);
    }

    void aCoachReachingTheFormIsSentBack()
    {
        Fixture f(QStringLiteral("Coach"));
        // The form is pushed directly, with no price to edit, because the list offers a coach no
        // button to open it.
        f.stack.push(new TarifFormScreen(std::nullopt, 1));
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Accès refusé")});
        // The coach is turned away before the form asks for companies or types.
        QCOMPARE(f.env.server->targets().size(), 0);
    }
};

// This source has a main() of its own and so builds as a separate test program, which keeps its
// Fixture types apart from others of the same name.
QTEST_MAIN(TestTarifScreens)
#include "tst_tarif_screens.moc"

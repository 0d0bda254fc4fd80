/*
 * Drives the screens that list, create, edit and delete subscription plans against a test server
 * with canned answers. Platform decides what the server replies; Fixture signs a user in, makes
 * Platform the server's handler and shows a navigation stack with a home screen at the bottom;
 * ListFixture puts the plans list on top. The tests click and type as a user would, let the QTRY
 * macros run the event loop until the answers are in, then check the screen, the notices and the
 * requests the server recorded. Sign-in and handler come before the first tested screen, which
 * depends on both.
 */
#include "services/json_read.h"
#include "test_env.h"
#include "view/admin/subscription_plan_form_screen.h"
#include "view/admin/subscription_plans_list_screen.h"
#include "view/billing/tarifs_list_screen.h"
#include "view/home_menus.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Numbers as the server may write them: a limit as 3.0 or as text, a price as
// text with a comma; "actif" missing means on offer.
const QByteArray Plans = R"([
    {"id":1,"nom":"Basic","description":"Pour débuter","maxClients":50,"actif":true},
    {"id":2,"nom":"Pro","maxCoachs":3.0,"maxSalles":"3","prixMensuel":30},
    {"id":3,"nom":"Super PRO","prixMensuel":"19,90","actif":false}])";

// The server's side of a test. The status fields are read again at each request, so a test can
// change one halfway and have the next request refused.
struct Platform
{
    // Anything but 200 sends the text "panne" in place of the plans, and the list's error message
    // is expected to quote it.
    int listStatus = 200;
    int deleteStatus = 204;
    int saveStatus = 0; // 0: accepted

    FakeResponse answer(const RecordedRequest &r)
    {
        // The target is matched whole: the same path with a query string would fall through to the
        // 404 at the end.
        if (r.method == "GET" && r.target == "/subscription-plans")
            return FakeResponse::json(listStatus, listStatus == 200 ? Plans : "panne");
        if (r.method == "DELETE")
            return FakeResponse::json(deleteStatus, deleteStatus == 204 ? "" : "plan utilisé");
        if (r.method == "POST" || r.method == "PUT") {
            if (saveStatus) return FakeResponse::json(saveStatus, "nom déjà pris");
            // A save is answered with the body that came in plus an id. A PUT gets id 4 too,
            // whatever plan it names, so the tests check what was sent and not what came back.
            Json saved = Json::parse(r.body.toStdString());
            saved["id"] = 4;
            return FakeResponse::json(r.method == "POST" ? 201 : 200,
                                      QByteArray::fromStdString(saved.dump()));
        }
        return FakeResponse::json(404, "{}");
    }
};

// Members are destroyed in reverse order: the stack goes first, while the platform and the test
// environment still exist.
struct Fixture
{
    TestEnv env;
    Platform platform;
    NavigationStack stack;

    explicit Fixture(const QString &role)
    {
        env.signIn(5, role);
        // The handler keeps a pointer to this fixture, so the fixture has to stay where it was
        // built.
        env.server->setHandler([this](const RecordedRequest &r) { return platform.answer(r); });
        stack.resize(1100, 700);
        // The home screen makes depth 1 the resting state: a tested screen that closes itself
        // brings the depth back to 1.
        stack.show(new Screen(QStringLiteral("Accueil")));
        // Qualified because the stack has a show() of its own that takes a screen; this one makes
        // the window visible, which the mouse clicks and visibility checks rely on.
        stack.QWidget::show();
    }
    QStringList notices() const { return stack.notices()->history(); }
    // Recorded targets read as method, space, path, for example "GET /subscription-plans", and
    // only exact matches count.
    int requestsTo(const QByteArray &target) const { return int(env.server->targets().count(target)); }
    // Gives the bodies in the order the server received them, so a refused save and its retry can
    // be compared as a list.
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
    // Built after the Fixture base, so the user is signed in and the server answers before the
    // screen exists.
    SubscriptionPlansListScreen *list = new SubscriptionPlansListScreen();

    explicit ListFixture(const QString &role = QStringLiteral("SuperAdmin")) : Fixture(role)
    {
        stack.push(list);
    }
    ListModel<SubscriptionPlanDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    // Looks only at the current state, which may still be Rows from an earlier load; after a
    // reload the tests therefore wait for the second GET first. A timeout records a failure and
    // leaves this helper, not the calling test.
    void waitForRows() { QTRY_COMPARE(model()->state(), ListModelBase::State::Rows); }
    // Reads the visible rows only, so the result shows the effect of the search.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->rowAt(r).nom;
        return out;
    }
    // The buttons are painted areas of the table and not widgets, so the click goes to the
    // viewport at the centre of the action's rectangle.
    void clickAction(int row, const char *name)
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
    // Returns null while no such button exists, which lets callers poll for the dialog to open.
    QPushButton *dialogButton(const char *name) const
    {
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    SubscriptionPlanFormScreen *awaitForm()
    {
        SubscriptionPlanFormScreen *form = nullptr;
        // On failure QTRY_VERIFY does a bare return, which would not compile in a function
        // returning a pointer; the lambda gives it a void scope. After a timeout the form is still
        // null, so callers verify it before use.
        [&] { QTRY_VERIFY((form = qobject_cast<SubscriptionPlanFormScreen *>(stack.top()))); }();
        return form;
    }
};

// Fields are found by object name: the key "maxSalles" gives "planForm.maxSalles". An unknown key
// gives null.
QLineEdit *line(Screen *form, const char *key)
{
    return form->findChild<QLineEdit *>(QStringLiteral("planForm.") + QLatin1String(key));
}

// The text arrives as key presses, so the field reacts as it does to a user. An empty text simply
// leaves the field cleared.
void retype(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test builds its own fixture, so recorded requests, notices and changed statuses do not
// carry over to the next one.
class TestSubscriptionPlanScreens : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheSuperAdministratorGetsIn_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("form");
        // Four roles on two screens make eight rows. The lower-case "superadmin" shows that the
        // role must match in exact case.
        for (const char *role : {"Admin", "Coach", "Client", "superadmin"}) {
            QTest::addRow("list, %s", role) << QString::fromLatin1(role) << false;
            QTest::addRow("form, %s", role) << QString::fromLatin1(role) << true;
        }
    }
    void onlyTheSuperAdministratorGetsIn()
    {
        QFETCH(QString, role);
        QFETCH(bool, form);
        Fixture f(role);
        if (form)
            f.stack.push(new SubscriptionPlanFormScreen());
        else
            f.stack.push(new SubscriptionPlansListScreen());
        // The refused screen removes itself, which leaves the home screen alone.
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Accès réservé au SuperAdmin")});
        // Not one request: the role is checked before the plans are asked for.
        QCOMPARE(f.env.server->targets().size(), 0);
    }

    void listsThePlansWithTheirState()
    {
        ListFixture f;
        f.waitForRows();
        QCOMPARE(f.list->title(), QStringLiteral("Plans d’abonnement"));
        QCOMPARE(f.names(), (QStringList{"Basic", "Pro", "Super PRO"}));
        const int status = f.model()->columnOf(QStringLiteral("Statut"));
        const int description = f.model()->columnOf(QStringLiteral("Description"));
        QStringList icons, descriptions;
        // Plan 2 has neither "actif" nor "description": it must show the check icon and an empty
        // text. Only plan 3, with "actif" false, shows "block".
        for (int r = 0; r < 3; ++r) {
            icons << f.model()->index(r, status).data(ListModelBase::CellIconRole).toString();
            descriptions << f.model()->index(r, description).data().toString();
        }
        QCOMPARE(icons, (QStringList{"check-circle", "check-circle", "block"}));
        QCOMPARE(descriptions, (QStringList{"Pour débuter", "", ""}));
        QCOMPARE(f.model()->index(2, status).data(Qt::ToolTipRole).toString(), QStringLiteral("Inactif"));
        // An empty rectangle would mean that the row does not offer the action.
        QVERIFY(!f.table()->actionRect(0, QStringLiteral("edit")).isEmpty());
        QVERIFY(!f.table()->actionRect(0, QStringLiteral("delete")).isEmpty());
    }

    void aListThatFailsSaysWhy()
    {
        ListFixture f;
        // The list is already pushed, but the test has not waited yet: the status has to be in
        // place when the first GET is answered.
        f.platform.listStatus = 500;
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Error);
        QCOMPARE(f.model()->errorText(), QStringLiteral("Erreur: Erreur 500: panne"));
    }

    void searchByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("any case") << "pro" << QStringList{"Pro", "Super PRO"};
        // The leading space is part of the search: " pro" is found inside "Super PRO" but not in
        // "Pro", which has nothing before its P.
        QTest::newRow("spaces kept") << " pro" << QStringList{"Super PRO"};
        QTest::newRow("nothing") << "gold" << QStringList{};
    }
    void searchByName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, kept);
        ListFixture f;
        f.waitForRows();
        QCOMPARE(f.list->searchCard()->field()->placeholderText(), QStringLiteral("Rechercher…"));
        QTest::keyClicks(f.list->searchCard()->field(), typed);
        // Compared without waiting, so the filter has to act as the keys come in, on the rows
        // already loaded.
        QCOMPARE(f.names(), kept);
        if (kept.isEmpty()) QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucun plan"));
    }

    void removeAfterConfirmation()
    {
        ListFixture f;
        f.waitForRows();
        // Row 1 is "Pro", whose id is 2; that is the id expected in the DELETE below.
        f.clickAction(1, "delete");
        QPushButton *ok = nullptr;
        // The dialog must not block the click that opens it, or the test could not go on to press
        // its buttons.
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QCOMPARE(ok->window()->windowTitle(), QStringLiteral("Supprimer le plan ?"));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Confirmez la suppression de \"Pro\"")),
                 qPrintable(texts.join('|')));
        QCOMPARE(ok->text(), QStringLiteral("Supprimer"));
        QCOMPARE(f.dialogButton("confirmDialog.cancel")->text(), QStringLiteral("Annuler"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Plan supprimé")});
        QCOMPARE(f.requestsTo("DELETE /subscription-plans/2"), 1);
        // One GET from opening the list and one from the removal. The canned answer still holds
        // all three plans, so "Basic" is back in row 0 for the second part.
        QTRY_COMPARE(f.requestsTo("GET /subscription-plans"), 2);
        f.waitForRows();

        // Refused: the error in full, the rows as they were.
        f.platform.deleteStatus = 409;
        f.clickAction(0, "delete");
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The history adds up: the success notice from above is still first, and the refusal comes
        // second.
        QTRY_COMPARE(f.notices().size(), 2);
        QCOMPARE(f.notices().last(),
                 QStringLiteral("Erreur: Exception: Suppression échouée (409): plan utilisé"));
        // Still two: a refused removal must not reload the list.
        QCOMPARE(f.requestsTo("GET /subscription-plans"), 2);
        QCOMPARE(f.names().size(), 3);
        // The list must leave its busy state after a failure as well, or it could not be used
        // again.
        QVERIFY(!f.list->isBusy());
    }

    void createFromTheList()
    {
        ListFixture f;
        f.waitForRows();
        f.list->findChild<QAction *>(QStringLiteral("subscriptionPlans.add"))->trigger();
        SubscriptionPlanFormScreen *form = f.awaitForm();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("Nouveau plan"));
        auto *actif = form->findChild<ToggleSwitch *>(QStringLiteral("planForm.actif"));
        // A new plan is on offer unless the user switches it off.
        QVERIFY(actif->isChecked());

        // Saving with an empty name stops at the field. The single POST expected further down also
        // proves that this attempt sent nothing.
        form->saveAction()->trigger();
        QCOMPARE(form->fieldError(QStringLiteral("nom")), QStringLiteral("Requis"));

        // Stray spaces are typed on purpose: the name must be sent as "Gold", " 49.5 " as 49.5 and
        // " 4" as 4, while a description made of spaces is left out of the body.
        retype(line(form, "nom"), QStringLiteral("  Gold "));
        QTest::keyClicks(form->findChild<QPlainTextEdit *>(QStringLiteral("planForm.description")),
                         QStringLiteral("  "));
        retype(line(form, "prixMensuel"), QStringLiteral(" 49.5 "));
        retype(line(form, "maxClients"), QStringLiteral("200"));
        retype(line(form, "maxCoachs"), QStringLiteral(" 4"));
        form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.top(), f.list);
        // A created plan is not announced; the return to the list is the only sign of success.
        QCOMPARE(f.notices(), QStringList{});
        QCOMPARE(f.sent("POST"),
                 QList<Json>{Json::parse(R"({"nom":"Gold","maxClients":200,"maxCoachs":4,"actif":true,
                                             "prixMensuel":49.5})")});
        // Coming back from the form loads the list a second time, so the new plan can appear.
        QTRY_COMPARE(f.requestsTo("GET /subscription-plans"), 2);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("sent"); // the key's value as sent, empty when not sent
        QTest::newRow("price with a point") << "prixMensuel"
                                            << "19.90"
                                            << "" << QByteArray("19.9");
        // A French keyboard's comma is read as the decimal point rather than dropping the price.
        QTest::newRow("price with a comma") << "prixMensuel"
                                            << "19,90"
                                            << "" << QByteArray("19.9");
        // An empty price is valid and means that the key is absent from the body, not that it is
        // sent as 0 or null.
        QTest::newRow("no price") << "prixMensuel"
                                  << ""
                                  << "" << QByteArray();
        QTest::newRow("price in words") << "prixMensuel"
                                        << "vingt"
                                        << "Prix invalide" << QByteArray();
        QTest::newRow("no room limit") << "maxSalles"
                                       << ""
                                       << "" << QByteArray();
        QTest::newRow("room limit") << "maxSalles"
                                    << "8"
                                    << "" << QByteArray("8");
        // A fraction is refused, neither rounded nor cut down to 2.
        QTest::newRow("half a coach") << "maxCoachs"
                                      << "2.5"
                                      << "Nombre entier attendu" << QByteArray();
        QTest::newRow("limit in words") << "maxExerciseUsers"
                                        << "dix"
                                        << "Nombre entier attendu" << QByteArray();
    }
    void typedNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QByteArray, sent);
        Fixture f(QStringLiteral("SuperAdmin"));
        auto *form = new SubscriptionPlanFormScreen();
        f.stack.push(form);
        // Lets the event loop run briefly so that the pushed form settles before keys are sent to
        // it.
        QTest::qWait(20);
        // The name is filled in for every row, so that only the number under test decides whether
        // the form is accepted.
        retype(line(form, "nom"), QStringLiteral("Gold"));
        retype(line(form, key.toLatin1().constData()), typed);
        form->saveAction()->trigger();
        // The field error must be there at once. A request that never comes cannot be waited for,
        // so the test allows 50 ms for a stray POST and then counts none.
        if (!message.isEmpty()) {
            QCOMPARE(form->fieldError(key), message);
            QTest::qWait(50);
            QCOMPARE(f.sent("POST").size(), 0);
            return;
        }
        QTRY_COMPARE(f.sent("POST").size(), 1);
        const Json body = f.sent("POST").front();
        const std::string k = key.toStdString();
        // Presence is checked first: an empty expected value means that the key itself must be
        // missing.
        QCOMPARE(body.contains(k), !sent.isEmpty());
        // Compared as JSON numbers, so a typed "19,90" must equal 19.9.
        if (!sent.isEmpty()) QCOMPARE(body[k], Json::parse(sent.toStdString()));
        QTRY_COMPARE(f.stack.depth(), 1);
    }

    void editFromTheList()
    {
        ListFixture f;
        f.waitForRows();
        // A click on the line opens the plan, as its edit button does.
        const QRect row = f.table()->view()->visualRect(f.model()->index(1, 2));
        QTest::mouseClick(f.table()->view()->viewport(), Qt::LeftButton, {}, row.center());
        SubscriptionPlanFormScreen *form = f.awaitForm();
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("Modifier plan"));
        QCOMPARE(line(form, "nom")->text(), QStringLiteral("Pro"));
        // A whole price is shown with one decimal: 30 becomes "30.0".
        QCOMPARE(line(form, "prixMensuel")->text(), QStringLiteral("30.0"));
        QCOMPARE(line(form, "maxCoachs")->text(), QStringLiteral("3"));
        // The server wrote this limit as the text "3" and the coach limit as 3.0; both must show
        // as a plain 3.
        QCOMPARE(line(form, "maxSalles")->text(), QStringLiteral("3"));
        // A limit the server left out shows as an empty field and not as 0.
        QCOMPARE(line(form, "maxClients")->text(), QString());
        QCOMPARE(form->findChild<QPlainTextEdit *>(QStringLiteral("planForm.description"))->toPlainText(),
                 QString());
        QVERIFY(form->findChild<ToggleSwitch *>(QStringLiteral("planForm.actif"))->isChecked());

        // Refused: the error in full, the form stays.
        f.platform.saveStatus = 400;
        // Emptying a limit the plan had must drop it from the request: neither expected body below
        // contains "maxSalles".
        retype(line(form, "maxSalles"), QString());
        form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{"Erreur: Exception: Mise à jour échouée (400): nom déjà pris"});
        QCOMPARE(f.stack.top(), form);
        // Saving has to be possible again after a refusal, as the second attempt needs it.
        QVERIFY(form->saveAction()->isEnabled());

        f.platform.saveStatus = 0;
        form->findChild<ToggleSwitch *>(QStringLiteral("planForm.actif"))->click();
        form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.top(), f.list);
        // The two bodies differ only in "actif", switched between the attempts. The id travels in
        // the path and not in the body.
        const Json refused = Json::parse(R"({"nom":"Pro","maxCoachs":3,"actif":true,"prixMensuel":30.0})");
        const Json saved = Json::parse(R"({"nom":"Pro","maxCoachs":3,"actif":false,"prixMensuel":30.0})");
        QCOMPARE(f.sent("PUT"), (QList<Json>{refused, saved}));
        QCOMPARE(f.requestsTo("PUT /subscription-plans/2"), 2);
        // The refused save caused no reload; only the return to the list did.
        QTRY_COMPARE(f.requestsTo("GET /subscription-plans"), 2);
    }

    void aBlockedPlanOpensSwitchedOffAndClosingReloads()
    {
        ListFixture f;
        f.waitForRows();
        f.clickAction(2, "edit");
        SubscriptionPlanFormScreen *form = f.awaitForm();
        QVERIFY(form);
        QVERIFY(!form->findChild<ToggleSwitch *>(QStringLiteral("planForm.actif"))->isChecked());
        // The price "19,90" sent as text is read as 19.9 and shown with a point.
        QCOMPARE(line(form, "prixMensuel")->text(), QStringLiteral("19.9"));
        // Closes the form without saving; the list must reload all the same.
        form->finish();
        QTRY_COMPARE(f.requestsTo("GET /subscription-plans"), 2);
    }

    // Both staff roles find the prices and the plans in their finance module.
    void financeEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("super-administrator") << int(Role::SuperAdmin);
        QTest::newRow("administrator") << int(Role::Admin);
    }
    void financeEntriesOpenTheirScreens()
    {
        QFETCH(int, role);
        // The signed-in user is the super-administrator even for the administrator's menu, because
        // the plans list turns other roles away and could not then be found on the stack.
        Fixture f(QStringLiteral("SuperAdmin"));
        const std::vector<ModuleMenu> modules = modulesForRole(Role(role));
        // The iterator points into modules, which therefore has to live as long as the lambda
        // below uses it.
        const auto finance = std::find_if(modules.begin(), modules.end(), [](const ModuleMenu &m) {
            return m.title == QStringLiteral("Abonnements & finances");
        });
        QVERIFY(finance != modules.end());
        // Runs the entry as the menu would and returns the screen now on top. A missing label, or
        // an entry without an action, gives null, and the casts below then fail the test.
        const auto open = [&](const QString &label) -> Screen * {
            for (const MenuEntry &e : finance->entries)
                if (e.label == label && e.action) {
                    // The action receives the screen on top, so the second entry is opened from
                    // the prices list and not from the home screen.
                    e.action(f.stack.top());
                    return f.stack.top();
                }
            return nullptr;
        };
        QVERIFY(qobject_cast<TarifsListScreen *>(open(QStringLiteral("Tarifs"))));
        QVERIFY(qobject_cast<SubscriptionPlansListScreen *>(open(QStringLiteral("Abonnements"))));
    }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestSubscriptionPlanScreens)
#include "tst_subscription_plan_screens.moc"

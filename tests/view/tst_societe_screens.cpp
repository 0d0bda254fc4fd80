/*
 * Drives the company list, company form and members tab as a user would, with key and mouse
 * events, against an in-memory server, then checks what is shown and which requests were sent.
 * Platform holds the server's state and answers each request from it. Fixture ties it to a
 * navigation stack, and the derived fixtures push the list, the form or the form's members tab.
 * Each test builds its own fixture, so changes to users, links or scripted statuses don't reach
 * the next test. Screens load asynchronously, so a test waits for its starting state before it
 * acts or checks that something was not sent.
 */
#include "services/json_read.h"
#include "test_env.h"
#include "view/people/member_form_screen.h"
#include "view/societes/societe_form_screen.h"
#include "view/societes/societe_members_tab.h"
#include "view/societes/societes_list_screen.h"
#include "widgets/avatar.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/color_picker_dialog.h"
#include "widgets/data_table.h"
#include "widgets/empty_state.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/picture_field.h"
#include "widgets/search_card.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

namespace {

// The platform as the server holds it: companies, plans, users and the links
// between them, changed by what the screens send.
struct Platform
{
    // The rows differ on purpose: the second has a lower-case VAT number and no e-mail, the third
    // has no VAT number or country and a lower-case initial, the last has no id. The search and
    // sorting tests count on these gaps. The bytes are served as they stand, so creating or
    // deleting a company leaves the list at four rows.
    QByteArray societes = R"([
        {"id":1,"nom":"Studio Nord","email":"contact@nord.be","numTva":"BE0123.456.789","pays":"Belgique"},
        {"id":2,"nom":"Atelier Sud","numTva":"fr99887766","pays":"France"},
        {"id":3,"nom":"gym Est","email":"EST@gym.fr"},
        {"nom":"Brouillon"}])";
    // The statuses are read at each request, so a test can change one after the first load and
    // affect just what follows.
    int societesStatus = 200;
    int deleteStatus = 204;
    // By default a company has no logo. A test that wants one sets this to 200 and fills `logo`.
    int logoStatus = 404;
    QByteArray logo;
    int logoDeleteStatus = 204;
    int uploadStatus = 204;
    QByteArray plans = "[]";
    std::map<int, Json> users;
    // Ids of the users linked to the company. There is one set for the whole platform, so the
    // links of company 1 are the ones the tests can read back.
    std::set<int> linked;
    // Members of another company: out of the list of users, found by their exact address only.
    std::set<int> elsewhere;
    // Any value but 200 refuses a change of user and leaves the stored role as it was.
    int roleStatus = 200;
    // The reply to a creation whatever was sent: its id 7 is what the later link and logo requests
    // must carry.
    QByteArray created = R"({"id":7,"nom":"Nouvelle"})";

    // Users 10, 11, 13 and 14 start linked, with 14 in a role that has no page. Users 12 and 15
    // are free to add, and 16 belongs elsewhere. The map is ordered by id, so lists come out by id
    // and not in the order of these calls: 12 before 13.
    Platform()
    {
        addUser(R"({"id":10,"nom":"Admin","prenom":"Ada","email":"ada@example.com","typeuser":"Admin"})",
                true);
        addUser(R"({"id":11,"nom":"Root","email":"root@example.com","typeuser":"SuperAdmin"})", true);
        addUser(R"({"id":13,"nom":"Dupont","prenom":"Marc","email":"marc@example.com","typeuser":"Client"})",
                true);
        addUser(R"({"id":14,"nom":"Autre","email":"autre@example.com","typeuser":"Invité"})", true);
        addUser(R"({"id":12,"nom":"Martin","prenom":"Zoé","email":"zoe@example.com","gsm":"0470",
                    "iban":"BE71","bic":"GEBABEBB","banqueNom":"Fortis","raisonSociale":"Zoé SRL",
                    "codeJournal":"VEN","nombrePlanAchete":2,"emailPromoOk":true,"typeuser":"Client"})",
                false);
        addUser(R"({"id":15,"nom":"Zorro","email":"dlv@example.com","typeuser":"Client"})", false);
        addUser(R"({"id":16,"nom":"Loin","prenom":"Léa","email":"lea@ailleurs.be","typeuser":"Client"})",
                false);
        elsewhere.insert(16);
    }
    // The id inside the JSON is the key, so adding an id twice replaces the record. Passing false
    // does not undo an earlier link.
    void addUser(const char *json, bool isLinked)
    {
        const Json u = Json::parse(json);
        users[u["id"].get<int>()] = u;
        if (isLinked) linked.insert(u["id"].get<int>());
    }
    // With `onlyLinked` the linked users come back; without it, everybody except those in
    // `elsewhere`. A user from elsewhere who gets linked thus shows up in the first list and still
    // not in the second.
    QByteArray usersJson(bool onlyLinked) const
    {
        Json list = Json::array();
        for (const auto &[id, u] : users)
            if (onlyLinked ? linked.count(id) > 0 : !elsewhere.count(id)) list.push_back(u);
        return QByteArray::fromStdString(list.dump());
    }
    // Decodes the address and compares it exactly, case included: "lea%40ailleurs.be" finds user
    // 16, while "LEA%40Ailleurs.be" would give an empty array. The screen therefore has to trim
    // and lower-case what was typed. Each stored user needs an "email", since the lookup on a
    // const record does not create a missing key.
    QByteArray usersWithEmail(const QByteArray &encoded) const
    {
        const std::string wanted = QByteArray::fromPercentEncoding(encoded).toStdString();
        Json list = Json::array();
        for (const auto &[id, u] : users)
            if (u["email"].get<std::string>() == wanted) list.push_back(u);
        return QByteArray::fromStdString(list.dump());
    }

    // Rules are tried from top to bottom and the first match answers. The logo rules must stay
    // above the general company ones: a DELETE of "/societes/1/logo" also starts with "/societes/"
    // and would otherwise be answered with deleteStatus.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray &t = r.target;
        if (r.method == "GET" && t == "/societes") return FakeResponse::json(societesStatus, societes);
        // Status 200 sends the raw picture; any other status sends a JSON reply without the
        // picture.
        if (r.method == "GET" && t.endsWith("/logo"))
            return logoStatus == 200 ? FakeResponse::raw(200, "image/png", logo)
                                     : FakeResponse::json(logoStatus);
        if (r.method == "DELETE" && t.endsWith("/logo")) return FakeResponse::json(logoDeleteStatus);
        if (r.method == "POST" && t.endsWith("/logo")) return FakeResponse::json(uploadStatus);
        if (r.method == "GET" && t == "/subscription-plans") return FakeResponse::json(200, plans);
        if (r.method == "POST" && t == "/societes") return FakeResponse::json(201, created);
        // Echoes the body as the stored company but leaves `societes` alone, so tests check the
        // request that was sent and not a later list.
        if (r.method == "PUT" && t.startsWith("/societes/")) return FakeResponse::json(200, r.body);
        // A refusal carries the message "non", which lets a test tell whether the screen shows the
        // server's words or the status code.
        if (r.method == "DELETE" && t.startsWith("/societes/"))
            return FakeResponse::json(deleteStatus, deleteStatus == 204 ? "" : R"({"message":"non"})");
        if (r.method == "GET" && t == "/users") return FakeResponse::json(200, usersJson(false));
        // The whole target is compared, query included, so company 1 is the one whose linked users
        // can be listed.
        if (r.method == "GET" && t == "/users?societeId=1") return FakeResponse::json(200, usersJson(true));
        if (r.method == "GET" && t.startsWith("/users?email="))
            return FakeResponse::json(200, usersWithEmail(t.mid(int(qstrlen("/users?email=")))));
        // The leading slash gives an empty first part: "/users/12" splits into 3 parts and
        // "/users/12/societes/1" into 5, with the user id at index 2 in both.
        const QList<QByteArray> parts = t.split('/');
        if (t.startsWith("/users/") && parts.size() == 3 && r.method == "PUT") {
            const int id = parts[2].toInt();
            if (!users.count(id)) return FakeResponse::json(404);
            if (roleStatus != 200) return FakeResponse::json(roleStatus, R"({"message":"Accès refusé"})");
            // The role is the one field taken from the body, so the names and addresses the lists
            // show stay intact whatever else is sent. The next load of the linked users puts the
            // person under the new role.
            users[id]["typeuser"] = Json::parse(r.body.toStdString())["typeuser"];
            return FakeResponse::json(200, QByteArray::fromStdString(users[id].dump()));
        }
        // Links and unlinks a user. The company id in the last part is not looked at, so tests
        // check the full target of the request to know which company was meant. Repeating a link
        // or an unlink changes nothing, as the ids are in a set.
        if (t.startsWith("/users/") && parts.size() == 5 && parts[3] == "societes") {
            const int id = parts[2].toInt();
            if (!users.count(id)) return FakeResponse::json(404);
            if (r.method == "POST") linked.insert(id);
            if (r.method == "DELETE") linked.erase(id);
            return FakeResponse::json(204);
        }
        // A request no rule covers gets a 404 rather than silence, so the screen still receives an
        // answer.
        return FakeResponse::json(404, "{}");
    }
};

// A window with a home screen under the screen tested, on a fake platform.
struct Fixture
{
    // Members are destroyed in reverse order: the stack and its screens go first, while the server
    // and the platform they talk to still exist. Keep this order when adding members.
    TestEnv env;
    Platform platform;
    NavigationStack stack;

    explicit Fixture(const QString &role)
    {
        // An empty role leaves the environment signed out. Otherwise the signed-in user has id 5,
        // the id expected in "/users/5/societes/7".
        if (!role.isEmpty()) env.signIn(5, role);
        // The handler keeps `this`, so it sees the platform as it is at the time of each request;
        // the fixture must stay at one address while the server runs.
        env.server->setHandler([this](const RecordedRequest &r) { return platform.answer(r); });
        stack.resize(1100, 800);
        // With the home screen alone the depth is 1. Tests wait for that depth to know that a
        // pushed form has closed.
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The class is named because show() on the stack takes a screen; this call makes the
        // window itself visible, without which the visibility and focus checks would fail.
        stack.QWidget::show();
    }
    // Gives the notice on show at this moment, which a later one can replace. Use notices() when
    // the order or the absence of others matters.
    QString notice() const { return stack.notices()->currentText(); }
    // Every notice asked for, in order, whatever is on show now.
    QStringList notices() const { return stack.notices()->history(); }
    // Searches all descendants of the stack and gives null when none has that name and type, so it
    // also serves to test whether a dialog is open.
    template <typename T = QWidget> T *find(const QString &name) const { return stack.findChild<T *>(name); }
    // An empty target keeps every request of that method. The copies returned are a snapshot: call
    // again to see requests that came later.
    QList<RecordedRequest> sent(const QByteArray &method, const QByteArray &target = {}) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method && (target.isEmpty() || r.target == target)) out << r;
        return out;
    }
    // Takes method and target in one string, such as "GET /societes", matched exactly: "GET
    // /users" does not count "GET /users?societeId=1".
    int count(const QByteArray &target) const { return int(env.server->targets().count(target)); }
    QPushButton *confirmButton() const { return find<QPushButton>(QStringLiteral("confirmDialog.confirm")); }
    // Starts from the confirm button and reads every label in its window, so no dialog means an
    // empty list. The texts have no guaranteed place; tests look for one with contains().
    QStringList dialogTexts() const
    {
        QStringList texts;
        if (QPushButton *ok = confirmButton())
            for (QLabel *l : ok->window()->findChildren<QLabel *>())
                texts << l->text();
        return texts;
    }
};

// Pushes the list over the home screen without waiting for its rows. A test that reads rows first
// waits for the model to reach State::Rows.
struct ListFixture : Fixture
{
    SocietesListScreen *list = nullptr;
    explicit ListFixture(const QString &role) : Fixture(role)
    {
        list = new SocietesListScreen();
        stack.push(list);
    }
    ListModelBase *model() const { return list->listModel(); }
    // Finds the column by its name in the model rather than by number and gives the displayed
    // text, so a missing value reads "-" here.
    QString cell(int row, const QString &column) const
    {
        return model()->data(model()->index(row, model()->columnOf(column))).toString();
    }
    // Reads the visible rows from top to bottom, which shows the effect of both the search and the
    // sort.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << cell(r, QStringLiteral("Nom"));
        return out;
    }
    // Clicks ten pixels inside the section, away from its left border, where a press can start a
    // resize. The position comes from the header's viewport, the widget that gets the click.
    void clickHeader(const QString &column)
    {
        QHeaderView *header = list->table()->view()->horizontalHeader();
        const int section = model()->columnOf(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    }
    // The action is found by its rectangle in the row, so the click goes to the table's viewport
    // at the centre of that rectangle. The row must be on show and laid out by then.
    void clickAction(int row, const QString &name)
    {
        QTest::mouseClick(list->table()->view()->viewport(), Qt::LeftButton, {},
                          list->table()->actionRect(row, name).center());
    }
};

// A company with nearly every field filled. Some of these keys have no editor in the form, such as
// "tauxdetva" and "coachCRUDuser", which lets the editing test check that they are left out of the
// request.
const QByteArray NordFull = R"({"id":1,"nom":"Studio Nord","email":"contact@nord.be","gsm":"0470 11 22 33",
    "numTva":"BE0123","adresse":"Rue Haute 1\nBoîte 2","localite":"Liège","codePostal":"4000","pays":"Belgique",
    "siteWeb":"nord.be","raisonsociale":"Nord SRL","nombremaxclient":50,"nbreclientactuel":12,
    "nbremaxerciceutilisateur":9,"nbremaxcoach":4,"nbremaxsalle":3,"tauxdetva":21,"codetva":"N",
    "nombanque":"Belfius","iban":"BE68","bic":"GKCC","texteinvite":"Bienvenue","notederappelaustart":"Rappel",
    "allowCoachBilling":true,"codeJournal":"VEN","coachCRUDuser":true,"backcolor":"#FFFFFF",
    "buttoncolor":"#112233","fontcolor":"#000000"})";

// Builds the company from JSON through fromJson, and gives a fresh one on each call so that no
// test edits another's.
SocieteDto nordFull()
{
    return SocieteDto::fromJson(json::parse(NordFull));
}

// Opens the form on top of the home screen: on an existing company when one is given, on a new one
// with nullopt. Saving with success brings the stack back to depth 1.
struct FormFixture : Fixture
{
    SocieteFormScreen *form = nullptr;
    // `script` sets what the server answers before the form asks anything.
    FormFixture(const QString &role, std::optional<SocieteDto> societe,
                const std::function<void(Platform &)> &script = {})
        : Fixture(role)
    {
        // The base class has already installed the handler, so changing the platform here is
        // enough for the form's first requests, such as those for the logo and the plans, to see
        // it.
        if (script) script(platform);
        form = new SocieteFormScreen(std::move(societe));
        stack.push(form);
    }
    // Editors are named after the JSON key they hold: "nom" gives "societeForm.nom". The result is
    // null for a key without a line edit, and type() uses it unchecked.
    QLineEdit *line(const char *key) const
    {
        return form->findChild<QLineEdit *>(QStringLiteral("societeForm.") + QLatin1String(key));
    }
    PictureField *logo() const { return form->findChild<PictureField *>(QStringLiteral("societeForm.logo")); }
    // Clears the field first, since an existing company fills it, then sends one key event per
    // character as a user would. An empty text leaves the field cleared.
    void type(const char *key, const QString &text)
    {
        QLineEdit *edit = line(key);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Saves and gives the body of the request that stored the company.
    Json saveAndRead(const QByteArray &method)
    {
        form->saveAction()->trigger();
        // A helper giving a value cannot use QTRY: an empty body fails the caller's checks.
        QTest::qWaitFor([&] { return !sent(method).isEmpty(); }, 5000);
        // Logo requests also start with "/societes" and are skipped; user links start with
        // "/users" and fail the first test. What remains is the request holding the company
        // itself.
        for (const RecordedRequest &r : sent(method))
            if (r.target.startsWith("/societes") && !r.target.endsWith("/logo")) return json::parse(r.body);
        return Json();
    }
};

// The members tab of an existing company (id 1), with its lists loaded.
struct MembersFixture : FormFixture
{
    explicit MembersFixture(const QString &role) : FormFixture(role, nordFull())
    {
        // Brings the members tab to the front, because hidden widgets can't take the clicks and
        // suggestions() reads a list just when it is visible.
        form->findChild<QTabWidget *>(QStringLiteral("societeForm.tabs"))->setCurrentIndex(1);
        // Not QTRY: a failure would end only the constructor. The test checks `loaded`.
        loaded = QTest::qWaitFor([this] {
            // Exactly one request for each list is part of the condition: a form that asked twice
            // would leave `loaded` false.
            return count("GET /users?societeId=1") == 1 && count("GET /users") == 1 &&
                   !form->membersTab()->isBusy();
        });
    }
    bool loaded = false; // both lists asked for once and shown
    // Turns a page number into the word used in widget names: 0 is "admins", 1 "coachs", 2
    // "membres". The order must match the enum of SocieteMembersTab, whose values the tests pass
    // here. Any other number is out of range for at().
    QString pageKey(int page) const { return QStringList{"admins", "coachs", "membres"}.at(page); }
    void showPage(int page) const
    {
        form->findChild<QTabWidget *>(QStringLiteral("societeForm.members.tabs"))->setCurrentIndex(page);
    }
    // Joins page and part into a widget name: page 1 and "picker" give
    // "societeForm.members.coachs.picker". Asking for the wrong type gives null.
    template <typename T> T *part(int page, const char *what) const
    {
        return form->findChild<T *>(QStringLiteral("societeForm.members.%1.%2").arg(pageKey(page), what));
    }
    QStringList rows(int page) const
    {
        auto *table = part<DataTable>(page, "table");
        ListModelBase *m = table->model();
        QStringList out;
        for (int r = 0; r < m->visibleCount(); ++r)
            out << m->data(m->index(r, m->columnOf(QStringLiteral("Nom")))).toString() + " <" +
                       m->data(m->index(r, m->columnOf(QStringLiteral("Email")))).toString() + ">";
        return out;
    }
    // A hidden list counts as no suggestion, even if old items are still in it.
    QStringList suggestions(int page) const
    {
        auto *list = part<QListWidget>(page, "suggestions");
        QStringList out;
        if (list->isVisible())
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
        return out;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after: the test runs once per row, and QFETCH reads the columns by name.
class TestSocieteScreens : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheSuperAdminSeesTheList_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("admin") << QStringLiteral("Admin");
        QTest::newRow("coach") << QStringLiteral("Coach");
        QTest::newRow("client") << QStringLiteral("Client");
        // Role names are compared with their case: "superadmin" is refused just as any other role
        // is.
        QTest::newRow("lower-case superadmin") << QStringLiteral("superadmin");
        QTest::newRow("signed out") << QString();
    }
    void onlyTheSuperAdminSeesTheList()
    {
        QFETCH(QString, role);
        ListFixture f(role);
        auto *denied = f.find<EmptyState>(QStringLiteral("societes.denied"));
        // The denied message is waited for first. The checks below say that something is absent,
        // and would prove little if made before the screen had settled.
        QTRY_VERIFY(denied->isVisible());
        QCOMPARE(denied->text(), QStringLiteral("Accès réservé au SuperAdmin"));
        QVERIFY(!f.list->table()->isVisible());
        QVERIFY(!f.list->searchCard()->isVisible());
        QVERIFY(!f.find<QToolButton>(QStringLiteral("societes.create"))->isVisible());
        // Not busy and no request counted: the list isn't fetched and then hidden, it isn't asked
        // for at all.
        QVERIFY(!f.list->isBusy());
        QCOMPARE(f.count("GET /societes"), 0);
    }

    void theSuperAdminSearchesEveryCompany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // The search looks for a part of the text in the name, e-mail, VAT number and country,
        // ignoring case and outer spaces: "  belg " becomes "belg" and finds "Belgique".
        QTest::newRow("part of a VAT number") << "0123.45" << QStringList{"Studio Nord"};
        QTest::newRow("VAT number, other case") << "FR998" << QStringList{"Atelier Sud"};
        QTest::newRow("e-mail, other case") << "est@GYM" << QStringList{"gym Est"};
        QTest::newRow("country") << "  belg " << QStringList{"Studio Nord"};
        QTest::newRow("name") << "studio" << QStringList{"Studio Nord"};
        QTest::newRow("nothing left") << "zzz" << QStringList{};
        // Spaces alone trim to nothing, which means no filter: all four rows stay, the one without
        // an id included.
        QTest::newRow("blank keeps all")
            << "   " << QStringList{"Studio Nord", "Atelier Sud", "gym Est", "Brouillon"};
    }
    void theSuperAdminSearchesEveryCompany()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        ListFixture f(QStringLiteral("SuperAdmin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        QVERIFY(f.find<QToolButton>(QStringLiteral("societes.create"))->isVisible());
        QVERIFY(!f.find<EmptyState>(QStringLiteral("societes.denied"))->isVisible());
        QTest::keyClicks(f.list->searchCard()->field(), typed);
        // Compared without waiting, so the filter has to apply while the keys are handled, not
        // after a delay or a new request.
        QCOMPARE(f.names(), names);
        if (names.isEmpty()) {
            QCOMPARE(f.model()->state(), ListModelBase::State::Empty);
            QCOMPARE(f.list->table()->emptyText(), QStringLiteral("Aucune société"));
        }
        QTest::mouseClick(f.list->searchCard()->resetButton(), Qt::LeftButton);
        QCOMPARE(f.names().size(), 4);
    }

    void cellsAndSorting()
    {
        ListFixture f(QStringLiteral("SuperAdmin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // Missing values read "-"; the server's order until a header is chosen.
        QCOMPARE(f.cell(1, QStringLiteral("Email")), QStringLiteral("-"));
        QCOMPARE(f.cell(2, QStringLiteral("TVA")), QStringLiteral("-"));
        QCOMPARE(f.cell(2, QStringLiteral("Pays")), QStringLiteral("-"));
        QCOMPARE(f.names(), (QStringList{"Studio Nord", "Atelier Sud", "gym Est", "Brouillon"}));
        f.clickHeader(QStringLiteral("Nom"));
        // "gym Est" falls between "Brouillon" and "Studio Nord" because case is ignored; a plain
        // character comparison would put its lower-case "g" last. The second click on the same
        // header reverses the order.
        QCOMPARE(f.names(), (QStringList{"Atelier Sud", "Brouillon", "gym Est", "Studio Nord"}));
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.names(), (QStringList{"Studio Nord", "gym Est", "Brouillon", "Atelier Sud"}));
        // Sorted on the value, lower-cased, a missing one first: not on the "-" shown.
        f.clickHeader(QStringLiteral("TVA"));
        // The first two rows are the companies without a VAT number. Their order relative to each
        // other is not fixed by the sort key, so they are skipped; then "be0123.456.789" comes
        // before "fr99887766".
        QCOMPARE(f.names().mid(2), (QStringList{"Studio Nord", "Atelier Sud"}));
        // Only a company the server knows can be removed.
        const int brouillon = f.names().indexOf(QStringLiteral("Brouillon"));
        QVERIFY(!f.model()->actionEnabled(brouillon, QStringLiteral("delete")));
        QVERIFY(
            f.model()->actionEnabled(f.names().indexOf(QStringLiteral("gym Est")), QStringLiteral("delete")));
    }

    void aFailedLoadShowsTheServiceError()
    {
        ListFixture f(QStringLiteral("SuperAdmin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // Changed after a good first load, so the error has to replace rows already on show when
        // F5 asks again.
        f.platform.societesStatus = 403;
        QTest::keyClick(f.list->table()->view(), Qt::Key_F5);
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Error);
        // The 403 reply carries the list of companies and no message, so these words come from the
        // client's reading of the status, not from the server.
        QCOMPARE(f.model()->errorText(), QStringLiteral("Erreur: Exception: Accès refusé"));
    }

    void deleteAfterConfirmation()
    {
        ListFixture f(QStringLiteral("SuperAdmin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // Row 0 is "Studio Nord", id 1, in the server's order; the request checked below must
        // carry that id.
        f.clickAction(0, QStringLiteral("delete"));
        QTRY_VERIFY(f.confirmButton());
        QVERIFY2(f.dialogTexts().contains(QStringLiteral("Supprimer la société \"Studio Nord\" ?")),
                 qPrintable(f.dialogTexts().join('|')));
        QCOMPARE(f.confirmButton()->text(), QStringLiteral("Supprimer"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("confirmDialog.cancel"))->text(),
                 QStringLiteral("Annuler"));
        QTest::mouseClick(f.confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Société supprimée"));
        QCOMPARE(f.sent("DELETE").size(), 1);
        QCOMPARE(f.sent("DELETE").first().target, QByteArray("/societes/1"));
        // The first request was the opening load and the second follows the deletion. The platform
        // still returns four companies, so the names can't tell that the reload took place and the
        // request count does.
        QTRY_COMPARE(f.count("GET /societes"), 2);

        // Refused: the server's refusal is said, the rows stay.
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // Both waits are needed before the next deletion: the rows must be back to be clicked, and
        // the first dialog gone, or confirmButton() could find the old button.
        QTRY_VERIFY(!f.confirmButton());
        f.platform.deleteStatus = 409;
        f.clickAction(1, QStringLiteral("delete"));
        QTRY_VERIFY(f.confirmButton());
        QTest::mouseClick(f.confirmButton(), Qt::LeftButton);
        // The notice gives the status, not the "non" of the reply body. The list is not asked for
        // again after a refusal, hence still two requests.
        QTRY_COMPARE(f.notice(), QStringLiteral("Suppression échouée (409)"));
        QCOMPARE(f.names().size(), 4);
        QCOMPARE(f.count("GET /societes"), 2);
    }

    void createFromTheListThenBackToIt()
    {
        ListFixture f(QStringLiteral("SuperAdmin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        f.list->findChild<QAction *>(QStringLiteral("societes.create"))->trigger();
        SocieteFormScreen *form = nullptr;
        // The cast is inside the waited expression, so it is tried again until the form is on top.
        // The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((form = qobject_cast<SocieteFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Nouvelle société"));
        auto *unsaved = form->findChild<QLabel *>(QStringLiteral("societeForm.members.unsaved"));
        QCOMPARE(unsaved->text(), QStringLiteral("Enregistrez la société pour pouvoir gérer ses membres."));
        // A company not yet stored has no id to link users to, so the pages for administrators,
        // coaches and members are not built at all.
        QVERIFY(!form->findChild<QTabWidget *>(QStringLiteral("societeForm.members.tabs")));

        // A blank name: the message under the field, nothing sent.
        auto *nom = form->findChild<QLineEdit *>(QStringLiteral("societeForm.nom"));
        QTest::keyClicks(nom, QStringLiteral("   "));
        form->saveAction()->trigger();
        QTRY_COMPARE(form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QVERIFY(f.sent("POST").isEmpty());

        nom->clear();
        QTest::keyClicks(nom, QStringLiteral("  Nouvelle  "));
        // Enter in the name field saves as the action does. The outer spaces typed above must be
        // gone from the body sent.
        QTest::keyClick(nom, Qt::Key_Return);
        QTRY_COMPARE(f.stack.top(), f.list);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Société créée")});
        // Compared byte for byte: fields left empty have no key in the body, while the switch is
        // sent even when off.
        QCOMPARE(f.sent("POST", "/societes").first().body,
                 QByteArray(R"({"nom":"Nouvelle","allowCoachBilling":false})"));
        // No logo to send, nobody to link: a super-administrator runs every company anyway.
        QCOMPARE(f.sent("POST").size(), 1);
        // Asked again by the list, and by the window's company state that follows the change.
        QTRY_COMPARE(f.count("GET /societes"), 3);
    }

    // The signed-in user is 5 and the new company gets id 7. An administrator must be linked by
    // "/users/5/societes/7"; for a super-administrator that request must not be sent.
    void creatingLinksAnAdministratorOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("linked");
        QTest::newRow("admin") << QStringLiteral("Admin") << true;
        QTest::newRow("super-admin") << QStringLiteral("SuperAdmin") << false;
    }
    void creatingLinksAnAdministratorOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, linked);
        FormFixture f(role, std::nullopt);
        f.type("nom", QStringLiteral("Nouvelle"));
        // A logo picked for the new company goes to it once it exists.
        f.env.fakes.images->answer = pngBytes();
        QTest::mouseClick(f.logo()->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY(f.logo()->picked());
        f.form->saveAction()->trigger();
        // Depth 1 means the form has closed, and the link and logo requests are counted after
        // that.
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Société créée")});
        QCOMPARE(f.sent("POST", "/users/5/societes/7").size(), linked ? 1 : 0);
        QCOMPARE(f.sent("POST", "/societes/7/logo").size(), 1);
        // Tested with contains() because the upload wraps the picture in other data.
        QVERIFY(f.sent("POST", "/societes/7/logo").first().body.contains(pngBytes()));
    }

    void aRefusedCreationKeepsTheForm()
    {
        FormFixture f(QStringLiteral("SuperAdmin"), std::nullopt);
        // Replaces the fixture's handler to refuse this one request and passes the others on, so
        // the form still loads as usual. The lambda refers to `f`, which lives until the end of
        // the test.
        f.env.server->setHandler([&](const RecordedRequest &r) {
            if (r.method == "POST" && r.target == "/societes")
                return FakeResponse::json(409, R"({"message":"Cette société existe déjà"})");
            return f.platform.answer(r);
        });
        f.type("nom", QStringLiteral("Nord"));
        f.type("pays", QStringLiteral("Belgique"));
        f.form->saveAction()->trigger();
        // Here the server's own message is shown as it is, unlike a refused deletion in the list,
        // which shows the status.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cette société existe déjà")});
        QCOMPARE(f.stack.top(), f.form);
        QCOMPARE(f.line("pays")->text(), QStringLiteral("Belgique"));
        // The controls must work again after a refusal, or the user could correct the form but not
        // send it.
        QVERIFY(f.form->saveAction()->isEnabled());
        QVERIFY(f.logo()->chooseButton()->isEnabled());
    }

    void editingSendsWhatTheFormHolds()
    {
        FormFixture f(QStringLiteral("SuperAdmin"), nordFull());
        QCOMPARE(f.form->title(), QStringLiteral("Modifier société"));
        QCOMPARE(f.line("numTva")->text(), QStringLiteral("BE0123"));
        QCOMPARE(f.line("nombremaxclient")->text(), QStringLiteral("50"));
        QCOMPARE(f.form->findChild<QPlainTextEdit *>(QStringLiteral("societeForm.adresse"))->toPlainText(),
                 QStringLiteral("Rue Haute 1\nBoîte 2"));
        QVERIFY(
            f.form->findChild<ToggleSwitch *>(QStringLiteral("societeForm.allowCoachBilling"))->isChecked());
        QCOMPARE(f.form->findChild<ColorField *>(QStringLiteral("societeForm.buttoncolor"))->text(),
                 QStringLiteral("#112233"));

        // Three spaces trim to nothing, so "email" leaves the body instead of being sent as an
        // empty string; "  Namur " is sent as "Namur".
        f.type("email", QStringLiteral("   "));
        f.type("localite", QStringLiteral("  Namur "));
        // The switch starts on, so one click turns it off, and the body must say false rather than
        // leave the key out.
        QTest::mouseClick(f.form->findChild<ToggleSwitch *>(QStringLiteral("societeForm.allowCoachBilling")),
                          Qt::LeftButton);
        const Json body = f.saveAndRead("PUT");
        QCOMPARE(f.sent("PUT").first().target, QByteArray("/societes/1"));
        QCOMPARE(body["id"].get<int>(), 1);
        QCOMPARE(body["localite"].get<std::string>(), std::string("Namur"));
        QCOMPARE(body["adresse"].get<std::string>(), std::string("Rue Haute 1\nBoîte 2"));
        QCOMPARE(body["allowCoachBilling"].get<bool>(), false);
        QCOMPARE(body["buttoncolor"].get<std::string>(), std::string("#112233"));
        QCOMPARE(body["nbremaxsalle"].get<int>(), 3);
        // Cleared, and never edited here: not sent.
        for (const char *key : {"email", "gsm", "nbreclientactuel", "tauxdetva", "codetva",
                                "notederappelaustart", "coachCRUDuser"})
            QVERIFY2(!body.contains(key), key);
        // saveAndRead() returns as soon as the request is recorded, perhaps before the form has
        // read the answer, so the closing is waited for.
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Société mise à jour")});
    }

    void aBlankNameIsRefusedWhateverTabIsShown_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("existing company") << true;
        QTest::newRow("new company") << false;
    }
    void aBlankNameIsRefusedWhateverTabIsShown()
    {
        QFETCH(bool, existing);
        FormFixture f(QStringLiteral("Admin"),
                      existing ? std::optional<SocieteDto>(nordFull()) : std::nullopt);
        f.type("nom", QStringLiteral("   "));
        auto *tabs = f.form->findChild<QTabWidget *>(QStringLiteral("societeForm.tabs"));
        // The name field is now on a hidden tab. The form has to bring its tab back to the front,
        // or the error would be out of sight and the field could not take the focus.
        tabs->setCurrentIndex(1);
        QVERIFY(!f.line("nom")->isVisible());
        f.form->saveAction()->trigger();
        // "Nom requis" under the field, back on "Infos": the server is not asked.
        QCOMPARE(f.form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QCOMPARE(tabs->currentIndex(), 0);
        // The focus can arrive a little later than the tab change, so this check waits.
        QTRY_VERIFY(f.line("nom")->hasFocus());
        QVERIFY(f.sent("PUT").isEmpty());
        QVERIFY(f.sent("POST").isEmpty());
        QCOMPARE(f.stack.top(), f.form);
    }

    void limitsAreSentOnlyWhenTheyReadAsWholeNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        // -1 works as the mark because no row expects a negative number to be sent.
        QTest::addColumn<int>("sent"); // -1: not sent
        QTest::newRow("letters") << "abc" << -1;
        // The whole text has to be a number: "12abc" is not cut to 12, nor "3.5" to 3. Zero is a
        // real limit and is sent, unlike an empty field.
        QTest::newRow("digits then letters") << "12abc" << -1;
        QTest::newRow("decimal") << "3.5" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("spaces around") << "  7 " << 7;
        QTest::newRow("zero") << "0" << 0;
    }
    void limitsAreSentOnlyWhenTheyReadAsWholeNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, sent);
        FormFixture f(QStringLiteral("SuperAdmin"), nordFull());
        QTRY_VERIFY(f.line("nbremaxcoach")->isVisible());
        f.type("nbremaxcoach", typed);
        const Json body = f.saveAndRead("PUT");
        // Text that can't be read leaves the key out; it sends neither 0 nor the 4 the company was
        // loaded with. The other limit, 50, must go out unchanged either way.
        if (sent < 0)
            QVERIFY(!body.contains("nbremaxcoach"));
        else
            QCOMPARE(body["nbremaxcoach"].get<int>(), sent);
        QCOMPARE(body["nombremaxclient"].get<int>(), 50);
    }

    void anAdministratorKeepsTheLimitsHeCannotSee()
    {
        FormFixture f(QStringLiteral("Admin"), nordFull());
        // Waits for a request the form makes by itself, so that the missing request for plans is
        // checked after loading has begun.
        QTRY_VERIFY(f.count("GET /users?societeId=1") == 1);
        // isVisibleTo() asks whether the field would show if the form did, so the result doesn't
        // depend on the window being on screen.
        QVERIFY(!f.line("nbremaxcoach")->isVisibleTo(f.form));
        QVERIFY(!f.form->findChild<ChoiceList *>(QStringLiteral("societeForm.plan"))->isVisibleTo(f.form));
        QCOMPARE(f.count("GET /subscription-plans"), 0);
        const Json body = f.saveAndRead("PUT");
        // The limits are hidden from this role but keep their loaded values, and a save sends them
        // back: 4 coaches and 50 clients, as in NordFull.
        QCOMPARE(body["nbremaxcoach"].get<int>(), 4);
        QCOMPARE(body["nombremaxclient"].get<int>(), 50);
    }

    void choosingAPlanFillsTheLimitsItHas()
    {
        FormFixture g(QStringLiteral("SuperAdmin"), nordFull(), [](Platform &p) {
            // The first plan gives "maxCoachs" as text and lacks two limits. Choosing it must read
            // "5" as 5 and leave the two others at the company's own values, 9 and 3.
            p.plans = R"([{"id":1,"nom":"Pro","maxClients":100,"maxCoachs":"5"},
                          {"id":2,"nom":"Max","maxClients":500,"maxExerciseUsers":50,"maxCoachs":20,"maxSalles":10}])";
        });
        auto *plan = g.form->findChild<ChoiceList *>(QStringLiteral("societeForm.plan"));
        QTRY_COMPARE(plan->count(), 2);
        QCOMPARE(plan->itemText(0), QStringLiteral("Pro"));
        QVERIFY(!plan->hasValue());
        QVERIFY(g.line("nbremaxcoach")->isVisible());
        plan->setCurrentIndex(0);
        // The test emits the signal itself, after setting the index, to stand for a choice made by
        // the user.
        emit plan->activated(0);
        QCOMPARE(g.line("nombremaxclient")->text(), QStringLiteral("100"));
        QCOMPARE(g.line("nbremaxcoach")->text(), QStringLiteral("5"));
        QCOMPARE(g.line("nbremaxerciceutilisateur")->text(), QStringLiteral("9"));
        QCOMPARE(g.line("nbremaxsalle")->text(), QStringLiteral("3"));
        const Json body = g.saveAndRead("PUT");
        // The body holds the mix: 100 clients from the plan and 3 rooms from the company, as the
        // fields show.
        QCOMPARE(body["nombremaxclient"].get<int>(), 100);
        QCOMPARE(body["nbremaxsalle"].get<int>(), 3);
    }

    void theLogoShownIsSentWithEverySave_data()
    {
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QStringList>("notices");
        const QString updated = QStringLiteral("Société mise à jour");
        QTest::newRow("accepted") << 204 << QStringList{updated};
        // The company is saved all the same: said after the logo's refusal.
        QTest::newRow("too large") << 413
                                   << QStringList{QStringLiteral("Échec upload logo: Upload échoué (413)"),
                                                  updated};
    }
    // The logo comes from the server and nothing new is picked, yet saving uploads the same bytes
    // once. A refused upload must not stop the company from being saved or the form from closing.
    void theLogoShownIsSentWithEverySave()
    {
        QFETCH(int, uploadStatus);
        QFETCH(QStringList, notices);
        FormFixture g(QStringLiteral("SuperAdmin"), nordFull(), [&](Platform &p) {
            p.logoStatus = 200;
            p.logo = pngBytes();
            p.uploadStatus = uploadStatus;
        });
        // Saving before the picture has arrived would leave nothing to upload, so this wait is
        // required.
        QTRY_VERIFY(g.logo()->hasPicture());
        QVERIFY(!g.logo()->picked());
        QVERIFY(g.logo()->removeButton()->isVisible());
        g.form->saveAction()->trigger();
        QTRY_COMPARE(g.stack.depth(), 1);
        QCOMPARE(g.notices(), notices);
        const QList<RecordedRequest> uploads = g.sent("POST", "/societes/1/logo");
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads.first().body.contains(g.platform.logo));
        QVERIFY(uploads.first().body.contains("filename=\"logo.png\""));
    }

    void aLargePictureIsWarnedAboutAndKept()
    {
        FormFixture f(QStringLiteral("SuperAdmin"), std::nullopt);
        QByteArray big = pngBytes(Qt::blue);
        // Pads the picture with zero bytes to exactly 6 MiB, 6291456 bytes, which is over the
        // limit in the notice. The padding follows the end of the PNG data, so the picture still
        // decodes and the preview can show it.
        big.append(QByteArray(6 * 1024 * 1024 - big.size(), '\0'));
        f.env.fakes.images->answer = big;
        QTest::mouseClick(f.logo()->chooseButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Fichier volumineux (>5MB). Il sera rejeté par le serveur."));
        QVERIFY(f.logo()->hasPicture());
        QCOMPARE(f.logo()->bytes()->size(), big.size());
        QVERIFY(f.form->findChild<Avatar *>(QStringLiteral("societeForm.logo.preview"))->hasImage());
        // Not on the server yet: nothing there to remove.
        QVERIFY(!f.logo()->removeButton()->isVisible());
        // Choosing a picture sends nothing by itself; the upload waits for the save.
        QVERIFY(f.sent("POST").isEmpty());
    }

    void removingTheLogo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("kept");
        QTest::newRow("removed") << 204 << QStringLiteral("Logo retiré") << false;
        QTest::newRow("refused") << 500 << QStringLiteral("Échec suppression du logo") << true;
    }
    // The picture goes from the form just when the server accepts; after a 500 it stays, as it is
    // still stored there. Either way the chooser has to be usable again.
    void removingTheLogo()
    {
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(bool, kept);
        FormFixture g(QStringLiteral("SuperAdmin"), nordFull(), [&](Platform &p) {
            p.logoStatus = 200;
            p.logo = pngBytes();
            p.logoDeleteStatus = status;
        });
        QTRY_VERIFY(g.logo()->hasPicture());
        QTest::mouseClick(g.logo()->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(g.notices(), QStringList{notice});
        QCOMPARE(g.logo()->hasPicture(), kept);
        const QList<RecordedRequest> removals = g.sent("DELETE", "/societes/1/logo");
        QCOMPARE(removals.size(), 1);
        // The removal must carry the signed-in user's token, and no content type since it has no
        // body.
        QVERIFY(removals.first().header("Authorization").startsWith("Bearer "));
        QVERIFY(!removals.first().hasHeader("Content-Type"));
        QVERIFY(g.logo()->chooseButton()->isEnabled());
    }

    void theColourDialogStartsOnTheFieldsColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("start");
        // Three texts that give no colour all start the dialog on the same opaque default;
        // "#a1b2c3" starts it on its own red, green and blue.
        QTest::newRow("unreadable") << "pas une couleur" << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("empty") << "" << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("too short") << "#12" << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("readable") << "#a1b2c3" << QColor(0xA1, 0xB2, 0xC3);
    }
    void theColourDialogStartsOnTheFieldsColour()
    {
        QFETCH(QString, text);
        QFETCH(QColor, start);
        FormFixture f(QStringLiteral("SuperAdmin"), std::nullopt);
        auto *field = f.form->findChild<ColorField *>(QStringLiteral("societeForm.backcolor"));
        field->lineEdit()->setText(text);
        QCOMPARE(field->pickerButton()->toolTip(), QStringLiteral("Nuancier"));
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        HsvColorPicker *picker = nullptr;
        QTRY_VERIFY((picker = f.find<HsvColorPicker>(QStringLiteral("colorPicker.hsv"))));
        QCOMPARE(picker->window()->windowTitle(), QStringLiteral("Choisir une couleur"));
        QCOMPARE(picker->color().rgba(), start.rgba());
        // "Annuler" leaves the text; "OK" writes the colour in upper-case hexadecimal.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("colorPicker.cancel")), Qt::LeftButton);
        // The first dialog must be gone before the second opens, otherwise the search by name
        // could return a widget of the old one.
        QTRY_VERIFY(!f.find<HsvColorPicker>(QStringLiteral("colorPicker.hsv")));
        QCOMPARE(field->text(), text);
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QPushButton>(QStringLiteral("colorPicker.ok")));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("colorPicker.ok")), Qt::LeftButton);
        // Two hexadecimal digits per channel, padded with zero so that 5 would read "05". A start
        // of 0xA1, 0xB2, 0xC3 gives "#A1B2C3", so even an untouched colour is rewritten in upper
        // case.
        QTRY_COMPARE(field->text(), QStringLiteral("#%1%2%3")
                                        .arg(start.red(), 2, 16, QChar('0'))
                                        .arg(start.green(), 2, 16, QChar('0'))
                                        .arg(start.blue(), 2, 16, QChar('0'))
                                        .toUpper());
    }

    void linkedUsersAreSplitByRole()
    {
        MembersFixture f(QStringLiteral("SuperAdmin"));
        QVERIFY(f.loaded);
        // Admin and SuperAdmin share the first page. "Root" has no first name, and no stray space
        // is left before it.
        QCOMPARE(f.rows(SocieteMembersTab::Admins),
                 (QStringList{"Ada Admin <ada@example.com>", "Root <root@example.com>"}));
        QCOMPARE(f.rows(SocieteMembersTab::Coachs), QStringList{});
        // Gives the text set for an empty table whether or not it is empty now, which is why it
        // can be asked of the administrators' table with its two rows.
        QCOMPARE(f.part<DataTable>(SocieteMembersTab::Coachs, "table")->emptyText(),
                 QStringLiteral("Aucun coach lié"));
        QCOMPARE(f.part<DataTable>(SocieteMembersTab::Admins, "table")->emptyText(),
                 QStringLiteral("Aucun administrateur lié"));
        QCOMPARE(f.part<DataTable>(SocieteMembersTab::Membres, "table")->emptyText(),
                 QStringLiteral("Aucun membre lié"));
        // A role outside the three is in no list.
        QCOMPARE(f.rows(SocieteMembersTab::Membres), QStringList{"Marc Dupont <marc@example.com>"});
    }

    void addingByEmail_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("roleSent"); // empty: no role change sent
        // Zoé is user 12, not linked and a "Client". An administrator adding her as coach, or a
        // super-administrator adding her as admin, also sends a role change; adding her as a plain
        // member sends none. A coach can link her from the coaches' page but sends no role.
        QTest::newRow("unknown e-mail") << "Admin" << int(SocieteMembersTab::Admins) << "nobody@example.com"
                                        << "Utilisateur non trouvé" << false << "";
        QTest::newRow("coach, by an admin")
            << "Admin" << int(SocieteMembersTab::Coachs) << "  ZOE@Example.com "
            << "Membre ajouté" << true << "Coach";
        QTest::newRow("admin, by the super-admin")
            << "SuperAdmin" << int(SocieteMembersTab::Admins) << "zoe@example.com"
            << "Membre ajouté" << true << "Admin";
        QTest::newRow("member, by an admin")
            << "Admin" << int(SocieteMembersTab::Membres) << "zoe@example.com"
            << "Membre ajouté" << true << "";
        QTest::newRow("coach, by a coach") << "Coach" << int(SocieteMembersTab::Coachs) << "zoe@example.com"
                                           << "Membre ajouté" << true << "";
    }
    void addingByEmail()
    {
        QFETCH(QString, signedIn);
        QFETCH(int, page);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        QFETCH(bool, linked);
        QFETCH(QString, roleSent);
        MembersFixture f(signedIn);
        QVERIFY(f.loaded);
        f.showPage(page);
        // All three pages are kept, since a failed addition must leave each one as it was, not
        // just the page in use.
        const QStringList before[] = {f.rows(0), f.rows(1), f.rows(2)};
        auto *picker = f.part<QLineEdit>(page, "picker");
        QTest::keyClicks(picker, typed);
        QTest::mouseClick(f.part<QPushButton>(page, "add"), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), notice);
        // The notice may come while the lists are still loading, so the requests are counted once
        // the tab is idle.
        QTRY_VERIFY(!f.form->membersTab()->isBusy());
        QCOMPARE(f.sent("POST", "/users/12/societes/1").size(), linked ? 1 : 0);
        const QList<RecordedRequest> puts = f.sent("PUT", "/users/12");
        QCOMPARE(puts.size(), roleSent.isEmpty() ? 0 : 1);
        if (!roleSent.isEmpty()) {
            const Json body = json::parse(puts.first().body);
            QStringList keys;
            for (const auto &item : body.items())
                keys << QString::fromStdString(item.key());
            // The whole record goes back (the server replaces it): nothing loaded is erased.
            keys.sort();
            QCOMPARE(keys,
                     (QStringList{"banqueNom", "bic", "codeJournal", "email", "emailPromoOk", "gsm", "iban",
                                  "id", "nom", "nombrePlanAchete", "prenom", "raisonSociale", "typeuser"}));
            QCOMPARE(QString::fromStdString(body["typeuser"].get<std::string>()), roleSent);
        }
        // The text typed stays for another try.
        QCOMPARE(picker->text(), typed);
        if (!linked) {
            QCOMPARE(f.rows(0), before[0]);
            QCOMPARE(f.rows(1), before[1]);
            QCOMPARE(f.rows(2), before[2]);
            QCOMPARE(f.count("GET /users?societeId=1"), 1);
        } else {
            QTRY_COMPARE(f.count("GET /users?societeId=1"), 2);
            // Without a role change she stays a "Client" and is listed on page 2, even when she
            // was added from the coaches' page.
            const int listed = roleSent == "Admin" ? 0 : roleSent == "Coach" ? 1 : 2;
            QTRY_VERIFY(f.rows(listed).contains(QStringLiteral("Zoé Martin <zoe@example.com>")));
        }
    }

    // "Ajouter" finds the address as the members list does: a member of another club too.
    void addingFindsAMemberOfAnotherClubByAddress()
    {
        MembersFixture f(QStringLiteral("Admin"));
        f.showPage(SocieteMembersTab::Membres);
        QTest::keyClicks(f.part<QLineEdit>(SocieteMembersTab::Membres, "picker"),
                         QStringLiteral(" LEA@Ailleurs.be"));
        QTest::mouseClick(f.part<QPushButton>(SocieteMembersTab::Membres, "add"), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Membre ajouté")});
        QCOMPARE(f.count("GET /users?email=lea%40ailleurs.be"), 1);
        QCOMPARE(f.sent("POST", "/users/16/societes/1").size(), 1);
        QTRY_VERIFY(
            f.rows(SocieteMembersTab::Membres).contains(QStringLiteral("Léa Loin <lea@ailleurs.be>")));
    }

    // A role the server refuses is said, and the person is listed with the role he kept.
    void aRefusedRoleIsShown_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("notice");
        QTest::newRow("coach") << int(SocieteMembersTab::Coachs)
                               << "Utilisateur lié, mais rôle Coach refusé : Mise à jour échouée (403)";
        QTest::newRow("admin") << int(SocieteMembersTab::Admins)
                               << "Utilisateur lié, mais rôle Admin refusé : Mise à jour échouée (403)";
    }
    // The link is made first and the role change comes second, so a refused role still leaves the
    // person linked. The lists must load again, and she appears among the members with her
    // "Client" role, not on the page she was added from.
    void aRefusedRoleIsShown()
    {
        QFETCH(int, page);
        QFETCH(QString, notice);
        MembersFixture f(QStringLiteral("Admin"));
        f.platform.roleStatus = 403;
        f.showPage(page);
        QTest::keyClicks(f.part<QLineEdit>(page, "picker"), QStringLiteral("zoe@example.com"));
        QTest::mouseClick(f.part<QPushButton>(page, "add"), Qt::LeftButton);
        QTRY_COMPARE(f.count("GET /users?societeId=1"), 2);
        QTRY_VERIFY(!f.form->membersTab()->isBusy());
        // One notice in all: the refusal takes the place of "Membre ajouté" and doesn't follow it.
        QCOMPARE(f.notices(), QStringList{notice});
        QCOMPARE(f.sent("PUT", "/users/12").size(), 1);
        const QString zoe = QStringLiteral("Zoé Martin <zoe@example.com>");
        QVERIFY(f.rows(SocieteMembersTab::Membres).contains(zoe));
        QVERIFY(!f.rows(page).contains(zoe));
    }

    void thePickerSuggestsUsersNotYetLinked()
    {
        MembersFixture f(QStringLiteral("Admin"));
        QVERIFY(f.loaded);
        f.showPage(SocieteMembersTab::Coachs);
        auto *picker = f.part<QLineEdit>(SocieteMembersTab::Coachs, "picker");
        // By e-mail or by name, in any case; the linked users are not offered.
        QTest::keyClicks(picker, QStringLiteral("  ZO"));
        // "  ZO" is trimmed and matches Zoé by address and Zorro by name alone. A label is
        // address, dash, first name, last name; Zorro has no first name, which leaves the double
        // space.
        QCOMPARE(f.suggestions(SocieteMembersTab::Coachs),
                 (QStringList{QStringLiteral("zoe@example.com — Zoé Martin"),
                              QStringLiteral("dlv@example.com —  Zorro")}));
        picker->clear();
        QTest::keyClicks(picker, QStringLiteral("marc"));
        // Marc exists but is already linked, so nothing is offered. Spaces alone don't offer
        // everybody either.
        QCOMPARE(f.suggestions(SocieteMembersTab::Coachs), QStringList{});
        picker->clear();
        QTest::keyClicks(picker, QStringLiteral("   "));
        QCOMPARE(f.suggestions(SocieteMembersTab::Coachs), QStringList{});

        // Down then Enter chooses: the field empties at once and the user is added as a coach.
        picker->clear();
        QTest::keyClicks(picker, QStringLiteral("martin"));
        QCOMPARE(f.suggestions(SocieteMembersTab::Coachs).size(), 1);
        QTest::keyClick(picker, Qt::Key_Down);
        auto *list = f.part<QListWidget>(SocieteMembersTab::Coachs, "suggestions");
        // The Down key hands the focus to the list, and the Enter that follows is sent there, so
        // the test waits for the focus first.
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return);
        // Choosing a suggestion empties the field at once, before the server answers. Adding
        // through the button differs: there the typed text stays.
        QCOMPARE(picker->text(), QString());
        QTRY_COMPARE(f.notice(), QStringLiteral("Membre ajouté"));
        QCOMPARE(f.sent("POST", "/users/12/societes/1").size(), 1);
        QCOMPARE(f.sent("PUT", "/users/12").size(), 1);
        QTRY_COMPARE(f.rows(SocieteMembersTab::Coachs), QStringList{"Zoé Martin <zoe@example.com>"});
        // Linked now: no longer suggested.
        QTest::keyClicks(picker, QStringLiteral("zo"));
        QCOMPARE(f.suggestions(SocieteMembersTab::Coachs),
                 QStringList{QStringLiteral("dlv@example.com —  Zorro")});
    }

    void removingALinkedUser()
    {
        MembersFixture f(QStringLiteral("Admin"));
        QVERIFY(f.loaded);
        f.showPage(SocieteMembersTab::Membres);
        auto *table = f.part<DataTable>(SocieteMembersTab::Membres, "table");
        // The rectangle is empty until the row is laid out, and a click at its centre would then
        // miss the action. Marc is the one linked "Client", so he is row 0.
        QTRY_VERIFY(!table->actionRect(0, QStringLiteral("remove")).isEmpty());
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                          table->actionRect(0, QStringLiteral("remove")).center());
        QTRY_VERIFY(f.confirmButton());
        // The question names the person by address and the company by its name.
        QVERIFY2(f.dialogTexts().contains(QStringLiteral("Retirer marc@example.com de Studio Nord ?")),
                 qPrintable(f.dialogTexts().join('|')));
        QVERIFY(f.dialogTexts().contains(QStringLiteral("Retirer le membre")));
        QCOMPARE(f.confirmButton()->text(), QStringLiteral("Retirer"));
        QTest::mouseClick(f.confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Membre retiré"));
        QCOMPARE(f.sent("DELETE", "/users/13/societes/1").size(), 1);
        QTRY_COMPARE(f.rows(SocieteMembersTab::Membres), QStringList{});
    }

    void theMemberFormReloadsTheListsWhenItSaves()
    {
        MembersFixture f(QStringLiteral("Admin"));
        QVERIFY(f.loaded);
        f.showPage(SocieteMembersTab::Membres);
        QTest::mouseClick(f.part<QPushButton>(SocieteMembersTab::Membres, "new"), Qt::LeftButton);
        MemberFormScreen *member = nullptr;
        QTRY_VERIFY((member = qobject_cast<MemberFormScreen *>(f.stack.top())));
        QCOMPARE(member->title(), QStringLiteral("Nouveau membre"));
        // Left without saving: nothing to reload.
        member->finish();
        QTRY_COMPARE(f.stack.top(), f.form);
        QCOMPARE(f.count("GET /users?societeId=1"), 1);

        // A listed user opened and saved: the lists come again.
        auto *table = f.part<DataTable>(SocieteMembersTab::Membres, "table");
        table->view()->setFocus();
        // Enter acts on the current row, so the table needs both the focus and a current index
        // before the key is sent.
        table->view()->setCurrentIndex(table->model()->index(0, 1));
        QTest::keyClick(table->view(), Qt::Key_Return);
        // The first member form was closed, so the pointer is set again from the screen now on
        // top.
        QTRY_VERIFY((member = qobject_cast<MemberFormScreen *>(f.stack.top())));
        QCOMPARE(member->title(), QStringLiteral("Modifier membre"));
        // The member form is not saved for real: the test hands back a user itself, and just the
        // reload that follows is checked.
        UserDto saved;
        saved.nom = QStringLiteral("Dupont");
        member->finish(QVariant::fromValue(saved));
        QTRY_COMPARE(f.count("GET /users?societeId=1"), 2);
    }
};

// Supplies main() with the application object that widgets need and runs the slots above. The moc
// file is included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestSocieteScreens)
#include "tst_societe_screens.moc"

/*
 * Drives the members list and the member form with key and mouse events against a fake server,
 * then checks the notices shown, the requests recorded and the screen left open. Club decides the
 * replies; Fixture signs a user in, routes requests to Club and shows a home screen, and
 * ListFixture or FormFixture pushes the screen under test on top of it. A test changes a Club
 * field to make the server refuse, acts, then waits with the QTRY macros because replies arrive
 * later. A stack depth of 1, or a result from Screen::finished, tells a test that the form has
 * closed.
 */
#include "test_env.h"
#include "view/people/member_form_screen.h"
#include "view/people/members_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/picture_field.h"
#include "widgets/search_card.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

const QByteArray OneCompany = R"([{"id":1,"nom":"Studio Nord"}])";
// "Dupont" and "dupont" differ only in case and "Lambert" has no first name: the sort and display
// name checks depend on both. The order matters too, since a test picks the second row by its
// position.
const QByteArray Members =
    R"([{"id":11,"nom":"Dupont","prenom":"Marc","email":"marc@nord.be","typeuser":"Client"},
        {"id":12,"nom":"dupont","prenom":"anne","email":"anne@nord.be","typeuser":"Client"},
        {"id":13,"nom":"Lambert","email":"lea@nord.be","typeuser":"Coach"}])";
const QByteArray Everyone =
    R"([{"id":11,"nom":"Dupont","email":"marc@nord.be","typeuser":"Client"},
        {"id":20,"nom":"Neuf","email":"paul.neuf@mail.be","typeuser":"Client"}])";

// The club as the server sees it.
struct Club
{
    // These fields are read when a request is answered, not when the fixture is built. A test may
    // therefore change them between two actions, or just after the screen is pushed and before its
    // first wait.
    QByteArray companies = OneCompany;
    int avatarStatus = 201;
    // Status for linking a user to a company. Unlinking does not follow it: a DELETE is answered
    // 204.
    int linkStatus = 204;
    int createStatus = 201;
    // Type 3 adds up to 10 - 1 - 1 = 8. The last movement names no course type, so its 5 must show
    // up in neither balance, and type 4 has no movement at all.
    QByteArray movements =
        R"([{"id":1,"societeId":1,"clientId":11,"typeCoursId":3,"quantite":10},
            {"id":2,"societeId":1,"clientId":11,"typeCoursId":3,"quantite":-1},
            {"id":3,"societeId":1,"clientId":11,"typeCoursId":3,"quantite":-1},
            {"id":4,"societeId":1,"clientId":11,"quantite":5}])";

    // The first matching line wins, so the order counts: link and avatar targets also start with
    // "/users/" and must be caught before the PUT line. A target that nothing matches gets a 404.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray t = r.target;
        if (t == "/societes/mine") return FakeResponse::json(200, companies);
        if (t == "/users?societeId=1") return FakeResponse::json(200, Members);
        // The method is checked because POST /users, the creation, has the same target and is
        // answered further down.
        if ((t == "/users" || t.startsWith("/users?email=")) && r.method == "GET")
            return FakeResponse::json(200, Everyone);
        if (t.startsWith("/users/") && t.contains("/societes/"))
            return FakeResponse::json(r.method == "DELETE" ? 204 : linkStatus,
                                      linkStatus < 300 ? "" : R"({"message":"Limite atteinte"})");
        // A 404 here stands for a member without a picture; avatarStatus below applies to uploads
        // only.
        if (t.endsWith("/avatar") && r.method == "GET") return FakeResponse::json(404, "{}");
        if (t.endsWith("/avatar"))
            return FakeResponse::json(avatarStatus,
                                      avatarStatus < 300 ? "{}" : R"({"message":"Fichier trop gros"})");
        // The created account has id 30 whatever was sent, so a test that finds 30 in a result or
        // a link target knows it came from this reply.
        if (t == "/users" && r.method == "POST")
            return createStatus == 201
                       ? FakeResponse::json(201,
                                            R"({"id":30,"nom":"Neuf","email":"n@x.be","typeuser":"Client"})")
                       : FakeResponse::json(createStatus,
                                            R"({"message":"Un utilisateur avec cet e-mail existe déjà"})");
        // A fixed record, not an echo of the update. What the form really sent has to be read from
        // the recorded request, with last().
        if (t.startsWith("/users/") && r.method == "PUT")
            return FakeResponse::json(
                200, R"({"id":11,"nom":"Dupont","email":"marc@nord.be","typeuser":"Client"})");
        if (t == "/typecours")
            return FakeResponse::json(
                200, R"([{"id":3,"nom":"Yoga","societeId":1},{"id":4,"nom":"Boxe","societeId":1}])");
        if (t.startsWith("/decomptes")) return FakeResponse::json(200, movements);
        return FakeResponse::json(404, "{}");
    }
};

// The request handler keeps a pointer to this object, so a fixture must stay where it was built
// and not be copied or moved. Members are destroyed in reverse order: the stack goes first, while
// club and env still exist.
struct Fixture
{
    TestEnv env;
    Club club;
    NavigationStack stack;

    // The session and the handler are set before a derived fixture creates its screen, so the
    // screen finds both in place. The home screen at the bottom makes depth 1 mean that the pushed
    // screen has closed.
    explicit Fixture(const QString &role)
    {
        env.signIn(5, role);
        env.server->setHandler([this](const RecordedRequest &r) { return club.answer(r); });
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // NavigationStack has its own show() taking a screen, which hides the QWidget one, hence
        // the qualified call. The window must really be shown: isVisible() is false for a child of
        // a hidden window.
        stack.QWidget::show();
    }
    QString notice() const { return stack.notices()->currentText(); }
    // Every notice asked for, in order.
    QStringList notices() const { return stack.notices()->history(); }
    // Later matches overwrite earlier ones, so the newest is returned. The target must match
    // exactly, query included. Without a match the result is a default request, so callers go on
    // to check its body.
    RecordedRequest last(const QByteArray &method, const QByteArray &target) const
    {
        RecordedRequest found;
        for (const auto &r : env.server->requests())
            if (r.method == method && r.target == target) found = r;
        return found;
    }
    // Null while no such dialog is open. Tests use that both ways: they wait for the button to
    // appear, or check that no question was asked.
    QPushButton *dialogButton(const char *name) const
    {
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

// `list` is a plain pointer, to be used only while the list is still on the stack. The base is
// built first, so the server can answer before the list exists.
struct ListFixture : Fixture
{
    MembersScreen *list;
    explicit ListFixture(const QString &role) : Fixture(role)
    {
        list = new MembersScreen();
        stack.push(list);
    }
    ListModel<UserDto> *model() const { return list->model(); }
    // Names of the visible rows in display order, so one comparison covers both what the search
    // keeps and how the sort arranges it. The last name comes first: "Dupont Marc", or just
    // "Lambert" without a first name.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << MembersScreen::displayName(model()->rowAt(r));
        return out;
    }
    QLineEdit *email() const { return list->findChild<QLineEdit *>(QStringLiteral("members.email")); }
    // Clicks where a user would, so the header's own sort handling is tested. The position is
    // relative to the viewport and thus follows scrolling; the 10 pixels keep clear of the
    // section's edge, where a press starts a resize.
    void clickHeader(const QString &title)
    {
        QHeaderView *header = list->table()->view()->horizontalHeader();
        const int column = model()->columnOf(title);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
};

// `form` is not guarded: once a save may have closed the form, tests look at the stack, the
// notices or a captured result instead of this pointer.
struct FormFixture : Fixture
{
    MemberFormScreen *form;
    // No member opens the form on a new one. `societeId` is the company a new member is linked to
    // after the creation.
    FormFixture(const QString &role, std::optional<UserDto> member,
                std::optional<int> societeId = std::nullopt)
        : Fixture(role)
    {
        form = new MemberFormScreen(std::move(member), societeId);
        stack.push(form);
    }
    // Finds a widget by its object name, "memberForm." plus the key. The result is null when the
    // name or the type T does not match; plain QWidget is enough to check the enabled state.
    template <typename T = QWidget> T *field(const char *key) const
    {
        return form->findChild<T *>(QStringLiteral("memberForm.") + QLatin1String(key));
    }
    QStringList roles() const
    {
        QStringList out;
        for (const auto &c : field<ChoiceList>("role")->choices())
            out << c.label;
        return out;
    }
};

// Id 11 is the one used in the targets checked below and in the movements. Fields not set here
// keep their defaults, notably the phone numbers and the address.
UserDto user(const QString &role, std::optional<int> id = 11)
{
    UserDto u;
    u.id = id;
    u.nom = QStringLiteral("Dupont");
    u.prenom = QStringLiteral("Marc");
    u.email = QStringLiteral("marc@nord.be");
    u.typeuser = role;
    return u;
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot ending in _data first to fill the
// rows of its namesake. Each test builds its own fixture, so a refusal set in one does not reach
// the next.
class TestMemberScreens : public QObject
{
    Q_OBJECT
private slots:
    void oneCompanyIsShownAndItsMembersManaged()
    {
        ListFixture f(QStringLiteral("Admin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        auto *company = f.list->findChild<QLabel *>(QStringLiteral("members.societeText"));
        QVERIFY(company->isVisible());
        QCOMPARE(company->text(), QStringLiteral("Studio Nord (id:1)"));
        // With a single company there is nothing to choose: its name is shown as text and the
        // choice stays hidden.
        QVERIFY(!f.list->scopeChoice()->isVisible());
        QCOMPARE(f.names(), (QStringList{"Dupont Marc", "dupont anne", "Lambert"}));
        QVERIFY(f.list->findChild<QAction *>(QStringLiteral("members.add"))->isEnabled());

        // An address typed in capitals finds the stored lower-case one.
        QTest::keyClicks(f.email(), QStringLiteral("  PAUL.NEUF@MAIL.BE "));
        QTest::keyClick(f.email(), Qt::Key_Return);
        QTRY_COMPARE(f.notice(), QStringLiteral("Membre ajouté"));
        QVERIFY(f.env.server->targets().contains("GET /users?email=paul.neuf%40mail.be"));
        QVERIFY(f.env.server->targets().contains("POST /users/20/societes/1"));
        QCOMPARE(f.email()->text(), QString());

        QTest::keyClicks(f.email(), QStringLiteral("personne@nulle.part"));
        QTest::mouseClick(f.list->findChild<QPushButton *>(QStringLiteral("members.link")), Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Utilisateur non trouvé"));
        // The field is emptied after a successful link but keeps an address that was not found, so
        // it can be corrected. The button must be usable again for the next try.
        QCOMPARE(f.email()->text(), QStringLiteral("personne@nulle.part"));
        QVERIFY(f.list->findChild<QPushButton *>(QStringLiteral("members.link"))->isEnabled());

        // A refused link carries the server's words.
        f.club.linkStatus = 403;
        // The address not found is still in the field, and keyClicks would add to it.
        f.email()->clear();
        QTest::keyClicks(f.email(), QStringLiteral("marc@nord.be"));
        QTest::keyClick(f.email(), Qt::Key_Return);
        QTRY_COMPARE(f.notice(), QStringLiteral("Lien utilisateur-société échoué (403)"));
    }

    void searchAndSortCompareLowerCase()
    {
        ListFixture f(QStringLiteral("Coach"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // The role is searched too.
        QTest::keyClicks(f.list->searchCard()->field(), QStringLiteral("COACH"));
        QCOMPARE(f.names(), QStringList{"Lambert"});
        // Brings the three rows back before the order is compared.
        f.list->searchCard()->reset();

        // In lower case the order is "dupont anne", "dupont marc", "lambert". A case-sensitive
        // comparison would put "Dupont Marc" first, because D sorts before d. The second click
        // reverses the order.
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.names(), (QStringList{"dupont anne", "Dupont Marc", "Lambert"}));
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.names(), (QStringList{"Lambert", "Dupont Marc", "dupont anne"}));
        // The sort stays across a reload.
        f.list->table()->refreshAction()->trigger();
        // The Loading state has to be seen first: the list was already in Rows, so waiting for
        // Rows alone could succeed on the old content.
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Loading);
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.names().first(), QStringLiteral("Lambert"));
    }

    // An address taken by an account the user does not get to see: the server's refusal.
    void anAddressTakenOutOfSightIsRefused()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        QTRY_VERIFY(f.form->isEditable());
        f.club.createStatus = 409;
        QTest::keyClicks(f.field<QLineEdit>("nom"), QStringLiteral("Coach"));
        QTest::keyClicks(f.field<QLineEdit>("email"), QStringLiteral("coach@ailleurs.be"));
        QTest::keyClicks(f.field<QLineEdit>("password"), QStringLiteral("secret-123"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Un utilisateur avec cet e-mail existe déjà")});
        QTRY_VERIFY(f.form->saveAction()->isEnabled());
        QCOMPARE(f.stack.top(), f.form);
        // No offer to link is open and no link request was sent, while the form stays on top,
        // ready for another save.
        QVERIFY(!f.dialogButton("confirmDialog.confirm"));
        for (const QByteArray &t : f.env.server->targets())
            QVERIFY2(!t.contains("/societes/"), t.constData());
    }

    // Closing the list drops what it held: the next one starts with no search.
    void aNewListStartsWithAnEmptySearch()
    {
        // Uses the plain fixture because the test opens two lists in turn, which ListFixture does
        // not provide for.
        Fixture f(QStringLiteral("Admin"));
        auto *first = new MembersScreen();
        f.stack.push(first);
        QTRY_COMPARE(first->model()->state(), ListModelBase::State::Rows);
        QTest::keyClicks(first->searchCard()->field(), QStringLiteral("coach"));
        QCOMPARE(first->model()->visibleCount(), 1);
        first->finish();
        // Waits until the home screen is back on top; `first` must not be used after this.
        QTRY_COMPARE(f.stack.top()->title(), QStringLiteral("Accueil"));

        auto *second = new MembersScreen();
        f.stack.push(second);
        QTRY_COMPARE(second->model()->state(), ListModelBase::State::Rows);
        QCOMPARE(second->searchCard()->field()->text(), QString());
        // All three members are back, so the old search is gone from the filter as well as from
        // the field.
        QCOMPARE(second->model()->visibleCount(), 3);
    }

    void unlinkAsksFirst()
    {
        ListFixture f(QStringLiteral("Admin"));
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Rows);
        // Row 1 is the second member, "dupont anne" with id 12, as the list is still in the
        // server's order. The click goes to the centre of the action's rectangle inside the
        // table's viewport.
        QTest::mouseClick(f.list->table()->view()->viewport(), Qt::LeftButton, {},
                          f.list->table()->actionRect(1, QStringLiteral("unlink")).center());
        QPushButton *ok = nullptr;
        // The assignment is evaluated again at each try, so `ok` holds the button once the dialog
        // exists. The extra parentheses mark it as intended.
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QCOMPARE(ok->text(), QStringLiteral("Retirer"));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Retirer anne@nord.be de Studio Nord ?")),
                 qPrintable(texts.join('|')));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Membre retiré"));
        QVERIFY(f.env.server->targets().contains("DELETE /users/12/societes/1"));
    }

    void aUserWithoutCompanyHasNoMembers()
    {
        ListFixture f(QStringLiteral("Coach"));
        // The list is already pushed, but the reply is read from this field when the request comes
        // in, so the change must precede the first wait.
        f.club.companies = "[]";
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Empty);
        QCOMPARE(f.list->table()->emptyText(), QStringLiteral("Aucun membre"));
        QVERIFY(!f.list->findChild<QAction *>(QStringLiteral("members.add"))->isEnabled());
        // Without a company, member requests must not go out at all. The prefix covers the
        // unfiltered list, the company's list and the e-mail lookup alike.
        for (const QByteArray &t : f.env.server->targets())
            QVERIFY2(!t.startsWith("GET /users"), t.constData());
    }

    void permissions_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("member"); // empty: a new user
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("roleChangeable");
        QTest::addColumn<bool>("sleepSwitch");
        // The labels the role choice must offer, in order, even when the choice is disabled.
        QTest::addColumn<QStringList>("roles");
        const QStringList all{"SuperAdmin", "Admin", "Coach", "Client"};
        const QStringList admin{"Admin", "Coach", "Client"};
        QTest::newRow("superadmin, new") << "SuperAdmin"
                                         << "" << true << true << true << all;
        // An admin is not offered SuperAdmin, but a member who already has that role must still be
        // shown with it. It is therefore added at the end, giving Admin, Coach, Client,
        // SuperAdmin.
        QTest::newRow("admin, superadmin")
            << "Admin"
            << "SuperAdmin" << false << false << false << (admin + QStringList{"SuperAdmin"});
        QTest::newRow("admin, coach") << "Admin"
                                      << "Coach" << true << true << true << admin;
        QTest::newRow("coach, client") << "Coach"
                                       << "Client" << true << false << false << all;
        QTest::newRow("coach, admin") << "Coach"
                                      << "Admin" << false << false << false << all;
        QTest::newRow("client, new") << "Client"
                                     << "" << false << false << false << all;
        QTest::newRow("client, himself") << "Client"
                                         << "Client" << true << false << false << all;
        // A role the form does not know gets no rights: the form is read-only, even for a plain
        // client.
        QTest::newRow("unknown role") << "Gerant"
                                      << "Client" << false << false << false << all;
    }
    void permissions()
    {
        QFETCH(QString, current);
        QFETCH(QString, member);
        FormFixture f(current, member.isEmpty() ? std::nullopt : std::optional<UserDto>(user(member)));
        QFETCH(QStringList, roles);
        QTRY_COMPARE(f.roles(), roles);
        QFETCH(bool, editable);
        QFETCH(bool, roleChangeable);
        QFETCH(bool, sleepSwitch);
        QTRY_COMPARE(f.form->isEditable(), editable);
        QCOMPARE(f.field<QLabel>("banner")->isVisible(), !editable);
        QCOMPARE(f.form->saveAction()->isEnabled(), editable);
        QCOMPARE(f.field("nom")->isEnabled(), editable);
        QCOMPARE(f.field("role")->isEnabled(), roleChangeable);
        // The pointer is tested first, so a missing hint counts as a hidden one instead of
        // crashing the test.
        QCOMPARE(f.field<QLabel>("role.hint") && f.field<QLabel>("role.hint")->isVisible(), !roleChangeable);
        QCOMPARE(f.field("insleep")->isEnabled(), sleepSwitch);
        // A new member starts as Client; an existing one shows his own role, including one the
        // current user could not assign.
        QCOMPARE(f.field<ChoiceList>("role")->value().toString(),
                 member.isEmpty() ? QStringLiteral("Client") : member);
    }

    void aNewMemberIsCreatedAndLinked()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        QTRY_VERIFY(f.form->isEditable());
        QCOMPARE(f.form->title(), QStringLiteral("Nouveau membre"));
        QCOMPARE(f.field<QStackedWidget>("balances")->currentWidget()->objectName(),
                 QStringLiteral("memberForm.balances.unsaved"));
        auto *email = f.field<QLineEdit>("email");
        QTest::keyClicks(f.field<QLineEdit>("nom"), QStringLiteral(" Neuf "));
        // "n@x" fails because its domain has no dot. The password is still empty, so both errors
        // must appear from a single save, and no creation may be sent.
        QTest::keyClicks(email, QStringLiteral("n@x"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.form->fieldError(QStringLiteral("email")), QStringLiteral("Email invalide"));
        QCOMPARE(f.form->fieldError(QStringLiteral("password")), QStringLiteral("Mot de passe requis"));
        QVERIFY(!f.env.server->targets().contains("POST /users"));

        QTest::keyClicks(email, QStringLiteral(".be"));
        QTest::keyClicks(f.field<QLineEdit>("password"), QStringLiteral("  "));
        QTest::keyClicks(f.field<QLineEdit>("gsm"), QStringLiteral("   "));
        QVariant result;
        // Connected before the save, and the result is copied out, because the form closes once it
        // has finished and may no longer be there to ask.
        QObject::connect(f.form, &Screen::finished, [&](const QVariant &v) { result = v; });
        f.form->saveAction()->trigger();
        QTRY_VERIFY(result.isValid());
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Membre créé")});
        QCOMPARE(result.value<UserDto>().id, std::optional<int>(30));
        const Json body = Json::parse(f.last("POST", "/users").body.toStdString());
        QCOMPARE(body.value("nom", ""), std::string("Neuf"));
        QCOMPARE(body.value("typeuser", ""), std::string("Client"));
        // The password goes as typed; blank optional texts are left out.
        QCOMPARE(body.value("motDePasse", ""), std::string("  "));
        QVERIFY(!body.contains("gsm"));
        // Created, then linked to the company: the creation itself names no company.
        QVERIFY(!body.contains("societeId"));
        const QList<QByteArray> targets = f.env.server->targets();
        // Targets are compared whole, so "POST /users" does not match the link request. A missing
        // link gives index -1 and fails the comparison too.
        QVERIFY(targets.indexOf("POST /users/30/societes/1") > targets.indexOf("POST /users"));
    }

    // The account is made, but the company refuses it: that is said, not "Membre créé" alone.
    void aRefusedLinkAfterTheCreationIsShown()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        QTRY_VERIFY(f.form->isEditable());
        // Only the link fails; the creation still answers 201. The form must close with the new
        // account, id 30, and report both outcomes in one notice.
        f.club.linkStatus = 409;
        QTest::keyClicks(f.field<QLineEdit>("nom"), QStringLiteral("Neuf"));
        QTest::keyClicks(f.field<QLineEdit>("email"), QStringLiteral("n@x.be"));
        QTest::keyClicks(f.field<QLineEdit>("password"), QStringLiteral("secret-123"));
        QVariant result;
        QObject::connect(f.form, &Screen::finished, [&](const QVariant &v) { result = v; });
        f.form->saveAction()->trigger();
        QTRY_VERIFY(result.isValid());
        QCOMPARE(f.notices(),
                 QStringList{QStringLiteral(
                     "Membre créé, mais pas lié à la société : Lien utilisateur-société échoué (409)")});
        QCOMPARE(result.value<UserDto>().id, std::optional<int>(30));
    }

    // An address that already opens an account: nothing typed is sent to that account; the
    // form offers to link it to the company, as "Lier" in the members list does.
    void anAddressWithAnAccountIsOfferedForLinking_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("linked") << true;
        QTest::newRow("left as it is") << false;
    }
    void anAddressWithAnAccountIsOfferedForLinking()
    {
        QFETCH(bool, accepted);
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        QTRY_VERIFY(f.form->isEditable());
        // The creation is refused, but this time the lookup reply holds the address, under id 20,
        // so the form has an account to offer. The capitals typed below must not prevent the
        // match.
        f.club.createStatus = 409;
        QTest::keyClicks(f.field<QLineEdit>("nom"), QStringLiteral("Autre nom"));
        QTest::keyClicks(f.field<QLineEdit>("email"), QStringLiteral("Paul.Neuf@mail.be"));
        QTest::keyClicks(f.field<QLineEdit>("gsm"), QStringLiteral("0470 99 88 77"));
        QTest::keyClicks(f.field<QLineEdit>("password"), QStringLiteral("secret-123"));
        QVariant result;
        QObject::connect(f.form, &Screen::finished, [&](const QVariant &v) { result = v; });
        f.form->saveAction()->trigger();
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = f.dialogButton("confirmDialog.confirm")));
        QCOMPARE(ok->text(), QStringLiteral("Lier"));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.join('|').contains(QStringLiteral("paul.neuf@mail.be a déjà un compte")),
                 qPrintable(texts.join('|')));
        QVERIFY(f.env.server->targets().contains("GET /users?email=paul.neuf%40mail.be"));
        QTest::mouseClick(accepted ? ok : f.dialogButton("confirmDialog.cancel"), Qt::LeftButton);
        if (accepted) {
            QTRY_VERIFY(result.isValid());
            // The result is the existing account, 20, and not 30, the id a creation would have
            // given.
            QCOMPARE(result.value<UserDto>().id, std::optional<int>(20));
            QCOMPARE(f.notices(), QStringList{QStringLiteral("Membre ajouté")});
            QVERIFY(f.env.server->targets().contains("POST /users/20/societes/1"));
        } else {
            QTRY_VERIFY(f.form->saveAction()->isEnabled());
            // After a refusal to link, the form has not finished: it stays open without a notice
            // and can be saved again.
            QVERIFY(!result.isValid());
            QCOMPARE(f.stack.top(), f.form);
            QCOMPARE(f.notices(), QStringList{});
        }
        // The account keeps its own data: no update, no picture, and no second creation.
        for (const QByteArray &t : f.env.server->targets()) {
            QVERIFY2(!t.startsWith("PUT "), t.constData());
            // Reading the account's picture is allowed; sending one is not.
            QVERIFY2(!t.endsWith("/avatar") || t.startsWith("GET "), t.constData());
        }
        QCOMPARE(f.env.server->targets().count("POST /users"), 1);
        if (!accepted) QVERIFY(!f.env.server->targets().contains("POST /users/20/societes/1"));
    }

    void aPictureTooBigIsWarnedAboutAndItsRefusalShown()
    {
        FormFixture f(QStringLiteral("Admin"), user(QStringLiteral("Client")));
        QTRY_VERIFY(f.form->isEditable());
        // The fake image source hands over 6 × 1024 × 1024 = 6,291,456 bytes, above the 5 MB at
        // which the form warns. The warning does not drop the picture, which is still uploaded on
        // save.
        f.env.fakes.images->answer = QByteArray(6 * 1024 * 1024, 'x');
        auto *picture = f.field<PictureField>("avatar");
        QTest::mouseClick(picture->chooseButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral(
                                      "Fichier volumineux (>5MB). Il sera rejeté par le serveur.")});
        QVERIFY(picture->hasPicture());
        QVERIFY(picture->removeButton()->isVisible());

        f.club.avatarStatus = 413;
        QTest::keyClicks(f.field<QLineEdit>("password"), QStringLiteral("nouveau-secret"));
        f.form->saveAction()->trigger();
        // Six megabytes go up slowly under the sanitizers.
        QTRY_COMPARE_WITH_TIMEOUT(f.stack.depth(), 1, 30000);
        // The member is saved all the same, and said so after the picture's refusal.
        QCOMPARE(f.notices(),
                 (QStringList{QStringLiteral("Fichier volumineux (>5MB). Il sera rejeté par le serveur."),
                              QStringLiteral("Échec upload avatar: Fichier trop gros"),
                              QStringLiteral("Membre mis à jour")}));
        // Strictly larger than the picture alone: the request body also holds what wraps it for
        // the upload.
        QCOMPARE(f.last("POST", "/users/11/avatar").body.size() > 6 * 1024 * 1024, true);
        // A new password typed for an existing member goes with the update.
        const Json body = Json::parse(f.last("PUT", "/users/11").body.toStdString());
        QCOMPARE(body.value("motDePasse", ""), std::string("nouveau-secret"));
        QCOMPARE(body.value("prenom", ""), std::string("Marc"));
    }

    void anUpdateWithoutPasswordSendsNone()
    {
        FormFixture f(QStringLiteral("Coach"), user(QStringLiteral("Client")));
        QTRY_VERIFY(f.form->isEditable());
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Membre mis à jour")});
        const Json body = Json::parse(f.last("PUT", "/users/11").body.toStdString());
        // The key must be absent, not sent as an empty text. Likewise, with no picture chosen, no
        // upload is made.
        QVERIFY(!body.contains("motDePasse"));
        QCOMPARE(body.value("typeuser", ""), std::string("Client"));
        QVERIFY(!f.env.server->targets().contains("POST /users/11/avatar"));
    }

    void aReadOnlyFormRefusesToSave()
    {
        FormFixture f(QStringLiteral("Coach"), user(QStringLiteral("Admin")));
        // The banner shows that the form has settled on read-only, so the direct save() below is
        // refused for lack of rights and not because it came too early.
        QTRY_VERIFY(f.field<QLabel>("banner")->isVisible());
        // Ctrl+S reaches the form even with the action disabled.
        f.form->save();
        QCOMPARE(f.notices(),
                 QStringList{QStringLiteral("Vous n’avez pas les droits pour modifier ce membre.")});
        QVERIFY(!f.form->saveAction()->isVisible());
        QVERIFY(!f.env.server->targets().contains("PUT /users/11"));
    }

    void savingFromTheBalancesTabChecksTheProfile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "nom"
                                    << "   "
                                    << "Nom requis";
        QTest::newRow("invalid e-mail") << "email"
                                        << "marc@nord"
                                        << "Email invalide";
    }
    void savingFromTheBalancesTabChecksTheProfile()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        FormFixture f(QStringLiteral("Admin"), user(QStringLiteral("Client")));
        QTRY_VERIFY(f.form->isEditable());
        auto *edit = f.field<QLineEdit>(qPrintable(key));
        edit->clear();
        QTest::keyClicks(edit, typed);
        auto *tabs = f.field<QTabWidget>("tabs");
        // Index 1 is the balances tab. Leaving the profile tab hides the field at fault, which the
        // next check confirms, so the save has to switch tabs by itself.
        tabs->setCurrentIndex(1);
        QVERIFY(!edit->isVisible());
        f.form->saveAction()->trigger();
        // The user is taken back to the field at fault; nothing reaches the server.
        QCOMPARE(f.form->fieldError(key), message);
        QCOMPARE(tabs->currentIndex(), 0);
        // The field the window gives its focus to (the test window need not be active).
        QTRY_COMPARE(edit->window()->focusWidget(), edit);
        QVERIFY(!f.env.server->targets().contains("PUT /users/11"));
        QCOMPARE(f.stack.top(), f.form);
    }

    void balancesSumTheMovementsPerType()
    {
        FormFixture f(QStringLiteral("Admin"), user(QStringLiteral("Client")));
        // The widget for type 3 exists only once the balances are loaded, so its appearance is the
        // signal to compare. Amounts are read through their accessible names.
        QTRY_VERIFY(f.form->findChild<QWidget *>(QStringLiteral("memberForm.balance.3")));
        QCOMPARE(
            f.form->findChild<QWidget *>(QStringLiteral("memberForm.balance.3.amount"))->accessibleName(),
            QStringLiteral("Solde Yoga : 8"));
        // A course type without movements is still listed, at 0.
        QCOMPARE(
            f.form->findChild<QWidget *>(QStringLiteral("memberForm.balance.4.amount"))->accessibleName(),
            QStringLiteral("Solde Boxe : 0"));
        QVERIFY(f.env.server->targets().contains("GET /decomptes?clientId=11"));
    }

    void balancesThatCannotLoadSayNoType()
    {
        FormFixture f(QStringLiteral("Admin"), user(QStringLiteral("Client")));
        // The reply keeps status 200 and only its body is unreadable, so the failure shows up in
        // the parsing. The course types load normally, yet the empty page must be shown rather
        // than balances of 0.
        f.club.movements = "not json";
        QTRY_COMPARE(f.field<QStackedWidget>("balances")->currentWidget()->objectName(),
                     QStringLiteral("memberForm.balances.empty"));
    }
};

// Supplies main() with the application object and runs the class. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMemberScreens)
#include "tst_member_screens.moc"

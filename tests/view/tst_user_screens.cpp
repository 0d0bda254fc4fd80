/*
 * Checks the users list and the user form by acting on their widgets and reading the notices, the
 * navigation stack and the requests that reached a fake server. Platform decides the answers,
 * Fixture joins it to a SuperAdmin session and a stack, and ListFixture and FormFixture each push
 * one screen on top. A slot whose name ends in _data feeds rows to the slot of the same name
 * without it. Screens load without being asked, so a test that needs a failure at opening must set
 * it on Platform before the event loop next runs.
 */
#include "test_env.h"
#include "view/people/user_form_screen.h"
#include "view/people/users_list_screen.h"
#include "widgets/busy_indicator.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace {

// Types as a user does; QTest only types ASCII keys, so other letters are
// entered as a paste would.
void typeText(QLineEdit *edit, const QString &text)
{
    // One character from 0x80 up sends the whole text through insert(): "Léa martin" goes in at
    // once, "zoe@" key by key.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

const QByteArray Users =
    R"([{"id":5,"nom":"Martin","prenom":"Léa","email":"lea@nord.be","typeuser":"Coach"},
        {"id":6,"nom":"dupont","prenom":"anne","email":"anne@nord.be","typeuser":"Client"},
        {"id":7,"nom":"Dupont","email":"marc@nord.be","typeuser":"Admin"},
        {"id":8,"nom":"Bernard","prenom":"Zoé","email":"ZOE@sud.be","typeuser":"SuperAdmin"}])";
// The second company has no e-mail and the third no id; the form shows the third as a box that
// cannot be ticked.
const QByteArray Companies =
    R"([{"id":1,"nom":"Studio Nord","email":"nord@studio.be"},{"id":2,"nom":"Studio Sud"},
        {"nom":"Sans id"}])";
// An account with more than this form edits: the rest must survive an update.
const QByteArray Lea =
    R"({"id":5,"nom":"Martin","prenom":"Léa","email":"lea@nord.be","typeuser":"Coach","gsm":"0470",
        "backcolor":"#1E88E5","emailPromoOk":true})";

// Stands for the server's side of accounts and company links. Its data is not updated by requests:
// a removal or a new link changes no later answer, so what a screen shows after one comes from the
// screen itself or from the same four users again.
struct Platform
{
    int companiesStatus = 200;
    QList<int> linked{1};
    QMap<QByteArray, int> statusOf; // "METHOD target" -> status
    int deleteStatus = 204;

    // The order of the tests matters. An entry in statusOf beats the rest; "/societes" is matched
    // whole before the suffix test, which it would also pass; and link requests such as "DELETE
    // /users/5/societes/1" are taken before the plain DELETE, so deleteStatus does not touch them.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray key = r.method + ' ' + r.target;
        if (statusOf.contains(key)) {
            const int status = statusOf.value(key);
            // A 404 comes without a message, so the screen must find its own words; other statuses
            // carry "refus".
            return FakeResponse::json(status, status == 404 ? "{}" : R"({"message":"refus"})");
        }
        if (r.target == "/users" && r.method == "GET") return FakeResponse::json(200, Users);
        if (r.target == "/societes")
            return companiesStatus == 200 ? FakeResponse::json(200, Companies)
                                          : FakeResponse::json(companiesStatus, "{}");
        if (r.target.endsWith("/societes") && r.method == "GET") {
            QByteArray body = "[";
            for (int id : linked)
                body += (body.size() > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id) +
                        R"(,"nom":"S"})";
            return FakeResponse::json(200, body + "]");
        }
        if (r.target.contains("/societes/")) return FakeResponse::json(204);
        if (r.method == "POST" && r.target == "/users") {
            // Echoes the account without its password and with id 30, which the form needs for the
            // link requests that follow.
            QJsonObject created = QJsonDocument::fromJson(r.body).object();
            created.remove(QStringLiteral("motDePasse"));
            created[QStringLiteral("id")] = 30;
            return FakeResponse::json(201, QJsonDocument(created).toJson(QJsonDocument::Compact));
        }
        if (r.method == "PUT") return FakeResponse::json(200, r.body);
        if (r.method == "DELETE") return FakeResponse::json(deleteStatus, deleteStatus == 204 ? "" : "{}");
        return FakeResponse::json(404, "{}");
    }
};

struct Fixture
{
    TestEnv env;
    Platform platform;
    NavigationStack stack;

    Fixture()
    {
        env.signIn(1, QStringLiteral("SuperAdmin"));
        env.server->setHandler([this](const RecordedRequest &r) { return platform.answer(r); });
        stack.resize(1100, 900);
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
    }
    QString notice() const { return stack.notices()->currentText(); }
    // Every notice asked for, in order, whatever is on show now.
    QStringList notices() const { return stack.notices()->history(); }
    // Requests other than GET, in the order received. Tests compare the whole list, which also
    // catches a write too many, without depending on how many reads took place.
    QList<QByteArray> changes() const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method != "GET") out << r.method + ' ' + r.target;
        return out;
    }
    // Takes the first match; without one the object is empty, so a test then fails on its keys or
    // values rather than crashing.
    QJsonObject body(const QByteArray &method, const QByteArray &target) const
    {
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method && r.target == target) return QJsonDocument::fromJson(r.body).object();
        return {};
    }
};

struct ListFixture : Fixture
{
    // The base constructor runs before this initialiser, so the session and the handler are in
    // place when the screen is built.
    UsersListScreen *list = new UsersListScreen();

    ListFixture() { stack.push(list); }
    ListModel<UserDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    // Rows are named by e-mail, which tells all four users apart; two of them share a family name
    // but for case.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->rowAt(r).email;
        return out;
    }
    // Gives whether the rows came: a QTRY here would end only this helper, and the
    // test would go on with a list that is not there.
    bool waitForRows()
    {
        return QTest::qWaitFor([this] { return model()->state() == ListModelBase::State::Rows; });
    }
    void clickHeader(const QString &title)
    {
        QHeaderView *header = table()->view()->horizontalHeader();
        const int column = model()->columnOf(title);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    void clickAction(int row, const char *name)
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
};

struct FormFixture : Fixture
{
    UserFormScreen *form;

    explicit FormFixture(std::optional<QByteArray> user)
    {
        std::optional<UserDto> dto;
        if (user) dto = UserDto::fromJson(Json::parse(user->toStdString()));
        form = new UserFormScreen(dto);
        stack.push(form);
    }
    // Gives null when no child has that name and type; tests use this to check that a part is
    // absent. The type defaults to QLineEdit, so other widgets must be named in the call.
    template <typename T = QLineEdit> T *field(const QString &key) const
    {
        return form->findChild<T *>(QStringLiteral("userForm.") + key);
    }
    QCheckBox *societe(int id) const { return field<QCheckBox>(QStringLiteral("societe.%1").arg(id)); }
    bool waitForSocietes()
    {
        // The boxes appear once the companies have been read, so the pointer is tested before it
        // is used.
        return QTest::qWaitFor([this] { return societe(1) && societe(1)->isVisible(); });
    }
    static void tick(QCheckBox *box)
    {
        // A check box may be wider than its mark and label, and a click in the empty part does
        // nothing. The style is asked where the mark is drawn, so the click lands on it whatever
        // the width or theme.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    void chooseRole(const QString &role)
    {
        auto *choice = field<ChoiceList>(QStringLiteral("role"));
        const int index = choice->findText(role);
        choice->setCurrentIndex(index);
        emit choice->activated(index);
    }
};

} // namespace

class TestUserScreens : public QObject
{
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // The first name comes before the name in the searched text: "léa martin" is found,
        // "martin léa" is not.
        QTest::newRow("first name then name") << "Léa martin" << QStringList{"lea@nord.be"};
        QTest::newRow("name then first name finds nobody") << "martin léa" << QStringList{};
        // Outer spaces and case are dropped, and a missing first name does not keep id 7 from
        // being found.
        QTest::newRow("name alone, without first name")
            << " DUPONT " << QStringList{"anne@nord.be", "marc@nord.be"};
        // The first name is "Zoé" with an accent, so this match comes from the address.
        QTest::newRow("e-mail, any case") << "zoe@" << QStringList{"ZOE@sud.be"};
        QTest::newRow("role") << "admin" << QStringList{"marc@nord.be", "ZOE@sud.be"};
        QTest::newRow("coach role only") << "coach" << QStringList{"lea@nord.be"};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        ListFixture f;
        QVERIFY(f.waitForRows());
        QCOMPARE(f.list->title(), QStringLiteral("Utilisateurs"));
        typeText(f.list->searchCard()->field(), typed);
        QCOMPARE(f.rows(), rows);
        if (rows.isEmpty()) QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucun utilisateur"));
        QTest::mouseClick(f.list->searchCard()->resetButton(), Qt::LeftButton);
        QCOMPARE(f.rows().size(), 4);
    }

    void sortsLowerCasedAndKeepsTies()
    {
        ListFixture f;
        QVERIFY(f.waitForRows());
        f.clickHeader(QStringLiteral("Nom"));
        // The keys are bernard, dupont, dupont, martin. If case counted, Dupont would come before
        // Martin and dupont after both.
        QCOMPARE(f.rows(), (QStringList{"ZOE@sud.be", "anne@nord.be", "marc@nord.be", "lea@nord.be"}));
        // Descending negates the comparison: dupont and Dupont keep the server's order.
        f.clickHeader(QStringLiteral("Nom"));
        // A plain reversal of the rows would put marc before anne.
        QCOMPARE(f.rows(), (QStringList{"lea@nord.be", "anne@nord.be", "marc@nord.be", "ZOE@sud.be"}));
        f.clickHeader(QStringLiteral("Email"));
        // A click on another column starts ascending again, whatever the direction of the last
        // one.
        QCOMPARE(f.rows(), (QStringList{"anne@nord.be", "lea@nord.be", "marc@nord.be", "ZOE@sud.be"}));
        // No first name sorts as an empty one.
        f.clickHeader(QStringLiteral("Prénom"));
        QCOMPARE(f.rows().first(), QStringLiteral("marc@nord.be"));
        f.clickHeader(QStringLiteral("Rôle"));
        QCOMPARE(f.rows(), (QStringList{"marc@nord.be", "anne@nord.be", "lea@nord.be", "ZOE@sud.be"}));
        QTest::keyClick(f.table()->view(), Qt::Key_F5);
        QVERIFY(f.waitForRows());
        QCOMPARE(f.rows(), (QStringList{"marc@nord.be", "anne@nord.be", "lea@nord.be", "ZOE@sud.be"}));
    }

    void removeAfterConfirmation()
    {
        ListFixture f;
        QVERIFY(f.waitForRows());
        f.clickAction(0, "delete");
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer Martin ?")), qPrintable(texts.join('|')));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Utilisateur supprimé"));
        QCOMPARE(f.changes(), QList<QByteArray>{"DELETE /users/5"});

        QVERIFY(f.waitForRows());
        f.platform.deleteStatus = 500;
        f.clickAction(1, "delete");
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Suppression échouée (500)"));
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
    }

    void editFromTheListAndReload()
    {
        ListFixture f;
        QVERIFY(f.waitForRows());
        f.clickAction(0, "edit");
        UserFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<UserFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Modifier utilisateur"));
        // Without this the GET of the first load would satisfy the check below. finish() is called
        // with no save before it, so the return to the list is enough to reload it.
        f.env.server->clearRequests();
        form->finish();
        QTRY_VERIFY(f.env.server->targets().contains("GET /users"));

        f.list->findChild<QAction *>(QStringLiteral("users.add"))->trigger();
        QTRY_VERIFY((form = qobject_cast<UserFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Nouvel utilisateur"));
    }

    void changingTheRoleKeepsTheRestOfTheRecord()
    {
        FormFixture f(Lea);
        QVERIFY(f.waitForSocietes());
        QCOMPARE(f.field(QStringLiteral("prenom"))->text(), QStringLiteral("Léa"));
        QCOMPARE(f.field<ChoiceList>(QStringLiteral("role"))->currentText(), QStringLiteral("Coach"));
        QVERIFY(!f.field<QLabel>(QStringLiteral("societesNote")));
        f.chooseRole(QStringLiteral("Admin"));
        QTest::keyClicks(f.field(QStringLiteral("motDePasse")), QStringLiteral("nouveau-secret"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Utilisateur mis à jour")});
        // Lea holds eight keys; the ninth expected below is motDePasse, there because a new
        // password was typed.
        const QJsonObject body = f.body("PUT", "/users/5");
        QStringList keys = body.keys();
        keys.sort();
        // The server replaces the record: what the form does not edit goes back as loaded.
        QCOMPARE(keys, (QStringList{"backcolor", "email", "emailPromoOk", "gsm", "id", "motDePasse", "nom",
                                    "prenom", "typeuser"}));
        QCOMPARE(body.value("typeuser").toString(), QStringLiteral("Admin"));
        QCOMPARE(body.value("gsm").toString(), QStringLiteral("0470"));
        QCOMPARE(body.value("motDePasse").toString(), QStringLiteral("nouveau-secret"));
        // The save sends no link request: for an existing account, ticks go out when they are
        // made.
        QCOMPARE(f.changes(), QList<QByteArray>{"PUT /users/5"});
    }

    void tickingLinksAtOnce_data()
    {
        // Company 1 starts linked and company 2 does not, so id 2 is a tick and id 1 an untick.
        // The request doubles as the key that makes the platform refuse it, and "ticked" is the
        // state at the end: a refusal puts the box back.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("tick") << 2 << 204 << QByteArray("POST /users/5/societes/2")
                              << "Société ajoutée à l'utilisateur" << true;
        QTest::newRow("untick") << 1 << 204 << QByteArray("DELETE /users/5/societes/1")
                                << "Société retirée de l'utilisateur" << false;
        QTest::newRow("tick refused") << 2 << 404 << QByteArray("POST /users/5/societes/2")
                                      << "Utilisateur ou société non trouvée" << false;
        QTest::newRow("untick refused") << 1 << 500 << QByteArray("DELETE /users/5/societes/1")
                                        << "Délien utilisateur-société échoué (500)" << true;
    }
    void tickingLinksAtOnce()
    {
        QFETCH(int, id);
        QFETCH(int, status);
        QFETCH(QByteArray, request);
        QFETCH(QString, notice);
        QFETCH(bool, ticked);
        FormFixture f(Lea);
        if (status != 204) f.platform.statusOf[request] = status;
        QVERIFY(f.waitForSocietes());
        QVERIFY(f.societe(1)->isChecked());
        QVERIFY(!f.societe(2)->isChecked());
        QCOMPARE(f.field<QLabel>(QStringLiteral("societe.1.email"))->text(),
                 QStringLiteral("nord@studio.be"));
        // The check after this click must not wait: the box is enabled again once the reply is in.
        FormFixture::tick(f.societe(id));
        // Sent before any save, with the line busy meanwhile.
        QVERIFY(!f.societe(id)->isEnabled());
        QTRY_COMPARE(f.notices(), QStringList{notice});
        // Exactly one request: putting the mark back after a refusal must not send the opposite
        // change.
        QCOMPARE(f.changes(), QList<QByteArray>{request});
        QCOMPARE(f.societe(id)->isChecked(), ticked);
        QVERIFY(f.societe(id)->isEnabled());
        QVERIFY(!f.field<BusyIndicator>(QStringLiteral("societe.%1.busy").arg(id))->isVisible());
        QCOMPARE(f.stack.top(), f.form);
    }

    void newUserIsCreatedThenLinked()
    {
        FormFixture f(std::nullopt);
        // One of the two links will fail after the account has been created; 30 is the id the
        // platform gives.
        f.platform.statusOf["POST /users/30/societes/2"] = 404;
        QVERIFY(f.waitForSocietes());
        QCOMPARE(
            f.field<QLabel>(QStringLiteral("societesNote"))->text(),
            QStringLiteral("Les sociétés sélectionnées seront liées après la création de l'utilisateur."));
        // This box is the company without an id: there is nothing to link, so it is disabled.
        QVERIFY(!f.field<QCheckBox>(QStringLiteral("societe.none"))->isEnabled());
        QCOMPARE(f.field<ChoiceList>(QStringLiteral("role"))->currentText(), QStringLiteral("Client"));
        // Ticks only change the selection until the account exists.
        FormFixture::tick(f.societe(2));
        // Company 1 goes on, off and on again, which leaves both ticked with 2 before 1; the link
        // requests below follow that order.
        FormFixture::tick(f.societe(1));
        FormFixture::tick(f.societe(1));
        FormFixture::tick(f.societe(1));
        QVERIFY(f.changes().isEmpty());
        QTest::keyClicks(f.field(QStringLiteral("nom")), QStringLiteral(" Neuf "));
        QTest::keyClicks(f.field(QStringLiteral("email")), QStringLiteral(" neuf@nord.be "));
        // Name and e-mail are trimmed before sending; the password is not, as spaces can be part
        // of it.
        QTest::keyClicks(f.field(QStringLiteral("motDePasse")), QStringLiteral(" secret "));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        // The refused link to company 2 brings no notice, does not stop the link to company 1 and
        // does not keep the form open.
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Utilisateur créé")});
        QCOMPARE(f.changes(),
                 (QList<QByteArray>{"POST /users", "POST /users/30/societes/2", "POST /users/30/societes/1"}));
        const QJsonObject body = f.body("POST", "/users");
        QStringList keys = body.keys();
        keys.sort();
        // The first name was left empty, so its key is absent rather than sent as an empty string.
        QCOMPARE(keys, (QStringList{"email", "motDePasse", "nom", "typeuser"}));
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Neuf"));
        QCOMPARE(body.value("email").toString(), QStringLiteral("neuf@nord.be"));
        QCOMPARE(body.value("motDePasse").toString(), QStringLiteral(" secret "));
        QCOMPARE(body.value("typeuser").toString(), QStringLiteral("Client"));
    }

    void aRefusedCreationStaysOpen()
    {
        FormFixture f(std::nullopt);
        f.platform.statusOf["POST /users"] = 409;
        QVERIFY(f.waitForSocietes());
        FormFixture::tick(f.societe(1));
        QTest::keyClicks(f.field(QStringLiteral("nom")), QStringLiteral("Neuf"));
        QTest::keyClicks(f.field(QStringLiteral("email")), QStringLiteral("neuf@nord.be"));
        QTest::keyClicks(f.field(QStringLiteral("motDePasse")), QStringLiteral("secret"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("refus")});
        QCOMPARE(f.stack.top(), f.form);
        // Company 1 is ticked, but without a created account there is no id to link, so no second
        // request goes out.
        QCOMPARE(f.changes(), QList<QByteArray>{"POST /users"});
        QVERIFY(f.form->saveAction()->isEnabled());
    }

    // The key names the field that must carry the message. The other values in a row are valid, so
    // one rule is tested at a time.
    void validation_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty password") << "Neuf"
                                        << "neuf@nord.be"
                                        << ""
                                        << "motDePasse"
                                        << "Mot de passe requis";
        QTest::newRow("blank name") << "  "
                                    << "neuf@nord.be"
                                    << "x"
                                    << "nom"
                                    << "Nom requis";
        QTest::newRow("no e-mail") << "Neuf"
                                   << "   "
                                   << "x"
                                   << "email"
                                   << "Email requis";
        QTest::newRow("not an e-mail") << "Neuf"
                                       << "neuf@nord"
                                       << "x"
                                       << "email"
                                       << "Email invalide";
    }
    void validation()
    {
        QFETCH(QString, nom);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, key);
        QFETCH(QString, message);
        FormFixture f(std::nullopt);
        QTest::keyClicks(f.field(QStringLiteral("nom")), nom);
        QTest::keyClicks(f.field(QStringLiteral("email")), email);
        QTest::keyClicks(f.field(QStringLiteral("motDePasse")), password);
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.form->fieldError(key), message);
        QCOMPARE(f.stack.top(), f.form);
        QVERIFY(f.changes().isEmpty());
    }

    // Unlike a name, a password is refused when empty but not when blank, and its three spaces are
    // sent as typed.
    void spacesAreAPassword()
    {
        FormFixture f(std::nullopt);
        QTest::keyClicks(f.field(QStringLiteral("nom")), QStringLiteral("Neuf"));
        QTest::keyClicks(f.field(QStringLiteral("email")), QStringLiteral("neuf@nord.be"));
        QTest::keyClicks(f.field(QStringLiteral("motDePasse")), QStringLiteral("   "));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.body("POST", "/users").value("motDePasse").toString(), QStringLiteral("   "));
    }

    void companiesThatCannotBeRead()
    {
        FormFixture f(Lea);
        f.platform.companiesStatus = 500;
        // The label exists from the start and is hidden until the read has ended, so it can be
        // polled without a null test.
        QTRY_VERIFY(f.field<QLabel>(QStringLiteral("societesEmpty"))->isVisible());
        QCOMPARE(f.field<QLabel>(QStringLiteral("societesEmpty"))->text(),
                 QStringLiteral("Aucune société disponible"));
        QVERIFY(!f.field<BusyIndicator>(QStringLiteral("societesLoading"))->isVisible());
        // The failure shows in place of the boxes, not as a notice.
        QCOMPARE(f.notices(), QStringList());
    }

    void anUnknownRoleIsKept()
    {
        // Moniteur is none of the four roles used elsewhere here. The choice must still hold it:
        // falling back to Client would change the account's role on a plain save.
        FormFixture f(QByteArray(R"({"id":9,"nom":"Vieux","email":"v@x.be","typeuser":"Moniteur"})"));
        QCOMPARE(f.field<ChoiceList>(QStringLiteral("role"))->currentText(), QStringLiteral("Moniteur"));
        // No password was typed and the save still goes through: for an existing account an empty
        // one is not an error.
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.body("PUT", "/users/9").value("typeuser").toString(), QStringLiteral("Moniteur"));
    }
};

QTEST_MAIN(TestUserScreens)
#include "tst_user_screens.moc"

/*
 * Checks the room list, the room form and the menu entries that lead to them, for several roles,
 * against a scripted server. Fixture signs a user in and routes requests to Studio; ListFixture
 * and FormFixture then push the screen under test on the navigation stack. Studio returns fixed
 * room lists whatever is saved or deleted, but keeps the last body sent, which tests read back to
 * see what the form really wrote. Statuses set in Studio turn the next answers into failures.
 * Since a role decides which companies are offered and how, most tests begin by choosing a role
 * and the companies that go with it.
 */
#include "test_env.h"
#include "view/home_menus.h"
#include "view/salles/salle_form_screen.h"
#include "view/salles/salles_list_screen.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The order in these lists matters: the first company is the one whose rooms load first, and the
// one an administrator's new room starts in.
const QByteArray OneCompany = R"([{"id":1,"nom":"Studio Nord"}])";
const QByteArray TwoCompanies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";
const QByteArray AllCompanies =
    R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"},{"id":3,"nom":"Studio Est"}])";
// Rooms of company 1; "Atelier" has no capacity, "Salle 12" is named for the search.
const QByteArray NordRooms = R"([{"id":3,"nom":"studio B","societeId":1,"capacite":20},
        {"id":4,"nom":"Atelier","societeId":1},
        {"id":5,"nom":"Salle 12","societeId":1,"capacite":8}])";
const QByteArray SudRooms = R"([{"id":6,"nom":"Dojo","societeId":2,"capacite":15}])";
// The rooms a super-administrator is shown: several companies, for the search and the sort.
const QByteArray MixedRooms = R"([{"id":10,"nom":"Alpha","societeId":3,"capacite":30},
        {"id":11,"nom":"Bravo","societeId":112,"capacite":5},
        {"id":12,"nom":"Charlie","societeId":1},
        {"id":13,"nom":"Delta","societeId":120,"capacite":10},
        {"id":14,"nom":"Echo 12","societeId":4,"capacite":7},
        {"id":15,"nom":"Foxtrot","societeId":5,"capacite":312}])";
// A room with every field the form shows, but no capacity.
const QByteArray Soleil =
    R"({"id":3,"nom":"Salle Soleil","societeId":1,"ouvertureLundi":"07:00-21:00",
        "ouvertureMardi":"07:00-21:00","ouvertureMercredi":"08:00-20:00","ouvertureJeudi":"07:00-21:00",
        "ouvertureVendredi":"07:00-20:00","ouvertureSamedi":"09:00-13:00","ouvertureDimanche":"fermé",
        "responsableId":7,"adresse":"Rue Haute 1\nBoîte 2","codePostal":"1000","localite":"Bruxelles",
        "pays":"Belgique","backcolor":"#FFE082","fontcolor":"#3E2723"})";

// The studio as the server sees it: who asked what, and what it answers.
struct Studio
{
    QByteArray mine = TwoCompanies;
    // What "/societes" lists: every company, as a super-administrator's own.
    QByteArray all = AllCompanies;
    // Any other value makes each room list fail, whichever company is asked for. It is read when a
    // request is answered, so a test can still change it after the list has been pushed.
    int roomsStatus = 200;
    // 204 is the usual success and has no body; other values come with a message.
    int deleteStatus = 204;
    int saveStatus = 0; // 0: the usual success
    QByteArray created; // the body of the last POST /salles
    QByteArray updated; // the body of the last PUT /salles/<id>

    // Company lists are told apart by target alone, room requests by method as well. No branch
    // changes the room lists, so a list reloaded after a removal still has the same rows.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray t = r.target;
        if (t == "/societes/mine") return FakeResponse::json(200, mine);
        if (t == "/societes") return FakeResponse::json(200, all);
        if (r.method == "GET" && t.startsWith("/salles")) {
            if (roomsStatus != 200) return FakeResponse::json(roomsStatus, R"({"message":"panne"})");
            if (t == "/salles?societeId=1") return FakeResponse::json(200, NordRooms);
            if (t == "/salles?societeId=2") return FakeResponse::json(200, SudRooms);
            if (t == "/salles?societeId=3") return FakeResponse::json(200, MixedRooms);
            // Covers "/salles" without a company, and companies that have no list here.
            return FakeResponse::json(200, "[]");
        }
        // Removes nothing and doesn't look at the id; tests check the id in the recorded target.
        if (r.method == "DELETE")
            return FakeResponse::json(deleteStatus, deleteStatus == 204 ? "" : R"({"message":"utilisée"})");
        if (r.method == "POST" && t == "/salles") {
            // Kept before the refusal is decided, so a test can read what was sent even when the
            // save fails.
            created = r.body;
            if (saveStatus)
                return FakeResponse::json(saveStatus, R"({"message":"Nombre maximum de salles atteint"})");
            // Answers with the room as sent plus an id, the way a server confirms a creation.
            QJsonObject room = QJsonDocument::fromJson(r.body).object();
            room[QStringLiteral("id")] = 30;
            return FakeResponse::json(201, QJsonDocument(room).toJson(QJsonDocument::Compact));
        }
        if (r.method == "PUT" && t.startsWith("/salles/")) {
            updated = r.body;
            if (saveStatus) return FakeResponse::json(saveStatus, "{}");
            return FakeResponse::json(200, r.body);
        }
        return FakeResponse::json(404, "{}");
    }
};

struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;

    explicit Fixture(const QString &role, const QByteArray &mine = TwoCompanies)
    {
        studio.mine = mine;
        // The given companies also replace the full list for a super-administrator. Other roles
        // keep AllCompanies there, so a screen asking the wrong address would show "Studio Est" to
        // someone who doesn't have it.
        if (role == u"SuperAdmin") studio.all = mine;
        env.signIn(5, role);
        // Installed before a screen is pushed, so the first request already finds its answer.
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // Qualified because NavigationStack's own show() takes a Screen and hides this one. The
        // window must be visible for the isVisible() checks to mean anything.
        stack.QWidget::show();
    }
    QStringList notices() const { return stack.notices()->history(); }
    // Takes method and target in one string, such as "DELETE /salles/3", and counts exact matches.
    int requestsFor(const QByteArray &target) const { return int(env.server->targets().count(target)); }
};

struct ListFixture : Fixture
{
    SallesListScreen *list = nullptr;

    // Returns without waiting for the rooms, which leaves a test time to stage a failure; the
    // others call waitForRows() first.
    explicit ListFixture(const QString &role, const QByteArray &mine = TwoCompanies) : Fixture(role, mine)
    {
        list = new SallesListScreen();
        stack.push(list);
    }
    ListModel<SalleDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    // An empty or failed list never reaches this state, so tests expecting those wait for Empty or
    // Error instead.
    void waitForRows() const { QTRY_COMPARE(model()->state(), ListModelBase::State::Rows); }
    // Follows the rows as shown, after search and sort, which makes it the check for both.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->rowAt(r).nom;
        return out;
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < model()->columnCount(); ++c)
            out << model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The column is found by its title because its number differs between roles:
    // super-administrators have "Société #" before "Capacité".
    QString cell(int row, const QString &column) const
    {
        return model()->index(row, model()->columnOf(column)).data().toString();
    }
    void clickHeader(const QString &column) const
    {
        QHeaderView *header = table()->view()->horizontalHeader();
        const int c = model()->columnOf(column);
        // Header clicks are received by the viewport. Ten pixels in from the left edge keeps clear
        // of the border between two sections, where a press would resize instead of sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
    }
    // The action is clicked by position, at the centre of the rectangle the table reports for it,
    // not looked up as a widget. The row is the one on screen, so it changes with the sort.
    void clickAction(int row, const char *name) const
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
    SalleFormScreen *awaitForm() const
    {
        SalleFormScreen *form = nullptr;
        // QTRY_VERIFY leaves by a plain return, which doesn't compile in a function that returns a
        // value; the lambda gives it a void one. After a timeout the form is still null.
        [&] { QTRY_VERIFY((form = qobject_cast<SalleFormScreen *>(stack.top()))); }();
        return form;
    }
};

// Opens the form for an existing room when one is given and for a new one otherwise. The default
// is a single company, which the form shows as read-only text instead of a choice.
struct FormFixture : Fixture
{
    SalleFormScreen *form = nullptr;

    FormFixture(const QString &role, std::optional<QByteArray> room,
                std::optional<int> societeId = std::nullopt, const QByteArray &mine = OneCompany)
        : Fixture(role, mine)
    {
        std::optional<SalleDto> dto;
        // The room goes through the same JSON reading as a server answer, so its absent keys
        // arrive as absent values.
        if (room) dto = SalleDto::fromJson(Json::parse(room->toStdString()));
        form = new SalleFormScreen(dto, societeId);
        stack.push(form);
        // The companies are in once one company field shows.
        QTRY_VERIFY(field<QWidget>("societe")->isVisible() || field("societeNom")->isVisible() ||
                    field("societeId")->isVisible());
        QVERIFY(!field<QProgressBar>("societesLoading")->isVisible());
    }
    // The type has to match the widget: findChild() gives null for a right name with a wrong type,
    // so fields that are no plain line edit need their type spelt out.
    template <typename T = QLineEdit> T *field(const char *key) const
    {
        return form->findChild<T *>(QStringLiteral("salleForm.") + QString::fromLatin1(key));
    }
    // insert() passes the text through the field's validator, as setText() would not.
    void retype(const char *key, const QString &text) const
    {
        QLineEdit *edit = field(key);
        edit->clear();
        edit->insert(text);
    }
    // Takes a pointer to the Studio member to read: created for a new room, updated for an
    // existing one. It waits until that body is no longer empty, so it can observe one save of
    // each kind per fixture; a second call would return the first body at once.
    QJsonObject saveAndRead(const QByteArray Studio::*body)
    {
        form->saveAction()->trigger();
        [&] { QTRY_VERIFY(!(studio.*body).isEmpty()); }();
        return QJsonDocument::fromJson(studio.*body).object();
    }
};

// Comparing objects instead of text makes key order and spacing irrelevant. Unreadable JSON gives
// an empty object.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestSalleScreens : public QObject
{
    Q_OBJECT
private slots:
    void adminPicksACompanyAndCreatesInIt()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        QVERIFY(f.env.server->targets().contains("GET /salles?societeId=1"));
        // An administrator has no company column, since the list shows one company at a time.
        QCOMPARE(f.headers(), (QStringList{"Actions", "Nom", "Capacité"}));
        // The rooms keep the server's order until a header is clicked; sorted by name, "Atelier"
        // would be first.
        QCOMPARE(f.names(), (QStringList{"studio B", "Atelier", "Salle 12"}));
        // A room of unknown capacity shows a dash.
        QCOMPARE(f.cell(1, QStringLiteral("Capacité")), QStringLiteral("-"));
        QCOMPARE(f.cell(0, QStringLiteral("Capacité")), QStringLiteral("20"));
        // Neighbouring rows must differ in tint.
        QVERIFY(f.table()->isRowTinted(0) != f.table()->isRowTinted(1));
        QCOMPARE(f.list->searchCard()->field()->placeholderText(),
                 QStringLiteral("Recherche (nom/société/capacité)"));

        QVERIFY(f.list->scopeChoice()->isVisible());
        QCOMPARE(f.list->scopeChoice()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        f.list->scopeChoice()->setCurrentIndex(1);
        // Selecting an entry by code is not a user's choice, so the signal that stands for one is
        // emitted by hand.
        emit f.list->scopeChoice()->activated(1);
        QTRY_COMPARE(f.names(), QStringList{"Dojo"});
        QVERIFY(f.env.server->targets().contains("GET /salles?societeId=2"));

        // Pulling down reloads the company chosen.
        f.env.server->clearRequests();
        QTest::keyClick(f.table()->view(), Qt::Key_F5);
        // The comparison takes the whole list: a reload asks for the rooms once and doesn't fetch
        // the companies again.
        QTRY_COMPARE(f.env.server->targets(), QList<QByteArray>{"GET /salles?societeId=2"});
        f.waitForRows();

        // A new room starts in the company whose rooms are on screen.
        f.list->findChild<QAction *>(QStringLiteral("salles.create"))->trigger();
        SalleFormScreen *form = f.awaitForm();
        QCOMPARE(form->title(), QStringLiteral("Nouvelle salle"));
        auto *societe = form->findChild<ChoiceList *>(QStringLiteral("salleForm.societe"));
        // The choice appears once the form has its companies, so its text can't be checked before.
        QTRY_VERIFY(societe->isVisible());
        QCOMPARE(societe->currentText(), QStringLiteral("Studio Sud (id:2)"));
    }

    void adminScopeRow_data()
    {
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QByteArray>("firstLoad");
        QTest::newRow("one company, read-only")
            << OneCompany << "Studio Nord (id:1)" << QByteArray("GET /salles?societeId=1");
        // Without a company the first load asks for plain "/salles", which Studio answers with an
        // empty list.
        QTest::newRow("no company, nothing") << QByteArray("[]") << QString() << QByteArray("GET /salles");
    }
    void adminScopeRow()
    {
        QFETCH(QByteArray, mine);
        QFETCH(QString, shownText);
        QFETCH(QByteArray, firstLoad);
        ListFixture f(QStringLiteral("Admin"), mine);
        QTRY_VERIFY(f.env.server->targets().contains(firstLoad));
        QTRY_VERIFY(f.model()->state() != ListModelBase::State::Loading);
        auto *text = f.list->findChild<QLabel *>(QStringLiteral("salles.societeText"));
        QVERIFY(!f.list->scopeChoice()->isVisible());
        QCOMPARE(text->isVisible(), !shownText.isEmpty());
        if (!shownText.isEmpty()) QCOMPARE(text->text(), shownText);
        // The first load did ask for plain "/salles"; a reload must send no such request at all.
        if (mine == "[]") {
            // Without a company, pulling down shows nothing rather than every room.
            f.env.server->clearRequests();
            QTest::keyClick(f.table()->view(), Qt::Key_F5);
            QTRY_COMPARE(f.model()->state(), ListModelBase::State::Empty);
            QVERIFY(!f.env.server->targets().contains("GET /salles"));
            QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucune salle"));
        }
    }

    void superAdminSeesTheCompanyColumnAndSorts()
    {
        // Company 3 is put before 1, so loading 3 shows that the first of the list is taken and
        // not the lowest id. It is also the company whose answer is MixedRooms.
        ListFixture f(QStringLiteral("SuperAdmin"), R"([{"id":3,"nom":"Studio Est"},{"id":1,"nom":"Nord"}])");
        f.waitForRows();
        // The first of the companies (the active one), without a company choice.
        QVERIFY(f.env.server->targets().contains("GET /salles?societeId=3"));
        QVERIFY(!f.list->scopeChoice()->isVisible());
        QCOMPARE(f.headers(), (QStringList{"Actions", "Nom", "Société #", "Capacité"}));
        QCOMPARE(f.cell(0, QStringLiteral("Société #")), QStringLiteral("3"));

        f.clickHeader(QStringLiteral("Société #"));
        // Sorted as numbers the companies run 1, 3, 4, 5, 112, 120. Sorted as text, 112 and 120
        // would come before 3.
        QCOMPARE(f.names(), (QStringList{"Charlie", "Alpha", "Echo 12", "Foxtrot", "Bravo", "Delta"}));
        // A second click on the same header reverses the order.
        f.clickHeader(QStringLiteral("Société #"));
        QCOMPARE(f.names(), (QStringList{"Delta", "Bravo", "Foxtrot", "Echo 12", "Alpha", "Charlie"}));
        // No capacity sorts as 0.
        f.clickHeader(QStringLiteral("Capacité"));
        // The capacities behind these names are none, 5, 7, 10, 30 and 312. A click on another
        // column starts in ascending order again.
        QCOMPARE(f.names(), (QStringList{"Charlie", "Bravo", "Echo 12", "Delta", "Alpha", "Foxtrot"}));
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.names().first(), QStringLiteral("Alpha"));
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.names().first(), QStringLiteral("Foxtrot"));
    }

    void coachSeesHisFirstCompanyWithoutChoice()
    {
        // He has two companies, so the missing choice comes from his role and not from having
        // nothing to choose.
        ListFixture f(QStringLiteral("Coach"));
        f.waitForRows();
        QVERIFY(f.env.server->targets().contains("GET /salles?societeId=1"));
        QCOMPARE(f.headers(), (QStringList{"Actions", "Nom", "Capacité"}));
        QVERIFY(!f.list->scopeChoice()->isVisible());
        QVERIFY(!f.list->findChild<QLabel *>(QStringLiteral("salles.societeText"))->isVisible());
    }

    void searchByNameCompanyAndCapacity_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        // Bravo matches by company 112, Delta by 120, Echo 12 by name and Foxtrot by capacity 312.
        // Charlie, whose own id is 12, must not appear: room ids aren't searched.
        QTest::newRow("12: name, company 112 and 120, capacity 312")
            << "12" << QStringList{"Bravo", "Delta", "Echo 12", "Foxtrot"};
        QTest::newRow("name, any case, trimmed") << "  ALPH " << QStringList{"Alpha"};
        // Alpha matches by company 3 and capacity 30, Foxtrot by 312. Delta has id 13 and stays
        // out for the same reason as Charlie above.
        QTest::newRow("capacity 30 and company 3") << "3" << QStringList{"Alpha", "Foxtrot"};
        QTest::newRow("nothing") << "zulu" << QStringList{};
    }
    void searchByNameCompanyAndCapacity()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        ListFixture f(QStringLiteral("SuperAdmin"), R"([{"id":3,"nom":"Studio Est"}])");
        f.waitForRows();
        f.list->searchCard()->field()->insert(search);
        // Compared without waiting, so the search has to take effect as soon as the text changes.
        QCOMPARE(f.names(), found);
        if (found.isEmpty()) {
            QCOMPARE(f.model()->state(), ListModelBase::State::Empty);
            QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucune salle"));
        }
        // Resetting brings back the six rooms.
        QTest::mouseClick(f.list->searchCard()->resetButton(), Qt::LeftButton);
        QCOMPARE(f.names().size(), 6);
    }

    void loadFailureShowsTheError()
    {
        ListFixture f(QStringLiteral("Admin"));
        // Set right after the list is pushed; the request is answered when the wait below runs the
        // event loop, and by then it fails.
        f.studio.roomsStatus = 500;
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Error);
        // The text is built from the status; the server's own message, "panne", doesn't appear in
        // it.
        QCOMPARE(f.model()->errorText(), QStringLiteral("Erreur: Erreur 500"));
    }

    void removeAfterConfirmation()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        // Cancelled: nothing is sent.
        f.clickAction(0, "delete");
        // The dialog is a descendant of the stack, so its buttons are found from there by object
        // name.
        QPushButton *cancel = nullptr;
        QTRY_VERIFY((cancel = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.cancel"))));
        QCOMPARE(cancel->text(), QStringLiteral("Annuler"));
        QCOMPARE(cancel->window()->windowTitle(), QStringLiteral("Supprimer"));
        QStringList texts;
        // The texts of the dialog's labels are gathered so that a failed check can print what was
        // shown instead.
        for (QLabel *l : cancel->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer la salle \"studio B\" ?")),
                 qPrintable(texts.join('|')));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The first dialog has to be gone before the next one opens, or the lookup by name could
        // return a button of the old one.
        QTRY_VERIFY(!f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.cancel")));
        QCOMPARE(f.requestsFor("DELETE /salles/3"), 0);

        // Row 1 is "Atelier", id 4, which the DELETE below must name.
        f.clickAction(1, "delete");
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QCOMPARE(ok->text(), QStringLiteral("Supprimer"));
        // Cleared just before confirming, so the first request recorded must be the removal and
        // the reload can only come after it.
        f.env.server->clearRequests();
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Salle supprimée")});
        QCOMPARE(f.env.server->targets().first(), QByteArray("DELETE /salles/4"));
        QTRY_VERIFY(f.env.server->targets().contains("GET /salles?societeId=1"));
        f.waitForRows();

        // A refused removal says why and leaves the rows as they were.
        f.studio.deleteStatus = 409;
        f.env.server->clearRequests();
        f.clickAction(0, "delete");
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notices().size(), 2);
        QCOMPARE(f.notices().last(), QStringLiteral("Suppression échouée (409)"));
        // The removal is the sole request: a refusal doesn't reload the list.
        QCOMPARE(f.env.server->targets(), QList<QByteArray>{"DELETE /salles/3"});
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.names().size(), 3);
    }

    void aRowOpensItsFormAndTheListReloadsWhenItCloses()
    {
        ListFixture f(QStringLiteral("Admin"));
        f.waitForRows();
        // Clicks the "Capacité" cell, away from the "Actions" column, whose clicks have meanings
        // of their own. Row 2 is "Salle 12".
        const int nom = f.model()->columnOf(QStringLiteral("Capacité"));
        QTest::mouseClick(f.table()->view()->viewport(), Qt::LeftButton, {},
                          f.table()->view()->visualRect(f.model()->index(2, nom)).center());
        SalleFormScreen *form = f.awaitForm();
        QCOMPARE(form->title(), QStringLiteral("Modifier salle"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("salleForm.nom"))->text(),
                 QStringLiteral("Salle 12"));
        // Left without saving: the list reads the rooms again all the same.
        f.env.server->clearRequests();
        // Closes the form the way leaving it does, with nothing saved.
        form->finish();
        QTRY_COMPARE(f.stack.top(), f.list);
        QTRY_VERIFY(f.env.server->targets().contains("GET /salles?societeId=1"));
    }

    void editingFillsEveryFieldAndSendsThemBack()
    {
        FormFixture f(QStringLiteral("Admin"), Soleil);
        QCOMPARE(f.form->title(), QStringLiteral("Modifier salle"));
        QCOMPARE(f.field("nom")->text(), QStringLiteral("Salle Soleil"));
        // No capacity shows 0.
        QCOMPARE(f.field("capacite")->text(), QStringLiteral("0"));
        QCOMPARE(f.field<QPlainTextEdit>("adresse")->toPlainText(), QStringLiteral("Rue Haute 1\nBoîte 2"));
        QCOMPARE(f.field("codePostal")->text(), QStringLiteral("1000"));
        QCOMPARE(f.field("localite")->text(), QStringLiteral("Bruxelles"));
        QCOMPARE(f.field("pays")->text(), QStringLiteral("Belgique"));
        QCOMPARE(f.field("responsableId")->text(), QStringLiteral("7"));
        QCOMPARE(f.field<ColorField>("backcolor")->text(), QStringLiteral("#FFE082"));
        QCOMPARE(f.field<ColorField>("fontcolor")->text(), QStringLiteral("#3E2723"));
        QVERIFY(f.field<QLabel>("preview")->isVisible());
        const QStringList days{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
        const QStringList keys{"ouvertureLundi",    "ouvertureMardi",  "ouvertureMercredi", "ouvertureJeudi",
                               "ouvertureVendredi", "ouvertureSamedi", "ouvertureDimanche"};
        const QStringList hours{"07:00-21:00", "07:00-21:00", "08:00-20:00", "07:00-21:00",
                                "07:00-20:00", "09:00-13:00", "fermé"};
        // The three lists run in parallel. Wednesday, Friday, Saturday and Sunday each have hours
        // unlike those of the other days, so a swapped field there would show up.
        for (int i = 0; i < 7; ++i) {
            QLineEdit *day = f.form->findChild<QLineEdit *>(QStringLiteral("salleForm.") + keys[i]);
            QCOMPARE(day->text(), hours[i]);
            QCOMPARE(day->accessibleName(), days[i]);
        }
        QStringList headings;
        for (QLabel *l : f.form->findChildren<QLabel *>())
            headings << l->text();
        QVERIFY(headings.contains(QStringLiteral("Horaires (texte libre, ex: 08:00-18:00):")));
        // One company: shown, not chosen.
        QCOMPARE(f.field("societeNom")->text(), QStringLiteral("Studio Nord (id:1)"));
        // The name is shown for information, while the id of the company still goes into the saved
        // room.
        QVERIFY(f.field("societeNom")->isReadOnly());
        QVERIFY(!f.field<ChoiceList>("societe")->isVisible());

        // Each weekday goes back to its own key; an emptied one is left out.
        f.retype("ouvertureMercredi", QStringLiteral("  10:00-12:00 "));
        f.field("ouvertureDimanche")->clear();
        const QJsonObject sent = f.saveAndRead(&Studio::updated);
        // The default of -1 tells a missing key from a 0 that was sent. The room came without a
        // capacity, the form showed 0, and 0 is what goes back.
        QCOMPARE(sent.value("capacite").toInt(-1), 0);
        QCOMPARE(sent.value("ouvertureMercredi").toString(), QStringLiteral("10:00-12:00"));
        QCOMPARE(sent.value("ouvertureLundi").toString(), QStringLiteral("07:00-21:00"));
        QCOMPARE(sent.value("ouvertureSamedi").toString(), QStringLiteral("09:00-13:00"));
        QVERIFY(!sent.contains("ouvertureDimanche"));
        QCOMPARE(sent.value("id").toInt(), 3);
        QCOMPARE(sent.value("societeId").toInt(), 1);
        QCOMPARE(sent.value("responsableId").toInt(), 7);
        QCOMPARE(sent.value("backcolor").toString(), QStringLiteral("#FFE082"));
        QCOMPARE(f.requestsFor("PUT /salles/3"), 1);
        // Back to the single start screen: a successful save closes the form.
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Salle mise à jour")});
    }

    void creatingSendsTheTypedRoom()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        QCOMPARE(f.form->title(), QStringLiteral("Nouvelle salle"));
        // A new room starts with an empty capacity, unlike an existing room without one, which
        // shows 0.
        QCOMPARE(f.field("capacite")->text(), QString());
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        // Spaces alone count as no name.
        f.field("nom")->insert(QStringLiteral("   "));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QCOMPARE(f.requestsFor("POST /salles"), 0);

        // retype() clears the three spaces first. The name is sent without the spaces around it.
        f.retype("nom", QStringLiteral("  Salle Lune "));
        f.field("capacite")->insert(QStringLiteral(" 12 "));
        f.field("ouvertureLundi")->insert(QStringLiteral("08:00-18:00"));
        f.field("ouvertureSamedi")->insert(QStringLiteral("09:00-12:00"));
        // Loses the spaces around it but keeps its lower case: typed colours aren't rewritten,
        // whereas the picker writes capitals.
        f.field<ColorField>("backcolor")->lineEdit()->insert(QStringLiteral("  #1e88f5 "));
        // Not a number, so "responsableId" must be missing from the body.
        f.field("responsableId")->insert(QStringLiteral("abc"));
        const QJsonObject sent = f.saveAndRead(&Studio::created);
        // The whole object is compared, which also proves that fields left empty, such as the
        // address or the other weekdays, aren't sent at all.
        QCOMPARE(sent,
                 object(R"({"nom":"Salle Lune","societeId":1,"capacite":12,"ouvertureLundi":"08:00-18:00",
                                  "ouvertureSamedi":"09:00-12:00","backcolor":"#1e88f5"})"));
        QTRY_COMPARE(f.stack.depth(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Salle créée")});
    }

    void aRefusedSaveKeepsTheForm()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        f.studio.saveStatus = 409;
        f.field("nom")->insert(QStringLiteral("Salle Lune"));
        f.field("capacite")->insert(QStringLiteral("12,5"));
        // The body is readable although the save is refused, since Studio keeps it before
        // answering.
        const QJsonObject sent = f.saveAndRead(&Studio::created);
        // A capacity that is no whole number is left out rather than guessed.
        QVERIFY(!sent.contains("capacite"));
        // Here the server's own message is shown, so the user learns the reason instead of just a
        // status.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Nombre maximum de salles atteint")});
        QCOMPARE(f.stack.top(), f.form);
        QCOMPARE(f.field("nom")->text(), QStringLiteral("Salle Lune"));
        // The button has to be usable again so that the user can correct the room and retry.
        QVERIFY(f.form->saveAction()->isEnabled());
    }

    // The room screens read a colour their own way: every "#" dropped, "FF"
    // in front, the lowest 32 bits as alpha, red, green, blue.
    void typedColoursReadByTheRoomRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The expected value is alpha, red, green and blue in one number, two hexadecimal digits
        // each.
        QTest::addColumn<uint>("argb");
        // "FF" in front gives FF1e88f5: exactly 32 bits, and fully opaque.
        QTest::newRow("six digits without #") << "1e88f5" << true << 0xFF1E88F5u;
        QTest::newRow("with #") << "#1E88F5" << true << 0xFF1E88F5u;
        QTest::newRow("every # goes") << "#1e#88f5" << true << 0xFF1E88F5u;
        // With the prefix this is FF801e88f5; the lowest 32 bits drop the FF again and leave 80 as
        // the alpha.
        QTest::newRow("eight digits carry alpha") << "#801e88f5" << true << 0x801E88F5u;
        // "FFfff" is the number 0x000FFFFF: alpha 00, red 0F, green FF, blue FF. It is valid, but
        // fully transparent.
        QTest::newRow("three digits are no short form") << "fff" << true << 0x000FFFFFu;
        // The last eight digits count, 1E88F5CC, so the alpha is 1E and both "AB" and the prefix
        // are lost.
        QTest::newRow("ten digits keep the lowest 32 bits") << "AB1E88F5CC" << true << 0x1E88F5CCu;
        // The prefix doesn't make a colour by itself: with no digit typed there is none. The lone
        // "#" is the same case once it is dropped.
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("a lone #") << "#" << false << 0u;
        QTest::newRow("not hexadecimal") << "1e88g5" << false << 0u;
        // The "x" is no hexadecimal digit, so the usual notation for such numbers isn't accepted.
        QTest::newRow("0x prefix") << "0x1e88f5" << false << 0u;
    }
    void typedColoursReadByTheRoomRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        auto *back = f.field<ColorField>("backcolor");
        back->lineEdit()->insert(text);
        QCOMPARE(back->color().has_value(), valid);
        // rgba() includes the alpha, which rgb() would replace by FF, hiding the difference in
        // three of these rows.
        if (valid) QCOMPARE(back->color()->rgba(), QRgb(argb));
        // The preview shows while one colour reads.
        QCOMPARE(f.field<QLabel>("preview")->isVisible(), valid);
    }

    void typingAColourTintsThePickerAndThePreview()
    {
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        auto *back = f.field<ColorField>("backcolor");
        auto *preview = f.field<QLabel>("preview");
        QCOMPARE(back->pickerButton()->toolTip(), QStringLiteral("Sélecteur de couleur"));
        QVERIFY(!preview->isVisible());
        // Takes the colour of the first fully opaque pixel of the icon, row by row. Softened edges
        // have a lower alpha and are skipped. The break leaves the inner loop and isValid() ends
        // the outer one; an icon without such a pixel gives an invalid colour.
        const auto pickerInk = [back] {
            const QImage icon = back->pickerButton()->icon().pixmap(22, 22).toImage();
            QColor ink;
            for (int y = 0; y < icon.height() && !ink.isValid(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    if (qAlpha(icon.pixel(x, y)) == 255) {
                        ink = QColor(icon.pixel(x, y));
                        break;
                    }
            return ink;
        };
        QTest::keyClicks(back->lineEdit(), QStringLiteral("1e88f5"));
        QCOMPARE(pickerInk(), QColor(0x1e, 0x88, 0xf5));
        QVERIFY(preview->isVisible());
        // A point 4 pixels from the left edge at mid-height stands for the preview's background.
        QCOMPARE(preview->grab().toImage().pixelColor(4, preview->height() / 2), QColor(0x1e, 0x88, 0xf5));

        // The field now holds "1e88f5z", which no longer reads, so both the tint and the preview
        // must go.
        QTest::keyClicks(back->lineEdit(), QStringLiteral("z"));
        QVERIFY(!preview->isVisible());
        QVERIFY(pickerInk() != QColor(0x1e, 0x88, 0xf5));
        // A text colour alone shows on the theme's surface.
        QTest::keyClicks(f.field<ColorField>("fontcolor")->lineEdit(), QStringLiteral("#FF0000"));
        QVERIFY(preview->isVisible());
        // The background field still holds its unreadable text, so the window colour takes its
        // place.
        QCOMPARE(preview->grab().toImage().pixelColor(4, preview->height() / 2),
                 f.form->palette().color(QPalette::Window));
    }

    void pickersStartOnTheirDefaultAndWriteUpperCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        // The start colours apply to an empty field; once it holds a colour, the picker starts on
        // that one.
        QTest::newRow("background") << "backcolor"
                                    << "Choisir la couleur de fond"
                                    << "#2196F3";
        QTest::newRow("text") << "fontcolor"
                              << "Choisir la couleur du texte"
                              << "#FFFFFF";
    }
    void pickersStartOnTheirDefaultAndWriteUpperCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, start);
        FormFixture f(QStringLiteral("Admin"), std::nullopt, 1);
        auto *field = f.form->findChild<ColorField *>(QStringLiteral("salleForm.") + key);
        // Clicks the picker button and waits for the dialog to be visible. The inner lambda is
        // there because QTRY_VERIFY can't return from one that gives back a pointer.
        const auto openPicker = [&]() -> QWidget * {
            QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
            QWidget *dialog = nullptr;
            [&] {
                QTRY_VERIFY((dialog = f.stack.findChild<QWidget *>(QStringLiteral("colorPicker"))) &&
                            dialog->isVisible());
            }();
            return dialog;
        };
        QWidget *dialog = openPicker();
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"))->text(), start);
        // "OK" on the starting colour writes it.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("colorPicker.ok")), Qt::LeftButton);
        QTRY_COMPARE(field->text(), start);

        dialog = nullptr;
        // The closed dialog must have left the stack before the next opens, or the lookup by name
        // could find it again.
        QTRY_VERIFY(!f.stack.findChild<QWidget *>(QStringLiteral("colorPicker")));
        dialog = openPicker();
        auto *hex = dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"));
        // Selects the text already there so that typing replaces it instead of adding to it.
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("1e88f5"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("colorPicker.ok")), Qt::LeftButton);
        // Typed without "#" and in lower case, the colour is written back with "#" and in
        // capitals.
        QTRY_COMPARE(field->text(), QStringLiteral("#1E88F5"));

        // "Annuler" changes nothing.
        QTRY_VERIFY(!f.stack.findChild<QWidget *>(QStringLiteral("colorPicker")));
        dialog = openPicker();
        // Opens on the colour the field holds, no longer on the default.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"))->text(),
                 QStringLiteral("#1E88F5"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("colorPicker.cancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!f.stack.findChild<QWidget *>(QStringLiteral("colorPicker")));
        QCOMPARE(field->text(), QStringLiteral("#1E88F5"));
    }

    void theCompanyFieldFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QString>("shown");   // the field shown: societe, societeNom or societeId
        QTest::addColumn<QString>("content"); // what it shows
        // Each row gives the companies in the order the form must list them, joined by "|".
        QTest::newRow("super-administrator: every company")
            << "SuperAdmin" << AllCompanies << "societe"
            << "Studio Nord (id:1)|Studio Sud (id:2)|Studio Est (id:3)";
        QTest::newRow("administrator of two") << "Admin" << TwoCompanies << "societe"
                                              << "Studio Nord (id:1)|Studio Sud (id:2)";
        QTest::newRow("coach of one") << "Coach" << OneCompany << "societeNom"
                                      << "Studio Nord (id:1)";
        // With no company the same read-only field carries an explanation in place of a name.
        QTest::newRow("coach of none") << "Coach" << QByteArray("[]") << "societeNom"
                                       << "Aucune société associée";
        // A member is given no list at all and types the company's id, so the content is left
        // empty and the field's label is checked instead.
        QTest::newRow("member") << "Client" << OneCompany << "societeId"
                                << "";
    }
    void theCompanyFieldFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, mine);
        QFETCH(QString, shown);
        QFETCH(QString, content);
        FormFixture f(role, std::nullopt, std::nullopt, mine);
        // The three fields all exist in the form and exactly one may be visible, so the two hidden
        // ones are checked as well.
        for (const char *key : {"societe", "societeNom", "societeId"})
            QCOMPARE(
                f.form->findChild<QWidget *>(QStringLiteral("salleForm.") + QLatin1String(key))->isVisible(),
                shown == QLatin1String(key));
        if (shown == u"societe") {
            auto *choice = f.field<ChoiceList>("societe");
            QStringList labels;
            for (const Choice &c : choice->choices())
                labels << c.label;
            QCOMPARE(labels.join('|'), content);
            // The administrator starts on his first company; the super-administrator chooses.
            QCOMPARE(choice->currentText(),
                     role == u"Admin" ? QStringLiteral("Studio Nord (id:1)") : QString());
        } else if (shown == u"societeNom") {
            QCOMPARE(f.field("societeNom")->text(), content);
        } else {
            QCOMPARE(f.field("societeId")->accessibleName(), QStringLiteral("Société ID"));
        }
    }

    void aSuperAdministratorMustChooseACompany()
    {
        FormFixture f(QStringLiteral("SuperAdmin"), std::nullopt, std::nullopt, AllCompanies);
        f.field("nom")->insert(QStringLiteral("Salle Lune"));
        f.form->saveAction()->trigger();
        // The super-administrator starts with no company chosen, so the name alone isn't enough
        // and the error belongs to the company field.
        QTRY_COMPARE(f.form->fieldError(QStringLiteral("societe")),
                     QStringLiteral("Veuillez choisir une société"));
        QCOMPARE(f.requestsFor("POST /salles"), 0);
        auto *choice = f.field<ChoiceList>("societe");
        choice->setCurrentIndex(choice->findText(QStringLiteral("Studio Est (id:3)")));
        // Emitted by hand for the same reason as in the list test: selecting by code isn't a
        // user's choice.
        emit choice->activated(choice->currentIndex());
        // Saving the same form again succeeds, so the earlier error doesn't block it once a
        // company is chosen.
        QCOMPARE(f.saveAndRead(&Studio::created).value("societeId").toInt(), 3);
    }

    void withoutACompanyNothingIsSaved()
    {
        FormFixture f(QStringLiteral("Coach"), std::nullopt, std::nullopt, "[]");
        f.field("nom")->insert(QStringLiteral("Salle Lune"));
        f.form->saveAction()->trigger();
        // There is no field in which the coach could put this right, so the refusal is told by a
        // notice instead of a field error.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Veuillez sélectionner une société")});
        QCOMPARE(f.requestsFor("POST /salles"), 0);
        QCOMPARE(f.stack.top(), f.form);
    }

    void aMemberTypesTheCompanyId()
    {
        FormFixture f(QStringLiteral("Client"), Soleil);
        QCOMPARE(f.field("societeId")->text(), QStringLiteral("1"));
        // Read without the spaces around it: " 4 " is sent as the number 4, in place of company 1.
        f.retype("societeId", QStringLiteral(" 4 "));
        QCOMPARE(f.saveAndRead(&Studio::updated).value("societeId").toInt(), 4);
    }

    void theMenusOpenTheRoomsAndTheLog_data()
    {
        // The role is kept as an int and cast back to Role when the row is used.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::newRow("super-administrator's rooms") << int(Role::SuperAdmin) << "Gestion du centre"
                                                     << "Salles"
                                                     << "salles";
        QTest::newRow("administrator's rooms") << int(Role::Admin) << "Gestion du centre"
                                               << "Salles"
                                               << "salles";
        QTest::newRow("coach's rooms") << int(Role::Coach) << "Gestion du centre"
                                       << "Salles"
                                       << "salles";
        QTest::newRow("activity log") << int(Role::SuperAdmin) << "Administration"
                                      << "Journal d’activité"
                                      << "auditLogs";
    }
    void theMenusOpenTheRoomsAndTheLog()
    {
        QFETCH(int, role);
        QFETCH(QString, tile);
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        // Signs in as super-administrator for each row; the role under test decides just which
        // modules are built below.
        Fixture f(QStringLiteral("SuperAdmin"));
        const std::vector<ModuleMenu> modules = modulesForRole(Role(role));
        const auto module = std::find_if(modules.begin(), modules.end(),
                                         [&](const ModuleMenu &m) { return m.title == tile; });
        // Checked before the iterator is used: a missing tile ends the test here instead of
        // reading past the end.
        QVERIFY(module != modules.end());
        auto *menu = new SuperSubMenuScreen(module->title, module->icon, module->entries);
        f.stack.push(menu);
        QPushButton *card = nullptr;
        // Cards are recognised by their accessible name, the text of the entry. The pointer stays
        // null when none matches, which the next check catches.
        for (QPushButton *b : menu->findChildren<QPushButton *>())
            if (b->accessibleName() == entry) card = b;
        QVERIFY(card && card->isEnabled());
        QVERIFY(card->toolTip().isEmpty());
        QTest::mouseClick(card, Qt::LeftButton);
        // The screen that opened is identified by its object name, so its title can change without
        // breaking this test.
        QTRY_COMPARE(f.stack.top()->objectName(), screen);
    }
};

// As the test class lives in this source file, its .moc has to be included after it.
QTEST_MAIN(TestSalleScreens)
#include "tst_salle_screens.moc"

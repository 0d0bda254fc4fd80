/*
 * Drives the coach list and the coach form through real clicks and key presses, against an
 * in-process club that answers their HTTP requests. Fixture signs in, hands the server's requests
 * to Club and puts a home screen at the bottom of the stack; ListFixture and FormFixture push the
 * screen under test on top of it. A test changes Club's fields to choose the replies, acts on the
 * widgets, waits, then reads notices, stack depth and the recorded requests. A depth of 1
 * therefore means that the tested screen has closed.
 */
#include "test_env.h"
#include "view/people/coach_form_screen.h"
#include "view/people/coachs_list_screen.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/picture_field.h"
#include "widgets/search_card.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Types as a user does; QTest only types ASCII keys, so other letters are
// entered as a paste would.
void typeText(QLineEdit *edit, const QString &text)
{
    // One letter outside ASCII sends the whole string through insert: in "  Léa Anne " the é is
    // 0xE9, so its spaces go in the same way and the form still has something to trim.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Company 1 is in all three company lists, so a test can wait for it whichever list was served.
// Company 2 is missing here and company 3 appears in AllCompanies alone, which lets a test tell
// which reply the form used.
const QByteArray OneCompany = R"([{"id":1,"nom":"Studio Nord"}])";
const QByteArray TwoCompanies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";
const QByteArray AllCompanies =
    R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"},{"id":3,"nom":"Studio Est"}])";
// The order and the spelling matter to the sort tests: dupont and Dupont tie once lower-cased, and
// the last coach has no first name. The replies are constant, so a reload always brings the rows
// back in this order.
const QByteArray NordCoaches =
    R"([{"id":7,"nom":"Martin","prenom":"Léa","email":"lea@nord.be","typeuser":"Coach"},
        {"id":8,"nom":"dupont","prenom":"anne","email":"anne@nord.be","typeuser":"Coach"},
        {"id":9,"nom":"Dupont","email":"marc@nord.be","typeuser":"Coach"}])";
// Shares Léa with the Nord list but ends with another coach, so the rows show whether the request
// carried a company filter.
const QByteArray EveryCoach =
    R"([{"id":7,"nom":"Martin","prenom":"Léa","email":"lea@nord.be","typeuser":"Coach"},
        {"id":12,"nom":"Sudiste","prenom":"Paul","email":"paul@sud.be","typeuser":"Coach"}])";
// A coach as the server holds him, with every field the form shows.
const QByteArray Lea =
    R"({"id":7,"nom":"Martin","prenom":"Léa","email":"lea@nord.be","gsm":"0470 11 22 33",
        "telephone":"02 123 45 67","numeroTva":"BE0123456789","adresse":"Rue Haute 1\nBoîte 2",
        "codePostal":"1000","localite":"Bruxelles","pays":"Belgique","color":"#112233","colorFont":"#FFFFFF",
        "iban":"BE68539007547034","bic":"GEBABEBB","banqueNom":"BNP","raisonSociale":"Léa Fit SRL",
        "emailPromoOk":true,"typeuser":"Coach","insleep":false,"backcolor":"#1E88E5","fontcolor":"#FFFFFF",
        "codeJournal":"VEN","nombrePlanAchete":3})";

// The club as the server sees it: who asked what, and what it answers.
struct Club
{
    QByteArray mine = OneCompany;
    int allCompaniesStatus = 200;
    int coachSocietesStatus = 200;
    // The links of whichever coach is asked about: the id in the path is not looked at. Accepted
    // link requests change this list, and tests for a new coach empty it first.
    QList<int> coachSocietes{1};
    QMap<int, int> linkStatus; // company id -> status of its link request
    int deleteStatus = 204;
    int updateStatus = 200;
    int uploadStatus = 204;
    int avatarDeleteStatus = 204;
    QByteArray avatar; // the stored picture of coach 7, none when empty

    // The order of the tests is part of the logic. "/societes/mine" also contains "/societes/", so
    // the exact targets come first. The avatar and link rules must stand above the last DELETE
    // rule, because "/users/7/avatar" and "/users/7/societes/1" start with "/users/" too and would
    // otherwise be answered as the deletion of a coach.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray t = r.target;
        if (t == "/societes/mine") return FakeResponse::json(200, mine);
        if (t == "/societes")
            return allCompaniesStatus == 200 ? FakeResponse::json(200, AllCompanies)
                                             : FakeResponse::json(allCompaniesStatus, R"({"message":"non"})");
        if (t == "/users?typeuser=Coach&societeId=1") return FakeResponse::json(200, NordCoaches);
        if (t == "/users?typeuser=Coach&societeId=2") return FakeResponse::json(200, "[]");
        if (t == "/users?typeuser=Coach") return FakeResponse::json(200, EveryCoach);
        // The stored picture is read here but not changed: an accepted upload or deletion leaves
        // avatar as the test set it, so a later GET would still return it.
        if (t.endsWith("/avatar")) {
            if (r.method == "GET")
                return avatar.isEmpty() ? FakeResponse::json(404, "{}")
                                        : FakeResponse::raw(200, "image/png", avatar);
            if (r.method == "DELETE")
                return FakeResponse::json(avatarDeleteStatus,
                                          avatarDeleteStatus == 204 ? "" : R"({"message":"verrouillé"})");
            return FakeResponse::json(uploadStatus,
                                      uploadStatus == 204 ? "" : R"({"message":"Image trop grande"})");
        }
        if (t.startsWith("/users/") && t.endsWith("/societes")) {
            if (coachSocietesStatus != 200) return FakeResponse::json(coachSocietesStatus, "{}");
            // A body longer than its opening bracket already holds an entry and needs a comma.
            // With links 1 and 3 the result is [{"id":1,"nom":"S1"},{"id":3,"nom":"S3"}], and with
            // none it is [].
            QByteArray body = "[";
            for (int id : coachSocietes)
                body += (body.size() > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id) +
                        R"(,"nom":"S)" + QByteArray::number(id) + "\"}";
            return FakeResponse::json(200, body + "]");
        }
        if (t.contains("/societes/")) {
            // The company id is the last path segment: "/users/20/societes/3" gives 3. A company
            // without an entry in linkStatus is accepted with 204, and a refused request leaves
            // coachSocietes as it was.
            const int id = t.mid(t.lastIndexOf('/') + 1).toInt();
            const int status = linkStatus.value(id, 204);
            if (status == 204) {
                if (r.method == "POST")
                    coachSocietes << id;
                else
                    coachSocietes.removeAll(id);
            }
            return FakeResponse::json(status, status == 204 ? "" : "{}");
        }
        // Echoes the coach that was sent, without the password and with id 20. The form can learn
        // that id from this reply alone, which is why the requests that follow a creation go to
        // "/users/20/...".
        if (r.method == "POST" && t == "/users") {
            QJsonObject created = QJsonDocument::fromJson(r.body).object();
            created.remove(QStringLiteral("motDePasse"));
            created[QStringLiteral("id")] = 20;
            return FakeResponse::json(201, QJsonDocument(created).toJson(QJsonDocument::Compact));
        }
        if (r.method == "PUT" && t == "/users/7")
            return updateStatus == 200 ? FakeResponse::json(200, r.body)
                                       : FakeResponse::json(updateStatus, "{}");
        // Accepting a deletion does not shorten the coach lists above, so a reload after it shows
        // the same coaches again.
        if (r.method == "DELETE" && t.startsWith("/users/"))
            return FakeResponse::json(deleteStatus,
                                      deleteStatus == 204 ? "" : R"({"message":"a des factures"})");
        // A request that no rule foresees gets a 404 instead of leaving the screen waiting for a
        // reply.
        return FakeResponse::json(404, "{}");
    }
};

// Members are destroyed in reverse order: the stack goes first, while the club and the server its
// screens talk to still exist. The handler keeps a pointer to this object, so a fixture must stay
// where it was built and not be copied or moved.
struct Fixture
{
    TestEnv env;
    Club club;
    NavigationStack stack;

    Fixture()
    {
        env.signIn(1, QStringLiteral("Admin"));
        // The club is consulted at the moment a request is answered. That lets a test change its
        // fields after the screen has been pushed, as long as it does so before waiting for the
        // reply.
        env.server->setHandler([this](const RecordedRequest &r) { return club.answer(r); });
        stack.resize(1100, 900);
        // This screen stays underneath, so closing the tested one brings the depth back to 1.
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The stack's own show takes a screen and hides the one inherited from QWidget, so the
        // call has to be qualified. Without a visible window the isVisible checks would fail for
        // every child widget.
        stack.QWidget::show();
    }
    QString notice() const { return stack.notices()->currentText(); }
    // Every notice asked for, in order.
    QStringList notices() const { return stack.notices()->history(); }
    // Gives bare targets such as "/users/7", without the method, unlike changes() and the server's
    // targets(), which put the method in front.
    QList<QByteArray> sent(const QByteArray &method) const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method) out << r.target;
        return out;
    }
    // Later matches overwrite earlier ones, so the last body wins. The result is an empty object
    // when nothing matched; a check that a key is absent also passes then, so pair it with a check
    // on a value that must be there.
    QJsonObject lastBody(const QByteArray &method, const QByteArray &target) const
    {
        QJsonObject body;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method && r.target == target) body = QJsonDocument::fromJson(r.body).object();
        return body;
    }
    // Requests that change something, in the order they reached the server.
    QList<QByteArray> changes() const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method != "GET") out << r.method + ' ' + r.target;
        return out;
    }
};

struct ListFixture : Fixture
{
    CoachsListScreen *list = nullptr;

    // The user's companies are set before the list exists, because the list picks its first
    // request from them.
    explicit ListFixture(const QByteArray &mine)
    {
        club.mine = mine;
        list = new CoachsListScreen();
        stack.push(list);
    }
    ListModel<UserDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    // Reads the visible rows in display order, after search and sort. A missing first name gives "
    // Dupont", which trimming turns into "Dupont".
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r) {
            const UserDto &u = model()->rowAt(r);
            out << (u.prenom.value_or(QString()) + u' ' + u.nom).trimmed();
        }
        return out;
    }
    // Gives whether the rows came: a QTRY here would end only this helper, and the
    // test would go on with a list that is not there.
    bool waitForRows()
    {
        // The condition is tested before any waiting, so this returns at once if the model already
        // holds rows, and gives false when the time runs out. Callers wrap it in QVERIFY to stop
        // the test itself.
        return QTest::qWaitFor([this] { return model()->state() == ListModelBase::State::Rows; });
    }
    // Finds the section by its title, so the test survives a change of column order. The point
    // lies 10 pixels inside the section's left edge, in viewport coordinates, which already take
    // horizontal scrolling into account.
    void clickHeader(const QString &title)
    {
        QHeaderView *header = table()->view()->horizontalHeader();
        const int column = model()->columnOf(title);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    // Item views receive the mouse on their viewport, so the click is sent there and not to the
    // view. The row is a visible position, not a coach id.
    void clickAction(int row, const char *name)
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
};

struct FormFixture : Fixture
{
    CoachFormScreen *form = nullptr;

    // No coach opens the form for a new one; a JSON text opens it for editing, going through the
    // same UserDto::fromJson parsing as a DTO. The form is pushed at once, so replies that differ
    // from the defaults must be set up directly after construction.
    explicit FormFixture(std::optional<QByteArray> coach)
    {
        std::optional<UserDto> dto;
        if (coach) dto = UserDto::fromJson(Json::parse(coach->toStdString()));
        form = new CoachFormScreen(dto);
        stack.push(form);
    }
    // Looks up by type as well as by name, so a wrong type gives null just as a missing field
    // does. Without a template argument it looks for a QLineEdit.
    template <typename T = QLineEdit> T *field(const char *key) const
    {
        return form->findChild<T *>(QStringLiteral("coachForm.") + QString::fromLatin1(key));
    }
    QCheckBox *societe(int id) const
    {
        return form->findChild<QCheckBox *>(QStringLiteral("coachForm.societe.%1").arg(id));
    }
    // Company 1 serves as the sign that the boxes are there, since it is in each company list the
    // club can serve. Before that, societe() gives null and must not be followed.
    bool waitForSocietes()
    {
        return QTest::qWaitFor([this] { return societe(1) && societe(1)->isVisible(); });
    }
    // Clicks on the box itself, as a user does.
    static void tick(QCheckBox *box)
    {
        // The style computes the indicator's place from the option, so initFrom has to copy the
        // box's geometry and state first; an option left blank has no rectangle to work from.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    void retype(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        typeText(edit, text);
    }
    QColor previewPixel() const
    {
        auto *preview = field<QLabel>("preview");
        // Takes a pixel near the left edge at half height, to read the background colour and not
        // the letters of the sample text.
        return preview->grab().toImage().pixelColor(4, preview->height() / 2);
    }
};

using LinkStatus = QMap<int, int>;

// The requests whose target holds `part`.
QList<QByteArray> matching(const QList<QByteArray> &targets, const QByteArray &part)
{
    // The server's targets include the method, as in "GET /users?typeuser=Coach", so `part` may
    // sit anywhere in the string. Order and duplicates are kept, which lets callers compare the
    // exact number of requests.
    QList<QByteArray> out;
    for (const QByteArray &t : targets)
        if (t.contains(part)) out << t;
    return out;
}

} // namespace

// Each test builds its own fixture, so replies changed in one test or data row cannot reach the
// next.
class TestCoachScreens : public QObject
{
    Q_OBJECT
private slots:
    void listFollowsTheUsersCompanies_data()
    {
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<bool>("choiceShown");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one company: its coaches, no choice")
            << OneCompany << false << QByteArray("GET /users?typeuser=Coach&societeId=1")
            << QStringList{"Léa Martin", "anne dupont", "Dupont"};
        QTest::newRow("no company: every coach")
            << QByteArray("[]") << false << QByteArray("GET /users?typeuser=Coach")
            << QStringList{"Léa Martin", "Paul Sudiste"};
        QTest::newRow("two companies: the first, chosen from a list")
            << TwoCompanies << true << QByteArray("GET /users?typeuser=Coach&societeId=1")
            << QStringList{"Léa Martin", "anne dupont", "Dupont"};
    }
    void listFollowsTheUsersCompanies()
    {
        QFETCH(QByteArray, mine);
        QFETCH(bool, choiceShown);
        QFETCH(QByteArray, request);
        QFETCH(QStringList, rows);
        ListFixture f(mine);
        QVERIFY(f.waitForRows());
        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.list->scopeChoice()->isVisible(), choiceShown);
        const QList<QByteArray> gets = matching(f.env.server->targets(), "/users");
        // Comparing the full list also proves that the coaches were loaded once, with no
        // unfiltered request before the chosen company was known.
        QCOMPARE(gets, QList<QByteArray>{request});
        QCOMPARE(f.list->title(), QStringLiteral("Coachs"));
    }

    void choosingAnotherCompanyReloads()
    {
        ListFixture f(TwoCompanies);
        QVERIFY(f.waitForRows());
        // Setting the index moves the selection, and the signal a user's choice would give is then
        // emitted by hand. Index 1 is Studio Sud, id 2, for which the club has an empty list, so
        // the model ends up Empty.
        f.list->scopeChoice()->setCurrentIndex(1);
        emit f.list->scopeChoice()->activated(1);
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Empty);
        QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucun coach"));
    }

    void searchAndSort()
    {
        ListFixture f(OneCompany);
        QVERIFY(f.waitForRows());
        QLineEdit *search = f.list->searchCard()->field();
        // Spaces around the text and its case must not count: both dupont and Dupont match.
        QTest::keyClicks(search, QStringLiteral("  DUPONT "));
        QCOMPARE(f.rows(), (QStringList{"anne dupont", "Dupont"}));
        search->clear();
        QTest::keyClicks(search, QStringLiteral("lea@"));
        QCOMPARE(f.rows(), QStringList{"Léa Martin"});
        search->clear();
        // All three coaches have the user type Coach, yet none may match: the search must leave
        // that field out.
        QTest::keyClicks(search, QStringLiteral("coach"));
        QCOMPARE(f.model()->visibleCount(), 0);
        QCOMPARE(f.model()->state(), ListModelBase::State::Empty);
        f.list->searchCard()->reset();

        // Lower-cased names: dupont and Dupont tie; descending shows the ascending order backwards.
        f.clickHeader(QStringLiteral("Nom"));
        QCOMPARE(f.rows(), (QStringList{"anne dupont", "Dupont", "Léa Martin"}));
        f.clickHeader(QStringLiteral("Nom"));
        // The tie shows how descending works. Ascending keeps the server's order, anne (id 8)
        // before the other Dupont (id 9); reversing that whole order puts id 9 first, while a
        // separate stable descending sort would have kept id 8 first.
        QCOMPARE(f.rows(), (QStringList{"Léa Martin", "Dupont", "anne dupont"}));
        // A coach without first name sorts as an empty one.
        f.clickHeader(QStringLiteral("Prénom"));
        QCOMPARE(f.rows(), (QStringList{"Dupont", "anne dupont", "Léa Martin"}));

        // The sort stays across a reload.
        QTest::keyClick(f.table()->view(), Qt::Key_F5);
        QVERIFY(f.waitForRows());
        // The server sends Martin, dupont, Dupont again, so this order can only come from sorting
        // once more by first name.
        QCOMPARE(f.rows(), (QStringList{"Dupont", "anne dupont", "Léa Martin"}));
    }

    void removeAfterConfirmation()
    {
        ListFixture f(OneCompany);
        QVERIFY(f.waitForRows());
        f.clickAction(0, "delete");
        QPushButton *ok = nullptr;
        // The dialog may appear some time after the click, so the assignment is repeated until a
        // button is found. The extra parentheses mark it as an intended assignment within the
        // condition.
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer Martin ?")), qPrintable(texts.join('|')));
        QCOMPARE(ok->text(), QStringLiteral("Supprimer"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("Coach supprimé"));
        QCOMPARE(f.sent("DELETE"), QList<QByteArray>{"/users/7"});
        // The club still serves its three fixed coaches, so the reload fills the table again and
        // the second half can use row 1.
        QVERIFY(f.waitForRows());

        // A refusal says so and leaves the rows.
        f.club.deleteStatus = 409;
        f.clickAction(1, "delete");
        QTRY_VERIFY((ok = f.stack.findChild<QPushButton *>(QStringLiteral("confirmDialog.confirm"))));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The notice carries the status code; the message in the server's reply is not part of it.
        QTRY_COMPARE(f.notice(), QStringLiteral("Suppression échouée (409)"));
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.model()->visibleCount(), 3);
    }

    void theListReloadsWhenTheFormCloses()
    {
        ListFixture f(OneCompany);
        QVERIFY(f.waitForRows());
        // A click on the name opens the coach.
        const QRect cell =
            f.table()->view()->visualRect(f.model()->index(0, f.model()->columnOf(QStringLiteral("Nom"))));
        QTest::mouseClick(f.table()->view()->viewport(), Qt::LeftButton, {}, cell.center());
        CoachFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<CoachFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Modifier coach"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("coachForm.email"))->text(),
                 QStringLiteral("lea@nord.be"));
        // Forgets the list's first load, so that the request found below can only be the reload.
        f.env.server->clearRequests();
        // Left without saving: the list reloads all the same.
        form->finish();
        // The question mark keeps the form's own requests, such as those under "/users/7/", out of
        // the match.
        QTRY_COMPARE(matching(f.env.server->targets(), "/users?"),
                     QList<QByteArray>{"GET /users?typeuser=Coach&societeId=1"});

        f.list->findChild<QAction *>(QStringLiteral("coachs.add"))->trigger();
        QTRY_VERIFY((form = qobject_cast<CoachFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Nouveau coach"));
    }

    // The expected values are written as AARRGGBB. Six digits get an opaque alpha, so 1e88e5
    // becomes FF1E88E5, while eight digits are taken as they stand, with 80 as the alpha.
    void readCalendarColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("argb");
        QTest::newRow("six digits, opaque") << "1e88e5" << true << 0xFF1E88E5u;
        QTest::newRow("with #") << "#1E88E5" << true << 0xFF1E88E5u;
        QTest::newRow("eight digits carry alpha") << "#801e88e5" << true << 0x801E88E5u;
        QTest::newRow("every # goes") << "1e#88#e5" << true << 0xFF1E88E5u;
        // 0x000FFFFF is the number spelt by FF followed by fff. Its alpha byte is therefore 0,
        // whereas a short form would have given opaque white, 0xFFFFFFFF.
        QTest::newRow("three digits are no short form") << "fff" << true << 0x000FFFFFu;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("a lone #") << "#" << false << 0u;
        QTest::newRow("not hexadecimal") << "xyz" << false << 0u;
        QTest::newRow("0x prefix") << "0x1e88e5" << false << 0u;
        // Without the # these are 18 hexadecimal digits starting with 1, which need 69 bits and so
        // do not fit in a 64-bit number.
        QTest::newRow("too long for a number") << "#1234567890abcdef00" << false << 0u;
    }
    void readCalendarColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        const std::optional<QColor> c = CoachFormScreen::readCalendarColor(text);
        QCOMPARE(c.has_value(), valid);
        // rgba() includes the alpha, so a colour with the right red, green and blue but the wrong
        // opacity fails. The argb column means nothing for rows that are not valid.
        if (valid) QCOMPARE(c->rgba(), QRgb(argb));
    }

    void typedCalendarColoursShowInThePreview()
    {
        FormFixture f(std::nullopt);
        auto *preview = f.field<QLabel>("preview");
        QCOMPARE(preview->text(), QStringLiteral("Aperçu texte"));
        QVERIFY(!preview->isVisible());
        auto *back = f.field<QLineEdit>("backcolor.text");
        QTest::keyClicks(back, QStringLiteral("1e88e5"));
        QTRY_VERIFY(preview->isVisible());
        QCOMPARE(f.previewPixel(), QColor(0x1e, 0x88, 0xe5));
        QCOMPARE(f.field<ColorField>("backcolor")->pickerButton()->toolTip(), QStringLiteral("Sélecteur"));

        // The preview is checked without waiting: it has to follow the text within the key event
        // itself. An unreadable colour counts as none.
        f.retype(back, QStringLiteral("xyz"));
        QVERIFY(!preview->isVisible());

        // A text colour alone shows it on the theme's surface.
        QTest::keyClicks(f.field<QLineEdit>("fontcolor.text"), QStringLiteral("#FF0000"));
        QVERIFY(preview->isVisible());
        // The background field still holds "xyz", so there is no colour to fill with and the
        // preview shows the form's window colour.
        QCOMPARE(f.previewPixel(), f.form->palette().color(QPalette::Window));
    }

    void pickersStartOnTheirDefaultAndWriteUpperCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::newRow("background") << "backcolor"
                                    << "Couleur de fond (coach)"
                                    << "#2196F3";
        QTest::newRow("text") << "fontcolor"
                              << "Couleur texte (coach)"
                              << "#FFFFFF";
    }
    void pickersStartOnTheirDefaultAndWriteUpperCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, start);
        FormFixture f(std::nullopt);
        // The key comes from the data row as a QString, while field() takes a plain character
        // string, so the lookup is spelt out here.
        auto *field = f.form->findChild<ColorField *>(QStringLiteral("coachForm.") + key);
        QCOMPARE(field->pickerButton()->toolTip(), QStringLiteral("Sélecteur"));
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = f.stack.findChild<QWidget *>(QStringLiteral("colorPicker"))) &&
                    dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), title);
        auto *hex = dialog->findChild<QLineEdit *>(QStringLiteral("colorPicker.hex"));
        // The colour field is empty, so the dialog must open on the default of this particular
        // field, blue for the background and white for the text.
        QCOMPARE(hex->text(), start);
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("1e88e5"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("colorPicker.ok")), Qt::LeftButton);
        // Six lower-case digits without # were typed; the field must receive them in the stored
        // form, with # and in upper case.
        QTRY_COMPARE(field->text(), QStringLiteral("#1E88E5"));
        QVERIFY(f.field<QLabel>("preview")->isVisible());
    }

    // The coach starts linked to company 1 alone. A click on 1 therefore removes a link, and a
    // click on 2 or 3 adds one; the coach's own PUT comes before any of them.
    void companyLinksFollowTheTicks_data()
    {
        QTest::addColumn<QList<int>>("toggle");
        QTest::addColumn<LinkStatus>("linkStatus");
        QTest::addColumn<QList<QByteArray>>("changes");
        QTest::addColumn<QString>("failure");
        const QByteArray put = "PUT /users/7";
        QTest::newRow("ticking a second company adds that link")
            << QList<int>{2} << LinkStatus{} << QList<QByteArray>{put, "POST /users/7/societes/2"}
            << QString();
        QTest::newRow("unticking removes that link")
            << QList<int>{1} << LinkStatus{} << QList<QByteArray>{put, "DELETE /users/7/societes/1"}
            << QString();
        // Company 1 is clicked first but its DELETE comes last. The two additions keep the order
        // of the clicks, 3 before 2, and not the order of the ids.
        QTest::newRow("additions before removals")
            << QList<int>{1, 3, 2} << LinkStatus{}
            << QList<QByteArray>{put, "POST /users/7/societes/3", "POST /users/7/societes/2",
                                 "DELETE /users/7/societes/1"}
            << QString();
        // Company 3 is refused, so neither the POST for 2 nor the DELETE for 1 is sent. The PUT
        // had already gone through and is not undone.
        QTest::newRow("the first refusal stops the save")
            << QList<int>{1, 3, 2} << LinkStatus{{3, 500}}
            << QList<QByteArray>{put, "POST /users/7/societes/3"}
            << QStringLiteral("Erreur: Lien échoué (500)");
        QTest::newRow("nothing changed, no link request")
            << QList<int>{} << LinkStatus{} << QList<QByteArray>{put} << QString();
    }
    void companyLinksFollowTheTicks()
    {
        QFETCH(QList<int>, toggle);
        // The LinkStatus alias is needed because the preprocessor would split QMap<int, int> at
        // its comma and give the macro one argument too many.
        QFETCH(LinkStatus, linkStatus);
        QFETCH(QList<QByteArray>, changes);
        QFETCH(QString, failure);
        FormFixture f(Lea);
        f.club.linkStatus = linkStatus;
        QVERIFY(f.waitForSocietes());
        QVERIFY(f.societe(1)->isChecked());
        QVERIFY(!f.societe(2)->isChecked());
        QCOMPARE(f.societe(3)->text(), QStringLiteral("Studio Est"));
        for (int id : toggle)
            FormFixture::tick(f.societe(id));
        f.form->saveAction()->trigger();
        if (failure.isEmpty()) {
            QTRY_COMPARE(f.stack.depth(), 1);
        } else {
            QTRY_COMPARE(f.notices(), QStringList{failure});
            QCOMPARE(f.stack.top(), f.form);
            // The form has to stay usable after a refusal, so that the user can save again.
            QVERIFY(f.form->saveAction()->isEnabled());
        }
        QCOMPARE(f.changes(), changes);
    }

    void everyCompanyOfferedFailsBackToTheUsersOwn()
    {
        FormFixture f(Lea);
        f.club.allCompaniesStatus = 403;
        f.club.mine = TwoCompanies;
        // Waits for company 2 because the refused request for all companies must first be followed
        // by the one for the user's own. Company 3 exists in the full list alone, so its absence
        // confirms which list was used.
        QTRY_VERIFY(f.societe(2) && f.societe(2)->isVisible());
        QVERIFY(!f.societe(3));
        QVERIFY(f.env.server->targets().contains("GET /societes/mine"));
    }

    void unreadableCoachCompaniesAreLeftAlone()
    {
        FormFixture f(Lea);
        f.club.coachSocietesStatus = 500;
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Erreur chargement sociétés: Erreur 500")});
        // Without the coach's links no tick is offered, and saving leaves them be.
        QVERIFY(!f.field<QWidget>("societes")->isVisible());
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        // The links are unknown here, so a DELETE or POST could damage them; the coach's own
        // fields are still saved.
        QCOMPARE(f.changes(), QList<QByteArray>{"PUT /users/7"});
    }

    void editingSendsTheWholeCoachWithoutPassword()
    {
        FormFixture f(Lea);
        QVERIFY(f.waitForSocietes());
        QCOMPARE(f.field("nom")->text(), QStringLiteral("Martin"));
        QCOMPARE(f.field("gsm")->text(), QStringLiteral("0470 11 22 33"));
        QCOMPARE(f.field<QPlainTextEdit>("adresse")->toPlainText(), QStringLiteral("Rue Haute 1\nBoîte 2"));
        QCOMPARE(f.field("codeJournal")->text(), QStringLiteral("VEN"));
        QVERIFY(f.field<ToggleSwitch>("emailPromoOk")->isChecked());
        QVERIFY(f.field<QLabel>("preview")->isVisible());
        // No password field for an existing coach.
        QVERIFY(!f.field("motDePasse"));

        f.retype(f.field("prenom"), QStringLiteral("  Léa Anne "));
        // A field holding nothing but spaces counts as empty, and its key is then left out of the
        // body altogether instead of being sent as "".
        f.retype(f.field("pays"), QStringLiteral("   "));
        QTest::mouseClick(f.field<ToggleSwitch>("insleep"), Qt::LeftButton);
        // Return in a line edit saves, just as the save action does in the other tests.
        QTest::keyClick(f.field("nom"), Qt::Key_Return);
        QTRY_COMPARE(f.stack.depth(), 1);
        const QJsonObject body = f.lastBody("PUT", "/users/7");
        QCOMPARE(body.value("typeuser").toString(), QStringLiteral("Coach"));
        QVERIFY(!body.contains("motDePasse"));
        QCOMPARE(body.value("id").toInt(), 7);
        QCOMPARE(body.value("prenom").toString(), QStringLiteral("Léa Anne"));
        QVERIFY(!body.contains("pays"));
        QCOMPARE(body.value("insleep").toBool(), true);
        QCOMPARE(body.value("emailPromoOk").toBool(), true);
        // Nobody touched the colour, the address or the company name in this test: the PUT has to
        // carry fields the user left alone as well.
        QCOMPARE(body.value("backcolor").toString(), QStringLiteral("#1E88E5"));
        QCOMPARE(body.value("adresse").toString(), QStringLiteral("Rue Haute 1\nBoîte 2"));
        QCOMPARE(body.value("raisonSociale").toString(), QStringLiteral("Léa Fit SRL"));
        // The coach was loaded with a value of 3 for this key, but the form does not send it back.
        QVERIFY(!body.contains("nombrePlanAchete"));
    }

    void aFailedUpdateStaysOpen()
    {
        FormFixture f(Lea);
        f.club.updateStatus = 500;
        QVERIFY(f.waitForSocietes());
        f.form->saveAction()->trigger();
        // The history holds this one notice, so a failed update is reported once and no success
        // message comes with it.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Erreur: Mise à jour échouée (500)")});
        QCOMPARE(f.stack.top(), f.form);
        QVERIFY(f.form->saveAction()->isEnabled());
    }

    void newCoachPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left blank") << QString() << false << QString();
        QTest::newRow("spaces only") << "   " << false << QString();
        QTest::newRow("trimmed") << "  secret123 " << true << "secret123";
    }
    void newCoachPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, expected);
        FormFixture f(std::nullopt);
        // A coach who does not exist yet has no links, so the club's default link to company 1 is
        // taken away.
        f.club.coachSocietes = {};
        QVERIFY(f.waitForSocietes());
        QCOMPARE(f.form->title(), QStringLiteral("Nouveau coach"));
        QTest::keyClicks(f.field("nom"), QStringLiteral(" Neuf "));
        QTest::keyClicks(f.field("email"), QStringLiteral("neuf@nord.be"));
        QTest::keyClicks(f.field("motDePasse"), typed);
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        const QJsonObject body = f.lastBody("POST", "/users");
        // A blank password must leave the key out, since an empty value would still be sent as a
        // password.
        QCOMPARE(body.contains("motDePasse"), sent);
        if (sent) QCOMPARE(body.value("motDePasse").toString(), expected);
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Neuf"));
        QCOMPARE(body.value("typeuser").toString(), QStringLiteral("Coach"));
        // The default of true makes a missing key fail the check: the switch must be sent
        // explicitly, as false.
        QCOMPARE(body.value("emailPromoOk").toBool(true), false);
        // The server assigns the id, so the form must not propose one.
        QVERIFY(!body.contains("id"));
        QVERIFY(!body.contains("prenom"));
    }

    void newCoachIsLinkedThenGetsHisPicture()
    {
        FormFixture f(std::nullopt);
        f.club.coachSocietes = {};
        f.club.uploadStatus = 400;
        QVERIFY(f.waitForSocietes());
        QTest::keyClicks(f.field("nom"), QStringLiteral("Neuf"));
        QTest::keyClicks(f.field("email"), QStringLiteral("neuf@nord.be"));
        FormFixture::tick(f.societe(3));
        FormFixture::tick(f.societe(1));
        // One byte above the limit, the smallest size that sets off the warning.
        const QByteArray big(PictureField::ServerLimit + 1, 'x');
        f.env.fakes.images->answer = big;
        QTest::mouseClick(f.field<QPushButton>("avatar.choose"), Qt::LeftButton);
        const QString tooBig = QStringLiteral("Fichier volumineux (>5MB). Il sera rejeté par le serveur.");
        // The warning does not block: the oversized picture stays chosen and is sent with the
        // save.
        QTRY_COMPARE(f.notices(), QStringList{tooBig});
        f.form->saveAction()->trigger();
        // The picture was refused: said so, and the coach is saved all the same.
        // (Five megabytes go up slowly under the sanitizers.)
        QTRY_COMPARE_WITH_TIMEOUT(f.stack.depth(), 1, 30000);
        // Unlike a refused deletion of a coach, a refused upload shows the message from the
        // server's reply.
        QCOMPARE(f.notices(),
                 (QStringList{tooBig, QStringLiteral("Échec upload avatar: Image trop grande")}));
        // The coach must be created first, because the links and the picture need his id, 20. The
        // links follow the order of the ticks, 3 then 1, and the picture comes last.
        QCOMPARE(f.changes(), (QList<QByteArray>{"POST /users", "POST /users/20/societes/3",
                                                 "POST /users/20/societes/1", "POST /users/20/avatar"}));
        // The body is searched, not compared, so the upload may wrap other content around the
        // picture. The comparison above has already shown that this request was sent.
        for (const RecordedRequest &r : f.env.server->requests())
            if (r.target == "/users/20/avatar") QVERIFY(r.body.contains(big));
    }

    void removingAPicture()
    {
        // Not saved yet: the picked picture simply goes.
        {
            // The inner block ends this fixture, with its server and window, before the second one
            // is built.
            FormFixture f(std::nullopt);
            f.env.fakes.images->answer = QByteArray("png");
            QVERIFY(f.waitForSocietes());
            QTest::mouseClick(f.field<QPushButton>("avatar.choose"), Qt::LeftButton);
            QTRY_VERIFY(f.field<QPushButton>("avatar.remove")->isVisible());
            QTest::mouseClick(f.field<QPushButton>("avatar.remove"), Qt::LeftButton);
            QTRY_VERIFY(!f.field<PictureField>("avatar")->hasPicture());
            QVERIFY(f.sent("DELETE").isEmpty());
        }
        // Saved: the server's picture is deleted first; a refusal keeps it.
        FormFixture f(Lea);
        f.club.avatar = "stored";
        f.club.avatarDeleteStatus = 500;
        auto *picture = f.field<PictureField>("avatar");
        // The picture arrives with its own request, so removal can be tried only once it has been
        // loaded.
        QTRY_VERIFY(picture->hasPicture());
        QTest::mouseClick(f.field<QPushButton>("avatar.remove"), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral(
                                      "Échec suppression avatar: Suppression avatar échouée (500)")});
        QVERIFY(picture->hasPicture());
        f.club.avatarDeleteStatus = 204;
        QTest::mouseClick(f.field<QPushButton>("avatar.remove"), Qt::LeftButton);
        QTRY_VERIFY(!picture->hasPicture());
        // Both attempts reach the server: the refused one and the one accepted after the status
        // was changed.
        QCOMPARE(f.sent("DELETE"), (QList<QByteArray>{"/users/7/avatar", "/users/7/avatar"}));
        // A picture only loaded is not sent again on save.
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
        QVERIFY(!f.changes().contains("POST /users/7/avatar"));
    }

    // Each row leaves one required field blank and fills the other, so the error can be tied to
    // the field named by key.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("key");
        QTest::newRow("blank name") << "   "
                                    << "x@y.be"
                                    << "nom";
        QTest::newRow("blank e-mail") << "Neuf"
                                      << "  "
                                      << "email";
    }
    void requiredFields()
    {
        QFETCH(QString, nom);
        QFETCH(QString, email);
        QFETCH(QString, key);
        FormFixture f(Lea);
        QVERIFY(f.waitForSocietes());
        f.retype(f.field("nom"), nom);
        f.retype(f.field("email"), email);
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.form->fieldError(key), QStringLiteral("Requis"));
        QCOMPARE(f.stack.top(), f.form);
        // The check happens before anything is sent: not even the coach's PUT may have gone out.
        QVERIFY(f.changes().isEmpty());
        // No e-mail format check for a coach.
        f.retype(f.field("nom"), QStringLiteral("Neuf"));
        // The first save was stopped by a blank field, so both are filled again. The form must
        // then close even though this text has no @.
        f.retype(f.field("email"), QStringLiteral("pas-une-adresse"));
        f.form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.depth(), 1);
    }
};

// Provides the main function, with the application object the widgets need. The generated moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestCoachScreens)
#include "tst_coach_screens.moc"

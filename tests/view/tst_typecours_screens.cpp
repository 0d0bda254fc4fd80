/*
 * Drives the course type list and form with simulated mouse and key events against a fake server,
 * then checks what the user sees and which requests went out. ListFixture ties the parts together:
 * it signs in, routes requests to Studio::answer and pushes the list on a navigation stack. Tests
 * change the Studio status fields between steps to turn the next answer into a refusal. Replies
 * come in through the event loop, so a test waits for a model state, a notice or the top screen
 * before it reads results.
 */
#include "test_env.h"
#include "view/cours/typecours_form_screen.h"
#include "view/cours/typecours_list_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Companies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Studio Sud"}])";
// The three records cover three ways to get a company name: a flat "societeNom", a nested
// "Societe" and neither. The last one also has its company id as a string, which must still show
// as id:1.
const QByteArray NordTypes =
    R"([{"id":3,"nom":"yoga","societeId":1,"societeNom":"Studio Nord"},
        {"id":4,"nom":"Boxe","societeId":1,"Societe":{"nom":"Nord"}},
        {"id":5,"nom":"Pilates","societeId":"1"}])";

// The studio as the server sees it: who asked what, and what it answers.
struct Studio
{
    QList<QByteArray> deleted;
    int deleteStatus = 204;
    int createStatus = 201;
    int companiesStatus = 200;

    // The first matching test wins and an unknown target gets 404. The status fields are read at
    // each request, so a test can change them while the screen lives. The lists are constants: a
    // type that was deleted or created does not change what the next load returns.
    FakeResponse answer(const RecordedRequest &r)
    {
        if (r.target == "/societes/mine" || r.target == "/societes")
            return FakeResponse::json(companiesStatus, companiesStatus == 200 ? Companies : "{}");
        // Both targets give the same rows, so tests tell a filtered load from an unfiltered one by
        // the recorded target.
        if (r.method == "GET" && (r.target == "/typecours?societeId=1" || r.target == "/typecours"))
            return FakeResponse::json(200, NordTypes);
        if (r.target == "/typecours?societeId=2") return FakeResponse::json(200, "[]");
        if (r.method == "DELETE") {
            deleted << r.target;
            return FakeResponse::json(deleteStatus,
                                      deleteStatus == 204 ? "" : R"({"message":"lié à des cours"})");
        }
        if (r.method == "POST" && r.target == "/typecours")
            return createStatus == 201
                       ? FakeResponse::json(201, R"({"id":9,"nom":"Zumba","societeId":1})")
                       : FakeResponse::json(createStatus, R"({"message":"Ce type existe déjà"})");
        return FakeResponse::json(404, "{}");
    }
};

// Members are destroyed in reverse order: the stack goes first, while the studio and the server it
// talks to still exist.
struct ListFixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;
    TypeCoursListScreen *list = nullptr;

    explicit ListFixture(const QString &role)
    {
        env.signIn(5, role);
        // The handler keeps a pointer to this fixture, so the fixture must stay where it was
        // built. It is set before the list is created because the list loads without being asked.
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1100, 700);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // NavigationStack has its own show() for screens, which hides the one of QWidget; the
        // qualified call shows the window, without which the isVisible() checks would fail.
        stack.QWidget::show();
        list = new TypeCoursListScreen();
        stack.push(list);
    }
    ListModel<TypeCoursDto> *model() const { return list->model(); }
    DataTable *table() const { return list->table(); }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model()->visibleCount(); ++r)
            out << model()->rowAt(r).nom + " / " + model()->rowAt(r).societeDisplay();
        return out;
    }
    // Gives whether the rows came: a QTRY here would end only this helper, and the
    // test would go on with a list that is not there.
    bool waitForRows()
    {
        // Gives true at once when rows are already there, so it does not prove that a reload has
        // finished.
        return QTest::qWaitFor([this] { return model()->state() == ListModelBase::State::Rows; });
    }
    // How many requests reached a target holding `part`.
    int requestsFor(const QByteArray &part) const
    {
        const QList<QByteArray> targets = env.server->targets();
        return int(std::count_if(targets.begin(), targets.end(),
                                 [&](const QByteArray &t) { return t.contains(part); }));
    }
    QAction *titleAction(const char *name) const { return list->findChild<QAction *>(name); }
    QString notice() const { return stack.notices()->currentText(); }
    // Every notice asked for, in order.
    QStringList notices() const { return stack.notices()->history(); }
    void clickAction(int row, const char *name)
    {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {},
                          table()->actionRect(row, QString::fromLatin1(name)).center());
    }
    // Null until the dialog is open, which is why callers poll it with QTRY_VERIFY.
    QPushButton *confirmButton(const char *name) const
    {
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

} // namespace

// Qt Test runs the private slots in turn, each with its own fixture. The search text outlives a
// screen, so a test that types one resets it for those that follow.
class TestTypeCoursScreens : public QObject
{
    Q_OBJECT
private slots:
    void adminWithTwoCompaniesChoosesOne()
    {
        ListFixture f("Admin");
        QVERIFY(f.waitForRows());
        QVERIFY(f.list->scopeChoice()->isVisible());
        QCOMPARE(f.list->scopeChoice()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        // "Societe" wins over "societeNom"; a type without either shows its company id.
        QCOMPARE(f.rows(), (QStringList{"yoga / Studio Nord", "Boxe / Nord", "Pilates / id:1"}));
        QVERIFY(f.titleAction("typecours.add")->isVisible());

        f.list->scopeChoice()->setCurrentIndex(1);
        // The signal is emitted by hand to stand for the user's pick; company 2 then loads, and
        // its empty answer gives the Empty state.
        emit f.list->scopeChoice()->activated(1);
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Empty);
        QCOMPARE(f.table()->emptyText(), QStringLiteral("Aucun type de cours"));
        QVERIFY(f.env.server->targets().contains("GET /typecours?societeId=2"));
    }

    // The companies are part of the load: their failure is the list's, and
    // "Réessayer" reads them again before the types.
    void companiesThatFailedAreRetriedWithTheList()
    {
        ListFixture f("Admin");
        // Set after the push, yet in time: the test counts on no request being answered before
        // QTRY_COMPARE runs the event loop.
        f.studio.companiesStatus = 500;
        QTRY_COMPARE(f.model()->state(), ListModelBase::State::Error);
        QCOMPARE(f.model()->errorText(), QStringLiteral("Erreur: Erreur 500"));
        QVERIFY(!f.list->scopeChoice()->isVisible());
        // Without companies there is nothing to filter by, so the types are not asked for.
        QCOMPARE(f.requestsFor("/typecours"), 0);

        f.studio.companiesStatus = 200;
        QTest::mouseClick(f.list->findChild<QPushButton *>(QStringLiteral("typecours.table.error.retry")),
                          Qt::LeftButton);
        QVERIFY(f.waitForRows());
        QCOMPARE(f.list->scopeChoice()->currentText(), QStringLiteral("Studio Nord (id:1)"));
        QCOMPARE(f.requestsFor("/societes"), 2);
        QVERIFY(f.env.server->targets().contains("GET /typecours?societeId=1"));
    }

    void searchSortAndReload()
    {
        ListFixture f("Admin");
        QVERIFY(f.waitForRows());
        QLineEdit *search = f.list->searchCard()->field();
        // All three types belong to company 1, but one shows it as "id:1": the search looks at the
        // displayed company, not the stored id, and ignores case.
        QTest::keyClicks(search, QStringLiteral("ID:1"));
        QCOMPARE(f.rows(), QStringList{"Pilates / id:1"});
        search->clear();
        QTest::keyClicks(search, QStringLiteral("nord"));
        QCOMPARE(f.rows().size(), 2);
        f.list->searchCard()->reset();

        QHeaderView *header = f.table()->view()->horizontalHeader();
        const int nom = f.model()->columnOf(QStringLiteral("Nom"));
        // Ten pixels into the section keeps the click off its edge, where a header starts a
        // resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(nom) + 10, header->height() / 2));
        QCOMPARE(f.rows().first(), QStringLiteral("Boxe / Nord"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(nom) + 10, header->height() / 2));
        QCOMPARE(f.rows().first(), QStringLiteral("yoga / Studio Nord"));
        // A reload shows the server's order again.
        QTest::keyClick(f.table()->view(), Qt::Key_F5);
        QTRY_COMPARE(f.model()->sortColumn(), -1);
        QVERIFY(f.waitForRows());
        QCOMPARE(f.rows().first(), QStringLiteral("yoga / Studio Nord"));
        // The last row is what proves the order: sorted by descending name it would be Boxe, while
        // yoga comes first both ways.
        QCOMPARE(f.rows().last(), QStringLiteral("Pilates / id:1"));
    }

    void searchOutlivesTheScreen()
    {
        {
            // The block destroys the first fixture, so the text found below cannot come from a
            // widget still alive.
            ListFixture f("SuperAdmin");
            QVERIFY(f.waitForRows());
            QTest::keyClicks(f.list->searchCard()->field(), QStringLiteral("box"));
            QCOMPARE(f.rows(), QStringList{"Boxe / Nord"});
        }
        ListFixture again("SuperAdmin");
        QVERIFY(again.waitForRows());
        QCOMPARE(again.list->searchCard()->text(), QStringLiteral("box"));
        QCOMPARE(again.rows(), QStringList{"Boxe / Nord"});
        again.list->searchCard()->reset();
        QCOMPARE(again.rows().size(), 3);
        // A super-administrator sees every type: no company filter, no company choice.
        QVERIFY(again.env.server->targets().contains("GET /typecours"));
        QVERIFY(!again.list->scopeChoice()->isVisible());
    }

    void removeAfterConfirmation()
    {
        ListFixture f("Admin");
        QVERIFY(f.waitForRows());
        f.clickAction(0, "delete");
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = f.confirmButton("confirmDialog.confirm")));
        QStringList texts;
        for (QLabel *l : ok->window()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Supprimer \"yoga\" ?")), qPrintable(texts.join('|')));
        QCOMPARE(ok->text(), QStringLiteral("Supprimer"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(f.notice(), QStringLiteral("\"yoga\" supprimé"));
        QCOMPARE(f.studio.deleted, QList<QByteArray>{"/typecours/3"});
        QVERIFY(f.waitForRows());

        // A refused removal says why and leaves the rows.
        f.studio.deleteStatus = 409;
        f.table()->view()->setFocus();
        // The Delete key acts on the current row, here Boxe, so the view needs both the focus and
        // a current cell.
        f.table()->view()->setCurrentIndex(f.model()->index(1, 1));
        QTest::keyClick(f.table()->view(), Qt::Key_Delete);
        QTRY_VERIFY((ok = f.confirmButton("confirmDialog.confirm")));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The notice carries the status, not the message from the server's body, unlike a refused
        // creation.
        QTRY_COMPARE(f.notice(), QStringLiteral("Suppression échouée (409)"));
        QCOMPARE(f.model()->state(), ListModelBase::State::Rows);
        QCOMPARE(f.studio.deleted.size(), 2);
    }

    void coachOnlyReads()
    {
        ListFixture f("Coach");
        QVERIFY(f.waitForRows());
        QCOMPARE(f.rows().size(), 3);
        QVERIFY(!f.titleAction("typecours.add")->isVisible());
        QVERIFY(f.table()->actionRect(0, QStringLiteral("edit")).isEmpty());
        QVERIFY(f.table()->actionRect(0, QStringLiteral("delete")).isEmpty());
        QVERIFY(!f.list->scopeChoice()->isVisible());
    }

    void createFromTheList()
    {
        ListFixture f("Admin");
        QVERIFY(f.waitForRows());
        f.titleAction("typecours.add")->trigger();
        TypeCoursFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<TypeCoursFormScreen *>(f.stack.top())));
        QCOMPARE(form->title(), QStringLiteral("Nouveau type de cours"));
        auto *societe = form->findChild<ChoiceList *>(QStringLiteral("typecoursForm.societe"));
        QTRY_COMPARE(societe->currentText(), QStringLiteral("Studio Nord (id:1)"));

        // Blank name: the message under the field, nothing sent.
        auto *nom = form->findChild<QLineEdit *>(QStringLiteral("typecoursForm.nom"));
        QTest::keyClicks(nom, QStringLiteral("   "));
        form->saveAction()->trigger();
        QTRY_COMPARE(form->fieldError(QStringLiteral("nom")), QStringLiteral("Nom requis"));
        QVERIFY(!f.env.server->targets().contains("POST /typecours"));

        // Refused: the server's words, the form stays as typed.
        f.studio.createStatus = 409;
        nom->clear();
        QTest::keyClicks(nom, QStringLiteral("  Zumba "));
        QTest::keyClick(nom, Qt::Key_Return);
        // The whole history is compared, so this also shows that the blank name raised no notice.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Ce type existe déjà")});
        QCOMPARE(f.stack.top(), form);
        // Spaces are trimmed for the request alone, as the body below shows; the field keeps them.
        QCOMPARE(nom->text(), QStringLiteral("  Zumba "));
        QVERIFY(form->saveAction()->isEnabled());

        f.studio.createStatus = 201;
        // Forgets the refused POST and the first load, so the checks below can only match what
        // this save causes.
        f.env.server->clearRequests();
        form->saveAction()->trigger();
        QTRY_COMPARE(f.stack.top(), f.list);
        QCOMPARE(f.notices(),
                 (QStringList{QStringLiteral("Ce type existe déjà"), QStringLiteral("Type de cours créé")}));
        // Without a POST this gives an empty record, and the body comparison fails instead of
        // reading a missing entry.
        const RecordedRequest post = [&] {
            for (const auto &r : f.env.server->requests())
                if (r.method == "POST") return r;
            return RecordedRequest{};
        }();
        QCOMPARE(post.body, QByteArray(R"({"nom":"Zumba","societeId":1})"));
        QTRY_VERIFY(f.env.server->targets().contains("GET /typecours?societeId=1"));
    }

    // The list hides its add action from a coach, so this test pushes the form directly. Depth 1
    // means the form has left and the home screen remains.
    void aCoachReachingTheFormIsSentBack()
    {
        TestEnv env;
        env.signIn(5, QStringLiteral("Coach"));
        NavigationStack stack;
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
        stack.push(new TypeCoursFormScreen());
        QTRY_COMPARE(stack.depth(), 1);
        QCOMPARE(stack.notices()->history(), QStringList{QStringLiteral("Accès refusé")});
    }

    void exportWritesTheVisibleRows()
    {
        ListFixture f("Admin");
        QVERIFY(f.waitForRows());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("types.csv"));
        f.env.fakes.files->answer = path;
        // "o" is in yoga and Boxe but in neither "Pilates" nor "id:1", so two rows remain to
        // export.
        QTest::keyClicks(f.list->searchCard()->field(), QStringLiteral("o"));
        f.list->exportAction()->trigger();
        QTRY_COMPARE(f.notice(), QStringLiteral("Export enregistré : ") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first three bytes are skipped; the rest must match exactly, with semicolons between
        // fields and CRLF after the last line too.
        QCOMPARE(QString::fromUtf8(file.readAll().mid(3)),
                 QStringLiteral("Nom;Société\r\nyoga;Studio Nord\r\nBoxe;Nord\r\n"));
        f.list->searchCard()->reset();
    }
};

QTEST_MAIN(TestTypeCoursScreens)
#include "tst_typecours_screens.moc"

/*
 * Tests the list screen through a small subclass whose actions and loader only record what they
 * were run on. Each test puts that list on a navigation stack, waits for its first rows, then
 * clicks an action, presses a key or changes the scope. The outcome is read from the recorded
 * lists, the row menus and the stack's notices. Actions and loads are coroutines, so what they
 * record is polled for.
 */
#include "services/errors.h"
#include "widgets/data_table.h"
#include "widgets/list_screen.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

struct Fruit
{
    QString name;
    int id = 0; // 0: not saved yet
};

// A list on the kit alone: what each row action was run on, and which scope
// each load read.
class FruitList : public ListScreen<Fruit>
{
public:
    QStringList ran;
    QList<QVariant> loadedFor;

    FruitList() : ListScreen(QStringLiteral("Fruits"), QStringLiteral("fruits"))
    {
        addColumn(
            QStringLiteral("Nom"), [](const Fruit &f) { return f.name; }, SortKey::LowerCase);
        // The fruit is taken by value so that the coroutine holds its own copy if it is suspended.
        // For "pomme" the exception leaves through the task before anything is recorded.
        addRowAction(RowAction::edit([this](Fruit f) -> QCoro::Task<> {
            if (f.name == QLatin1String("pomme")) throw ServiceError(QStringLiteral("Verrouillé"));
            ran << QStringLiteral("edit ") + f.name;
            co_return;
        }));
        // The second function decides whether the action is enabled on a row: an unsaved fruit
        // keeps the entry, greyed out. The visibleWhen() condition further down removes the entry
        // altogether.
        addRowAction(RowAction::remove(
            [this](Fruit f) -> QCoro::Task<> {
                ran << QStringLiteral("delete ") + f.name;
                co_return;
            },
            [](const Fruit &f) { return f.id > 0; }));
        addRowAction(RowAction(QStringLiteral("peel"), QStringLiteral("Éplucher"), Icon::Bolt,
                               [this](Fruit f) -> QCoro::Task<> {
                                   ran << QStringLiteral("peel ") + f.name;
                                   co_return;
                               })
                         .visibleWhen([](const Fruit &f) { return f.name != QLatin1String("kiwi"); }));
        declareScope(QStringLiteral("panier"), QStringLiteral("Panier"));
        setLoader([this]() -> QCoro::Task<std::vector<Fruit>> {
            // The scope is read anew on each load. No choices are set when the first load runs, so
            // its entry is an invalid QVariant.
            loadedFor << scopeValue();
            // The tests depend on these rows: 0 is saved and allows everything, 1 is unsaved and
            // cannot be peeled, 2 fails on edit.
            co_return std::vector<Fruit>{
                {QStringLiteral("poire"), 1}, {QStringLiteral("kiwi"), 0}, {QStringLiteral("pomme"), 3}};
        });
    }
};

// A loaded list on top of a root screen, ready to be clicked. Tests check the loaded flag first,
// as they count on the rows being there.
struct Shown
{
    NavigationStack stack;
    FruitList *list = new FruitList();

    Shown()
    {
        stack.resize(900, 600);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // Names the widget's own show(), which puts the window on screen; the stack's show() takes
        // a screen to display.
        stack.QWidget::show();
        stack.show(list);
        // Not QTRY: a failure would end only the constructor. The test checks `loaded`.
        loaded = QTest::qWaitFor([this] { return list->model()->state() == ListModelBase::State::Rows; });
    }
    bool loaded = false;
    QTableView *view() const { return list->table()->view(); }
    void click(int row, const QString &action)
    {
        // An action is aimed at by its rectangle within the row, not as a child widget, so the
        // click goes to the table's viewport.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          list->table()->actionRect(row, action).center());
    }
    // The row's menu as right click opens it: entry name, text, enabled.
    QStringList menu(int row) const
    {
        // The caller owns the menu that rowMenu() returns; it is freed here once its entries have
        // been copied to text.
        std::unique_ptr<QMenu> menu(list->table()->rowMenu(row));
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->objectName() + u' ' + a->text() +
                           (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return out;
    }
};

} // namespace

class TestListScreen : public QObject
{
    Q_OBJECT
private slots:
    void rowActionsAreOfferedAsDeclared()
    {
        Shown s;
        QVERIFY(s.loaded);
        // The list declares three actions; "copy" comes on top of them without being declared.
        QCOMPARE(s.menu(0),
                 (QStringList{"edit Modifier", "delete Supprimer", "peel Éplucher", "copy Copier"}));
        // Not saved: no removal; "peel" is not offered on a kiwi at all.
        QCOMPARE(s.menu(1), (QStringList{"edit Modifier", "delete Supprimer (off)", "copy Copier"}));
        QVERIFY(s.list->table()->actionRect(1, QStringLiteral("peel")).isEmpty());
        QCOMPARE(s.list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Modifier"));

        s.click(0, QStringLiteral("peel"));
        s.click(1, QStringLiteral("delete")); // disabled: nothing runs
        s.view()->setFocus();
        // The Delete key acts on the current row, so row 0 is made current before the key is sent.
        s.view()->setCurrentIndex(s.list->model()->index(0, 1));
        QTest::keyClick(s.view(), Qt::Key_Delete);
        // Comparing the whole list also shows that the disabled click did nothing: "delete kiwi"
        // would otherwise stand between the two.
        QTRY_COMPARE(s.list->ran, (QStringList{"peel poire", "delete poire"}));
    }

    // A row action's failure that it does not catch reaches the user.
    void aFailingRowActionEndsInTheNotice()
    {
        Shown s;
        QVERIFY(s.loaded);
        // Must be registered before the click. It keeps the expected warning out of the log and
        // fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Verrouillé")));
        s.click(2, QStringLiteral("edit"));
        QTRY_COMPARE(s.stack.notices()->history(), QStringList{QStringLiteral("Erreur: Verrouillé")});
        QVERIFY(s.list->ran.isEmpty());
        // An action that throws must still be counted off as finished.
        QCOMPARE(s.list->pendingWork(), 0);
    }

    void scopeRowShowsAsAsked_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("baskets");
        QTest::addColumn<bool>("choiceVisible");
        QTest::addColumn<bool>("textVisible");
        // The enum value travels through the table as an int and is cast back in the test.
        QTest::newRow("two baskets, a choice")
            << int(ListScreenBase::ScopeShown::AsChoice) << 2 << true << false;
        QTest::newRow("one basket, as text") << int(ListScreenBase::ScopeShown::AsText) << 1 << false << true;
        QTest::newRow("one basket, not shown") << int(ListScreenBase::ScopeShown::No) << 1 << false << false;
    }
    void scopeRowShowsAsAsked()
    {
        QFETCH(int, shown);
        QFETCH(int, baskets);
        QFETCH(bool, choiceVisible);
        QFETCH(bool, textVisible);
        Shown s;
        QVERIFY(s.loaded);
        QList<Choice> choices{{1, QStringLiteral("Panier vert")}, {2, QStringLiteral("Panier bleu")}};
        // mid(0, 1) leaves only "Panier vert", mid(0, 2) both; id 1 is the selected one in either
        // case.
        s.list->setScopeChoices(choices.mid(0, baskets), 1, ListScreenBase::ScopeShown(shown));
        // Both widgets exist in every case, named after the list and its scope; only their
        // visibility differs.
        auto *choice = s.list->findChild<ChoiceList *>(QStringLiteral("fruits.panier"));
        auto *text = s.list->findChild<QLabel *>(QStringLiteral("fruits.panierText"));
        QCOMPARE(choice, s.list->scopeChoice());
        QCOMPARE(choice->isVisible(), choiceVisible);
        QCOMPARE(text->isVisible(), textVisible);
        // The text and the scope value are set even when the row is hidden, so loads still get
        // their scope.
        QCOMPARE(text->text(), QStringLiteral("Panier vert"));
        QCOMPARE(s.list->scopeValue(), QVariant(1));
    }

    // Choosing another scope reloads the rows for it.
    void choosingAScopeReloads()
    {
        Shown s;
        QVERIFY(s.loaded);
        s.list->setScopeChoices({{1, QStringLiteral("Panier vert")}, {2, QStringLiteral("Panier bleu")}}, 1,
                                ListScreenBase::ScopeShown::AsChoice);
        ChoiceList *choice = s.list->scopeChoice();
        choice->setCurrentIndex(1);
        // A combo box emits activated() for the user's choice only, not for setCurrentIndex(), so
        // the test emits it to stand in for the user.
        emit choice->activated(1);
        // There is no load for 1: setting the choices does not reload by itself, only the user's
        // choice does.
        QTRY_COMPARE(s.list->loadedFor, (QList<QVariant>{QVariant(), QVariant(2)}));
        // Waits for the rows again, so that the second load has ended before the screen is
        // destroyed.
        QTRY_COMPARE(s.list->model()->state(), ListModelBase::State::Rows);
    }
};

QTEST_MAIN(TestListScreen)
#include "tst_list_screen.moc"

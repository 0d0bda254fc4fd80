/*
 * Drives a real table over a four-row model with simulated clicks, keys and a context menu event,
 * then checks what the table signals, copies or displays. The slots build their own Shown, which
 * puts the table on screen and records its row signals, so sorting, selection and counts start
 * afresh. Input enters through the view or its header, comes out as a signal, and the row number
 * that signal carries is resolved through the model. Loading, failure and search are set on the
 * model alone, and the table has to follow.
 */
#include "services/list_model.h"
#include "widgets/data_table.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

struct Item
{
    QString name;
    int qty = 0;
    int id = 0;
};

// The ids 1, 0, 3 and 4 split the rows between the predicates: Bob fails id > 0, so delete is
// disabled for him, and the remainder test gives the "odd" button to zoé and alice but not to Bob
// or emma.
struct ItemModel : ListModel<Item>
{
    ItemModel()
    {
        setColumns({{.title = QStringLiteral("Nom"),
                     .text = [](const Item &i) { return i.name; },
                     .sortKey = [](const Item &i) { return sortText(i.name); }},
                    {.title = QStringLiteral("Qté"),
                     .text = [](const Item &i) { return i.qty; },
                     .sortKey = [](const Item &i) { return i.qty; },
                     .alignment = Numeric}},
                   {{.name = QStringLiteral("edit"), .icon = QStringLiteral("edit"), .text = QStringLiteral("Modifier")},
                    {.name = QStringLiteral("delete"),
                     .icon = QStringLiteral("delete"),
                     .text = QStringLiteral("Supprimer"),
                     .destructive = true,
                     .onDeleteKey = true,
                     .enabled = [](const Item &i) { return i.id > 0; }},
                    {.name = QStringLiteral("odd"),
                     .icon = QStringLiteral("bolt"),
                     .text = QStringLiteral("Impair"),
                     .visible = [](const Item &i) { return i.id % 2 == 1; }}});
        setSearch([](const Item &i, const QString &needle) { return sortText(i.name).contains(needle); });
        // Until a test sorts, rows are addressed by their place in this list, so adding or moving
        // one shifts the expectations below. Zoé and Bob share the quantity 3 and so tie when
        // sorted on "Qté".
        setRows({{"zoé", 3, 1}, {"Bob", 3, 0}, {"alice", 10, 3}, {"emma", 2, 4}});
    }
};

// A table shown in a window, with the record of each signal it sends.
struct Shown
{
    // Declaration order matters: the table takes the model's address and the spies take the
    // table's. Destruction runs in reverse, so none of them outlives what it points to.
    ItemModel model;
    DataTable table{&model, QStringLiteral("items.table")};
    QSignalSpy opened{&table, &DataTable::rowActivated};
    QSignalSpy actions{&table, &DataTable::actionTriggered};

    Shown()
    {
        // Tests aim at cells and buttons by their rectangles, so the table needs a known size and
        // must be on screen before the first click.
        table.resize(800, 400);
        table.show();
        QApplication::setActiveWindow(&table);
        QVERIFY(QTest::qWaitForWindowActive(&table));
    }
    // An item view receives mouse events on its viewport, and visualRect() answers in viewport
    // coordinates, so clicks are sent there.
    QWidget *viewport() const { return table.view()->viewport(); }
    void click(const QPoint &at) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, at); }
    QString lastAction() const { return actions.isEmpty() ? QString() : actions.last().value(0).toString(); }
    // The signal carries the action's name first and a row number second. That number goes through
    // model.row(), while rowAt() counts in the sorted order. With no signal yet the answer is an
    // empty string.
    QString lastActionRecord() const
    {
        return actions.isEmpty() ? QString() : model.row(actions.last().value(1).toInt()).name;
    }
    // Makes a row current without clicking it, because a click on that cell would open the row and
    // add to the opened count.
    void focusRow(int row)
    {
        table.view()->setFocus();
        table.view()->setCurrentIndex(model.index(row, 1));
    }
};

} // namespace

class TestDataTable : public QObject
{
    Q_OBJECT
private slots:
    void paintedButtonsActOnTheirRecord()
    {
        Shown s;
        // Nothing is a widget per row.
        QCOMPARE(s.table.view()->indexWidget(s.model.index(0, 0)), nullptr);
        // Sorting first makes painted and stored positions differ: zoé is stored at 0 but painted
        // at 3. Taking 3 for a stored position would name emma instead.
        s.model.clickHeader(s.model.columnOf(QStringLiteral("Nom")));
        // Sorted: alice, Bob, emma, zoé.
        s.click(s.table.actionRect(3, QStringLiteral("edit")).center());
        QCOMPARE(s.lastAction(), QStringLiteral("edit"));
        QCOMPARE(s.lastActionRecord(), QStringLiteral("zoé"));
        // Bob (id 0): delete is painted but does nothing; emma (even id) has no "odd" button.
        QVERIFY(!s.table.actionRect(1, QStringLiteral("delete")).isEmpty());
        s.click(s.table.actionRect(1, QStringLiteral("delete")).center());
        // The count is still the one from the edit click, so the disabled button sent nothing.
        QCOMPARE(s.actions.count(), 1);
        // A button that is not visible for a row has an empty rectangle, while a disabled one
        // keeps its area, as Bob's delete does above.
        QVERIFY(s.table.actionRect(2, QStringLiteral("odd")).isEmpty());
        s.click(s.table.actionRect(0, QStringLiteral("odd")).center());
        QCOMPARE(s.lastActionRecord(), QStringLiteral("alice"));
        // A click on the actions cell between buttons opens nothing.
        QCOMPARE(s.opened.count(), 0);
    }

    void headerClickSortsAndRowsOpen()
    {
        Shown s;
        QHeaderView *header = s.table.view()->horizontalHeader();
        const int c = s.model.columnOf(QStringLiteral("Qté"));
        // Ten pixels in from the left edge keeps the click off the section border, where a header
        // starts a resize instead of a sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
        QCOMPARE(s.model.sortColumn(), c);
        // Ascending quantities are 2, 3, 3, 10, so emma comes first and alice last. The tied pair
        // in the middle is not checked, as its order is not what this test is about.
        QCOMPARE(s.model.rowAt(0).name, QStringLiteral("emma"));
        s.click(s.table.view()->visualRect(s.model.index(3, 1)).center());
        QCOMPARE(s.opened.count(), 1);
        QCOMPARE(s.model.row(s.opened[0][0].toInt()).name, QStringLiteral("alice"));
        // Screens whose rows do not open.
        s.table.setRowsOpen(false);
        s.click(s.table.view()->visualRect(s.model.index(0, 1)).center());
        QCOMPARE(s.opened.count(), 1);
    }

    void keyboardReachesEveryAction()
    {
        Shown s;
        s.focusRow(0); // zoé
        QTest::keyClick(s.table.view(), Qt::Key_Return);
        QCOMPARE(s.opened.count(), 1);
        // Delete reaches the action flagged onDeleteKey, and zoé's id of 1 passes its enabled
        // test.
        QTest::keyClick(s.table.view(), Qt::Key_Delete);
        QCOMPARE(s.lastAction(), QStringLiteral("delete"));
        QCOMPARE(s.lastActionRecord(), QStringLiteral("zoé"));
        // Bob cannot be removed: Delete does nothing there.
        s.focusRow(1);
        QTest::keyClick(s.table.view(), Qt::Key_Delete);
        QCOMPARE(s.actions.count(), 1);

        // The row's menu offers what its buttons offer, in the same states.
        std::unique_ptr<QMenu> menu(s.table.rowMenu(1));
        QStringList entries;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) entries << a->text() + (a->isEnabled() ? "" : " (off)");
        // "Impair" is absent because Bob's id gives 0 % 2 == 0, whereas delete stays listed but
        // disabled.
        QCOMPARE(entries, (QStringList{"Ouvrir", "Modifier", "Supprimer (off)", "Copier"}));
        // Entries are found by the action's name, and triggering one reports through the same
        // signal as the painted button.
        menu->findChild<QAction *>(QStringLiteral("edit"))->trigger();
        QCOMPARE(s.lastAction(), QStringLiteral("edit"));
        QCOMPARE(s.lastActionRecord(), QStringLiteral("Bob"));

        // The Menu key (a context menu asked from the keyboard) opens it on the current row.
        QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint());
        // The event has a null position, so it points at no cell; row 1 is still current from
        // focusRow().
        QApplication::sendEvent(s.table.view(), &fromKeyboard);
        QMenu *popup = nullptr;
        // The assignment runs again at each poll, so popup holds the menu as soon as one is
        // active.
        QTRY_VERIFY((popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(popup->objectName(), QStringLiteral("items.table.menu"));
        popup->close();
    }

    void refreshByKeyActionAndRetry()
    {
        Shown s;
        QSignalSpy refresh(&s.table, &DataTable::refreshRequested);
        QTest::keyClick(s.table.view(), Qt::Key_F5);
        QCOMPARE(refresh.count(), 1);
        s.table.refreshAction()->trigger();
        QCOMPARE(refresh.count(), 2);
        // The retry button sits on the error page, so the model has to fail before it can be
        // clicked.
        s.model.markFailed(QStringLiteral("Erreur: Erreur 500"));
        QTest::mouseClick(s.table.errorState()->actionButton(), Qt::LeftButton);
        QCOMPARE(refresh.count(), 3);
    }

    void copyGivesSpreadsheetRows()
    {
        Shown s;
        s.table.view()->selectRow(0);
        // Select without Clear adds to the selection, and Rows widens the one index to its whole
        // row. Rows 0 and 2 end up selected, with Bob left out between them.
        s.table.view()->selectionModel()->select(s.model.index(2, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(s.table.view(), Qt::Key_C, Qt::ControlModifier);
        // Cells are joined by tabs and each row ends in a newline, the last one included.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("zoé\t3\nalice\t10\n"));
    }

    void statesReplaceTheRows()
    {
        Shown s;
        // A stacked widget becomes the parent of its pages, which is what the cast below relies
        // on. Wrapping the view in another widget would break it.
        auto *pages = s.table.view()->parentWidget();
        const auto shown = [&] { return static_cast<QStackedWidget *>(pages)->currentWidget(); };
        QCOMPARE(shown(), s.table.view());
        QVERIFY(s.table.isRowTinted(0) && !s.table.isRowTinted(1));
        s.table.setEmptyText(QStringLiteral("Aucun article"));
        // No name contains "zzz", so the empty page appears although the model still holds four
        // rows.
        s.model.setSearchText(QStringLiteral("zzz"));
        QCOMPARE(shown(), s.table.emptyState());
        QCOMPARE(s.table.emptyState()->text(), QStringLiteral("Aucun article"));
        s.model.markLoading();
        QVERIFY(shown() != s.table.view() && shown() != s.table.emptyState());
        s.model.markFailed(QStringLiteral("Erreur: réseau"));
        QCOMPARE(shown(), s.table.errorState());
        QCOMPARE(s.table.errorState()->text(), QStringLiteral("Erreur: réseau"));
        // A search change is no new answer: the error stays until rows arrive.
        s.model.setSearchText(QString());
        QCOMPARE(shown(), s.table.errorState());
        // Handing back the same rows still counts as an answer and clears the error. The search is
        // blank by now, so the rows match and the view returns.
        s.model.setRows(s.model.rows());
        QCOMPARE(shown(), s.table.view());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it or the link fails.
QTEST_MAIN(TestDataTable)
#include "tst_data_table.moc"

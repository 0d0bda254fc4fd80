#include "widgets/data_table.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <optional>

namespace {

struct Item
{
    QString name;
    std::optional<int> qty;
    int id;
};

// Four columns after "Actions": Nom and Qté sort, Note does not.
class ItemTable : public DataTable<Item>
{
public:
    ItemTable() : DataTable<Item>(QStringLiteral("items.table"))
    {
        setColumns(
            {
                {.title = QStringLiteral("Nom"),
                 .text = [](const Item &i) { return i.name; },
                 .sortKey = [](const Item &i) { return i.name; }},
                {.title = QStringLiteral("Qté"),
                 .text = [](const Item &i) { return i.qty ? QString::number(*i.qty) : QStringLiteral("-"); },
                 .sortKey = [](const Item &i) { return i.qty ? QVariant(*i.qty) : QVariant(); },
                 .alignment = Numeric},
                {.title = QStringLiteral("Note"), .text = [](const Item &) { return QStringLiteral("…"); }},
            },
            {
                {.name = QStringLiteral("edit"),
                 .icon = QStringLiteral("edit"),
                 .tooltip = QStringLiteral("Modifier")},
                {.name = QStringLiteral("delete"),
                 .icon = QStringLiteral("delete"),
                 .tooltip = QStringLiteral("Supprimer"),
                 .destructive = true,
                 .enabled = [](const Item &i) { return i.id > 0; }},
                {.name = QStringLiteral("odd"),
                 .icon = QStringLiteral("bolt"),
                 .tooltip = QStringLiteral("Impair"),
                 .visible = [](const Item &i) { return i.id % 2 == 1; }},
            });
        resize(900, 500);
    }

    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < visibleRowCount(); ++r)
            out << row(sourceRow(r)).name;
        return out;
    }
};

std::vector<Item> sample()
{
    return {{QStringLiteral("zoé"), 3, 1},
            {QStringLiteral("Émile"), std::nullopt, 2},
            {QStringLiteral("alice"), 10, 3},
            {QStringLiteral("Bob"), 3, 0},
            {QStringLiteral("emma"), 2, 4}};
}

void clickHeaderOf(ItemTable &table, const QString &title)
{
    QHeaderView *header = table.view()->horizontalHeader();
    const int c = table.columnOf(title);
    QVERIFY2(c >= 0, qPrintable(title));
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
}

QPoint cellCenter(ItemTable &table, int row, int column)
{
    return table.view()->visualRect(table.view()->model()->index(row, column)).center();
}

} // namespace

class TestDataTable : public QObject
{
    Q_OBJECT
private slots:
    void sortKeysCompare_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("numbers by value, not as text") << QVariant(2) << QVariant(10) << -1;
        QTest::newRow("int and double") << QVariant(3) << QVariant(2.5) << 1;
        QTest::newRow("equal int and double") << QVariant(3) << QVariant(3.0) << 0;
        QTest::newRow("false before true") << QVariant(false) << QVariant(true) << -1;
        QTest::newRow("numbers before texts") << QVariant(5) << QVariant(QStringLiteral("abc")) << -1;
        QTest::newRow("a digit text is still text") << QVariant(QStringLiteral("10")) << QVariant(9) << 1;
        QTest::newRow("case ignored")
            << QVariant(QStringLiteral("alice")) << QVariant(QStringLiteral("Bob")) << -1;
        QTest::newRow("same letters, other case")
            << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("ABC")) << 0;
        QTest::newRow("accent sorts with its letter")
            << QVariant(QStringLiteral("Émile")) << QVariant(QStringLiteral("Zoé")) << -1;
        QTest::newRow("accent does not outrank later letters")
            << QVariant(QStringLiteral("émilie")) << QVariant(QStringLiteral("emma")) << -1;
        QTest::newRow("cedilla") << QVariant(QStringLiteral("garçon")) << QVariant(QStringLiteral("garde"))
                                 << -1;
        QTest::newRow("empty before empty text") << QVariant() << QVariant(QString()) << -1;
        QTest::newRow("empty before zero") << QVariant() << QVariant(0) << -1;
        QTest::newRow("two empties") << QVariant() << QVariant() << 0;
        QTest::newRow("NaN counts as empty") << QVariant(std::nan("")) << QVariant(-5) << -1;
        QTest::newRow("dates") << QVariant(QDate(2025, 1, 2)) << QVariant(QDate(2024, 12, 31)) << 1;
        QTest::newRow("date against date-time")
            << QVariant(QDate(2025, 1, 2)) << QVariant(QDateTime(QDate(2025, 1, 2), QTime(8, 0))) << -1;
    }
    void sortKeysCompare()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, sign);
        const int forward = compareSortKeys(a, b);
        const int backward = compareSortKeys(b, a);
        QCOMPARE((forward > 0) - (forward < 0), sign);
        QCOMPARE((backward > 0) - (backward < 0), -sign);
    }

    void headerClicksSortAscendingThenToggle()
    {
        ItemTable table;
        table.setRows(sample());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy sorted(&table, &DataTableWidget::sortChanged);
        const QStringList loaded{"zoé", "Émile", "alice", "Bob", "emma"};
        QCOMPARE(table.names(), loaded);
        QCOMPARE(table.sortColumn(), -1);

        clickHeaderOf(table, QStringLiteral("Nom"));
        const QStringList ascending{"alice", "Bob", "Émile", "emma", "zoé"};
        QCOMPARE(table.names(), ascending);
        QCOMPARE(table.sortOrder(), Qt::AscendingOrder);
        clickHeaderOf(table, QStringLiteral("Nom"));
        const QStringList descending{"zoé", "emma", "Émile", "Bob", "alice"};
        QCOMPARE(table.names(), descending);
        clickHeaderOf(table, QStringLiteral("Nom"));
        QCOMPARE(table.names(), ascending);
        QCOMPARE(sorted.count(), 3);

        // Neither a column without key nor the actions column sorts.
        clickHeaderOf(table, QStringLiteral("Note"));
        clickHeaderOf(table, QStringLiteral("Actions"));
        QCOMPARE(table.names(), ascending);
        QCOMPARE(sorted.count(), 3);

        // Another column starts ascending; empty quantities come first.
        clickHeaderOf(table, QStringLiteral("Nom"));
        clickHeaderOf(table, QStringLiteral("Qté"));
        QCOMPARE(table.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(table.names(), (QStringList{"Émile", "emma", "zoé", "Bob", "alice"}));
        QCOMPARE(table.cellText(0, table.columnOf(QStringLiteral("Qté"))), QStringLiteral("-"));
    }

    void equalKeysFollowTheDescendingMode_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QStringList>("descending");
        // zoé and Bob both have 3: loaded order zoé, Bob.
        QTest::newRow("negated comparison keeps loaded order")
            << false << QStringList{"alice", "zoé", "Bob", "emma", "Émile"};
        QTest::newRow("reversed ascending flips ties")
            << true << QStringList{"alice", "Bob", "zoé", "emma", "Émile"};
    }
    void equalKeysFollowTheDescendingMode()
    {
        QFETCH(bool, reversed);
        QFETCH(QStringList, descending);
        ItemTable table;
        table.setDescendingMode(reversed ? DataTableWidget::Descending::ReversedAscending
                                         : DataTableWidget::Descending::NegatedComparison);
        table.setRows(sample());
        const int qty = table.columnOf(QStringLiteral("Qté"));
        table.clickHeader(qty);
        const QStringList ascending{"Émile", "emma", "zoé", "Bob", "alice"};
        QCOMPARE(table.names(), ascending);
        table.clickHeader(qty);
        QCOMPARE(table.names(), descending);
        // Toggling back gives the same ascending order every time.
        table.clickHeader(qty);
        QCOMPARE(table.names(), ascending);
    }

    void sortSurvivesNewRowsAndFilters()
    {
        ItemTable table;
        table.setRows(sample());
        table.clickHeader(table.columnOf(QStringLiteral("Nom")));
        table.clickHeader(table.columnOf(QStringLiteral("Nom")));
        table.setFilter([](const Item &i) { return i.name.contains(u'e', Qt::CaseInsensitive); });
        QCOMPARE(table.names(), (QStringList{"emma", "Émile", "alice"}));
        std::vector<Item> reloaded = sample();
        reloaded.push_back({QStringLiteral("Eve"), 1, 9});
        table.setRows(reloaded);
        QCOMPARE(table.names(), (QStringList{"Eve", "emma", "Émile", "alice"}));
        table.clearSort();
        QCOMPARE(table.names(), (QStringList{"Émile", "alice", "emma", "Eve"}));
    }

    void firstShownRowIsTinted()
    {
        ItemTable table;
        table.setRows(sample());
        table.clickHeader(table.columnOf(QStringLiteral("Nom")));
        QAbstractItemModel *model = table.view()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant tint = model->index(r, 1).data(Qt::BackgroundRole);
            QCOMPARE(tint.isValid(), r % 2 == 0);
            if (tint.isValid()) QVERIFY(tint.value<QColor>() != table.palette().color(QPalette::Base));
        }
    }

    void actionButtonsReportTheirRecord()
    {
        ItemTable table;
        table.setRows(sample());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.clickHeader(table.columnOf(QStringLiteral("Nom"))); // alice, Bob, Émile, emma, zoé
        QSignalSpy triggered(&table, &DataTableWidget::actionTriggered);

        QToolButton *edit = table.actionButton(2, QStringLiteral("edit"));
        QVERIFY(edit);
        QCOMPARE(edit->toolTip(), QStringLiteral("Modifier"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered[0][0].toString(), QStringLiteral("edit"));
        QCOMPARE(table.row(triggered[0][1].toInt()).name, QStringLiteral("Émile"));

        // Bob has id 0: his delete is disabled; even ids have no "odd" button.
        QVERIFY(!table.actionButton(1, QStringLiteral("delete"))->isEnabled());
        QVERIFY(table.actionButton(0, QStringLiteral("delete"))->isEnabled());
        QVERIFY(table.actionButton(0, QStringLiteral("odd")));
        QVERIFY(!table.actionButton(2, QStringLiteral("odd")));
        QTest::mouseClick(table.actionButton(1, QStringLiteral("delete")), Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);

        // After a new sort the buttons follow their records.
        table.clickHeader(table.columnOf(QStringLiteral("Nom")));
        QTest::mouseClick(table.actionButton(0, QStringLiteral("delete")), Qt::LeftButton);
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(table.row(triggered[1][1].toInt()).name, QStringLiteral("zoé"));
    }

    void clickingADataCellOpensTheRow()
    {
        ItemTable table;
        table.setRows(sample());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.clickHeader(table.columnOf(QStringLiteral("Nom")));
        QSignalSpy opened(&table, &DataTableWidget::rowActivated);
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, cellCenter(table, 1, 3));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(table.row(opened[0][0].toInt()).name, QStringLiteral("Bob"));
        // The empty part of the actions cell opens nothing.
        const QRect actions = table.view()->visualRect(table.view()->model()->index(1, 0));
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {},
                          QPoint(actions.right() - 2, actions.center().y()));
        QCOMPARE(opened.count(), 1);
        // Enter on the current line opens it too.
        table.view()->setFocus();
        table.view()->setCurrentIndex(table.view()->model()->index(4, 1));
        QTest::keyClick(table.view(), Qt::Key_Return);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(table.row(opened[1][0].toInt()).name, QStringLiteral("zoé"));
    }

    void refreshByKeyActionAndRetry()
    {
        ItemTable table;
        table.setRows(sample());
        table.show();
        QApplication::setActiveWindow(&table);
        QVERIFY(QTest::qWaitForWindowActive(&table));
        QSignalSpy refresh(&table, &DataTableWidget::refreshRequested);
        QTest::keyClick(table.view(), Qt::Key_F5);
        QCOMPARE(refresh.count(), 1);
        table.refreshAction()->trigger();
        QCOMPARE(refresh.count(), 2);
        table.showError(QStringLiteral("Erreur: Exception: Erreur 500"));
        QTest::mouseClick(table.errorState()->actionButton(), Qt::LeftButton);
        QCOMPARE(refresh.count(), 3);
    }

    void statesReplaceTheRows()
    {
        ItemTable table;
        table.setEmptyText(QStringLiteral("Aucun article"));
        QCOMPARE(table.state(), DataTableWidget::State::Empty);
        QCOMPARE(table.emptyState()->text(), QStringLiteral("Aucun article"));
        table.setLoading(true);
        QCOMPARE(table.state(), DataTableWidget::State::Loading);
        table.setRows(sample());
        QCOMPARE(table.state(), DataTableWidget::State::Rows);
        table.setFilter([](const Item &) { return false; });
        QCOMPARE(table.state(), DataTableWidget::State::Empty);
        table.showError(QStringLiteral("Erreur: réseau"));
        QCOMPARE(table.state(), DataTableWidget::State::Error);
        QCOMPARE(table.errorState()->text(), QStringLiteral("Erreur: réseau"));
        // A filter change is no new answer: the error stays until rows arrive.
        table.setFilter({});
        QCOMPARE(table.state(), DataTableWidget::State::Error);
        table.setRows(sample());
        QCOMPARE(table.state(), DataTableWidget::State::Rows);
        QCOMPARE(table.visibleRowCount(), 5);
    }
};

QTEST_MAIN(TestDataTable)
#include "tst_data_table.moc"

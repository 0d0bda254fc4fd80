#include "services/errors.h"
#include "services/list_model.h"
#include "test_env.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

// An absent qty gives an empty cell and an empty sort key. The sign and parity of id drive the
// check column and the actions.
struct Item
{
    QString name;
    std::optional<int> qty;
    int id = 0;
};

// Nom and Qté sort, Note does not; "edit" everywhere, "delete" usable on
// positive ids and bound to the Delete key, "odd" offered on odd ids.
struct ItemModel : ListModel<Item>
{
    ItemModel()
    {
        setColumns(
            {
                {.title = QStringLiteral("Nom"),
                 .text = [](const Item &i) { return i.name; },
                 .sortKey = [](const Item &i) { return sortText(i.name); }},
                {.title = QStringLiteral("Qté"),
                 .text = [](const Item &i) { return i.qty ? QVariant(*i.qty) : QVariant(); },
                 .sortKey = [](const Item &i) { return i.qty ? QVariant(*i.qty) : QVariant(); },
                 .alignment = Numeric},
                {.title = QStringLiteral("Actif"),
                 .text = [](const Item &i) { return i.id > 0; },
                 .kind = CellKind::Check},
            },
            {
                {.name = QStringLiteral("edit"),
                 .icon = QStringLiteral("edit"),
                 .text = QStringLiteral("Modifier")},
                {.name = QStringLiteral("delete"),
                 .icon = QStringLiteral("delete"),
                 .text = QStringLiteral("Supprimer"),
                 .destructive = true,
                 .onDeleteKey = true,
                 .enabled = [](const Item &i) { return i.id > 0; }},
                {.name = QStringLiteral("odd"),
                 .icon = QStringLiteral("bolt"),
                 .text = QStringLiteral("Impair"),
                 .visible = [](const Item &i) { return std::abs(i.id) % 2 == 1; }},
            });
        setSearch([](const Item &i, const QString &needle) { return sortText(i.name).contains(needle); });
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < visibleCount(); ++r)
            out << rowAt(r).name;
        return out;
    }
    int column(const char *title) const { return columnOf(QString::fromUtf8(title)); }
};

// Rows whose texts try the search and the sort: case and accents, texts
// sharing their first eight characters, texts that begin others, a NUL.
// The rows below, `copies` times over (a long list with many equal keys).
std::vector<Item> trickyRows(int copies = 1)
{
    const char16_t nul[] = {u'a', u'b', 0};
    const QStringList names{QStringLiteral("Émile Zola"),
                            QStringLiteral("émilie"),
                            QStringLiteral("EMMA"),
                            QStringLiteral("Zoé"),
                            QStringLiteral("zoe"),
                            QStringLiteral("İpek"),
                            QStringLiteral("Straße"),
                            QStringLiteral("membre000012@club.be"),
                            QStringLiteral("membre000012@club.b"),
                            QStringLiteral("membre000002@club.be"),
                            QStringLiteral("Membre00"),
                            QStringLiteral("membre0"),
                            QStringLiteral("ab"),
                            QString::fromUtf16(nul, 3),
                            QString(),
                            QStringLiteral("Zoé"),
                            QStringLiteral("emma"),
                            QStringLiteral("😀 smile"),
                            QStringLiteral("\uFFFF")};
    std::vector<Item> out;
    for (int copy = 0; copy < copies; ++copy)
        for (int i = 0; i < int(names.size()); ++i)
            out.push_back({names[i], i % 4 == 1 ? std::nullopt : std::optional<int>((i * 7) % 5), i - 3});
    return out;
}

// The rows in the order a stable sort on the column's keys gives, the
// comparison negated going down, or the ascending order reversed.
QStringList referenceOrder(const ListModel<Item> &m, int column, Qt::SortOrder order, bool reversed)
{
    std::vector<Item> rows = m.rows();
    const auto key = [&](const Item &i) {
        return column == 1 ? QVariant(sortText(i.name)) : (i.qty ? QVariant(*i.qty) : QVariant());
    };
    const bool negate = order == Qt::DescendingOrder && !reversed;
    std::stable_sort(rows.begin(), rows.end(), [&](const Item &a, const Item &b) {
        const int c = compareSortKeys(key(a), key(b));
        return negate ? c > 0 : c < 0;
    });
    if (order == Qt::DescendingOrder && reversed) std::reverse(rows.begin(), rows.end());
    QStringList out;
    for (const Item &i : rows)
        out << i.name;
    return out;
}

// Mixed capitals show whether case is ignored, banane and Datte tie on quantity 3, Abricot has
// none, and cerise has a negative odd id.
std::vector<Item> sample()
{
    return {{"banane", 3, 1}, {"Abricot", std::nullopt, 2}, {"cerise", 1, -3}, {"Datte", 3, 4}};
}

// A load that answers after the timer fires, or fails with `error`.
QCoro::Task<std::vector<Item>> later(std::vector<Item> items, int ms, QString error = {})
{
    // The parameters are taken by value because the coroutine outlives the call that starts it.
    // The error is thrown after the wait, so a failure arrives as late as a real answer would.
    QTimer timer;
    timer.start(ms);
    co_await timer;
    if (!error.isEmpty()) throw ServiceError(error);
    co_return items;
}

std::vector<Item> one(const char *name)
{
    return {Item{QString::fromUtf8(name), 1, 1}};
}

// The slow load of a race: it says when its answer has arrived.
// (String literals stay out of the coroutine's body: g++ 12 cannot build them there.)
QCoro::Task<std::vector<Item>> slowLoad(std::shared_ptr<bool> done, std::vector<Item> answer)
{
    // The flag is raised after the 150 ms wait and just before the rows are handed back.
    std::vector<Item> items = co_await later(std::move(answer), 150);
    *done = true;
    co_return items;
}

} // namespace

class TestListModel : public QObject
{
    Q_OBJECT
private slots:
    void sortKeysCompare_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("empty before anything") << QVariant() << QVariant(0) << -1;
        QTest::newRow("numbers by value, not text") << QVariant(9) << QVariant(10) << -1;
        QTest::newRow("int against double") << QVariant(2) << QVariant(1.5) << 1;
        QTest::newRow("NaN counts as empty") << QVariant(std::nan("")) << QVariant(-1) << -1;
        QTest::newRow("false before true") << QVariant(false) << QVariant(true) << -1;
        QTest::newRow("dates in time order")
            << QVariant(QDate(2024, 1, 2)) << QVariant(QDate(2023, 12, 31)) << 1;
        QTest::newRow("numbers before texts") << QVariant(99) << QVariant(QStringLiteral("1")) << -1;
        QTest::newRow("texts by characters")
            << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abd")) << -1;
        // Lower-cased comparison is by characters: an accented letter comes after z.
        QTest::newRow("accents after z")
            << QVariant(QStringLiteral("émile")) << QVariant(QStringLiteral("zoé")) << 1;
        QTest::newRow("equal texts") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("x")) << 0;
    }
    void sortKeysCompare()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, sign);
        const int c = compareSortKeys(a, b);
        QCOMPARE((c > 0) - (c < 0), sign);
        const int back = compareSortKeys(b, a);
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    void headerClicksSortLowerCasedThenToggle()
    {
        ItemModel m;
        m.setRows(sample());
        QCOMPARE(m.columnTitle(0), QStringLiteral("Actions"));
        QCOMPARE(m.names(), (QStringList{"banane", "Abricot", "cerise", "Datte"})); // loaded order
        m.clickHeader(m.column("Nom"));
        // By raw character codes, Abricot and Datte would both precede banane, as capitals come
        // before small letters.
        QCOMPARE(m.names(), (QStringList{"Abricot", "banane", "cerise", "Datte"}));
        m.clickHeader(m.column("Nom"));
        QCOMPARE(m.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(m.names(), (QStringList{"Datte", "cerise", "banane", "Abricot"}));
        m.clickHeader(m.column("Nom"));
        QCOMPARE(m.sortOrder(), Qt::AscendingOrder);
        // A column without a sort key and the actions column do not sort.
        m.clickHeader(m.column("Actif"));
        m.clickHeader(0);
        // The two clicks above left the sort where it was instead of clearing it.
        QCOMPARE(m.sortColumn(), m.column("Nom"));
    }

    void equalKeysFollowTheDescendingMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // banane and Datte share 3; the empty quantity comes last going down.
        QTest::newRow("negated keeps loaded order") << int(ListModelBase::Descending::NegatedComparison)
                                                    << QStringList{"banane", "Datte", "cerise", "Abricot"};
        QTest::newRow("reversed turns ties around") << int(ListModelBase::Descending::ReversedAscending)
                                                    << QStringList{"Datte", "banane", "cerise", "Abricot"};
    }
    void equalKeysFollowTheDescendingMode()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        ItemModel m;
        m.setDescendingMode(ListModelBase::Descending(mode));
        m.setRows(sample());
        m.sortBy(m.column("Qté"), Qt::DescendingOrder);
        QCOMPARE(m.names(), expected);
    }

    void searchThenSortAndTheSortSurvivesReloads()
    {
        ItemModel m;
        m.setRows(sample());
        m.clickHeader(m.column("Nom"));
        m.setSearchText(QStringLiteral("  AN "));
        QCOMPARE(m.names(), (QStringList{"banane"}));
        m.setSearchText(QStringLiteral("e"));
        QCOMPARE(m.names(), (QStringList{"banane", "cerise", "Datte"}));
        // The filter "e" is still active and hides kiwi; melon and zeste come out in name order
        // because the sort was kept as well.
        m.setRows({{"zeste", 1, 9}, {"melon", 2, 8}, {"kiwi", 3, 7}});
        QCOMPARE(m.names(), (QStringList{"melon", "zeste"}));
        QCOMPARE(m.sortColumn(), m.column("Nom"));

        // Screens whose rows come back in the server's order after each load.
        m.setSortKeptOnReload(false);
        m.setRows(sample());
        // -1 means no sort column. The search text survives this reload, so Abricot stays hidden
        // while the others return to loaded order.
        QCOMPARE(m.sortColumn(), -1);
        QCOMPARE(m.names(), (QStringList{"banane", "cerise", "Datte"}));
    }

    // Searching by texts keeps what the same rule written as a predicate
    // keeps, keystroke after keystroke (a text typed further only looks at
    // the rows kept), with a sort and a filter of the screen's own.
    void searchTextsKeepWhatThePredicateKeeps_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("sorted");
        QTest::newRow("typed further") << QStringList{"e", "em", "emi", "émi", "émil", "émile z"} << false;
        QTest::newRow("sorted, then back") << QStringList{"m", "me", "mem", "me", "m", ""} << true;
        QTest::newRow("accents stay") << QStringList{"zo", "zoe", "zoé", "ZOÉ"} << true;
        QTest::newRow("special lower-casing") << QStringList{"i", "i̇", "i̇p", "ß", "STRASSE"} << false;
        QTest::newRow("the number too") << QStringList{"1", "12", "2", "0"} << true;
        QTest::newRow("spaces trimmed") << QStringList{" e", " em ", "e m"} << true;
    }
    void searchTextsKeepWhatThePredicateKeeps()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, sorted);
        ItemModel byPredicate, byTexts;
        byPredicate.setSearch([](const Item &i, const QString &needle) {
            return sortText(i.name).contains(needle) || sortText(QString::number(i.id)).contains(needle);
        });
        byTexts.setSearchTexts([](const Item &i) { return QStringList{i.name, QString::number(i.id)}; });
        for (ItemModel *m : {&byPredicate, &byTexts}) {
            m->setFilter([](const Item &i) { return i.id != 5; });
            m->setRows(trickyRows());
            if (sorted) m->clickHeader(m->column("Nom"));
        }
        for (const QString &text : typed) {
            byPredicate.setSearchText(text);
            byTexts.setSearchText(text);
            QCOMPARE(byTexts.names(), byPredicate.names());
        }
        // The same after a reload.
        byPredicate.setRows(trickyRows());
        byTexts.setRows(trickyRows());
        QCOMPARE(byTexts.names(), byPredicate.names());
    }

    // A long list is lower-cased a piece on each core: the same rows stay.
    void aLongListIsSearchedAlike()
    {
        std::vector<Item> rows;
        const std::vector<Item> tricky = trickyRows();
        for (int i = 0; i < 60000; ++i) {
            Item item = tricky[size_t(i) % tricky.size()];
            item.name += QString::number(i);
            item.id = i;
            rows.push_back(std::move(item));
        }
        ItemModel byPredicate, byTexts;
        byTexts.setSearchTexts([](const Item &i) { return QStringList{i.name}; });
        byPredicate.setRows(rows);
        byTexts.setRows(rows);
        for (const QString &text : {QStringLiteral("émi"), QStringLiteral("émile zola5"), QStringLiteral("9"),
                                    QStringLiteral("b\u0000")}) {
            byPredicate.setSearchText(text);
            byTexts.setSearchText(text);
            QCOMPARE(byTexts.names(), byPredicate.names());
        }
    }

    // The order of every sortable column, both ways and in both descending
    // modes, is that of a stable sort comparing the keys: clicked first,
    // again after a search, and after a reload.
    void sortFollowsTheKeysOrder_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("copies");
        QTest::newRow("Nom, negated") << QStringLiteral("Nom") << false << 1;
        QTest::newRow("Nom, reversed") << QStringLiteral("Nom") << true << 1;
        QTest::newRow("Qté, negated") << QStringLiteral("Qté") << false << 1;
        QTest::newRow("Qté, reversed") << QStringLiteral("Qté") << true << 1;
        // Long enough for the keys to be made in pieces on several threads.
        QTest::newRow("Nom, 41,800 rows") << QStringLiteral("Nom") << false << 2200;
        QTest::newRow("Qté, 41,800 rows") << QStringLiteral("Qté") << true << 2200;
    }
    void sortFollowsTheKeysOrder()
    {
        QFETCH(QString, column);
        QFETCH(bool, reversed);
        QFETCH(int, copies);
        ItemModel m;
        m.setDescendingMode(reversed ? ListModelBase::Descending::ReversedAscending
                                     : ListModelBase::Descending::NegatedComparison);
        m.setRows(trickyRows(copies));
        const int c = m.columnOf(column);
        const int keyColumn = column == QStringLiteral("Nom") ? 1 : 2;
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            m.sortBy(c, order);
            QCOMPARE(m.names(), referenceOrder(m, keyColumn, order, reversed));
        }
        m.setSearchText(QStringLiteral("m"));
        QStringList kept = referenceOrder(m, keyColumn, Qt::DescendingOrder, reversed);
        kept.removeIf([](const QString &name) { return !name.toLower().contains(u'm'); });
        QCOMPARE(m.names(), kept);
        m.setSearchText(QString());
        std::vector<Item> again = trickyRows(copies);
        std::reverse(again.begin(), again.end());
        m.setRows(again);
        QCOMPARE(m.names(), referenceOrder(m, keyColumn, Qt::DescendingOrder, reversed));
    }

    // Keys a screen computes from its own data: once it says they changed
    // (refilter), the next sort reads them anew.
    void keysChangedByTheScreenSortAnew()
    {
        auto rank = std::make_shared<QHash<QString, int>>();
        ListModel<Item> m;
        m.setColumns({{.title = QStringLiteral("Nom"),
                       .text = [](const Item &i) { return i.name; },
                       .sortKey = [rank](const Item &i) { return QVariant(rank->value(i.name)); }}});
        m.setRows(sample());
        *rank = {{"banane", 2}, {"Abricot", 1}, {"cerise", 3}, {"Datte", 0}};
        m.refilter();
        m.sortBy(0, Qt::AscendingOrder);
        const auto names = [&m] {
            QStringList out;
            for (int r = 0; r < m.visibleCount(); ++r)
                out << m.rowAt(r).name;
            return out;
        };
        QCOMPARE(names(), (QStringList{"Datte", "Abricot", "banane", "cerise"}));
        *rank = {{"banane", 0}, {"Abricot", 3}, {"cerise", 1}, {"Datte", 2}};
        m.refilter();
        QCOMPARE(names(), (QStringList{"banane", "cerise", "Datte", "Abricot"}));
    }

    void aSearchMayKeepItsSpaces()
    {
        ItemModel m;
        m.setRows({{"Datte sèche", 1, 1}, {"banane", 2, 2}});
        m.setSearchText(QStringLiteral(" s"));
        QCOMPARE(m.names(), (QStringList{"Datte sèche"}));
        // Switched over with a text in place: the filter applies at once.
        m.setSearchTrimmed(false);
        QCOMPARE(m.names(), (QStringList{"Datte sèche"}));
        m.setSearchText(QStringLiteral(" b"));
        QCOMPARE(m.names(), QStringList{});
        m.setSearchTrimmed(true);
        QCOMPARE(m.names(), (QStringList{"banane"}));
    }

    void iconCellsGiveTheirIconAndColour()
    {
        ListModel<Item> m;
        m.setColumns({{.title = QStringLiteral("État"),
                       .text =
                           [](const Item &i) {
                               return i.id > 0 ? QStringLiteral("Actif") : QStringLiteral("Inactif");
                           },
                       .kind = CellKind::Icon,
                       .color = [](const Item &i) { return i.id > 0 ? QColor(Qt::green) : QColor(Qt::red); },
                       .icon =
                           [](const Item &i) {
                               return i.id > 0 ? QStringLiteral("check-circle") : QStringLiteral("block");
                           }},
                      {.title = QStringLiteral("Nom"), .text = [](const Item &i) { return i.name; }}});
        m.setRows({{"a", 1, 1}, {"b", 1, -1}});
        QCOMPARE(m.index(1, 0).data(ListModelBase::CellIconRole).toString(), QStringLiteral("block"));
        QCOMPARE(m.index(1, 0).data(ListModelBase::CellColorRole).value<QColor>(), QColor(Qt::red));
        // The text is what the cell says to a screen reader, a tooltip and an export.
        QCOMPARE(m.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Actif"));
        QCOMPARE(m.exportText(1, 0), QStringLiteral("Inactif"));
        QVERIFY(!m.index(0, 1).data(ListModelBase::CellIconRole).isValid());
    }

    void statesOfALoad()
    {
        TestEnv env;
        ItemModel m;
        QCOMPARE(m.state(), ListModelBase::State::Empty);
        m.setLoader([] { return later(sample(), 20); });
        m.reload();
        // The state changes inside reload() itself, before the event loop has run, so a view can
        // show the wait at once.
        QCOMPARE(m.state(), ListModelBase::State::Loading);
        QTRY_COMPARE(m.state(), ListModelBase::State::Rows);
        QCOMPARE(m.visibleCount(), 4);

        m.setSearchText(QStringLiteral("zzz"));
        // Empty covers a filter without matches as well as a model without rows.
        QCOMPARE(m.state(), ListModelBase::State::Empty);
        m.setSearchText(QString());
        QCOMPARE(m.state(), ListModelBase::State::Rows);

        m.setLoader([] { return later({}, 5, QStringLiteral("Erreur 500")); });
        m.reload();
        QTRY_COMPARE(m.state(), ListModelBase::State::Error);
        QCOMPARE(m.errorText(), QStringLiteral("Erreur: Erreur 500"));
        // The rows of before stay in memory but the error is what shows.
        QCOMPARE(m.visibleCount(), 4);
    }

    void aNewerLoadWins()
    {
        TestEnv env;
        ItemModel m;
        // Shared because the loader that captured it is replaced while its load is still running;
        // slowLoad holds its own copy.
        auto slowDone = std::make_shared<bool>(false);
        m.setLoader([slowDone] { return slowLoad(slowDone, one("lent")); });
        m.reload();
        // Starts 10 ms of work while the first load still needs about 150 ms, so the older answer
        // comes in last.
        m.setLoader([] { return later(one("rapide"), 10); });
        m.reload();
        QTRY_COMPARE(m.names(), QStringList{"rapide"});
        // The slow answer arrives later and must not replace the newer rows.
        QTRY_VERIFY(*slowDone);
        QCOMPARE(m.names(), QStringList{"rapide"});
        QCOMPARE(m.state(), ListModelBase::State::Rows);
    }

    void actionsPerRow()
    {
        ItemModel m;
        m.setRows(sample());
        // banane (id 1): all three; Abricot (2): no "odd"; cerise (-3): delete shown but unusable.
        QVERIFY(m.actionOffered(0, "odd") && m.actionEnabled(0, "delete"));
        QVERIFY(!m.actionOffered(1, "odd"));
        QVERIFY(m.actionOffered(2, "delete") && !m.actionEnabled(2, "delete"));
        QCOMPARE(m.deleteKeyAction(0), QStringLiteral("delete"));
        QCOMPARE(m.deleteKeyAction(2), QString());
        const auto painted = m.offeredActions(2);
        QCOMPARE(painted.size(), size_t(3));
        QCOMPARE(m.actions()[size_t(painted[1].action)].name, QStringLiteral("delete"));
        QCOMPARE(painted[1].enabled, false);
        QCOMPARE(m.offeredActions(1).size(), size_t(2));
        // What a screen reader hears in the actions cell: the usable actions.
        QCOMPARE(m.index(2, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Modifier, Impair"));
    }

    void csvHoldsTheVisibleRowsSafely()
    {
        ItemModel m;
        m.setRows({{"Zoé; \"la\" grande", 2, 1},
                   {"=HYPERLINK(\"x\")", std::nullopt, -2},
                   {"Ève", -4, 3},
                   {"kiwi", 1, 5}});
        m.clickHeader(m.column("Nom"));
        m.setSearchText(QStringLiteral("i")); // Zoé's line goes
        m.setSearchText(QString());
        const QByteArray csv = m.toCsv();
        QVERIFY(csv.startsWith("\xEF\xBB\xBF")); // spreadsheets then read the accents
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{
                            QStringLiteral("Nom;Qté;Actif"),
                            // A formula stays text; quotes are doubled inside a quoted field.
                            QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\";;Non"),
                            QStringLiteral("kiwi;1;Oui"),
                            QStringLiteral("\"Zoé; \"\"la\"\" grande\";2;Oui"),
                            // A negative number is a number, not a formula.
                            QStringLiteral("Ève;-4;Oui"),
                            QString(),
                        }));
        // Only what the filter keeps is written.
        m.setSearchText(QStringLiteral("kiwi"));
        QCOMPARE(QString::fromUtf8(m.toCsv().mid(3)).count(QStringLiteral("\r\n")), 2);
    }

    void tsvForTheClipboard()
    {
        ItemModel m;
        m.setRows({{"a\tb", 1, 1}, {"c\nd", 2, 2}});
        // A tab or line break inside a cell becomes a space, otherwise pasting would split it into
        // extra cells or rows. No title line is written.
        QCOMPARE(m.toTsv({0, 1}), QStringLiteral("a b\t1\tOui\nc d\t2\tOui\n"));
    }
};

QTEST_MAIN(TestListModel)
#include "tst_list_model.moc"

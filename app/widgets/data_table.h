#pragma once

#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class BusyIndicator;
class EmptyState;
class ErrorState;
class QAction;
class QStackedWidget;
class QTableView;
class QToolButton;
class DataTableModel;
class SortHeader;

// The order every table sorts by. Below zero when a comes first. Empty keys
// (invalid or null) first, then numbers (and booleans: false before true) by
// value, then dates and times, then texts in French order, ignoring letter
// case and, at first sight, accents ("Émile" before "Zoé", "eve" beside "Ève").
int compareSortKeys(const QVariant &a, const QVariant &b);

// A sortable table of records: data columns with a header label and a sort
// key, an "Actions" column of per-row buttons, every other row tinted from the
// first one, a click on a data cell opening the row, refresh by the refresh
// action or F5, and empty, error and loading states in place of the rows.
//
// This is the part without the record type; use DataTable<Row> below.
// Columns are counted as the view counts them: the actions column, when
// there is one, is column 0. Signals give the record's index in rows().
class DataTableWidget : public QWidget
{
    Q_OBJECT
public:
    // How a descending sort orders records with equal keys: "negated" keeps
    // them in their loaded order (a stable sort on the reversed comparison),
    // "reversed" shows the ascending order backwards.
    enum class Descending { NegatedComparison, ReversedAscending };
    enum class State { Rows, Empty, Error, Loading };

    explicit DataTableWidget(const QString &objectName, QWidget *parent = nullptr);
    ~DataTableWidget() override;

    int columnCount() const;
    int columnOf(const QString &title) const;
    QString columnTitle(int column) const;
    bool hasActionsColumn() const { return !actions_.empty(); }

    // The column sorted by, -1 for none (loaded order).
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // As a click on the header: a new column sorts ascending, the sorted one toggles.
    void clickHeader(int column);
    void sortBy(int column, Qt::SortOrder order);
    // Back to the loaded order.
    void clearSort();
    void setDescendingMode(Descending mode);

    // Shown when no record is left (none loaded, or none passing the filter).
    void setEmptyText(const QString &text);
    // A busy indicator in place of the rows until the next setRows or setLoading(false).
    void setLoading(bool loading);
    // The error in place of the rows until the next setRows or setLoading(true).
    void showError(const QString &text);
    State state() const;
    EmptyState *emptyState() const { return empty_; }
    ErrorState *errorState() const { return error_; }

    // Rows as shown, after filter and sort.
    int visibleRowCount() const { return int(order_.size()); }
    // The index in rows() of the record shown on a line.
    int sourceRow(int displayRow) const;
    QString cellText(int displayRow, int column) const;
    // Whether a line is painted with the tint (lines 0, 2, 4, ...).
    bool isRowTinted(int displayRow) const { return displayRow % 2 == 0; }
    // The button of an action on a shown line; null when hidden there.
    QToolButton *actionButton(int displayRow, const QString &name) const;

    QTableView *view() const { return view_; }
    // F5 triggers it; screens may also put it in their title bar.
    QAction *refreshAction() const { return refresh_; }

signals:
    // A data cell was clicked (or Enter pressed on a line).
    void rowActivated(int sourceRow);
    void actionTriggered(const QString &name, int sourceRow);
    void refreshRequested();
    void sortChanged(int column, Qt::SortOrder order);

protected:
    struct ColumnSpec
    {
        QString title;
        Qt::Alignment alignment;
        bool sortable;
        int width; // 0: shares the free width
        bool hasIcon;
        bool hasWidget;
    };
    struct ActionSpec
    {
        QString name;
        QString icon;
        QString tooltip;
        bool destructive;
    };

    void setSpecs(std::vector<ColumnSpec> columns, std::vector<ActionSpec> actions);
    // Filters and sorts again, then shows the result.
    void rowsChanged();
    // New records: also ends the loading and error states.
    void rowsReplaced();

    virtual int sourceCount() const = 0;
    virtual bool accepts(int sourceRow) const = 0;
    virtual QVariant display(int sourceRow, int dataColumn) const = 0;
    virtual QIcon icon(int sourceRow, int dataColumn) const = 0;
    virtual QVariant sortKey(int sourceRow, int dataColumn) const = 0;
    virtual QWidget *cellWidget(int sourceRow, int dataColumn) const = 0;
    virtual bool actionVisible(int sourceRow, int action) const = 0;
    virtual bool actionEnabled(int sourceRow, int action) const = 0;

    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DataTableModel;
    int dataColumn(int column) const { return column - (actions_.empty() ? 0 : 1); }
    void applyOrder();
    void rebuildCellWidgets();
    void applyColumnWidths();
    void updateState();
    void onCellClicked(const QModelIndex &index);

    std::vector<ColumnSpec> columns_;
    std::vector<ActionSpec> actions_;
    std::vector<int> order_;
    std::vector<QWidget *> actionCells_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    Descending descending_ = Descending::NegatedComparison;
    bool loading_ = false;
    bool errorShown_ = false;
    QColor tint_;

    DataTableModel *model_;
    QTableView *view_;
    SortHeader *header_;
    QStackedWidget *pages_;
    EmptyState *empty_;
    ErrorState *error_;
    QWidget *loadingPage_;
    BusyIndicator *busy_;
    QAction *refresh_;
};

// A DataTable over records of type Row, kept by the table.
//
//   auto *table = new DataTable<Member>(u"members.table"_s);
//   table->setColumns({{.title = u"Email"_s, .text = [](auto &m) { return m.email; },
//                       .sortKey = [](auto &m) { return m.email; }}},
//                     {{.name = u"edit"_s, .icon = u"edit"_s, .tooltip = u"Modifier"_s}});
//   table->setRows(members);
template <typename Row> class DataTable : public DataTableWidget
{
public:
    struct Column
    {
        QString title;
        std::function<QVariant(const Row &)> text;
        // None: the column does not sort.
        std::function<QVariant(const Row &)> sortKey;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int width = 0;
        std::function<QIcon(const Row &)> icon;
        // A widget for the cell (a chip beside a date, ...); the table owns it.
        std::function<QWidget *(const Row &)> widget;
    };
    struct Action
    {
        QString name; // the button's objectName
        QString icon; // a bundled icon name
        QString tooltip;
        bool destructive = false; // painted in the error colour (delete, unlink)
        std::function<bool(const Row &)> visible;
        std::function<bool(const Row &)> enabled;
    };
    static constexpr Qt::Alignment Numeric = Qt::AlignRight | Qt::AlignVCenter;

    explicit DataTable(const QString &objectName, QWidget *parent = nullptr)
        : DataTableWidget(objectName, parent)
    {}

    void setColumns(std::vector<Column> columns, std::vector<Action> actions = {})
    {
        cols_ = std::move(columns);
        acts_ = std::move(actions);
        std::vector<ColumnSpec> specs;
        for (const Column &c : cols_)
            specs.push_back({c.title, c.alignment, bool(c.sortKey), c.width, bool(c.icon), bool(c.widget)});
        std::vector<ActionSpec> actionSpecs;
        for (const Action &a : acts_)
            actionSpecs.push_back({a.name, a.icon, a.tooltip, a.destructive});
        setSpecs(std::move(specs), std::move(actionSpecs));
    }
    // New records; the sort column and direction stay (clearSort() forgets them).
    void setRows(std::vector<Row> rows)
    {
        rows_ = std::move(rows);
        rowsReplaced();
    }
    // Keeps only the records for which the filter says true; none keeps all.
    void setFilter(std::function<bool(const Row &)> filter)
    {
        filter_ = std::move(filter);
        rowsChanged();
    }
    const std::vector<Row> &rows() const { return rows_; }
    const Row &row(int sourceRow) const { return rows_.at(size_t(sourceRow)); }

protected:
    int sourceCount() const override { return int(rows_.size()); }
    bool accepts(int r) const override { return !filter_ || filter_(row(r)); }
    QVariant display(int r, int c) const override
    {
        return cols_[c].text ? cols_[c].text(row(r)) : QVariant();
    }
    QIcon icon(int r, int c) const override { return cols_[c].icon ? cols_[c].icon(row(r)) : QIcon(); }
    QVariant sortKey(int r, int c) const override
    {
        return cols_[c].sortKey ? cols_[c].sortKey(row(r)) : QVariant();
    }
    QWidget *cellWidget(int r, int c) const override
    {
        return cols_[c].widget ? cols_[c].widget(row(r)) : nullptr;
    }
    bool actionVisible(int r, int a) const override { return !acts_[a].visible || acts_[a].visible(row(r)); }
    bool actionEnabled(int r, int a) const override { return !acts_[a].enabled || acts_[a].enabled(row(r)); }

private:
    std::vector<Column> cols_;
    std::vector<Action> acts_;
    std::vector<Row> rows_;
    std::function<bool(const Row &)> filter_;
};

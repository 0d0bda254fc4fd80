#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// The order every list sorts by. Below zero when a comes first. Empty keys
// (invalid or null) first, then numbers (and booleans: false before true) by
// value, then dates and times, then texts by their characters. A column that
// sorts "lower-cased" gives its key lower-cased (sortText).
int compareSortKeys(const QVariant &a, const QVariant &b);
// A text as columns sort and search it: lower-cased.
inline QString sortText(const QString &text)
{
    return text.toLower();
}

// What a cell shows.
enum class CellKind {
    Text,   // the text
    Check,  // a check mark when the value is true, nothing otherwise
    Chip,   // the text in a small pill of the cell's colour
    Swatch, // a disc of the cell's colour before the text
    Icon,   // the column's icon in the cell's colour; the text is its tooltip and export
};

// The part of a list model that does not know the record type: the states of
// a list (loading, error, empty, rows), the search, the sort, the row actions
// and the exports. Records are counted two ways: "source" rows in the order
// they were loaded, and "visible" rows after the filter and the sort, which
// are the model's rows.
//
// Without widgets: a list screen's rules (what is shown, in which order, which
// action is offered on which row) are tested on the model alone.
class ListModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Loading, Error, Empty, Rows };
    // How a descending sort orders records with equal keys: "negated" keeps
    // them in their loaded order (a stable sort on the reversed comparison),
    // "reversed" shows the ascending order backwards.
    enum class Descending { NegatedComparison, ReversedAscending };
    enum Roles {
        CheckRole = Qt::UserRole + 1, // bool, for check columns
        CellColorRole,                // QColor of a chip or swatch
        CellKindRole,                 // int(CellKind)
        RowTintRole,                  // QColor the row is tinted with, when the screen tints it
        CellIconRole,                 // QString, the bundled icon's file name of an icon cell
    };
    struct ActionInfo
    {
        QString name; // stable name: objectName of menus, the key tests use
        // A bundled icon's file name ("edit"); the kit's row actions fill it
        // from their Icon, this library drawing nothing itself.
        QString icon;
        QString text; // tooltip, menu entry and accessible name
        bool destructive = false;
        // Offered by the Delete key (a removal).
        bool onDeleteKey = false;
    };
    // An action as one row offers it: an index into actions(), and whether
    // the row lets it be used.
    struct OfferedAction
    {
        int action;
        bool enabled;
    };

    explicit ListModelBase(QObject *parent = nullptr);

    // Loads the records again through the loader; the state is Loading until
    // they arrive or the load fails. A newer reload supersedes one under way.
    virtual QCoro::Task<> reload() = 0;

    State state() const { return state_; }
    // The failure of the last load, as shown: "Erreur: " + the error's notice text.
    QString errorText() const { return errorText_; }
    void setErrorPrefix(const QString &prefix) { errorPrefix_ = prefix; }
    // Shows the error's full display text ("Erreur: Exception: ...") instead
    // of its notice text.
    void setErrorShowsDisplayText(bool full) { errorDisplayText_ = full; }
    // Puts the list in its loading state (the screen waits for something else first).
    void markLoading();
    // Puts the list in its error state with this text.
    void markFailed(const QString &text);

    // Columns as the view counts them: "Actions" first when there are actions.
    bool hasActions() const { return !actions_.empty(); }
    int dataColumnCount() const { return int(columns_.size()); }
    int firstDataColumn() const { return hasActions() ? 1 : 0; }
    QString columnTitle(int column) const;
    int columnOf(const QString &title) const;
    int columnWidth(int column) const;
    const std::vector<ActionInfo> &actions() const { return actions_; }
    // The index of the action named so, -1 when there is none.
    int actionIndex(const QString &name) const;

    // The search text as typed; the filter sees it trimmed and lower-cased.
    void setSearchText(const QString &text);
    // Whether the filter sees the search text trimmed (the default) or with
    // its spaces, for lists whose search looks for "12 " as typed.
    void setSearchTrimmed(bool trimmed);
    QString searchText() const { return search_; }
    // Filters and sorts again: a screen's own filter changed, or what its
    // columns sort by or its search looks at.
    void refilter();

    // Sorting. The column is a model column; -1 is the loaded order.
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    bool isSortable(int column) const;
    // As a click on the header: a new column sorts ascending, the sorted one toggles.
    void clickHeader(int column);
    void sortBy(int column, Qt::SortOrder order);
    void clearSort();
    void setDescendingMode(Descending mode);
    // Whether a reload keeps the sort (the default) or goes back to the loaded order.
    void setSortKeptOnReload(bool kept) { sortKept_ = kept; }

    int visibleCount() const { return int(order_.size()); }
    int sourceCount() const { return sourceCount_; }
    // The source index of a visible row, -1 when out of range.
    int sourceRow(int visibleRow) const;
    // The actions a visible row offers, in order, with whether each can be
    // used there: what the table paints and its menu lists.
    std::vector<OfferedAction> offeredActions(int visibleRow) const;
    // Whether the action is offered (visible) and can be used (enabled) on a visible row.
    bool actionOffered(int visibleRow, const QString &name) const;
    bool actionEnabled(int visibleRow, const QString &name) const;
    // The enabled action the Delete key stands for on a row, if any.
    QString deleteKeyAction(int visibleRow) const;

    // The visible rows, after filter and sort, with a header line of the
    // column titles ("Actions" left out).
    // Tab-separated lines of the given visible rows, for the clipboard.
    QString toTsv(const std::vector<int> &visibleRows) const;
    // Every visible row as UTF-8 CSV (with a byte order mark so spreadsheets
    // read the accents, ';' between fields as French spreadsheets expect).
    QByteArray toCsv() const;
    // The text of a cell as exported and copied.
    QString exportText(int visibleRow, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void stateChanged(ListModelBase::State state);
    void sortChanged(int column, Qt::SortOrder order);
    // A load finished with new records.
    void loaded();

protected:
    struct ColumnInfo
    {
        QString title;
        Qt::Alignment alignment;
        bool sortable;
        int width; // 0: shares the free width
        CellKind kind;
    };
    void setSpecs(std::vector<ColumnInfo> columns, std::vector<ActionInfo> actions);
    // New records have been stored (count given); filters, sorts, shows.
    void recordsReplaced(int count);
    // Starts a load: gives its number, which a newer load makes stale.
    int beginLoad();
    bool isCurrentLoad(int load) const { return load == loads_; }
    void loadFailed(const std::exception &e);

    // The screen's own filter, and the search by a predicate.
    virtual bool passesFilter(int sourceRow) const = 0;
    virtual bool matchesSearch(int sourceRow, const QString &needle) const = 0;
    // The search by texts instead: a record stays when one of its texts,
    // lower-cased, contains the needle.
    void setSearchesTexts(bool byTexts);
    virtual void searchTexts(int sourceRow, QStringList &out) const = 0;
    virtual QVariant cellValue(int sourceRow, int dataColumn) const = 0;
    virtual QVariant sortKey(int sourceRow, int dataColumn) const = 0;
    virtual QColor cellColor(int sourceRow, int dataColumn) const = 0;
    virtual QString cellIcon(int sourceRow, int dataColumn) const = 0;
    virtual std::optional<QColor> rowTint(int sourceRow) const = 0;
    virtual bool actionVisible(int sourceRow, int action) const = 0;
    virtual bool actionUsable(int sourceRow, int action) const = 0;

private:
    // Every record of one column in ascending order (equal keys in loaded
    // order), with where each run of equal keys ends: what any filter and
    // either direction take their order from, sorted once per load.
    struct SortedColumn
    {
        bool valid = false;
        std::vector<int> rows;
        std::vector<int> runEnds;
    };
    int dataColumn(int column) const { return column - firstDataColumn(); }
    // `narrowing`: the needle grew from the one the visible rows were kept by.
    void applyOrder(bool narrowing = false);
    void filterAndSortAgain(bool narrowing = false);
    void dropCaches();
    const SortedColumn &sortedColumn(int dataColumn);
    void buildSearchKeys();
    bool searchKeysContain(int sourceRow, const QString &needle) const;
    bool accepts(int sourceRow) const;
    void setState(State state);

    std::vector<ColumnInfo> columns_;
    std::vector<ActionInfo> actions_;
    std::vector<int> order_;
    int sourceCount_ = 0;
    QString search_;
    QString needle_;
    bool searchTrimmed_ = true;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    Descending descending_ = Descending::NegatedComparison;
    bool sortKept_ = true;
    State state_ = State::Empty;
    QString errorText_;
    QString errorPrefix_ = QStringLiteral("Erreur: ");
    bool errorDisplayText_ = false;
    int loads_ = 0;
    std::vector<SortedColumn> sorted_;
    bool searchesTexts_ = false;
    bool searchKeysBuilt_ = false;
    // The lower-cased search texts of every record, those of record r from
    // searchKeyStart_[r] to searchKeyStart_[r + 1].
    std::vector<QString> searchKeys_;
    std::vector<int> searchKeyStart_;
};

// A list of records of type Row, filled declaratively:
//
//   auto *model = new ListModel<TypeCoursDto>(this);
//   model->setColumns({{.title = u"Nom"_s, .text = [](auto &t) { return t.nom; },
//                       .sortKey = [](auto &t) { return sortText(t.nom); }}});
//   model->setSearch([](auto &t, const QString &needle) { return sortText(t.nom).contains(needle); });
//   model->setLoader([] { return TypeCoursService().list(); });
//   model->reload();
template <typename Row> class ListModel : public ListModelBase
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
        CellKind kind = CellKind::Text;
        // The colour of a chip, swatch or icon cell.
        std::function<QColor(const Row &)> color;
        // The bundled icon's file name ("check-circle") of an icon cell.
        std::function<QString(const Row &)> icon;
    };
    struct Action
    {
        QString name;
        QString icon;
        QString text;
        bool destructive = false;
        bool onDeleteKey = false;
        // None: offered on every row / always usable.
        std::function<bool(const Row &)> visible;
        std::function<bool(const Row &)> enabled;
    };
    // Starts the requests of a load and gives their result. Called anew on each
    // reload, so it reads the screen's choices (company, filters) at that time.
    using Loader = std::function<QCoro::Task<std::vector<Row>>()>;
    static constexpr Qt::Alignment Numeric = Qt::AlignRight | Qt::AlignVCenter;

    explicit ListModel(QObject *parent = nullptr) : ListModelBase(parent) {}

    void setColumns(std::vector<Column> columns, std::vector<Action> actions = {})
    {
        cols_ = std::move(columns);
        acts_ = std::move(actions);
        std::vector<ColumnInfo> specs;
        for (const Column &c : cols_)
            specs.push_back({c.title, c.alignment, bool(c.sortKey), c.width, c.kind});
        std::vector<ActionInfo> infos;
        for (const Action &a : acts_)
            infos.push_back({a.name, a.icon, a.text, a.destructive, a.onDeleteKey});
        setSpecs(std::move(specs), std::move(infos));
    }
    void setLoader(Loader loader) { loader_ = std::move(loader); }
    // Which records the search keeps; `needle` is the search text trimmed
    // (unless setSearchTrimmed(false)) and lower-cased, never empty (an empty
    // search keeps every record).
    void setSearch(std::function<bool(const Row &, const QString &needle)> search)
    {
        search_ = std::move(search);
        searchTexts_ = {};
        setSearchesTexts(false);
        refilter();
    }
    // Instead of a predicate: the texts a record is searched by. The search
    // keeps a record when one of them, lower-cased, contains the needle, as
    //   sortText(a).contains(needle) || sortText(b).contains(needle)
    // would; the texts are lower-cased once per load, not at each keystroke,
    // and a search text typed further looks again only at the rows it kept.
    // A long list's texts are asked for from several threads at once: the
    // function reads the record and nothing that may change meanwhile.
    void setSearchTexts(std::function<QStringList(const Row &)> texts)
    {
        searchTexts_ = std::move(texts);
        search_ = {};
        setSearchesTexts(bool(searchTexts_));
        refilter();
    }
    // A filter of the screen's own (a choice list, a switch); none keeps all.
    void setFilter(std::function<bool(const Row &)> filter)
    {
        filter_ = std::move(filter);
        refilter();
    }
    // A tint for some rows (a cancelled course); the others alternate.
    void setRowTint(std::function<std::optional<QColor>(const Row &)> tint) { tint_ = std::move(tint); }

    // Replaces the records (a load without the loader).
    void setRows(std::vector<Row> rows)
    {
        rows_ = std::move(rows);
        recordsReplaced(int(rows_.size()));
    }
    const std::vector<Row> &rows() const { return rows_; }
    const Row &row(int sourceRow) const { return rows_.at(size_t(sourceRow)); }
    // The record on a visible row.
    const Row &rowAt(int visibleRow) const { return row(this->sourceRow(visibleRow)); }

    QCoro::Task<> reload() override
    {
        if (!loader_) co_return;
        QPointer<ListModelBase> self(this);
        const int load = beginLoad();
        // The loader is copied so that a lambda coroutine's captures outlive
        // a loader replaced while this load runs.
        const Loader loader = loader_;
        try {
            std::vector<Row> rows = co_await loader();
            if (!self || !isCurrentLoad(load)) co_return;
            setRows(std::move(rows));
        } catch (const std::exception &e) {
            if (!self || !isCurrentLoad(load)) co_return;
            loadFailed(e);
        }
    }

protected:
    bool passesFilter(int r) const override { return !filter_ || filter_(row(r)); }
    bool matchesSearch(int r, const QString &needle) const override
    {
        return !search_ || search_(row(r), needle);
    }
    void searchTexts(int r, QStringList &out) const override
    {
        out = searchTexts_ ? searchTexts_(row(r)) : QStringList();
    }
    QVariant cellValue(int r, int c) const override
    {
        return cols_[c].text ? cols_[c].text(row(r)) : QVariant();
    }
    QVariant sortKey(int r, int c) const override
    {
        return cols_[c].sortKey ? cols_[c].sortKey(row(r)) : QVariant();
    }
    QColor cellColor(int r, int c) const override
    {
        return cols_[c].color ? cols_[c].color(row(r)) : QColor();
    }
    QString cellIcon(int r, int c) const override
    {
        return cols_[c].icon ? cols_[c].icon(row(r)) : QString();
    }
    std::optional<QColor> rowTint(int r) const override { return tint_ ? tint_(row(r)) : std::nullopt; }
    bool actionVisible(int r, int a) const override { return !acts_[a].visible || acts_[a].visible(row(r)); }
    bool actionUsable(int r, int a) const override { return !acts_[a].enabled || acts_[a].enabled(row(r)); }

private:
    std::vector<Column> cols_;
    std::vector<Action> acts_;
    std::vector<Row> rows_;
    Loader loader_;
    std::function<bool(const Row &, const QString &)> search_;
    std::function<QStringList(const Row &)> searchTexts_;
    std::function<bool(const Row &)> filter_;
    std::function<std::optional<QColor>(const Row &)> tint_;
};

/*
 * Presents records held by a derived class as a sortable, searchable Qt table, without moving
 * them. order_ lists the source row behind each visible row, and applyOrder rebuilds it from the
 * filter, the search needle and the sort column. Sorted columns and lower-cased search keys are
 * cached, so dropCaches must run when the records or columns they came from change. A load goes
 * from beginLoad to recordsReplaced or loadFailed, and state changes are signalled once the data
 * behind them is in place. Copies and exports read through order_, so they follow what is shown.
 */
#include "services/list_model.h"

#include "services/errors.h"
#include "services/json_read.h"

#include <QDateTime>
#include <QStringBuilder>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace {

// The order of these names is the sort order between kinds: ascending, empty keys come first, then
// numbers, times and texts.
enum class KeyKind { Empty, Number, Time, Text };

// Types whose values can be compared as 64-bit integers. Booleans are among them, so false sorts
// before true.
bool isIntegral(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Puts dates, times and date-times on one scale so that they can be compared: a date counts as the
// start of its day, a time as that time on a fixed day.
QDateTime asDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        // An invalid time is kept invalid: joined to a valid date it would read as midnight and
        // sort as a real value.
        return v.toTime().isValid() ? QDateTime(QDate(1970, 1, 1), v.toTime()) : QDateTime();
    default:
        return v.toDateTime();
    }
}

KeyKind kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return KeyKind::Empty;
    const int type = v.typeId();
    if (isIntegral(type)) return KeyKind::Number;
    // NaN is neither below nor above any number, so threeWay would call it equal to all of them
    // and the sort would lose its order. It is treated as empty instead.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return std::isnan(v.toDouble()) ? KeyKind::Empty : KeyKind::Number;
    if (type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime)
        return asDateTime(v).isValid() ? KeyKind::Time : KeyKind::Empty;
    // Whatever is not recognised above is sorted by its text.
    return KeyKind::Text;
}

// Uses only operator<, so neither being lower counts as equal.
template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A field of a CSV line: quoted when it holds the separator, a quote or a line
// break. A text a spreadsheet would run as a formula (=, +, -, @ and not a
// number) gets a leading apostrophe, so that a member called "=HYPERLINK(...)"
// stays a name.
QString csvField(QString text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front())) {
        bool number = false;
        // Tried on a copy with the comma read as a point, so that the text keeps its own comma:
        // "-12,5" is a number and stays as it is, "-abc" becomes "'-abc".
        QString(text).replace(u',', u'.').toDouble(&number);
        if (!number) text.prepend(u'\'');
    }
    // Done after the apostrophe, which therefore lands inside the quotes. Inner quotes are
    // doubled: a"b becomes "a""b".
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return text;
}

// How many pieces the rows of a list are worth cutting into for work done
// on every row (search texts, sort keys): one below 20,000 rows, then one per
// 20,000 rows up to the cores this process may run on (at most eight).
int listPiecesFor(int rows)
{
    const int rowsPerPiece = 20000;
    const int cores = std::max(1, QThread::idealThreadCount());
    // 50,000 rows give 2 pieces when two cores are there; 19,999 give 0, raised to 1.
    return std::clamp(rows / rowsPerPiece, 1, std::min(cores, 8));
}

// Runs work(piece, begin, end) over `pieces` even slices of [0, rows), one
// thread each, and waits; the first failure of a piece is thrown here, once
// every piece has stopped.
template <typename Work> void forEachRowPiece(int rows, int pieces, Work &&work)
{
    // One slot for each piece, so the threads write to different elements and need no lock.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(pieces));
    json::runPieces(pieces, [&](int piece) {
        // The product is taken in 64 bits because rows times pieces can exceed an int. A slice
        // ends where the next begins, with no gap: 50,001 rows in 2 pieces give [0, 25000) and
        // [25000, 50001).
        const int begin = int(qint64(rows) * piece / pieces);
        const int end = int(qint64(rows) * (piece + 1) / pieces);
        // An exception leaving a thread would end the process, so it is stored and carried over to
        // the calling thread.
        try {
            work(piece, begin, end);
        } catch (...) {
            failures[size_t(piece)] = std::current_exception();
        }
    });
    // When several pieces failed, the one with the lowest number is thrown and the others are
    // dropped.
    for (const std::exception_ptr &failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// A cell of a tab-separated line: tabs and line breaks would split it.
QString tsvField(QString text)
{
    // Each character is replaced on its own, so a "\r\n" leaves two spaces.
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

int compareSortKeys(const QVariant &a, const QVariant &b)
{
    const KeyKind ka = kindOf(a), kb = kindOf(b);
    // Keys of different kinds are ordered by kind alone; their values are not looked at.
    if (ka != kb) return threeWay(int(ka), int(kb));
    switch (ka) {
    case KeyKind::Empty:
        return 0;
    case KeyKind::Number:
        // Two integers are compared as integers, since a double cannot tell 9007199254740992 from
        // 9007199254740993. With a floating-point number on either side, both are compared as
        // doubles.
        if (isIntegral(a.typeId()) && isIntegral(b.typeId())) return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    case KeyKind::Time:
        return threeWay(asDateTime(a), asDateTime(b));
    case KeyKind::Text:
        // Compares code units, case included, with no regard to the language; a column that should
        // ignore case must fold it in its sort key.
        return a.toString().compare(b.toString());
    }
    return 0;
}

ListModelBase::ListModelBase(QObject *parent) : QAbstractTableModel(parent) {}

void ListModelBase::markLoading()
{
    // Counted even when a load is already running and the state, hence its signal, does not
    // change.
    ++loads_;
    setState(State::Loading);
}

void ListModelBase::markFailed(const QString &text)
{
    // Set before the state, so that whoever reacts to stateChanged finds the text ready. The rows
    // already shown are left alone.
    errorText_ = text;
    setState(State::Error);
}

// Columns are numbered here as the view sees them, with the action column, when there is one, at
// 0. dataColumn gives the index in columns_; an index outside it yields an empty title.
QString ListModelBase::columnTitle(int column) const
{
    if (hasActions() && column == 0) return QStringLiteral("Actions");
    const int dc = dataColumn(column);
    return dc >= 0 && dc < int(columns_.size()) ? columns_[size_t(dc)].title : QString();
}

// With two columns of the same title, the first is given; -1 when there is none.
int ListModelBase::columnOf(const QString &title) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columnTitle(c) == title) return c;
    return -1;
}

int ListModelBase::columnWidth(int column) const
{
    const int dc = dataColumn(column);
    return dc >= 0 && dc < int(columns_.size()) ? columns_[size_t(dc)].width : 0;
}

void ListModelBase::setSearchText(const QString &text)
{
    // Kept as typed, so that setSearchTrimmed can work the needle out again from it.
    search_ = text;
    const QString needle = (searchTrimmed_ ? text.trimmed() : text).toLower();
    // Typing that leaves the needle as it was, such as a trailing space when trimming, costs no
    // reset.
    if (needle == needle_) return;
    // Every text holding the new needle holds the old one inside it: only the
    // rows shown can stay, in the order they are in.
    const bool narrowing = searchesTexts_ && !needle_.isEmpty() && needle.contains(needle_);
    // Going from "ab" to "abc" only removes rows. Going back to "ab" can bring rows back, so it
    // takes the full rebuild.
    needle_ = needle;
    filterAndSortAgain(narrowing);
}

void ListModelBase::setSearchTrimmed(bool trimmed)
{
    searchTrimmed_ = trimmed;
    needle_ = (searchTrimmed_ ? search_.trimmed() : search_).toLower();
    filterAndSortAgain();
}

void ListModelBase::setSearchesTexts(bool byTexts)
{
    // Only the caches go; the rows shown stay as they are until the next filtering.
    searchesTexts_ = byTexts;
    dropCaches();
}

void ListModelBase::refilter()
{
    // Also forgets the sort and search keys, so this suits a change in what the records say as
    // well as in what the filter lets through.
    dropCaches();
    filterAndSortAgain();
}

void ListModelBase::filterAndSortAgain(bool narrowing)
{
    // order_ may only change between these two calls. To the views it is a full reset, so they
    // have to find their selection again.
    beginResetModel();
    applyOrder(narrowing);
    endResetModel();
    // Loading and Error are left standing: a search typed during a load must not announce rows.
    // Empty also covers records that are all filtered out.
    if (state_ == State::Rows || state_ == State::Empty)
        setState(order_.empty() ? State::Empty : State::Rows);
}

bool ListModelBase::isSortable(int column) const
{
    const int dc = dataColumn(column);
    return dc >= 0 && dc < int(columns_.size()) && columns_[size_t(dc)].sortable;
}

void ListModelBase::clickHeader(int column)
{
    // A second click on the same column reverses it; another column starts ascending.
    if (column == sortColumn_)
        sortBy(column, sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sortBy(column, Qt::AscendingOrder);
}

void ListModelBase::sortBy(int column, Qt::SortOrder order)
{
    // A column that cannot be sorted is ignored, with neither a reset nor a signal.
    if (!isSortable(column)) return;
    sortColumn_ = column;
    sortOrder_ = order;
    filterAndSortAgain();
    // Sent once the rows are in their new order.
    emit sortChanged(sortColumn_, sortOrder_);
}

void ListModelBase::clearSort()
{
    // With no sort there is nothing to undo, so no signal goes out. Otherwise the rows return to
    // the order they were loaded in.
    if (sortColumn_ < 0) return;
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    filterAndSortAgain();
    emit sortChanged(sortColumn_, sortOrder_);
}

void ListModelBase::setDescendingMode(Descending mode)
{
    descending_ = mode;
    if (sortColumn_ >= 0) filterAndSortAgain();
}

// The way from a row on screen to its record; -1 outside the list. What takes a visible row goes
// through here before touching a record.
int ListModelBase::sourceRow(int visibleRow) const
{
    return visibleRow >= 0 && visibleRow < int(order_.size()) ? order_[size_t(visibleRow)] : -1;
}

int ListModelBase::actionIndex(const QString &name) const
{
    for (int a = 0; a < int(actions_.size()); ++a)
        if (actions_[size_t(a)].name == name) return a;
    return -1;
}

bool ListModelBase::actionOffered(int visibleRow, const QString &name) const
{
    const int source = sourceRow(visibleRow);
    const int a = actionIndex(name);
    // The indexes are checked first, so actionVisible is not called with -1.
    return source >= 0 && a >= 0 && actionVisible(source, a);
}

// An action that is hidden counts as disabled, whatever actionUsable would say.
bool ListModelBase::actionEnabled(int visibleRow, const QString &name) const
{
    const int source = sourceRow(visibleRow);
    const int a = actionIndex(name);
    return source >= 0 && a >= 0 && actionVisible(source, a) && actionUsable(source, a);
}

std::vector<ListModelBase::OfferedAction> ListModelBase::offeredActions(int visibleRow) const
{
    std::vector<OfferedAction> out;
    const int source = sourceRow(visibleRow);
    if (source < 0) return out;
    // Each entry carries the action's index in actions_, so it holds only until setSpecs replaces
    // them. Disabled actions are listed too, marked as such.
    for (int a = 0; a < int(actions_.size()); ++a)
        if (actionVisible(source, a)) out.push_back({a, actionUsable(source, a)});
    return out;
}

QString ListModelBase::deleteKeyAction(int visibleRow) const
{
    // The first enabled action in declaration order wins when several answer the Delete key; an
    // empty name means that the key does nothing on this row.
    for (const OfferedAction &o : offeredActions(visibleRow))
        if (o.enabled && actions_[size_t(o.action)].onDeleteKey) return actions_[size_t(o.action)].name;
    return {};
}

QString ListModelBase::exportText(int visibleRow, int column) const
{
    const int source = sourceRow(visibleRow);
    const int dc = dataColumn(column);
    // Empty for the action column and for any row or column outside the table.
    if (source < 0 || dc < 0 || dc >= int(columns_.size())) return {};
    const QVariant v = cellValue(source, dc);
    // A check box has no text of its own, so it is written as a word.
    if (columns_[size_t(dc)].kind == CellKind::Check)
        return v.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
    return v.toString();
}

QString ListModelBase::toTsv(const std::vector<int> &visibleRows) const
{
    QString out;
    // Rows come out in the order given, not in screen order. One outside the list still gives a
    // line, with empty cells.
    for (int r : visibleRows) {
        QStringList cells;
        for (int c = firstDataColumn(); c < columnCount(); ++c)
            cells << tsvField(exportText(r, c));
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QByteArray ListModelBase::toCsv() const
{
    QString out;
    QStringList titles;
    for (int c = firstDataColumn(); c < columnCount(); ++c)
        titles << csvField(columnTitle(c));
    out += titles.join(u';') + QStringLiteral("\r\n");
    // Goes over the visible rows in their sorted order; rows hidden by the filter or the search
    // are not exported. With no rows, the title line remains.
    for (int r = 0; r < visibleCount(); ++r) {
        QStringList cells;
        for (int c = firstDataColumn(); c < columnCount(); ++c)
            cells << csvField(exportText(r, c));
        out += cells.join(u';') + QStringLiteral("\r\n");
    }
    // The three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the encoding
    // of accented letters.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

int ListModelBase::rowCount(const QModelIndex &parent) const
{
    // A valid parent means that a cell's children are asked for, and a table's cells have none.
    return parent.isValid() ? 0 : int(order_.size());
}

int ListModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size()) + (hasActions() ? 1 : 0);
}

QVariant ListModelBase::data(const QModelIndex &index, int role) const
{
    const int source = sourceRow(index.row());
    if (!index.isValid() || source < 0) return {};
    // Answered before the columns are told apart, so that the tint covers the action column too.
    if (role == RowTintRole) {
        const auto tint = rowTint(source);
        return tint ? QVariant(*tint) : QVariant();
    }
    const int dc = dataColumn(index.column());
    if (dc < 0) {
        // The action column has no text for the view; only assistive tools get one, the enabled
        // actions' texts joined by commas.
        if (role != Qt::AccessibleTextRole) return {};
        QStringList names;
        for (const OfferedAction &o : offeredActions(index.row()))
            if (o.enabled) names << actions_[size_t(o.action)].text;
        return names.join(QStringLiteral(", "));
    }
    if (dc >= int(columns_.size())) return {};
    const ColumnInfo &column = columns_[size_t(dc)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // An icon cell draws no text: its value appears only as a tooltip.
        if (column.kind == CellKind::Icon)
            return role == Qt::ToolTipRole ? cellValue(source, dc) : QVariant();
        // A check cell gives no text here, since its value goes through CheckRole.
        return column.kind == CellKind::Check ? QVariant() : cellValue(source, dc);
    case Qt::AccessibleTextRole:
        return exportText(index.row(), index.column());
    case CheckRole:
        return column.kind == CellKind::Check ? cellValue(source, dc).toBool() : QVariant();
    case CellColorRole:
        return cellColor(source, dc);
    case CellIconRole:
        return column.kind == CellKind::Icon ? QVariant(cellIcon(source, dc)) : QVariant();
    case CellKindRole:
        return int(column.kind);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

QVariant ListModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return columnTitle(section);
    if (role == Qt::TextAlignmentRole) {
        const int dc = dataColumn(section);
        const Qt::Alignment a =
            dc < 0 || dc >= int(columns_.size()) ? Qt::AlignLeft : columns_[size_t(dc)].alignment;
        // Takes the column's horizontal alignment only, so a title lines up with its cells but
        // stays vertically centred.
        return QVariant::fromValue((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    return {};
}

void ListModelBase::setSpecs(std::vector<ColumnInfo> columns, std::vector<ActionInfo> actions)
{
    beginResetModel();
    columns_ = std::move(columns);
    actions_ = std::move(actions);
    // After the new columns are in, because it makes one sort slot for each of them.
    dropCaches();
    // The old sort column may now be another one, so the sort is forgotten; no sortChanged is sent
    // for it.
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    applyOrder();
    endResetModel();
}

// To be called once the new records are in place: the search and sort keys are read from them
// here.
void ListModelBase::recordsReplaced(int count)
{
    // Comes first, as the key building and the ordering both go by this count. rowCount goes by
    // order_, so views see the old number of rows until the reset.
    sourceCount_ = count;
    dropCaches();
    // Lower-cased once with the load, so that no keystroke waits for it.
    if (searchesTexts_) buildSearchKeys();
    if (!sortKept_) {
        sortColumn_ = -1;
        sortOrder_ = Qt::AscendingOrder;
    }
    beginResetModel();
    applyOrder();
    endResetModel();
    errorText_.clear();
    // The error text is cleared before this, so a listener does not find an old one beside the new
    // state.
    setState(order_.empty() ? State::Empty : State::Rows);
    if (!sortKept_) emit sortChanged(sortColumn_, sortOrder_);
    // Last, so that listeners find the rows, the state and the sort settled.
    emit loaded();
}

int ListModelBase::beginLoad()
{
    markLoading();
    // The number grows by one with each load, so it tells one load from a later one.
    return loads_;
}

void ListModelBase::loadFailed(const std::exception &e)
{
    // errorDisplayText_ chooses which of the two wordings follows the prefix.
    markFailed(errorPrefix_ + (errorDisplayText_ ? displayText(e) : noticeText(e)));
}

bool ListModelBase::accepts(int sourceRow) const
{
    // The filter decides first, and a row it drops is not searched. The path by keys needs them
    // built, which applyOrder sees to before calling this.
    if (!passesFilter(sourceRow)) return false;
    if (needle_.isEmpty()) return true;
    return searchesTexts_ ? searchKeysContain(sourceRow, needle_) : matchesSearch(sourceRow, needle_);
}

// Changes order_, so it must run inside a model reset, as its callers arrange.
void ListModelBase::applyOrder(bool narrowing)
{
    // Built only when a search needs them and the caches were dropped since the last build.
    if (searchesTexts_ && !needle_.isEmpty() && !searchKeysBuilt_) buildSearchKeys();
    if (narrowing) {
        // The filter and the order stay; only the search drops rows.
        order_.erase(std::remove_if(order_.begin(), order_.end(),
                                    [this](int r) { return !searchKeysContain(r, needle_); }),
                     order_.end());
        return;
    }
    order_.clear();
    order_.reserve(size_t(sourceCount_));
    const int dc = dataColumn(sortColumn_);
    if (sortColumn_ < 0 || dc < 0 || dc >= int(columns_.size())) {
        // Without a usable sort column, the rows keep the order they were loaded in.
        for (int i = 0; i < sourceCount_; ++i)
            if (accepts(i)) order_.push_back(i);
        return;
    }

    // The cached sort covers all source rows, filtered out or not, so a new search or the other
    // direction does not sort again.
    const SortedColumn &sorted = sortedColumn(dc);
    std::vector<char> kept(size_t(sourceCount_), 0);
    // Each row is tested once, under its source number; the sorted list is then walked and the
    // rows not kept are skipped.
    for (int i = 0; i < sourceCount_; ++i)
        kept[size_t(i)] = accepts(i);
    const auto keep = [&](int r) {
        if (kept[size_t(r)]) order_.push_back(r);
    };
    // With keys B, A, B, A in rows 0 to 3, the sorted rows are 1, 3, 0, 2 and the runs end at 2
    // and 4. Ascending gives them as they are, ReversedAscending gives 2, 0, 3, 1, and the last
    // way gives 0, 2, 1, 3.
    if (sortOrder_ == Qt::AscendingOrder) {
        std::for_each(sorted.rows.begin(), sorted.rows.end(), keep);
    } else if (descending_ == Descending::ReversedAscending) {
        std::for_each(sorted.rows.rbegin(), sorted.rows.rend(), keep);
    } else {
        // The comparison negated: runs of equal keys last to first, each run
        // in loaded order.
        for (size_t run = sorted.runEnds.size(); run-- > 0;) {
            // A run starts where the one before it ends, the first at 0.
            const int begin = run == 0 ? 0 : sorted.runEnds[run - 1];
            std::for_each(sorted.rows.begin() + begin, sorted.rows.begin() + sorted.runEnds[run], keep);
        }
    }
}

// References given by sortedColumn do not survive this call.
void ListModelBase::dropCaches()
{
    sorted_.assign(columns_.size(), SortedColumn());
    searchKeysBuilt_ = false;
    searchKeys_.clear();
    searchKeyStart_.clear();
}

namespace {

// A text key as the sort compares it, its first eight characters packed so
// that most comparisons are between integers: packed keys compare as the
// texts' first eight characters do (a missing character reading as 0, below
// any other), and texts of at most eight characters with equal packs differ
// only by trailing zeros, the shorter first, as QString::compare has it.
struct ListSortEntry
{
    // head holds the first four UTF-16 units and tail the next four; length is that of the whole
    // text. row is the source row, by which the full key is found after the entry has moved.
    quint64 head = 0, tail = 0;
    int kind = 0;
    int length = 0;
    int row = 0;
};

void packListSortText(ListSortEntry &e, const QString &text)
{
    e.length = int(text.size());
    const ushort *units = text.utf16();
    for (int i = 0; i < 8; ++i) {
        // Past the end of the text, 0 stands for the missing unit.
        const quint64 unit = i < e.length ? units[i] : 0;
        // The first unit goes to the highest bits, so that comparing integers compares the first
        // character first: "AB" gives a head of 0x0041004200000000.
        if (i < 4)
            e.head |= unit << (48 - 16 * i);
        else
            e.tail |= unit << (48 - 16 * (i - 4));
    }
}

} // namespace

// Sorts all source rows by one data column on first use, then answers from the cache. sortKey is
// called from several threads at once, so it must not change shared data.
const ListModelBase::SortedColumn &ListModelBase::sortedColumn(int dc)
{
    if (sorted_.size() != columns_.size()) sorted_.resize(columns_.size());
    SortedColumn &sorted = sorted_[size_t(dc)];
    if (sorted.valid) return sorted;
    const size_t n = size_t(sourceCount_);
    // The sort moves only these small entries; texts and values stay put, indexed by source row.
    std::vector<ListSortEntry> entries(n);
    std::vector<QString> texts(n);
    std::vector<QVariant> values(n);
    // The keys of a long list are made a piece of rows on each core; each
    // piece writes only its own entries.
    forEachRowPiece(sourceCount_, listPiecesFor(sourceCount_), [&](int, int begin, int end) {
        for (int r = begin; r < end; ++r) {
            ListSortEntry &e = entries[size_t(r)];
            e.row = r;
            QVariant key = sortKey(r, dc);
            const KeyKind kind = kindOf(key);
            e.kind = int(kind);
            if (kind == KeyKind::Text) {
                texts[size_t(r)] = key.toString();
                packListSortText(e, texts[size_t(r)]);
            } else if (kind != KeyKind::Empty) {
                // Numbers and times keep their QVariant for compareSortKeys; an empty key needs
                // nothing stored, as two of them are equal.
                values[size_t(r)] = std::move(key);
            }
        }
    });
    // Below zero when a's key comes first, as compareSortKeys orders them.
    const auto compareKeys = [&](const ListSortEntry &a, const ListSortEntry &b) {
        if (a.kind != b.kind) return threeWay(a.kind, b.kind);
        switch (KeyKind(a.kind)) {
        case KeyKind::Empty:
            return 0;
        case KeyKind::Text:
            if (a.head != b.head) return a.head < b.head ? -1 : 1;
            if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
            if (a.length <= 8 && b.length <= 8) return threeWay(a.length, b.length);
            // At least one text has more than eight characters and the first eight agree, as with
            // "12345678" and "123456789": only the full texts can decide.
            return texts[size_t(a.row)].compare(texts[size_t(b.row)]);
        default:
            return compareSortKeys(values[size_t(a.row)], values[size_t(b.row)]);
        }
    };
    // Equal keys in loaded order: the stable sort the lists have always had.
    // With the row as the last key the order is total, so the slices can be
    // sorted each on its core and then merged.
    const auto before = [&](const ListSortEntry &a, const ListSortEntry &b) {
        const int c = compareKeys(a, b);
        return c != 0 ? c < 0 : a.row < b.row;
    };
    const int pieces = listPiecesFor(sourceCount_);
    // The same formula as in forEachRowPiece, and it has to stay so: the merge below relies on
    // these bounds being those of the sorted slices.
    const auto pieceStart = [&](int piece) { return entries.begin() + qint64(n) * piece / pieces; };
    forEachRowPiece(sourceCount_, pieces, [&](int, int begin, int end) {
        std::sort(entries.begin() + begin, entries.begin() + end, before);
    });
    // Before each turn everything up to pieceStart(piece) is already in order, and the next slice
    // is merged into it. With one piece there is nothing to merge.
    for (int piece = 1; piece < pieces; ++piece)
        std::inplace_merge(entries.begin(), pieceStart(piece), pieceStart(piece + 1), before);
    sorted.rows.resize(n);
    sorted.runEnds.clear();
    for (size_t i = 0; i < n; ++i) {
        sorted.rows[i] = entries[i].row;
        // Uses compareKeys and not `before`, which breaks ties by row and so would put each row in
        // a run of its own.
        if (i + 1 < n && compareKeys(entries[i], entries[i + 1]) != 0) sorted.runEnds.push_back(int(i + 1));
    }
    if (n > 0) sorted.runEnds.push_back(int(n));
    // Set only once everything is filled in: if a sort key throws, the slot stays invalid and the
    // next call starts over.
    sorted.valid = true;
    // The texts made for the sort are let go a piece on each core as well.
    forEachRowPiece(sourceCount_, listPiecesFor(sourceCount_), [&](int, int begin, int end) {
        std::fill(texts.begin() + begin, texts.begin() + end, QString());
        std::fill(values.begin() + begin, values.begin() + end, QVariant());
    });
    return sorted;
}

// Lays the keys of all rows end to end in searchKeys_, with searchKeyStart_ saying where each
// row's begin. searchTexts runs on several threads at once, so it must not change shared data.
void ListModelBase::buildSearchKeys()
{
    // A long list is lower-cased a piece of rows on each core.
    struct Piece
    {
        // The slice's keys end to end, and how many each of its rows gave, from which the starting
        // points are worked out afterwards.
        std::vector<QString> keys;
        std::vector<int> counts;
    };
    std::vector<Piece> parts(static_cast<size_t>(listPiecesFor(sourceCount_)));
    forEachRowPiece(sourceCount_, int(parts.size()), [&](int piece, int begin, int end) {
        Piece &part = parts[size_t(piece)];
        QStringList texts, lastTexts, lastKeys;
        part.counts.reserve(size_t(end - begin));
        for (int r = begin; r < end; ++r) {
            searchTexts(r, texts);
            // Room is guessed from the first row's number of texts; rows with more or fewer still
            // work.
            if (r == begin) part.keys.reserve(size_t(end - begin) * size_t(texts.size()));
            // Only grows, so a row with fewer texts does not lose what is remembered for the later
            // positions.
            if (lastTexts.size() < texts.size())
                lastTexts.resize(texts.size()), lastKeys.resize(texts.size());
            for (qsizetype k = 0; k < texts.size(); ++k) {
                const QString &text = std::as_const(texts)[k];
                // Roles, towns, first names come again and again: the key
                // of the row before is shared rather than lower-cased anew.
                if (text != lastTexts[k]) {
                    lastTexts[k] = text;
                    lastKeys[k] = sortText(text);
                }
                // Copying a QString shares its characters, so repeated values take up their text
                // only once within a run.
                part.keys.push_back(lastKeys[k]);
            }
            part.counts.push_back(int(texts.size()));
        }
    });
    searchKeys_.clear();
    searchKeyStart_.assign(size_t(sourceCount_) + 1, 0);
    size_t total = 0;
    for (const Piece &part : parts)
        total += part.keys.size();
    searchKeys_.reserve(total);
    int r = 0;
    for (Piece &part : parts) {
        // Pieces are taken in order, so the keys follow the source rows whichever thread finished
        // first.
        std::move(part.keys.begin(), part.keys.end(), std::back_inserter(searchKeys_));
        for (int count : part.counts) {
            // Rows with 2 and 3 texts give the starts 0, 2, 5. The extra last entry lets the final
            // row find its end like the others.
            searchKeyStart_[size_t(r) + 1] = searchKeyStart_[size_t(r)] + count;
            ++r;
        }
    }
    searchKeysBuilt_ = true;
}

// The needle must lie within one text; it is not matched across two. The keys must have been
// built, or there are no starts to read.
bool ListModelBase::searchKeysContain(int sourceRow, const QString &needle) const
{
    const int end = searchKeyStart_[size_t(sourceRow) + 1];
    for (int k = searchKeyStart_[size_t(sourceRow)]; k < end; ++k)
        if (searchKeys_[size_t(k)].contains(needle)) return true;
    return false;
}

void ListModelBase::setState(State state)
{
    // Setting the state it already has sends no signal, so listeners hear changes only.
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state_);
}

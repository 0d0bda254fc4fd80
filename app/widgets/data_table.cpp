#include "widgets/data_table.h"

#include "widgets/busy_indicator.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCollator>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

enum class KeyKind { Empty, Number, Time, Text };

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

QDateTime asDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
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
    if (type == QMetaType::Double || type == QMetaType::Float)
        return std::isnan(v.toDouble()) ? KeyKind::Empty : KeyKind::Number;
    if (type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime)
        return asDateTime(v).isValid() ? KeyKind::Time : KeyKind::Empty;
    return KeyKind::Text;
}

const QCollator &frenchCollator()
{
    // Case-insensitive: letters compare first, accents and case only break ties.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::French, QLocale::France)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareSortKeys(const QVariant &a, const QVariant &b)
{
    const KeyKind ka = kindOf(a), kb = kindOf(b);
    if (ka != kb) return threeWay(int(ka), int(kb));
    switch (ka) {
    case KeyKind::Empty:
        return 0;
    case KeyKind::Number:
        if (isIntegral(a.typeId()) && isIntegral(b.typeId())) return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    case KeyKind::Time:
        return threeWay(asDateTime(a), asDateTime(b));
    case KeyKind::Text:
        return frenchCollator().compare(a.toString(), b.toString());
    }
    return 0;
}

// Serves the table's records to the view, in the table's order.
class DataTableModel : public QAbstractTableModel
{
public:
    explicit DataTableModel(DataTableWidget *table) : QAbstractTableModel(table), t_(table) {}

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(t_->order_.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : t_->columnCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(t_->order_.size())) return {};
        if (role == Qt::BackgroundRole)
            return t_->isRowTinted(index.row()) ? QVariant(t_->tint_) : QVariant();
        const int dc = t_->dataColumn(index.column());
        if (dc < 0) return {};
        const int row = t_->order_[size_t(index.row())];
        const auto &spec = t_->columns_[size_t(dc)];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return spec.hasWidget ? QVariant() : t_->display(row, dc);
        case Qt::DecorationRole:
            return spec.hasIcon ? QVariant(t_->icon(row, dc)) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(spec.alignment);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return t_->columnTitle(section);
        if (role == Qt::TextAlignmentRole) {
            const int dc = t_->dataColumn(section);
            const Qt::Alignment a = dc < 0 ? Qt::AlignLeft : t_->columns_[size_t(dc)].alignment;
            return QVariant::fromValue((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        }
        return {};
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    DataTableWidget *t_;
};

// Paints the tint and keeps the cell text clear of the edges, the same way in
// every style: style sheets ignore the model's background once they style items.
class TableDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int Padding = 12;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant tint = index.data(Qt::BackgroundRole);
        if (tint.canConvert<QColor>() && tint.value<QColor>().isValid())
            painter->fillRect(option.rect, tint.value<QColor>());
        QStyleOptionViewItem o = option;
        o.rect = option.rect.adjusted(Padding, 0, -Padding, 0);
        o.backgroundBrush = Qt::NoBrush;
        o.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * Padding, 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = Qt::NoBrush;
    }
};

// The header paints the sort arrow itself, in the theme's primary colour,
// in the room the style sheet keeps on the right of every section.
class SortHeader : public QHeaderView
{
public:
    explicit SortHeader(DataTableWidget *table) : QHeaderView(Qt::Horizontal), table_(table) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (logicalIndex != table_->sortColumn()) return;
        // Next to the label: after it for left-aligned columns, before it for numbers.
        const int size = 16;
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        const int textWidth = QFontMetrics(bold).horizontalAdvance(
            model()->headerData(logicalIndex, Qt::Horizontal).toString());
        const bool right =
            model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignRight;
        int x = right ? rect.right() - TextPadding - textWidth - 6 - size
                      : rect.left() + TextPadding + textWidth + 6;
        x = std::clamp(x, rect.left() + 2, rect.right() - size - 2);
        const QString name = table_->sortOrder() == Qt::AscendingOrder ? QStringLiteral("arrow-upward")
                                                                       : QStringLiteral("arrow-downward");
        painter->save();
        painter->setClipRect(rect);
        painter->drawPixmap(
            QRect(x, rect.center().y() - size / 2 + 1, size, size),
            icons::themed(name, palette().color(QPalette::Highlight), size).pixmap(size, size));
        painter->restore();
    }
    // The cells' text starts this far from the cell's edge (delegate padding
    // plus the style's own margin); the style sheet pads the header alike.
    static constexpr int TextPadding = 15;

private:
    DataTableWidget *table_;
};

DataTableWidget::DataTableWidget(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    model_ = new DataTableModel(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setProperty("role", "tableCard");
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(1, 1, 1, 8);
    outer->addWidget(card);

    view_ = new QTableView(card);
    view_->setObjectName(objectName + QStringLiteral(".view"));
    header_ = new SortHeader(this);
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setItemDelegate(new TableDelegate(view_));
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(false);
    header_->setHighlightSections(false);
    header_->setMinimumSectionSize(96);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setFixedHeight(44);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(46);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setMouseTracking(true);
    view_->setCornerButtonEnabled(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->viewport()->setCursor(Qt::PointingHandCursor);
    view_->installEventFilter(this);
    connect(header_, &QHeaderView::sectionClicked, this, &DataTableWidget::clickHeader);
    connect(view_, &QTableView::clicked, this, &DataTableWidget::onCellClicked);

    empty_ = new EmptyState(QStringLiteral("Aucune donnée"), QStringLiteral("inbox"),
                            objectName + QStringLiteral(".empty"));
    error_ = new ErrorState({}, objectName + QStringLiteral(".error"));
    error_->setRetryVisible(true);
    connect(error_, &ErrorState::retryRequested, this, &DataTableWidget::refreshRequested);
    loadingPage_ = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loadingPage_);
    busy_ = new BusyIndicator(loadingPage_, 36);
    busy_->setObjectName(objectName + QStringLiteral(".busy"));
    loadingLayout->addWidget(busy_, 0, Qt::AlignCenter);

    pages_ = new QStackedWidget(card);
    pages_->addWidget(view_);
    pages_->addWidget(empty_);
    pages_->addWidget(error_);
    pages_->addWidget(loadingPage_);
    inner->addWidget(pages_);

    refresh_ = new QAction(icons::themed(QStringLiteral("refresh"), palette().color(QPalette::WindowText)),
                           QStringLiteral("Actualiser"), this);
    refresh_->setObjectName(objectName + QStringLiteral(".refresh"));
    refresh_->setToolTip(QStringLiteral("Actualiser (F5)"));
    refresh_->setShortcut(QKeySequence(Qt::Key_F5));
    refresh_->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh_);
    connect(refresh_, &QAction::triggered, this, &DataTableWidget::refreshRequested);

    changeEvent(nullptr);
    updateState();
}

DataTableWidget::~DataTableWidget()
{
    // The view asks the model about columns while it is taken down; it must go
    // while the columns, and the records of the typed part, still answer.
    actionCells_.clear();
    delete pages_;
    view_ = nullptr;
}

int DataTableWidget::columnCount() const
{
    return int(columns_.size()) + (actions_.empty() ? 0 : 1);
}

int DataTableWidget::columnOf(const QString &title) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columnTitle(c) == title) return c;
    return -1;
}

QString DataTableWidget::columnTitle(int column) const
{
    const int dc = dataColumn(column);
    if (dc < 0) return column == 0 && !actions_.empty() ? QStringLiteral("Actions") : QString();
    return dc < int(columns_.size()) ? columns_[size_t(dc)].title : QString();
}

void DataTableWidget::clickHeader(int column)
{
    if (column == sortColumn_)
        sortBy(column, sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sortBy(column, Qt::AscendingOrder);
}

void DataTableWidget::sortBy(int column, Qt::SortOrder order)
{
    const int dc = dataColumn(column);
    if (dc < 0 || dc >= int(columns_.size()) || !columns_[size_t(dc)].sortable) return;
    sortColumn_ = column;
    sortOrder_ = order;
    rowsChanged();
    emit sortChanged(sortColumn_, sortOrder_);
}

void DataTableWidget::clearSort()
{
    if (sortColumn_ < 0) return;
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    rowsChanged();
    emit sortChanged(sortColumn_, sortOrder_);
}

void DataTableWidget::setDescendingMode(Descending mode)
{
    descending_ = mode;
    rowsChanged();
}

void DataTableWidget::setEmptyText(const QString &text)
{
    empty_->setText(text);
}

void DataTableWidget::setLoading(bool loading)
{
    loading_ = loading;
    if (loading) errorShown_ = false;
    busy_->setRunning(loading);
    updateState();
}

void DataTableWidget::showError(const QString &text)
{
    error_->setText(text);
    errorShown_ = true;
    loading_ = false;
    busy_->setRunning(false);
    updateState();
}

DataTableWidget::State DataTableWidget::state() const
{
    if (loading_) return State::Loading;
    if (errorShown_) return State::Error;
    return order_.empty() ? State::Empty : State::Rows;
}

int DataTableWidget::sourceRow(int displayRow) const
{
    return displayRow >= 0 && displayRow < int(order_.size()) ? order_[size_t(displayRow)] : -1;
}

QString DataTableWidget::cellText(int displayRow, int column) const
{
    return model_->data(model_->index(displayRow, column), Qt::DisplayRole).toString();
}

QToolButton *DataTableWidget::actionButton(int displayRow, const QString &name) const
{
    if (displayRow < 0 || displayRow >= int(actionCells_.size()) || !actionCells_[size_t(displayRow)])
        return nullptr;
    return actionCells_[size_t(displayRow)]->findChild<QToolButton *>(name);
}

void DataTableWidget::setSpecs(std::vector<ColumnSpec> columns, std::vector<ActionSpec> actions)
{
    columns_ = std::move(columns);
    actions_ = std::move(actions);
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    rowsChanged();
}

void DataTableWidget::rowsReplaced()
{
    loading_ = false;
    errorShown_ = false;
    busy_->setRunning(false);
    rowsChanged();
}

void DataTableWidget::rowsChanged()
{
    // The view forgets its cell widgets on reset and deletes them later; they
    // lose their names now so nobody finds a button of a line that is gone.
    for (QWidget *cell : actionCells_) {
        if (!cell) continue;
        for (QObject *child : cell->findChildren<QObject *>())
            child->setObjectName(QString());
    }
    actionCells_.clear();
    applyOrder();
    model_->reset();
    // A reset also resets the header's sections: widths go back on each time.
    applyColumnWidths();
    rebuildCellWidgets();
    header_->viewport()->update();
    updateState();
}

void DataTableWidget::applyOrder()
{
    order_.clear();
    const int n = sourceCount();
    for (int i = 0; i < n; ++i)
        if (accepts(i)) order_.push_back(i);
    const int dc = dataColumn(sortColumn_);
    if (sortColumn_ < 0 || dc < 0 || dc >= int(columns_.size())) return;

    std::vector<std::pair<QVariant, int>> keyed;
    keyed.reserve(order_.size());
    for (int i : order_)
        keyed.emplace_back(sortKey(i, dc), i);
    const bool negate = sortOrder_ == Qt::DescendingOrder && descending_ == Descending::NegatedComparison;
    std::stable_sort(keyed.begin(), keyed.end(), [negate](const auto &a, const auto &b) {
        const int c = compareSortKeys(a.first, b.first);
        return negate ? c > 0 : c < 0;
    });
    if (sortOrder_ == Qt::DescendingOrder && descending_ == Descending::ReversedAscending)
        std::reverse(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i)
        order_[i] = keyed[i].second;
}

void DataTableWidget::rebuildCellWidgets()
{
    const QColor normal = palette().color(QPalette::Highlight);
    const QColor destructive(0xBA, 0x1A, 0x1A);
    for (int r = 0; r < int(order_.size()); ++r) {
        const int source = order_[size_t(r)];
        if (!actions_.empty()) {
            auto *cell = new QWidget();
            cell->setObjectName(QStringLiteral("actionsCell"));
            auto *row = new QHBoxLayout(cell);
            row->setContentsMargins(8, 0, 8, 0);
            row->setSpacing(2);
            for (int a = 0; a < int(actions_.size()); ++a) {
                if (!actionVisible(source, a)) continue;
                const ActionSpec &spec = actions_[size_t(a)];
                auto *button = new QToolButton(cell);
                button->setObjectName(spec.name);
                button->setToolTip(spec.tooltip);
                button->setAccessibleName(spec.tooltip);
                button->setProperty("role", "rowAction");
                button->setAutoRaise(true);
                button->setCursor(Qt::PointingHandCursor);
                button->setIconSize({20, 20});
                button->setIcon(icons::themed(spec.icon, spec.destructive ? destructive : normal, 20));
                button->setEnabled(actionEnabled(source, a));
                const QString name = spec.name;
                connect(button, &QToolButton::clicked, this,
                        [this, name, source] { emit actionTriggered(name, source); });
                row->addWidget(button);
            }
            row->addStretch(1);
            view_->setIndexWidget(model_->index(r, 0), cell);
            actionCells_.push_back(cell);
        }
        for (int dc = 0; dc < int(columns_.size()); ++dc) {
            if (!columns_[size_t(dc)].hasWidget) continue;
            if (QWidget *w = cellWidget(source, dc)) {
                auto *holder = new QWidget();
                auto *box = new QHBoxLayout(holder);
                box->setContentsMargins(12, 0, 12, 0);
                box->addWidget(w, 0, columns_[size_t(dc)].alignment);
                holder->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                view_->setIndexWidget(model_->index(r, dc + (actions_.empty() ? 0 : 1)), holder);
            }
        }
    }
}

void DataTableWidget::applyColumnWidths()
{
    const int count = columnCount();
    for (int c = 0; c < count; ++c) {
        const int dc = dataColumn(c);
        if (dc < 0) {
            const int byButtons = int(actions_.size()) * 34 + 20;
            const int byTitle = header_->fontMetrics().horizontalAdvance(QStringLiteral("Actions")) + 48;
            header_->setSectionResizeMode(c, QHeaderView::Fixed);
            header_->resizeSection(c, std::max(byButtons, byTitle));
            continue;
        }
        const int width = columns_[size_t(dc)].width;
        if (width > 0) {
            header_->setSectionResizeMode(c, QHeaderView::Interactive);
            header_->resizeSection(c, width);
        } else {
            header_->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

void DataTableWidget::updateState()
{
    switch (state()) {
    case State::Loading:
        pages_->setCurrentWidget(loadingPage_);
        break;
    case State::Error:
        pages_->setCurrentWidget(error_);
        break;
    case State::Empty:
        pages_->setCurrentWidget(empty_);
        break;
    case State::Rows:
        pages_->setCurrentWidget(view_);
        break;
    }
}

void DataTableWidget::onCellClicked(const QModelIndex &index)
{
    if (!index.isValid() || dataColumn(index.column()) < 0) return;
    const int source = sourceRow(index.row());
    if (source >= 0) emit rowActivated(source);
}

void DataTableWidget::changeEvent(QEvent *event)
{
    if (event) QWidget::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange) return;
    // The tint: a whisper of the primary colour over the rows' background.
    const QColor base = palette().color(QPalette::Base);
    const QColor accent = palette().color(QPalette::Highlight);
    const double amount = 0.06;
    tint_ = QColor::fromRgbF(base.redF() * (1 - amount) + accent.redF() * amount,
                             base.greenF() * (1 - amount) + accent.greenF() * amount,
                             base.blueF() * (1 - amount) + accent.blueF() * amount);
    if (event) {
        refresh_->setIcon(icons::themed(QStringLiteral("refresh"), palette().color(QPalette::WindowText)));
        if (view_) view_->viewport()->update();
    }
}

bool DataTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int source = sourceRow(view_->currentIndex().row());
            if (source >= 0) {
                emit rowActivated(source);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

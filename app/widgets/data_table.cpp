/*
 * Shows a list model as a painted table and swaps the rows for a loading, error or empty page as
 * the model's state changes. A delegate draws the cells from the model's roles, and a custom
 * header draws the sort arrow. One layout function places the action buttons for painting, hit
 * tests and tooltips, so what is seen and what is clicked agree. An event filter on the view and
 * its viewport turns clicks and keys into signals carrying a source row, and records the hover
 * position that the delegate reads. The model is not owned and must outlive the table.
 */
#include "widgets/data_table.h"

#include "services/list_model.h"
#include "widgets/busy_indicator.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int CellPadding = 12;
// The square a button takes, larger than its icon to leave room for the halo and an easier click.
constexpr int ActionSlot = 34;
constexpr int ActionIcon = 20;
constexpr int ActionsLead = 8;
const QColor DestructiveColor(0xBA, 0x1A, 0x1A);

// A button of an actions cell: the action as the model describes it, whether
// the row lets it be used, and where it is painted.
struct PaintedAction
{
    // Points into the model's action list, so a PaintedAction is for immediate use and must not be
    // kept across a change of that list.
    const ListModelBase::ActionInfo *info;
    bool enabled;
    QRect rect;
};

// Column 0 belongs to the buttons when the model has actions; otherwise it is an ordinary column.
bool isActionsCell(const ListModelBase *model, const QModelIndex &index)
{
    return index.isValid() && model->hasActions() && index.column() == 0;
}

// The buttons of a row's actions cell, left to right, in the cell's rectangle.
std::vector<PaintedAction> layoutActions(const ListModelBase *model, int visibleRow, const QRect &cell)
{
    // Slots are packed: an action the row does not offer leaves no gap, so the same action can sit
    // at another x in another row. In a cell starting at x 0, three offered actions begin at 8, 42
    // and 76.
    std::vector<PaintedAction> out;
    int x = cell.left() + ActionsLead;
    for (const ListModelBase::OfferedAction &o : model->offeredActions(visibleRow)) {
        // The +1 makes up for QRect's centre rounding down: a 46 pixel row starting at y 0 has its
        // centre at 22, so the slot runs from 6 to 39, with 6 pixels free above and below.
        out.push_back({&model->actions()[size_t(o.action)], o.enabled,
                       QRect(x, cell.center().y() - ActionSlot / 2 + 1, ActionSlot, ActionSlot)});
        x += ActionSlot;
    }
    return out;
}

// Paints every cell: the tint, the text clear of the edges, check marks,
// chips, swatches and the actions column's buttons.
class TableDelegate : public QStyledItemDelegate
{
public:
    TableDelegate(const ListModelBase *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

    // Both colours are invalid until DataTable::updateTint() fills them in.
    QColor tint;
    QColor accent;
    // Mouse position in viewport coordinates, the same system as option.rect, written by the
    // table's event filter; (-1, -1) stands for no mouse over the rows.
    QPoint hover{-1, -1};

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Backgrounds go down in order: the model's own row tint, or else the alternate tint on
        // rows 0, 2, 4 and so on, then the selection. The selection is translucent and laid on
        // last, so a selected row still shows its tint beneath.
        const QVariant rowTint = index.data(ListModelBase::RowTintRole);
        if (rowTint.isValid())
            painter->fillRect(option.rect, rowTint.value<QColor>());
        else if (index.row() % 2 == 0)
            painter->fillRect(option.rect, tint);
        if (option.state & QStyle::State_Selected) {
            QColor selection = accent;
            selection.setAlphaF(0.16);
            painter->fillRect(option.rect, selection);
        }
        // Settled before the cell kind is read, so the kind the model gives for an actions cell is
        // not consulted.
        if (isActionsCell(model_, index)) {
            paintActions(painter, option, index);
            return;
        }
        switch (CellKind(index.data(ListModelBase::CellKindRole).toInt())) {
        case CellKind::Check:
            paintCheck(painter, option, index);
            return;
        case CellKind::Chip:
            paintChip(painter, option, index);
            return;
        case CellKind::Swatch:
            paintSwatch(painter, option, index);
            return;
        case CellKind::Icon:
            paintIcon(painter, option, index);
            return;
        case CellKind::Text:
            break;
        }
        // Plain text is left to the base class in a narrower rectangle. The backgrounds already
        // fill the full cell, so the padding moves the text alone.
        QStyleOptionViewItem o = option;
        o.rect = option.rect.adjusted(CellPadding, 0, -CellPadding, 0);
        // The selection is already painted; with these flags left on, the style would add its own
        // highlight and focus frame.
        o.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QStyledItemDelegate::paint(painter, o, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Gives back the 24 pixels that paint() takes from the text's rectangle, so a column sized
        // to its contents does not elide them.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * CellPadding, 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base paint() calls this method. Dropping the brush keeps a background given by the
        // model from covering the tint and the selection.
        option->backgroundBrush = Qt::NoBrush;
    }

private:
    // Row actions name their icon by file name (the model has no widgets);
    // the kit's RowAction fills that name from an Icon.
    QPixmap iconPixmap(const QString &name, const QColor &color) const
    {
        // The colour, alpha included, is part of the key, so after a theme change the new colour
        // misses the cache and gets its own pixmap; no entry has to be cleared.
        const QString key = name + color.name(QColor::HexArgb);
        auto it = pixmaps_.find(key);
        if (it == pixmaps_.end())
            it = pixmaps_.insert(key, icons::themed(name, color, ActionIcon).pixmap(ActionIcon));
        return *it;
    }

    void paintActions(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The theme's palette has no disabled group of its own: the outline
        // grey tells an action that cannot be used from one that can.
        const QColor muted = option.palette.color(QPalette::Mid);
        for (const PaintedAction &a : layoutActions(model_, index.row(), option.rect)) {
            // Disabled wins over destructive: a delete button that cannot be used is grey, not
            // red, and gets no halo.
            QColor color = a.info->destructive ? DestructiveColor : accent;
            if (!a.enabled) color = muted;
            if (a.enabled && a.rect.contains(hover)) {
                QColor halo = color;
                halo.setAlphaF(0.12);
                painter->setPen(Qt::NoPen);
                painter->setBrush(halo);
                // Inset by 3 on each side, the 34 pixel slot gives a circle 28 pixels wide.
                painter->drawEllipse(a.rect.adjusted(3, 3, -3, -3));
            }
            // Centred with the same rounding as the slot: for a slot from x 8 to 41 the centre is
            // 24, so the icon spans 15 to 34, 7 pixels from either side.
            const QRect iconRect(a.rect.center().x() - ActionIcon / 2 + 1,
                                 a.rect.center().y() - ActionIcon / 2 + 1, ActionIcon, ActionIcon);
            painter->drawPixmap(iconRect, iconPixmap(a.info->icon, color));
        }
        painter->restore();
    }

    // Places a mark, icon or chip of the given size inside the padded cell. The horizontal part of
    // the model's alignment is kept and the vertical is forced to the centre; with no alignment
    // given the flags are empty, which puts the content at the left.
    QRect contentRect(const QStyleOptionViewItem &option, const QModelIndex &index, QSize size) const
    {
        const QRect inner = option.rect.adjusted(CellPadding, 0, -CellPadding, 0);
        const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        return QStyle::alignedRect(Qt::LeftToRight, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                   size, inner);
    }

    void paintCheck(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        // An unchecked cell stays blank rather than showing an empty box.
        if (!index.data(ListModelBase::CheckRole).toBool()) return;
        painter->drawPixmap(contentRect(option, index, {ActionIcon, ActionIcon}),
                            iconPixmap(icons::name(Icon::Check), accent));
    }

    void paintIcon(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QString name = index.data(ListModelBase::CellIconRole).toString();
        if (name.isEmpty()) return;
        QColor color = index.data(ListModelBase::CellColorRole).value<QColor>();
        // The model may leave the colour out; an invalid one falls back to the accent.
        if (!color.isValid()) color = accent;
        painter->drawPixmap(contentRect(option, index, {ActionIcon, ActionIcon}), iconPixmap(name, color));
    }

    void paintChip(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QString text = index.data().toString();
        if (text.isEmpty()) return;
        QColor color = index.data(ListModelBase::CellColorRole).value<QColor>();
        if (!color.isValid()) color = accent;
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.9);
        font.setWeight(QFont::DemiBold);
        // Measured with the smaller, heavier font that is later set on the painter; the cell's own
        // font would give the chip a wrong size.
        const QFontMetrics fm(font);
        // The text plus 26 pixels, capped by the padded cell. A 60 pixel text makes an 86 pixel
        // chip; in an 80 pixel column the cap is 56 and the text is elided to 40.
        const QSize size(std::min(fm.horizontalAdvance(text) + 26, option.rect.width() - 2 * CellPadding),
                         fm.height() + 8);
        const QRect chip = contentRect(option, index, size);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // One colour serves twice: at 16% opacity for the fill, and darkened for the text so that
        // it stands out from that fill.
        QColor fill = color;
        fill.setAlphaF(0.16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        // A radius of half the height gives fully round ends.
        painter->drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
        painter->setPen(color.darker(130));
        painter->setFont(font);
        painter->drawText(chip, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, chip.width() - 16));
        painter->restore();
    }

    void paintSwatch(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QColor color = index.data(ListModelBase::CellColorRole).value<QColor>();
        const QRect inner = option.rect.adjusted(CellPadding, 0, -CellPadding, 0);
        const QRect disc(inner.left(), inner.center().y() - 8, 16, 16);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(option.palette.color(QPalette::Mid));
        // Without a valid colour the disc is an empty ring, and the text still follows it.
        painter->setBrush(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
        painter->drawEllipse(disc);
        painter->setPen(option.palette.color(QPalette::Text));
        // The text starts 24 pixels in, which is the 16 pixel disc and a gap of 8, and the elision
        // width shrinks by the same 24.
        painter->drawText(
            inner.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, inner.width() - 24));
        painter->restore();
    }

    const ListModelBase *model_;
    // Mutable because the const paint methods fill it at the first use of a name and colour.
    mutable QHash<QString, QPixmap> pixmaps_;
};

} // namespace

// The header paints the sort arrow itself, in the theme's primary colour,
// in the room the style sheet keeps beside every section's label.
class SortHeader : public QHeaderView
{
public:
    explicit SortHeader(ListModelBase *model) : QHeaderView(Qt::Horizontal), model_(model) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base draws the background and label first, so that the arrow lands on top of them.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (logicalIndex != model_->sortColumn()) return;
        const int size = 16;
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        // The base class does not tell where it drew the label, so its width is measured again
        // here, in demi-bold. A header styled with another weight would shift the arrow from the
        // end of the text.
        const int textWidth = QFontMetrics(bold).horizontalAdvance(model_->columnTitle(logicalIndex));
        const bool right =
            model_->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignRight;
        // The arrow follows a left-aligned title and precedes a right-aligned one. For a section
        // from x 0 to 199 and a 60 pixel title, x is 81 on the left and 102 on the right.
        int x = right ? rect.right() - TextPadding - textWidth - 6 - size
                      : rect.left() + TextPadding + textWidth + 6;
        // Keeps the arrow inside a section too narrow for its title. std::clamp needs the lower
        // bound not to exceed the upper, which holds from a width of 21 pixels up.
        x = std::clamp(x, rect.left() + 2, rect.right() - size - 2);
        const Icon arrow =
            model_->sortOrder() == Qt::AscendingOrder ? Icon::ArrowUpward : Icon::ArrowDownward;
        painter->save();
        painter->setClipRect(rect);
        painter->drawPixmap(
            QRect(x, rect.center().y() - size / 2 + 1, size, size),
            icons::themed(arrow, palette().color(QPalette::Highlight), size).pixmap(size, size));
        painter->restore();
    }

private:
    // The cells' text starts this far from the cell's edge (delegate padding
    // plus the style's own margin); the style sheet pads the header alike.
    static constexpr int TextPadding = 15;
    ListModelBase *model_;
};

// Builds the view, the three other pages and the two actions, then runs updateTint(),
// applyColumnWidths() and showState() once by hand, since the signals and events that call them
// later report changes only. Those calls come last because they use the members created before
// them.
DataTable::DataTable(ListModelBase *model, const QString &objectName, QWidget *parent)
    : QWidget(parent), model_(model)
{
    setObjectName(objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setProperty("role", "tableCard");
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(1, 1, 1, 8);
    outer->addWidget(card);

    view_ = new QTableView(card);
    view_->setObjectName(objectName + QStringLiteral(".view"));
    view_->setAccessibleName(objectName);
    header_ = new SortHeader(model);
    // The view becomes the header's owner, so the header dies with it.
    view_->setHorizontalHeader(header_);
    view_->setModel(model);
    // setItemDelegate() takes no ownership; the view as parent frees the delegate. eventFilter()
    // and updateTint() cast itemDelegate() back to TableDelegate, so no other kind may be
    // installed.
    view_->setItemDelegate(new TableDelegate(model, view_));
    // A header created by hand is not clickable by default, and sectionClicked would not be
    // emitted.
    header_->setSectionsClickable(true);
    // The style's own indicator would show beside the arrow that SortHeader paints.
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
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and neither the halo nor the
    // cursor would follow the mouse.
    view_->setMouseTracking(true);
    view_->setCornerButtonEnabled(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both are watched: keys and the context menu are handled on the view, mouse and tooltip
    // events on the viewport, whose coordinates indexAt() expects.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionClicked, model, &ListModelBase::clickHeader);
    // A reset may bring other columns, so the widths are applied again.
    connect(model, &QAbstractItemModel::modelReset, this, &DataTable::applyColumnWidths);
    connect(model, &ListModelBase::stateChanged, this, &DataTable::showState);
    // The arrow is painted from the model's sort state, so a change of that state needs a repaint
    // of the header.
    connect(model, &ListModelBase::sortChanged, header_->viewport(),
            [this] { header_->viewport()->update(); });

    empty_ =
        new EmptyState(QStringLiteral("Aucune donnée"), Icon::Inbox, objectName + QStringLiteral(".empty"));
    error_ = new ErrorState({}, objectName + QStringLiteral(".error"));
    error_->setRetryVisible(true);
    connect(error_, &ErrorState::retryRequested, this, &DataTable::refreshRequested);
    // Created without a parent; the stack adopts it when it is added as a page.
    loadingPage_ = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loadingPage_);
    busy_ = new BusyIndicator(loadingPage_, 36);
    busy_->setObjectName(objectName + QStringLiteral(".busy"));
    loadingLayout->addWidget(busy_, 0, Qt::AlignCenter);

    pages_ = new QStackedWidget(card);
    // addWidget() reparents its page, so the stack owns the view as well, which the destructor
    // relies on.
    pages_->addWidget(view_);
    pages_->addWidget(empty_);
    pages_->addWidget(error_);
    pages_->addWidget(loadingPage_);
    inner->addWidget(pages_);

    refresh_ = new QAction(QStringLiteral("Actualiser"), this);
    refresh_->setObjectName(objectName + QStringLiteral(".refresh"));
    refresh_->setToolTip(QStringLiteral("Actualiser (F5)"));
    refresh_->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 works wherever the focus is in the window, while Ctrl+C below answers only with the focus
    // inside the table, so it does not take the key from a text field elsewhere. addAction() is
    // what makes these shortcuts live.
    refresh_->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh_);
    connect(refresh_, &QAction::triggered, this, &DataTable::refreshRequested);
    copy_ = new QAction(QStringLiteral("Copier"), this);
    copy_->setObjectName(objectName + QStringLiteral(".copy"));
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copy_);
    connect(copy_, &QAction::triggered, this, &DataTable::copySelection);

    updateTint();
    applyColumnWidths();
    showState();
}

DataTable::~DataTable()
{
    // The view goes first, while the model still answers about its columns,
    // and without this table watching it die.
    view_->removeEventFilter(this);
    view_->viewport()->removeEventFilter(this);
    // Tells eventFilter(), changeEvent() and updateTint() that the view is gone, should an event
    // arrive while the pages are deleted.
    view_ = nullptr;
    // Takes the view with its header and delegate, and the other three pages.
    delete pages_;
}

void DataTable::setEmptyText(const QString &text)
{
    empty_->setText(text);
}

QString DataTable::emptyText() const
{
    return empty_->text();
}

void DataTable::showState()
{
    using State = ListModelBase::State;
    const State state = model_->state();
    // Set on every pass, so the indicator stops when loading ends, whichever state follows.
    busy_->setRunning(state == State::Loading);
    switch (state) {
    case State::Loading:
        pages_->setCurrentWidget(loadingPage_);
        break;
    case State::Error:
        error_->setText(model_->errorText());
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

void DataTable::applyColumnWidths()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->hasActions() && c == 0) {
            // Counts all the model's actions, not those one row offers, so the fullest row fits.
            // Three actions need 3 * 34 + 16 = 118 pixels; with one action the 50 pixels may be
            // less than the title needs, and the wider of the two is taken.
            const int byButtons = int(model_->actions().size()) * ActionSlot + 2 * ActionsLead;
            const int byTitle = header_->fontMetrics().horizontalAdvance(QStringLiteral("Actions")) + 48;
            header_->setSectionResizeMode(c, QHeaderView::Fixed);
            header_->resizeSection(c, std::max(byButtons, byTitle));
        } else if (const int width = model_->columnWidth(c); width > 0) {
            // A width from the model is a starting point that the user may drag; a later reset
            // puts it back.
            header_->setSectionResizeMode(c, QHeaderView::Interactive);
            header_->resizeSection(c, width);
        } else {
            // Columns without a width share the room the others leave.
            header_->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

QRect DataTable::actionRect(int visibleRow, const QString &name) const
{
    if (!model_->hasActions()) return {};
    const QModelIndex index = model_->index(visibleRow, 0);
    // visualRect() gives the rectangle the delegate was asked to paint, so the result follows
    // scrolling and may lie outside the viewport.
    for (const PaintedAction &a : layoutActions(model_, visibleRow, view_->visualRect(index)))
        if (a.info->name == name) return a.rect;
    return {};
}

// Finds the button under a position. Disabled buttons are returned too, because their tooltip is
// still shown, so callers that act on a hit must test enabled. The lead and the space after the
// last button give nothing.
std::optional<DataTable::ActionHit> DataTable::actionAt(const QPoint &pos) const
{
    const QModelIndex index = view_->indexAt(pos);
    if (!isActionsCell(model_, index)) return std::nullopt;
    for (const PaintedAction &a : layoutActions(model_, index.row(), view_->visualRect(index)))
        if (a.rect.contains(pos)) return ActionHit{a.info, a.enabled, a.rect};
    return std::nullopt;
}

std::vector<int> DataTable::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : view_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in the order they were selected; sorting restores the display
    // order that copied text should have.
    std::sort(rows.begin(), rows.end());
    // With nothing selected the current row stands in, so the result is empty only when there is
    // no current row either.
    if (rows.empty() && view_->currentIndex().isValid()) rows.push_back(view_->currentIndex().row());
    return rows;
}

void DataTable::copySelection()
{
    const std::vector<int> rows = selectedRows();
    // Leaves the clipboard as it was instead of emptying it.
    if (rows.empty()) return;
    QGuiApplication::clipboard()->setText(model_->toTsv(rows));
}

void DataTable::triggerAt(const QPoint &pos)
{
    const QModelIndex index = view_->indexAt(pos);
    if (!index.isValid()) return;
    // A click in the actions cell never opens the row, even between the buttons or on a disabled
    // one, so a near miss has no effect.
    if (isActionsCell(model_, index)) {
        if (const auto hit = actionAt(pos); hit && hit->enabled)
            emit actionTriggered(hit->info->name, model_->sourceRow(index.row()));
        return;
    }
    // Signals carry the source row because the visible number changes with sorting and filtering.
    if (rowsOpen_) emit rowActivated(model_->sourceRow(index.row()));
}

QMenu *DataTable::rowMenu(int visibleRow)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(objectName() + QStringLiteral(".menu"));
    // Resolved once, when the menu is built, and captured by the entries below, so they keep to
    // this record even if the rows are sorted anew while the menu is open.
    const int source = model_->sourceRow(visibleRow);
    // A visible row without a record gets an empty menu, still owned by the caller.
    if (source < 0) return menu;
    if (rowsOpen_) {
        QAction *open = menu->addAction(QStringLiteral("Ouvrir"));
        open->setObjectName(QStringLiteral("open"));
        connect(open, &QAction::triggered, this, [this, source] { emit rowActivated(source); });
        menu->addSeparator();
    }
    for (const ListModelBase::OfferedAction &o : model_->offeredActions(visibleRow)) {
        const auto &info = model_->actions()[size_t(o.action)];
        QAction *action = menu->addAction(info.text);
        action->setObjectName(info.name);
        action->setEnabled(o.enabled);
        if (info.onDeleteKey) action->setShortcut(QKeySequence::Delete);
        // The entry keeps its own copy of the name, so it does not depend on the model's action
        // list while the menu is open.
        const QString name = info.name;
        connect(action, &QAction::triggered, this,
                [this, name, source] { emit actionTriggered(name, source); });
    }
    if (!model_->actions().empty()) menu->addSeparator();
    QAction *copy = menu->addAction(QStringLiteral("Copier"));
    copy->setObjectName(QStringLiteral("copy"));
    copy->setShortcut(QKeySequence::Copy);
    // Copies the whole selection, not just this row; the event filter sees to it that the row
    // clicked is part of the selection.
    connect(copy, &QAction::triggered, this, &DataTable::copySelection);
    return menu;
}

void DataTable::openMenu(int visibleRow, const QPoint &globalPos)
{
    // The row is -1 for a click below the rows, or for the Menu key with no current row.
    if (visibleRow < 0) return;
    QMenu *menu = rowMenu(visibleRow);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool DataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (!view_) return QWidget::eventFilter(watched, event);
    auto *delegate = static_cast<TableDelegate *>(view_->itemDelegate());
    if (watched == view_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A click with Ctrl or Shift changes the selection and must not open a row as well.
            // The event is not consumed, so the view still does its own handling.
            if (mouse->button() == Qt::LeftButton &&
                !(mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                triggerAt(mouse->position().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = view_->indexAt(pos);
            const auto hit = actionAt(pos);
            const bool overAction = hit && hit->enabled;
            view_->viewport()->setCursor(overAction || (rowsOpen_ && index.isValid() && index.column() > 0)
                                             ? Qt::PointingHandCursor
                                             : Qt::ArrowCursor);
            // Stored before the repaint is requested, as the delegate decides on the halo from it.
            delegate->hover = pos;
            // The whole viewport is repainted so that the button just left loses its halo too;
            // without actions nothing drawn depends on the mouse.
            if (model_->hasActions()) view_->viewport()->update();
            break;
        }
        case QEvent::Leave:
            // Without this the last button would keep its halo once the mouse has gone.
            delegate->hover = {-1, -1};
            view_->viewport()->update();
            break;
        case QEvent::ToolTip: {
            const auto *help = static_cast<QHelpEvent *>(event);
            if (isActionsCell(model_, view_->indexAt(help->pos()))) {
                // Passing the button's rectangle makes the tip go away when the mouse leaves that
                // button, so its neighbour can show its own.
                if (const auto hit = actionAt(help->pos()))
                    QToolTip::showText(help->globalPos(), hit->info->text, view_->viewport(), hit->rect);
                else
                    QToolTip::hideText();
                // Consumed over the whole actions cell, so the view does not show a tip of its own
                // there.
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == view_) {
        if (event->type() == QEvent::ContextMenu) {
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // The Menu key has no useful mouse position, so the menu opens at the centre of the
            // current cell.
            int row = view_->currentIndex().row();
            QPoint at = view_->viewport()->mapToGlobal(view_->visualRect(view_->currentIndex()).center());
            if (menuEvent->reason() != QContextMenuEvent::Keyboard) {
                // Mapped from global coordinates because the event was delivered to the view,
                // whose origin differs from the viewport's by the header.
                const QModelIndex index =
                    view_->indexAt(view_->viewport()->mapFromGlobal(menuEvent->globalPos()));
                row = index.row();
                at = menuEvent->globalPos();
                // A row outside the selection replaces it, as the menu must act on what was
                // clicked. A row already in a multiple selection leaves it alone, so that Copier
                // can take all of those rows.
                if (index.isValid() && !view_->selectionModel()->isRowSelected(row, {}))
                    view_->selectRow(row);
            }
            openMenu(row, at);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int row = view_->currentIndex().row();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
                if (rowsOpen_) emit rowActivated(model_->sourceRow(row));
                // Consumed even when rows do not open, so the key goes no further than the table.
                return true;
            }
            if (key->key() == Qt::Key_Delete && row >= 0) {
                // The model names the action for this row; an empty name means Delete does
                // nothing, though the key is still consumed.
                const QString name = model_->deleteKeyAction(row);
                if (!name.isEmpty()) emit actionTriggered(name, model_->sourceRow(row));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataTable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tint and accent are stored as ready-made colours, so they have to be worked out again
    // for a new theme before the rows are repainted.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateTint();
        if (view_) view_->viewport()->update();
    }
}

void DataTable::updateTint()
{
    if (!view_) return;
    auto *delegate = static_cast<TableDelegate *>(view_->itemDelegate());
    // A whisper of the primary colour over the rows' background.
    const QColor base = palette().color(QPalette::Base);
    const QColor accent = palette().color(QPalette::Highlight);
    const double amount = 0.06;
    // An opaque mix of 94% base and 6% accent for each channel: a base of 1.0 and an accent of 0.0
    // give 0.94. Being opaque, it looks the same whatever was painted beneath.
    delegate->tint = QColor::fromRgbF(base.redF() * (1 - amount) + accent.redF() * amount,
                                      base.greenF() * (1 - amount) + accent.greenF() * amount,
                                      base.blueF() * (1 - amount) + accent.blueF() * amount);
    delegate->accent = accent;
    // The icon is drawn in a fixed colour, so it is made again along with the tint.
    refresh_->setIcon(icons::themed(Icon::Refresh, palette().color(QPalette::WindowText)));
}

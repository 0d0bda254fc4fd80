/*
 * Places items from left to right and starts a new line when the next one does not fit. One
 * routine, arrange, does both the measuring for heightForWidth and the placing for setGeometry, so
 * the height promised and the lines drawn cannot disagree. The layout owns its items until takeAt
 * gives them up.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

// Room for the largest single item is enough, since the others can wrap below it.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line is what the layout would like best.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty()) continue;
        // The gap is added only before a second or later item: widths 100 and 80 with a gap of 12
        // give 192.
        width += item->sizeHint().width() + (width > 0 ? hSpacing_ : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height used, margins included; with `apply` false no item is moved.
int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty()) continue;
        QSize size = item->sizeHint();
        // An item wider than the whole line is narrowed to it rather than clipped.
        if (area.width() > 0) size.setWidth(std::min(size.width(), area.width()));
        size = size.expandedTo(item->minimumSize().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX)));
        // The first item of a line never wraps, or it would leave an empty line above it.
        // QRect::right() is the last column inside, hence the + 1. In a width of 200 with gaps of
        // 12, items of 100 and 80 end at 192 and stay; one of 60 would then end at 264 and wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + vSpacing_;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + hSpacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}

/*
 * Measures and paints blocks, and flows a document's body over the pages of a PDF. Blocks keep no
 * position: a caller asks height() for a given width, then calls paint() at a point it chose, and
 * the two must agree or neighbours would overlap. Blocks that hold others pass both calls down to
 * them. render() first places every part on a page, then paints page by page with header and
 * footer. A table hands over its rows as parts, while a block that gives none moves whole to the
 * next page.
 */
#include "pdf/pdf_layout.h"

#include "services/errors.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace pdf {
namespace {

// The one source of fonts for both measuring and painting; a font made elsewhere could wrap
// differently from its measured height. A size of 0 or less becomes kDefaultTextSize.
QFont layoutFont(double size, bool bold)
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Metrics measured on the page must be those painted: no hinting at 72 dpi.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPointSizeF(size > 0 ? size : kDefaultTextSize);
    font.setBold(bold);
    return font;
}

// Shared by measuring and painting, so that both wrap at the same words.
int layoutTextFlags(Qt::Alignment align)
{
    return int(align | Qt::AlignTop) | Qt::TextWordWrap;
}

// Height of one line of text wrapped in `width`; an empty line keeps its height.
double layoutLineHeight(const QFontMetricsF &fm, double width, const QString &line, Qt::Alignment align)
{
    if (line.isEmpty()) return fm.height();
    // The width is held to at least 1 because a narrow table column less its padding can come out
    // at zero or below. The rectangle is tall enough that only the width shapes the result.
    return fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), layoutTextFlags(align), line).height();
}

// Each entry of the list is a paragraph that wraps by itself. An empty entry leaves a blank line,
// while an empty list has no height at all.
class TextBlock : public Block
{
public:
    TextBlock(QStringList lines, TextStyle style) : lines_(std::move(lines)), style_(style) {}
    double height(QPaintDevice *device, double width) const override
    {
        const QFontMetricsF fm(layoutFont(style_.size, style_.bold), device);
        double h = 0;
        for (const QString &line : lines_)
            h += layoutLineHeight(fm, width, line, style_.align);
        return h;
    }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        painter.setFont(layoutFont(style_.size, style_.bold));
        painter.setPen(style_.color);
        const QFontMetricsF fm(painter.font(), painter.device());
        for (const QString &line : lines_) {
            const double h = layoutLineHeight(fm, width, line, style_.align);
            // The rectangle is one point taller than measured, so that rounding does not clip the
            // last line. Only h is added to y, which keeps the total equal to height().
            if (!line.isEmpty())
                painter.drawText(QRectF(x, y, width, h + 1), layoutTextFlags(style_.align), line);
            y += h;
        }
    }

private:
    QStringList lines_;
    TextStyle style_;
};

class SpaceBlock : public Block
{
public:
    explicit SpaceBlock(double h) : h_(h) {}
    double height(QPaintDevice *, double) const override { return h_; }
    void paint(QPainter &, double, double, double) const override {}

private:
    double h_;
};

class RuleBlock : public Block
{
public:
    RuleBlock(double above, double below, QColor color) : above_(above), below_(below), color_(color) {}
    // 0.75 is the thickness of the line itself, as painted below: rule(8, 0) takes 8.75 points.
    double height(QPaintDevice *, double) const override { return above_ + below_ + 0.75; }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        painter.fillRect(QRectF(x, y + above_, width, 0.75), color_);
    }

private:
    double above_, below_;
    QColor color_;
};

// Stacks its blocks at full width. It gives no parts, so a page break cannot fall inside it;
// wrapping blocks in a column is the way to keep them together.
class ColumnBlock : public Block
{
public:
    explicit ColumnBlock(std::vector<BlockPtr> blocks) : blocks_(std::move(blocks)) {}
    double height(QPaintDevice *device, double width) const override
    {
        double h = 0;
        for (const BlockPtr &b : blocks_)
            h += b->height(device, width);
        return h;
    }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        for (const BlockPtr &b : blocks_) {
            b->paint(painter, x, y, width);
            // Must advance by the same heights that height() adds up, or the block after this
            // column would be misplaced.
            y += b->height(painter.device(), width);
        }
    }

private:
    std::vector<BlockPtr> blocks_;
};

// Sets cells side by side, as tall as the tallest. A cell without a block paints nothing but still
// takes its width and gap, so it can serve as a spacer.
class RowBlock : public Block
{
public:
    RowBlock(std::vector<RowCell> cells, double gap, VAlign align)
        : cells_(std::move(cells)), gap_(gap), align_(align)
    {}
    double height(QPaintDevice *device, double width) const override
    {
        const std::vector<double> widths = widthsIn(width);
        double h = 0;
        for (size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].block) h = std::max(h, cells_[i].block->height(device, widths[i]));
        return h;
    }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        const std::vector<double> widths = widthsIn(width);
        // The full height is needed only to centre cells; with Top each one starts at y and this
        // extra measuring is skipped.
        const double rowHeight = align_ == VAlign::Center ? height(painter.device(), width) : 0;
        for (size_t i = 0; i < cells_.size(); ++i) {
            if (cells_[i].block) {
                double top = y;
                if (align_ == VAlign::Center)
                    top += (rowHeight - cells_[i].block->height(painter.device(), widths[i])) / 2;
                cells_[i].block->paint(painter, x, top, widths[i]);
            }
            x += widths[i] + gap_;
        }
    }

private:
    // Fixed widths and gaps come off first, then the rest is divided by share. Two cells of share
    // 1 with a gap of 16 in 547.28 points leave 531.28, so each gets 265.64.
    std::vector<double> widthsIn(double width) const
    {
        double fixed = gap_ * double(cells_.empty() ? 0 : cells_.size() - 1);
        double shares = 0;
        for (const RowCell &c : cells_) {
            fixed += c.fixedWidth;
            if (c.fixedWidth <= 0) shares += c.share;
        }
        // When the fixed cells and gaps exceed the width, the sharing cells shrink to 0. The fixed
        // ones keep their size and run past the right edge.
        const double left = std::max(0.0, width - fixed);
        std::vector<double> out;
        for (const RowCell &c : cells_)
            out.push_back(c.fixedWidth > 0 ? c.fixedWidth : (shares > 0 ? left * c.share / shares : 0));
        return out;
    }

    std::vector<RowCell> cells_;
    double gap_;
    VAlign align_;
};

class PictureBlock : public Block
{
public:
    PictureBlock(QImage image, double w, double h) : image_(std::move(image)), w_(w), h_(h) {}
    double height(QPaintDevice *, double) const override { return h_; }
    void paint(QPainter &painter, double x, double y, double) const override
    {
        // The box keeps its height in the layout even when there is no picture to draw.
        if (image_.isNull()) return;
        // Fits the picture inside the box and centres what is left over: 200 by 100 pixels in a 64
        // by 64 box is drawn 64 by 32, starting 16 points down.
        QSizeF size = QSizeF(image_.size()).scaled(QSizeF(w_, h_), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(x + (w_ - size.width()) / 2, y + (h_ - size.height()) / 2, size.width(), size.height()),
            image_);
    }

private:
    QImage image_;
    double w_, h_;
};

// The columns and style a table's rows share.
struct TableShape
{
    std::vector<TableColumn> columns;
    TableStyle style;

    // Divides the whole width by share, without fixed columns or gaps. Shares adding up to 0 give
    // columns of width 0 rather than a division by zero.
    std::vector<double> widthsIn(double width) const
    {
        double shares = 0;
        for (const TableColumn &c : columns)
            shares += c.share;
        std::vector<double> out;
        for (const TableColumn &c : columns)
            out.push_back(shares > 0 ? width * c.share / shares : 0);
        return out;
    }
};

// One row that measures and paints itself without its neighbours, so render() can put it on any
// page. The shared shape gives every row of the table the same column edges.
class TableRowBlock : public Block
{
public:
    TableRowBlock(std::shared_ptr<const TableShape> shape, QStringList cells, bool header, bool stripe)
        : shape_(std::move(shape)), cells_(std::move(cells)), header_(header), stripe_(stripe)
    {}
    double height(QPaintDevice *device, double width) const override
    {
        const TableStyle &s = shape_->style;
        const QFontMetricsF fm(layoutFont(s.size, header_), device);
        const std::vector<double> widths = shape_->widthsIn(width);
        // Starts from one line of text, so a row whose cells are all empty still has a visible
        // height.
        double h = fm.height();
        // Both limits matter: a row may have fewer cells than there are columns, and cells beyond
        // the last column are ignored.
        for (size_t i = 0; i < widths.size() && i < size_t(cells_.size()); ++i)
            h = std::max(h, layoutLineHeight(fm, widths[i] - s.padLeft - s.padRight, cells_[int(i)],
                                             shape_->columns[i].align));
        return h + s.padTop + s.padBottom;
    }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        const TableStyle &s = shape_->style;
        const double h = height(painter.device(), width);
        // The fill goes first because text and borders are painted over it. A header's fill takes
        // precedence over a stripe.
        if (header_ || stripe_)
            painter.fillRect(QRectF(x, y, width, h), header_ ? s.headerFill : s.stripeFill);
        painter.setFont(layoutFont(s.size, header_));
        const std::vector<double> widths = shape_->widthsIn(width);
        double cx = x;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i < size_t(cells_.size()) && !cells_[int(i)].isEmpty()) {
                painter.setPen(QColor(0x22, 0x22, 0x22));
                painter.drawText(QRectF(cx + s.padLeft, y + s.padTop, widths[i] - s.padLeft - s.padRight,
                                        h - s.padTop - s.padBottom + 1),
                                 layoutTextFlags(shape_->columns[i].align), cells_[int(i)]);
            }
            cx += widths[i];
        }
        // Each row draws its own frame, so a table cut by a page break is still closed on both
        // pages. Rows that touch draw their common edge twice, at the same place.
        QPen pen(s.border);
        pen.setWidthF(0.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(x, y, width, h));
        cx = x;
        // Stops before the last column, whose right edge the frame has already drawn.
        for (size_t i = 0; i + 1 < widths.size(); ++i) {
            cx += widths[i];
            painter.drawLine(QPointF(cx, y), QPointF(cx, y + h));
        }
    }

private:
    std::shared_ptr<const TableShape> shape_;
    QStringList cells_;
    bool header_;
    bool stripe_;
};

class TableBlock : public Block
{
public:
    // Builds the rows once, with the header row at the front of rows_ and kept in header_ as well.
    // parts() therefore starts with the same block that continuation() returns, which render()
    // relies on. Stripes fall on the second, fourth and later even data rows.
    TableBlock(std::vector<TableColumn> columns, std::vector<QStringList> rows, TableStyle style)
    {
        auto shape = std::make_shared<TableShape>(TableShape{std::move(columns), style});
        QStringList titles;
        for (const TableColumn &c : shape->columns)
            titles << c.title;
        header_ = std::make_shared<TableRowBlock>(shape, titles, true, false);
        rows_.reserve(rows.size() + 1);
        rows_.push_back(header_);
        for (size_t i = 0; i < rows.size(); ++i)
            rows_.push_back(std::make_shared<TableRowBlock>(shape, std::move(rows[i]), false, i % 2 == 1));
    }
    double height(QPaintDevice *device, double width) const override
    {
        double h = 0;
        for (const BlockPtr &r : rows_)
            h += r->height(device, width);
        return h;
    }
    void paint(QPainter &painter, double x, double y, double width) const override
    {
        for (const BlockPtr &r : rows_) {
            r->paint(painter, x, y, width);
            y += r->height(painter.device(), width);
        }
    }
    std::vector<BlockPtr> parts() const override { return rows_; }
    BlockPtr continuation() const override { return header_; }

private:
    BlockPtr header_;
    std::vector<BlockPtr> rows_;
};

// A block and its top, counted from the top edge of the page. The left edge and width are the same
// for the whole body, so they are not stored.
struct PlacedPart
{
    BlockPtr block;
    double y;
};

} // namespace

// An empty list stands for "does not split"; render() then takes the block itself as the only
// part.
std::vector<BlockPtr> Block::parts() const
{
    return {};
}

BlockPtr text(const QStringList &lines, TextStyle style)
{
    return std::make_shared<TextBlock>(lines, style);
}
BlockPtr text(const QString &line, TextStyle style)
{
    return std::make_shared<TextBlock>(QStringList{line}, style);
}
BlockPtr space(double height)
{
    return std::make_shared<SpaceBlock>(height);
}
BlockPtr rule(double above, double below, QColor color)
{
    return std::make_shared<RuleBlock>(above, below, color);
}
BlockPtr column(std::vector<BlockPtr> blocks)
{
    return std::make_shared<ColumnBlock>(std::move(blocks));
}
BlockPtr row(std::vector<RowCell> cells, double gap, VAlign align)
{
    return std::make_shared<RowBlock>(std::move(cells), gap, align);
}
BlockPtr picture(QImage image, double boxWidth, double boxHeight)
{
    // Kept at three pixels per point of its box: sharp in print, and a large
    // photo does not weigh on a file that repeats it on every page.
    const QSize most(int(boxWidth * 3), int(boxHeight * 3));
    // Only shrinks: a 1000 by 500 picture for a 64 by 64 box is cut to 192 by 96 pixels, while a
    // smaller one keeps its pixels and is enlarged when painted.
    if (!image.isNull() && (image.width() > most.width() || image.height() > most.height()))
        image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return std::make_shared<PictureBlock>(std::move(image), boxWidth, boxHeight);
}
BlockPtr table(std::vector<TableColumn> columns, std::vector<QStringList> rows, TableStyle style)
{
    return std::make_shared<TableBlock>(std::move(columns), std::move(rows), style);
}

QString amount(double value)
{
    QString out = QString::number(value, 'f', 2);
    // A small negative value such as -0.004 rounds to "-0.00", so the sign is dropped here.
    if (out == QLatin1String("-0.00")) out = QStringLiteral("0.00");
    return out;
}

// Works in two passes: the first measures and assigns parts to pages, the second paints them. Both
// measure on the same writer, so the placed heights hold when painted.
QByteArray render(const Document &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one device unit is one point
    writer.setPageSize(QPageSize(QSizeF(document.page.width, document.page.height), QPageSize::Point,
                                 QString(), QPageSize::FuzzyMatch));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Kelumo"));

    const PageSetup &page = document.page;
    const double width = page.width - 2 * page.margin;
    const double gap = 10;
    QPaintDevice *device = &writer;
    // Header and footer are measured once, as for page 1 of 1, and that height is reserved on
    // every page. The callbacks must not return taller blocks for other numbers, or these would
    // run into the body or the margin.
    const BlockPtr firstHeader = document.header ? document.header(1, 1) : nullptr;
    const BlockPtr firstFooter = document.footer ? document.footer(1, 1) : nullptr;
    const double headerHeight = firstHeader ? firstHeader->height(device, width) + gap : 0;
    const double footerHeight = firstFooter ? firstFooter->height(device, width) + gap : 0;
    // The body lies between top and bottom. With the default page and no header or footer that is
    // from 24 to 817.89; each of the two, when present, takes its height plus the gap.
    const double top = page.margin + headerHeight;
    const double bottom = page.height - page.margin - footerHeight;

    // Where each part goes, page by page, before anything is painted: the
    // footers need the page count.
    std::vector<std::vector<PlacedPart>> pages(1);
    double y = top;
    for (const BlockPtr &item : document.body) {
        std::vector<BlockPtr> parts = item->parts();
        if (parts.empty()) parts.push_back(item);
        // For a table this is its header row; most blocks give null and nothing is repeated.
        const BlockPtr again = item->continuation();
        const double againHeight = again ? again->height(device, width) : 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            const double h = parts[i]->height(device, width);
            // A table's header row never stays alone at the foot of a page.
            const double needed =
                (again && i == 0 && parts.size() > 1) ? h + parts[1]->height(device, width) : h;
            // A part at 800 that needs 30 would end at 830, past 817.89, and so opens a new page.
            // The second test keeps a part taller than a page from leaving a blank page before it:
            // already at the top, it is placed there and runs over the bottom.
            if (y + needed > bottom && y > top + 0.01) {
                pages.emplace_back();
                y = top;
                // At i == 0 the part is itself the header row, so repeating it would print it
                // twice. For later parts it is placed first and y moves below it.
                if (again && i > 0) {
                    pages.back().push_back({again, y});
                    y += againHeight;
                }
            }
            pages.back().push_back({parts[i], y});
            y += h;
        }
    }

    QPainter painter;
    if (!painter.begin(&writer)) throw KelumoError(QStringLiteral("Impossible de créer le document PDF"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        // The painter starts on the first page, so a new one is asked for only from the second on.
        if (p > 0 && !writer.newPage())
            throw KelumoError(QStringLiteral("Impossible d’ajouter une page au PDF"));
        // The callbacks run again for each page, now with the real number and count, which the
        // first pass had to establish.
        if (document.header) document.header(p + 1, count)->paint(painter, page.margin, page.margin, width);
        // bottom already leaves out the footer and its gap, so adding the gap back makes the
        // footer end at the page margin.
        if (document.footer) document.footer(p + 1, count)->paint(painter, page.margin, bottom + gap, width);
        for (const PlacedPart &part : pages[size_t(p)])
            part.block->paint(painter, page.margin, part.y, width);
    }
    // Ending the painter writes the remainder of the PDF into the buffer, so it must come before
    // the buffer is closed and the bytes are returned.
    if (!painter.end()) throw KelumoError(QStringLiteral("Impossible de terminer le document PDF"));
    buffer.close();
    return bytes;
}

} // namespace pdf

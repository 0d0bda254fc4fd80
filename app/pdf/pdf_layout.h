#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

// A small page layout on QPdfWriter + QPainter, in points: blocks stacked
// down the page (texts, rows of columns, pictures, tables), a header and a
// footer painted on every page, and the body flowing from page to page. A
// table breaks between rows and repeats its header row on the next page.
namespace pdf {

// Sizes are points; 0 means the document's default size.
inline constexpr double kDefaultTextSize = 10;

// Text of one block: size, weight, alignment and colour.
struct TextStyle
{
    double size = 0;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = QColor(0x22, 0x22, 0x22);
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// Something drawn in the width it is given, as tall as it needs.
class Block
{
public:
    virtual ~Block() = default;
    virtual double height(QPaintDevice *device, double width) const = 0;
    virtual void paint(QPainter &painter, double x, double y, double width) const = 0;
    // The parts a page may end between; a block that does not split is its own part.
    virtual std::vector<BlockPtr> parts() const;
    // What starts a page that continues this block (a table's header row).
    virtual BlockPtr continuation() const { return nullptr; }
};

// Lines of text, each word-wrapped in the width.
BlockPtr text(const QStringList &lines, TextStyle style = {});
BlockPtr text(const QString &line, TextStyle style = {});
// Empty height.
BlockPtr space(double height);
// A thin horizontal rule, with `above` and `below` of space.
BlockPtr rule(double above, double below, QColor color = QColor(0xd0, 0xd4, 0xda));
// Blocks under one another.
BlockPtr column(std::vector<BlockPtr> blocks);

// One column of a row: a fixed width, or a share of what the fixed ones leave.
struct RowCell
{
    BlockPtr block;
    double fixedWidth = 0; // points; 0: a share
    double share = 1;
};
enum class VAlign { Top, Center };
BlockPtr row(std::vector<RowCell> cells, double gap = 0, VAlign align = VAlign::Top);

// A picture scaled to fit a box, keeping its proportions, centred in it.
BlockPtr picture(QImage image, double boxWidth, double boxHeight);

struct TableColumn
{
    QString title;
    double share = 1;
    Qt::Alignment align = Qt::AlignLeft;
};
struct TableStyle
{
    double padLeft = 2, padRight = 2, padTop = 4, padBottom = 4;
    double size = 0;
    QColor border = QColor(0xd0, 0xd4, 0xda);
    QColor headerFill = QColor(0xee, 0xf1, 0xf5);
    QColor stripeFill = QColor(0xf8, 0xf9, 0xfb);
};
// A header row in bold, then the rows; breaks between rows.
BlockPtr table(std::vector<TableColumn> columns, std::vector<QStringList> rows, TableStyle style = {});

// The page: size and margins in points.
struct PageSetup
{
    double width = 595.28;
    double height = 841.89;
    double margin = 24;
};

// The header and the footer of a page, given its number (from 1) and the page count.
using PageBlock = std::function<BlockPtr(int page, int pageCount)>;

struct Document
{
    PageSetup page;
    PageBlock header;
    PageBlock footer;
    std::vector<BlockPtr> body;
    QString title;
};

// The PDF file of the document. Raises KelumoError when the writer fails.
QByteArray render(const Document &document);

// 7.5 -> "7.50": two decimals, a point, no grouping.
QString amount(double value);

} // namespace pdf

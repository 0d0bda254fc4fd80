/*
 * Draws a dashboard button wholly by hand, so the text held by QAbstractButton is not what appears
 * on screen. The setters only store values and request a repaint or a new layout; paintEvent then
 * derives all colours and positions afresh from those values, the palette and the widget's current
 * rectangle. Painting goes from back to front: card, accent wash, border, badge with icon, text,
 * chevron. Hover, focus and disabled looks are read at paint time and stored nowhere.
 */
#include "widgets/module_tile.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ModuleTile::ModuleTile(Icon icon, const QString &title, const QString &subtitle, const QColor &accent,
                       const QString &objectName, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), title_(title), subtitle_(subtitle), accent_(accent)
{
    setObjectName(objectName);
    setLiteralText(this, title);
    setToolTip(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(size_.height());
}

void ModuleTile::setSubtitle(const QString &subtitle)
{
    subtitle_ = subtitle;
    setToolTip(subtitle);
    update();
}

void ModuleTile::setAccent(const QColor &accent)
{
    accent_ = accent;
    update();
}

// The height is imposed, but the width is only a size hint that a layout may shrink to 240.
// updateGeometry is needed for a change of width alone, which setFixedHeight would not report.
void ModuleTile::setTileSize(const QSize &size)
{
    size_ = size;
    setFixedHeight(size.height());
    updateGeometry();
}

void ModuleTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const bool hovered = enabled && underMouse();
    const QColor accent = enabled ? accent_ : pal.color(QPalette::Mid);

    // The border is stroked centred on this outline, so the 2 px focus pen reaches 1 px outside
    // it; without the inset the widget's edge would clip it.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);
    QColor fill = pal.color(QPalette::Base);
    if (!enabled) fill = pal.color(QPalette::Window);
    p.fillPath(shape, fill);
    // A wash of the accent from the left edge gives each module its colour
    // without shouting.
    QLinearGradient wash(card.topLeft(), card.topRight());
    QColor start = accent;
    start.setAlphaF(hovered ? 0.16 : 0.10);
    QColor end = accent;
    end.setAlphaF(0);
    wash.setColorAt(0, start);
    wash.setColorAt(0.7, end);
    p.fillPath(shape, wash);
    QColor border = hovered || hasFocus() ? accent : pal.color(QPalette::Mid);
    if (!(hovered || hasFocus())) border.setAlphaF(0.35);
    p.setPen(QPen(border, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Leaves at least 12 px above and below the badge. At the default height of 110 the card is
    // 108 high and the badge gets its full 56; a 70 px tile gives 68 - 24 = 44.
    const int badge = std::min(56, int(card.height()) - 24);
    const QRectF badgeRect(card.left() + 22, card.center().y() - badge / 2.0, badge, badge);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(badgeRect, 16, 16);
    const int iconSize = badge / 2 + 2;
    icons::themed(icon_, Qt::white, iconSize)
        .paint(&p, QRect(int(badgeRect.center().x() - iconSize / 2.0),
                         int(badgeRect.center().y() - iconSize / 2.0), iconSize, iconSize));

    const int textLeft = int(badgeRect.right()) + 18;
    const int chevron = 24;
    // Keeps the text clear of the chevron. A 560 px wide default tile has card.right() at 559, so
    // text runs from 97 to 501 and the chevron starts at 513.
    const int textRight = int(card.right()) - 22 - chevron - 12;
    QColor titleColor = pal.color(QPalette::WindowText);
    QColor subColor = pal.color(QPalette::PlaceholderText);
    if (!enabled) {
        titleColor.setAlphaF(0.45);
        subColor.setAlphaF(0.45);
    }
    QFont titleFont = font();
    titleFont.setPointSizeF(font().pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    QFont subFont = font();
    const QFontMetrics tm(titleFont), sm(subFont);
    const bool hasSubtitle = !subtitle_.isEmpty();
    // Title and subtitle are centred as one block, and a title alone is centred by itself. With
    // line heights of 24 and 16 the block is 44, so on the default tile y is 55 - 22 = 33 and the
    // subtitle starts at 61.
    const int block = tm.height() + (hasSubtitle ? 4 + sm.height() : 0);
    int y = int(card.center().y() - block / 2.0);
    p.setFont(titleFont);
    p.setPen(titleColor);
    p.drawText(QRect(textLeft, y, textRight - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, textRight - textLeft));
    if (hasSubtitle) {
        y += tm.height() + 4;
        p.setFont(subFont);
        p.setPen(subColor);
        p.drawText(QRect(textLeft, y, textRight - textLeft, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(subtitle_, Qt::ElideRight, textRight - textLeft));
    }
    // When disabled, subColor already carries the 0.45 alpha, so the chevron fades with the text.
    icons::themed(Icon::ChevronRight, enabled ? accent : subColor, chevron)
        .paint(&p, QRect(int(card.right()) - 22 - chevron, int(card.center().y()) - chevron / 2, chevron,
                         chevron));
}

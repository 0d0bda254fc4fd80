/*
 * Paints a sample text on a rounded block in the colours it is given, filling in a missing one
 * from the theme, and stays hidden while it has neither.
 */
#include "widgets/color_preview.h"

#include "widgets/accessibility.h"

#include <QPainter>

ColorPreview::ColorPreview(const QString &text, const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setLiteralText(this, text);
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(44);
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    setFont(bold);
    hide();
}

void ColorPreview::setColors(std::optional<QColor> background, std::optional<QColor> text)
{
    background_ = background;
    text_ = text;
    // One colour is enough to show the sample: with a text colour alone, it is painted on the
    // theme's window colour.
    setVisible(background || text);
    update();
}

void ColorPreview::paintEvent(QPaintEvent *)
{
    // The theme's colours are read at each paint: a change of theme shows at once.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_.value_or(palette().color(QPalette::Window)));
    painter.drawRoundedRect(rect(), 8, 8);
    painter.setPen(text_.value_or(palette().color(QPalette::WindowText)));
    painter.setFont(font());
    // At the minimum height of 44, the margins leave 24 pixels for the text.
    painter.drawText(rect().adjusted(14, 10, -14, -10), int(alignment()), text());
}

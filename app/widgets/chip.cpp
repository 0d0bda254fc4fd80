#include "widgets/chip.h"

#include "services/colors.h"
#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int Height = 32;
constexpr int Padding = 12;
constexpr int ChipIconSize = 16;
constexpr int Gap = 6;
} // namespace

Chip::Chip(const QString &text, const QString &objectName, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setLiteralText(this, text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // Requests a repaint when the pointer enters or leaves; paintEvent reads the hover state only
    // while painting.
    setAttribute(Qt::WA_Hover);
}

void Chip::setLeadingIcon(std::optional<Icon> icon)
{
    icon_ = icon;
    updateGeometry();
    update();
}

void Chip::setColor(const std::optional<QColor> &color)
{
    color_ = color;
    update();
}

// Switches ticking, keyboard focus and the hand cursor together; the size hint changes too, as a
// filter reserves room for its tick.
void Chip::setInteractive(bool interactive)
{
    interactive_ = interactive;
    setCheckable(interactive);
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
}

bool Chip::prefersLightText(const QColor &c)
{
    // Below the point where black and white have equal contrast, white reads better.
    return relativeLuminance(c) < 0.179;
}

QSize Chip::sizeHint() const
{
    // Measured in the semi-bold weight badges and ticked chips are painted
    // in, wider than the normal one: the text is never clipped, and a filter
    // chip keeps its width when ticked.
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    int width = 2 * Padding + QFontMetrics(f).size(Qt::TextShowMnemonic, text()).width();
    const bool leading = icon_ || (interactive_ && isChecked());
    if (leading) width += ChipIconSize + Gap;
    // A filter chip keeps its width when ticked, so a row of chips does not jump.
    if (interactive_ && !icon_ && !isChecked()) width += ChipIconSize + Gap;
    return {width, Height};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QColor accent = pal.color(QPalette::Highlight);
    const bool checked = interactive_ && isChecked();
    const bool hovered = interactive_ && underMouse() && isEnabled();

    QColor background, border, foreground;
    if (color_) {
        const QColor c = *color_;
        if (checked) {
            background = c;
            foreground = prefersLightText(c) ? Qt::white : Qt::black;
        } else {
            background = c;
            background.setAlphaF(0.25);
            // On the 25 % tint the surface shows through, so the theme's text reads best.
            foreground = pal.color(QPalette::Text);
        }
        border = c;
    } else if (!interactive_) {
        background = accent;
        background.setAlphaF(0.12);
        border = Qt::transparent;
        foreground = accent.darker(115);
    } else if (checked) {
        background = accent;
        background.setAlphaF(0.16);
        border = accent;
        foreground = accent.darker(125);
    } else {
        background = pal.color(QPalette::Base);
        border = pal.color(QPalette::Mid);
        border.setAlphaF(0.55);
        foreground = pal.color(QPalette::Text);
    }
    if (hovered) background = background.alphaF() < 1 ? background.darker(104) : background.darker(108);
    if (!isEnabled()) {
        foreground.setAlphaF(0.45);
        border.setAlphaF(border.alphaF() * 0.5);
    }

    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    int x = Padding;
    const std::optional<Icon> leadingIcon = checked ? std::optional(Icon::Check) : icon_;
    if (leadingIcon) {
        const QIcon icon = icons::themed(*leadingIcon, foreground, ChipIconSize);
        icon.paint(&p, QRect(x, (height() - ChipIconSize) / 2, ChipIconSize, ChipIconSize));
        x += ChipIconSize + Gap;
    } else if (interactive_) {
        x += (ChipIconSize + Gap) / 2;
    }
    p.setPen(foreground);
    QFont f = font();
    f.setWeight(checked || !interactive_ ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    // The text is in Qt's mnemonic notation ("&&" for "&"), as on any button.
    p.drawText(QRect(x, 0, width() - x - Padding / 2, height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
}

/*
 * Builds a centred column made of an icon in a tinted disc, a message whose text can be selected,
 * and a button that stays hidden until it has a label. Both constructors end in the same body, and
 * a click on the button leaves the widget as actionTriggered. The disc is painted once into a
 * pixmap from iconKind_ and accent(), so whatever changes either of them must call refreshIcon
 * afterwards.
 */
#include "widgets/empty_state.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int DiscSize = 72;
constexpr int EmptyIconSize = 36;
} // namespace

EmptyState::EmptyState(const QString &text, const QString &iconName, const QString &objectName,
                       QWidget *parent)
    : EmptyState(text, Icon::Inbox, objectName, parent)
{
    // An unknown name draws the disc alone, as it always did.
    iconKind_ = icons::fromName(iconName);
    // The other constructor has already painted the Inbox icon, so the disc is painted again with
    // the named one.
    refreshIcon();
}

EmptyState::EmptyState(const QString &text, Icon icon, const QString &objectName, QWidget *parent)
    : QWidget(parent), iconKind_(icon)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(12);
    layout->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setFixedSize(DiscSize, DiscSize);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    text_ = new QLabel(this);
    text_->setObjectName(objectName + QStringLiteral(".text"));
    setLiteralText(text_, text);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setProperty("role", "stateText");
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Full width, centred text: an alignment-only item would be given the
    // label's one-line size hint and cut a long message after its first line.
    layout->addWidget(text_);
    action_ = new QPushButton(this);
    action_->setObjectName(objectName + QStringLiteral(".action"));
    action_->setCursor(Qt::PointingHandCursor);
    action_->hide();
    connect(action_, &QPushButton::clicked, this, &EmptyState::actionTriggered);
    layout->addSpacing(4);
    layout->addWidget(action_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // accent() is virtual, but during this constructor the call still reaches the version of
    // EmptyState. A subclass with its own colour has to call refreshIcon again from its own
    // constructor, as ErrorState does.
    refreshIcon();
}

void EmptyState::setText(const QString &text)
{
    setLiteralText(text_, text);
}
QString EmptyState::text() const
{
    return text_->text();
}

void EmptyState::setIcon(Icon icon)
{
    iconKind_ = icon;
    refreshIcon();
}

void EmptyState::setActionText(const QString &label)
{
    setLiteralText(action_, label);
    action_->setVisible(!label.isEmpty());
}

QColor EmptyState::accent() const
{
    return palette().color(QPalette::Highlight);
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colour is baked into the pixmap, so a new palette or style shows only after a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcon();
}

void EmptyState::refreshIcon()
{
    const qreal dpr = devicePixelRatioF();
    // At a pixel ratio of 2 the pixmap holds 144 x 144 pixels; with the ratio set on it, the
    // painting below still counts in 72 x 72 units.
    QPixmap disc(QSize(DiscSize, DiscSize) * dpr);
    disc.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, and the corners outside the disc are never painted.
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    QColor soft = accent();
    soft.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QRectF(0, 0, DiscSize, DiscSize));
    // (72 - 36) / 2 = 18 units on each side centre the icon.
    const int offset = (DiscSize - EmptyIconSize) / 2;
    if (iconKind_)
        p.drawPixmap(offset, offset,
                     icons::themed(*iconKind_, accent(), EmptyIconSize).pixmap(EmptyIconSize, EmptyIconSize, QIcon::Normal));
    p.end();
    icon_->setPixmap(disc);
}

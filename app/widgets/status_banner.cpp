/*
 * Shows an icon and a text whose colours follow a tone. setStatus() stores the tone and icon, sets
 * the matching style role, has the style sheet applied again and redraws the icon. The icon is a
 * pixmap with its colour painted in, so changeEvent() draws it again when the palette changes.
 */
#include "widgets/status_banner.h"

#include "services/colors.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

StatusBanner::StatusBanner(const QString &objectName, QWidget *parent)
    : QFrame(parent), icon_label_(new QLabel(this)), text_(new QLabel(this))
{
    setObjectName(objectName);
    text_->setObjectName(objectName + QStringLiteral(".text"));
    text_->setWordWrap(true);
    icon_label_->setFixedSize(22, 22);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(icon_label_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
    // Gives the banner a style role and an icon from the start, with an empty text.
    setStatus(Tone::Info, Icon::Info, {});
}

void StatusBanner::setStatus(Tone tone, Icon icon, const QString &text)
{
    tone_ = tone;
    icon_ = icon;
    setLiteralText(text_, text);
    setAccessibleName(text);
    setStyleRole(this, tone == Tone::Error     ? StyleRole::StatusError
                       : tone == Tone::Caution ? StyleRole::StatusCaution
                                               : StyleRole::StatusInfo);
    // The role changed: the style sheet applies anew to the frame and its label.
    style()->unpolish(this);
    style()->polish(this);
    style()->unpolish(text_);
    style()->polish(text_);
    refreshIcon();
}

QString StatusBanner::text() const
{
    return text_->text();
}

QColor StatusBanner::toneColor() const
{
    switch (tone_) {
    case Tone::Error:
        return ColorScheme::lightFromSeed(DefaultPrimary).error;
    case Tone::Caution:
        return CautionColor;
    case Tone::Info:
        break;
    }
    // Info is the one tone that takes its colour from the palette; the other two do not depend on
    // it.
    return palette().color(QPalette::Highlight);
}

void StatusBanner::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Runs after the base class has handled the event; the icon is drawn from the stored tone and
    // icon, so the status itself is untouched.
    if (event->type() == QEvent::PaletteChange) refreshIcon();
}

void StatusBanner::refreshIcon()
{
    icon_label_->setPixmap(icons::themed(icon_, toneColor(), 22).pixmap(22, 22));
}

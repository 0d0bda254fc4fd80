#include "widgets/notices.h"

#include <QEvent>

Notices::Notices(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("notice"));
    setWordWrap(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
}

void Notices::show(const QString &text)
{
    setText(text);
    place();
    QLabel::show();
    raise();
    hideTimer_.start(DurationMs);
}

bool Notices::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
    return false;
}

void Notices::place()
{
    const QWidget *host = parentWidget();
    const int width = std::min(host->width() - 32, 640);
    setFixedWidth(width);
    const int height = heightForWidth(width);
    setFixedHeight(std::max(height, 48));
    move((host->width() - width) / 2, host->height() - this->height() - 24);
}

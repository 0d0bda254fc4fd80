/*
 * Shows short messages one at a time over the bottom of the parent widget. A message is displayed
 * at once, prolongs an identical one, or waits in queue_, which nextTimer_ empties at ReadableMs
 * intervals. Each display restarts hideTimer_, whose longer delay keeps the label visible while
 * the queue drains.
 */
#include "widgets/notices.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace {
// An alert, named after its text: screen readers speak an alert as it shows.
class NoticeAccessible : public QAccessibleWidget
{
public:
    explicit NoticeAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Returning null for other classes lets Qt go on to its other accessibility factories.
QAccessibleInterface *noticeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Notices") && object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

Notices::Notices(QWidget *parent) : QLabel(parent)
{
    // The static runs the installation once per process, however many notices are created.
    static const bool factoryInstalled = (QAccessible::installFactory(noticeFactory), true);
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("notice"));
    setWordWrap(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    nextTimer_.setSingleShot(true);
    connect(&nextTimer_, &QTimer::timeout, this, [this] {
        if (queue_.isEmpty()) return;
        display(queue_.takeFirst());
        if (!queue_.isEmpty()) nextTimer_.start(ReadableMs);
    });
    parent->installEventFilter(this);
}

void Notices::show(const QString &text)
{
    history_.append(text);
    const bool recent = isVisible() && shown_.isValid() && shown_.elapsed() < ReadableMs;
    // A waiting queue forces even a late message to the back, which keeps the order of arrival.
    if (!recent && queue_.isEmpty()) {
        display(text);
        return;
    }
    // Repeating the text on show only restarts its four seconds; queuing it would display it
    // twice.
    if (queue_.isEmpty() && text == this->text()) {
        hideTimer_.start(DurationMs);
        return;
    }
    queue_.append(text);
    // Waits out the rest of the readable time: 500 ms after a display, the timer gets 700 ms. The
    // clamp covers the limit passing since the check above.
    if (!nextTimer_.isActive()) nextTimer_.start(std::max<qint64>(0, ReadableMs - shown_.elapsed()));
}

void Notices::display(const QString &text)
{
    shown_.start();
    setText(text);
    place();
    // Must be read before QLabel::show(), after which it would be true every time.
    const bool wasVisible = isVisible();
    QLabel::show();
    raise();
    hideTimer_.start(DurationMs);
    // Shown anew for the screen reader when one notice replaces another.
    if (wasVisible) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

bool Notices::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden notice can skip this, since display() places it anew. Returning false leaves the
    // resize to the parent.
    if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
    return false;
}

void Notices::place()
{
    const QWidget *host = parentWidget();
    // A 1000 px host gives 640, a 400 px host 368 with 16 px on each side.
    const int width = std::min(host->width() - 32, 640);
    setFixedWidth(width);
    const int height = heightForWidth(width);
    setFixedHeight(std::max(height, 48));
    // Uses this->height(), as the local height lacks the 48 px minimum.
    move((host->width() - width) / 2, host->height() - this->height() - 24);
}

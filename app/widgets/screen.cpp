/*
 * Lays out a screen's title bar, busy bar and body, and keeps the count that decides when the
 * screen may be deleted. Work enters through run(), which raises pending_ and hands the task to
 * track(); track() awaits it, reports a failure through workFailed() and lowers the count in
 * workEnded(). After release(), the deletion is requested by deleteWhenIdle() or by a later
 * workEnded(), once pending_ is 0. finish() and notify() go through stack_, which attach() sets,
 * and do nothing while it is null.
 */
#include "widgets/screen.h"

#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcScreen, "kelumo.screen")

Screen::Screen(const QString &title, QWidget *parent) : QWidget(parent)
{
    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("titleBar"));
    titleBar_->setAttribute(Qt::WA_StyledBackground);
    auto *bar = new QHBoxLayout(titleBar_);
    bar->setContentsMargins(8, 6, 12, 6);
    back_ = new QToolButton(titleBar_);
    back_->setObjectName(QStringLiteral("screen.back"));
    back_->setToolTip(QStringLiteral("Retour"));
    nameAfterToolTip(back_);
    back_->setAutoRaise(true);
    back_->setIconSize({22, 22});
    back_->hide();
    connect(back_, &QToolButton::clicked, this, [this] { finish(); });
    title_ = new QLabel(titleBar_);
    title_->setObjectName(QStringLiteral("screenTitle"));
    setLiteralText(title_, title);
    detail_ = new QLabel(titleBar_);
    detail_->setObjectName(QStringLiteral("screenTitleDetail"));
    detail_->hide();
    leading_ = new QHBoxLayout();
    leading_->setContentsMargins(0, 0, 0, 0);
    actions_ = new QHBoxLayout();
    actions_->setSpacing(4);
    bar->addWidget(back_);
    bar->addLayout(leading_);
    bar->addWidget(title_);
    bar->addSpacing(8);
    bar->addWidget(detail_, 1);
    bar->addLayout(actions_);

    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("busyBar"));
    // A minimum and maximum of 0 make Qt draw a moving bar without a percentage.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedHeight(3);
    busyBar_->setVisible(false);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(titleBar_);
    layout_->addWidget(busyBar_);
    // Decided once, from the title given here: a screen built without a title keeps its bar hidden
    // after setTitle(), until setTitleBarVisible(true).
    setTitleBarVisible(!title.isEmpty());
}

void Screen::setTitle(const QString &title)
{
    setLiteralText(title_, title);
}
QString Screen::title() const
{
    return title_->accessibleName();
}
void Screen::setTitleLeading(QWidget *widget)
{
    // takeAt() hands over the layout item but not its widget, so the two are freed separately; it
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = leading_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (widget) leading_->addWidget(widget);
}

void Screen::setTitleDetail(const QString &detail)
{
    setLiteralText(detail_, detail);
    detail_->setVisible(!detail.isEmpty());
}

QString Screen::titleDetail() const
{
    return detail_->accessibleName();
}

void Screen::setTitleBarVisible(bool visible)
{
    titleBar_->setVisible(visible);
}

QToolButton *Screen::addTitleAction(QAction *action)
{
    action->setParent(this);
    auto *button = new QToolButton(titleBar_);
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    button->setAutoRaise(true);
    // Chosen once, so an action must have its icon before it is added to get an icon-only button.
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setIconSize({22, 22});
    nameAfterToolTip(button);
    // A tool button does not follow its action's visibility by itself.
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
    actions_->addWidget(button);
    return button;
}

void Screen::setBody(QWidget *body)
{
    // The replaced body is deleted; to keep it, call takeBody() first.
    if (body_) body_->deleteLater();
    body_ = body;
    layout_->addWidget(body, 1);
}

QWidget *Screen::takeBody()
{
    QWidget *body = body_;
    // Only the layout lets go: the widget stays a child of the screen, and would be deleted with
    // it, until the caller gives it another parent.
    if (body) layout_->removeWidget(body);
    body_ = nullptr;
    return body;
}

void Screen::setBusy(bool busy)
{
    busy_ = busy;
    busyBar_->setVisible(busy);
}

void Screen::finish(const QVariant &result)
{
    if (stack_) stack_->pop(this, result);
}

void Screen::notify(const QString &text)
{
    if (stack_) stack_->showNotice(text);
}

void Screen::attach(NavigationStack *stack, bool canGoBack)
{
    stack_ = stack;
    back_->setVisible(canGoBack);
    back_->setIcon(icons::themed(Icon::ArrowBack, palette().color(QPalette::WindowText)));
}

void Screen::run(QCoro::Task<> work)
{
    // Counted before track() starts, because a QCoro task runs at once up to its first suspension:
    // work that has already ended reaches workEnded() inside this call, taking pending_ from 1
    // back to 0 instead of from 0 to -1.
    ++pending_;
    track(this, std::move(work));
}

// A coroutine of its own (not a member's frame), so that the count and the
// notice are handled however the work ends; nobody awaits it, so it catches
// everything.
QCoro::Task<> Screen::track(Screen *screen, QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &e) {
        screen->workFailed(e);
    } catch (...) {
        screen->workFailed(std::runtime_error("unknown failure"));
    }
    // Must stay the last use of the screen here, since it may request the deletion.
    screen->workEnded();
}

void Screen::workFailed(const std::exception &error)
{
    qCWarning(lcScreen).noquote() << objectName() << title() << "failed:" << QString::fromUtf8(error.what());
    notify(failureNotice(error));
}

QString Screen::failureNotice(const std::exception &error) const
{
    return QStringLiteral("Erreur: ") + noticeText(error);
}

void Screen::workEnded()
{
    --pending_;
    if (released_ && pending_ == 0) deleteLater();
}

void Screen::open()
{
    if (openStarted_ || finished_) return;
    openStarted_ = true;
    // opened() runs up to its first suspension before run() counts it. If it leaves the screen in
    // that stretch, pending_ can still be 0 when release() is called, but is 1 by the time the
    // queued deleteWhenIdle() looks, provided the work is still waiting.
    run(opened());
}

void Screen::release()
{
    if (released_) return;
    released_ = true;
    // A dialog the screen still waits on answers "no": its question no longer
    // has a screen to act on.
    for (QDialog *dialog : findChildren<QDialog *>())
        if (dialog->isVisible()) dialog->reject();
    // Queued: work started in this very call chain is counted by then.
    QMetaObject::invokeMethod(this, &Screen::deleteWhenIdle, Qt::QueuedConnection);
}

void Screen::deleteWhenIdle()
{
    // With work left, nothing happens here: the workEnded() that brings the count to 0 sees
    // released_ and requests the deletion.
    if (pending_ == 0) deleteLater();
}

#include "widgets/navigation_stack.h"

#include "widgets/notices.h"
#include "widgets/screen.h"

#include <QCoro/QCoroSignal>

NavigationStack::NavigationStack(QWidget *parent) : QStackedWidget(parent), notices_(new Notices(this))
{
    setObjectName(QStringLiteral("navigation"));
    AppNavigator::attach(this);
}

NavigationStack::~NavigationStack()
{
    AppNavigator::detach(this);
    // A screen whose work still runs outlives the window, hidden, until that
    // work ends: its coroutines resume on a live object.
    // Screens already taken off the stack stay its children until they go.
    for (Screen *screen : findChildren<Screen *>(Qt::FindDirectChildrenOnly)) {
        if (screen->pendingWork() == 0) continue;
        if (indexOf(screen) >= 0) removeWidget(screen);
        screen->setParent(nullptr);
        screen->stack_ = nullptr;
        screen->release();
    }
}

void NavigationStack::show(Screen *screen)
{
    screen->attach(this, count() > 0);
    addWidget(screen);
    setCurrentWidget(screen);
    notices_->raise();
    // Once the screen is shown and the caller has started awaiting it.
    QMetaObject::invokeMethod(screen, &Screen::open, Qt::QueuedConnection);
}

QCoro::Task<QVariant> NavigationStack::push(Screen *screen)
{
    show(screen);
    const QVariant result = co_await qCoro(screen, &Screen::finished);
    co_return result;
}

void NavigationStack::pop(Screen *screen, const QVariant &result)
{
    // With pages 0 to 3, popping page 1 first ends 3 and 2 with an invalid result, then 1 with the
    // given one, and shows 0.
    const int at = indexOf(screen);
    if (at <= 0) return; // not here, or the root screen
    while (count() > at + 1) removeScreen(static_cast<Screen *>(widget(count() - 1)), {});
    removeScreen(screen, result);
    setCurrentIndex(count() - 1);
}

void NavigationStack::replaceAll(Screen *screen)
{
    show(screen);
    while (count() > 1) removeScreen(static_cast<Screen *>(widget(count() - 2)), {});
    screen->attach(this, false); // alone now: no way back
}

Screen *NavigationStack::top() const { return static_cast<Screen *>(currentWidget()); }

void NavigationStack::removeScreen(Screen *screen, const QVariant &result)
{
    removeWidget(screen);
    screen->hide();
    screen->stack_ = nullptr;
    if (!screen->finished_) {
        screen->finished_ = true;
        emit screen->finished(result);
    }
    screen->release();
}

void NavigationStack::showNotice(const QString &text) { notices_->show(text); }

void NavigationStack::resetToLogin()
{
    if (loginFactory_) replaceAll(loginFactory_());
}

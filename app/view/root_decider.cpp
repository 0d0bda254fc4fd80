/*
 * Picks the first real screen after start-up. The constructor only shows the spinner and queues
 * decide(), which awaits the token and then swaps the whole stack for one screen. A token that
 * cannot be read counts as none.
 */
#include "view/root_decider.h"

#include "view/screens.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigation_stack.h"

#include <QPointer>
#include <QVBoxLayout>

RootDecider::RootDecider(QWidget *parent) : Screen({}, parent)
{
    setObjectName(QStringLiteral("rootDecider"));
    auto *body = new QWidget();
    auto *v = new QVBoxLayout(body);
    auto *spinner = new BusyIndicator(body, 40);
    spinner->setObjectName(QStringLiteral("rootDecider.busy"));
    v->addWidget(spinner, 0, Qt::AlignCenter);
    setBody(body);
    // Decide once the screen sits on its stack: the answer may come at once.
    QMetaObject::invokeMethod(this, [this] { decide(); }, Qt::QueuedConnection);
}

QCoro::Task<> RootDecider::decide()
{
    QPointer self(this);
    std::optional<QString> token;
    try {
        token = co_await auth_.getStoredToken();
    } catch (const std::exception &e) {
        qDebug("start-up: token unreadable: %s", e.what());
    }
    // The screen may have been destroyed while the coroutine was suspended, so self is tested
    // before navigator() is called.
    if (!self || !navigator()) co_return;
    navigator()->replaceAll(token && !token->isEmpty() ? createHomeScreen() : createLoginScreen());
}

/*
 * Shows a spinner, then hands the stack over to the next screen once the stored token has been
 * read.
 */
#include "view/root_decider.h"

#include "view/screens.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigation_stack.h"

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
}

// Once the screen sits on its stack: the answer may come at once.
QCoro::Task<> RootDecider::opened()
{
    // Stays empty when the read throws, so an unreadable token leads to the login screen.
    std::optional<QString> token;
    try {
        token = co_await auth_.getStoredToken();
    } catch (const std::exception &e) {
        qDebug("start-up: token unreadable: %s", e.what());
    }
    // The screen may no longer be on a stack when the read ends.
    if (!navigator()) co_return;
    navigator()->replaceAll(token && !token->isEmpty() ? createHomeScreen() : createLoginScreen());
}

#pragma once

#include "services/app_navigator.h"

#include <QStackedWidget>
#include <QCoro/QCoroTask>
#include <functional>

class Notices;
class Screen;

// The window's one stack of screens. A pushed screen hands a result back to
// its opener when it leaves.
class NavigationStack : public QStackedWidget, public NavigationHost
{
    Q_OBJECT
public:
    explicit NavigationStack(QWidget *parent = nullptr);
    ~NavigationStack() override;

    // Shows the screen on top and waits until it leaves; gives its result.
    QCoro::Task<QVariant> push(Screen *screen);
    // Shows the screen on top without waiting for it.
    void show(Screen *screen);
    // Takes the screen (and any above it) off the stack. The last screen stays.
    void pop(Screen *screen, const QVariant &result = {});
    // The screen becomes the only one of the stack.
    void replaceAll(Screen *screen);

    Screen *top() const;
    int depth() const { return count(); }
    Notices *notices() const { return notices_; }

    // What makes a new login screen, for the end of a session.
    void setLoginFactory(std::function<Screen *()> factory) { loginFactory_ = std::move(factory); }

    void showNotice(const QString &text) override;
    void resetToLogin() override;

private:
    void removeScreen(Screen *screen, const QVariant &result);

    Notices *notices_;
    std::function<Screen *()> loginFactory_;
};

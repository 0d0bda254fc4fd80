#pragma once

#include <QString>

// What the window's navigation stack offers to code that has no screen of its
// own (services seeing a 401, for instance).
class NavigationHost
{
public:
    virtual ~NavigationHost() = default;
    // A transient notice at the bottom of the window (4 seconds).
    virtual void showNotice(const QString &text) = 0;
    // A fresh login screen becomes the only screen of the stack.
    virtual void resetToLogin() = 0;
};

class AppNavigator
{
public:
    // The window's navigation stack attaches itself while it exists.
    static void attach(NavigationHost *host);
    // Forgets the host if it is the attached one.
    static void detach(NavigationHost *host);

    // "Session expirée. Veuillez vous reconnecter." when a stack exists.
    static void showSnack();
    // The login screen alone on the stack, when a stack exists.
    static void toLoginClearStack();
};

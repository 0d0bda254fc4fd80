/*
 * Relays session notices and login resets to the one attached host through a global pointer it
 * does not own; without a host they do nothing.
 */
#include "services/app_navigator.h"

namespace {
NavigationHost *g_host = nullptr;
}

void AppNavigator::attach(NavigationHost *host) { g_host = host; }

void AppNavigator::detach(NavigationHost *host)
{
    // A host that leaves after another has attached must not clear the newer one.
    if (g_host == host) g_host = nullptr;
}

void AppNavigator::showSnack()
{
    if (g_host) g_host->showNotice(QStringLiteral("Session expirée. Veuillez vous reconnecter."));
}

void AppNavigator::toLoginClearStack()
{
    if (g_host) g_host->resetToLogin();
}

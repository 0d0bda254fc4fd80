/*
 * Turns the claims of the stored token into a typed view of the signed-in user. The exact role is
 * worked out once, on construction, while the comparisons that ignore letter case go back to the
 * claim's text on each call.
 */
#include "services/session.h"

#include "services/theme_controller.h"

QString roleText(Role role)
{
    switch (role) {
    case Role::SuperAdmin: return roles::SuperAdmin;
    case Role::Admin: return roles::Admin;
    case Role::Coach: return roles::Coach;
    case Role::Client: return roles::Client;
    case Role::None: break;
    }
    return {};
}

Role roleFromText(const QString &text)
{
    // A role added to the enum must also join this list and the one in roleIgnoringCase, whose
    // order decides which role is tried first.
    for (Role r : {Role::SuperAdmin, Role::Admin, Role::Coach, Role::Client})
        if (text == roleText(r)) return r;
    return Role::None;
}

Session::Session(std::optional<JwtClaims> claims) : claims_(std::move(claims))
{
    if (claims_ && claims_->typeuser) role_ = roleFromText(*claims_->typeuser);
}

QCoro::Task<Session> Session::read(AuthService auth)
{
    co_return Session(co_await auth.getCurrentUserClaims());
}

QCoro::Task<Session> Session::readOrNone(AuthService auth)
{
    try {
        // The co_await has to stay inside the try, so that an exception from read is caught here
        // and not by the caller.
        co_return co_await read(auth);
    } catch (const std::exception &) {
        co_return Session();
    }
}

QString Session::rawRole() const
{
    return claims_ ? claims_->typeuser.value_or(QString()) : QString();
}

bool Session::hasRoleIgnoringCase(Role role) const
{
    // Role::None is ruled out first because its text is empty and would match an empty claim.
    return role != Role::None && claims_ && claims_->typeuser &&
           claims_->typeuser->compare(roleText(role), Qt::CaseInsensitive) == 0;
}

Role Session::roleIgnoringCase() const
{
    for (Role r : {Role::SuperAdmin, Role::Admin, Role::Coach, Role::Client})
        if (hasRoleIgnoringCase(r)) return r;
    return Role::None;
}

const std::vector<SocieteDto> &Session::societes() { return ThemeController::instance().societes(); }

const std::optional<SocieteDto> &Session::currentSociete() { return ThemeController::instance().current(); }

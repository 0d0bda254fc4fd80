#pragma once

#include "services/auth_service.h"
#include "services/societes_service.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

// The four roles of the platform, as the token's "typeuser" claim names them.
// Any other text (or no claim) is Role::None.
enum class Role { None, SuperAdmin, Admin, Coach, Client };

// The claim text of a role ("SuperAdmin", ...); empty for Role::None.
QString roleText(Role role);
// The role a text spells exactly (a user record's "typeuser"); Role::None otherwise.
Role roleFromText(const QString &text);

// Who is signed in, read once from the stored token: the role as a type, the
// raw role text (shown to the user, and compared letter case aside where the
// home screen does so), and the user's id. Screens ask this instead of
// comparing role strings.
class Session
{
public:
    Session() = default;
    explicit Session(std::optional<JwtClaims> claims);

    // Reads the claims of the stored token. A token that cannot be read is
    // no session.
    static QCoro::Task<Session> read(AuthService auth = {});
    // The same, with a token that cannot be read taken as nobody signed in
    // (screens then show what anybody may see).
    static QCoro::Task<Session> readOrNone(AuthService auth = {});

    bool isSignedIn() const { return claims_.has_value(); }
    const std::optional<JwtClaims> &claims() const { return claims_; }
    int userId() const { return claims_ ? claims_->id : 0; }
    // The role when the claim spells one of the four exactly.
    Role role() const { return role_; }
    bool is(Role role) const { return role_ == role && role != Role::None; }
    // The claim as sent, empty without one.
    QString rawRole() const;
    // True when the claim names `role`, letter case aside ("admin" is Admin here).
    bool hasRoleIgnoringCase(Role role) const;
    // The first of SuperAdmin, Admin, Coach, Client the claim names, letter case aside.
    Role roleIgnoringCase() const;
    // Staff that manage a company's records.
    bool isManager() const { return is(Role::SuperAdmin) || is(Role::Admin); }

    // The companies the user may work in, as the theme controller holds them
    // (the active one first).
    static const std::vector<SocieteDto> &societes();
    static const std::optional<SocieteDto> &currentSociete();

private:
    std::optional<JwtClaims> claims_;
    Role role_ = Role::None;
};

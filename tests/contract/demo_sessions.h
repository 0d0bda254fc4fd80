#pragma once

#include "services/auth_service.h"

#include <QString>
#include <map>

class FakeSecureStore;
class ServerProcess;

// The sessions of the accounts a test plays on one real server. Each account
// signs in through the client's AuthService once; later calls put its token
// back in the keychain, so that switching users costs no argon2 hash.
class DemoSessions
{
public:
    DemoSessions(const ServerProcess &server, FakeSecureStore &store) : server_(server), store_(store) {}

    // Signs in with the demo password, or with `password` when given: that
    // one is always tried afresh (a password a form just set, or one the
    // server must now refuse). False, with a warning, when refused.
    bool signInAs(const QString &email, const QString &password = {});

    bool knows(const QString &email) const { return claims_.count(email) != 0; }
    // The claims of an account signed in before (empty claims otherwise).
    JwtClaims claimsOf(const QString &email) const;
    int idOf(const QString &email) const { return claimsOf(email).id; }

private:
    const ServerProcess &server_;
    FakeSecureStore &store_;
    std::map<QString, QString> tokens_; // e-mail → session token
    std::map<QString, JwtClaims> claims_;
};

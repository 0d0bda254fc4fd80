/*
 * Signs demo accounts in through AuthService and remembers the token and claims of each by e-mail;
 * a later sign-in without a password only puts the token back in the store.
 */
#include "demo_sessions.h"

#include "fake_platform.h"
#include "server_process.h"
#include "services/errors.h"
#include "test_env.h"

bool DemoSessions::signInAs(const QString &email, const QString &password)
{
    if (const auto it = tokens_.find(email); it != tokens_.end() && password.isEmpty()) {
        store_.values.insert(AuthService::TokenKey, it->second);
        return true;
    }
    try {
        run(AuthService().login(email, password.isEmpty() ? server_.password : password));
        const auto claims = run(AuthService().getCurrentUserClaims());
        if (!claims) {
            qWarning("le jeton de %s ne se lit pas", qPrintable(email));
            return false;
        }
        claims_[email] = *claims;
    } catch (const std::exception &e) {
        qWarning("connexion de %s refusée : %s", qPrintable(email), qPrintable(displayText(e)));
        return false;
    }
    // The token is read back from the store after login. A refused login returns earlier, so the
    // token already remembered for this e-mail stays.
    tokens_[email] = store_.values.value(AuthService::TokenKey);
    return true;
}

JwtClaims DemoSessions::claimsOf(const QString &email) const
{
    const auto it = claims_.find(email);
    return it != claims_.end() ? it->second : JwtClaims{};
}

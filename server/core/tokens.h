#pragma once

#include "core/http.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelumo::server {

struct TokenClaims
{
    qint64 id = 0;
    QString email;
    QString typeuser;
    qint64 exp = 0;
};

// HS256 JSON Web Tokens carrying "id", "email", "typeuser", "iat" and "exp".
class TokenService
{
public:
    TokenService(QByteArray key, qint64 lifetimeSeconds);
    QString issue(qint64 id, const QString &email, const QString &typeuser) const;
    // nullopt for a malformed, wrongly signed, non-HS256 or expired token.
    std::optional<TokenClaims> verify(const QString &token) const;
    qint64 lifetimeSeconds() const { return lifetime_; }

private:
    QByteArray sign(const QByteArray &data) const;
    QByteArray key_;
    qint64 lifetime_;
};

} // namespace kelumo::server

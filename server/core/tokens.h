#pragma once

#include "core/http.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace kelumo::server {

struct TokenClaims
{
    qint64 id = 0;
    QString email;
    QString typeuser;
    qint64 exp = 0;
    qint64 version = 0; // the account's session version when the token was issued
};

// HS256 JSON Web Tokens carrying "id", "email", "typeuser", "ver", "iat" and "exp".
// "ver" is the account's session version: the server moves it on when the password or
// the role changes, and a token naming an earlier version is no longer accepted.
class TokenService
{
public:
    TokenService(QByteArray key, qint64 lifetimeSeconds);
    QString issue(qint64 id, const QString &email, const QString &typeuser, qint64 version = 0) const;
    // nullopt for a malformed, wrongly signed, non-HS256 or expired token.
    std::optional<TokenClaims> verify(const QString &token) const;
    qint64 lifetimeSeconds() const { return lifetime_; }

private:
    QByteArray sign(const QByteArray &data) const;
    std::optional<TokenClaims> checkedClaims(const QByteArray &raw) const;
    QByteArray key_;
    // Tokens whose signature and claims were checked, by their exact bytes: a client
    // sends the same token with each request, and checking it again costs more than
    // the rest of answering a kept read. Used from the server's thread only.
    static constexpr qsizetype kMaxVerifiedTokens = 4096;
    mutable QHash<QByteArray, TokenClaims> verified_;
    qint64 lifetime_;
};

} // namespace kelumo::server

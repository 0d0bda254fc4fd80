/*
 * Issues and checks HS256 tokens made of three base64url parts: header, payload and signature.
 * Issuing signs the first two parts, and checking computes that signature again from the received
 * text before it decodes any JSON. Claims that pass are kept by the token's exact bytes, so a
 * repeated token costs one hash lookup and an expiry test. Comparing the session version with the
 * account is left to the caller.
 */
#include "core/tokens.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace kelumo::server {

namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray b64(const std::string &text)
{
    return QByteArray::fromStdString(text).toBase64(kB64);
}

// Gives nullopt for bad base64, bad JSON or JSON that is not an object, so callers can look up
// keys at once.
std::optional<Json> decodePart(const QByteArray &part)
{
    const auto decoded = QByteArray::fromBase64Encoding(part, kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray bytes = decoded.decoded;
    // The last argument turns parse exceptions off: bad input comes back as a discarded value,
    // tested below.
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// Reads every byte even after a mismatch, so the time taken does not tell how many leading bytes
// of a signature were right.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

TokenService::TokenService(QByteArray key, qint64 lifetimeSeconds)
    : key_(std::move(key)), lifetime_(lifetimeSeconds)
{}

// The 32-byte HMAC becomes 43 characters, as padding is left out.
QByteArray TokenService::sign(const QByteArray &data) const
{
    return QMessageAuthenticationCode::hash(data, key_, QCryptographicHash::Sha256).toBase64(kB64);
}

QString TokenService::issue(qint64 id, const QString &email, const QString &typeuser, qint64 version) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    Json payload = Json::object();
    payload["id"] = id;
    payload["email"] = email.toStdString();
    payload["typeuser"] = typeuser.toStdString();
    payload["ver"] = version;
    payload["iat"] = now;
    // With a lifetime of 3600, a token issued at second 1000 gets 4600: accepted at 4599, refused
    // from 4600 on.
    payload["exp"] = now + lifetime_;
    const QByteArray signingInput = b64(header.dump()) + '.' + b64(payload.dump());
    return QString::fromLatin1(signingInput + '.' + sign(signingInput));
}

std::optional<TokenClaims> TokenService::verify(const QString &token) const
{
    const QByteArray raw = token.toLatin1();
    if (raw.size() > 4096) return std::nullopt;
    // The signature of the very same bytes was already found right: only the expiry
    // can have changed since.
    if (const auto known = verified_.constFind(raw); known != verified_.cend()) {
        if (known->exp > QDateTime::currentSecsSinceEpoch()) return *known;
        verified_.erase(known);
        return std::nullopt;
    }
    auto claims = checkedClaims(raw);
    if (!claims) return std::nullopt;
    // A full table is emptied whole; a dropped token is simply checked in full at its next use.
    if (verified_.size() >= kMaxVerifiedTokens) verified_.clear();
    verified_.insert(raw, *claims);
    return claims;
}

std::optional<TokenClaims> TokenService::checkedClaims(const QByteArray &raw) const
{
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3) return std::nullopt;
    if (!constantTimeEquals(sign(parts[0] + '.' + parts[1]), parts[2])) return std::nullopt;
    const auto header = decodePart(parts[0]);
    // The algorithm is fixed on our side; a token naming another one ("none") is refused
    // even though its signature was already checked with HS256.
    if (!header || !header->contains("alg") || header->at("alg") != "HS256") return std::nullopt;
    const auto payload = decodePart(parts[1]);
    if (!payload) return std::nullopt;
    const Json &p = *payload;
    // Each contains() must come before its p[...]: on a const object, reading a missing key is
    // undefined behaviour.
    if (!p.contains("id") || !p["id"].is_number_integer()) return std::nullopt;
    if (!p.contains("exp") || !p["exp"].is_number_integer()) return std::nullopt;
    if (!p.contains("email") || !p["email"].is_string()) return std::nullopt;
    if (!p.contains("ver") || !p["ver"].is_number_integer()) return std::nullopt;
    TokenClaims claims;
    claims.id = p["id"].get<qint64>();
    claims.exp = p["exp"].get<qint64>();
    claims.version = p["ver"].get<qint64>();
    claims.email = QString::fromStdString(p["email"].get<std::string>());
    // The one optional claim: when absent or not a string, it stays empty and the token is still
    // accepted.
    if (p.contains("typeuser") && p["typeuser"].is_string())
        claims.typeuser = QString::fromStdString(p["typeuser"].get<std::string>());
    if (claims.exp <= QDateTime::currentSecsSinceEpoch()) return std::nullopt;
    return claims;
}

} // namespace kelumo::server

/*
 * Signs the user in and manages what is kept between runs. login posts the credentials and writes
 * the token of a 200 answer to the secure store; getStoredToken and getCurrentUserClaims read it
 * back until logout removes it. decodeClaims turns a token into an identity without any request.
 * The remembered login details live under their own keys, the password in the secure store and the
 * rest in the preferences, so logout leaves them in place.
 */
#include "services/auth_service.h"

#include "platform/platform.h"
#include "services/build_config.h"
#include "services/errors.h"
#include "services/http_transfer.h"
#include "services/json_read.h"
#include "services/rest_service.h"

#include <QStringDecoder>
#include <limits>


namespace {

// Converts base64url to standard base64, then restores the padding that tokens leave off. The
// length must become a multiple of 4: 10 characters gain two signs, 11 gain one. A remainder of 1
// cannot come from whole bytes and is refused.
std::optional<QByteArray> base64UrlDecode(QByteArray part)
{
    part.replace('-', '+').replace('_', '/');
    switch (part.size() % 4) {
    case 0: break;
    case 2: part.append("=="); break;
    case 3: part.append('='); break;
    default: return std::nullopt; // "Invalid Base64URL input"
    }
    // Without the abort flag Qt skips invalid characters and returns whatever is left; with it,
    // one bad character fails the whole decode.
    auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<int> claimInt(const Json &payload, const char *key)
{
    auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return std::nullopt;
    auto n = json::looseInt(*it);
    // The number read may be wider than int, so it is checked before the cast; an id out of range
    // counts as missing instead of turning into another id.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace

std::optional<JwtClaims> decodeClaims(const QString &token, const QDateTime &now)
{
    if (token.isEmpty()) return std::nullopt;
    const QStringList parts = token.split(u'.');
    // A token is three parts joined by dots, and the claims are in the middle one.
    if (parts.size() != 3) return std::nullopt;
    const auto bytes = base64UrlDecode(parts[1].toLatin1());
    if (!bytes) return std::nullopt;

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*bytes);
    // The decoder sets its error flag while converting, so it can be asked only once the text
    // above has been built.
    if (utf8.hasError()) return std::nullopt;

    try {
        const Json payload = json::parse(text);
        if (!payload.is_object()) return std::nullopt;
        JwtClaims claims;
        const auto id = claimInt(payload, "id");
        const auto email = json::readOptString(payload, "email");
        claims.typeuser = json::readOptString(payload, "typeuser");
        if (auto it = payload.find("exp"); it != payload.end() && !it->is_null()) {
            if (auto secs = json::looseInt(*it)) {
                // "exp" counts seconds since 1970 in UTC. The move to local time changes only how
                // it is shown: the comparison with `now` is between instants, and a token expiring
                // exactly at `now` still passes.
                const QDateTime expiry = QDateTime::fromSecsSinceEpoch(*secs, Qt::UTC).toLocalTime();
                if (!expiry.isValid()) return std::nullopt;
                if (now > expiry) return std::nullopt;
                claims.expiry = expiry;
            }
        }
        // "id" and "email" are both required, whereas "typeuser" may be missing and then hasRole
        // is false for every role.
        if (!id || !email) return std::nullopt;
        claims.id = *id;
        claims.email = *email;
        return claims;
    } catch (const std::exception &) {
        // Malformed JSON and claims of the wrong type end here, so the caller sees the same empty
        // result as for a badly formed token.
        return std::nullopt;
    }
}

QCoro::Task<AuthResult> AuthService::login(QString email, QString motDePasse) const
{
    Json body = Json::object();
    json::put(body, "email", email);
    json::put(body, "motDePasse", motDePasse);

    HttpRequest request;
    request.method = "POST";
    // Sign-in goes to the first base URL only and does not try the fallbacks. value(0) yields an
    // empty string when the list is empty, where an index would be out of range.
    request.url = QUrl(buildconfig::apiBaseUrls().value(0) + QStringLiteral("/auth/login"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QByteArray::fromStdString(body.dump());
    request.timeout = buildconfig::loginTimeout();
    const HttpAnswer answer = co_await sendHttp(std::move(request));
    const QString text = decodeBody(answer);

    if (answer.status == 200) {
        const Json reply = json::parse(text);
        const auto token = json::readOptString(reply, "token");
        // Checked before the write, so a 200 answer without a token leaves the stored one as it
        // was.
        if (!token || token->isEmpty()) throw ServiceError(QStringLiteral("Réponse invalide du serveur"));
        co_await platform::secureStore().write(TokenKey, *token);
        co_return AuthResult{};
    }

    // A 401 here is a refused password, not an expired session: no session handling.
    throw ServiceError(
        serverMessage(text).value_or(QStringLiteral("Erreur de connexion (%1)").arg(answer.status)));
}

QCoro::Task<> AuthService::logout() const { co_await platform::secureStore().remove(TokenKey); }

QCoro::Task<std::optional<QString>> AuthService::getStoredToken() const
{
    co_return co_await platform::secureStore().read(TokenKey);
}

QCoro::Task<std::optional<JwtClaims>> AuthService::getCurrentUserClaims() const
{
    const auto token = co_await getStoredToken();
    if (!token) co_return std::nullopt;
    // An expired token gives no claims here but stays in the store until logout or the next
    // sign-in replaces it.
    co_return decodeClaims(*token, QDateTime::currentDateTime());
}

QCoro::Task<RememberedCredentials> AuthService::loadRememberedCredentials() const
{
    RememberedCredentials c;
    c.email = platform::preferences().getString(RememberedEmailKey);
    c.password = co_await platform::secureStore().read(RememberedPasswordKey);
    c.remember = platform::preferences().getBool(RememberFlagKey).value_or(false);
    co_return c;
}

// Saving with `remember` off also erases the email and password kept earlier, not just the flag.
QCoro::Task<> AuthService::saveRememberedCredentials(QString email, QString password, bool remember) const
{
    Preferences &prefs = platform::preferences();
    prefs.setBool(RememberFlagKey, remember);
    if (remember) {
        prefs.setString(RememberedEmailKey, email);
        co_await platform::secureStore().write(RememberedPasswordKey, password);
    } else {
        prefs.remove(RememberedEmailKey);
        co_await platform::secureStore().remove(RememberedPasswordKey);
    }
}

std::optional<int> ActiveSocieteStore::readId() { return platform::preferences().getInt(Key); }
void ActiveSocieteStore::saveId(int id) { platform::preferences().setInt(Key, id); }

/*
 * Turns service calls into HTTP attempts against the configured base URLs. The JSON verbs meet in
 * runJson, while byte and file transfers go straight to runWithFallback; both paths build their
 * bearer header through authorization first, so one token reading serves every address tried.
 * runWithFallback makes a fresh request per address and stops at the first final status. A 401 may
 * end the session there, yet the answer still reaches the caller. ApiResponse keeps the received
 * bytes and decodes them only on demand.
 */
#include "services/api_client.h"

#include "services/app_navigator.h"
#include "services/build_config.h"
#include "services/errors.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcApi, "kelumo.api")

namespace {

// Nobody awaits the removal of the token: it must not let an error escape.
QCoro::Task<> forgetToken(AuthService auth)
{
    try {
        co_await auth.logout();
    } catch (const std::exception &e) {
        qCDebug(lcApi) << "token removal failed:" << e.what();
    }
}

} // namespace

void endSessionAfterUnauthorized(const AuthService &auth)
{
    // A QCoro task starts running at the call, so dropping the result leaves the removal going on
    // by itself, and the notice and login screen don't wait for it. forgetToken takes its
    // AuthService by value because it may still be running after the object behind this reference
    // is gone.
    forgetToken(auth);
    AppNavigator::showSnack();
    AppNavigator::toLoginClearStack();
}

QCoro::Task<ApiResponse> ApiClient::get(QString path) const
{
    return runJson("GET", std::move(path), std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QString> body) const
{
    return runJson("POST", std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QString body) const
{
    return runJson("PUT", std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::remove(QString path) const
{
    return runJson("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<HttpAnswer> ApiClient::getBytes(QString path, TransferOptions options) const
{
    HeaderList headers = co_await authorization(options.tokenOptional);
    Payload nothing;
    co_return co_await runWithFallback("GET", std::move(path), std::move(headers), std::move(nothing),
                                       std::move(options));
}

QCoro::Task<HttpAnswer> ApiClient::postMultipart(QString path, FilePart file, TransferOptions options) const
{
    // The form's own Content-Type, with its boundary, is the only one sent.
    HeaderList headers = co_await authorization(options.tokenOptional);
    // A named payload, not a braced temporary in the call: g++ 12 released
    // such a temporary's bytes twice once the coroutine ended.
    Payload payload;
    payload.file = std::move(file);
    co_return co_await runWithFallback("POST", std::move(path), std::move(headers), std::move(payload),
                                       std::move(options));
}

QCoro::Task<HttpAnswer> ApiClient::removeRaw(QString path, TransferOptions options) const
{
    HeaderList headers = co_await authorization(options.tokenOptional);
    Payload nothing;
    co_return co_await runWithFallback("DELETE", std::move(path), std::move(headers), std::move(nothing),
                                       std::move(options));
}

QCoro::Task<HeaderList> ApiClient::authorization(bool tokenOptional) const
{
    std::optional<QString> token;
    try {
        token = co_await auth_.getStoredToken();
    } catch (const std::exception &e) {
        if (!tokenOptional) throw;
        qCDebug(lcApi) << "token unreadable, going without:" << e.what();
    }
    HeaderList h;
    // An empty stored token counts as none: the request then goes out without an Authorization
    // header.
    if (token && !token->isEmpty()) h.append({"Authorization", "Bearer " + token->toUtf8()});
    co_return h;
}

ApiResponse::ApiResponse(HttpAnswer answer)
    : status(answer.status), headers(std::move(answer.headers)), bytes_(std::move(answer.body))
{}

ApiResponse::ApiResponse(int status, HeaderList headers, QString text)
    : status(status), headers(std::move(headers)), text_(std::move(text))
{}

const QString &ApiResponse::body() const
{
    // The decoding needs the headers as well as the bytes, hence the rebuilt answer. An answer
    // made from its text has text_ set from the start and skips this.
    if (!text_) text_ = decodeBody(HttpAnswer{status, headers, bytes_});
    return *text_;
}

QByteArray ApiResponse::utf8() const
{
    return utf8Body(HttpAnswer{status, headers, bytes_});
}

Json ApiResponse::json() const
{
    const QByteArray bytes = utf8();
    // Empty bytes can mean an empty body, text in another character set or an answer made from its
    // text; all three are parsed through body().
    return bytes.isEmpty() ? json::parse(body()) : json::parse(bytes);
}

ApiResponse apiResponseOf(const HttpAnswer &answer)
{
    return ApiResponse(answer);
}

QCoro::Task<ApiResponse> ApiClient::runJson(QByteArray method, QString path,
                                            std::optional<QString> body) const
{
    const bool withBody = method == "POST" || method == "PUT";
    if (!withBody && method != "GET" && method != "DELETE")
        throw KelumoError(QStringLiteral("Unsupported method: ") + QString::fromLatin1(method));

    // Every JSON request says so, even those without a body.
    HeaderList headers{{"Content-Type", "application/json"}};
    // An unreadable token store raises here, before anything is sent.
    headers += co_await authorization(/*tokenOptional=*/false);
    Payload payload;
    // A POST without a body leaves payload.body unset, which stays distinct from an empty text.
    if (withBody && body) payload.body = body->toUtf8();
    TransferOptions options;
    options.timeout = buildconfig::requestTimeout();
    const HttpAnswer answer =
        co_await runWithFallback(method, std::move(path), std::move(headers), std::move(payload), options);
    co_return apiResponseOf(answer);
}

QCoro::Task<HttpAnswer> ApiClient::runWithFallback(QByteArray method, QString path, HeaderList headers,
                                                   Payload payload, TransferOptions options) const
{
    // Without fallbacks the list holds exactly one address, the built-in default if none is
    // configured. With them, the configured list is taken as it is and may be empty.
    const QStringList bases =
        options.tryFallbacks
            ? buildconfig::apiBaseUrls()
            : QStringList{buildconfig::apiBaseUrls().value(0, buildconfig::defaultApiBaseUrl())};
    // With no final statuses, a 500 from the first address is returned at once and only transport
    // failures move on. With {200, 404}, that 500 sends the loop to the next address.
    const auto isFinal = [&](int status) {
        return options.finalStatuses.empty() ||
               std::find(options.finalStatuses.begin(), options.finalStatuses.end(), status) !=
                   options.finalStatuses.end();
    };

    std::optional<HttpAnswer> lastAnswer;
    std::optional<TransportError> lastFailure;
    for (const QString &base : bases) {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(base + path);
        // Headers, body and file are copied, not moved, since the next address needs them again.
        // The time-out is also set anew, so three addresses at 10 s each can take 30 s.
        request.headers = headers;
        request.body = payload.body;
        request.file = payload.file;
        request.timeout = options.timeout;
        request.timeoutUntilHead = options.timeoutUntilHead;
        try {
            HttpAnswer answer = co_await sendHttp(std::move(request));
            // Stands before the isFinal test, so a 401 ends the session even when it isn't among
            // the final statuses and the loop goes on.
            if (answer.status == 401 && options.unauthorizedEndsSession) endSessionAfterUnauthorized(auth_);
            if (isFinal(answer.status)) co_return answer;
            qCDebug(lcApi) << method << base << path << "answered" << answer.status << "- next address";
            lastAnswer = std::move(answer);
            // Each outcome clears the other kind, so the latest attempt decides: a 503 followed by
            // an unreachable address ends in the transport failure, the reverse order in the 503.
            lastFailure.reset();
        } catch (const TransportError &e) {
            qCDebug(lcApi) << method << base << path << "failed:" << e.message();
            lastFailure = e;
            lastAnswer.reset();
        }
    }
    if (lastAnswer) co_return *std::move(lastAnswer);
    if (lastFailure) throw *lastFailure;
    // Reached only when the list of addresses was empty, as each completed round leaves an answer
    // or a failure behind.
    throw TransportError(TransportError::Kind::Other, QStringLiteral("Aucune adresse de serveur configurée"));
}

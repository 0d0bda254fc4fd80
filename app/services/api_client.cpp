#include "services/api_client.h"

#include "services/app_navigator.h"
#include "services/build_config.h"
#include "services/errors.h"

#include <QLoggingCategory>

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
    forgetToken(auth);
    AppNavigator::showSnack();
    AppNavigator::toLoginClearStack();
}

QCoro::Task<ApiResponse> ApiClient::get(QString path) const
{
    return runWithFallback("GET", std::move(path), std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QString> body) const
{
    return runWithFallback("POST", std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QString body) const
{
    return runWithFallback("PUT", std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::remove(QString path) const
{
    return runWithFallback("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<HeaderList> ApiClient::headers() const
{
    HeaderList h{{"Content-Type", "application/json"}};
    const auto token = co_await auth_.getStoredToken();
    if (token && !token->isEmpty()) h.append({"Authorization", "Bearer " + token->toUtf8()});
    co_return h;
}

QCoro::Task<ApiResponse> ApiClient::runWithFallback(QByteArray method, QString path,
                                                    std::optional<QString> body) const
{
    const bool withBody = method == "POST" || method == "PUT";
    if (!withBody && method != "GET" && method != "DELETE")
        throw KelumoError(QStringLiteral("Unsupported method: ") + QString::fromLatin1(method));

    const HeaderList requestHeaders = co_await headers();
    std::optional<TransportError> lastFailure;
    for (const QString &base : buildconfig::apiBaseUrls()) {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(base + path);
        request.headers = requestHeaders;
        if (withBody && body) request.body = body->toUtf8();
        request.timeout = buildconfig::requestTimeout();
        try {
            const HttpAnswer answer = co_await sendHttp(std::move(request));
            co_return handle(ApiResponse{answer.status, answer.headers, decodeBody(answer)});
        } catch (const TransportError &e) {
            qCDebug(lcApi) << method << base << path << "failed:" << e.message();
            lastFailure = e;
        }
    }
    if (lastFailure) throw *lastFailure;
    throw TransportError(TransportError::Kind::Other, QStringLiteral("Aucune adresse de serveur configurée"));
}

ApiResponse ApiClient::handle(ApiResponse response) const
{
    if (response.status == 401) endSessionAfterUnauthorized(auth_);
    return response;
}

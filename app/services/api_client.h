#pragma once

#include "services/auth_service.h"
#include "services/http_transfer.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

// An answer of the REST server handed back to a service: status, headers, and
// the body as text.
struct ApiResponse
{
    int status = 0;
    HeaderList headers;
    QString body;
};

// The one road from the services to the REST server: JSON and bearer-token
// headers, the base URLs tried in turn on transport failures, a bound on every
// attempt, and the end of the session when the server answers 401.
class ApiClient
{
public:
    explicit ApiClient(AuthService auth = {}) : auth_(auth) {}

    QCoro::Task<ApiResponse> get(QString path) const;
    QCoro::Task<ApiResponse> post(QString path, std::optional<QString> body = std::nullopt) const;
    QCoro::Task<ApiResponse> put(QString path, QString body) const;
    QCoro::Task<ApiResponse> remove(QString path) const;

    // Headers of one request, with the token read from the store just now.
    QCoro::Task<HeaderList> headers() const;

private:
    QCoro::Task<ApiResponse> runWithFallback(QByteArray method, QString path, std::optional<QString> body) const;
    ApiResponse handle(ApiResponse response) const;

    AuthService auth_;
};

// Fires the end of the session after a 401: the token goes, a notice says why,
// the login screen becomes the only screen.
void endSessionAfterUnauthorized(const AuthService &auth);

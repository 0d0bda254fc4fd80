#pragma once

#include "services/auth_service.h"
#include "services/http_transfer.h"
#include "services/json_read.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

// An answer of the REST server handed back to a service: status, headers and
// body. The body's text is made the first time it is asked for, then kept: a
// large list read straight from its UTF-8 bytes never converts them at all.
// An answer is read by one thread at a time (the services read theirs on the
// GUI thread); copies are independent.
class ApiResponse
{
public:
    ApiResponse() = default;
    // An answer as it came: its text is read in the character set it declares.
    explicit ApiResponse(HttpAnswer answer);
    // An answer whose text is known already.
    ApiResponse(int status, HeaderList headers, QString text);

    int status = 0;
    HeaderList headers;

    // The body as text (see decodeBody).
    const QString &body() const;
    // The body's bytes when they are its text in well-formed UTF-8; empty
    // otherwise, and for an answer made from its text.
    QByteArray utf8() const;
    // The body parsed as JSON (json::parse), from its bytes when they are its
    // text: no round trip through a QString.
    Json json() const;

private:
    QByteArray bytes_;
    mutable std::optional<QString> text_;
};

// The answer of a JSON request as the services receive it.
ApiResponse apiResponseOf(const HttpAnswer &answer);

// How one byte or file transfer travels. The JSON requests always go with the
// request bound, every base URL and the end of the session on a 401; the
// picture transfers each have their own rules.
struct TransferOptions
{
    // Zero: no bound of our own.
    std::chrono::milliseconds timeout{0};
    // The bound covers sending and the answer's head only; the body then
    // comes at its own pace.
    bool timeoutUntilHead = false;
    // False: the main server alone, whatever fallback addresses are set.
    bool tryFallbacks = true;
    // The statuses that end the transfer; any other answer counts as a failed
    // attempt and the next base URL is tried. Empty: every answer ends it.
    std::vector<int> finalStatuses;
    // False: a 401 is a status like any other and the session stays.
    bool unauthorizedEndsSession = true;
    // True: a token store that cannot be read means going without a token
    // rather than failing.
    bool tokenOptional = false;
};

// The one road from the services to the REST server: JSON requests, raw byte
// downloads and file uploads, the bearer-token header, the base URLs tried in
// turn on transport failures, a bound on every attempt, and the end of the
// session when the server answers 401.
class ApiClient
{
public:
    explicit ApiClient(AuthService auth = {}) : auth_(auth) {}

    QCoro::Task<ApiResponse> get(QString path) const;
    QCoro::Task<ApiResponse> post(QString path, std::optional<QString> body = std::nullopt) const;
    QCoro::Task<ApiResponse> put(QString path, QString body) const;
    QCoro::Task<ApiResponse> remove(QString path) const;

    // GET base + path, the body kept as raw bytes. Sends no Content-Type.
    QCoro::Task<HttpAnswer> getBytes(QString path, TransferOptions options = {}) const;
    // POST base + path of `file` as the one part of a multipart/form-data body.
    QCoro::Task<HttpAnswer> postMultipart(QString path, FilePart file, TransferOptions options = {}) const;
    // DELETE base + path under a transfer's own rules, the answer kept as raw
    // bytes. Sends no Content-Type.
    QCoro::Task<HttpAnswer> removeRaw(QString path, TransferOptions options = {}) const;

private:
    // What goes out after the head: nothing, JSON text or one file.
    struct Payload
    {
        std::optional<QByteArray> body;
        std::optional<FilePart> file;
    };

    QCoro::Task<ApiResponse> runJson(QByteArray method, QString path, std::optional<QString> body) const;
    // Tries the base URLs in turn. Gives the first final answer; when none
    // came, the last attempt's answer, or raises its transport failure.
    QCoro::Task<HttpAnswer> runWithFallback(QByteArray method, QString path, HeaderList headers,
                                            Payload payload, TransferOptions options) const;
    // "Authorization: Bearer <token>" when a token is stored, read from the
    // store just now so that a new login takes effect at once.
    QCoro::Task<HeaderList> authorization(bool tokenOptional) const;

    AuthService auth_;
};

// Fires the end of the session after a 401: the token goes, a notice says why,
// the login screen becomes the only screen.
void endSessionAfterUnauthorized(const AuthService &auth);

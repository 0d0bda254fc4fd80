#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelumo::server {

using Json = nlohmann::ordered_json;

// Raised anywhere while handling a request; the server turns it into a JSON failure
// body {"message": ..., "error": ...}. Both keys carry the same French text because the
// clients of some resources read one and some the other.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, const QString &message)
        : std::runtime_error(message.toStdString()), status_(status), message_(message)
    {}
    int status() const { return status_; }
    const QString &message() const { return message_; }

private:
    int status_;
    QString message_;
};

[[noreturn]] inline void fail(int status, const QString &message)
{
    throw HttpError(status, message);
}
[[noreturn]] inline void badRequest(const QString &message)
{
    fail(400, message);
}
[[noreturn]] inline void forbidden(const QString &message = QStringLiteral("Accès refusé"))
{
    fail(403, message);
}
[[noreturn]] inline void notFound(const QString &message)
{
    fail(404, message);
}
[[noreturn]] inline void conflict(const QString &message)
{
    fail(409, message);
}

enum class Role { SuperAdmin, Admin, Coach, Client };
std::optional<Role> roleFromText(const QString &text);
QString roleText(Role role);

// The signed-in user, read again from the database for every request so that a changed
// role or a deleted account takes effect at once.
struct Actor
{
    qint64 id = 0;
    QString email;
    Role role = Role::Client;
    QString nom;
    QString prenom;
    // The companies the account belonged to when the request began, when read with it.
    std::optional<QSet<qint64>> companies;
    bool isSuper() const { return role == Role::SuperAdmin; }
    bool isStaff() const { return role != Role::Client; }
};

// What a handler records for the activity log.
struct AuditNote
{
    QString action; // CREATE, UPDATE, DELETE, LOGIN, ...
    QString entity; // societe, user, cours, ...
    std::optional<qint64> entityId;
    Json changes = Json::object();
    std::optional<qint64> actorId; // for the login, where no token exists yet
    QString actorEmail;
    QString actorRole;
};

struct Response;

struct Request
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray body;
    QByteArray contentType;
    QString remoteAddress;
    QByteArray authorization;
    std::vector<qint64> params; // numeric path parameters, in order
    std::optional<Actor> actor;
    std::optional<AuditNote> audit;
    // Slow work a handler leaves behind instead of answering (password hashing): the
    // server runs it on a worker thread, so it must touch neither this request nor the
    // database; what it returns then completes the answer on the server's thread.
    std::function<std::function<Response(Request &)>()> offload;

    qint64 param(size_t index) const { return params.at(index); }
    const Actor &user() const { return *actor; }
    // The body as a JSON object; 400 with a French message otherwise.
    Json jsonObject() const;
    std::optional<QString> queryText(const QString &key) const;
    // A query parameter that must be a positive integer when present (400 otherwise).
    std::optional<qint64> queryId(const QString &key) const;
};

struct Response
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers; // besides Content-Type and Content-Length

    static Response json(int status, const Json &value);
    static Response noContent() { return Response{204, {}, {}}; }
    static Response bytes(const QByteArray &data, const QByteArray &type)
    {
        return Response{200, data, type};
    }
    static Response error(int status, const QString &message);
};

// Strict parsing of an id coming from a path or a query: decimal digits only, no sign,
// small enough for every database; nullopt otherwise.
std::optional<qint64> parseId(const QString &text);

} // namespace kelumo::server

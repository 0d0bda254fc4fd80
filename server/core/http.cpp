#include "core/http.h"
#include "core/json_shape.h"

namespace kelumo::server {

std::optional<Role> roleFromText(const QString &text)
{
    if (text == u"SuperAdmin") return Role::SuperAdmin;
    if (text == u"Admin") return Role::Admin;
    if (text == u"Coach") return Role::Coach;
    if (text == u"Client") return Role::Client;
    return std::nullopt;
}

QString roleText(Role role)
{
    switch (role) {
    case Role::SuperAdmin:
        return QStringLiteral("SuperAdmin");
    case Role::Admin:
        return QStringLiteral("Admin");
    case Role::Coach:
        return QStringLiteral("Coach");
    case Role::Client:
        return QStringLiteral("Client");
    }
    return {};
}

Json Request::jsonObject() const
{
    if (body.trimmed().isEmpty()) badRequest(QStringLiteral("Corps de requête JSON attendu"));
    // No body the client sends goes deeper than a few levels, nor has more than a few
    // dozen members in one object.
    switch (measureJson(body, 32, 256)) {
    case JsonShape::TooDeep:
        badRequest(QStringLiteral("Corps de requête JSON trop imbriqué"));
    case JsonShape::TooWide:
        badRequest(QStringLiteral("Corps de requête JSON : trop de champs dans un objet"));
    case JsonShape::Fine:
        break;
    }
    Json value = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (value.is_discarded()) badRequest(QStringLiteral("Corps de requête JSON invalide"));
    if (!value.is_object()) badRequest(QStringLiteral("Le corps de la requête doit être un objet JSON"));
    return value;
}

std::optional<QString> Request::queryText(const QString &key) const
{
    if (!query.hasQueryItem(key)) return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<qint64> Request::queryId(const QString &key) const
{
    const auto text = queryText(key);
    if (!text || text->isEmpty()) return std::nullopt;
    const auto id = parseId(*text);
    if (!id) badRequest(QStringLiteral("Paramètre « %1 » invalide : entier positif attendu").arg(key));
    return id;
}

std::optional<qint64> parseId(const QString &text)
{
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value <= 0) return std::nullopt;
    return value;
}

Response Response::json(int status, const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return Response{status, QByteArray(text.data(), qsizetype(text.size())), "application/json"};
}

Response Response::error(int status, const QString &message)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["error"] = message.toStdString();
    return json(status, body);
}

} // namespace kelumo::server

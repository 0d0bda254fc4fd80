#include "services/rest_service.h"

#include "services/errors.h"

#include <QUrl>

std::optional<QString> serverMessage(const QString &body)
{
    try {
        const Json j = json::parse(body);
        if (!j.is_object()) return std::nullopt;
        auto it = j.find("message");
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

void throwStatus(const ApiResponse &r, RestOp op, std::initializer_list<StatusText> texts)
{
    for (const StatusText &t : texts)
        if (t.status == r.status) throw ServiceError(t.text);
    switch (op) {
    case RestOp::Read: throw ServiceError(QStringLiteral("Erreur %1").arg(r.status));
    case RestOp::Create:
        throw ServiceError(serverMessage(r.body).value_or(QStringLiteral("Création échouée (%1)").arg(r.status)));
    case RestOp::Update: throw ServiceError(QStringLiteral("Mise à jour échouée (%1)").arg(r.status));
    case RestOp::Delete: throw ServiceError(QStringLiteral("Suppression échouée (%1)").arg(r.status));
    }
    throw ServiceError(QStringLiteral("Erreur %1").arg(r.status));
}

void expectStatus(const ApiResponse &r, std::initializer_list<int> ok, RestOp op,
                  std::initializer_list<StatusText> texts)
{
    for (int s : ok)
        if (s == r.status) return;
    throwStatus(r, op, texts);
}

QString queryString(const std::vector<std::pair<QString, QString>> &pairs)
{
    if (pairs.empty()) return {};
    QStringList parts;
    for (const auto &[k, v] : pairs) parts << k + u'=' + v;
    return u'?' + parts.join(u'&');
}

QString escapeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

#include "services/rest_resource.h"

#include "services/errors.h"

Refusal Refusal::read(QString notFound)
{
    return {QStringLiteral("Erreur %1"), std::move(notFound)};
}

Refusal Refusal::update(QString notFound)
{
    return {QStringLiteral("Mise à jour échouée (%1)"), std::move(notFound)};
}

Refusal Refusal::remove(QString notFound)
{
    return {QStringLiteral("Suppression échouée (%1)"), std::move(notFound)};
}

Refusal Refusal::create(const char *key, bool bodyMustBeJson)
{
    return {QStringLiteral("Création échouée (%1)"), {}, key, bodyMustBeJson};
}

Refusal Refusal::quotingBody(QString head)
{
    return {head + QStringLiteral(": %2")};
}

namespace {

std::optional<QString> serverWords(const ApiResponse &r, const Refusal &how)
{
    if (!how.serverKey) return std::nullopt;
    // A body that must be JSON lets its decoding error through.
    if (how.bodyMustBeJson) return stringUnder(json::parse(r.body), how.serverKey);
    return serverMessage(r.body, how.serverKey);
}

} // namespace

void refuse(const ApiResponse &r, const Refusal &how)
{
    if (r.status == 404 && !how.notFound.isEmpty()) throw ServiceError(how.notFound);
    if (auto words = serverWords(r, how)) throw ServiceError(*words);
    // The body goes in last so that a "%1" inside it stays as it came.
    QString message = how.pattern;
    message.replace(QStringLiteral("%1"), QString::number(r.status));
    message.replace(QStringLiteral("%2"), r.body);
    throw ServiceError(message);
}

void expectOk(const ApiResponse &r, const std::vector<int> &ok, const Refusal &how)
{
    for (int s : ok)
        if (s == r.status) return;
    refuse(r, how);
}

QString filterQuery(const char *key, std::optional<int> id)
{
    if (!id) return {};
    return queryString({{QString::fromUtf8(key), QString::number(*id)}});
}

QCoro::Task<> RestResource::deleteRecord(QString path, Refusal how)
{
    const ApiResponse r = co_await api().remove(std::move(path));
    expectOk(r, {204}, how);
}

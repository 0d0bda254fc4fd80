/*
 * Turns the answer to a request into either a normal return or a ServiceError with a text for the
 * user. Services choose a Refusal along with the request, expectOk compares the status with the
 * accepted ones, and refuse picks the text: the one tied to the status, then the server's own
 * words, then the pattern.
 */
#include "services/rest_resource.h"

#include "services/errors.h"

namespace {

Refusal withPattern(QString pattern, QString notFound)
{
    Refusal how{std::move(pattern)};
    if (!notFound.isEmpty()) how.texts.emplace_back(404, std::move(notFound));
    return how;
}

} // namespace

Refusal Refusal::read(QString notFound)
{
    return withPattern(QStringLiteral("Erreur %1"), std::move(notFound));
}

Refusal Refusal::update(QString notFound)
{
    return withPattern(QStringLiteral("Mise à jour échouée (%1)"), std::move(notFound));
}

Refusal Refusal::remove(QString notFound)
{
    return withPattern(QStringLiteral("Suppression échouée (%1)"), std::move(notFound));
}

// Only the pointer to key is kept, and it is read after the request has been awaited, so pass a
// string literal.
Refusal Refusal::create(const char *key, bool bodyMustBeJson)
{
    return {QStringLiteral("Création échouée (%1)"), {}, key, bodyMustBeJson};
}

Refusal Refusal::quotingBody(QString head)
{
    return {head + QStringLiteral(": %2")};
}

Refusal Refusal::saying(QString pattern, const char *serverKey)
{
    return {std::move(pattern), {}, serverKey};
}

// Works on a copy, so a shared Refusal stays as it was. The new text goes last and refuse takes
// the first match, so it does not replace one already set for the same status.
Refusal Refusal::with(int status, QString text) const
{
    Refusal how = *this;
    how.texts.emplace_back(status, std::move(text));
    return how;
}

namespace {

std::optional<QString> serverWords(const ApiResponse &r, const Refusal &how)
{
    if (!how.serverKey) return std::nullopt;
    // A body that must be JSON lets its decoding error through.
    if (how.bodyMustBeJson) return stringUnder(r.json(), how.serverKey);
    return serverMessage(r.body(), how.serverKey);
}

} // namespace

void refuse(const ApiResponse &r, const Refusal &how)
{
    for (const auto &[status, text] : how.texts)
        if (status == r.status) throw ServiceError(text);
    if (auto words = serverWords(r, how)) throw ServiceError(*words);
    // The body goes in last so that a "%1" inside it stays as it came.
    QString message = how.pattern;
    message.replace(QStringLiteral("%1"), QString::number(r.status));
    message.replace(QStringLiteral("%2"), r.body());
    throw ServiceError(message);
}

void refuse(const HttpAnswer &answer, const Refusal &how)
{
    refuse(ApiResponse(answer), how);
}

// A success status that is not listed is refused too: a 200 where only 201 is accepted raises.
void expectOk(const ApiResponse &r, const std::vector<int> &ok, const Refusal &how)
{
    for (int s : ok)
        if (s == r.status) return;
    refuse(r, how);
}

// An id of 0 counts as set: "planId" with 0 gives "?planId=0", and only an empty optional drops
// the filter.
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

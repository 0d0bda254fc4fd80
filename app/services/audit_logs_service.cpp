/*
 * Fetches one page of the audit log and turns its JSON into entries. AuditLogsService::page builds
 * the query and passes a 200 answer to AuditPage::fromJson, which hands each object in "items" to
 * AuditEntry::fromJson. Values of no fixed shape go through textForm and changesOf, which bound
 * their depth before keeping them. pageCount then works from the total and limit that the page
 * carries.
 */
#include "services/audit_logs_service.h"

#include "services/errors.h"

namespace {
// Values kept as they came are shown as compact JSON text; writing or
// copying a value recurses once per level, so hostile depths are refused.
constexpr int MaxKeptDepth = 32;

std::optional<QString> textForm(const Json &j, const char *key)
{
    if (!json::has(j, key)) return std::nullopt;
    const Json &v = j.at(key);
    // A string is kept without JSON quotes; another kind of value gets its JSON text, so the
    // number 42 becomes "42".
    if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string &>());
    json::requireDepthAtMost(v, MaxKeptDepth, key);
    return json::dump(v);
}

std::vector<std::pair<QString, Json>> changesOf(const Json &j)
{
    std::vector<std::pair<QString, Json>> out;
    auto changes = j.find("changes");
    // A missing or differently shaped "changes" gives an empty list rather than an error, and a
    // field whose change isn't an object is skipped.
    if (changes == j.end() || !changes->is_object()) return out;
    for (const auto &[field, change] : changes->items()) {
        if (!change.is_object()) continue;
        // Must stay ahead of emplace_back, which makes the recursive copy.
        json::requireDepthAtMost(change, MaxKeptDepth, "« changes »");
        out.emplace_back(QString::fromStdString(field), change);
    }
    return out;
}
} // namespace

AuditEntry AuditEntry::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "l’entrée du journal");
    AuditEntry e;
    e.actorUserId = readOptTruncatedInt(j, "actorUserId");
    e.actorEmail = readOptString(j, "actorEmail");
    e.actorRole = readOptString(j, "actorRole");
    auto actor = j.find("actor");
    if (actor != j.end() && actor->is_object()) {
        e.actorNom = readOptString(*actor, "nom");
        e.actorPrenom = readOptString(*actor, "prenom");
    }
    // When the text is absent, the member keeps its default.
    if (auto action = readOptString(j, "action")) e.action = *action;
    if (auto entity = readOptString(j, "entity")) e.entity = *entity;
    e.entityId = textForm(j, "entityId");
    e.changes = changesOf(j);
    e.createdAt = readOptString(j, "createdAt").value_or(QString());
    e.requestMethod = readOptString(j, "requestMethod");
    e.requestPath = readOptString(j, "requestPath");
    e.statusCode = readOptTruncatedInt(j, "statusCode");
    e.ipAddress = readOptString(j, "ipAddress");
    return e;
}

AuditPage AuditPage::fromJson(const Json &j, int requestedPage)
{
    using namespace json;
    requireObject(j, "la page du journal");
    AuditPage p;
    auto items = j.find("items");
    if (items != j.end() && items->is_array()) {
        // Items that aren't objects are dropped, so a page can hold fewer entries than the server
        // listed.
        for (const Json &item : *items)
            if (item.is_object()) p.entries.push_back(AuditEntry::fromJson(item));
    }
    p.total = readOptTruncatedInt(j, "total").value_or(0);
    // The page asked for stands in when the answer doesn't name its own.
    p.page = readOptTruncatedInt(j, "page").value_or(requestedPage);
    p.limit = readOptTruncatedInt(j, "limit").value_or(AuditLogsService::PageSize);
    return p;
}

int AuditPage::pageCount() const
{
    // A limit of 0 or less would divide by zero; the page size we asked for stands in.
    const qint64 perPage = limit > 0 ? limit : AuditLogsService::PageSize;
    if (total <= 0) return 1;
    // Rounds up: 101 entries at 50 per page give (101 + 49) / 50 = 3. The sum is made in 64 bits,
    // as a total near the int maximum would overflow. An empty log still counts as one page,
    // through the return above.
    return static_cast<int>((qint64(total) + perPage - 1) / perPage);
}

QCoro::Task<AuditPage> AuditLogsService::page(int page, std::optional<int> actorUserId)
{
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                                   {QStringLiteral("limit"), QString::number(PageSize)}};
    // Without a user the parameter is left out altogether, not sent empty.
    if (actorUserId) query.emplace_back(QStringLiteral("actorUserId"), QString::number(*actorUserId));
    const ApiResponse r = co_await api().get(QStringLiteral("/audit-logs") + queryString(query));
    if (r.status != 200)
        throw ServiceError(QStringLiteral("Impossible de charger le journal (%1)").arg(r.status));
    co_return AuditPage::fromJson(r.json(), page);
}

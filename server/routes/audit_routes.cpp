/*
 * Serves the audit log to super users, a page at a time and newest entry first. listAuditLogs
 * checks the caller and the paging parameters, then runs two queries over the same filter, one for
 * the total and one for the page, and entryJson turns each joined row into the client's object.
 * Optional columns that are null are left out of an entry instead of being sent as null.
 */
#include "core/json_body.h"
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/route_table.h"
#include "routes/routes.h"

namespace kelumo::server {

namespace {

// One entry of the log as the client reads it.
Json entryJson(const Row &r)
{
    Json e = Json::object();
    e["id"] = intOf(r, "id");
    if (const auto id = optInt(r, "actor_user_id")) e["actorUserId"] = *id;
    if (!r.value(QStringLiteral("actor_email")).isNull()) e["actorEmail"] = utf8(textOf(r, "actor_email"));
    if (!r.value(QStringLiteral("actor_role")).isNull()) e["actorRole"] = utf8(textOf(r, "actor_role"));
    // The name comes from the joined users row, so it is absent when the entry has no matching
    // user; the e-mail and role above come from the log itself and remain.
    if (!r.value(QStringLiteral("u_nom")).isNull()) {
        Json actor = Json::object();
        actor["nom"] = utf8(textOf(r, "u_nom"));
        if (!r.value(QStringLiteral("u_prenom")).isNull()) actor["prenom"] = utf8(textOf(r, "u_prenom"));
        e["actor"] = actor;
    }
    e["action"] = utf8(textOf(r, "action"));
    e["entity"] = utf8(textOf(r, "entity"));
    if (!r.value(QStringLiteral("entity_id")).isNull()) e["entityId"] = utf8(textOf(r, "entity_id"));
    Json changes = Json::object();
    if (!r.value(QStringLiteral("changes")).isNull()) {
        const std::string text = utf8(textOf(r, "changes"));
        // Parsed with exceptions off: stored text that is not valid JSON becomes an empty object,
        // so one bad entry does not fail the whole page.
        changes = Json::parse(text, nullptr, false);
        if (changes.is_discarded()) changes = Json::object();
    }
    e["changes"] = changes;
    if (!r.value(QStringLiteral("request_method")).isNull())
        e["requestMethod"] = utf8(textOf(r, "request_method"));
    if (!r.value(QStringLiteral("request_path")).isNull()) e["requestPath"] = utf8(textOf(r, "request_path"));
    if (const auto s = optInt(r, "status_code")) e["statusCode"] = *s;
    if (!r.value(QStringLiteral("ip_address")).isNull()) e["ipAddress"] = utf8(textOf(r, "ip_address"));
    e["createdAt"] = utf8(textOf(r, "created_at"));
    return e;
}

Response listAuditLogs(Database &db, Request &req)
{
    if (!req.user().isSuper()) forbidden();
    qint64 page = 1;
    qint64 limit = 50;
    if (const auto text = req.queryText(QStringLiteral("page")); text && !text->isEmpty()) {
        const auto v = parseId(*text);
        // The cap on the page bounds the offset computed below: at most 999999 * 200 = 199999800.
        if (!v || *v > 1000000) badRequest(QStringLiteral("Paramètre « page » : entier positif attendu"));
        page = *v;
    }
    if (const auto text = req.queryText(QStringLiteral("limit")); text && !text->isEmpty()) {
        const auto v = parseId(*text);
        if (!v) badRequest(QStringLiteral("Paramètre « limit » : entier positif attendu"));
        // A limit that is too large is lowered, not refused: 500 gives 200, and the answer reports
        // 200.
        limit = std::min<qint64>(*v, 200);
    }
    const auto actorId = req.queryId(QStringLiteral("actorUserId"));
    QString where;
    QVariantList binds;
    addFilter(where, binds, QStringLiteral("a.actor_user_id"), actorId ? QVariant(*actorId) : QVariant());
    const qint64 total =
        db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_logs a%1").arg(whereClause(where)), binds);
    // Copied because the count takes the filter's values alone; limit and offset must come last,
    // in the order of their "?". Page 3 with limit 50 skips 100 entries.
    QVariantList pageBinds = binds;
    pageBinds << limit << (page - 1) * limit;
    Json items = Json::array();
    for (const Row &r :
         db.all(QStringLiteral("SELECT a.id, a.actor_user_id, a.actor_email, a.actor_role, a.action, "
                               "a.entity, a.entity_id, "
                               "a.changes, a.request_method, a.request_path, a.status_code, a.ip_address, "
                               "a.created_at, "
                               "u.nom AS u_nom, u.prenom AS u_prenom FROM audit_logs a LEFT JOIN users u ON "
                               "u.id = a.actor_user_id%1 ORDER BY a.id DESC LIMIT ? OFFSET ?")
                    .arg(whereClause(where)),
                pageBinds))
        items.push_back(entryJson(r));
    Json out = Json::object();
    out["items"] = items;
    out["total"] = total;
    out["page"] = page;
    out["limit"] = limit;
    return ok(out);
}

} // namespace

void registerAuditRoutes(Router &router, App &app)
{
    addRoutes(router, app.db, {{"GET", "/audit-logs", listAuditLogs}});
}

} // namespace kelumo::server

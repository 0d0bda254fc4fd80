/*
 * Orders the pending requests of a full course and hands a freed place to the first of them. One
 * comparison, `servedBefore`, feeds both the rank expression and the promotion query, so the
 * request ranked 1 is the one promoted. The promotion counts the approvals left, updates at most
 * one registration and logs the change through the caller's `db`.
 */
#include "routes/waiting_list.h"

#include "core/audit.h"
#include "core/records.h"
#include "routes/shared_tables.h"

namespace kelumo::server {

namespace {

// A registration without status counts as approved. The text refers to the alias `c`, so it only
// works inside a query that names `cours` that way.
const QString kApprovedCount = QStringLiteral(
    "(SELECT COUNT(*) FROM cours_participants a WHERE a.cours_id = c.id AND (a.status IS NULL OR "
    "a.status = 'approved'))");

// Whether the request `q` was made before the request `r`.
QString servedBefore(const QString &q, const QString &r)
{
    // Ids break ties, so a non-empty list has exactly one pending request with none before it.
    return QStringLiteral("((%1.requested_at IS NOT NULL AND (%2.requested_at IS NULL OR %1.requested_at < "
                          "%2.requested_at)) OR (((%1.requested_at IS NULL AND %2.requested_at IS NULL) OR "
                          "%1.requested_at = %2.requested_at) AND %1.id < %2.id))")
        .arg(q, r);
}

} // namespace

QString waitingRankSql(const QString &registration)
{
    const QString &r = registration;
    // A missing place limit makes the comparison NULL, and a CASE without ELSE then yields NULL.
    return QStringLiteral(
               "CASE WHEN %1.status = 'pending' THEN (SELECT CASE WHEN c.nbre_place > 0 AND %2 >= "
               "c.nbre_place THEN 1 + (SELECT COUNT(*) FROM cours_participants w WHERE w.cours_id "
               "= c.id AND w.status = 'pending' AND %3) END FROM cours c WHERE c.id = %1.cours_id) "
               "END")
        .arg(r, kApprovedCount, servedBefore(QStringLiteral("w"), r));
}

std::optional<Row> lockCourse(Database &db, qint64 coursId)
{
    return db.one(
        QStringLiteral("SELECT %1 FROM cours WHERE id = ?%2").arg(coursTable().selectList(), db.forUpdate()),
        {coursId});
}

void promoteFirstWaiting(Database &db, const Request &req, const Row &cours, int status)
{
    if (boolOf(cours, "attendance_validated") || boolOf(cours, "canceled")) return;
    const auto places = optInt(cours, "nbre_place");
    if (!places || *places < 1) return;
    const qint64 coursId = intOf(cours, "id");
    // With 12 places, 11 approvals now mean the course was full before: promote. 10 mean it was
    // not, 12 or more that it still is.
    const qint64 approvedNow = db.scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE cours_id = ? AND (status IS NULL OR "
                       "status = 'approved')"),
        {coursId});
    // Full before the withdrawal and one place free now: the waiting list moves on. Not
    // full before, the pending requests were not waiting but awaiting the staff's decision.
    if (approvedNow != *places - 1) return;
    const auto first =
        db.one(QStringLiteral("SELECT id FROM cours_participants p WHERE p.cours_id = ? AND "
                              "p.status = 'pending' AND NOT EXISTS (SELECT 1 FROM "
                              "cours_participants w WHERE w.cours_id = p.cours_id AND w.status "
                              "= 'pending' AND %1)")
                   .arg(servedBefore(QStringLiteral("w"), QStringLiteral("p"))),
               {coursId});
    if (!first) return;
    const TableDef &T = participantsTable();
    const qint64 id = intOf(*first, "id");
    // Read before the update, so that the diff for the log still has the old status.
    const Json before = rowToJson(T, *findRow(db, T, id));
    // Nobody decided on this place: the server gave it in turn.
    db.run(
        QStringLiteral("UPDATE cours_participants SET status = 'approved', validated_by = NULL WHERE id = ?"),
        {id});
    AuditNote note;
    note.action = QStringLiteral("UPDATE");
    note.entity = QString::fromLatin1(T.entity);
    note.entityId = id;
    note.changes = diffJson(before, rowToJson(T, *findRow(db, T, id)));
    insertAudit(db, req, status, note);
}

} // namespace kelumo::server

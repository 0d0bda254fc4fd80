/*
 * Builds activity log rows from a request, its status and a note. insertAudit() lets a database
 * error reach its caller, while writeAudit() turns it into a warning and carries on;
 * auditFromPath() derives a note from the path alone.
 */
#include "core/audit.h"

#include "core/json_body.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace kelumo::server {

Q_LOGGING_CATEGORY(lcAudit, "kelumo.server.audit")

void insertAudit(Database &db, const Request &req, int status, const AuditNote &note)
{
    QVariant actorId, actorEmail, actorRole;
    // Without an actor these three stay NULL unless the note fills them.
    if (req.actor) {
        actorId = req.actor->id;
        actorEmail = req.actor->email;
        actorRole = roleText(req.actor->role);
    }
    // The note wins over the request's actor field by field: a note with only an e-mail replaces
    // the e-mail and keeps the id and role.
    if (note.actorId) actorId = *note.actorId;
    if (!note.actorEmail.isEmpty()) actorEmail = note.actorEmail.left(320);
    if (!note.actorRole.isEmpty()) actorRole = note.actorRole;
    // Empty changes are stored as NULL. Otherwise the text is compact JSON, with invalid UTF-8
    // replaced instead of making dump() throw.
    const QVariant changes =
        note.changes.empty()
            ? QVariant()
            : QVariant(fromUtf8(note.changes.dump(-1, ' ', false, Json::error_handler_t::replace)));
    db.run(QStringLiteral(
               "INSERT INTO audit_logs (actor_user_id, actor_email, actor_role, action, entity, entity_id, "
               "changes, request_method, request_path, status_code, ip_address, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {actorId, actorEmail, actorRole, note.action, note.entity,
            note.entityId ? QVariant(QString::number(*note.entityId)) : QVariant(), changes,
            QString::fromLatin1(req.method), req.path.left(500), status, req.remoteAddress,
            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void writeAudit(Database &db, const Request &req, int status, const AuditNote &note)
{
    try {
        insertAudit(db, req, status, note);
    } catch (const std::exception &e) {
        qCWarning(lcAudit) << "journal d'activité non écrit :" << e.what();
    }
}

AuditNote auditFromPath(const Request &req)
{
    AuditNote note;
    note.action = QStringLiteral("FAILED_REQUEST");
    const QStringList parts = req.path.split(u'/', Qt::SkipEmptyParts);
    note.entity = parts.isEmpty() ? QStringLiteral("application") : parts.first().left(60);
    // A second segment that does not parse as an id leaves the entity without one.
    if (parts.size() > 1)
        if (const auto id = parseId(parts.at(1))) note.entityId = *id;
    return note;
}

} // namespace kelumo::server

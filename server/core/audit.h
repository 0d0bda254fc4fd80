#pragma once

#include "core/database.h"
#include "core/http.h"

namespace kelumo::server {

// Appends one entry to the activity log; throws DbError when it cannot.
void insertAudit(Database &db, const Request &req, int status, const AuditNote &note);
// The same for entries that describe no change (refusals, failed sign-ins): never
// throws, a refusal that cannot be logged is still answered.
void writeAudit(Database &db, const Request &req, int status, const AuditNote &note);

// The entity a path is about ("/cours/12/cancel" gives "cours" and 12), for failures
// that no handler described.
AuditNote auditFromPath(const Request &req);

} // namespace kelumo::server

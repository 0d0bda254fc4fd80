#pragma once

#include "core/database.h"
#include "core/http.h"

namespace kelumo::server {

// Appends one entry to the activity log. Never throws: a log that cannot be written
// must not turn a successful request into a failure.
void writeAudit(Database &db, const Request &req, int status, const AuditNote &note);

// The entity a path is about ("/cours/12/cancel" gives "cours" and 12), for failures
// that no handler described.
AuditNote auditFromPath(const Request &req);

} // namespace kelumo::server

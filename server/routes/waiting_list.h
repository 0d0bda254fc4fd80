#pragma once

#include "core/database.h"
#include "core/http.h"

namespace kelumo::server {

// A member's request to a course that is full stays pending and waits: requests are
// served in the order they were made (request time, then id; a request without time
// comes after those with one).

// SQL expression giving the rank (1 = next served) of the registration named
// `registration` in the enclosing query, or NULL when it is not waiting: not pending,
// or its course has no limit of places or still has one free.
QString waitingRankSql(const QString &registration);

// Locks the course against other writers of its registrations until the transaction
// ends and gives it back; none when it does not exist.
std::optional<Row> lockCourse(Database &db, qint64 coursId);

// To be called inside the transaction that has just withdrawn an approved place of the
// course (deleted, or moved to another status): when that place was the one that made
// the course full, the first waiting request is approved in the same transaction and its
// change goes to the activity log with the request that caused it. A locked (validated)
// or cancelled course, or one still full (staff may fill beyond the places), gets nothing.
// `status` is the answer the causing request will get, as its own log entry records it.
void promoteFirstWaiting(Database &db, const Request &req, const Row &cours, int status);

} // namespace kelumo::server

#pragma once

#include "core/row.h"
#include <QDateTime>

#include <optional>

namespace kelumo::server {

// When a member may act on his own registrations; staff are not bound by these rules.

// The moment a course starts: its date at its start time, midnight without one; none
// for a course without a date.
std::optional<QDateTime> courseStart(const Row &cours);

// A member asks for a place only before the course starts and within its registration
// period. Each bound ("inscriptionDebut", "inscriptionFin") is read in the server's
// local time as AAAA-MM-JJ or AAAA-MM-JJTHH:MM[:SS] (a space may replace the T); a date
// alone opens at the start of that day and closes at its end. An empty bound leaves
// that side open; a bound that reads as neither refuses the request. 409 otherwise.
void checkRequestAllowed(const Row &cours, const QDateTime &now);

// A member leaves an approved place only until the course starts (409 afterwards).
void checkWithdrawalAllowed(const Row &cours, const QDateTime &now);

} // namespace kelumo::server

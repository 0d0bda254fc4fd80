#pragma once

#include "core/access.h"
#include "core/json_body.h"
#include "core/records.h"
#include "core/router.h"
#include "core/server.h"

namespace kelumo::server {

void registerAllRoutes(Router &router, App &app);

void registerAuthRoutes(Router &router, App &app);
void registerSocietesRoutes(Router &router, App &app);
void registerUsersRoutes(Router &router, App &app);
void registerSallesRoutes(Router &router, App &app);
void registerTypeCoursRoutes(Router &router, App &app);
void registerCoursRoutes(Router &router, App &app);
void registerParticipantsRoutes(Router &router, App &app);
void registerTarifsRoutes(Router &router, App &app);
void registerDecomptesRoutes(Router &router, App &app);
void registerInvoicesRoutes(Router &router, App &app);
void registerSubscriptionPlansRoutes(Router &router, App &app);
void registerExercicesRoutes(Router &router, App &app);
void registerPlansRoutes(Router &router, App &app);
void registerCoursExercicesRoutes(Router &router, App &app);
void registerCalendarRoutes(Router &router, App &app);
void registerAuditRoutes(Router &router, App &app);

// Tables shared between resources.
const TableDef &societesTable();
const TableDef &usersTable();
const TableDef &sallesTable();
const TableDef &typeCoursTable();
const TableDef &coursTable();
const TableDef &participantsTable();
const TableDef &plansTable();

// A row that exists, or 404 with the given text.
Row requireRow(Database &db, const TableDef &table, qint64 id, const QString &notFoundText);

// A row of one of the reader's companies, or 404 with the given text: rows of
// other companies are not shown to exist.
Row requireCompanyRow(Database &db, Access &access, const TableDef &table, qint64 id,
                      const QString &notFoundText);

// A referenced row (room, course type, coach, ...) must exist and belong to the same
// company; 400 with the given text otherwise. Users are checked through their links.
void requireSameCompany(Database &db, const char *table, qint64 id, qint64 societeId, const QString &text);
void requireUserInCompany(Database &db, qint64 userId, qint64 societeId, const QString &text);

// A company given in a body or a query must exist (404 "Société non trouvée").
void requireCompanyExists(Database &db, qint64 societeId);

// The reader's companies as a condition on "societe_id", narrowed to the request's
// ?societeId= when given (403 for a company that is not his).
QString companyScope(Request &req, Access &access, QVariantList &binds);

// Appends " AND column = ?" with its value when the filter is given.
void addFilter(QString &where, QVariantList &binds, const QString &column, const QVariant &value);
QString whereClause(const QString &conditions); // "" or " WHERE ..."

inline Response ok(const Json &value)
{
    return Response::json(200, value);
}
inline Response created(const Json &value)
{
    return Response::json(201, value);
}

} // namespace kelumo::server

#pragma once

#include "core/access.h"
#include "core/records.h"

namespace kelumo::server {

// A row that exists, or 404 with the given text.
Row requireRow(Database &db, const TableDef &table, qint64 id, const QString &notFoundText);

// A row of one of the reader's companies, or 404 with the given text: rows of
// other companies are not shown to exist.
Row requireCompanyRow(Database &db, Access &access, const TableDef &table, qint64 id,
                      const QString &notFoundText);

// The opening of a change to a company's row: the row (404 with the given text when
// absent), seen by the caller with `sees` in its company (404 alike otherwise, so that
// the rows of other companies are not shown to exist), and changed only by a caller
// with `manages` there (403).
Row loadOwned(Database &db, Access &access, const TableDef &table, qint64 id, const QString &notFoundText,
              Perm manages, Perm sees = Perm::Read);

// The body of a row of one company (its "societeId"): the caller must have `perm` there
// (403), and the company must exist (404 "Société non trouvée").
Values readCompanyValues(Database &db, Access &access, const TableDef &table, const Json &body, BodyMode mode,
                         Perm perm);

// A referenced row (room, course type, coach, ...) must exist and belong to the same
// company; 400 with the given text otherwise. Users are checked through their links.
void requireSameCompany(Database &db, const char *table, qint64 id, qint64 societeId, const QString &text);
void requireUserInCompany(Database &db, qint64 userId, qint64 societeId, const QString &text);

// A company given in a body or a query must exist (404 "Société non trouvée").
void requireCompanyExists(Database &db, qint64 societeId);

} // namespace kelumo::server

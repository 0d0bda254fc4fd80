#pragma once

#include "core/access.h"

#include <QVariantList>

namespace kelumo::server {

// The reader's companies as a condition on "societe_id", narrowed to the request's
// ?societeId= when given (403 for a company that is not his).
QString companyScope(Request &req, Access &access, QVariantList &binds);

// Appends " AND column = ?" with its value when the filter is given.
void addFilter(QString &where, QVariantList &binds, const QString &column, const QVariant &value);
QString whereClause(const QString &conditions); // "" or " WHERE ..."

// "?,?,?" for an IN list of the distinct ids, their values appended to binds:
// a list route reads what its rows refer to in one statement, not one per row.
QString idMarks(const QList<qint64> &ids, QVariantList &binds);

} // namespace kelumo::server

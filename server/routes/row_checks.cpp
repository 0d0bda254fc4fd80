/*
 * Loads and checks rows for the route handlers, and refuses through notFound(), badRequest() or
 * access.require() instead of returning a failure, so a caller can use the result at once.
 * loadOwned and requireCompanyRow build on requireRow and give the same text for a missing row and
 * a hidden one.
 */
#include "routes/row_checks.h"

namespace kelumo::server {

Row requireRow(Database &db, const TableDef &table, qint64 id, const QString &notFoundText)
{
    auto row = findRow(db, table, id);
    if (!row) notFound(notFoundText);
    return *row;
}

Row requireCompanyRow(Database &db, Access &access, const TableDef &table, qint64 id,
                      const QString &notFoundText)
{
    Row row = requireRow(db, table, id, notFoundText);
    if (!access.memberOf(intOf(row, "societe_id"))) notFound(notFoundText);
    return row;
}

Row loadOwned(Database &db, Access &access, const TableDef &table, qint64 id, const QString &notFoundText,
              Perm manages, Perm sees)
{
    Row row = requireRow(db, table, id, notFoundText);
    const qint64 societeId = intOf(row, "societe_id");
    // This test comes first: with require() ahead of it, a caller from another company could tell
    // a hidden row from a missing one by the answer.
    if (!access.can(societeId, sees)) notFound(notFoundText);
    access.require(societeId, manages);
    return row;
}

Values readCompanyValues(Database &db, Access &access, const TableDef &table, const Json &body, BodyMode mode,
                         Perm perm)
{
    Values values = readValues(table, body, mode);
    // The company is the one named in the body; on a change it can differ from the stored row's,
    // whose rights have to be checked separately.
    const qint64 societeId = values.get("societeId").toLongLong();
    access.require(societeId, perm);
    requireCompanyExists(db, societeId);
    return values;
}

void requireSameCompany(Database &db, const char *table, qint64 id, qint64 societeId, const QString &text)
{
    // A table name cannot be bound as a value, so it goes into the text and must be a name fixed
    // in the code.
    const auto row = db.one(
        QStringLiteral("SELECT societe_id FROM %1 WHERE id = ?").arg(QString::fromLatin1(table)), {id});
    if (!row || intOf(*row, "societe_id") != societeId) badRequest(text);
}

void requireUserInCompany(Database &db, qint64 userId, qint64 societeId, const QString &text)
{
    const auto row =
        db.one(QStringLiteral("SELECT 1 AS x FROM user_societes WHERE user_id = ? AND societe_id = ?"),
               {userId, societeId});
    if (!row) badRequest(text);
}

void requireCompanyExists(Database &db, qint64 societeId)
{
    if (!db.one(QStringLiteral("SELECT id FROM societes WHERE id = ?"), {societeId}))
        notFound(QStringLiteral("Société non trouvée"));
}

} // namespace kelumo::server

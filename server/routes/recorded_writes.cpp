/*
 * Runs a write, the caller's extra step and the making of the answer's JSON inside one
 * Transaction, then commits, and notes the audit entry last. An exception thrown before the
 * commit, by the extra step for instance, skips both the commit and the note, so nothing is noted
 * for a change that was not committed.
 */
#include "routes/recorded_writes.h"

#include "routes/answers.h"

namespace kelumo::server {

namespace {

Json shownRow(const TableDef &table, const Row &row, const RowJson &show)
{
    return show ? show(row) : rowToJson(table, row);
}

Json shownRow(Database &db, const TableDef &table, qint64 id, const RowJson &show)
{
    // The row must exist, since the result of findRow is dereferenced as it is.
    return shownRow(table, *findRow(db, table, id), show);
}

} // namespace

Response createRecorded(Request &req, Database &db, const TableDef &table, const Values &values,
                        const RowJson &show, const InTransaction &first)
{
    Transaction tx(db);
    if (first) first();
    const Row row = insertRow(db, table, values);
    const qint64 id = intOf(row, "id");
    const Json out = shownRow(table, row, show);
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), table.entity, id, diffJson(Json::object(), out));
    return created(out);
}

Response updateRecorded(Request &req, Database &db, const TableDef &table, qint64 id, const Json &before,
                        const Values &values, const RowJson &show, const InTransaction &then)
{
    Transaction tx(db);
    updateRow(db, table, id, values);
    if (then) then();
    // Read back after `then`, so the answer and the diff also show what that step changed in the
    // row.
    const Json after = shownRow(db, table, id, show);
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), table.entity, id, diffJson(before, after));
    return ok(after);
}

Response deleteRecorded(Request &req, Database &db, const TableDef &table, qint64 id,
                        const InTransaction &first)
{
    Transaction tx(db);
    if (first) first();
    deleteRow(db, table, id);
    tx.commit();
    noteAudit(req, QStringLiteral("DELETE"), table.entity, id);
    return Response::noContent();
}

} // namespace kelumo::server

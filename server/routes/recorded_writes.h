#pragma once

#include "core/records.h"

#include <functional>

namespace kelumo::server {

// How a resource shows one of its rows (plain columns by default).
using RowJson = std::function<Json(const Row &row)>;
// Extra work that belongs to the same transaction as the write.
using InTransaction = std::function<void()>;

// The three writes of a resource: each runs in one transaction, notes the change
// for the activity log and gives the answer the client expects.

// 201 with the new row; `first` runs in the transaction before the insert.
Response createRecorded(Request &req, Database &db, const TableDef &table, const Values &values,
                        const RowJson &show = {}, const InTransaction &first = {});
// 200 with the row as it is now; `then` runs in the transaction after the update.
Response updateRecorded(Request &req, Database &db, const TableDef &table, qint64 id, const Json &before,
                        const Values &values, const RowJson &show = {}, const InTransaction &then = {});
// 204; `first` runs in the transaction before the delete.
Response deleteRecorded(Request &req, Database &db, const TableDef &table, qint64 id,
                        const InTransaction &first = {});

} // namespace kelumo::server

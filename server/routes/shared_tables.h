#pragma once

#include "core/records.h"

namespace kelumo::server {

// The tables that more than one resource reads, each defined beside its own routes.
const TableDef &societesTable();
const TableDef &usersTable();
const TableDef &sallesTable();
const TableDef &typeCoursTable();
const TableDef &coursTable();
const TableDef &participantsTable();
const TableDef &plansTable();

} // namespace kelumo::server

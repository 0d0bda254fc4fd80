#pragma once

#include "core/records.h"

namespace kelumo::server {

// A course's and a plan's exercise lines share their columns; only the parent
// they belong to differs ("coursId"/"cours_id", "planId"/"plan_id").
TableDef exerciseLinesTable(const char *table, const char *entity, const char *parentKey,
                            const char *parentColumn);

// The exercise must belong to the company (or to none) and durations must not
// be negative; 400 otherwise.
void checkExerciseLine(Database &db, const Values &values, qint64 societeId);

} // namespace kelumo::server

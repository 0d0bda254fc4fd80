/*
 * Describes the columns of an exercise line for the parent the caller names, and checks a line's
 * values against the exercise and company they refer to.
 */
#include "routes/exercise_lines.h"

#include "core/json_body.h"
#include "routes/row_checks.h"

namespace kelumo::server {

TableDef exerciseLinesTable(const char *table, const char *entity, const char *parentKey,
                            const char *parentColumn)
{
    return TableDef{table,
                    entity,
                    {
                        {"societeId", "societe_id", FieldType::Int, KeepIfAbsent},
                        {parentKey, parentColumn, FieldType::Int, Required},
                        {"ordre", "ordre", FieldType::Int, KeepIfAbsent | NotNull},
                        {"exerciceId", "exercice_id", FieldType::Int},
                        {"titre", "titre", FieldType::Text, Required, 300},
                        {"description", "description", FieldType::Text, 0, 10000},
                        {"dureeMinutes", "duree_minutes", FieldType::Real},
                        {"pauseMinutes", "pause_minutes", FieldType::Real},
                        {"repetitions", "repetitions", FieldType::Int},
                        {"series", "series", FieldType::Int},
                        {"videoUrl", "video_url", FieldType::Text, 0, 2000},
                    }};
}

void checkExerciseLine(Database &db, const Values &values, qint64 societeId)
{
    // A line without an exercise skips the lookup. An unknown exercise and one owned by another
    // company get the same answer, so the message does not reveal that the id exists elsewhere.
    if (const auto id = values.id("exerciceId")) {
        const auto ex = db.one(QStringLiteral("SELECT societe_id FROM exercices WHERE id = ?"), {*id});
        if (!ex || (!ex->value(0).isNull() && ex->value(0).toLongLong() != societeId))
            badRequest(QStringLiteral("Exercice inconnu dans cette société"));
    }
    for (const char *key : {"dureeMinutes", "pauseMinutes"})
        if (const QVariant v = values.get(key); !v.isNull() && v.toDouble() < 0)
            badRequest(QStringLiteral("Champ %1 : durée positive attendue").arg(keyLabel(key)));
}

} // namespace kelumo::server

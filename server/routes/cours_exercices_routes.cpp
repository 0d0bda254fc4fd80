/*
 * Lists, creates, changes and deletes the exercise lines of courses. A line carries the company of
 * its course, which the handlers fill in from the course or from the stored line, and
 * checkExerciseLine runs against that company. The writes require the permission to manage courses
 * there, then go through createRecorded, updateRecorded or deleteRecorded; reading asks only for
 * membership.
 */
#include "routes/answers.h"
#include "routes/exercise_lines.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"

namespace kelumo::server {

namespace {

const TableDef &coursLinesTable()
{
    static const TableDef table =
        exerciseLinesTable("cours_exercices", "cours_exercice", "coursId", "cours_id");
    return table;
}

const QString kCoursExercicesNotFound = QStringLiteral("Élément non trouvé");

Response listLines(Database &db, Request &req)
{
    Access access(db, req.user());
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    const auto coursId = req.queryId(QStringLiteral("coursId"));
    // An unknown course and one of a company the caller is not in get the same 404, so the answer
    // does not tell them apart. Without coursId, the company filter alone bounds the list.
    if (coursId) {
        const auto cours = findRow(db, coursTable(), *coursId);
        if (!cours || !access.memberOf(intOf(*cours, "societe_id")))
            notFound(QStringLiteral("Cours non trouvé"));
    }
    addFilter(where, binds, QStringLiteral("cours_id"), coursId ? QVariant(*coursId) : QVariant());
    const TableDef &T = coursLinesTable();
    Json out = Json::array();
    for (const Row &row :
         db.all(QStringLiteral("SELECT %1 FROM cours_exercices%2 ORDER BY cours_id, ordre, id")
                    .arg(T.selectList(), whereClause(where)),
                binds))
        out.push_back(rowToJson(T, row));
    return ok(out);
}

Response createLine(Database &db, Request &req)
{
    const TableDef &T = coursLinesTable();
    Access access(db, req.user());
    Values values = readValues(T, req.jsonObject(), BodyMode::Create);
    const auto cours = findRow(db, coursTable(), values.get("coursId").toLongLong());
    // Membership comes before the permission: an outsider gets the same 400 as for a course that
    // does not exist, while a member without the right is refused by require.
    if (!cours || !access.memberOf(intOf(*cours, "societe_id"))) badRequest(QStringLiteral("Cours inconnu"));
    const qint64 societeId = intOf(*cours, "societe_id");
    access.require(societeId, Perm::ManageCourses);
    // Taken from the course, not from the body, so that a line is created in the same company as
    // its course.
    values.set(T, "societeId", societeId);
    checkExerciseLine(db, values, societeId);
    return createRecorded(req, db, T, values);
}

Response updateLine(Database &db, Request &req)
{
    const TableDef &T = coursLinesTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row row = loadOwned(db, access, T, id, kCoursExercicesNotFound, Perm::ManageCourses);
    const qint64 societeId = intOf(row, "societe_id");
    Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
    // The permission was checked for the line as stored, so its course must stay the same: a line
    // of course 7 sent with coursId 8 gets a 400.
    if (values.get("coursId").toLongLong() != intOf(row, "cours_id"))
        badRequest(QStringLiteral("Champ « coursId » : une ligne ne change pas de cours"));
    values.set(T, "societeId", societeId);
    checkExerciseLine(db, values, societeId);
    const Json before = rowToJson(T, row);
    return updateRecorded(req, db, T, id, before, values);
}

Response deleteLine(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Called for its checks; the returned row is not needed.
    loadOwned(db, access, coursLinesTable(), id, kCoursExercicesNotFound, Perm::ManageCourses);
    return deleteRecorded(req, db, coursLinesTable(), id);
}

} // namespace

// The exercise programme of a course: read by whoever sees the course, written by staff.
void registerCoursExercicesRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/courssexercices", listLines},
                  {"POST", "/courssexercices", createLine},
                  {"PUT", "/courssexercices/{id}", updateLine},
                  {"DELETE", "/courssexercices/{id}", deleteLine},
              });
}

} // namespace kelumo::server

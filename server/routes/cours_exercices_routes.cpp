/*
 * Lists, adds, replaces and removes the exercise lines attached to a course. The column mapping
 * comes from one shared table definition, and the writes go through the recorded-write helpers. A
 * line has no company of its own choosing: it takes that of its course, and this company decides
 * who may see the line and who may change it. Handlers therefore settle the company first, then
 * the permission, then the values.
 */
#include "routes/exercise_lines.h"
#include "routes/recorded_writes.h"
#include "routes/routes.h"

namespace kelumo::server {

namespace {

const TableDef &coursLinesTable()
{
    // Built once, on the first call. The handlers keep a reference to it after registration has
    // returned, so it must stay static.
    static const TableDef table =
        exerciseLinesTable("cours_exercices", "cours_exercice", "coursId", "cours_id");
    return table;
}

const QString kNotFound = QStringLiteral("Élément non trouvé");

} // namespace

// The exercise programme of a course: read by whoever sees the course, written by staff.
void registerCoursExercicesRoutes(Router &router, App &app)
{
    Database &db = app.db;
    const TableDef &T = coursLinesTable();

    router.add("GET", QStringLiteral("/courssexercices"), [&db, &T](Request &req) {
        Access access(db, req.user());
        QVariantList binds;
        QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
        const auto coursId = req.queryId(QStringLiteral("coursId"));
        // A course that is unknown or belongs to a company the user is not in gives a 404 instead
        // of an empty list. Without coursId, the company filter alone limits the result.
        if (coursId) {
            const auto cours = findRow(db, coursTable(), *coursId);
            if (!cours || !access.memberOf(intOf(*cours, "societe_id")))
                notFound(QStringLiteral("Cours non trouvé"));
        }
        addFilter(where, binds, QStringLiteral("cours_id"), coursId ? QVariant(*coursId) : QVariant());
        Json out = Json::array();
        for (const Row &row :
             db.all(QStringLiteral("SELECT %1 FROM cours_exercices%2 ORDER BY cours_id, ordre, id")
                        .arg(T.selectList(), whereClause(where)),
                    binds))
            out.push_back(rowToJson(T, row));
        return ok(out);
    });

    router.add("POST", QStringLiteral("/courssexercices"), [&db, &T](Request &req) {
        Access access(db, req.user());
        Values values = readValues(T, req.jsonObject(), BodyMode::Create);
        const auto cours = findRow(db, coursTable(), values.get("coursId").toLongLong());
        // The course id comes from the body, not the path, so a bad one is a 400 here.
        if (!cours || !access.memberOf(intOf(*cours, "societe_id")))
            badRequest(QStringLiteral("Cours inconnu"));
        const qint64 societeId = intOf(*cours, "societe_id");
        access.require(societeId, Perm::ManageCourses);
        // Overwrites whatever company the body may have carried, so that the line cannot differ
        // from its course.
        values.set(T, "societeId", societeId);
        checkExerciseLine(db, values, societeId);
        return createRecorded(req, db, T, values);
    });

    router.add("PUT", QStringLiteral("/courssexercices/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireRow(db, T, id, kNotFound);
        const qint64 societeId = intOf(row, "societe_id");
        // Membership is tested before the permission, so an outsider gets the same 404 as for an
        // unknown id.
        if (!access.memberOf(societeId)) notFound(kNotFound);
        access.require(societeId, Perm::ManageCourses);
        Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
        // A replacement must repeat the current course: for a line of course 7, a body with
        // coursId 8 is refused.
        if (values.get("coursId").toLongLong() != intOf(row, "cours_id"))
            badRequest(QStringLiteral("Champ « coursId » : une ligne ne change pas de cours"));
        values.set(T, "societeId", societeId);
        checkExerciseLine(db, values, societeId);
        const Json before = rowToJson(T, row);
        return updateRecorded(req, db, T, id, before, values);
    });

    router.add("DELETE", QStringLiteral("/courssexercices/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireCompanyRow(db, access, T, id, kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageCourses);
        return deleteRecorded(req, db, T, id);
    });
}

} // namespace kelumo::server

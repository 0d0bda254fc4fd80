#include "routes/recorded_writes.h"
#include "routes/routes.h"

namespace kelumo::server {

namespace {

const TableDef &coursLinesTable()
{
    static const TableDef table{"cours_exercices",
                                "cours_exercice",
                                {
                                    {"societeId", "societe_id", FieldType::Int, KeepIfAbsent},
                                    {"coursId", "cours_id", FieldType::Int, Required},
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
    return table;
}

const QString kNotFound = QStringLiteral("Élément non trouvé");

void checkValues(Database &db, const Values &values, qint64 societeId)
{
    if (const auto id = values.id("exerciceId")) {
        const auto ex = db.one(QStringLiteral("SELECT societe_id FROM exercices WHERE id = ?"), {*id});
        if (!ex || (!ex->value(0).isNull() && ex->value(0).toLongLong() != societeId))
            badRequest(QStringLiteral("Exercice inconnu dans cette société"));
    }
    for (const char *key : {"dureeMinutes", "pauseMinutes"})
        if (const QVariant v = values.get(key); !v.isNull() && v.toDouble() < 0)
            badRequest(QStringLiteral("Champ %1 : durée positive attendue").arg(keyLabel(key)));
}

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
        if (coursId) {
            const auto cours = findRow(db, coursTable(), *coursId);
            if (!cours || !access.memberOf(intOf(*cours, "societe_id")))
                notFound(QStringLiteral("Cours non trouvé"));
        }
        addFilter(where, binds, QStringLiteral("cours_id"), coursId ? QVariant(*coursId) : QVariant());
        Json out = Json::array();
        for (const QSqlRecord &row :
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
        if (!cours || !access.memberOf(intOf(*cours, "societe_id")))
            badRequest(QStringLiteral("Cours inconnu"));
        const qint64 societeId = intOf(*cours, "societe_id");
        access.require(societeId, Perm::ManageCourses);
        values.set(T, "societeId", societeId);
        checkValues(db, values, societeId);
        return createRecorded(req, db, T, values);
    });

    router.add("PUT", QStringLiteral("/courssexercices/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const QSqlRecord row = requireRow(db, T, id, kNotFound);
        const qint64 societeId = intOf(row, "societe_id");
        if (!access.memberOf(societeId)) notFound(kNotFound);
        access.require(societeId, Perm::ManageCourses);
        Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
        if (values.get("coursId").toLongLong() != intOf(row, "cours_id"))
            badRequest(QStringLiteral("Champ « coursId » : une ligne ne change pas de cours"));
        values.set(T, "societeId", societeId);
        checkValues(db, values, societeId);
        const Json before = rowToJson(T, row);
        return updateRecorded(req, db, T, id, before, values);
    });

    router.add("DELETE", QStringLiteral("/courssexercices/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const QSqlRecord row = requireRow(db, T, id, kNotFound);
        if (!access.memberOf(intOf(row, "societe_id"))) notFound(kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageCourses);
        return deleteRecorded(req, db, T, id);
    });
}

} // namespace kelumo::server

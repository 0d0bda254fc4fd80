/*
 * Answers requests on the prices of course types, each price belonging to one company. Reads are
 * narrowed to the caller's companies by a condition and its bound values built together; writes
 * need the right to manage settings in the company concerned. Rights are settled before the values
 * are checked against the database, and answers pass through one function that adds the course
 * type to the row.
 */
#include "routes/recorded_writes.h"
#include "routes/routes.h"

namespace kelumo::server {

namespace {

const TableDef &tarifsTable()
{
    static const TableDef table{"tarifs",
                                "tarif",
                                {
                                    {"nom", "nom", FieldType::Text, KeepIfAbsent | NotNull, 200},
                                    {"societeId", "societe_id", FieldType::Int, Required},
                                    {"typeCoursId", "typecours_id", FieldType::Int, Required},
                                    {"prix", "prix", FieldType::Real, Required},
                                    {"nombreCours", "nombre_cours", FieldType::Int, KeepIfAbsent | NotNull},
                                }};
    return table;
}

const QString kNotFound = QStringLiteral("Tarif non trouvé");

// Adds the course type's id and name under "TypeCours". When the type is not found the key is left
// out, so readers must not count on it. It runs one query per row, also in the list.
Json tarifJson(Database &db, const Row &row)
{
    Json out = rowToJson(tarifsTable(), row);
    if (const auto type = db.one(QStringLiteral("SELECT id, nom FROM typecours WHERE id = ?"),
                                 {intOf(row, "typecours_id")}))
        out["TypeCours"] = Json{{"id", intOf(*type, "id")}, {"nom", utf8(textOf(*type, "nom"))}};
    return out;
}

// Called after the caller's right over the company is settled, because its errors tell whether a
// company or a course type exists.
void checkValues(Database &db, const Values &values)
{
    const qint64 societeId = values.get("societeId").toLongLong();
    requireCompanyExists(db, societeId);
    // The type must belong to the same company as the price: a type of company 5 does not fit a
    // price of company 3.
    requireSameCompany(db, "typecours", values.get("typeCoursId").toLongLong(), societeId,
                       QStringLiteral("Type de cours inconnu dans cette société"));
    // A price of 0 is accepted, for a free course; -0.5 is refused.
    if (values.get("prix").toDouble() < 0)
        badRequest(QStringLiteral("Champ « prix » : le prix doit être positif ou nul"));
    // This field may be missing from the body, and a missing value would convert to 0 and fail the
    // test. So its presence is asked first.
    if (values.has("nombreCours") && values.get("nombreCours").toLongLong() < 1)
        badRequest(QStringLiteral("Champ « nombreCours » : au moins 1"));
}

} // namespace

void registerTarifsRoutes(Router &router, App &app)
{
    Database &db = app.db;
    const TableDef &T = tarifsTable();

    router.add("GET", QStringLiteral("/tarifs"), [&db, &T](Request &req) {
        Access access(db, req.user());
        QVariantList binds;
        // Fills binds along with the condition it returns; both must go to the same query, with
        // nothing inserted between.
        QString where = companyScope(req, access, binds);
        Json out = Json::array();
        for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM tarifs%2 ORDER BY id")
                                         .arg(T.selectList(), whereClause(where)),
                                     binds))
            out.push_back(tarifJson(db, row));
        return ok(out);
    });

    router.add("POST", QStringLiteral("/tarifs"), [&db, &T](Request &req) {
        Access access(db, req.user());
        Values values = readValues(T, req.jsonObject(), BodyMode::Create);
        access.require(values.get("societeId").toLongLong(), Perm::ManageSettings);
        checkValues(db, values);
        return createRecorded(req, db, T, values, [&db](const Row &row) { return tarifJson(db, row); });
    });

    router.add("PUT", QStringLiteral("/tarifs/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireCompanyRow(db, access, T, id, kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageSettings);
        Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
        // The body may move the price to another company. Moving it from company 3 to company 5
        // needs the right in both: the check above covers 3, this one covers 5.
        access.require(values.get("societeId").toLongLong(), Perm::ManageSettings);
        checkValues(db, values);
        // Built before the update, with the old course type's name, so the recorded change
        // compares like with like.
        const Json before = tarifJson(db, row);
        return updateRecorded(req, db, T, id, before, values,
                              [&db](const Row &row) { return tarifJson(db, row); });
    });

    router.add("DELETE", QStringLiteral("/tarifs/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireCompanyRow(db, access, T, id, kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageSettings);
        return deleteRecorded(req, db, T, id);
    });
}

} // namespace kelumo::server

/*
 * Serves the course types of each company: list, single read, creation, replacement and deletion.
 * Reads are limited to companies the caller can reach, while writes also ask for the right to
 * manage settings. Answers add the company's name as societeNom, which is not a column of the
 * table: the list gets it from a join, the other answers from typeJson. Deletion is refused once
 * credit movements refer to the type.
 */
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"

#include "core/json_body.h"

namespace kelumo::server {

// Kept outside the anonymous namespace for its external linkage: inside it, no other source could
// link to this definition.
const TableDef &typeCoursTable()
{
    static const TableDef table{"typecours",
                                "typecours",
                                {
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"societeId", "societe_id", FieldType::Int, Required},
                                }};
    return table;
}

namespace {

const QString kTypecoursNotFound = QStringLiteral("Type de cours non trouvé");

Json typeJson(Database &db, const Row &row)
{
    Json out = rowToJson(typeCoursTable(), row);
    // Runs one query per row, which suits single answers only. If the company's row is missing,
    // societeNom is left out.
    if (const auto soc =
            db.one(QStringLiteral("SELECT nom FROM societes WHERE id = ?"), {intOf(row, "societe_id")}))
        out["societeNom"] = utf8(textOf(*soc, "nom"));
    return out;
}

RowJson shownWithCompany(Database &db)
{
    return [&db](const Row &row) { return typeJson(db, row); };
}

// The body of a new or changed type, for a company where the caller manages settings.
Values readType(Database &db, Access &access, Request &req, BodyMode mode)
{
    Values values =
        readCompanyValues(db, access, typeCoursTable(), req.jsonObject(), mode, Perm::ManageSettings);
    // Trimmed after the body is read and before anything is stored: " Yoga " is saved as "Yoga".
    values.set(typeCoursTable(), "nom", values.get("nom").toString().trimmed());
    return values;
}

Response listTypes(Database &db, Request &req)
{
    const TableDef &T = typeCoursTable();
    Access access(db, req.user());
    QVariantList binds;
    // The condition is applied in a subquery on typecours alone, where bare column names cannot
    // clash with those of societes, which has id and nom as well.
    QString where = companyScope(req, access, binds);
    Json out = Json::array();
    // The company's name comes with each row: one query for the whole list.
    for (const Row &row :
         db.all(QStringLiteral("SELECT %1, s.nom AS societe_nom FROM (SELECT %2 FROM typecours%3) t "
                               "LEFT JOIN societes s ON s.id = t.societe_id ORDER BY t.nom, t.id")
                    .arg(T.selectList(QStringLiteral("t")), T.selectList(), whereClause(where)),
                binds)) {
        Json type = rowToJson(T, row);
        // The LEFT JOIN keeps a type whose company row is missing and gives it a null name; the
        // key is then left out, as in typeJson.
        if (!row.isNull(QStringLiteral("societe_nom"))) type["societeNom"] = utf8(textOf(row, "societe_nom"));
        out.push_back(type);
    }
    return ok(out);
}

Response getType(Database &db, Request &req)
{
    Access access(db, req.user());
    // No permission is passed here, unlike in the writes: reading a type does not ask for the
    // right to manage settings.
    return ok(typeJson(db, requireCompanyRow(db, access, typeCoursTable(), req.param(0), kTypecoursNotFound)));
}

Response createType(Database &db, Request &req)
{
    Access access(db, req.user());
    const Values values = readType(db, access, req, BodyMode::Create);
    return createRecorded(req, db, typeCoursTable(), values, shownWithCompany(db));
}

Response updateType(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row row = loadOwned(db, access, typeCoursTable(), id, kTypecoursNotFound, Perm::ManageSettings);
    const Values values = readType(db, access, req, BodyMode::Replace);
    // Must precede the update: typeJson looks up the company from the old societe_id held in this
    // row.
    const Json before = typeJson(db, row);
    return updateRecorded(req, db, typeCoursTable(), id, before, values, shownWithCompany(db));
}

Response deleteType(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadOwned(db, access, typeCoursTable(), id, kTypecoursNotFound, Perm::ManageSettings);
    // The members' balances are counted per course type: removing a type that has
    // credit movements would make bought credits vanish from them. Locking the type
    // first means a purchase either lands before this check or fails after it.
    return deleteRecorded(req, db, typeCoursTable(), id, [&db, id] {
        // Run for the lock alone, its result is dropped. A row lock ends with its transaction, so
        // this callback has to run in the same one as the delete.
        db.one(QStringLiteral("SELECT id FROM typecours WHERE id = ?%1").arg(db.forUpdate()), {id});
        // One movement is enough to refuse, so the rows are not counted.
        if (db.one(QStringLiteral("SELECT id FROM decomptes WHERE typecours_id = ?"), {id}))
            conflict(QStringLiteral("Ce type de cours a des mouvements de crédits (achats ou présences) : "
                                    "il ne peut pas être supprimé. Renommez-le plutôt."));
    });
}

} // namespace

void registerTypeCoursRoutes(Router &router, App &app)
{
    // Handlers read path parameters by position: {id} is req.param(0).
    addRoutes(router, app.db,
              {
                  {"GET", "/typecours", listTypes},
                  {"GET", "/typecours/{id}", getType},
                  {"POST", "/typecours", createType},
                  {"PUT", "/typecours/{id}", updateType},
                  {"DELETE", "/typecours/{id}", deleteType},
              });
}

} // namespace kelumo::server

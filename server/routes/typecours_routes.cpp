/*
 * Answers requests on course types, each owned by a company, and adds the company's name to what
 * it returns. The list gets that name through a join, while single records look it up one at a
 * time. Writes need the right to manage settings, in both companies when a type moves from one to
 * another. Deletion runs one more check that refuses a type with credit movements.
 */
#include "routes/recorded_writes.h"
#include "routes/routes.h"

namespace kelumo::server {

// Kept outside the unnamed namespace, unlike the helpers below, so that other source files can
// link to it.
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

const QString kNotFound = QStringLiteral("Type de cours non trouvé");

// Serves single records. The list handler sets the same "societeNom" key from its join, so a
// change to the shape of one must be made in the other too.
Json typeJson(Database &db, const Row &row)
{
    Json out = rowToJson(typeCoursTable(), row);
    if (const auto soc =
            db.one(QStringLiteral("SELECT nom FROM societes WHERE id = ?"), {intOf(row, "societe_id")}))
        out["societeNom"] = utf8(textOf(*soc, "nom"));
    return out;
}

} // namespace

void registerTypeCoursRoutes(Router &router, App &app)
{
    Database &db = app.db;
    const TableDef &T = typeCoursTable();

    router.add("GET", QStringLiteral("/typecours"), [&db, &T](Request &req) {
        Access access(db, req.user());
        QVariantList binds;
        // The condition is placed inside the subquery, where typecours is the only table. Put
        // after the join, a bare column such as id would be ambiguous, since societes has one too.
        QString where = companyScope(req, access, binds);
        Json out = Json::array();
        // The company's name comes with each row: one query for the whole list.
        for (const Row &row :
             db.all(QStringLiteral(
                        "SELECT %1, s.nom AS societe_nom FROM (SELECT %2 FROM typecours%3) t LEFT JOIN "
                        "societes s ON s.id = t.societe_id ORDER BY t.nom, t.id")
                        .arg(T.selectList(QStringLiteral("t")), T.selectList(), whereClause(where)),
                    binds)) {
            Json type = rowToJson(T, row);
            // The LEFT JOIN keeps a type whose company is not found; its name is then null and the
            // key is left out, as typeJson does.
            if (!row.isNull(QStringLiteral("societe_nom")))
                type["societeNom"] = utf8(textOf(row, "societe_nom"));
            out.push_back(type);
        }
        return ok(out);
    });

    router.add("GET", QStringLiteral("/typecours/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const Row row = requireCompanyRow(db, access, T, req.param(0), kNotFound);
        return ok(typeJson(db, row));
    });

    router.add("POST", QStringLiteral("/typecours"), [&db, &T](Request &req) {
        Access access(db, req.user());
        Values values = readValues(T, req.jsonObject(), BodyMode::Create);
        const qint64 societeId = values.get("societeId").toLongLong();
        // The right comes before the existence check, so a caller without it does not learn which
        // company ids are in use.
        access.require(societeId, Perm::ManageSettings);
        requireCompanyExists(db, societeId);
        // Trimmed after reading, so " Yoga " is stored as "Yoga" and sorts with the other names in
        // the list.
        values.set(T, "nom", values.get("nom").toString().trimmed());
        return createRecorded(req, db, T, values, [&db](const Row &row) { return typeJson(db, row); });
    });

    router.add("PUT", QStringLiteral("/typecours/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireCompanyRow(db, access, T, id, kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageSettings);
        Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
        const qint64 societeId = values.get("societeId").toLongLong();
        // Second of two checks: the one above covers the company that owns the type now, this one
        // the company named in the body.
        access.require(societeId, Perm::ManageSettings);
        requireCompanyExists(db, societeId);
        values.set(T, "nom", values.get("nom").toString().trimmed());
        // Must be built before updateRecorded runs, while the old company's name can still be told
        // from the row.
        const Json before = typeJson(db, row);
        return updateRecorded(req, db, T, id, before, values,
                              [&db](const Row &row) { return typeJson(db, row); });
    });

    router.add("DELETE", QStringLiteral("/typecours/{id}"), [&db, &T](Request &req) {
        Access access(db, req.user());
        const qint64 id = req.param(0);
        const Row row = requireCompanyRow(db, access, T, id, kNotFound);
        access.require(intOf(row, "societe_id"), Perm::ManageSettings);
        // The members' balances are counted per course type: removing a type that has
        // credit movements would make bought credits vanish from them. Locking the type
        // first means a purchase either lands before this check or fails after it.
        return deleteRecorded(req, db, T, id, [&db, id] {
            // Run for the lock alone, so the result is not used. It has to stay ahead of the
            // search in decomptes: the other way round, a purchase could land between the two.
            db.one(QStringLiteral("SELECT id FROM typecours WHERE id = ?%1").arg(db.forUpdate()), {id});
            // One movement is enough to refuse, so the rows are not counted.
            if (db.one(QStringLiteral("SELECT id FROM decomptes WHERE typecours_id = ?"), {id}))
                conflict(
                    QStringLiteral("Ce type de cours a des mouvements de crédits (achats ou présences) : "
                                   "il ne peut pas être supprimé. Renommez-le plutôt."));
        });
    });
}

} // namespace kelumo::server

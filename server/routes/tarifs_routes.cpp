/*
 * Serves the prices that companies set for their course types. Every handler builds an Access for
 * the caller: the list is narrowed by companyScope, while changes and deletions load the price
 * through loadOwned. New and changed bodies pass through readTarif, which ties the price to a
 * course type of the same company. Prices are shown with a nested TypeCours object, whose name
 * comes from a second query.
 */
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"

#include "core/json_body.h"

#include <QHash>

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

const QString kTarifsNotFound = QStringLiteral("Tarif non trouvé");

// The names of the course types these prices are for, in one statement.
QHash<qint64, QString> tarifTypeNames(Database &db, const QList<Row> &rows)
{
    QHash<qint64, QString> names;
    QList<qint64> ids;
    // Prices of types 4, 4 and 7 put 4 in the list twice; the hash still ends with one name per
    // type.
    for (const Row &row : rows)
        ids << intOf(row, "typecours_id");
    // Without rows there is nothing to look up, and an empty IN () is a syntax error on
    // PostgreSQL.
    if (ids.isEmpty()) return names;
    QVariantList binds;
    // idMarks returns the placeholders and fills binds with their values, so it runs before the
    // query that needs both.
    const QString marks = idMarks(ids, binds);
    for (const Row &type :
         db.all(QStringLiteral("SELECT id, nom FROM typecours WHERE id IN (%1)").arg(marks), binds))
        names.insert(intOf(type, "id"), textOf(type, "nom"));
    return names;
}

Json tarifJson(const Row &row, const QHash<qint64, QString> &typeNames)
{
    Json out = rowToJson(tarifsTable(), row);
    const qint64 typeId = intOf(row, "typecours_id");
    // When the type has no entry in the hash, the TypeCours key is left out rather than set to
    // null; the price itself is still shown.
    if (const auto name = typeNames.constFind(typeId); name != typeNames.cend())
        out["TypeCours"] = Json{{"id", typeId}, {"nom", utf8(*name)}};
    return out;
}

// For a single price: the row becomes a list of one, at the cost of a query per call. A loop over
// many rows should load the names once and use the other overload.
Json tarifJson(Database &db, const Row &row)
{
    return tarifJson(row, tarifTypeNames(db, {row}));
}

// The body of a new or changed price, for a company where the caller manages settings.
Values readTarif(Database &db, Access &access, Request &req, BodyMode mode)
{
    Values values =
        readCompanyValues(db, access, tarifsTable(), req.jsonObject(), mode, Perm::ManageSettings);
    const qint64 societeId = values.get("societeId").toLongLong();
    // Without this check a price could point at another company's course type. It uses the
    // societeId that readCompanyValues has just accepted, so it must come after it.
    requireSameCompany(db, "typecours", values.get("typeCoursId").toLongLong(), societeId,
                       QStringLiteral("Type de cours inconnu dans cette société"));
    if (values.get("prix").toDouble() < 0)
        badRequest(QStringLiteral("Champ « prix » : le prix doit être positif ou nul"));
    // A body may leave this field out, hence has(); a given 0 is refused and 1 accepted.
    if (values.has("nombreCours") && values.get("nombreCours").toLongLong() < 1)
        badRequest(QStringLiteral("Champ « nombreCours » : au moins 1"));
    return values;
}

RowJson shownWithType(Database &db)
{
    // The lambda keeps a reference to db, so it must not outlive the request it was made for.
    return [&db](const Row &row) { return tarifJson(db, row); };
}

Response listTarifs(Database &db, Request &req)
{
    Access access(db, req.user());
    QVariantList binds;
    // companyScope adds its values to binds as it builds the condition. The clause is glued to the
    // table name below, so whereClause has to bring its own leading space.
    QString where = companyScope(req, access, binds);
    const QList<Row> rows = db.all(QStringLiteral("SELECT %1 FROM tarifs%2 ORDER BY id")
                                       .arg(tarifsTable().selectList(), whereClause(where)),
                                   binds);
    // Fifty prices cost two statements this way, not fifty-one.
    const QHash<qint64, QString> typeNames = tarifTypeNames(db, rows);
    Json out = Json::array();
    for (const Row &row : rows)
        out.push_back(tarifJson(row, typeNames));
    return ok(out);
}

Response createTarif(Database &db, Request &req)
{
    Access access(db, req.user());
    const Values values = readTarif(db, access, req, BodyMode::Create);
    return createRecorded(req, db, tarifsTable(), values, shownWithType(db));
}

Response updateTarif(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Two rights are asked for: loadOwned checks the company the price belongs to now, readTarif
    // the one named in the body. With the second alone, a caller could take over a price of a
    // company he does not manage.
    const Row row = loadOwned(db, access, tarifsTable(), id, kTarifsNotFound, Perm::ManageSettings);
    const Values values = readTarif(db, access, req, BodyMode::Replace);
    // Uses the same rendering as the answer, so that TypeCours appears on both sides of the
    // comparison.
    const Json before = tarifJson(db, row);
    return updateRecorded(req, db, tarifsTable(), id, before, values, shownWithType(db));
}

Response deleteTarif(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadOwned(db, access, tarifsTable(), id, kTarifsNotFound, Perm::ManageSettings);
    return deleteRecorded(req, db, tarifsTable(), id);
}

} // namespace

void registerTarifsRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/tarifs", listTarifs},
                  {"POST", "/tarifs", createTarif},
                  {"PUT", "/tarifs/{id}", updateTarif},
                  {"DELETE", "/tarifs/{id}", deleteTarif},
              });
}

} // namespace kelumo::server

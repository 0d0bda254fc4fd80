/*
 * Serves the rooms of companies: two lists, one room, and create, update and delete. A handler
 * builds an Access for the request's user and settles the rights before it answers or writes.
 * Lists go through listRooms, bodies through readRoom, and changes to a stored room through
 * loadManagedRoom, while the writes themselves run in the shared recorded functions, which commit
 * and note the audit entry. sallesTable ties JSON names to columns for all of them.
 */
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"

namespace kelumo::server {

// The table is built on the first call and the same object is returned afterwards, so the
// reference stays valid. Reading a body, the select list and the JSON shown are driven by it: a
// field added here needs its column in salles.
const TableDef &sallesTable()
{
    static const TableDef table{"salles",
                                "salle",
                                {
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"societeId", "societe_id", FieldType::Int, Required},
                                    {"capacite", "capacite", FieldType::Int},
                                    {"ouvertureLundi", "ouverture_lundi", FieldType::Text, 0, 100},
                                    {"ouvertureMardi", "ouverture_mardi", FieldType::Text, 0, 100},
                                    {"ouvertureMercredi", "ouverture_mercredi", FieldType::Text, 0, 100},
                                    {"ouvertureJeudi", "ouverture_jeudi", FieldType::Text, 0, 100},
                                    {"ouvertureVendredi", "ouverture_vendredi", FieldType::Text, 0, 100},
                                    {"ouvertureSamedi", "ouverture_samedi", FieldType::Text, 0, 100},
                                    {"ouvertureDimanche", "ouverture_dimanche", FieldType::Text, 0, 100},
                                    {"responsableId", "responsable_id", FieldType::Int},
                                    {"adresse", "adresse", FieldType::Text},
                                    {"codePostal", "code_postal", FieldType::Text, 0, 20},
                                    {"localite", "localite", FieldType::Text, 0, 200},
                                    {"pays", "pays", FieldType::Text, 0, 100},
                                    {"backcolor", "backcolor", FieldType::Text, 0, 20},
                                    {"fontcolor", "fontcolor", FieldType::Text, 0, 20},
                                }};
    return table;
}

namespace {

const QString kSallesNotFound = QStringLiteral("Salle non trouvée");

// The body of a new or changed room, for a company where the caller manages rooms.
Values readRoom(Database &db, Access &access, Request &req, BodyMode mode)
{
    Values values = readCompanyValues(db, access, sallesTable(), req.jsonObject(), mode, Perm::ManageSalles);
    const qint64 societeId = values.get("societeId").toLongLong();
    // Zero passes, -1 is refused, and a room without a capacity skips the test.
    if (const auto capacite = values.id("capacite"); capacite && *capacite < 0)
        badRequest(QStringLiteral("Champ « capacite » : valeur positive attendue"));
    // The link is looked up in the company named by the body, so moving a room to another company
    // is refused when the person in responsableId has no link there.
    if (const auto resp = values.id("responsableId"))
        requireUserInCompany(db, *resp, societeId, QStringLiteral("Responsable inconnu dans cette société"));
    return values;
}

Json listRooms(Database &db, Access &access, const QString &where, const QVariantList &binds)
{
    Json out = Json::array();
    // The condition picks the companies and this loop applies the rights: a member of companies 2
    // and 5 who may view rooms only in 2 gets those of 2, and the others are left out without an
    // error.
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM salles%2 ORDER BY nom, id")
                                     .arg(sallesTable().selectList(), whereClause(where)),
                                 binds))
        if (access.can(intOf(row, "societe_id"), Perm::ViewSalles))
            out.push_back(rowToJson(sallesTable(), row));
    return out;
}

// A room is seen by whoever may see its company's rooms, and changed by whoever may
// manage them; to anyone else it does not exist.
Row loadManagedRoom(Database &db, Access &access, qint64 id)
{
    return loadOwned(db, access, sallesTable(), id, kSallesNotFound, Perm::ManageSalles, Perm::ViewSalles);
}

Response listSalles(Database &db, Request &req)
{
    Access access(db, req.user());
    QVariantList binds;
    QString where = companyScope(req, access, binds);
    return ok(listRooms(db, access, where, binds));
}

Response listCompanySalles(Database &db, Request &req)
{
    Access access(db, req.user());
    // Membership is tested before existence, so a non-member gets 403 for a company that does not
    // exist as well.
    if (!access.memberOf(req.param(0))) forbidden();
    requireCompanyExists(db, req.param(0));
    return ok(listRooms(db, access, QStringLiteral("societe_id = ?"), {req.param(0)}));
}

Response getSalle(Database &db, Request &req)
{
    Access access(db, req.user());
    const Row row = requireRow(db, sallesTable(), req.param(0), kSallesNotFound);
    if (!access.can(intOf(row, "societe_id"), Perm::ViewSalles)) notFound(kSallesNotFound);
    return ok(rowToJson(sallesTable(), row));
}

Response createSalle(Database &db, Request &req)
{
    Access access(db, req.user());
    const Values values = readRoom(db, access, req, BodyMode::Create);
    const qint64 societeId = values.get("societeId").toLongLong();
    // The quota is counted in the transaction that adds the room.
    return createRecorded(req, db, sallesTable(), values, {}, [&db, societeId] {
        // A null limit means no limit. With a limit of 3, two rooms let the insert go on; three
        // raise the conflict, which leaves before the insert and the commit.
        const auto limit =
            db.one(QStringLiteral("SELECT nbremaxsalle FROM societes WHERE id = ?"), {societeId});
        if (limit && !limit->value(0).isNull() &&
            db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM salles WHERE societe_id = ?"), {societeId}) >=
                limit->value(0).toLongLong())
            conflict(QStringLiteral("Nombre maximum de salles atteint pour cette société"));
    });
}

Response updateSalle(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Two companies can be in play: this call requires the right in the one that has the room, and
    // readRoom requires it in the one the body names, so a room can be moved only by someone who
    // manages rooms in both.
    const Row row = loadManagedRoom(db, access, id);
    const Values values = readRoom(db, access, req, BodyMode::Replace);
    const Json before = rowToJson(sallesTable(), row);
    return updateRecorded(req, db, sallesTable(), id, before, values);
}

Response deleteSalle(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Called for its refusals alone; the row is not needed, as the audit entry of a delete carries
    // no diff.
    loadManagedRoom(db, access, id);
    return deleteRecorded(req, db, sallesTable(), id);
}

} // namespace

void registerSallesRoutes(Router &router, App &app)
{
    // addRoutes captures app.db by reference, so the App must outlive the router's handlers.
    addRoutes(router, app.db,
              {
                  {"GET", "/salles", listSalles},
                  {"GET", "/salles/societe/{id}", listCompanySalles},
                  {"GET", "/salles/{id}", getSalle},
                  {"POST", "/salles", createSalle},
                  {"PUT", "/salles/{id}", updateSalle},
                  {"DELETE", "/salles/{id}", deleteSalle},
              });
}

} // namespace kelumo::server

/*
 * Serves the subscription plans: their list, and the creation, replacement and deletion of one
 * plan. A single table definition drives the selected columns, the reading of bodies and the JSON
 * answers, so these stay in step. Each handler settles the caller's role before it touches the
 * body or the database. Writes then go through the same value checks and the recorded write
 * helpers, which produce the answer.
 */
#include "core/json_body.h"
#include "routes/answers.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"

namespace kelumo::server {

namespace {

const TableDef &subscriptionPlansTable()
{
    // Built on the first call and shared by reference afterwards. Each entry starts with the JSON
    // key, then the column: Values are looked up by the key (maxClients), rows by the column
    // (max_clients).
    static const TableDef table{"subscription_plans",
                                "subscription_plan",
                                {
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"description", "description", FieldType::Text, 0, 5000},
                                    {"maxClients", "max_clients", FieldType::Int},
                                    {"maxExerciseUsers", "max_exercise_users", FieldType::Int},
                                    {"maxCoachs", "max_coachs", FieldType::Int},
                                    {"maxSalles", "max_salles", FieldType::Int},
                                    {"actif", "actif", FieldType::Bool, KeepIfAbsent | NotNull},
                                    {"prixMensuel", "prix_mensuel", FieldType::Real},
                                }};
    return table;
}

const QString kSubscriptionPlansNotFound = QStringLiteral("Plan d'abonnement non trouvé");

void checkPlanValues(const Values &values)
{
    // A limit without a value passes, and so does 0; -1 is refused with the label of the field at
    // fault.
    for (const char *key : {"maxClients", "maxExerciseUsers", "maxCoachs", "maxSalles"})
        if (const auto v = values.id(key); v && *v < 0)
            badRequest(QStringLiteral("Champ %1 : valeur positive attendue").arg(keyLabel(key)));
    // The price follows the same rule: null and 0 pass, -0.01 does not.
    if (const QVariant p = values.get("prixMensuel"); !p.isNull() && p.toDouble() < 0)
        badRequest(QStringLiteral("Champ « prixMensuel » : prix positif attendu"));
}

Response listOffers(Database &db, Request &req)
{
    if (req.user().role != Role::SuperAdmin && req.user().role != Role::Admin) forbidden();
    const TableDef &T = subscriptionPlansTable();
    Json out = Json::array();
    for (const Row &row :
         db.all(QStringLiteral("SELECT %1 FROM subscription_plans ORDER BY id").arg(T.selectList())))
        out.push_back(rowToJson(T, row));
    return ok(out);
}

Response createOffer(Database &db, Request &req)
{
    if (!req.user().isSuper()) forbidden();
    Values values = readValues(subscriptionPlansTable(), req.jsonObject(), BodyMode::Create);
    checkPlanValues(values);
    return createRecorded(req, db, subscriptionPlansTable(), values);
}

Response updateOffer(Database &db, Request &req)
{
    const TableDef &T = subscriptionPlansTable();
    if (!req.user().isSuper()) forbidden();
    const qint64 id = req.param(0);
    // The plan is looked up before the body is read, so an unknown id is answered as not found
    // even when the body is invalid too.
    const Row row = requireRow(db, T, id, kSubscriptionPlansNotFound);
    Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
    checkPlanValues(values);
    // Rendered from the row read above: once updateRecorded has run, the table holds the new
    // values and the old ones could no longer be compared.
    const Json before = rowToJson(T, row);
    return updateRecorded(req, db, T, id, before, values);
}

Response deleteOffer(Database &db, Request &req)
{
    if (!req.user().isSuper()) forbidden();
    const qint64 id = req.param(0);
    // The returned row is not needed; the call is here for its not-found answer.
    requireRow(db, subscriptionPlansTable(), id, kSubscriptionPlansNotFound);
    return deleteRecorded(req, db, subscriptionPlansTable(), id);
}

} // namespace

// The platform's offers: read by administrators, changed by the super-administrator only.
void registerSubscriptionPlansRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/subscription-plans", listOffers},
                  {"POST", "/subscription-plans", createOffer},
                  {"PUT", "/subscription-plans/{id}", updateOffer},
                  {"DELETE", "/subscription-plans/{id}", deleteOffer},
              });
}

} // namespace kelumo::server

#include "core/json_body.h"
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"

namespace kelumo::server {

namespace {

// typeCoursId is not marked Required here, although the POST handler demands it. invoiced is
// ServerOnly because the invoicing route sets it when it bills the movement.
const TableDef &decomptesTable()
{
    static const TableDef table{"decomptes",
                                "decompte",
                                {
                                    {"societeId", "societe_id", FieldType::Int, Required},
                                    {"clientId", "client_id", FieldType::Int, Required},
                                    {"typeCoursId", "typecours_id", FieldType::Int},
                                    {"coursId", "cours_id", FieldType::Int},
                                    {"quantite", "quantite", FieldType::Int, Required},
                                    {"dateHeure", "date_heure", FieldType::DateTime},
                                    {"tarifId", "tarif_id", FieldType::Int},
                                    {"montant", "montant", FieldType::Real},
                                    {"invoiced", "invoiced", FieldType::Bool, ServerOnly},
                                }};
    return table;
}

// The body of a purchase, checked against the company's data: a member of the company,
// a course type, course and price of the company, the price of that course type.
Values readPurchase(Database &db, Request &req)
{
    const TableDef &T = decomptesTable();
    Access access(db, req.user());
    Values values =
        readCompanyValues(db, access, T, req.jsonObject(), BodyMode::Create, Perm::ManageTransactions);
    const qint64 societeId = values.get("societeId").toLongLong();
    const qint64 clientId = values.get("clientId").toLongLong();
    requireUserInCompany(db, clientId, societeId, QStringLiteral("Membre inconnu dans cette société"));
    if (values.get("quantite").toLongLong() < 1 || values.get("quantite").toLongLong() > 100000)
        badRequest(QStringLiteral("Champ « quantite » : nombre de crédits achetés entre 1 et 100000"));
    if (const auto m = values.get("montant"); !m.isNull() && m.toDouble() < 0)
        badRequest(QStringLiteral("Champ « montant » : montant positif attendu"));
    if (const auto type = values.id("typeCoursId"))
        requireSameCompany(db, "typecours", *type, societeId,
                           QStringLiteral("Type de cours inconnu dans cette société"));
    else
        badRequest(QStringLiteral("Champ « typeCoursId » obligatoire"));
    if (const auto cours = values.id("coursId"))
        requireSameCompany(db, "cours", *cours, societeId,
                           QStringLiteral("Cours inconnu dans cette société"));
    if (const auto tarifId = values.id("tarifId")) {
        const auto tarif =
            db.one(QStringLiteral("SELECT societe_id, typecours_id FROM tarifs WHERE id = ?"), {*tarifId});
        if (!tarif || intOf(*tarif, "societe_id") != societeId)
            badRequest(QStringLiteral("Tarif inconnu dans cette société"));
        if (intOf(*tarif, "typecours_id") != values.get("typeCoursId").toLongLong())
            badRequest(QStringLiteral("Le tarif ne correspond pas au type de cours"));
    }
    if (!values.has("dateHeure") || values.get("dateHeure").isNull())
        values.set(T, "dateHeure", nowLocalIso());
    return values;
}

Response listMovements(Database &db, Request &req)
{
    const TableDef &T = decomptesTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    const auto clientId = req.queryId(QStringLiteral("clientId"));
    if (societeId && !access.memberOf(*societeId)) forbidden();
    if (!actor.isStaff() && clientId && *clientId != actor.id) forbidden();
    if (actor.isStaff() && societeId && clientId != actor.id &&
        !access.can(*societeId, Perm::ViewTransactions))
        forbidden();
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    addFilter(where, binds, QStringLiteral("societe_id"), societeId ? QVariant(*societeId) : QVariant());
    addFilter(where, binds, QStringLiteral("client_id"), clientId ? QVariant(*clientId) : QVariant());
    Json out = Json::array();
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM decomptes%2 ORDER BY date_heure, id")
                                     .arg(T.selectList(), whereClause(where)),
                                 binds)) {
        const qint64 rowSociete = intOf(row, "societe_id");
        // Members see their own movements; staff those of the companies where they
        // may see transactions.
        const bool allowed = intOf(row, "client_id") == actor.id ||
                             (actor.isStaff() && access.can(rowSociete, Perm::ViewTransactions));
        if (allowed) out.push_back(rowToJson(T, row));
    }
    return ok(out);
}

// The credit ledger of one member in one company: every movement with the course it
// paid for and the invoice its purchase went into, in one answer, so that a history
// needs no request per row. Same rules as the movement list: a member reads only his
// own, staff those of a company where they see transactions; a company the caller is
// not linked to is refused like any other, whether it exists or not.
Response memberLedger(Database &db, Request &req)
{
    const TableDef &T = decomptesTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    const auto clientId = req.queryId(QStringLiteral("clientId"));
    if (!societeId || !clientId)
        badRequest(QStringLiteral("Paramètres « societeId » et « clientId » obligatoires"));
    if (!access.memberOf(*societeId)) forbidden();
    if (*clientId != actor.id && !(actor.isStaff() && access.can(*societeId, Perm::ViewTransactions)))
        forbidden();
    // A movement sits in one invoice line at most; MIN keeps the answer to one row per
    // movement even if old data holds it twice.
    const QString sql =
        QStringLiteral(
            "SELECT %1, c.nom AS cours_nom, c.date_cours AS cours_date, c.heure_debut AS cours_heure, "
            "c.salle_id AS cours_salle_id, s.nom AS cours_salle_nom, h.id AS invoice_id, h.jnl AS "
            "invoice_jnl, "
            "h.number AS invoice_number FROM decomptes d "
            "LEFT JOIN cours c ON c.id = d.cours_id AND c.societe_id = d.societe_id "
            "LEFT JOIN salles s ON s.id = c.salle_id "
            "LEFT JOIN doc_heads h ON h.id = (SELECT MIN(dd.doc_head_id) FROM doc_dets dd WHERE "
            "dd.decompte_id = d.id) "
            "WHERE d.societe_id = ? AND d.client_id = ? ORDER BY d.date_heure, d.id")
            .arg(T.selectList(QStringLiteral("d")));
    Json out = Json::array();
    for (const Row &row : db.all(sql, {*societeId, *clientId})) {
        Json movement = rowToJson(T, row);
        if (row.isNull("cours_id") || row.isNull("cours_nom")) {
            movement["cours"] = nullptr;
        } else {
            Json cours = Json::object();
            cours["id"] = intOf(row, "cours_id");
            cours["nom"] = utf8(textOf(row, "cours_nom"));
            cours["dateCours"] = row.isNull("cours_date") ? Json() : Json(utf8(textOf(row, "cours_date")));
            cours["heureDebut"] = row.isNull("cours_heure") ? Json() : Json(utf8(textOf(row, "cours_heure")));
            cours["salleId"] = row.isNull("cours_salle_id") ? Json() : Json(intOf(row, "cours_salle_id"));
            cours["salleNom"] =
                row.isNull("cours_salle_nom") ? Json() : Json(utf8(textOf(row, "cours_salle_nom")));
            movement["cours"] = cours;
        }
        if (row.isNull("invoice_id")) {
            movement["invoice"] = nullptr;
        } else {
            Json invoice = Json::object();
            invoice["id"] = intOf(row, "invoice_id");
            invoice["jnl"] = utf8(textOf(row, "invoice_jnl"));
            invoice["number"] = intOf(row, "invoice_number");
            movement["invoice"] = invoice;
        }
        out.push_back(movement);
    }
    return ok(out);
}

// A purchase of credits: one movement per course type bought.
Response buyCredits(Database &db, Request &req)
{
    const TableDef &T = decomptesTable();
    const Values values = readPurchase(db, req);
    Transaction tx(db);
    // Who sold it, in the same statement, which gives back the row as stored.
    const Row row = insertRow(db, T, values, {{"created_by", req.user().id}});
    const qint64 id = intOf(row, "id");
    const Json out = rowToJson(T, row);
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id, diffJson(Json::object(), out));
    return created(out);
}

} // namespace

void registerDecomptesRoutes(Router &router, App &app)
{
    // A coach's right to see movements is a setting of the company.
    const RouteOptions listed{
        .reads = alwaysReads({{"decomptes", ReadScope::Companies}, {"societes", ReadScope::Companies}})};
    addRoutes(router, app.db,
              {
                  {"GET", "/decomptes", listMovements, listed},
                  {"GET", "/decomptes/ledger", memberLedger},
                  {"POST", "/decomptes", buyCredits},
              });
}

} // namespace kelumo::server

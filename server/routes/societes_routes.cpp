/*
 * Serves the companies and their logos. Company answers pass through societeJson, which adds to a
 * row the count of its members of type 'Client'; lists count for all their rows in one statement.
 * Access by id starts with a membership test, mostly in loadOwnCompany, and changes then ask for
 * more: ManageCompany for the data and the logo, super for creating, deleting and the subscription
 * limits. An upload alone runs in two steps, decoding on a worker and storing afterwards.
 */
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"

#include "core/images.h"
#include "core/json_body.h"

#include <QHash>
#include <QRegularExpression>

namespace kelumo::server {

// The company form sends the whole record but for the VAT rate and code, the
// phone, the reminder note and the coach rights, which it does not show: a full
// update without them keeps them (an explicit null clears them).
const TableDef &societesTable()
{
    // A renamed limit or colour key must be renamed in kLimitKeys or checkColour as well, since
    // those look fields up by these names.
    static const TableDef table{
        "societes",
        "societe",
        {
            {"nom", "nom", FieldType::Text, Required, 200},
            {"email", "email", FieldType::Text, 0, 320},
            {"gsm", "gsm", FieldType::Text, KeepIfAbsent, 50},
            {"numTva", "num_tva", FieldType::Text, 0, 50},
            {"adresse", "adresse", FieldType::Text},
            {"localite", "localite", FieldType::Text, 0, 200},
            {"codePostal", "code_postal", FieldType::Text, 0, 20},
            {"pays", "pays", FieldType::Text, 0, 100},
            {"siteWeb", "site_web", FieldType::Text, 0, 500},
            {"raisonsociale", "raisonsociale", FieldType::Text, 0, 200},
            {"nombremaxclient", "nombremaxclient", FieldType::Int},
            {"nbremaxerciceutilisateur", "nbremaxerciceutilisateur", FieldType::Int},
            {"nbremaxcoach", "nbremaxcoach", FieldType::Int},
            {"nbremaxsalle", "nbremaxsalle", FieldType::Int},
            {"tauxdetva", "tauxdetva", FieldType::Real, KeepIfAbsent},
            {"codetva", "codetva", FieldType::Text, KeepIfAbsent, 50},
            {"nombanque", "nombanque", FieldType::Text, 0, 200},
            {"iban", "iban", FieldType::Text, 0, 50},
            {"bic", "bic", FieldType::Text, 0, 20},
            {"texteinvite", "texteinvite", FieldType::Text, 0, 5000},
            {"notederappelaustart", "notederappelaustart", FieldType::Text, KeepIfAbsent, 5000},
            {"allowCoachBilling", "allow_coach_billing", FieldType::Bool},
            {"codeJournal", "code_journal", FieldType::Text, 0, 20},
            {"coachCRUDuser", "coach_crud_user", FieldType::Bool, KeepIfAbsent},
            {"coachcanviewtransaction", "coachcanviewtransaction", FieldType::Bool, KeepIfAbsent},
            {"coachCRUDtransaction", "coach_crud_transaction", FieldType::Bool, KeepIfAbsent},
            {"coachcanviewsalle", "coachcanviewsalle", FieldType::Bool, KeepIfAbsent},
            {"coachCRUDsalle", "coach_crud_salle", FieldType::Bool, KeepIfAbsent},
            {"backcolor", "backcolor", FieldType::Text, 0, 20},
            {"buttoncolor", "buttoncolor", FieldType::Text, 0, 20},
            {"fontcolor", "fontcolor", FieldType::Text, 0, 20},
        }};
    return table;
}

namespace {

const QString kSocietesNotFound = QStringLiteral("Société non trouvée");
// Subscription limits: set by the platform, not by the company's own administrator.
const char *const kLimitKeys[] = {"nombremaxclient", "nbremaxerciceutilisateur", "nbremaxcoach",
                                  "nbremaxsalle"};

// The members ("Client") of each of these companies, in one statement.
QHash<qint64, qint64> memberCounts(Database &db, const QList<qint64> &ids)
{
    QHash<qint64, qint64> counts;
    // Without ids, idMarks gives an empty string and the statement would read "IN ()".
    if (ids.isEmpty()) return counts;
    QVariantList binds;
    const QString marks = idMarks(ids, binds);
    // GROUP BY yields no row for a company without such members, so it has no entry here; callers
    // read the hash with value(), which then gives 0.
    for (const Row &row : db.all(QStringLiteral("SELECT us.societe_id, COUNT(*) AS n FROM user_societes us "
                                                "JOIN users u ON u.id = us.user_id WHERE us.societe_id IN "
                                                "(%1) AND u.typeuser = 'Client' GROUP BY us.societe_id")
                                     .arg(marks),
                                 binds))
        counts.insert(intOf(row, "societe_id"), intOf(row, "n"));
    return counts;
}

Json societeJson(const Row &row, qint64 memberCount)
{
    Json out = rowToJson(societesTable(), row);
    // Computed for each answer: societesTable has no such field.
    out["nbreclientactuel"] = memberCount;
    return out;
}

Json societeJson(Database &db, const Row &row)
{
    const qint64 id = intOf(row, "id");
    return societeJson(row, memberCounts(db, {id}).value(id));
}

Json listJson(Database &db, const QString &sql, const QVariantList &binds)
{
    // Forty companies take two statements, this one and the count, instead of forty-one. The
    // statement given must select id, which links a row to its count.
    const QList<Row> rows = db.all(sql, binds);
    QList<qint64> ids;
    for (const Row &row : rows)
        ids << intOf(row, "id");
    const QHash<qint64, qint64> counts = memberCounts(db, ids);
    Json out = Json::array();
    for (const Row &row : rows)
        out.push_back(societeJson(row, counts.value(intOf(row, "id"))));
    return out;
}

void checkColour(const Values &values)
{
    for (const char *key : {"backcolor", "buttoncolor", "fontcolor"}) {
        const QString text = values.get(key).toString();
        if (text.isEmpty()) continue;
        // Accepts "#1A2B3C", "1A2B3C" and "0xFF1A2B3C"; "#FFF" is refused for its three digits.
        // Spaces around the text are ignored for the match only.
        static const QRegularExpression re(QStringLiteral("^#?(0[xX])?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
        if (!re.match(text.trimmed()).hasMatch())
            badRequest(QStringLiteral("Champ %1 : couleur attendue au format #RRGGBB").arg(keyLabel(key)));
    }
}

// Another company is refused whether it exists or not.
Row loadOwnCompany(Database &db, Access &access, qint64 id)
{
    if (!access.memberOf(id)) forbidden();
    return requireRow(db, societesTable(), id, kSocietesNotFound);
}

Response listSocietes(Database &db, Request &req)
{
    Access access(db, req.user());
    QVariantList binds;
    // Here the company is the row itself, so the filter goes on id rather than societe_id.
    const QString where = access.companyFilter(QStringLiteral("id"), binds);
    return ok(listJson(db,
                       QStringLiteral("SELECT %1 FROM societes%2 ORDER BY id")
                           .arg(societesTable().selectList(), whereClause(where)),
                       binds));
}

Response getSociete(Database &db, Request &req)
{
    Access access(db, req.user());
    return ok(societeJson(db, loadOwnCompany(db, access, req.param(0))));
}

Response createSociete(Database &db, Request &req)
{
    const TableDef &T = societesTable();
    if (!req.user().isSuper()) forbidden();
    Values values = readValues(T, req.jsonObject(), BodyMode::Create);
    checkColour(values);
    Transaction tx(db);
    values.set(T, "nom", values.get("nom").toString().trimmed());
    // The row is first made with its name and created_at, which is no field of the table, and
    // updateRow then fills in the rest. Both stand in one transaction, so a failure in the second
    // leaves no half-filled company.
    const qint64 id =
        db.insert(QStringLiteral("INSERT INTO societes (nom, created_at) VALUES (?, ?) RETURNING id"),
                  {values.get("nom"), nowLocalIso()});
    updateRow(db, T, id, values);
    const Json out = societeJson(db, *findRow(db, T, id));
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id, diffJson(Json::object(), out));
    return created(out);
}

Response updateSociete(Database &db, Request &req)
{
    const TableDef &T = societesTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row row = loadOwnCompany(db, access, id);
    access.require(id, Perm::ManageCompany);
    Values values = readValues(T, req.jsonObject(), BodyMode::Replace);
    checkColour(values);
    if (!access.isSuper()) {
        for (const char *key : kLimitKeys) {
            // A limit must come back as it is stored: 50 sent for 50 passes, but null for 50, or 0
            // for a stored null, is refused. Without the isNull comparison that last pair would
            // pass, as a null converts to 0.
            const QVariant stored = row.value(QString::fromLatin1(T.field(key)->column));
            const QVariant sent = values.get(key);
            if (stored.isNull() != sent.isNull() ||
                (!stored.isNull() && stored.toLongLong() != sent.toLongLong()))
                forbidden(
                    QStringLiteral("Seul le super-administrateur peut modifier les limites de l'abonnement"));
        }
    }
    // Made by the same function as the state after the update; with plain rowToJson here, the diff
    // would list nbreclientactuel as a change at each update.
    const Json before = societeJson(db, row);
    return updateRecorded(req, db, T, id, before, values,
                          [&db](const Row &row) { return societeJson(db, row); });
}

Response deleteSociete(Database &db, Request &req)
{
    const qint64 id = req.param(0);
    Access access(db, req.user());
    loadOwnCompany(db, access, id);
    if (!access.isSuper()) forbidden();
    // Comes after the super test, so other members are refused without learning whether there are
    // invoices.
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM doc_heads WHERE societe_id = ?"), {id}) > 0)
        conflict(QStringLiteral("Suppression impossible : la société a des factures"));
    return deleteRecorded(req, db, societesTable(), id);
}

Response getLogo(Database &db, Request &req)
{
    Access access(db, req.user());
    // A non-member gets the 404 of an absent company here, where loadOwnCompany answers 403.
    if (!access.memberOf(req.param(0))) notFound(kSocietesNotFound);
    const auto row = db.one(
        QStringLiteral("SELECT content_type, data FROM societe_logos WHERE societe_id = ?"), {req.param(0)});
    if (!row) notFound(QStringLiteral("Logo non trouvé"));
    return Response::bytes(row->value(QStringLiteral("data")).toByteArray(),
                           textOf(*row, "content_type").toLatin1());
}

// Runs twice for an upload. Each call builds a new Access and loads the row anew, so a company
// deleted while the picture was being decoded is refused at the second call instead of receiving a
// logo.
void requireLogoRight(Database &db, Request &req, qint64 id)
{
    Access access(db, req.user());
    loadOwnCompany(db, access, id);
    access.require(id, Perm::ManageCompany);
}

Response uploadLogo(Database &db, Request &req)
{
    const qint64 id = req.param(0);
    requireLogoRight(db, req, id);
    // Decoded on a worker, as an avatar is; the right is checked again before storing.
    req.offload = [&db, id, picture = multipartFile(req.contentType, req.body, "logo")] {
        // Only the picture is worked on here. The database is used in the returned function alone,
        // which takes the image over by move and receives the request as its own argument, so
        // neither function holds on to the handler's req.
        StoredImage image = normaliseImage(picture);
        return [&db, id, image = std::move(image)](Request &req) {
            requireLogoRight(db, req, id);
            // Delete and insert replace the logo together: if the insert fails, the old one stays.
            // For a first logo the delete just removes nothing.
            Transaction tx(db);
            db.run(QStringLiteral("DELETE FROM societe_logos WHERE societe_id = ?"), {id});
            db.run(
                QStringLiteral("INSERT INTO societe_logos (societe_id, content_type, data) VALUES (?, ?, ?)"),
                {id, QString::fromLatin1(image.contentType), image.data});
            tx.commit();
            noteAudit(req, QStringLiteral("UPDATE"), societesTable().entity, id,
                      Json{{"logo", Json{{"from", nullptr}, {"to", "image"}}}});
            return Response::noContent();
        };
    };
    return Response{};
}

Response deleteLogo(Database &db, Request &req)
{
    const qint64 id = req.param(0);
    Access access(db, req.user());
    loadOwnCompany(db, access, id);
    access.require(id, Perm::ManageCompany);
    // No row removed means there was no logo: 404, and no audit entry.
    if (db.change(QStringLiteral("DELETE FROM societe_logos WHERE societe_id = ?"), {id}) == 0)
        notFound(QStringLiteral("Logo non trouvé"));
    noteAudit(req, QStringLiteral("UPDATE"), societesTable().entity, id,
              Json{{"logo", Json{{"from", "image"}, {"to", nullptr}}}});
    return Response::noContent();
}

} // namespace

void registerSocietesRoutes(Router &router, App &app)
{
    // The upload's body limit is the image limit plus 65,536 bytes, room for the multipart
    // boundaries and headers around the picture. Both GET paths without an id share one handler.
    addRoutes(router, app.db,
              {
                  {"GET", "/societes", listSocietes},
                  {"GET", "/societes/mine", listSocietes},
                  {"GET", "/societes/{id}", getSociete},
                  {"POST", "/societes", createSociete},
                  {"PUT", "/societes/{id}", updateSociete},
                  {"DELETE", "/societes/{id}", deleteSociete},
                  {"GET", "/societes/{id}/logo", getLogo},
                  {"POST", "/societes/{id}/logo", uploadLogo, {.maxBody = kMaxImageBytes + 64 * 1024}},
                  {"DELETE", "/societes/{id}/logo", deleteLogo},
              });
}

} // namespace kelumo::server

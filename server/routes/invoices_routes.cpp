/*
 * Answers the invoice requests: it creates an invoice from credit purchases, lists invoices, reads
 * one with its lines and proposes the next number. Creation checks the body, opens a transaction,
 * locks the company, marks the purchases as invoiced, prices them together, reserves a number and
 * writes head and lines before the commit. Amounts are stored in euros but travel between these
 * steps as cents. The reading handlers take both their column list and their JSON keys from two
 * static table definitions, while the inserts name their columns themselves.
 */
#include "billing/invoice_pricing.h"
#include "core/json_body.h"
#include "routes/answers.h"
#include "routes/paging.h"
#include "routes/query_filters.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"

#include <QDateTime>

namespace kelumo::server {

namespace {

const TableDef &headsTable()
{
    // Built on the first call and shared by later ones; C++ makes that initialisation thread-safe.
    // insertHead spells out its own columns, so one added here is read back but stays unfilled
    // until that statement lists it too.
    static const TableDef table{
        "doc_heads",
        "invoice",
        {
            {"societeId", "societe_id", FieldType::Int},
            {"clientId", "client_id", FieldType::Int},
            {"JNL", "jnl", FieldType::Text},
            {"NUMBER", "number", FieldType::Int},
            {"issuerUserId", "issuer_user_id", FieldType::Int},
            {"issuerIsCoach", "issuer_is_coach", FieldType::Bool},
            {"issuerName", "issuer_name", FieldType::Text},
            {"facturantId", "facturant_id", FieldType::Int},
            {"facturantType", "facturant_type", FieldType::Text},
            {"THIRDNAME", "thirdname", FieldType::Text},
            {"THIRDADDR", "thirdaddr", FieldType::Text},
            {"THIRDZIP", "thirdzip", FieldType::Text},
            {"THIRCITY", "thircity", FieldType::Text},
            {"THIRDCOUNT", "thirdcount", FieldType::Text},
            {"DATE", "date", FieldType::DateTime},
            {"BASE1", "base1", FieldType::Real},
            {"BASE2", "base2", FieldType::Real},
            {"BASE3", "base3", FieldType::Real},
            {"VATAMT1", "vatamt1", FieldType::Real},
            {"VATAMT2", "vatamt2", FieldType::Real},
            {"VATAMT3", "vatamt3", FieldType::Real},
            {"VATPC1", "vatpc1", FieldType::Real},
            {"VAYPC2", "vatpc2", FieldType::Real}, // the accounting package's own spelling
            {"VATPC3", "vatpc3", FieldType::Real},
            {"TOPAY", "topay", FieldType::Real},
            {"PAYED", "payed", FieldType::Real},
        }};
    return table;
}

const TableDef &linesTable()
{
    // insertLines fills AMOUNT from the priced line's base and AMTVATINC from what was paid.
    // decompteId leads back to the credit movement the line bills.
    static const TableDef table{"doc_dets",
                                "invoice_line",
                                {
                                    {"docHeadId", "doc_head_id", FieldType::Int},
                                    {"ARTID", "artid", FieldType::Text},
                                    {"ARTNAME", "artname", FieldType::Text},
                                    {"QTY", "qty", FieldType::Int},
                                    {"UNITPRICE", "unitprice", FieldType::Real},
                                    {"VATPC", "vatpc", FieldType::Real},
                                    {"AMOUNT", "amount", FieldType::Real},
                                    {"AMTVATINC", "amtvatinc", FieldType::Real},
                                    {"decompteId", "decompte_id", FieldType::Int},
                                }};
    return table;
}

// Used both for a missing invoice and for one the caller may not read, so the two cases look alike
// from outside.
const QString kInvoicesNotFound = QStringLiteral("Facture non trouvée");

using billing::toCents;
using billing::toEuros;

QString defaultJournal(Database &db, qint64 societeId)
{
    const auto row = db.one(QStringLiteral("SELECT code_journal FROM societes WHERE id = ?"), {societeId});
    const QString code = row ? textOf(*row, "code_journal").trimmed() : QString();
    // A missing company row and a blank code both end in VEN, so callers get a non-empty journal.
    return code.isEmpty() ? QStringLiteral("VEN") : code;
}

QString checkJournal(const QString &jnl)
{
    // The length is measured after trimming: a code of 20 characters with a space on each side
    // passes, and the trimmed form is the one returned.
    const QString out = jnl.trimmed();
    if (out.isEmpty() || out.size() > 20)
        badRequest(QStringLiteral("Champ « jnl » : code journal de 1 à 20 caractères"));
    return out;
}

qint64 highestNumber(Database &db, qint64 societeId, const QString &jnl)
{
    const qint64 used = db.scalarInt(
        QStringLiteral("SELECT COALESCE(MAX(number), 0) FROM doc_heads WHERE societe_id = ? AND jnl = ?"),
        {societeId, jnl});
    const auto counter =
        db.one(QStringLiteral("SELECT last_number FROM invoice_counters WHERE societe_id = ? AND jnl = ?"),
               {societeId, jnl});
    // Neither source is enough alone: the counter may not exist yet or may lag behind the stored
    // invoices, and it may also be ahead of them. With invoices up to 12 and a counter at 15 the
    // result is 15; with neither it is 0. This only reads and reserves nothing.
    return std::max(used, counter ? intOf(*counter, "last_number") : 0);
}

// Reserves the next number of the journal. The counter row is updated in place, which
// serialises concurrent invoices on PostgreSQL (row lock) and on SQLite (write lock).
qint64 reserveNumber(Database &db, qint64 societeId, const QString &jnl, std::optional<qint64> proposed)
{
    // Makes sure the counter row exists, since the updates below would otherwise match no row. An
    // existing counter keeps its value. The caller's transaction must cover the whole method, so
    // that the number and the invoice using it are committed together.
    db.run(QStringLiteral("INSERT INTO invoice_counters (societe_id, jnl, last_number) VALUES (?, ?, 0) "
                          "ON CONFLICT (societe_id, jnl) DO NOTHING"),
           {societeId, jnl});
    const qint64 used = db.scalarInt(
        QStringLiteral("SELECT COALESCE(MAX(number), 0) FROM doc_heads WHERE societe_id = ? AND jnl = ?"),
        {societeId, jnl});
    if (proposed) {
        // A proposed number is refused only if an invoice of this journal already has it, so a gap
        // may be filled. With the counter at 12, an unused 7 is accepted and the counter stays at
        // 12, while 20 moves it to 20.
        if (db.one(QStringLiteral("SELECT id FROM doc_heads WHERE societe_id = ? AND jnl = ? AND number = ?"),
                   {societeId, jnl, *proposed}))
            conflict(QStringLiteral("Numéro de facture déjà utilisé dans ce journal"));
        db.run(QStringLiteral("UPDATE invoice_counters SET last_number = CASE WHEN last_number < ? THEN ? "
                              "ELSE last_number END "
                              "WHERE societe_id = ? AND jnl = ?"),
               {*proposed, *proposed, societeId, jnl});
        return *proposed;
    }
    // Catches up with the stored invoices before adding one. A counter at 4 with 9 as the highest
    // invoice becomes 10; a counter at 12 with the same invoices becomes 13.
    db.run(QStringLiteral("UPDATE invoice_counters SET last_number = CASE WHEN last_number < ? THEN ? ELSE "
                          "last_number END + 1 "
                          "WHERE societe_id = ? AND jnl = ?"),
           {used, used, societeId, jnl});
    // Read back in the same transaction, after the update has taken the lock, so this is the value
    // just written.
    return db.scalarInt(
        QStringLiteral("SELECT last_number FROM invoice_counters WHERE societe_id = ? AND jnl = ?"),
        {societeId, jnl});
}

Json headJson(const Row &row)
{
    return rowToJson(headsTable(), row);
}

bool canReadInvoice(Access &access, const Row &head)
{
    const Actor &actor = access.actor();
    // The client reads his own invoice whatever his role or present membership. Other readers must
    // be staff with the right to view transactions in the invoice's company, not merely in one of
    // theirs.
    if (intOf(head, "client_id") == actor.id) return true;
    return actor.isStaff() && access.can(intOf(head, "societe_id"), Perm::ViewTransactions);
}

// ---- invoice from credit purchases ----

// What the body of an invoice asks for, read and checked before any data is.
struct InvoiceRequest
{
    qint64 societeId = 0;
    qint64 clientId = 0;
    // The order given here is kept down to the invoice lines.
    std::vector<qint64> decompteIds;
    // May be present but blank, which createFromPurchases treats like an absent one.
    std::optional<QString> jnl;
    // The number the caller wants, from 1; when unset, reserveNumber takes the next one.
    std::optional<qint64> number;
    // A percentage applied to all the lines; when unset, the company's rate is used.
    std::optional<double> vatpc;
};

InvoiceRequest readInvoiceRequest(const Json &body)
{
    InvoiceRequest r;
    r.societeId = intField(body, "societeId");
    r.clientId = intField(body, "clientId");
    if (!has(body, "decompteIds") || !body.at("decompteIds").is_array() || body.at("decompteIds").empty())
        badRequest(QStringLiteral("Champ « decompteIds » : liste non vide d'identifiants attendue"));
    // The limit also bounds the work that follows: the duplicate search compares each id with
    // those before it, and billPurchase runs its queries once per id.
    if (body.at("decompteIds").size() > 500)
        badRequest(QStringLiteral("Champ « decompteIds » : 500 mouvements au plus"));
    for (const Json &v : body.at("decompteIds")) {
        const qint64 id = jsonToInt(v, "decompteIds");
        // For 7, 9, 7 the request stops here with a clear message. Otherwise the second 7 would
        // find the movement already marked by this same request and be reported as invoiced
        // earlier.
        if (std::find(r.decompteIds.begin(), r.decompteIds.end(), id) != r.decompteIds.end())
            badRequest(QStringLiteral("Champ « decompteIds » : identifiant en double"));
        r.decompteIds.push_back(id);
    }
    r.jnl = optTextField(body, "jnl", 40);
    r.number = optIntField(body, "number");
    if (r.number && *r.number < 1) badRequest(QStringLiteral("Champ « number » : entier positif attendu"));
    r.vatpc = optRealField(body, "vatpcDefault");
    // Both ends are allowed: 0 is a real rate, distinct from an absent one.
    if (r.vatpc && (*r.vatpc < 0 || *r.vatpc > 100))
        badRequest(QStringLiteral("Champ « vatpcDefault » : taux entre 0 et 100 attendu"));
    return r;
}

// One credit purchase as an invoice line: what it names and what it bills.
struct BilledPurchase
{
    qint64 decompteId;
    QString artId;
    QString artName;
    billing::LineCharge charge;
};

// Reads the purchase, checks it belongs to the client in the company, and marks it
// invoiced; the guard makes a movement invoiceable once, even with concurrent requests.
BilledPurchase billPurchase(Database &db, const InvoiceRequest &r, qint64 id, double vatpc)
{
    // The left joins keep a movement that has no price or no course type; the names from the
    // missing side are then null.
    const auto d =
        db.one(QStringLiteral("SELECT d.id, d.societe_id, d.client_id, d.quantite, d.montant, d.invoiced, "
                              "d.tarif_id, d.typecours_id, t.nom AS tarif_nom, t.nombre_cours, "
                              "tc.nom AS type_nom FROM decomptes d LEFT JOIN tarifs t ON t.id = d.tarif_id "
                              "LEFT JOIN typecours tc ON tc.id = d.typecours_id WHERE d.id = ?"),
               {id});
    // An unknown movement, another company's and another client's get one answer, so ids cannot be
    // probed for their owner.
    if (!d || intOf(*d, "societe_id") != r.societeId || intOf(*d, "client_id") != r.clientId)
        badRequest(QStringLiteral("Mouvement %1 inconnu pour ce client dans cette société").arg(id));
    if (intOf(*d, "quantite") < 1) badRequest(QStringLiteral("Le mouvement %1 n'est pas un achat").arg(id));
    // The row read above may be out of date by now, so the update tests the flag itself. A count
    // other than 1 means the movement had already been taken by an invoice.
    if (db.change(QStringLiteral("UPDATE decomptes SET invoiced = 1 WHERE id = ? AND invoiced = 0"), {id}) !=
        1)
        conflict(QStringLiteral("Le mouvement %1 est déjà facturé").arg(id));
    // Looks at the movement's own column rather than the joined price, and decides both the
    // article code and whether cards can be counted.
    const bool priced = !d->value(QStringLiteral("tarif_id")).isNull();
    const qint64 quantite = intOf(*d, "quantite");
    // The floor of 1 keeps the modulo and the division below from dividing by zero. With a pack of
    // 10, 30 credits are billed as 3 cards, but 25 credits as one unit.
    const qint64 packSize = std::max<qint64>(1, intOf(*d, "nombre_cours"));
    // The name falls back from the price to the course type, then to a general label. The credit
    // count is added whichever is used, so it stays visible when the quantity is 1.
    QString label = textOf(*d, "tarif_nom").trimmed();
    if (label.isEmpty()) label = textOf(*d, "type_nom").trimmed();
    if (label.isEmpty()) label = QStringLiteral("Crédits de cours");
    label += QStringLiteral(" (%1 crédits)").arg(quantite);
    BilledPurchase out;
    out.decompteId = id;
    out.artId = priced ? QStringLiteral("TARIF-%1").arg(intOf(*d, "tarif_id"))
                       : QStringLiteral("TYPE-%1").arg(intOf(*d, "typecours_id"));
    out.artName = label;
    // Whole cards of a price are billed as so many cards, anything else as one unit.
    out.charge.quantity = priced && quantite % packSize == 0 ? quantite / packSize : 1;
    // The amount recorded on the movement is what gets billed; the price's current amount is not
    // looked up, so a later change of price does not alter it.
    out.charge.paidCents = toCents(d->value(QStringLiteral("montant")).toDouble());
    out.charge.vatRate = vatpc;
    return out;
}

// The issuer, the biller and the client's address as the invoice keeps them.
QVariantList partiesOf(const Actor &actor, qint64 societeId, bool coachBilling, const Row &client)
{
    // A company name takes precedence over the person's. Trimming the joined names removes the
    // stray space left when one of them is empty.
    QString thirdName = textOf(client, "raison_sociale").trimmed();
    if (thirdName.isEmpty()) thirdName = (textOf(client, "prenom") + u' ' + textOf(client, "nom")).trimmed();
    // insertHead binds these ten values by position, from issuer_user_id to thirdcount, so order
    // and count must change together with its column list. The facturant id is a user's or the
    // company's, and the type after it tells which.
    return {actor.id,
            qint64(actor.role == Role::Coach ? 1 : 0),
            (actor.prenom + u' ' + actor.nom).trimmed(),
            coachBilling ? actor.id : societeId,
            coachBilling ? QStringLiteral("coach") : QStringLiteral("societe"),
            thirdName,
            client.value(QStringLiteral("adresse")),
            client.value(QStringLiteral("code_postal")),
            client.value(QStringLiteral("localite")),
            client.value(QStringLiteral("pays"))};
}

// BASE1..3, VATAMT1..3, VATPC1..3 and TOPAY; unused slots hold 0.
QVariantList amountsOf(const billing::InvoicePricing &pricing)
{
    // Collected in three lists because the columns are grouped by kind, not by slot. One slot with
    // base 100, VAT 21 and rate 21, for a total of 121, gives 100, 0, 0, 21, 0, 0, 21, 0, 0, 121.
    QVariantList base, vat, rate;
    for (std::size_t i = 0; i < billing::kMaxVatSlots; ++i) {
        const billing::VatSlot slot = i < pricing.vatSlots.size() ? pricing.vatSlots[i] : billing::VatSlot{};
        base << toEuros(slot.baseCents);
        vat << toEuros(slot.vatCents);
        rate << slot.rate;
    }
    return base + vat + rate + QVariantList{toEuros(pricing.totalCents)};
}

qint64 insertHead(Database &db, const InvoiceRequest &r, const QString &jnl, qint64 number,
                  const QVariantList &parties, const billing::InvoicePricing &pricing)
{
    // The 25 placeholders take 4 values from the request and number, 10 from partiesOf, the date,
    // and 10 from amountsOf. The last column, payed, is a literal 0: a new invoice starts unpaid.
    return db.insert(
        QStringLiteral(
            "INSERT INTO doc_heads (societe_id, client_id, jnl, number, issuer_user_id, issuer_is_coach, "
            "issuer_name, facturant_id, facturant_type, thirdname, thirdaddr, thirdzip, thircity, "
            "thirdcount, "
            "date, base1, base2, base3, vatamt1, vatamt2, vatamt3, vatpc1, vatpc2, vatpc3, topay, payed) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) "
            "RETURNING id"),
        QVariantList{r.societeId, r.clientId, jnl, number} + parties + QVariantList{nowLocalIso()} +
            amountsOf(pricing));
}

void insertLines(Database &db, qint64 headId, const std::vector<BilledPurchase> &purchases,
                 const billing::InvoicePricing &pricing)
{
    for (std::size_t i = 0; i < purchases.size(); ++i) {
        const BilledPurchase &p = purchases[i];
        // Purchases and priced lines are matched by index, so pricing must come from the charges
        // of these same purchases, in the same order.
        const billing::PricedLine &l = pricing.lines[i];
        db.insert(QStringLiteral(
                      "INSERT INTO doc_dets (doc_head_id, artid, artname, qty, unitprice, vatpc, amount, "
                      "amtvatinc, decompte_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                  {headId, p.artId, p.artName, l.quantity, toEuros(l.unitPriceCents), l.vatRate,
                   toEuros(l.baseCents), toEuros(l.paidCents), p.decompteId});
    }
}

Response createFromPurchases(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const InvoiceRequest r = readInvoiceRequest(req.jsonObject());
    // Must come before the locked read below, which uses the company row without testing that it
    // was found.
    requireCompanyExists(db, r.societeId);
    // A company the caller does not belong to is reported as not found; only a member gets as far
    // as the permission check.
    if (!access.memberOf(r.societeId)) notFound(QStringLiteral("Société non trouvée"));
    access.require(r.societeId, Perm::ManageTransactions);

    // Marks, counter, head and lines share this transaction, so a purchase cannot stay marked as
    // invoiced without its invoice.
    Transaction tx(db);
    // The company row is locked first: invoices of one company are numbered one
    // after the other, whichever server makes them, with its settings as committed.
    const Row soc =
        *db.one(QStringLiteral("SELECT tauxdetva, allow_coach_billing FROM societes WHERE id = ?%1")
                    .arg(db.forUpdate()),
                {r.societeId});
    const auto client =
        db.one(QStringLiteral("SELECT id, nom, prenom, raison_sociale, adresse, code_postal, localite, "
                              "pays FROM users WHERE id = ?"),
               {r.clientId});
    // Only the user's existence is checked here. The tie to the company comes from billPurchase,
    // which compares each movement with both the client and the company.
    if (!client) badRequest(QStringLiteral("Client inconnu"));
    // Presence decides, not the value: a requested 0 stays 0, and so does a company rate of 0. The
    // 21 applies when neither is set.
    const double vatpc = r.vatpc ? *r.vatpc
                         : soc.value(QStringLiteral("tauxdetva")).isNull()
                             ? 21.0
                             : soc.value(QStringLiteral("tauxdetva")).toDouble();
    // The requested rate was checked with the body, so this stops a company setting that is out of
    // range.
    if (vatpc < 0 || vatpc > 100) badRequest(QStringLiteral("Taux de TVA de la société invalide"));
    const QString jnl =
        r.jnl && !r.jnl->trimmed().isEmpty() ? checkJournal(*r.jnl) : defaultJournal(db, r.societeId);
    std::vector<BilledPurchase> purchases;
    std::vector<billing::LineCharge> charges;
    // Both lists grow together, which gives insertLines its matching indexes.
    for (const qint64 id : r.decompteIds) {
        purchases.push_back(billPurchase(db, r, id, vatpc));
        charges.push_back(purchases.back().charge);
    }
    const auto pricing = billing::priceInvoice(charges);
    // Must be tested before pricing is dereferenced below.
    if (!pricing) badRequest(QStringLiteral("Trop de taux de TVA différents (3 au plus)"));

    // Taken after the purchases are accepted and priced, so the counter row is locked for the
    // shortest part of the work.
    const qint64 number = reserveNumber(db, r.societeId, jnl, r.number);
    // A coach bills in his own name only where the company allows it. Otherwise the company is the
    // biller, though he is still recorded as the issuer.
    const bool coachBilling = actor.role == Role::Coach && boolOf(soc, "allow_coach_billing");
    const qint64 headId =
        insertHead(db, r, jnl, number, partiesOf(actor, r.societeId, coachBilling, *client), *pricing);
    insertLines(db, headId, purchases, *pricing);
    tx.commit();
    Json changes = Json::object();
    changes["NUMBER"] = Json{{"from", nullptr}, {"to", number}};
    changes["TOPAY"] = Json{{"from", nullptr}, {"to", toEuros(pricing->totalCents)}};
    changes["decompteIds"] = Json{{"from", nullptr}, {"to", r.decompteIds}};
    // Noted after the commit, so the entry describes an invoice that is really stored.
    noteAudit(req, QStringLiteral("CREATE"), "invoice", headId, changes);
    Json out = Json::object();
    out["headId"] = headId;
    out["number"] = number;
    out["jnl"] = utf8(jnl);
    return created(out);
}

// ---- reading ----

Response listInvoices(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    const auto clientId = req.queryId(QStringLiteral("clientId"));
    if (societeId && !access.memberOf(*societeId)) forbidden();
    // Staff may name another client; the visibility condition below still limits what they get
    // back.
    if (!actor.isStaff() && clientId && *clientId != actor.id) forbidden();
    // Without a limit 50 rows are returned, and a limit of 2000 is lowered to 500.
    const Page page = readPage(req, 50, 500);
    // Values are bound by position, so each must be appended in the order its placeholder enters
    // the text: company, visibility, filters, then page.
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    if (!access.isSuper()) {
        // His own invoices, and those of the companies where he sees the transactions.
        QStringList visible;
        // The actor's id comes first because its placeholder does. For staff member 5 who sees
        // transactions in companies 2 and 8, the condition is client_id = ? OR societe_id IN (?,?)
        // with 5, 2, 8. With no such company only his own invoices remain, which also avoids an
        // empty IN list.
        QVariantList visibleBinds{actor.id};
        if (actor.isStaff())
            for (const qint64 id : access.companies())
                if (access.can(id, Perm::ViewTransactions)) {
                    visible << QStringLiteral("?");
                    visibleBinds << id;
                }
        where += visible.isEmpty()
                     ? QStringLiteral(" AND client_id = ?")
                     : QStringLiteral(" AND (client_id = ? OR societe_id IN (%1))").arg(visible.join(u','));
        binds += visibleBinds;
    }
    addFilter(where, binds, QStringLiteral("societe_id"), societeId ? QVariant(*societeId) : QVariant());
    addFilter(where, binds, QStringLiteral("client_id"), clientId ? QVariant(*clientId) : QVariant());
    Json out = Json::array();
    // The fixed order, highest id first, is what gives limit and offset a meaning from one request
    // to the next.
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM doc_heads%2 ORDER BY id DESC")
                                         .arg(headsTable().selectList(), whereClause(where)) +
                                     page.sql(binds),
                                 binds))
        out.push_back(headJson(row));
    return ok(out);
}

Response nextNumber(Database &db, Request &req)
{
    Access access(db, req.user());
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    if (!societeId) badRequest(QStringLiteral("Paramètre « societeId » obligatoire"));
    requireCompanyExists(db, *societeId);
    if (!access.memberOf(*societeId)) notFound(QStringLiteral("Société non trouvée"));
    access.require(*societeId, Perm::ManageTransactions);
    const QString given = req.queryText(QStringLiteral("jnl")).value_or(QString());
    const QString jnl = given.trimmed().isEmpty() ? defaultJournal(db, *societeId) : checkJournal(given);
    Json out = Json::object();
    // The same result reserveNumber would reach now without a proposed number, but nothing is
    // held: two callers may see the same value, and creation decides.
    out["number"] = highestNumber(db, *societeId, jnl) + 1;
    out["jnl"] = utf8(jnl);
    return ok(out);
}

Response getInvoice(Database &db, Request &req)
{
    Access access(db, req.user());
    const Row head = requireRow(db, headsTable(), req.param(0), kInvoicesNotFound);
    // Turns away a reader who is neither a member of the company nor the client.
    if (!access.memberOf(intOf(head, "societe_id")) && intOf(head, "client_id") != req.user().id)
        notFound(kInvoicesNotFound);
    // A member without the right to view transactions gets the same not-found answer as a
    // stranger.
    if (!canReadInvoice(access, head)) notFound(kInvoicesNotFound);
    Json out = headJson(head);
    Json lines = Json::array();
    // Ids follow the order of insertion, so the lines come back as the purchases were listed in
    // the request.
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM doc_dets WHERE doc_head_id = ? ORDER BY id")
                                     .arg(linesTable().selectList()),
                                 {req.param(0)}))
        lines.push_back(rowToJson(linesTable(), row));
    out["lines"] = lines;
    return ok(out);
}

} // namespace

void registerInvoicesRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/invoices", listInvoices},
                  {"GET", "/invoices/next-number", nextNumber},
                  {"GET", "/invoices/{id}", getInvoice},
                  {"POST", "/invoices/from-decomptes", createFromPurchases},
              });
}

} // namespace kelumo::server

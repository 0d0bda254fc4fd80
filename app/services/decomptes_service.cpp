/*
 * Reads a member's credit movements and posts purchases of new credits. list returns bare
 * movements, while ledger returns the same movements with the course and the invoice joined in. A
 * purchase has its own type, DecomptePurchase, and gives no record back: it either completes or
 * throws a ServiceError.
 */
#include "services/decomptes_service.h"

#include "services/errors.h"

DecompteDto DecompteDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le décompte");
    DecompteDto d;
    d.id = readOptInt(j, "id");
    // Checked although not kept: a movement without them is not one of ours.
    readInt(j, "societeId");
    readInt(j, "clientId");
    d.typeCoursId = readOptInt(j, "typeCoursId");
    d.coursId = readOptInt(j, "coursId");
    d.quantite = readTruncatedInt(j, "quantite");
    d.dateHeure = readOptDateTime(j, "dateHeure");
    d.tarifId = readOptInt(j, "tarifId");
    d.montant = readLenientDouble(j, "montant");
    auto invoiced = j.find("invoiced");
    // The type test must come before get<bool>(), which throws on a value of another type. A
    // missing key, null, 1 or "true" therefore all read as not invoiced.
    d.invoiced = invoiced != j.end() && invoiced->is_boolean() && invoiced->get<bool>();
    return d;
}

Json DecomptePurchase::toJson() const
{
    using namespace json;
    Json j = Json::object();
    put(j, "societeId", societeId);
    put(j, "clientId", clientId);
    put(j, "typeCoursId", typeCoursId);
    putOpt(j, "tarifId", tarifId);
    put(j, "quantite", quantite);
    put(j, "montant", montant);
    return j;
}

QCoro::Task<std::vector<DecompteDto>> DecomptesService::list(std::optional<int> clientId,
                                                             std::optional<int> societeId)
{
    std::vector<std::pair<QString, QString>> query;
    if (societeId)
        query.emplace_back(QStringLiteral("societeId"), escapeQueryValue(QString::number(*societeId)));
    // Both filters are independent; with neither, the request carries no filter. The parameters
    // are two ints with the client first, though the query names the company first, so a swapped
    // call still compiles.
    if (clientId)
        query.emplace_back(QStringLiteral("clientId"), escapeQueryValue(QString::number(*clientId)));
    return getList<DecompteDto>(QStringLiteral("/decomptes") + queryString(query));
}

QCoro::Task<> DecomptesService::purchase(DecomptePurchase line)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/decomptes"), bodyOf(line));
    // Success is 201 alone; even a 200 ends in the error below.
    if (r.status == 201) co_return;
    QString message = QStringLiteral("Échec achat (%1)").arg(r.status);
    // Appended after arg() has run, so a "%1" inside the server's text is left as it is. A 400
    // with body "solde" reads "Échec achat (400): solde"; without a body the text stops at the
    // bracket.
    if (!r.body().isEmpty()) message += QStringLiteral(": ") + r.body();
    throw ServiceError(message);
}

LedgerCours LedgerCours::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le cours du décompte");
    LedgerCours c;
    c.id = readInt(j, "id");
    // A course without a name gets an empty text, not an error.
    c.nom = readOptString(j, "nom").value_or(QString());
    c.dateCours = readOptString(j, "dateCours");
    c.heureDebut = readOptString(j, "heureDebut");
    c.salleId = readOptInt(j, "salleId");
    c.salleNom = readOptString(j, "salleNom");
    return c;
}

LedgerInvoice LedgerInvoice::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la facture du décompte");
    LedgerInvoice i;
    i.id = readInt(j, "id");
    i.jnl = readOptString(j, "jnl");
    i.number = readOptInt(j, "number");
    return i;
}

DecompteLedgerEntry DecompteLedgerEntry::fromJson(const Json &j)
{
    using namespace json;
    DecompteLedgerEntry e;
    // The movement's fields lie at the top level of the entry, beside "cours" and "invoice".
    // Reading it first also checks that j is an object before those two keys are looked up.
    e.movement = DecompteDto::fromJson(j);
    if (const Json *cours = readOptObject(j, "cours")) e.cours = LedgerCours::fromJson(*cours);
    if (const Json *invoice = readOptObject(j, "invoice")) e.invoice = LedgerInvoice::fromJson(*invoice);
    return e;
}

QCoro::Task<std::vector<DecompteLedgerEntry>> DecomptesService::ledger(int clientId, int societeId)
{
    return getList<DecompteLedgerEntry>(
        QStringLiteral("/decomptes/ledger") +
        queryString({{QStringLiteral("societeId"), escapeQueryValue(QString::number(societeId))},
                     {QStringLiteral("clientId"), escapeQueryValue(QString::number(clientId))}}));
}

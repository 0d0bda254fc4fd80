/*
 * Turns invoice calls into HTTP requests on the server's /invoices paths and the JSON answers into
 * records. Each call builds its path or body, has the status checked, and only then reads the
 * JSON, so a refused answer is never parsed as an invoice. Header amounts fall back to zero,
 * whereas line amounts stay unset when they can't be read.
 */
#include "services/invoices_service.h"

namespace {
const Refusal InvoicesFailed = Refusal::quotingBody(QStringLiteral("Erreur %1"));

// Header amounts: the server sometimes sends them as text; anything that
// does not read as a number counts as nothing owed.
double money(const Json &j, const char *key)
{
    return json::readLenientDouble(j, key).value_or(0);
}

QString escaped(int n)
{
    return escapeQueryValue(QString::number(n));
}
} // namespace

// The strict readers cover the ids and texts, while every amount goes through money, so a bad
// amount never costs the whole invoice. Fields read but not kept still reject an answer that lacks
// them.
DocHeadDto DocHeadDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la facture");
    DocHeadDto h;
    h.id = readInt(j, "id");
    h.societeId = readInt(j, "societeId");
    readInt(j, "clientId"); // required, not kept
    h.jnl = readOptString(j, "JNL");
    h.number = readOptInt(j, "NUMBER");
    h.issuerUserId = readOptInt(j, "issuerUserId");
    h.issuerIsCoach = readOptBool(j, "issuerIsCoach");
    h.issuerName = readOptString(j, "issuerName");
    h.facturantId = readOptInt(j, "facturantId");
    h.facturantType = readOptString(j, "facturantType");
    h.thirdName = readOptString(j, "THIRDNAME");
    h.thirdAddr = readOptString(j, "THIRDADDR");
    h.thirdZip = readOptString(j, "THIRDZIP");
    h.thirdCity = readOptString(j, "THIRCITY");
    h.thirdCount = readOptString(j, "THIRDCOUNT");
    h.date = readOptDateTime(j, "DATE");
    h.base1 = money(j, "BASE1");
    h.base2 = money(j, "BASE2");
    h.base3 = money(j, "BASE3");
    h.vatAmt1 = money(j, "VATAMT1");
    h.vatAmt2 = money(j, "VATAMT2");
    h.vatAmt3 = money(j, "VATAMT3");
    h.vatPc1 = money(j, "VATPC1");
    // The key must keep this spelling: under another one, money would give 0 without any error.
    h.vatPc2 = money(j, "VAYPC2");
    h.vatPc3 = money(j, "VATPC3");
    h.toPay = money(j, "TOPAY");
    h.payed = money(j, "PAYED");
    return h;
}

DocDetDto DocDetDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la ligne de facture");
    DocDetDto d;
    d.id = readInt(j, "id");
    readInt(j, "docHeadId");   // required, not kept
    readOptString(j, "ARTID"); // checked, not kept
    d.artName = readOptString(j, "ARTNAME");
    d.qty = readOptInt(j, "QTY");
    // Left optional, unlike the header's amounts, so that a missing price stays distinct from a
    // price of zero.
    d.unitPrice = readLenientDouble(j, "UNITPRICE");
    d.vatPc = readLenientDouble(j, "VATPC");
    d.amount = readLenientDouble(j, "AMOUNT");
    d.amtVatInc = readLenientDouble(j, "AMTVATINC");
    return d;
}

Json InvoiceRequest::toJson() const
{
    using namespace json;
    Json j = Json::object();
    put(j, "societeId", societeId);
    put(j, "clientId", clientId);
    put(j, "decompteIds", decompteIds);
    // The three fields above are written even at their defaults; from here on, only what the
    // caller has set.
    putOpt(j, "jnl", jnl);
    putOpt(j, "number", number);
    putOpt(j, "vatpcDefault", vatpcDefault);
    return j;
}

QCoro::Task<std::vector<DocHeadDto>> InvoicesService::list(int limit, std::optional<int> clientId,
                                                           std::optional<int> societeId)
{
    // The filters are added independently: list(20, std::nullopt, 3) asks for limit=20 and
    // societeId=3. Both ids are plain optional ints, so swapping them at a call compiles and
    // filters on the wrong one.
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("limit"), escaped(limit)}};
    if (societeId) query.emplace_back(QStringLiteral("societeId"), escaped(*societeId));
    if (clientId) query.emplace_back(QStringLiteral("clientId"), escaped(*clientId));
    return getList<DocHeadDto>(QStringLiteral("/invoices") + queryString(query), InvoicesFailed);
}

QCoro::Task<InvoiceDetail> InvoicesService::getById(int id)
{
    const ApiResponse r = co_await api().get(QStringLiteral("/invoices/%1").arg(id));
    expectOk(r, {200}, InvoicesFailed);
    const Json j = r.json();
    // The header's fields and "lines" sit side by side in the same object, hence the two readings
    // of j.
    InvoiceDetail detail{DocHeadDto::fromJson(j), {}};
    // An invoice without "lines" keeps the empty list; a value that is present must be an array.
    if (json::has(j, "lines"))
        detail.lines = json::readList<DocDetDto>(json::requireArray(j.at("lines"), "« lines »"));
    co_return detail;
}

QCoro::Task<int> InvoicesService::getNextNumber(QString jnl, int societeId)
{
    // jnl is text from the caller, so it is escaped before it joins the query.
    const QString query = queryString(
        {{QStringLiteral("societeId"), escaped(societeId)}, {QStringLiteral("jnl"), escapeQueryValue(jnl)}});
    const ApiResponse r = co_await api().get(QStringLiteral("/invoices/next-number") + query);
    expectOk(r, {200}, InvoicesFailed);
    // Truncated reading accepts a number written with decimals: 12.0 gives 12.
    co_return json::readTruncatedInt(json::requireObject(r.json()), "number");
}

QCoro::Task<int> InvoicesService::createFromDecomptes(InvoiceRequest request)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/invoices/from-decomptes"), bodyOf(request));
    // Only 201 counts as created; even a 200 is refused.
    expectOk(r, {201}, Refusal::quotingBody(QStringLiteral("Echec création facture (%1)")));
    co_return json::readInt(json::requireObject(r.json()), "headId");
}

/*
 * Gathers the parties of an invoice and turns them into lines of text. loadInvoicePayload() takes
 * over the read invoice and fills in a coach, a company or both, falling back from one to the
 * other when a read fails. issuerLines() and customerLines() then work on the filled payload
 * alone, without further reads. When both parties are present the coach wins, so a company loaded
 * on the way is not printed beside him.
 */
#include "pdf/invoice_payload.h"

namespace {

QString payloadText(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// "adresse, codePostal localite", from the parts that are given.
QString payloadAddressLine(const std::optional<QString> &adresse, const std::optional<QString> &codePostal,
                           const std::optional<QString> &localite)
{
    QStringList town;
    // Text that is not empty implies a value, so the dereference is safe here and in the tests
    // below. "Rue A 1", "1000" and "Ville" give "Rue A 1, 1000 Ville"; without the street, no
    // comma is left in front.
    if (!payloadText(codePostal).isEmpty()) town << *codePostal;
    if (!payloadText(localite).isEmpty()) town << *localite;
    QStringList parts;
    if (!payloadText(adresse).isEmpty()) parts << *adresse;
    const QString townText = town.join(u' ');
    if (!townText.isEmpty()) parts << townText;
    return parts.join(QStringLiteral(", "));
}

void payloadAdd(QStringList &lines, const QString &prefix, const std::optional<QString> &value)
{
    if (!payloadText(value).isEmpty()) lines << prefix + *value;
}

// A read that throws becomes an empty result, so the loader can try another issuer instead of
// failing the whole invoice.
QCoro::Task<std::optional<UserDto>> payloadCoach(int id)
{
    try {
        co_return co_await UsersService().getById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<SocieteDto>> payloadSociete(int id)
{
    try {
        co_return co_await SocietesService().getById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

QStringList InvoicePayload::issuerLines() const
{
    QStringList lines;
    if (coach) {
        QStringList name;
        // Names are tested after trimming, so one made of spaces adds neither a line nor a stray
        // gap.
        if (!payloadText(coach->prenom).trimmed().isEmpty()) name << coach->prenom->trimmed();
        if (!coach->nom.trimmed().isEmpty()) name << coach->nom.trimmed();
        if (!name.isEmpty()) lines << name.join(u' ');
        const QString address = payloadAddressLine(coach->adresse, coach->codePostal, coach->localite);
        if (!address.trimmed().isEmpty()) lines << address;
        payloadAdd(lines, QString(), coach->pays);
        if (!coach->email.isEmpty()) lines << QStringLiteral("Email: ") + coach->email;
        payloadAdd(lines, QStringLiteral("GSM: "), coach->gsm);
        payloadAdd(lines, QStringLiteral("TVA: "), coach->numeroTva);
    } else if (societe) {
        if (!societe->nom.isEmpty()) lines << societe->nom;
        const QString address = payloadAddressLine(societe->adresse, societe->codePostal, societe->localite);
        if (!address.trimmed().isEmpty()) lines << address;
        payloadAdd(lines, QString(), societe->pays);
        payloadAdd(lines, QStringLiteral("Email: "), societe->email);
        payloadAdd(lines, QStringLiteral("GSM: "), societe->gsm);
        payloadAdd(lines, QStringLiteral("Web: "), societe->siteWeb);
        payloadAdd(lines, QStringLiteral("TVA: "), societe->numTva);
    } else {
        payloadAdd(lines, QString(), head.issuerName);
    }
    return lines;
}

QStringList InvoicePayload::customerLines() const
{
    QStringList lines;
    payloadAdd(lines, QString(), head.thirdName);
    payloadAdd(lines, QString(), head.thirdAddr);
    QStringList town;
    if (!payloadText(head.thirdZip).isEmpty()) town << *head.thirdZip;
    if (!payloadText(head.thirdCity).isEmpty()) town << *head.thirdCity;
    const QString townText = town.join(u' ');
    if (!townText.trimmed().isEmpty()) lines << townText;
    payloadAdd(lines, QString(), head.thirdCount);
    return lines;
}

QCoro::Task<InvoicePayload> loadInvoicePayload(InvoiceDetail invoice)
{
    InvoicePayload payload{std::move(invoice.head), std::move(invoice.lines), std::nullopt, std::nullopt};
    // Refers to the payload's own header, since the invoice's was moved from just above.
    const DocHeadDto &h = payload.head;
    const QString kind = payloadText(h.facturantType).toLower();
    // The type is compared in lower case. A coach without an id takes the other branch, which then
    // reads the company in the header's societeId.
    if (kind == u"coach" && h.facturantId) {
        payload.coach = co_await payloadCoach(*h.facturantId);
    } else {
        const int societeId = kind == u"societe" && h.facturantId ? *h.facturantId : h.societeId;
        payload.societe = co_await payloadSociete(societeId);
    }
    // Second source for a coach: the issuer flag and user id. A company read above stays in the
    // payload, but issuerLines() puts this coach first.
    if (!payload.coach && h.issuerIsCoach.value_or(false) && h.issuerUserId) {
        payload.coach = co_await payloadCoach(*h.issuerUserId);
        if (!payload.coach) co_return payload; // a failure ends the search
    }
    // Reached with neither party when the first read failed and the header names no issuing coach.
    if (!payload.coach && !payload.societe) payload.societe = co_await payloadSociete(h.societeId);
    co_return payload;
}

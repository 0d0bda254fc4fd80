#include "pdf/invoice_payload.h"

#include "services/session.h"

#include <QDebug>

namespace invoicetext {

namespace {
QString payloadText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}
void payloadAdd(QStringList &lines, const QString &prefix, const std::optional<QString> &value)
{
    if (value && !value->isEmpty()) lines << prefix + *value;
}
} // namespace

QString addressLine(const std::optional<QString> &street, const std::optional<QString> &postcode,
                    const std::optional<QString> &town)
{
    QStringList place;
    if (!payloadText(postcode).isEmpty()) place << *postcode;
    if (!payloadText(town).isEmpty()) place << *town;
    QStringList parts;
    if (!payloadText(street).isEmpty()) parts << *street;
    if (!place.isEmpty()) parts << place.join(u' ');
    return parts.join(QStringLiteral(", "));
}

QString coachName(const UserDto &coach)
{
    return (payloadText(coach.prenom) + u' ' + coach.nom).trimmed();
}

QStringList coachLines(const UserDto &coach)
{
    QStringList lines;
    const QString name = coachName(coach);
    if (!name.isEmpty()) lines << name;
    const QString address = addressLine(coach.adresse, coach.codePostal, coach.localite);
    if (!address.trimmed().isEmpty()) lines << address;
    payloadAdd(lines, QString(), coach.pays);
    payloadAdd(lines, QStringLiteral("Email: "),
               coach.email.isEmpty() ? std::nullopt : std::optional(coach.email));
    payloadAdd(lines, QStringLiteral("GSM: "), coach.gsm);
    payloadAdd(lines, QStringLiteral("TVA: "), coach.numeroTva);
    return lines;
}

QStringList societeLines(const SocieteDto &societe, bool withWeb)
{
    QStringList lines;
    if (!societe.nom.isEmpty()) lines << societe.nom;
    const QString address = addressLine(societe.adresse, societe.codePostal, societe.localite);
    if (!address.trimmed().isEmpty()) lines << address;
    payloadAdd(lines, QString(), societe.pays);
    payloadAdd(lines, QStringLiteral("Email: "), societe.email);
    payloadAdd(lines, QStringLiteral("GSM: "), societe.gsm);
    if (withWeb) payloadAdd(lines, QStringLiteral("Web: "), societe.siteWeb);
    payloadAdd(lines, QStringLiteral("TVA: "), societe.numTva);
    return lines;
}

} // namespace invoicetext

QStringList InvoicePayload::issuerLines() const
{
    if (coach) return invoicetext::coachLines(*coach);
    if (societe) return invoicetext::societeLines(*societe, true);
    if (head.issuerName && !head.issuerName->isEmpty()) return {*head.issuerName};
    return {};
}

QStringList InvoicePayload::customerLines() const
{
    QStringList lines;
    if (head.thirdName && !head.thirdName->isEmpty()) lines << *head.thirdName;
    if (head.thirdAddr && !head.thirdAddr->isEmpty()) lines << *head.thirdAddr;
    QStringList place;
    if (head.thirdZip && !head.thirdZip->isEmpty()) place << *head.thirdZip;
    if (head.thirdCity && !head.thirdCity->isEmpty()) place << *head.thirdCity;
    const QString placeLine = place.join(u' ');
    if (!placeLine.trimmed().isEmpty()) lines << placeLine;
    if (head.thirdCount && !head.thirdCount->isEmpty()) lines << *head.thirdCount;
    return lines;
}

namespace {

// A coach is the user and, with pictures, his avatar: when either read fails
// he is not the issuer (a picture read before him stays).
QCoro::Task<> loadIssuerCoach(int userId, bool pictures, InvoiceIssuer &issuer)
{
    try {
        UsersService users;
        UserDto user = co_await users.getById(userId);
        if (pictures) {
            UsersService avatars;
            const std::optional<QByteArray> avatar = co_await avatars.getAvatarBytes(userId);
            if (avatar && !avatar->isEmpty()) issuer.picture = *avatar;
        }
        issuer.coach = std::move(user);
    } catch (const std::exception &e) {
        qDebug() << "[InvoicePdf] coach" << userId << "not read:" << e.what();
    }
}

// A company that cannot be read is none; its logo is only a picture.
QCoro::Task<> loadIssuerSociete(int societeId, bool pictures, InvoiceIssuer &issuer)
{
    try {
        SocietesService societes;
        issuer.societe = co_await societes.getById(societeId);
    } catch (const std::exception &e) {
        qDebug() << "[InvoicePdf] company" << societeId << "not read:" << e.what();
        co_return;
    }
    if (!pictures) co_return;
    try {
        SocietesService logos;
        const std::optional<QByteArray> logo = co_await logos.getLogo(societeId);
        if (logo && !logo->isEmpty()) issuer.picture = *logo;
    } catch (const std::exception &e) {
        qDebug() << "[InvoicePdf] logo of company" << societeId << "not read:" << e.what();
    }
}

} // namespace

QCoro::Task<InvoiceIssuer> findInvoiceIssuer(DocHeadDto head, IssuerSearch how)
{
    InvoiceIssuer issuer;
    const QString kind = head.facturantType.value_or(QString()).toLower();
    if (kind == QLatin1String("coach") && head.facturantId) {
        co_await loadIssuerCoach(*head.facturantId, how.pictures, issuer);
    } else {
        const int societeId =
            kind == QLatin1String("societe") && head.facturantId ? *head.facturantId : head.societeId;
        co_await loadIssuerSociete(societeId, how.pictures, issuer);
    }
    // The fallbacks: the first failure among them ends them, silently.
    try {
        if (!issuer.coach && head.issuerIsCoach.value_or(false) && head.issuerUserId)
            co_await loadIssuerCoach(*head.issuerUserId, how.pictures, issuer);
        if (!issuer.coach && !issuer.societe)
            co_await loadIssuerSociete(head.societeId, how.pictures, issuer);
        if (how.signedInCoach && !issuer.coach) {
            AuthService auth;
            const Session session = co_await Session::read(auth);
            const bool companyLets = !issuer.societe || issuer.societe->allowCoachBilling.value_or(false);
            if (session.is(Role::Coach) && companyLets && session.userId() > 0)
                co_await loadIssuerCoach(session.userId(), how.pictures, issuer);
        }
    } catch (const std::exception &e) {
        qDebug() << "[InvoicePdf] issuer search stopped:" << e.what();
    }
    co_return issuer;
}

QCoro::Task<InvoicePayload> loadInvoicePayload(InvoiceDetail invoice)
{
    InvoiceIssuer issuer = co_await findInvoiceIssuer(invoice.head, IssuerSearch{});
    co_return InvoicePayload{std::move(invoice.head), std::move(invoice.lines), std::move(issuer.societe),
                             std::move(issuer.coach)};
}

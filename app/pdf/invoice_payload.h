#pragma once

#include "services/invoices_service.h"
#include "services/societes_service.h"
#include "services/users_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

// An invoice with the parties that issued it.
struct InvoicePayload
{
    DocHeadDto head;
    std::vector<DocDetDto> lines;
    std::optional<SocieteDto> societe;
    std::optional<UserDto> coach;

    // The coach's details, else the company's, else the header's issuer name.
    QStringList issuerLines() const;
    // Name, street, postcode and town, country: those that are not empty.
    QStringList customerLines() const;
};

// Issuer found with the lookup steps 1 to 4 (no pictures, no signed-in-user rule); every failed lookup is
// passed over.
QCoro::Task<InvoicePayload> loadInvoicePayload(InvoiceDetail invoice);

// The issuer of an invoice, as the PDF and the detail screen look for it.
struct InvoiceIssuer
{
    std::optional<SocieteDto> societe;
    std::optional<UserDto> coach;
    // The last non-empty avatar or logo read; empty when there is none.
    QByteArray picture;
};

struct IssuerSearch
{
    // Read the coach's avatar and the company's logo.
    bool pictures = false;
    // A coach signed in issues the invoice when nothing else does and his
    // company lets coaches bill.
    bool signedInCoach = false;
};

// Looks the issuer up; a lookup that fails is passed over, so this never fails.
QCoro::Task<InvoiceIssuer> findInvoiceIssuer(DocHeadDto head, IssuerSearch how);

namespace invoicetext {
// "adresse", then "codePostal localite", the non-empty ones joined by ", ".
QString addressLine(const std::optional<QString> &street, const std::optional<QString> &postcode,
                    const std::optional<QString> &town);
// "prenom nom", trimmed.
QString coachName(const UserDto &coach);
// Name, address line, country, "Email: ", "GSM: ", "TVA: ".
QStringList coachLines(const UserDto &coach);
// Name, address line, country, "Email: ", "GSM: ", ("Web: "), "TVA: ".
QStringList societeLines(const SocieteDto &societe, bool withWeb);
} // namespace invoicetext

#pragma once

#include "services/invoices_service.h"
#include "services/societes_service.h"
#include "services/users_service.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

// An invoice with the parties that issued it: the company, or the coach who
// invoices in his own name.
struct InvoicePayload
{
    DocHeadDto head;
    std::vector<DocDetDto> lines;
    std::optional<SocieteDto> societe;
    std::optional<UserDto> coach;

    // Who issued the invoice, one detail a line: the coach's, else the
    // company's, else the header's issuer name.
    QStringList issuerLines() const;
    // Who the invoice is made out to.
    QStringList customerLines() const;
};

// Finds the issuer of a read invoice; a party that cannot be read is left out.
QCoro::Task<InvoicePayload> loadInvoicePayload(InvoiceDetail invoice);

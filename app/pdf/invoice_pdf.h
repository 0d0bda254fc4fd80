#pragma once

#include "pdf/invoice_payload.h"
#include "services/invoices_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <vector>

// One invoice as an A4 PDF document: issuer and customer on every page, the
// lines, the VAT summary, the amount to pay, and "Page x/y" at the foot.
class InvoicePdfBuilder
{
public:
    // Finds the issuer (every lookup that fails is passed over), then lays
    // the invoice out. Fails only when the PDF cannot be written.
    QCoro::Task<QByteArray> build(DocHeadDto head, std::vector<DocDetDto> lines);

    // The layout alone, for an issuer already found.
    static QByteArray render(const DocHeadDto &head, const std::vector<DocDetDto> &lines,
                             const InvoiceIssuer &issuer);
};

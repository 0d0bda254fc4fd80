/*
 * Returns a few marker lines of bytes that carry the header's display number.
 */
#include "pdf/invoice_pdf.h"

QCoro::Task<QByteArray> InvoicePdfBuilder::build(DocHeadDto head, std::vector<DocDetDto> lines)
{
    Q_UNUSED(lines);
    co_return QByteArray("%PDF-1.4\n% invoice ") + QByteArray::number(head.displayNumber()) +
        QByteArray("\n%%EOF\n");
}

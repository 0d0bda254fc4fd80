/*
 * Loads the invoice, builds its PDF and pushes the preview, keeping the calling screen busy from
 * the first request until the build ends or throws.
 */
#include "view/billing/invoice_pdf_opener.h"

#include "pdf/invoice_pdf.h"
#include "services/errors.h"
#include "services/invoices_service.h"
#include "view/billing/invoice_texts.h"
#include "view/billing/pdf_preview_screen.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"

QCoro::Task<bool> openInvoicePdf(Screen *from, int invoiceId)
{
    QString title;
    QByteArray bytes;
    from->setBusy(true);
    try {
        InvoiceDetail invoice = co_await InvoicesService().getById(invoiceId);
        title = invoicetext::pdfTitle(invoice.head);
        bytes = co_await InvoicePdfBuilder().build(std::move(invoice.head), std::move(invoice.lines));
    } catch (const std::exception &e) {
        from->setBusy(false);
        from->notify(QStringLiteral("Impossible d'ouvrir la facture: ") + noticeText(e));
        co_return false;
    }
    from->setBusy(false);
    // The screen may have been closed during the two waits; then nothing is pushed and the caller
    // gets false without a notice.
    if (from->isClosed() || !from->navigator()) co_return false;
    from->navigator()->push(new PdfPreviewScreen(std::move(bytes), title));
    co_return true;
}

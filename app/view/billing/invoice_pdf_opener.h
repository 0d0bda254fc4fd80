#pragma once

#include <QCoro/QCoroTask>

class Screen;

// The "PDF" of an invoice, as every invoice screen offers it: the invoice is
// read afresh, laid out, and shown in the PDF preview pushed over `from`
// (titled invoice_<number>.pdf). A failure is shown as the notice
// "Impossible d'ouvrir la facture: " + its message; gives whether the
// preview opened.
QCoro::Task<bool> openInvoicePdf(Screen *from, int invoiceId);

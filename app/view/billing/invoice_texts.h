#pragma once

#include "services/invoices_service.h"

#include <QDateTime>
#include <QString>
#include <optional>

// How the invoice screens write an invoice's values.
namespace invoicetext {

// Two decimals and a point, without thousands separator (121.00).
QString money(double value);
// YYYY-MM-DD from the date's own fields, as parsed; empty without a date.
QString date(const std::optional<QDateTime> &when);
// The same, "—" without a date.
QString dateOrDash(const std::optional<QDateTime> &when);
// The moment an invoice sorts by: an absent date counts as 1 January 1970,
// midnight local time.
QDateTime sortDate(const std::optional<QDateTime> &when);
// "NUMBER" in decimal, empty without one: what the searches look in.
QString numberText(const DocHeadDto &head);
// "Facture #" + the display number.
QString heading(const DocHeadDto &head);
// The PDF's title and file name: "invoice_" + the display number + ".pdf".
QString pdfTitle(const DocHeadDto &head);
// The text, or "—" when absent or empty.
QString orDash(const std::optional<QString> &text);

} // namespace invoicetext

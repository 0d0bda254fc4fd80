/*
 * Formats invoice fields as text or sort values without shared state; dateOrDash() goes through
 * date(), so both treat an invalid date like an absent one.
 */
#include "view/billing/invoice_texts.h"

#include "services/wire_time.h"

namespace invoicetext {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

QString date(const std::optional<QDateTime> &when)
{
    if (!when || !when->isValid()) return QString();
    return wire::fmtDate(when->date());
}

QString dateOrDash(const std::optional<QDateTime> &when)
{
    const QString text = date(when);
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QDateTime sortDate(const std::optional<QDateTime> &when)
{
    // An invalid date takes the same fallback as an absent one, so sorting has a usable value for
    // each invoice.
    if (when && when->isValid()) return *when;
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

QString numberText(const DocHeadDto &head)
{
    // A number of 0 still gives "0"; only an absent one gives empty text.
    return head.number ? QString::number(*head.number) : QString();
}

QString heading(const DocHeadDto &head)
{
    return QStringLiteral("Facture #") + QString::number(head.displayNumber());
}

QString pdfTitle(const DocHeadDto &head)
{
    return QStringLiteral("invoice_") + QString::number(head.displayNumber()) + QStringLiteral(".pdf");
}

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

} // namespace invoicetext

#include "pdf/invoice_pdf.h"

#include "pdf/pdf_layout.h"

#include <QImage>

namespace {

using namespace pdf;

QString invoiceOptionalAmount(const std::optional<double> &value)
{
    return value ? amount(*value) : QString();
}

BlockPtr invoiceHeader(const DocHeadDto &head, const InvoiceIssuer &issuer, const QImage &image)
{
    const TextStyle title{.size = 12, .bold = true};
    QStringList issuerLines;
    if (issuer.coach)
        issuerLines = invoicetext::coachLines(*issuer.coach);
    else if (issuer.societe)
        issuerLines = invoicetext::societeLines(*issuer.societe, true);
    const BlockPtr issuerBlock = column(
        {text(issuer.coach ? QStringLiteral("Coach") : QStringLiteral("Société"), title), text(issuerLines)});
    BlockPtr left = issuerBlock;
    if (!image.isNull()) left = row({{picture(image, 64, 64), 64}, {space(0), 8}, {issuerBlock}});

    QStringList customer;
    if (head.thirdName && !head.thirdName->isEmpty()) customer << *head.thirdName;
    if (head.thirdAddr && !head.thirdAddr->isEmpty()) customer << *head.thirdAddr;
    customer << head.thirdZip.value_or(QString()) + u' ' + head.thirdCity.value_or(QString());
    const BlockPtr right = column({text(QStringLiteral("Client"), title), text(customer)});
    return column({row({{left}, {right}}, 16), rule(8, 0)});
}

QString invoiceFooterText(const InvoiceIssuer &issuer)
{
    if (issuer.coach) return invoicetext::coachLines(*issuer.coach).join(QStringLiteral(" · "));
    if (issuer.societe) return invoicetext::societeLines(*issuer.societe, false).join(QStringLiteral(" · "));
    return {};
}

BlockPtr invoiceLinesTable(const std::vector<DocDetDto> &lines)
{
    std::vector<QStringList> rows;
    rows.reserve(lines.size());
    int position = 0;
    for (const DocDetDto &line : lines)
        rows.push_back({QString::number(++position), line.artName.value_or(QString()),
                        QString::number(line.qty.value_or(0)), invoiceOptionalAmount(line.unitPrice),
                        invoiceOptionalAmount(line.vatPc), invoiceOptionalAmount(line.amount),
                        invoiceOptionalAmount(line.amtVatInc)});
    return table({{QStringLiteral("#"), 0.55},
                  {QStringLiteral("Article"), 4.2},
                  {QStringLiteral("Qté"), 0.7},
                  {QStringLiteral("PU (HT)"), 1.15},
                  {QStringLiteral("TVA %"), 0.95},
                  {QStringLiteral("HT"), 1.15},
                  {QStringLiteral("TTC"), 1.15}},
                 std::move(rows), TableStyle{.padLeft = 2, .padRight = 2, .padTop = 4, .padBottom = 4});
}

BlockPtr invoiceVatSummary(const DocHeadDto &head)
{
    struct Slot
    {
        double base, rate, vat;
    };
    const Slot vatSlots[] = {{head.base1, head.vatPc1, head.vatAmt1},
                             {head.base2, head.vatPc2, head.vatAmt2},
                             {head.base3, head.vatPc3, head.vatAmt3}};
    std::vector<QStringList> rows;
    for (const Slot &s : vatSlots)
        if (s.base != 0 || s.vat != 0)
            rows.push_back({amount(s.base), amount(s.rate), amount(s.vat), amount(s.base + s.vat)});
    if (rows.empty()) rows.push_back({amount(0), amount(0), amount(0), amount(0)});
    const Qt::Alignment right = Qt::AlignRight;
    return column(
        {text(QStringLiteral("Résumé TVA"), {.size = 12, .bold = true}), space(6),
         table({{QStringLiteral("Base HT (€)"), 1, right},
                {QStringLiteral("TVA %"), 1, right},
                {QStringLiteral("Montant TVA (€)"), 1, right},
                {QStringLiteral("Total TTC (€)"), 1, right}},
               std::move(rows), TableStyle{.padLeft = 2, .padRight = 2, .padTop = 3, .padBottom = 3})});
}

} // namespace

QByteArray InvoicePdfBuilder::render(const DocHeadDto &head, const std::vector<DocDetDto> &lines,
                                     const InvoiceIssuer &issuer)
{
    const QImage image = issuer.picture.isEmpty() ? QImage() : QImage::fromData(issuer.picture);
    const BlockPtr header = invoiceHeader(head, issuer, image);
    const QString details = invoiceFooterText(issuer);
    const TextStyle small{.size = 8, .color = QColor(0x55, 0x5b, 0x66)};

    Document doc;
    doc.title = QStringLiteral("Facture #%1").arg(head.displayNumber());
    doc.header = [header](int, int) { return header; };
    doc.footer = [details, small](int page, int count) {
        TextStyle right = small;
        right.align = Qt::AlignRight;
        return column({rule(0, 4), row({{text(details, small)},
                                        {text(QStringLiteral("Page %1/%2").arg(page).arg(count), right), 70}},
                                       8)});
    };
    const QString date = head.date ? head.date->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    doc.body = {
        space(8),
        row({{text(QStringLiteral("Journal: ") + head.jnl.value_or(QString()), {.size = 11})},
             {text(QStringLiteral("Facture #%1").arg(head.displayNumber()),
                   {.size = 12, .bold = true, .align = Qt::AlignHCenter})},
             {text(QStringLiteral("Date: ") + date, {.size = 11, .align = Qt::AlignRight})}},
            0, VAlign::Center),
        space(12),
        invoiceLinesTable(lines),
        space(16),
        invoiceVatSummary(head),
        column({space(8), text(QStringLiteral("Total à payer: ") + amount(head.toPay) + QStringLiteral(" €"),
                               {.size = 14, .bold = true, .align = Qt::AlignRight})}),
    };
    return pdf::render(doc);
}

QCoro::Task<QByteArray> InvoicePdfBuilder::build(DocHeadDto head, std::vector<DocDetDto> lines)
{
    const InvoiceIssuer issuer =
        co_await findInvoiceIssuer(head, IssuerSearch{.pictures = true, .signedInCoach = true});
    co_return render(head, lines, issuer);
}

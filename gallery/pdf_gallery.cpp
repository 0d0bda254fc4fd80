/*
 * Supplies one gallery entry that shows a rendered invoice in the preview screen, stacked over a
 * plain first screen. The invoice is made up in memory, from its header, lines and issuer to a
 * logo drawn on the spot, so no file or server is needed.
 */
#include "pdf_gallery.h"

#include "pdf/invoice_pdf.h"
#include "view/billing/pdf_preview_screen.h"
#include "widgets/navigation_stack.h"

#include <QBuffer>
#include <QImage>

namespace {

QByteArray galleryInvoice()
{
    DocHeadDto head;
    head.id = 12;
    head.societeId = 1;
    head.jnl = QStringLiteral("VEN");
    head.number = 2026041;
    head.thirdName = QStringLiteral("Alice Leroy");
    head.thirdAddr = QStringLiteral("Rue Haute 8");
    head.thirdZip = QStringLiteral("4000");
    head.thirdCity = QStringLiteral("Liège");
    head.date = QDateTime(QDate(2026, 11, 20), QTime(9, 5), Qt::UTC);
    // The totals are typed in, not computed, and must agree with the lines: 80 + 2 × 45 = 170, 21%
    // of that is 35.7, and 170 + 35.7 = 205.7 = 96.8 + 108.9.
    head.base1 = 170, head.vatPc1 = 21, head.vatAmt1 = 35.7, head.toPay = 205.7;
    std::vector<DocDetDto> lines(2);
    lines[0].artName = QStringLiteral("Carte 10 cours Pilates"), lines[0].qty = 1, lines[0].unitPrice = 80,
    lines[0].vatPc = 21, lines[0].amount = 80, lines[0].amtVatInc = 96.8;
    lines[1].artName = QStringLiteral("Carte 10 cours boxe"), lines[1].qty = 2, lines[1].unitPrice = 45,
    lines[1].vatPc = 21, lines[1].amount = 90, lines[1].amtVatInc = 108.9;
    SocieteDto studio;
    studio.nom = QStringLiteral("Studio Rose");
    studio.adresse = QStringLiteral("Quai de la Boverie 2");
    studio.codePostal = QStringLiteral("4020");
    studio.localite = QStringLiteral("Liège");
    studio.email = QStringLiteral("contact@studiorose.be");
    studio.numTva = QStringLiteral("BE0123456789");
    QImage logo(128, 128, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before being encoded.
    logo.fill(QColor(0xE9, 0x1E, 0x63));
    QByteArray png;
    // The buffer writes straight into png, which must therefore outlive it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return InvoicePdfBuilder::render(head, lines, InvoiceIssuer{studio, std::nullopt, png});
}

} // namespace

QList<GalleryEntry> pdfGalleryEntries()
{
    return {{QStringLiteral("pdf-preview"), [] {
                 auto *stack = new NavigationStack();
                 stack->show(new Screen(QStringLiteral("Accueil")));
                 // The file name repeats the invoice number set in galleryInvoice(); change both
                 // together.
                 stack->show(new PdfPreviewScreen(galleryInvoice(), QStringLiteral("invoice_2026041.pdf")));
                 return static_cast<QWidget *>(stack);
             }}};
}

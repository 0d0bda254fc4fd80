// The invoice and plan documents at their largest usual sizes: an invoice of
// 1,000 lines (about 30 pages) and a plan of 500 lines, laid out and written
// as PDF. Prints the time of each (best of a few runs), its size, and the
// ratio to the target of 200 ms (goal: at most 1.0). With a folder as
// argument, also writes the documents there, with a one-page and a
// three-page invoice and a short plan, to look at.
#include "pdf/invoice_pdf.h"
#include "pdf/plan_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>

namespace {

constexpr double kTargetMs = 200;

// Leaves the VAT bases, VAT amounts and total alone: benchLines fills them from the lines it
// makes.
DocHeadDto benchHead()
{
    DocHeadDto h;
    h.id = 57;
    h.societeId = 3;
    h.jnl = QStringLiteral("VEN");
    h.number = 2026041;
    h.thirdName = QStringLiteral("Alice Leroy");
    h.thirdAddr = QStringLiteral("Rue Haute 8");
    h.thirdZip = QStringLiteral("4000");
    h.thirdCity = QStringLiteral("Liège");
    h.date = QDateTime(QDate(2026, 11, 20), QTime(9, 5), Qt::UTC);
    return h;
}

// Returns the lines and adds their sums onto `head`, so each document needs a fresh head: a second
// call on the same one would count the earlier lines again.
std::vector<DocDetDto> benchLines(int count, DocHeadDto &head)
{
    const char *names[] = {"Carte 10 cours Pilates", "Séance de yoga", "Carte 5 cours boxe", "Mois illimité",
                           "Coaching individuel (1 h)"};
    const double prices[] = {80, 9.5, 45, 59.9, 35};
    std::vector<DocDetDto> lines;
    for (int i = 0; i < count; ++i) {
        DocDetDto d;
        d.id = i + 1;
        d.artName = QString::fromUtf8(names[i % 5]);
        d.qty = 1 + i % 3;
        d.unitPrice = prices[i % 5];
        // One line in five, the coaching one, is at 6 % and the rest at 21 %, so the invoice
        // carries two VAT rates. The test must match the one below that picks the totals: base2
        // and vatAmt2 for 6 %, base1 and vatAmt1 for 21 %.
        d.vatPc = i % 5 == 4 ? 6 : 21;
        // For i = 4 the quantity is 1 + 4 % 3 = 2 and the price 35, so 70 goes to base2.
        d.amount = *d.qty * *d.unitPrice;
        d.amtVatInc = *d.amount * (1 + *d.vatPc / 100);
        if (i % 5 == 4) {
            head.base2 += *d.amount, head.vatAmt2 += *d.amtVatInc - *d.amount;
        } else {
            head.base1 += *d.amount, head.vatAmt1 += *d.amtVatInc - *d.amount;
        }
        lines.push_back(d);
    }
    head.vatPc1 = 21;
    head.vatPc2 = 6;
    // Taken from the four sums once the loop has completed them, so the total agrees with the
    // lines.
    head.toPay = head.base1 + head.vatAmt1 + head.base2 + head.vatAmt2;
    return lines;
}

InvoiceIssuer benchIssuer()
{
    SocieteDto s;
    s.id = 3;
    s.nom = QStringLiteral("Studio Nord");
    s.adresse = QStringLiteral("Quai de la Boverie 2");
    s.codePostal = QStringLiteral("4020");
    s.localite = QStringLiteral("Liège");
    s.pays = QStringLiteral("Belgique");
    s.email = QStringLiteral("contact@studionord.be");
    s.gsm = QStringLiteral("04 222 33 44");
    s.siteWeb = QStringLiteral("studionord.be");
    s.numTva = QStringLiteral("BE0123456789");
    QImage logo(256, 256, QImage::Format_ARGB32);
    logo.fill(QColor(0xE9, 0x1E, 0x63));
    // The logo is encoded in memory, so the benchmark needs no image file beside it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return {s, std::nullopt, png};
}

// Durations cycle through 0.5, 1.5, 2.5 and 3.5 minutes, and the other fields through cycles of
// their own, so neighbouring rows differ.
std::vector<PlanExerciceDto> benchPlanLines(int count)
{
    const char *names[] = {"Gainage planche", "Squats sautés", "Corde à sauter", "Pompes",
                           "Fentes alternées"};
    std::vector<PlanExerciceDto> lines;
    for (int i = 0; i < count; ++i) {
        PlanExerciceDto l;
        l.titre = QString::fromUtf8(names[i % 5]);
        l.dureeMinutes = 0.5 + i % 4;
        // The empty optional gives both branches one type: even lines have no pause at all, rather
        // than a pause of 0.
        l.pauseMinutes = i % 2 ? 0.5 : std::optional<double>();
        l.repetitions = 1 + i % 10;
        l.series = 1 + i % 3;
        lines.push_back(l);
    }
    return lines;
}

// Best of `runs`, in milliseconds; the last document in `out`.
double timeBest(int runs, const std::function<QByteArray()> &make, QByteArray &out)
{
    // Above any real run, so the first one replaces it. The minimum is kept because other work on
    // the machine can only lengthen a run.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Only `make` and storing its result are timed; callers prepare the data beforehand. Each
        // run replaces the previous document.
        out = make();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// The ratio is the time over the target: 150 ms prints 0.75. It is only printed and does not
// change the exit code.
void report(const char *what, double ms, const QByteArray &bytes)
{
    std::printf("%-28s %8.1f ms  %7.1f KiB  ratio %.2f (target %.0f ms)\n", what, ms, bytes.size() / 1024.0,
                ms / kTargetMs, kTargetMs);
}

// Does nothing without a folder, so callers need not test for one. A file that can't be opened is
// skipped without a message.
void save(const QString &dir, const QString &name, const QByteArray &bytes)
{
    if (dir.isEmpty()) return;
    QFile f(QDir(dir).filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    // Laying out text needs Qt's fonts, which require a QGuiApplication; no widget is used, so a
    // QApplication is not needed.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!dir.isEmpty()) QDir().mkpath(dir);
    const InvoiceIssuer issuer = benchIssuer();

    DocHeadDto head = benchHead();
    // Must come before the timing: this call also fills the totals in `head`, which the lambda
    // below reads by reference.
    const std::vector<DocDetDto> lines = benchLines(1000, head);
    QByteArray invoice;
    const double invoiceMs = timeBest(
        3, [&] { return InvoicePdfBuilder::render(head, lines, issuer); }, invoice);
    report("invoice, 1000 lines", invoiceMs, invoice);
    save(dir, QStringLiteral("invoice-1000.pdf"), invoice);

    PlanDto plan;
    plan.nom = QStringLiteral("Renfo complet");
    plan.societeId = 3;
    const std::vector<PlanExerciceDto> planLines = benchPlanLines(500);
    QByteArray planPdf;
    const double planMs = timeBest(
        3,
        [&] {
            // Uses the same issuer details and logo as the invoice.
            return PlanPdfBuilder::render(plan, planLines, issuer.societe, issuer.picture,
                                          QStringLiteral("Léa Martin"));
        },
        planPdf);
    report("plan, 500 lines", planMs, planPdf);
    save(dir, QStringLiteral("plan-500.pdf"), planPdf);

    // These samples are for viewing only and are not timed, so they are built only when there is a
    // folder to put them in.
    if (!dir.isEmpty()) {
        DocHeadDto small = benchHead();
        save(dir, QStringLiteral("invoice-1page.pdf"),
             InvoicePdfBuilder::render(small, benchLines(6, small), issuer));
        // A new head again, as `small` already holds the totals of its own six lines.
        DocHeadDto three = benchHead();
        save(dir, QStringLiteral("invoice-3pages.pdf"),
             InvoicePdfBuilder::render(three, benchLines(70, three), issuer));
        save(dir, QStringLiteral("plan-short.pdf"),
             PlanPdfBuilder::render(plan, benchPlanLines(12), issuer.societe, issuer.picture,
                                    QStringLiteral("Léa Martin")));
    }
    return 0;
}

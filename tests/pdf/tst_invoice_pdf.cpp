/*
 * These tests check printed invoices and the issuer and customer text behind them. Each test sets
 * up an InvoiceServer with canned answers, builds an invoice head and lines in memory, and runs
 * the builder or the payload loader against it. The PDF tests read the resulting bytes back
 * through ReadPdf and compare page text, whose white space is already folded, and a pixel where
 * the picture should be. The payload test looks at the loaded fields directly and at the requests
 * the server recorded.
 */
#include "pdf/invoice_payload.h"
#include "pdf/invoice_pdf.h"
#include "pdf_reader.h"
#include "test_env.h"

#include <QMap>

namespace {

const QByteArray CoachLea =
    R"({"id":12,"nom":"Martin","prenom":"Léa","email":"lea@studio.be","typeuser":"Coach",
    "gsm":"0470 11 22 33","adresse":"Rue du Parc 4","codePostal":"4000","localite":"Liège"})";
// User 7 is the one InvoiceServer signs in. He has no avatar answer in the map, so a request for
// it gets the 404 default, which is a different case from user 14, whose avatar answers 500.
const QByteArray CoachTom =
    R"({"id":7,"nom":"Dubois","prenom":"Tom","email":"tom@studio.be","typeuser":"Coach"})";
const QByteArray CoachNoAvatar =
    R"({"id":14,"nom":"Noël","prenom":"Max","email":"max@studio.be","typeuser":"Coach"})";
const QByteArray StudioNord =
    R"({"id":3,"nom":"Studio Nord","adresse":"Quai de la Boverie 2","codePostal":"4020",
    "localite":"Liège","email":"contact@studionord.be","gsm":"04 222 33 44","siteWeb":"studionord.be",
    "numTva":"BE0123456789","allowCoachBilling":true})";
// Only a city, no street or postal code: the address line must come out as plain "Namur", without
// a stray comma.
const QByteArray StudioSud = R"({"id":5,"nom":"Studio Sud","localite":"Namur","allowCoachBilling":false})";

// The studio's server: two companies with logos, coaches with and without avatar.
struct InvoiceServer
{
    TestEnv env;
    // Keys are the method, a space and the exact request target. Whatever is not listed gets a
    // 404, as company 9 and the logo of company 5 do, while the two 500 entries stand for a server
    // that fails.
    QMap<QByteArray, FakeResponse> answers{
        {"GET /users/12", FakeResponse::json(200, CoachLea)},
        {"GET /users/12/avatar", FakeResponse::raw(200, "image/png", pngBytes(Qt::red))},
        {"GET /users/7", FakeResponse::json(200, CoachTom)},
        {"GET /users/13", FakeResponse::json(500, "{}")},
        {"GET /users/14", FakeResponse::json(200, CoachNoAvatar)},
        {"GET /users/14/avatar", FakeResponse::json(500, "{}")},
        {"GET /societes/3", FakeResponse::json(200, StudioNord)},
        {"GET /societes/3/logo", FakeResponse::raw(200, "image/png", pngBytes(Qt::blue))},
        {"GET /societes/5", FakeResponse::json(200, StudioSud)},
    };

    explicit InvoiceServer(const QString &role = QStringLiteral("Admin"))
    {
        // The user id is 7 whatever the role, so between an "Admin" and a "Coach" run only the
        // role differs.
        env.signIn(7, role);
        // The handler captures this and looks in the map at each request, so the object must stay
        // where it was built for as long as the server may answer.
        env.server->setHandler([this](const RecordedRequest &r) {
            return answers.value(r.method + ' ' + r.target, FakeResponse::json(404, "{}"));
        });
    }
};

// One VAT slot is filled: 100 at 21 % gives 21 of VAT and 121 to pay. Slots 2 and 3 keep their
// defaults.
DocHeadDto invoiceHead(int societeId = 3)
{
    DocHeadDto h;
    h.id = 57;
    h.societeId = societeId;
    h.jnl = QStringLiteral("VEN");
    h.number = 2026041;
    h.thirdName = QStringLiteral("Alice Leroy");
    h.thirdAddr = QStringLiteral("Rue Haute 8");
    h.thirdZip = QStringLiteral("4000");
    h.thirdCity = QStringLiteral("Liège");
    // Half an hour before midnight UTC: in a zone one hour ahead this is already 6 March, so the
    // expected "2025-03-05" fails if the date is printed in local time there.
    h.date = QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC);
    h.base1 = 100;
    h.vatPc1 = 21;
    h.vatAmt1 = 21;
    h.toPay = 121;
    return h;
}

// Each line is 10 without VAT and 12.10 with it. The head's totals are not adapted to them: 70
// lines add up to 847.00, yet the long invoice must still print the head's 121.00.
std::vector<DocDetDto> invoiceLines(int count)
{
    std::vector<DocDetDto> lines;
    for (int i = 1; i <= count; ++i) {
        DocDetDto d;
        d.id = i;
        d.artName = QStringLiteral("Article %1").arg(i);
        d.qty = 1;
        d.unitPrice = 10;
        d.vatPc = 21;
        d.amount = 10;
        d.amtVatInc = 12.1;
        lines.push_back(d);
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a twin ending in _data runs once per row
// of that twin, and QFETCH reads the columns by name, so names and types must match on both sides.
class TestInvoicePdf : public QObject
{
    Q_OBJECT
private slots:
    void onePageInvoice()
    {
        InvoiceServer s;
        DocDetDto bare;
        bare.id = 2; // nothing but an id: empty cells, a quantity of 0
        std::vector<DocDetDto> lines = invoiceLines(1);
        lines.push_back(bare);
        InvoicePdfBuilder builder;
        const ReadPdf pdf(run(builder.build(invoiceHead(), lines)));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        // A4 in points, 595.28 by 841.89, rounded to whole numbers.
        QCOMPARE(pdf.document->pagePointSize(0).toSize(), QSize(595, 842));
        const QString t = pdf.text(0);
        // The parts follow the order in which the text is read from the page. "12.10 2 0 Résumé
        // TVA" is the last cell of row 1, then the bare line's number and its quantity of 0, then
        // directly the title of the VAT summary, which proves that its other cells are empty.
        for (const char *part :
             {"Journal: VEN", "Facture #2026041", "Date: 2025-03-05", "# Article Qté PU (HT) TVA % HT TTC",
              "1 Article 1 1 10.00 21.00 10.00 12.10", "12.10 2 0 Résumé TVA",
              "Base HT (€) TVA % Montant TVA (€) Total TTC (€)", "100.00 21.00 21.00 121.00",
              "Total à payer: 121.00 €", "Client Alice Leroy Rue Haute 8 4000 Liège", "Page 1/1"})
            QVERIFY2(t.contains(QString::fromUtf8(part)), qPrintable(part + QStringLiteral(" in: ") + t));
        // The footer: the company's details without its web address.
        QVERIFY2(t.contains(QStringLiteral(
                     "Studio Nord · Quai de la Boverie 2, 4020 Liège · Email: contact@studionord.be · "
                     "GSM: 04 222 33 44 · TVA: BE0123456789")),
                 qPrintable(t));
        // The page has a single header, which shows the web address, so a second hit would mean
        // the footer prints it too.
        QCOMPARE(t.count(QStringLiteral("Web: studionord.be")), 1);
    }

    void longInvoiceRepeatsHeaderAndFooter()
    {
        InvoiceServer s;
        InvoicePdfBuilder builder;
        const ReadPdf pdf(run(builder.build(invoiceHead(), invoiceLines(70))));
        // 70 lines give a first, a middle and a last page, so the loop also covers a page that
        // neither starts nor ends the table.
        QCOMPARE(pdf.pages(), 3);
        for (int p = 0; p < 3; ++p) {
            const QString t = pdf.text(p);
            QVERIFY2(t.contains(QStringLiteral("Page %1/3").arg(p + 1)), qPrintable(t));
            QVERIFY2(t.contains(QStringLiteral("Client Alice Leroy")), qPrintable(t));
            QVERIFY2(t.contains(QStringLiteral("Société Studio Nord")), qPrintable(t));
            QVERIFY2(t.contains(QStringLiteral("Studio Nord · Quai de la Boverie 2")), qPrintable(t));
            // The lines table goes on under its own header row.
            QVERIFY2(t.contains(QStringLiteral("# Article Qté")), qPrintable(t));
        }
        // The spaces around the text matter: without the last one, "Article 1" would also match
        // "Article 10".
        QVERIFY(pdf.text(0).contains(QStringLiteral(" 1 Article 1 ")));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Article 70 ")));
        QVERIFY(pdf.text(2).contains(QStringLiteral("Total à payer: 121.00 €")));
        // Every line once, in order.
        const QString all = pdf.allText();
        int at = 0;
        for (int i = 1; i <= 70; ++i) {
            const int next = all.indexOf(QStringLiteral("%1 Article %1 ").arg(i), at);
            QVERIFY2(next > at, qPrintable(QString::number(i)));
            at = next;
        }
    }

    void vatSummary_data()
    {
        QTest::addColumn<QList<double>>("vat"); // base, rate, VAT of slots 1 to 3
        QTest::addColumn<QString>("rows");
        // Slot 2 has a rate of 6 but neither base nor VAT, so a rate alone does not earn a row.
        // The fourth figure of a row is base plus VAT: 50 + 3 = 53.
        QTest::newRow("slot 2 at 0: rows 1 and 3") << QList<double>{100, 21, 21, 0, 6, 0, 50, 6, 3}
                                                   << "100.00 21.00 21.00 121.00 50.00 6.00 3.00 53.00";
        // The single fallback row shows a rate of 0.00, not the 21 or 6 left in the empty slots.
        QTest::newRow("all at 0: one row of 0.00")
            << QList<double>{0, 21, 0, 0, 6, 0, 0, 0, 0} << "0.00 0.00 0.00 0.00";
        QTest::newRow("a slot with VAT alone is kept")
            << QList<double>{0, 0, 0, 0, 12, 1.5, 0, 0, 0} << "0.00 12.00 1.50 1.50";
        QTest::newRow("amounts are rounded to two decimals")
            << QList<double>{1234.567, 21, 259.259, 0, 0, 0, 0, 0, 0} << "1234.57 21.00 259.26 1493.83";
    }
    void vatSummary()
    {
        QFETCH(QList<double>, vat);
        QFETCH(QString, rows);
        InvoiceServer s;
        DocHeadDto h = invoiceHead();
        h.base1 = vat[0], h.vatPc1 = vat[1], h.vatAmt1 = vat[2];
        h.base2 = vat[3], h.vatPc2 = vat[4], h.vatAmt2 = vat[5];
        h.base3 = vat[6], h.vatPc3 = vat[7], h.vatAmt3 = vat[8];
        InvoicePdfBuilder builder;
        const QString t = ReadPdf(run(builder.build(h, {}))).text(0);
        // Cuts out what lies between the last column title and the amount to pay, so the
        // comparison is exact and an extra row fails as well.
        const QString summary =
            t.section(QStringLiteral("Total TTC (€) "), 1).section(QStringLiteral(" Total à payer"), 0, 0);
        QCOMPARE(summary, rows);
    }

    void issuer_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("kind");
        // In the three id columns after the role and kind, 0 in this one or the next leaves the
        // head's field unset.
        QTest::addColumn<int>("facturantId");
        QTest::addColumn<int>("issuerUserId"); // with issuerIsCoach
        QTest::addColumn<int>("societeId");
        QTest::addColumn<QString>("header"); // how the page starts
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QColor>("picture");
        // "Studio Nord" must be absent from the whole page, so the footer may not name the company
        // either when a coach bills.
        QTest::newRow("coach named in any case")
            << "Admin"
            << "Coach" << 12 << 0 << 3 << "Coach Léa Martin Rue du Parc 4, 4000 Liège Email: lea@studio.be"
            << "Studio Nord" << QColor(Qt::red);
        QTest::newRow("societe without id: the invoice's company")
            << "Admin"
            << "societe" << 0 << 0 << 3 << "Société Studio Nord Quai de la Boverie 2, 4020 Liège"
            << "Léa" << QColor(Qt::blue);
        QTest::newRow("societe with id") << "Admin"
                                         << "SOCIETE" << 5 << 0 << 3 << "Société Studio Sud Namur"
                                         << "Studio Nord" << QColor();
        // Tom's avatar answers 404: he stays the issuer and the company's blue logo takes the
        // picture's place.
        QTest::newRow("coach signed in, company lets coaches bill")
            << "Coach"
            << "" << 0 << 0 << 3 << "Coach Tom Dubois Email: tom@studio.be"
            << "Société" << QColor(Qt::blue);
        QTest::newRow("admin signed in: the company") << "Admin"
                                                      << "" << 0 << 0 << 3 << "Société Studio Nord"
                                                      << "Tom" << QColor(Qt::blue);
        // Company 5 bills and has allowCoachBilling false, while the invoice's own company 3 has
        // it true. The signed-in coach must not replace company 5.
        QTest::newRow("coach signed in, company does not let")
            << "Coach"
            << "societe" << 5 << 0 << 3 << "Société Studio Sud"
            << "Tom" << QColor();
        QTest::newRow("issuer flagged coach") << "Admin"
                                              << "coach" << 0 << 12 << 3 << "Coach Léa Martin"
                                              << "Société" << QColor(Qt::red);
        QTest::newRow("unreadable coach: the company") << "Admin"
                                                       << "coach" << 13 << 0 << 3 << "Société Studio Nord"
                                                       << "Coach " << QColor(Qt::blue);
        // A 500 on the avatar counts differently from a 404: the coach is given up altogether and
        // the company is printed instead.
        QTest::newRow("avatar that fails drops the coach, keeps the logo")
            << "Admin"
            << "coach" << 14 << 0 << 3 << "Société Studio Nord"
            << "Max" << QColor(Qt::blue);
        // Company 9 answers 404, so the heading "Société" stands without details and the customer
        // block follows at once.
        QTest::newRow("nothing readable") << "Admin"
                                          << "" << 0 << 0 << 9 << "Société Client Alice Leroy"
                                          << "Email:" << QColor();
    }
    void issuer()
    {
        QFETCH(QString, role);
        QFETCH(QString, kind);
        QFETCH(int, facturantId);
        QFETCH(int, issuerUserId);
        QFETCH(int, societeId);
        QFETCH(QString, header);
        QFETCH(QString, absent);
        QFETCH(QColor, picture);
        InvoiceServer s(role);
        DocHeadDto h = invoiceHead(societeId);
        if (!kind.isEmpty()) h.facturantType = kind;
        if (facturantId) h.facturantId = facturantId;
        if (issuerUserId) h.issuerIsCoach = true, h.issuerUserId = issuerUserId;
        InvoicePdfBuilder builder;
        const ReadPdf pdf(run(builder.build(h, invoiceLines(1))));
        QVERIFY(pdf.ok());
        const QString t = pdf.text(0);
        QVERIFY2(t.startsWith(header), qPrintable(t));
        QVERIFY2(!t.contains(absent), qPrintable(t));
        // The picture sits in its 64-point box at the top left corner.
        const QString drawn = pdf.image(0).pixelColor(56, 56).name();
        // An invalid colour means that no picture is expected. Red and blue are the only picture
        // colours the server hands out, so ruling out both is enough.
        if (picture.isValid())
            QVERIFY2(pdf.showsColour(0, 56, 56, picture), qPrintable(drawn));
        else
            QVERIFY2(!pdf.showsColour(0, 56, 56, Qt::red) && !pdf.showsColour(0, 56, 56, Qt::blue),
                     qPrintable(drawn));
    }

    void payloadLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("societeId");
        QTest::addColumn<QStringList>("issuer");
        QTest::newRow("coach") << "coach" << 3
                               << QStringList{"Léa Martin", "Rue du Parc 4, 4000 Liège",
                                              "Email: lea@studio.be", "GSM: 0470 11 22 33"};
        QTest::newRow("company, web address included") << "" << 3
                                                       << QStringList{"Studio Nord",
                                                                      "Quai de la Boverie 2, 4020 Liège",
                                                                      "Email: contact@studionord.be",
                                                                      "GSM: 04 222 33 44",
                                                                      "Web: studionord.be",
                                                                      "TVA: BE0123456789"};
        QTest::newRow("neither: the issuer's name") << "" << 9 << QStringList{"Jean Caisse"};
    }
    void payloadLines()
    {
        QFETCH(QString, kind);
        QFETCH(int, societeId);
        QFETCH(QStringList, issuer);
        // A coach signed in whose company lets coaches bill: the payload does not use him.
        InvoiceServer s(QStringLiteral("Coach"));
        InvoiceDetail invoice{invoiceHead(societeId), invoiceLines(2)};
        // Id 12 goes with the "coach" row only. The other rows leave the issuer's type and id
        // unset.
        if (!kind.isEmpty()) invoice.head.facturantType = kind, invoice.head.facturantId = 12;
        invoice.head.issuerName = QStringLiteral("Jean Caisse");
        // An empty street and an unset city must both vanish: the postal code then stands alone as
        // "4000", with no blank line before it.
        invoice.head.thirdAddr = QString();
        invoice.head.thirdCity = std::nullopt;
        invoice.head.thirdCount = QStringLiteral("Belgique");
        const InvoicePayload payload = run(loadInvoicePayload(invoice));
        QCOMPARE(payload.issuerLines(), issuer);
        QCOMPARE(payload.customerLines(), (QStringList{"Alice Leroy", "4000", "Belgique"}));
        QCOMPARE(payload.lines.size(), size_t(2));
        // No pictures for the payload.
        for (const RecordedRequest &r : s.env.server->requests())
            QVERIFY2(!r.target.endsWith("/avatar") && !r.target.endsWith("/logo"), r.target.constData());
    }
};

// Supplies main() and the application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestInvoicePdf)
#include "tst_invoice_pdf.moc"

// The pricing of an invoice from what its lines cost VAT included: the base taken out
// of each amount, the VAT slots, the total, and the cents each of them rounds to.
#include "billing/invoice_pricing.h"

#include <QTest>

using namespace kelumo::billing;

// QTest::addColumn and QFETCH carry their values through QMetaType, so the struct and both vector
// types are registered here, at global scope as the macro requires.
Q_DECLARE_METATYPE(LineCharge)
Q_DECLARE_METATYPE(std::vector<LineCharge>)
Q_DECLARE_METATYPE(std::vector<VatSlot>)

namespace {

LineCharge paid(qint64 cents, double rate, qint64 quantity = 1)
{
    return LineCharge{quantity, cents, rate};
}

// Turns the slots into one text, such as "21 %: 10000 + 2100", so that a single QCOMPARE checks
// their number, order and cents and prints both sides when they differ.
QString describe(const std::vector<VatSlot> &list)
{
    QStringList parts;
    for (const VatSlot &s : list)
        parts << QStringLiteral("%1 %: %2 + %3").arg(s.rate).arg(s.baseCents).arg(s.vatCents);
    return parts.join(QStringLiteral("; "));
}

} // namespace

class TestInvoicePricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotsAndTotal_data()
    {
        QTest::addColumn<std::vector<LineCharge>>("lines");
        QTest::addColumn<std::vector<VatSlot>>("vatSlots");
        QTest::addColumn<qint64>("total");

        QTest::newRow("121.00 at 21 %: 100.00 + 21.00")
            << std::vector{paid(12100, 21)} << std::vector{VatSlot{21, 10000, 2100}} << qint64(12100);
        // 8000 / 1.21 = 6611.57, so the base is 6612 and the VAT is what remains, 1388. Taking 21
        // % of 6612 instead would give 1389 and a total one cent too high.
        QTest::newRow("base rounded to the cent: 80.00 at 21 %")
            << std::vector{paid(8000, 21)} << std::vector{VatSlot{21, 6612, 1388}} << qint64(8000);
        QTest::newRow("base rounded down: 10.00 at 6 %")
            << std::vector{paid(1000, 6)} << std::vector{VatSlot{6, 943, 57}} << qint64(1000);
        // Each line is rounded on its own, then the slot adds the rounded lines.
        QTest::newRow("several lines on one slot") << std::vector{paid(8000, 21), paid(16000, 21, 2)}
                                                   << std::vector{VatSlot{21, 19835, 4165}} << qint64(24000);
        QTest::newRow("rate 0: a slot with its base and no VAT")
            << std::vector{paid(5000, 0), paid(2500, 0)} << std::vector{VatSlot{0, 7500, 0}} << qint64(7500);
        // The lines come in as 21 then 0, but the slots come out by rising rate.
        QTest::newRow("rate 0 beside 21 %: its own slot, first")
            << std::vector{paid(12100, 21), paid(5000, 0)}
            << std::vector{VatSlot{0, 5000, 0}, VatSlot{21, 10000, 2100}} << qint64(17100);
        QTest::newRow("three rates, lowest first")
            << std::vector{paid(12100, 21), paid(10600, 6), paid(11200, 12)}
            << std::vector{VatSlot{6, 10000, 600}, VatSlot{12, 10000, 1200}, VatSlot{21, 10000, 2100}}
            << qint64(33900);
        // A line that cost nothing still opens the slot of its rate.
        QTest::newRow("nothing paid")
            << std::vector{paid(0, 21)} << std::vector{VatSlot{21, 0, 0}} << qint64(0);
        // An invoice without lines is priced, not refused: no slots and a total of 0.
        QTest::newRow("no lines") << std::vector<LineCharge>{} << std::vector<VatSlot>{} << qint64(0);
    }

    void slotsAndTotal()
    {
        QFETCH(std::vector<LineCharge>, lines);
        QFETCH(std::vector<VatSlot>, vatSlots);
        QFETCH(qint64, total);
        // The result can be empty (see fourRatesAreRefused), so it is verified before it is read;
        // a failed QVERIFY leaves the function.
        const auto pricing = priceInvoice(lines);
        QVERIFY(pricing);
        QCOMPARE(describe(pricing->vatSlots), describe(vatSlots));
        QCOMPARE(pricing->totalCents, total);
        // The slots account for every cent to pay.
        qint64 sum = 0;
        for (const VatSlot &s : pricing->vatSlots)
            sum += s.baseCents + s.vatCents;
        QCOMPARE(sum, total);
    }

    void lines_data()
    {
        QTest::addColumn<LineCharge>("line");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("vat");
        QTest::addColumn<qint64>("unitPrice");

        QTest::newRow("one unit") << paid(12100, 21) << qint64(10000) << qint64(2100) << qint64(10000);
        // 16000 / 1.21 gives a base of 13223, and half of that, 6611.5, becomes 6612. Twice the
        // unit price is then 13224, so the base cannot be worked back from it.
        QTest::newRow("two cards: the unit price rounds half up")
            << paid(16000, 21, 2) << qint64(13223) << qint64(2777) << qint64(6612);
        QTest::newRow("three units, a third of a cent dropped")
            << paid(10000, 0, 3) << qint64(10000) << qint64(0) << qint64(3333);
        // Pricing it as one unit avoids a division by zero, while the priced line still reports
        // quantity 0.
        QTest::newRow("quantity 0 priced as one unit")
            << paid(12100, 21, 0) << qint64(10000) << qint64(2100) << qint64(10000);
    }

    // The line under test goes second, behind one at 6 %. The row at rate 0 would move to the
    // front if lines were sorted by rate as the slots are.
    void lines()
    {
        QFETCH(LineCharge, line);
        QFETCH(qint64, base);
        QFETCH(qint64, vat);
        QFETCH(qint64, unitPrice);
        const auto pricing = priceInvoice({paid(100, 6), line});
        QVERIFY(pricing);
        QCOMPARE(pricing->lines.size(), std::size_t(2));
        const PricedLine &priced = pricing->lines[1]; // the lines keep their order
        QCOMPARE(priced.quantity, line.quantity);
        QCOMPARE(priced.vatRate, line.vatRate);
        QCOMPARE(priced.paidCents, line.paidCents);
        QCOMPARE(priced.baseCents, base);
        QCOMPARE(priced.vatCents(), vat);
        QCOMPARE(priced.unitPriceCents, unitPrice);
    }

    // The limit is three different rates, not three lines: the second invoice also has four lines,
    // but two of them share 12 %.
    void fourRatesAreRefused()
    {
        QVERIFY(!priceInvoice({paid(100, 0), paid(100, 6), paid(100, 12), paid(100, 21)}));
        QVERIFY(priceInvoice({paid(100, 0), paid(100, 6), paid(100, 12), paid(100, 12)}));
    }

    void cents_data()
    {
        QTest::addColumn<double>("euros");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("whole") << 80.0 << qint64(8000);
        QTest::newRow("two decimals") << 66.12 << qint64(6612);
        // 0.125 is exact in binary, so this really is 12.5 cents and tests the tie itself.
        QTest::newRow("half a cent rounds up") << 0.125 << qint64(13);
        QTest::newRow("below half a cent rounds down") << 19.994 << qint64(1999);
        // Adding a half and rounding down would give -12 here.
        QTest::newRow("negative half rounds away from zero") << -0.125 << qint64(-13);
    }

    // The way back starts from the rounded cents, so the row 0.125 checks that 13 becomes euros
    // and then 13 again.
    void cents()
    {
        QFETCH(double, euros);
        QFETCH(qint64, cents);
        QCOMPARE(toCents(euros), cents);
        QCOMPARE(toCents(toEuros(cents)), cents);
    }
};

QTEST_APPLESS_MAIN(TestInvoicePricing)
#include "tst_invoice_pricing.moc"

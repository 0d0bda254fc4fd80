/*
 * Prices an invoice line by line in whole cents, then adds the rounded lines into one slot per VAT
 * rate and a total, so no sum is rounded a second time.
 */
#include "billing/invoice_pricing.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kelumo::billing {

qint64 toCents(double euros)
{
    return qint64(std::llround(euros * 100.0));
}

double toEuros(qint64 cents)
{
    return double(cents) / 100.0;
}

namespace {

PricedLine priced(const LineCharge &charge)
{
    PricedLine line;
    line.quantity = charge.quantity;
    line.vatRate = charge.vatRate;
    line.paidCents = charge.paidCents;
    // 1000 cents paid at 20 % give a base of 833 and, by subtraction, 167 of VAT; for 3 units the
    // unit price is 278, so price times quantity can miss the base.
    line.baseCents = qint64(std::llround(double(charge.paidCents) / (1.0 + charge.vatRate / 100.0)));
    line.unitPriceCents =
        qint64(std::llround(double(line.baseCents) / double(std::max<qint64>(1, charge.quantity))));
    return line;
}

} // namespace

std::optional<InvoicePricing> priceInvoice(const std::vector<LineCharge> &lines)
{
    InvoicePricing out;
    std::map<double, VatSlot> byRate; // by rate, lowest first
    for (const LineCharge &charge : lines) {
        const PricedLine line = priced(charge);
        // A rate met for the first time starts from a zeroed slot.
        VatSlot &slot = byRate[line.vatRate];
        slot.rate = line.vatRate;
        slot.baseCents += line.baseCents;
        slot.vatCents += line.vatCents();
        out.totalCents += line.paidCents;
        out.lines.push_back(line);
    }
    if (byRate.size() > kMaxVatSlots) return std::nullopt;
    for (const auto &[rate, slot] : byRate)
        out.vatSlots.push_back(slot);
    return out;
}

} // namespace kelumo::billing

#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

namespace kelumo::billing {

// The prices of an invoice: its lines, its VAT slots and what is to pay. Amounts are
// worked out in cents, so that the slots and the total add up exactly to the lines.
//
// Member prices include VAT: each line gives what was paid and its VAT rate, and the
// line's base is taken out of that amount. The server stores invoices by these rules;
// screens and PDFs that show an invoice work them out the same way.

// What one line bills.
struct LineCharge
{
    qint64 quantity = 1;  // units billed; below 1 counts as 1
    qint64 paidCents = 0; // the line's amount, VAT included
    double vatRate = 0;   // percent, from 0 to 100
};

// One line as invoiced.
struct PricedLine
{
    qint64 quantity = 1;
    double vatRate = 0;
    qint64 paidCents = 0;      // as given
    qint64 baseCents = 0;      // paid / (1 + rate / 100), to the nearest cent
    qint64 unitPriceCents = 0; // base / quantity, to the nearest cent
    qint64 vatCents() const { return paidCents - baseCents; }
};

// The lines of one VAT rate, added up. A rate of 0 has a slot like any other: its base
// counts, its VAT is 0.
struct VatSlot
{
    double rate = 0;
    qint64 baseCents = 0;
    qint64 vatCents = 0;
};

// An invoice holds at most this many VAT rates (BASE1..3, VATAMT1..3, VATPC1..3).
inline constexpr std::size_t kMaxVatSlots = 3;

struct InvoicePricing
{
    std::vector<PricedLine> lines; // in the order given
    std::vector<VatSlot> vatSlots; // one per distinct rate, lowest rate first
    qint64 totalCents = 0;         // to pay: the sum of the amounts paid
};

// The invoice of these lines; nullopt when they use more than kMaxVatSlots rates.
std::optional<InvoicePricing> priceInvoice(const std::vector<LineCharge> &lines);

// Euros to the nearest cent (halves away from zero), and back.
qint64 toCents(double euros);
double toEuros(qint64 cents);

} // namespace kelumo::billing

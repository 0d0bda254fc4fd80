/*
 * Sums movements per course type; a type's sum starts at 0, so quantities of 10 and 5 give 15.
 */
#include "view/billing/credit_balances.h"

CreditBalances creditBalances(const std::vector<DecompteDto> &movements)
{
    CreditBalances out;
    for (const DecompteDto &d : movements)
        if (d.typeCoursId) out[*d.typeCoursId] += d.quantite;
    return out;
}

qint64 balanceOf(const CreditBalances &balances, int typeCoursId)
{
    const auto it = balances.find(typeCoursId);
    return it == balances.end() ? 0 : it->second;
}

#pragma once

#include "services/decomptes_service.h"

#include <map>
#include <vector>

// A member's credits per course type id: the sum of "quantite" over his
// movements of that type. Movements without a course type count nowhere.
using CreditBalances = std::map<int, qint64>;

CreditBalances creditBalances(const std::vector<DecompteDto> &movements);
// The balance of one course type, 0 without any movement of it.
qint64 balanceOf(const CreditBalances &balances, int typeCoursId);

#pragma once

#include "services/societes_service.h"
#include "widgets/choice_list.h"

#include <vector>

// A company as every choice shows it: name (id:N), "(id:null)" without id.
QString societeLabel(const SocieteDto &societe);

// The companies as a choice list offers them: name (id:N), valued by id.
// Companies without id are left out.
QList<Choice> societeChoices(const std::vector<SocieteDto> &list);

#pragma once

// The old place of the company labels: the kit holds no records now. Kept for
// the form screens that still include it; include view/societe_choices.h.
#include "view/societe_choices.h"

#pragma once

#include "services/colors.h"

#include <QPalette>
#include <QString>

// The look of the whole window for a colour scheme: a palette for the widgets
// that paint themselves, a style sheet for the rest.
QPalette paletteFor(const ColorScheme &scheme);
QString styleSheetFor(const ColorScheme &scheme);

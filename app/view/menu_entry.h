#pragma once

#include "widgets/icons.h"

#include <QString>
#include <functional>

class Screen;

// One entry of a module menu. An entry without action leads to a screen that
// is not available yet: it is shown, but disabled.
struct MenuEntry
{
    QString label;
    Icon icon;
    std::function<void(Screen *from)> action;
};

#pragma once

#include "services/session.h"
#include "view/menu_entry.h"

#include <QString>
#include <vector>

class Screen;

// One module tile of a dashboard and the entries of its sub-menu.
struct ModuleMenu
{
    QString title;
    QString subtitle;
    Icon icon;
    std::vector<MenuEntry> entries;
};

// The modules of a role; none for Role::None.
std::vector<ModuleMenu> modulesForRole(Role role);

// Pushes the sub-menu of a module on top of `from`.
void openModule(Screen *from, const ModuleMenu &module);

#pragma once

#include "view/menu_entry.h"

#include <QString>
#include <vector>

class Screen;

// One module tile of a dashboard and the entries of its sub-menu.
struct ModuleMenu
{
    QString title;
    QString subtitle;
    QString icon;
    std::vector<MenuEntry> entries;
};

// The modules of a role ("SuperAdmin", "Admin", "Coach", "Client").
std::vector<ModuleMenu> modulesForRole(const QString &role);

// Pushes the sub-menu of a module on top of `from`.
void openModule(Screen *from, const ModuleMenu &module);

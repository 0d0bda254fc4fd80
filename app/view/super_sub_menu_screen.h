#pragma once

#include "view/menu_entry.h"
#include "widgets/screen.h"

#include <vector>

// The entries of one module, as large cards.
class SuperSubMenuScreen : public Screen
{
    Q_OBJECT
public:
    SuperSubMenuScreen(const QString &title, Icon icon, std::vector<MenuEntry> entries,
                       QWidget *parent = nullptr);

private:
    std::vector<MenuEntry> entries_;
};

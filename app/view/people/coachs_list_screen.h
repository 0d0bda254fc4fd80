#pragma once

#include "view/people/accounts_list_screen.h"
#include "view/societe_scope.h"

// The coaches of one of the user's companies (of every company when the user
// has none): searched by name and e-mail, edited, removed and added.
class CoachsListScreen : public AccountsListScreen
{
    Q_OBJECT
public:
    explicit CoachsListScreen(QWidget *parent = nullptr);

private:
    Screen *form(std::optional<UserDto> coach) override;
    QCoro::Task<std::vector<UserDto>> load();

    SocieteScope scope_{this, {}};
};

#pragma once

#include "view/people/accounts_list_screen.h"

// Every account of the platform, whatever its role: searched by name, e-mail
// and role, edited, removed and added.
class UsersListScreen : public AccountsListScreen
{
    Q_OBJECT
public:
    explicit UsersListScreen(QWidget *parent = nullptr);

private:
    Screen *form(std::optional<UserDto> user) override;
};

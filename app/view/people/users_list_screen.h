#pragma once

#include "services/users_service.h"
#include "widgets/list_screen.h"

// Every account of the platform, whatever its role: searched by name, e-mail
// and role, edited, removed and added.
class UsersListScreen : public ListScreen<UserDto>
{
    Q_OBJECT
public:
    explicit UsersListScreen(QWidget *parent = nullptr);

private:
    // Opens the form (empty for a new user) and reloads once it closes, saved or not.
    QCoro::Task<> openForm(std::optional<UserDto> user);
    QCoro::Task<> confirmRemove(UserDto user);
};

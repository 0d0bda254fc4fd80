#pragma once

#include "services/users_service.h"
#include "view/societe_scope.h"
#include "widgets/list_screen.h"

// The coaches of one of the user's companies (of every company when the user
// has none): searched by name and e-mail, edited, removed and added.
class CoachsListScreen : public ListScreen<UserDto>
{
    Q_OBJECT
public:
    explicit CoachsListScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<std::vector<UserDto>> load();
    // Opens the form (empty for a new coach) and reloads once it closes, saved or not.
    QCoro::Task<> openForm(std::optional<UserDto> coach);
    QCoro::Task<> confirmRemove(UserDto coach);

    SocieteScope scope_{this, {}};
};

#pragma once

#include "services/users_service.h"
#include "widgets/list_screen.h"

class QAction;

// The coaches of one of the user's companies (of every company when the user
// has none): searched by name and e-mail, edited, removed and added.
class CoachsListScreen : public ListScreen<UserDto>
{
    Q_OBJECT
public:
    explicit CoachsListScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<> open();
    QCoro::Task<std::vector<UserDto>> load();
    // Opens the form (empty for a new coach) and reloads once it closes, saved or not.
    QCoro::Task<> openForm(std::optional<UserDto> coach);
    void confirmRemove(const UserDto &coach);
};

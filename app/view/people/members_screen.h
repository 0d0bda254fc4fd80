#pragma once

#include "services/users_service.h"
#include "view/societe_scope.h"
#include "widgets/list_screen.h"

class BusyIndicator;
class QLineEdit;
class QPushButton;

// The members of one of the user's companies: linked by e-mail, unlinked,
// searched by e-mail, name or role, and opened in the member form.
class MembersScreen : public ListScreen<UserDto>
{
    Q_OBJECT
public:
    explicit MembersScreen(QWidget *parent = nullptr);

    // "nom", then a space and "prenom" when there is a first name.
    static QString displayName(const UserDto &user);

    QCoro::Task<> linkByEmail();

private:
    QCoro::Task<std::vector<UserDto>> load();
    QCoro::Task<> edit(UserDto member);
    QCoro::Task<> add();
    QCoro::Task<> unlink(UserDto member);
    QCoro::Task<> purchaseCredits(UserDto member);
    QCoro::Task<> history(UserDto member);
    void setAdding(bool adding);

    // The company shows as text when there is nothing to choose: the row
    // holds the e-mail field anyway.
    SocieteScope scope_{this, {.single = SocieteScope::Single::Text}};
    QLineEdit *email_;
    QPushButton *link_;
    BusyIndicator *linking_;
    QAction *add_;
    bool adding_ = false;
    // Read with the first load: who may sell credits.
    std::optional<Session> session_;
};

#pragma once

#include "services/session.h"
#include "services/users_service.h"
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
    QCoro::Task<> open();
    QCoro::Task<std::vector<UserDto>> load();
    QCoro::Task<> edit(UserDto member);
    QCoro::Task<> add();
    void unlink(const UserDto &member);
    void setAdding(bool adding);

    Session session_;
    QLineEdit *email_;
    QPushButton *link_;
    BusyIndicator *linking_;
    QAction *add_;
    bool adding_ = false;
};

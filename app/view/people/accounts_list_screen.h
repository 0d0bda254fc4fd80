#pragma once

#include "services/users_service.h"
#include "widgets/list_screen.h"

// What the lists of accounts (coaches, every user) share: the Prénom, Nom and
// Email columns, "Modifier" and a title button opening the screen's form,
// "Supprimer" removing the account once confirmed. The list reloads whenever
// the form closes, saved or not.
class AccountsListScreen : public ListScreen<UserDto>
{
    Q_OBJECT
protected:
    struct Texts
    {
        QString title;      // "Coachs"
        QString name;       // objectName and prefix of the widgets' names
        QString searchHint; // "Recherche (prénom/nom/email)"
        QString empty;      // "Aucun coach"
        QString add;        // the title button's text, "Nouveau coach"
        QString removed;    // the notice once removed, "Coach supprimé"
    };
    AccountsListScreen(const Texts &texts, QWidget *parent);

    // The form of an account, empty for a new one.
    virtual Screen *form(std::optional<UserDto> account) = 0;
    QCoro::Task<> openForm(std::optional<UserDto> account);

private:
    QCoro::Task<> confirmRemove(UserDto account);

    QString removed_;
};

#include "view/people/users_list_screen.h"

#include "view/people/user_form_screen.h"

namespace {

// "Prénom Nom", as people search for someone.
QString fullName(const UserDto &u)
{
    // Trimming removes the joining space when a part is missing: no first name and "Dupont" give
    // "Dupont", not " Dupont".
    return (u.prenom.value_or(QString()) + u' ' + u.nom).trimmed();
}

} // namespace

UsersListScreen::UsersListScreen(QWidget *parent)
    : AccountsListScreen({.title = QStringLiteral("Utilisateurs"),
                          .name = QStringLiteral("users"),
                          .searchHint = QStringLiteral("Recherche (nom/prénom/email)"),
                          .empty = QStringLiteral("Aucun utilisateur"),
                          .add = QStringLiteral("Nouvel utilisateur"),
                          .removed = QStringLiteral("Utilisateur supprimé")},
                         parent)
{
    addColumn(
        QStringLiteral("Rôle"), [](const UserDto &u) { return u.typeuser; }, SortKey::LowerCase);
    // Lower-cased once per load: the whole platform's accounts may be many.
    setSearchTexts([](const UserDto &u) { return QStringList{fullName(u), u.email, u.typeuser}; });
    // Descending negates the comparison: equal names keep the server's order.
    model()->setDescendingMode(ListModelBase::Descending::NegatedComparison);
    setLoader([]() -> QCoro::Task<std::vector<UserDto>> { co_return co_await UsersService().list(); });
}

Screen *UsersListScreen::form(std::optional<UserDto> user)
{
    return new UserFormScreen(std::move(user));
}

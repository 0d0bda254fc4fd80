#include "view/people/users_list_screen.h"

#include "view/people/user_form_screen.h"

namespace {

// "Prénom Nom", as people search for someone.
QString fullName(const UserDto &u)
{
    return (u.prenom.value_or(QString()) + u' ' + u.nom).trimmed();
}

} // namespace

UsersListScreen::UsersListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Utilisateurs"), QStringLiteral("users"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/prénom/email)"));
    setEmptyText(QStringLiteral("Aucun utilisateur"));
    addColumn(QStringLiteral("Prénom"), [](const UserDto &u) { return u.prenom.value_or(QString()); },
              SortKey::LowerCase);
    addColumn(QStringLiteral("Nom"), [](const UserDto &u) { return u.nom; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Rôle"), [](const UserDto &u) { return u.typeuser; }, SortKey::LowerCase);
    addRowAction(RowAction::edit([this](UserDto u) { return openForm(std::move(u)); }));
    addRowAction(RowAction::remove([this](UserDto u) { return confirmRemove(std::move(u)); },
                                   [](const UserDto &u) { return u.id.has_value(); }));
    setSearch([](const UserDto &u, const QString &needle) {
        return sortText(fullName(u)).contains(needle) || sortText(u.email).contains(needle) ||
               sortText(u.typeuser).contains(needle);
    });
    // Descending negates the comparison: equal names keep the server's order.
    model()->setDescendingMode(ListModelBase::Descending::NegatedComparison);
    setLoader([]() -> QCoro::Task<std::vector<UserDto>> { co_return co_await UsersService().list(); });
    addTitleButton(QStringLiteral("Nouvel utilisateur"), Icon::Add, QStringLiteral("add"),
                   [this] { return openForm(std::nullopt); });
}

QCoro::Task<> UsersListScreen::openForm(std::optional<UserDto> user)
{
    co_await pushForm(new UserFormScreen(std::move(user)), Reload::Always);
}

QCoro::Task<> UsersListScreen::confirmRemove(UserDto user)
{
    if (!user.id) co_return;
    const int id = *user.id;
    co_await confirmRemoval(QStringLiteral("Supprimer"), QStringLiteral("Supprimer ") + user.nom + QStringLiteral(" ?"),
                            [id]() -> QCoro::Task<> { co_await UsersService().remove(id); },
                            QStringLiteral("Utilisateur supprimé"));
}

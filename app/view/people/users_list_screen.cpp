/*
 * Shows the accounts returned by the users service in a searchable, sortable list. The constructor
 * declares the columns, actions and loader and then asks for the first load. Editing and adding
 * share openForm(), while removal goes through a confirmation before the service is called.
 */
#include "view/people/users_list_screen.h"

#include "view/people/user_form_screen.h"
#include "widgets/navigation_stack.h"

#include <QPointer>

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
    : ListScreen(QStringLiteral("Utilisateurs"), QStringLiteral("users"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/prénom/email)"));
    setEmptyText(QStringLiteral("Aucun utilisateur"));
    addColumn(QStringLiteral("Prénom"), [](const UserDto &u) { return u.prenom.value_or(QString()); },
              SortKey::LowerCase);
    addColumn(QStringLiteral("Nom"), [](const UserDto &u) { return u.nom; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Rôle"), [](const UserDto &u) { return u.typeuser; }, SortKey::LowerCase);
    addRowAction(QStringLiteral("edit"), QStringLiteral("Modifier"), QStringLiteral("edit"),
                 [this](UserDto u) { openForm(std::move(u)); });
    // An account without an id cannot be named to the service, so its delete action is disabled;
    // confirmRemove() repeats the test.
    addRowAction(QStringLiteral("delete"), QStringLiteral("Supprimer"), QStringLiteral("delete"),
                 [this](UserDto u) { confirmRemove(u); },
                 {.enabled = [](const UserDto &u) { return u.id.has_value(); },
                  .destructive = true,
                  .onDeleteKey = true});
    setSearch([](const UserDto &u, const QString &needle) {
        return sortText(fullName(u)).contains(needle) || sortText(u.email).contains(needle) ||
               sortText(u.typeuser).contains(needle);
    });
    // Descending negates the comparison: equal names keep the server's order.
    model()->setDescendingMode(ListModelBase::Descending::NegatedComparison);
    // Captures nothing, so a running request does not depend on the screen through this function.
    setLoader([]() -> QCoro::Task<std::vector<UserDto>> {
        UsersService users;
        co_return co_await users.list();
    });
    addTitleButton(QStringLiteral("Nouvel utilisateur"), QStringLiteral("add"), QStringLiteral("add"),
                   [this] { openForm(std::nullopt); });
    // Comes last, because the loader has to be set before it can be used.
    reload();
}

QCoro::Task<> UsersListScreen::openForm(std::optional<UserDto> user)
{
    // The form returns no result to tell a save from a cancel, and company links of an existing
    // account change without saving, hence the unconditional reload.
    co_await pushForm(new UserFormScreen(std::move(user)), Reload::Always);
}

void UsersListScreen::confirmRemove(const UserDto &user)
{
    if (!user.id) return;
    // Copied for the lambda, which runs after confirmation and must not rely on the reference
    // still being valid.
    const int id = *user.id;
    confirmRemoval(QStringLiteral("Supprimer"), QStringLiteral("Supprimer ") + user.nom + QStringLiteral(" ?"),
                   [id]() -> QCoro::Task<> {
                       UsersService users;
                       co_await users.remove(id);
                   },
                   QStringLiteral("Utilisateur supprimé"));
}

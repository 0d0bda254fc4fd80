/*
 * Sets up the account table with its edit, remove and add actions, and leaves the form itself to a
 * subclass through form(). The constructor only stores lambdas that reach form() later, because a
 * pure virtual must not be called while the base is being built.
 */
#include "view/people/accounts_list_screen.h"

AccountsListScreen::AccountsListScreen(const Texts &texts, QWidget *parent)
    : ListScreen(texts.title, texts.name, parent), removed_(texts.removed)
{
    setSearchHint(texts.searchHint);
    setEmptyText(texts.empty);
    addColumn(
        QStringLiteral("Prénom"), [](const UserDto &u) { return u.prenom.value_or(QString()); },
        SortKey::LowerCase);
    addColumn(
        QStringLiteral("Nom"), [](const UserDto &u) { return u.nom; }, SortKey::LowerCase);
    addColumn(
        QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addRowAction(RowAction::edit([this](UserDto u) { return openForm(std::move(u)); }));
    addRowAction(RowAction::remove([this](UserDto u) { return confirmRemove(std::move(u)); },
                                   [](const UserDto &u) { return u.id.has_value(); }));
    addTitleButton(texts.add, Icon::Add, QStringLiteral("add"), [this] { return openForm(std::nullopt); });
}

QCoro::Task<> AccountsListScreen::openForm(std::optional<UserDto> account)
{
    co_await pushForm(form(std::move(account)), Reload::Always);
}

QCoro::Task<> AccountsListScreen::confirmRemove(UserDto account)
{
    // The remove action carries the same condition; here it guards the dereference below.
    if (!account.id) co_return;
    const int id = *account.id;
    // Only the id goes into the lambda, so the removal does not depend on the account object.
    co_await confirmRemoval(
        QStringLiteral("Supprimer"), QStringLiteral("Supprimer ") + account.nom + QStringLiteral(" ?"),
        [id]() -> QCoro::Task<> { co_await UsersService().remove(id); }, removed_);
}

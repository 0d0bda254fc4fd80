#include "view/people/coachs_list_screen.h"

#include "view/people/coach_form_screen.h"

CoachsListScreen::CoachsListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Coachs"), QStringLiteral("coachs"), parent)
{
    setSearchHint(QStringLiteral("Recherche (prénom/nom/email)"));
    setEmptyText(QStringLiteral("Aucun coach"));
    addColumn(QStringLiteral("Prénom"), [](const UserDto &u) { return u.prenom.value_or(QString()); },
              SortKey::LowerCase);
    addColumn(QStringLiteral("Nom"), [](const UserDto &u) { return u.nom; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addRowAction(RowAction::edit([this](UserDto u) { return openForm(std::move(u)); }));
    addRowAction(RowAction::remove([this](UserDto u) { return confirmRemove(std::move(u)); },
                                   [](const UserDto &u) { return u.id.has_value(); }));
    setRowOpener([this](UserDto u) { return openForm(std::move(u)); });
    setSearch([](const UserDto &u, const QString &needle) {
        return sortText(u.prenom.value_or(QString())).contains(needle) || sortText(u.nom).contains(needle) ||
               sortText(u.email).contains(needle);
    });
    // Descending shows the ascending order backwards (equal names included).
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    setLoader([this] { return load(); });
    addTitleButton(QStringLiteral("Nouveau coach"), Icon::Add, QStringLiteral("add"),
                   [this] { return openForm(std::nullopt); });
}

QCoro::Task<std::vector<UserDto>> CoachsListScreen::load()
{
    co_await scope_.ready();
    UsersService users;
    if (const auto societeId = scope_.societeId()) co_return co_await users.listCoachesBySociete(*societeId);
    co_return co_await users.listCoaches();
}

QCoro::Task<> CoachsListScreen::openForm(std::optional<UserDto> coach)
{
    co_await pushForm(new CoachFormScreen(std::move(coach)), Reload::Always);
}

QCoro::Task<> CoachsListScreen::confirmRemove(UserDto coach)
{
    if (!coach.id) co_return;
    const int id = *coach.id;
    co_await confirmRemoval(QStringLiteral("Supprimer"), QStringLiteral("Supprimer ") + coach.nom + QStringLiteral(" ?"),
                            [id]() -> QCoro::Task<> { co_await UsersService().remove(id); },
                            QStringLiteral("Coach supprimé"));
}

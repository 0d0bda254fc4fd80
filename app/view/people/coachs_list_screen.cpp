/*
 * Lists coaches in a sortable, searchable table and opens CoachFormScreen to add or edit one. The
 * constructor describes the columns, the actions and the loader, then starts open(), which fetches
 * the user's companies before the first load. Later reloads go through load() too, which reads the
 * company selected at that moment; choosing another company or closing the form triggers one.
 */
#include "view/people/coachs_list_screen.h"

#include "services/errors.h"
#include "view/people/coach_form_screen.h"
#include "widgets/navigation_stack.h"

#include <QPointer>

CoachsListScreen::CoachsListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Coachs"), QStringLiteral("coachs"), parent)
{
    setSearchHint(QStringLiteral("Recherche (prénom/nom/email)"));
    setEmptyText(QStringLiteral("Aucun coach"));
    addColumn(QStringLiteral("Prénom"), [](const UserDto &u) { return u.prenom.value_or(QString()); },
              SortKey::LowerCase);
    addColumn(QStringLiteral("Nom"), [](const UserDto &u) { return u.nom; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addRowAction(QStringLiteral("edit"), QStringLiteral("Modifier"), QStringLiteral("edit"),
                 [this](UserDto u) { openForm(std::move(u)); });
    // A removal needs the id, so the action is off for a coach without one.
    addRowAction(QStringLiteral("delete"), QStringLiteral("Supprimer"), QStringLiteral("delete"),
                 [this](UserDto u) { confirmRemove(u); },
                 {.enabled = [](const UserDto &u) { return u.id.has_value(); },
                  .destructive = true,
                  .onDeleteKey = true});
    setRowOpener([this](UserDto u) { openForm(std::move(u)); });
    // The fields are put through sortText() but needle is used as it comes, so it has to be in the
    // same form already. Each field is searched on its own: text running from the first name into
    // the name finds nothing.
    setSearch([](const UserDto &u, const QString &needle) {
        return sortText(u.prenom.value_or(QString())).contains(needle) || sortText(u.nom).contains(needle) ||
               sortText(u.email).contains(needle);
    });
    // Descending shows the ascending order backwards (equal names included).
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    setLoader([this] { return load(); });

    addTitleButton(QStringLiteral("Nouveau coach"), QStringLiteral("add"), QStringLiteral("add"),
                   [this] { openForm(std::nullopt); });
    connect(this, &ListScreenBase::societeChosen, this, [this] { reload(); });
    open();
}

QCoro::Task<> CoachsListScreen::open()
{
    QPointer self(this);
    model()->markLoading();
    std::vector<SocieteDto> mine;
    try {
        SocietesService societes;
        mine = co_await societes.mineList();
    } catch (const std::exception &e) {
        // Ends the loading in the error state; the coaches themselves are not requested then.
        if (self) model()->markFailed(QStringLiteral("Erreur: ") + noticeText(e));
        co_return;
    }
    if (!self) co_return;
    const std::optional<int> first = mine.empty() ? std::nullopt : mine.front().id;
    // Set before the reload, since load() takes the company from the selection.
    setSocieteChoices(mine, first, mine.size() > 1);
    co_await reload();
}

QCoro::Task<std::vector<UserDto>> CoachsListScreen::load()
{
    const std::optional<int> societeId = selectedSocieteId();
    UsersService users;
    if (societeId) co_return co_await users.listCoachesBySociete(*societeId);
    co_return co_await users.listCoaches();
}

QCoro::Task<> CoachsListScreen::openForm(std::optional<UserDto> coach)
{
    // Reloading whatever the result matters when a save creates the coach but fails on his
    // companies: the form can then be left with no result although the list has changed.
    co_await pushForm(new CoachFormScreen(std::move(coach)), Reload::Always);
}

void CoachsListScreen::confirmRemove(const UserDto &coach)
{
    if (!coach.id) return;
    // coach is only a reference, while the request waits for the user's confirmation; the lambda
    // therefore carries a copy of the id.
    const int id = *coach.id;
    confirmRemoval(QStringLiteral("Supprimer"), QStringLiteral("Supprimer ") + coach.nom + QStringLiteral(" ?"),
                   [id]() -> QCoro::Task<> {
                       UsersService users;
                       co_await users.remove(id);
                   },
                   QStringLiteral("Coach supprimé"));
}

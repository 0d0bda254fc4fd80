/*
 * Fills in the shared accounts list for coaches: its texts, its search texts, its sort behaviour,
 * the form that edits a coach, and a loader that asks for one company's coaches or for all of
 * them, depending on the company scope.
 */
#include "view/people/coachs_list_screen.h"

#include "view/people/coach_form_screen.h"

CoachsListScreen::CoachsListScreen(QWidget *parent)
    : AccountsListScreen({.title = QStringLiteral("Coachs"),
                          .name = QStringLiteral("coachs"),
                          .searchHint = QStringLiteral("Recherche (prénom/nom/email)"),
                          .empty = QStringLiteral("Aucun coach"),
                          .add = QStringLiteral("Nouveau coach"),
                          .removed = QStringLiteral("Coach supprimé")},
                         parent)
{
    setRowOpener([this](UserDto u) { return openForm(std::move(u)); });
    setSearchTexts([](const UserDto &u) {
        // A coach without a first name contributes an empty text here, and stays searchable by
        // last name and e-mail.
        return QStringList{u.prenom.value_or(QString()), u.nom, u.email};
    });
    // Descending shows the ascending order backwards (equal names included).
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    setLoader([this] { return load(); });
}

Screen *CoachsListScreen::form(std::optional<UserDto> coach)
{
    return new CoachFormScreen(std::move(coach));
}

QCoro::Task<std::vector<UserDto>> CoachsListScreen::load()
{
    // Waited for before societeId() is read: an empty id means "list every coach".
    co_await scope_.ready();
    UsersService users;
    if (const auto societeId = scope_.societeId()) co_return co_await users.listCoachesBySociete(*societeId);
    co_return co_await users.listCoaches();
}

/*
 * Lists a company's courses in a table, from which they are opened, created and deleted. opened()
 * hands the session to the scope and then reloads; load() settles on the company, fetches its
 * courses and, the first time, has the name tables filled by id. The cells, sort keys and search
 * all read those tables, so a row carries only ids and its names are looked up when needed.
 * Changes are made in the course form or by a confirmed removal.
 */
#include "view/cours/cours_list_screen.h"

#include "services/salles_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "view/cours/cours_form_screen.h"
#include "widgets/app_style.h"
#include "widgets/icons.h"

#include <memory>

namespace {

// The first name followed by the last name; a missing or blank first name leaves the last name
// alone, with no space before it.
QString nameOf(const UserDto &u)
{
    const QString first = u.prenom.value_or(QString()).trimmed();
    return first.isEmpty() ? u.nom : first + u' ' + u.nom;
}

QString shownRef(const QHash<int, QString> &names, const std::optional<int> &id)
{
    if (!id) return QStringLiteral("-");
    const auto it = names.constFind(*id);
    return it != names.cend() ? *it : QStringLiteral("#%1").arg(*id);
}

// Goes through sortText, as the course name does in the search, so that all searched texts have
// the same form. An unknown id 8 is keyed as "8", without the "#" shown in the cell.
QString keyRef(const QHash<int, QString> &names, const std::optional<int> &id)
{
    if (!id) return {};
    return sortText(names.value(*id, QString::number(*id)));
}

// Each missing bound has its own placeholder: a course that only has a start of 09:00 reads "09:00
// - --:--".
QString hours(const CoursDto &c)
{
    return c.heureDebut.value_or(QStringLiteral("--:--")) + QStringLiteral(" - ") +
           c.heureFin.value_or(QStringLiteral("--:--"));
}

} // namespace

CoursListScreen::CoursListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Cours (liste)"), QStringLiteral("cours"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/salle/coach)"));
    setEmptyText(QStringLiteral("Aucun cours"));
    using Model = ListModel<CoursDto>;
    addColumn(
        QStringLiteral("Nom du cours"), [](const CoursDto &c) { return c.nom; }, SortKey::LowerCase);
    // Without a date the cell shows a dash but the sort key is empty, so the dash plays no part in
    // the order.
    addColumn(QStringLiteral("Date"),
              [](const CoursDto &c) { return c.dateCours.value_or(QStringLiteral("-")); }, SortKey::None,
              {.sortKey = [](const CoursDto &c) { return QVariant(c.dateCours.value_or(QString())); }});
    addColumn(QStringLiteral("Heures"), [](const CoursDto &c) { return hours(c); }, SortKey::None,
              {.sortKey =
                   [](const CoursDto &c) {
                       // The start comes first in the key, so courses that start together are
                       // ordered by their end: "09:00-10:00" before "09:00-11:00".
                       return QVariant(c.heureDebut.value_or(QString()) + u'-' +
                                       c.heureFin.value_or(QString()));
                   },
               .width = 190});
    addColumn(QStringLiteral("Salle"), [this](const CoursDto &c) { return salleShown(c); }, SortKey::None,
              {.sortKey = [this](const CoursDto &c) { return QVariant(salleKey(c)); }});
    addColumn(QStringLiteral("Coach"), [this](const CoursDto &c) { return coachShown(c); }, SortKey::None,
              {.sortKey = [this](const CoursDto &c) { return QVariant(coachKey(c)); }});
    // An unknown number of places shows as "-" but sorts as 0, next to the courses that have no
    // places.
    addColumn(
        QStringLiteral("Places"),
        [](const CoursDto &c) { return c.nbrePlace ? QString::number(*c.nbrePlace) : QStringLiteral("-"); },
        SortKey::None,
        {.sortKey = [](const CoursDto &c) { return QVariant(c.nbrePlace.value_or(0)); },
         .alignment = Model::Numeric,
         .width = 90});
    addColumn(QStringLiteral("Validé"),
              [](const CoursDto &c) {
                  return c.attendanceValidated ? QStringLiteral("Oui") : QStringLiteral("Non");
              },
              SortKey::None,
              {.sortKey = [](const CoursDto &c) { return QVariant(c.attendanceValidated); },
               .width = 90,
               .kind = CellKind::Icon,
               .color =
                   [this](const CoursDto &c) {
                       // The palette is read at each call, so the grey follows the widget's
                       // current palette instead of the one it had at construction.
                       return c.attendanceValidated ? successColor() : palette().color(QPalette::Mid);
                   },
               .icon =
                   [](const CoursDto &c) {
                       return icons::name(c.attendanceValidated ? Icon::Check : Icon::CircleOutline);
                   }});
    // A check mark here means that the course is not cancelled, whereas in the column before it
    // means that the attendance is validated.
    addColumn(
        QStringLiteral("Annulé"),
        [](const CoursDto &c) { return c.canceled ? QStringLiteral("Oui") : QStringLiteral("Non"); },
        SortKey::None,
        {.sortKey = [](const CoursDto &c) { return QVariant(c.canceled); },
         .width = 90,
         .kind = CellKind::Icon,
         .color = [](const CoursDto &c) { return c.canceled ? dangerColor() : successColor(); },
         .icon = [](const CoursDto &c) { return icons::name(c.canceled ? Icon::Close : Icon::Check); }});
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);

    auto edit = RowAction::edit([this](CoursDto c) { return openForm(std::move(c)); });
    // Only this action is closed to a validated course; the row opener set below has no such
    // condition.
    edit.enabled = [](const CoursDto &c) { return !c.attendanceValidated; };
    addRowAction(std::move(edit));
    // A course without an id cannot be named to the service, so it cannot be removed either.
    // confirmRemove() tests both conditions again.
    addRowAction(RowAction::remove([this](CoursDto c) { return confirmRemove(std::move(c)); },
                                   [](const CoursDto &c) { return c.id && !c.attendanceValidated; }));
    // A validated course still opens, locked, to be read.
    setRowOpener([this](CoursDto c) { return openForm(std::move(c)); });
    // The needle is compared as it arrives, with keys made by sortText. A room or coach whose name
    // is unknown can still be found by its id.
    setSearch([this](const CoursDto &c, const QString &needle) {
        return sortText(c.nom).contains(needle) || salleKey(c).contains(needle) ||
               coachKey(c).contains(needle);
    });
    setLoader([this] { return load(); });
    addTitleButton(QStringLiteral("Créer"), Icon::Add, QStringLiteral("add"),
                   [this] { return openForm(std::nullopt); });
}

QString CoursListScreen::salleShown(const CoursDto &c) const
{
    return shownRef(salles_, c.salleId);
}

QString CoursListScreen::coachShown(const CoursDto &c) const
{
    return shownRef(users_, c.coachId);
}

QString CoursListScreen::salleKey(const CoursDto &c) const
{
    return keyRef(salles_, c.salleId);
}

QString CoursListScreen::coachKey(const CoursDto &c) const
{
    return keyRef(users_, c.coachId);
}

QCoro::Task<> CoursListScreen::opened()
{
    Session session = co_await Session::readOrNone();
    session_ = std::move(session);
    // The scope needs the session before the reload, because load() waits for the scope and takes
    // the company from it.
    scope_.setSession(session_);
    co_await reload();
}

QCoro::Task<std::vector<CoursDto>> CoursListScreen::load()
{
    co_await scope_.ready();
    std::optional<int> societeId;
    if (scope_.scoped()) {
        societeId = scope_.societeId();
        if (!societeId) {
            // An administrator of no company has no company to show either.
            setScopeChoices({}, QVariant(), ScopeShown::No);
            co_return std::vector<CoursDto>{};
        }
    } else {
        // A flag of its own is needed because an empty defaultSocieteId_ is also a valid answer,
        // for a user of no company. It is set after the request, so one that throws is made again
        // at the next load.
        if (!defaultRead_) {
            const std::vector<SocieteDto> mine = co_await SocietesService().mineList();
            defaultSocieteId_ = mine.empty() ? std::nullopt : mine.front().id;
            defaultRead_ = true;
        }
        societeId = defaultSocieteId_;
    }
    std::vector<CoursDto> rows = co_await CoursService().list({.societeId = societeId});
    // The names are read before the rows are returned, so the first display already has them.
    // fillLookups() swallows its failures, so the flag is set even then and a failed lookup is not
    // repeated by later reloads.
    if (!lookupsRead_) {
        co_await fillLookups();
        lookupsRead_ = true;
    }
    co_return rows;
}

QCoro::Task<> CoursListScreen::fillLookups()
{
    // Each lookup on its own: one that fails leaves its names out, the rows
    // then show "#" + id.
    try {
        const std::vector<SalleDto> list = co_await SallesService().list();
        for (const SalleDto &s : list)
            if (s.id) salles_.insert(*s.id, s.nom);
    } catch (const std::exception &) {
    }
    try {
        const std::vector<TypeCoursDto> list = co_await TypeCoursService().list();
        for (const TypeCoursDto &t : list)
            if (t.id) types_.insert(*t.id, t.nom);
    } catch (const std::exception &) {
    }
    try {
        const std::vector<UserDto> list = co_await UsersService().list();
        for (const UserDto &u : list)
            if (u.id) users_.insert(*u.id, nameOf(u));
    } catch (const std::exception &) {
    }
}

QCoro::Task<> CoursListScreen::openForm(std::optional<CoursDto> cours)
{
    CoursFormScreen *form = nullptr;
    if (cours) {
        form = new CoursFormScreen(std::move(cours));
    } else {
        // A new course starts in the company the list is showing: the scope's, or else the default
        // one that load() found.
        const std::optional<int> societeId = scope_.scoped() ? scope_.societeId() : defaultSocieteId_;
        form = new CoursFormScreen(std::nullopt, societeId);
    }
    // Copies made from the form are rows of this list even when the form is
    // left without saving.
    auto added = std::make_shared<bool>(false);
    // The flag is shared between this coroutine and the connection, so it stays valid whichever of
    // the two ends first.
    connect(form, &CoursFormScreen::coursesAdded, this, [added] { *added = true; });
    const QVariant saved = co_await pushForm(form, Reload::WhenSaved);
    // An invalid result means the form was left without saving, which Reload::WhenSaved does not
    // cover. Testing it here avoids loading twice when the course was saved as well.
    if (!saved.isValid() && *added) co_await reload();
}

QCoro::Task<> CoursListScreen::confirmRemove(CoursDto cours)
{
    if (!cours.id || cours.attendanceValidated) co_return;
    const int id = *cours.id;
    // The removal is handed over as a function that holds only the id, so it does not depend on
    // this coroutine's copy of the course.
    co_await confirmRemoval(
        QStringLiteral("Supprimer"), QStringLiteral("Supprimer le cours \"%1\" ?").arg(cours.nom),
        [id]() -> QCoro::Task<> { co_await CoursService().remove(id); }, QStringLiteral("Cours supprimé"));
}

/*
 * Shows the course types in a searchable table and lets managers change them. The constructor sets
 * up columns, actions, search and loader, then starts open(), which reads the session, offers an
 * administrator their companies and triggers the first load. The loader is load(), which picks the
 * request that suits the user's role. session_ is the shared state: it decides which types are
 * asked for and which actions are visible.
 */
#include "view/cours/typecours_list_screen.h"

#include "services/errors.h"
#include "view/cours/typecours_form_screen.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QPointer>

namespace {
// The search outlives the screen: it is there again when the list reopens.
QString searchText;
} // namespace

TypeCoursListScreen::TypeCoursListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Types de cours"), QStringLiteral("typecours"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/société)"));
    setEmptyText(QStringLiteral("Aucun type de cours"));
    addColumn(QStringLiteral("Nom"), [](const TypeCoursDto &t) { return t.nom; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Société"), [](const TypeCoursDto &t) { return t.societeDisplay(); }, SortKey::LowerCase);
    // Looks at session_ when called, since the role is not known yet while the constructor runs.
    const auto staffOnly = [this](const TypeCoursDto &) { return session_.isManager(); };
    addRowAction(QStringLiteral("edit"), QStringLiteral("Modifier"), QStringLiteral("edit"),
                 [this](TypeCoursDto t) { edit(std::move(t)); }, {.visible = staffOnly});
    addRowAction(
        QStringLiteral("delete"), QStringLiteral("Supprimer"), QStringLiteral("delete"),
        [this](TypeCoursDto t) {
            // A type without an id has nothing on the server to remove. The id is copied into the
            // removal, which may run after t is gone.
            if (!t.id) return;
            const int id = *t.id;
            confirmRemoval(QStringLiteral("Supprimer"), QStringLiteral("Supprimer \"%1\" ?").arg(t.nom),
                           [id]() -> QCoro::Task<> { co_await TypeCoursService().remove(id); },
                           QStringLiteral("\"%1\" supprimé").arg(t.nom));
        },
        {.visible = staffOnly, .destructive = true, .onDeleteKey = true});
    // Just the fields go through sortText() here, so needle must already be in that form to match.
    setSearch([](const TypeCoursDto &t, const QString &needle) {
        return sortText(t.nom).contains(needle) || sortText(t.societeDisplay()).contains(needle);
    });
    // Every load shows the server's order again.
    model()->setSortKeptOnReload(false);
    keepSearchIn(searchText);
    setLoader([this] { return load(); });

    add_ = addTitleButton(QStringLiteral("Nouveau type de cours"), QStringLiteral("add"), QStringLiteral("add"),
                          [this] { add(); });
    // Stays hidden until open() has found a manager.
    add_->setVisible(false);
    connect(this, &ListScreenBase::societeChosen, this, [this] { reload(); });
    // Started last, since it ends in a reload that needs the loader set above.
    open();
}

QCoro::Task<> TypeCoursListScreen::open()
{
    QPointer self(this);
    model()->markLoading();
    const Session session = co_await Session::readOrNone();
    if (!self) co_return;
    session_ = session;
    add_->setVisible(session_.isManager());
    if (session_.is(Role::Admin)) {
        std::vector<SocieteDto> mine;
        try {
            mine = co_await SocietesService().mineList();
        } catch (const std::exception &e) {
            // The screen can close during the request and the error still arrives here, so self is
            // checked before the model is touched.
            if (self) model()->markFailed(QStringLiteral("Erreur: ") + noticeText(e));
            co_return;
        }
        if (!self) co_return;
        // The first company is the starting choice. The last argument is true from two companies
        // on; with one there is nothing to choose.
        const std::optional<int> first = mine.empty() ? std::nullopt : mine.front().id;
        setSocieteChoices(mine, first, mine.size() > 1);
    }
    co_await reload();
}

QCoro::Task<std::vector<TypeCoursDto>> TypeCoursListScreen::load()
{
    if (!session_.is(Role::Admin)) co_return co_await TypeCoursService().list();
    const std::optional<int> societeId = selectedSocieteId();
    // An administrator without a company gets an empty table, not the unfiltered list that other
    // roles receive.
    if (!societeId) co_return std::vector<TypeCoursDto>{};
    co_return co_await TypeCoursService().list(societeId);
}

QCoro::Task<> TypeCoursListScreen::edit(TypeCoursDto type)
{
    QPointer self(this);
    if (!navigator()) co_return;
    // Waits until the form leaves. Its store() hands back the saved type; an invalid value means
    // there is nothing to show and spares the reload.
    const QVariant saved = co_await navigator()->push(new TypeCoursFormScreen(type));
    if (!self || !saved.isValid()) co_return;
    notify(QStringLiteral("Type de cours mis à jour"));
    co_await reload();
}

QCoro::Task<> TypeCoursListScreen::add()
{
    std::optional<int> societeId;
    if (session_.is(Role::Admin)) {
        // An administrator's new type starts in the company chosen on the list, and no form opens
        // without one. Other managers pass no company, and the form takes the first it loads.
        societeId = selectedSocieteId();
        if (!societeId) co_return;
    }
    co_await pushForm(new TypeCoursFormScreen(std::nullopt, societeId), Reload::WhenSaved);
}

/*
 * Shows the course types in a searchable table and lets managers add, edit and remove them.
 * opened() reads the session, hands it to the scope and then reloads; load() waits for the scope
 * and asks for the types of one company or of all. The session has to be in place before that
 * first reload, because the scope, the add button and the row actions depend on it.
 */
#include "view/cours/typecours_list_screen.h"

#include "view/cours/typecours_form_screen.h"
#include "widgets/navigation_stack.h"

#include <QAction>

namespace {
// The search outlives the screen: it is there again when the list reopens.
QString searchText;
} // namespace

TypeCoursListScreen::TypeCoursListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Types de cours"), QStringLiteral("typecours"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/société)"));
    setEmptyText(QStringLiteral("Aucun type de cours"));
    addColumn(
        QStringLiteral("Nom"), [](const TypeCoursDto &t) { return t.nom; }, SortKey::LowerCase);
    addColumn(
        QStringLiteral("Société"), [](const TypeCoursDto &t) { return t.societeDisplay(); },
        SortKey::LowerCase);
    // Captures the screen and not a session, so visibility follows the session_ that opened() sets
    // after construction.
    const auto staffOnly = [this](const TypeCoursDto &) { return session_.isManager(); };
    addRowAction(
        RowAction::edit([this](TypeCoursDto t) { return edit(std::move(t)); }).visibleWhen(staffOnly));
    addRowAction(RowAction::remove([this](TypeCoursDto t) {
                     return confirmRemove(std::move(t));
                 }).visibleWhen(staffOnly));
    // A hit in either column keeps the row. An empty needle is contained in every string, so it
    // keeps them all.
    setSearch([](const TypeCoursDto &t, const QString &needle) {
        return sortText(t.nom).contains(needle) || sortText(t.societeDisplay()).contains(needle);
    });
    // Every load shows the server's order again.
    model()->setSortKeptOnReload(false);
    keepSearchIn(searchText);
    setLoader([this] { return load(); });

    add_ = addTitleButton(QStringLiteral("Nouveau type de cours"), Icon::Add, QStringLiteral("add"),
                          [this] { return add(); });
    // Nothing is known about the user yet; opened() shows the button once the session is read.
    add_->setVisible(false);
}

QCoro::Task<> TypeCoursListScreen::opened()
{
    Session session = co_await Session::readOrNone();
    session_ = std::move(session);
    scope_.setSession(session_);
    add_->setVisible(session_.isManager());
    co_await reload();
}

QCoro::Task<std::vector<TypeCoursDto>> TypeCoursListScreen::load()
{
    // The scope's answers are read only after this wait, since the company may not be settled
    // before it.
    co_await scope_.ready();
    if (!scope_.scoped()) co_return co_await TypeCoursService().list();
    const std::optional<int> societeId = scope_.societeId();
    // Scoped without a company gives an empty table. Calling list() with no id instead would ask
    // for the types of every company.
    if (!societeId) co_return std::vector<TypeCoursDto>{};
    co_return co_await TypeCoursService().list(societeId);
}

QCoro::Task<> TypeCoursListScreen::edit(TypeCoursDto type)
{
    if (!navigator()) co_return;
    const QVariant saved = co_await navigator()->push(new TypeCoursFormScreen(type));
    // An invalid value means the form closed without a saved type, so there is neither a notice
    // nor a reload.
    if (!saved.isValid()) co_return;
    notify(QStringLiteral("Type de cours mis à jour"));
    co_await reload();
}

QCoro::Task<> TypeCoursListScreen::confirmRemove(TypeCoursDto type)
{
    // A type without an id cannot be named to the service, so the question is not even asked.
    if (!type.id) co_return;
    const int id = *type.id;
    co_await confirmRemoval(
        QStringLiteral("Supprimer"), QStringLiteral("Supprimer \"%1\" ?").arg(type.nom),
        [id]() -> QCoro::Task<> { co_await TypeCoursService().remove(id); },
        QStringLiteral("\"%1\" supprimé").arg(type.nom));
}

QCoro::Task<> TypeCoursListScreen::add()
{
    std::optional<int> societeId;
    if (scope_.scoped()) {
        societeId = scope_.societeId();
        // A scoped user without a company gets no form. An unscoped one passes an empty id, and
        // the form then preselects the first company it reads.
        if (!societeId) co_return;
    }
    co_await pushForm(new TypeCoursFormScreen(std::nullopt, societeId), Reload::WhenSaved);
}

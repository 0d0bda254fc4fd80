#include "view/billing/tarifs_list_screen.h"

#include "view/billing/tarif_form_screen.h"
#include "widgets/navigation_stack.h"

#include <QAction>

namespace {

// The price as the table shows it and the search reads it: two decimals and
// a point, whatever the locale (12.5 is "12.50").
QString priceText(double prix)
{
    return QString::number(prix, 'f', 2);
}

// The table of the prices: its columns, how each sorts, and the question
// asked before a removal.
struct TarifsDataTable
{
    using Column = ListModel<TarifDto>::Column;

    static std::vector<Column> columns()
    {
        using Model = ListModel<TarifDto>;
        const auto lowerCase = [](QString (*text)(const TarifDto &)) {
            return [text](const TarifDto &t) { return QVariant(sortText(text(t))); };
        };
        const auto typeText = [](const TarifDto &t) { return t.typeCoursLabel(); };
        const auto nomText = [](const TarifDto &t) { return t.nom; };
        // Numbers compare as numbers: 9.00 before 12.50, 2 courses before 10.
        return {
            {.title = QStringLiteral("Type de cours"), .text = typeText, .sortKey = lowerCase(typeText)},
            {.title = QStringLiteral("Nom du tarif"), .text = nomText, .sortKey = lowerCase(nomText)},
            {.title = QStringLiteral("Prix (€)"),
             .text = [](const TarifDto &t) { return QVariant(priceText(t.prix)); },
             .sortKey = [](const TarifDto &t) { return QVariant(t.prix); },
             .alignment = Model::Numeric,
             .width = 140},
            {.title = QStringLiteral("Nombre de cours"),
             .text = [](const TarifDto &t) { return QVariant(t.nombreCours); },
             .sortKey = [](const TarifDto &t) { return QVariant(t.nombreCours); },
             .alignment = Model::Numeric,
             .width = 180},
        };
    }

    // Names the price by its course type: the name, or its id when the server
    // did not join the type in.
    static QString removalQuestion(const TarifDto &t)
    {
        const QString type = t.typeCoursNom.value_or(QStringLiteral("TypeCours #%1").arg(t.typeCoursId));
        return QStringLiteral("Supprimer le tarif pour \"%1\" ?").arg(type);
    }
};

// The search of the price list. The text belongs to the run of the program,
// not to one screen: it is in place again when the list is opened later.
struct TarifsSearch
{
    static QString &text()
    {
        static QString kept;
        return kept;
    }
    // `needle` is the search text lower-cased, spaces kept.
    static bool matches(const TarifDto &t, const QString &needle)
    {
        return sortText(t.typeCoursLabel()).contains(needle) || sortText(t.nom).contains(needle) ||
               priceText(t.prix).contains(needle);
    }
};

} // namespace

TarifsListScreen::TarifsListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Tarifs"), QStringLiteral("tarifs"), parent)
{
    setSearchHint(QStringLiteral("Recherche (type/nom/prix)"));
    setEmptyText(QStringLiteral("Aucun tarif"));

    for (const Column &column : TarifsDataTable::columns())
        addColumn(column.title, column.text, SortKey::None, column);
    addRowAction(RowAction::edit([this](TarifDto t) { return edit(std::move(t)); }));
    addRowAction(RowAction::remove([this](TarifDto t) { return confirmRemove(std::move(t)); },
                                   [](const TarifDto &t) { return t.id.has_value(); }));

    model()->setSearchTrimmed(false);
    setSearch(&TarifsSearch::matches);
    keepSearchIn(TarifsSearch::text());
    // Every load shows the server's order again.
    model()->setSortKeptOnReload(false);
    setLoader([this] { return load(); });

    add_ = addTitleButton(QStringLiteral("Nouveau tarif"), Icon::Add, QStringLiteral("add"),
                          [this] { return add(); });
    add_->setVisible(false);
    connect(this, &ListScreenBase::scopeChosen, this, [this] { refreshAddAction(); });
}

QCoro::Task<> TarifsListScreen::opened()
{
    Session session = co_await Session::readOrNone();
    session_ = std::move(session);
    scope_.setSession(session_);
    add_->setVisible(session_.isManager());
    refreshAddAction();
    co_await reload();
}

void TarifsListScreen::refreshAddAction()
{
    add_->setEnabled(!session_.is(Role::Admin) || scope_.societeId().has_value());
}

QCoro::Task<std::vector<TarifDto>> TarifsListScreen::load()
{
    co_await scope_.ready();
    refreshAddAction();
    if (!scope_.scoped()) co_return co_await TarifsService().list();
    const std::optional<int> societeId = scope_.societeId();
    if (!societeId) co_return std::vector<TarifDto>{};
    co_return co_await TarifsService().list(societeId);
}

QCoro::Task<> TarifsListScreen::edit(TarifDto tarif)
{
    if (!navigator()) co_return;
    const QVariant saved = co_await navigator()->push(new TarifFormScreen(std::move(tarif)));
    if (!saved.isValid()) co_return;
    // The form has said it already; the list says it again as it reloads.
    notify(QStringLiteral("Tarif mis à jour"));
    co_await reload();
}

QCoro::Task<> TarifsListScreen::confirmRemove(TarifDto tarif)
{
    if (!tarif.id) co_return;
    const int id = *tarif.id;
    co_await confirmRemoval(
        QStringLiteral("Supprimer"), TarifsDataTable::removalQuestion(tarif),
        [id]() -> QCoro::Task<> { co_await TarifsService().remove(id); }, QStringLiteral("Tarif supprimé"));
}

QCoro::Task<> TarifsListScreen::add()
{
    std::optional<int> societeId;
    if (session_.is(Role::Admin)) {
        societeId = scope_.societeId();
        if (!societeId) co_return;
    }
    co_await pushForm(new TarifFormScreen(std::nullopt, societeId), Reload::WhenSaved);
}

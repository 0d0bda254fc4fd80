#include "view/salles/salles_list_screen.h"

#include "view/salles/salle_form_screen.h"
#include "view/societe_choices.h"

namespace {

QString capacityText(const SalleDto &s)
{
    return s.capacite ? QString::number(*s.capacite) : QStringLiteral("-");
}

} // namespace

SallesListScreen::SallesListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Salles"), QStringLiteral("salles"), parent)
{
    setSearchHint(QStringLiteral("Recherche (nom/société/capacité)"));
    setEmptyText(QStringLiteral("Aucune salle"));
    declareScope(QStringLiteral("societe"), QStringLiteral("Société"));
    addRowAction(RowAction::edit([this](SalleDto s) { return openForm(std::move(s)); }));
    addRowAction(RowAction::remove([this](SalleDto s) { return confirmRemove(std::move(s)); },
                                   [](const SalleDto &s) { return s.id.has_value(); }));
    setRowOpener([this](SalleDto s) { return openForm(std::move(s)); });
    setSearch([](const SalleDto &s, const QString &needle) {
        return sortText(s.nom).contains(needle) || QString::number(s.societeId).contains(needle) ||
               (s.capacite && QString::number(*s.capacite).contains(needle));
    });
    // Pressing a heading again shows the ascending order backwards.
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    setLoader([this] { return load(); });
    addTitleButton(QStringLiteral("Créer"), Icon::Add, QStringLiteral("create"),
                   [this] { return openForm(std::nullopt); });
}

void SallesListScreen::addColumns()
{
    ListModel<SalleDto>::Column numeric;
    numeric.alignment = ListModel<SalleDto>::Numeric;
    addColumn(
        QStringLiteral("Nom"), [](const SalleDto &s) { return s.nom; }, SortKey::LowerCase);
    // Only the super-administrator sees rooms of companies other than his own.
    if (session_.is(Role::SuperAdmin))
        addColumn(
            QStringLiteral("Société #"), [](const SalleDto &s) { return s.societeId; }, SortKey::Value,
            numeric);
    ListModel<SalleDto>::Column capacity = numeric;
    // A room of unknown capacity sorts as none.
    capacity.sortKey = [](const SalleDto &s) { return QVariant(s.capacite.value_or(0)); };
    addColumn(
        QStringLiteral("Capacité"), [](const SalleDto &s) { return capacityText(s); }, SortKey::None,
        capacity);
}

QCoro::Task<> SallesListScreen::opened()
{
    Session session = co_await Session::readOrNone();
    session_ = std::move(session);
    addColumns();
    co_await reload();
}

QCoro::Task<std::vector<SalleDto>> SallesListScreen::load()
{
    if (!societesLoaded_) {
        // A failure is the list's; the next load asks again.
        std::vector<SocieteDto> mine = co_await SocietesService().mineList();
        if (!societesLoaded_) {
            societes_ = std::move(mine);
            societesLoaded_ = true;
            defaultSocieteId_ = societes_.empty() ? std::nullopt : societes_.front().id;
            if (session_.is(Role::Admin)) {
                using Shown = ListScreenBase::ScopeShown;
                const Shown shown = societes_.size() > 1    ? Shown::AsChoice
                                    : societes_.size() == 1 ? Shown::AsText
                                                            : Shown::No;
                setScopeChoices(societeChoices(societes_),
                                defaultSocieteId_ ? QVariant(*defaultSocieteId_) : QVariant(), shown);
            }
            // The first load asks for the default company's rooms, or for every
            // room the server lets the user see when he has no company.
            co_return co_await SallesService().list(defaultSocieteId_);
        }
    }
    if (session_.is(Role::Admin)) {
        const QVariant chosen = scopeValue();
        if (!chosen.isValid()) co_return std::vector<SalleDto>{};
        co_return co_await SallesService().list(chosen.toInt());
    }
    co_return co_await SallesService().list(defaultSocieteId_);
}

std::optional<int> SallesListScreen::companyForNewRoom() const
{
    // An administrator's new room goes to the company whose rooms he is
    // looking at, not silently to his first one.
    if (session_.is(Role::Admin)) {
        const QVariant chosen = scopeValue();
        if (chosen.isValid()) return chosen.toInt();
    }
    return defaultSocieteId_;
}

QCoro::Task<> SallesListScreen::openForm(std::optional<SalleDto> salle)
{
    const std::optional<int> preselected = salle ? std::nullopt : companyForNewRoom();
    // Whatever happened in the form, the list shows the server's rooms again.
    co_await pushForm(new SalleFormScreen(std::move(salle), preselected), Reload::Always);
}

QCoro::Task<> SallesListScreen::confirmRemove(SalleDto salle)
{
    if (!salle.id) co_return;
    const int id = *salle.id;
    // Started outside the co_await: GCC 12 destroys the temporaries of its
    // operand twice, here the function made of the lambda.
    QCoro::Task<> removal = confirmRemoval(
        QStringLiteral("Supprimer"), QStringLiteral("Supprimer la salle \"%1\" ?").arg(salle.nom),
        [id]() -> QCoro::Task<> { co_await SallesService().remove(id); }, QStringLiteral("Salle supprimée"));
    co_await std::move(removal);
}

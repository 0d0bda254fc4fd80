/*
 * Sets up a list of subscription plans and runs its actions as coroutines. The constructor only
 * registers the columns, row actions, search and loader; the first load waits for opened(), which
 * lets the super-administrator alone go on. Editing, opening a row and adding all lead to
 * openForm(), while removal goes through confirmRemove(), which reloads the list after a success.
 */
#include "view/admin/subscription_plans_list_screen.h"

#include "services/errors.h"
#include "services/session.h"
#include "view/admin/subscription_plan_form_screen.h"
#include "widgets/app_style.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"

SubscriptionPlansListScreen::SubscriptionPlansListScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Plans d’abonnement"), QStringLiteral("subscriptionPlans"), parent)
{
    setSearchHint(QStringLiteral("Rechercher…"));
    setEmptyText(QStringLiteral("Aucun plan"));
    // Text, colour and icon are each worked out from actif and must change together: true gives
    // "Actif" with the check in the success colour, false "Inactif" with the block sign in the
    // danger colour.
    addColumn(QStringLiteral("Statut"),
              [](const SubscriptionPlanDto &p) {
                  return p.actif ? QStringLiteral("Actif") : QStringLiteral("Inactif");
              },
              SortKey::None,
              {.width = 90,
               .kind = CellKind::Icon,
               .color = [](const SubscriptionPlanDto &p) { return p.actif ? successColor() : dangerColor(); },
               .icon =
                   [](const SubscriptionPlanDto &p) {
                       return icons::name(p.actif ? Icon::CheckCircle : Icon::Block);
                   }});
    addColumn(QStringLiteral("Nom"), [](const SubscriptionPlanDto &p) { return p.nom; }, SortKey::None,
              {.width = 320});
    addColumn(QStringLiteral("Description"),
              [](const SubscriptionPlanDto &p) { return p.description.value_or(QString()); });
    addRowAction(RowAction::edit([this](SubscriptionPlanDto p) { return openForm(std::move(p)); }));
    addRowAction(RowAction::remove([this](SubscriptionPlanDto p) { return confirmRemove(std::move(p)); }));
    setRowOpener([this](SubscriptionPlanDto p) { return openForm(std::move(p)); });
    // The name is searched as typed, spaces included.
    model()->setSearchTrimmed(false);
    setSearch(
        [](const SubscriptionPlanDto &p, const QString &needle) { return sortText(p.nom).contains(needle); });
    setLoader([] { return SubscriptionPlansService().list(); });
    // Without a plan the form is titled "Nouveau plan" and creates a record on saving; with one it
    // updates that record.
    addTitleButton(QStringLiteral("Nouveau plan"), Icon::Add, QStringLiteral("add"),
                   [this] { return openForm(std::nullopt); });
}

QCoro::Task<> SubscriptionPlansListScreen::opened()
{
    const Session session = co_await Session::readOrNone();
    // The role is checked before the first load. finish() does not end this coroutine, so without
    // the co_return the plans would still be requested.
    if (session.role() != Role::SuperAdmin) {
        notify(QStringLiteral("Accès réservé au SuperAdmin"));
        finish();
        co_return;
    }
    co_await reload();
}

QCoro::Task<> SubscriptionPlansListScreen::openForm(std::optional<SubscriptionPlanDto> plan)
{
    co_await pushForm(new SubscriptionPlanFormScreen(std::move(plan)), Reload::Always);
}

// The plan is taken by value, so that its name and id stay valid while the coroutine waits for the
// answer and the server.
QCoro::Task<> SubscriptionPlansListScreen::confirmRemove(SubscriptionPlanDto plan)
{
    const bool confirmed = co_await confirm(
        this, QStringLiteral("Supprimer le plan ?"),
        QStringLiteral("Confirmez la suppression de \"%1\"").arg(plan.nom), QStringLiteral("Supprimer"));
    if (!confirmed) co_return;
    // Busy starts only once the removal is confirmed, and both ways out must clear it. After a
    // failure the list is not reloaded and keeps its rows.
    setBusy(true);
    try {
        co_await SubscriptionPlansService().remove(plan.id);
    } catch (const std::exception &e) {
        setBusy(false);
        notify(QStringLiteral("Erreur: ") + displayText(e));
        co_return;
    }
    setBusy(false);
    notify(QStringLiteral("Plan supprimé"));
    co_await reload();
}

#include "services/subscription_plans_service.h"

namespace {
QString subscriptionPlanPath(int id)
{
    return QStringLiteral("/subscription-plans/%1").arg(id);
}
} // namespace

SubscriptionPlanDto SubscriptionPlanDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le plan d’abonnement");
    SubscriptionPlanDto p;
    // Falls back to 0 when no id can be read. Such a plan must not go to update or remove, which
    // would then address /subscription-plans/0.
    p.id = readLenientInt(j, "id").value_or(0);
    p.nom = readString(j, "nom");
    p.description = readOptString(j, "description");
    p.maxClients = readLenientInt(j, "maxClients");
    p.maxExerciseUsers = readLenientInt(j, "maxExerciseUsers");
    p.maxCoachs = readLenientInt(j, "maxCoachs");
    p.maxSalles = readLenientInt(j, "maxSalles");
    auto actif = j.find("actif");
    // A missing or null "actif" counts as active, and a boolean is taken as it is. Any other type
    // reads as inactive, so the number 1 or the text "true" gives false.
    p.actif = actif == j.end() || actif->is_null() || (actif->is_boolean() && actif->get<bool>());
    p.prixMensuel = readLenientDouble(j, "prixMensuel", DecimalComma::AsPoint);
    return p;
}

Json SubscriptionPlanDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    put(j, "nom", nom);
    putOpt(j, "description", description);
    putOpt(j, "maxClients", maxClients);
    putOpt(j, "maxExerciseUsers", maxExerciseUsers);
    putOpt(j, "maxCoachs", maxCoachs);
    putOpt(j, "maxSalles", maxSalles);
    put(j, "actif", actif);
    putOpt(j, "prixMensuel", prixMensuel);
    return j;
}

QCoro::Task<std::vector<SubscriptionPlanDto>> SubscriptionPlansService::list()
{
    return getList<SubscriptionPlanDto>(QStringLiteral("/subscription-plans"),
                                        Refusal::quotingBody(QStringLiteral("Erreur %1")));
}

QCoro::Task<SubscriptionPlanDto> SubscriptionPlansService::create(SubscriptionPlanDto plan)
{
    return postRecord(QStringLiteral("/subscription-plans"), std::move(plan),
                      Refusal::quotingBody(QStringLiteral("Création échouée (%1)")), {201, 200});
}

QCoro::Task<SubscriptionPlanDto> SubscriptionPlansService::update(int id, SubscriptionPlanDto plan)
{
    return putRecord(subscriptionPlanPath(id), std::move(plan),
                     Refusal::quotingBody(QStringLiteral("Mise à jour échouée (%1)")));
}

QCoro::Task<> SubscriptionPlansService::remove(int id)
{
    return deleteRecord(subscriptionPlanPath(id), Refusal::quotingBody(QStringLiteral("Suppression échouée (%1)")));
}

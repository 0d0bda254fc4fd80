#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// One of the platform's offers to the companies using it: a monthly price
// and the limits that come with it.
struct SubscriptionPlanDto
{
    int id = 0; // never sent: the path names the plan
    QString nom;
    std::optional<QString> description;
    std::optional<int> maxClients;
    std::optional<int> maxExerciseUsers;
    std::optional<int> maxCoachs;
    std::optional<int> maxSalles;
    bool actif = true;
    std::optional<double> prixMensuel;

    static SubscriptionPlanDto fromJson(const Json &j);
    Json toJson() const;
};

class SubscriptionPlansService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<SubscriptionPlanDto>> list();
    QCoro::Task<SubscriptionPlanDto> create(SubscriptionPlanDto plan);
    QCoro::Task<SubscriptionPlanDto> update(int id, SubscriptionPlanDto plan);
    QCoro::Task<> remove(int id);
};

#pragma once

#include "services/rest_resource.h"

#include <QDateTime>
#include <optional>
#include <vector>

// One credit movement of a member: credits of one course type added (a
// purchase) or removed (a course attended). The server sends them; the
// client only ever posts purchases.
struct DecompteDto
{
    std::optional<int> id;
    std::optional<int> typeCoursId;
    std::optional<int> coursId;
    int quantite = 0;
    std::optional<QDateTime> dateHeure;
    std::optional<int> tarifId;
    std::optional<double> montant;
    bool invoiced = false;

    static DecompteDto fromJson(const Json &j);
};

// One purchase line as the purchase screen posts it.
struct DecomptePurchase
{
    int societeId = 0;
    int clientId = 0;
    int typeCoursId = 0;
    std::optional<int> tarifId;
    int quantite = 0;
    double montant = 0;

    Json toJson() const;
};

class DecomptesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<DecompteDto>> list(std::optional<int> clientId = std::nullopt,
                                               std::optional<int> societeId = std::nullopt);
    // Records one purchase; refused with "Échec achat (" + status + ")" and the
    // body after ": " when there is one.
    QCoro::Task<> purchase(DecomptePurchase line);
};

#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// A room of a company, where courses take place.
struct SalleDto
{
    std::optional<int> id;
    QString nom;
    int societeId = 0;
    std::optional<int> capacite; // persons; none: unknown
    // Free opening-hours texts, Monday to Sunday; nothing reads them.
    std::optional<QString> ouvertureLundi, ouvertureMardi, ouvertureMercredi, ouvertureJeudi,
        ouvertureVendredi, ouvertureSamedi, ouvertureDimanche;
    std::optional<int> responsableId; // the user who manages the room
    std::optional<QString> adresse, codePostal, localite, pays;
    std::optional<QString> backcolor, fontcolor;

    static SalleDto fromJson(const Json &j);
    Json toJson() const;
};

class SallesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<SalleDto>> list(std::optional<int> societeId = std::nullopt);
    QCoro::Task<std::vector<SalleDto>> listBySociete(int societeId);
    QCoro::Task<SalleDto> getById(int id);
    QCoro::Task<SalleDto> create(SalleDto dto);
    QCoro::Task<SalleDto> update(int id, SalleDto dto);
    QCoro::Task<> remove(int id);
};

#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// A pack of course credits a company sells: so many courses of one course
// type for a price in euros.
struct TarifDto
{
    std::optional<int> id;
    QString nom;
    int societeId = 0;
    int typeCoursId = 0;
    double prix = 0;
    int nombreCours = 1;
    // Name of the course type when the server joins it in; display only, never sent.
    std::optional<QString> typeCoursNom;

    // The course type as lists show, search and sort it: its name, or "id:" + its id.
    QString typeCoursLabel() const;

    static TarifDto fromJson(const Json &j);
    Json toJson() const;
};

class TarifsService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<TarifDto>> list(std::optional<int> societeId = std::nullopt);
    QCoro::Task<TarifDto> create(TarifDto tarif);
    QCoro::Task<TarifDto> update(int id, TarifDto tarif);
    QCoro::Task<> remove(int id);
};

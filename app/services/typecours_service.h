#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// A course type (a discipline) of one company; prices are set per type.
struct TypeCoursDto
{
    std::optional<int> id;
    QString nom;
    int societeId = 0;
    // Only for display; the server may send it inside a "Societe" object.
    std::optional<QString> societeNom;

    static TypeCoursDto fromJson(const Json &j);
    Json toJson() const;

    // The company as shown, searched and sorted: its name, or "id:" + its id.
    QString societeDisplay() const;
};

class TypeCoursService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<TypeCoursDto>> list(std::optional<int> societeId = std::nullopt);
    QCoro::Task<TypeCoursDto> create(TypeCoursDto dto);
    QCoro::Task<TypeCoursDto> update(int id, TypeCoursDto dto);
    QCoro::Task<> remove(int id);
};

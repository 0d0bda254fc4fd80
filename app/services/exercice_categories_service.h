#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// A named, optionally coloured label grouping a company's exercises.
struct ExerciceCategoryDto
{
    std::optional<int> id;
    int societeId = 0;
    QString nom;
    std::optional<QString> description;
    std::optional<QString> couleur; // as typed or picked, e.g. "#FF8800"

    static ExerciceCategoryDto fromJson(const Json &j);
    Json toJson() const;
};

class ExerciceCategoriesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<ExerciceCategoryDto>> list(int societeId);
    QCoro::Task<ExerciceCategoryDto> create(ExerciceCategoryDto dto);
    // Sends exactly the given fields (see editedFields).
    QCoro::Task<ExerciceCategoryDto> update(int id, Json fields);
    QCoro::Task<> remove(int id);

    // The fields the categories screen sends on a change: the name always,
    // the description and colour as JSON null when empty, so that clearing
    // them on screen clears them on the server.
    static Json editedFields(const QString &nom, const QString &description, const QString &couleur);
};

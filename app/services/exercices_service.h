#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// The short form of a category that travels inside an exercise.
struct ExerciseCategoryRef
{
    std::optional<int> id;
    QString nom = QStringLiteral("Catégorie");

    static ExerciseCategoryRef fromJson(const Json &j);
};

// One entry of a company's training catalogue. Durations and pauses are
// minutes, fractions included (30 seconds is 0.5).
struct ExerciceDto
{
    std::optional<int> id;
    QString titre;
    std::optional<QString> description;
    std::optional<double> dureeMinutes;
    std::optional<int> niveau;
    std::optional<int> repetitions;
    std::optional<int> series;
    std::optional<double> pauseMinutes;
    std::optional<QString> videoUrl;
    std::optional<int> societeId;
    std::optional<int> userId;
    std::optional<int> salleId;
    // Joined in by the server; read only.
    std::optional<QString> userName;
    std::optional<QString> salleNom;
    std::vector<ExerciseCategoryRef> categories;
    // What is sent: the chosen categories. On reading, the ids of "categories".
    std::vector<int> categoryIds;

    static ExerciceDto fromJson(const Json &j);
    Json toJson() const;
};

class ExercicesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<ExerciceDto>> list(std::optional<int> societeId = std::nullopt);
    QCoro::Task<std::vector<ExerciceDto>> listBySociete(int societeId);
    QCoro::Task<ExerciceDto> create(ExerciceDto dto);
    QCoro::Task<ExerciceDto> update(int id, ExerciceDto dto);
    QCoro::Task<> remove(int id);
};

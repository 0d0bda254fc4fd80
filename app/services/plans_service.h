#pragma once

#include "services/exercise_line.h"
#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// A training plan ("parcours"): a named, ordered list of exercise lines of
// one company, usually led by one coach.
struct PlanDto
{
    std::optional<int> id;
    QString nom;
    std::optional<int> niveau;
    int societeId = 0;
    std::optional<int> coachId;
    std::optional<int> salleId;
    std::optional<int> maxParticipants;
    std::optional<bool> prive; // absent reads as not private everywhere
    std::optional<int> typeCoursId;

    static PlanDto fromJson(const Json &j);
    Json toJson() const;
};

// One line of a plan.
struct PlanExerciceDto : ExerciseLine
{
    int planId = 0;

    static PlanExerciceDto fromJson(const Json &j);
    Json toJson() const;
};

class PlansService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<PlanDto>> list(std::optional<int> societeId = std::nullopt);
    QCoro::Task<PlanDto> getById(int id);
    QCoro::Task<PlanDto> create(PlanDto dto);
    QCoro::Task<PlanDto> update(int id, PlanDto dto);
    QCoro::Task<> remove(int id);
    // The server copies the plan with its lines and answers the copy.
    QCoro::Task<PlanDto> duplicate(int id);
};

class PlansExercicesService : public RestResource
{
public:
    using RestResource::RestResource;

    // In the server's order, which is the order lines are shown in.
    QCoro::Task<std::vector<PlanExerciceDto>> list(std::optional<int> planId = std::nullopt);
    QCoro::Task<PlanExerciceDto> create(PlanExerciceDto dto);
    QCoro::Task<PlanExerciceDto> update(int id, PlanExerciceDto dto);
    QCoro::Task<> remove(int id);
    // Saves the positions of the lines that have an id, in one request; the
    // number of lines the server changed.
    QCoro::Task<int> reorder(std::vector<PlanExerciceDto> lines);
};

#pragma once

#include "services/rest_resource.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// A plan given to one member, optionally placed on a day and between two
// times of day so that it shows in the member's calendar. Written only.
struct PlanAssignmentDto
{
    int planId = 0;
    int userId = 0;
    std::optional<QDate> datePlanUser;
    std::optional<QTime> heureDebut;
    std::optional<QTime> heureFin;
    std::optional<QString> notes;

    Json toJson() const;
};

class PlanAssignmentsService : public RestResource
{
public:
    using RestResource::RestResource;

    // Both answer the stored assignment as the server wrote it; no screen
    // reads fields from it.
    QCoro::Task<Json> create(PlanAssignmentDto dto);
    QCoro::Task<Json> update(int id, PlanAssignmentDto dto);
};

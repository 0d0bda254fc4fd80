#pragma once

#include "services/rest_resource.h"

#include <QString>
#include <optional>
#include <vector>

// One entry of the signed-in member's agenda: a course he takes part in or a
// training plan scheduled for him.
struct CalendarEvent
{
    QString type = QStringLiteral("cours"); // "cours" or "plan"
    std::optional<int> id;
    QString title = QStringLiteral("Événement");
    std::optional<QString> date;
    std::optional<QString> start;
    std::optional<QString> end;
    // The whole object as sent: plan entries carry more than the common fields
    // ("planId", "assignedBy", "datePlanUser", "heureDebut", "heureFin").
    Json raw = Json::object();

    static CalendarEvent fromJson(const Json &j);

    bool isPlan() const { return type == QLatin1String("plan"); }
    // A text under a key of the raw object; anything else there gives none.
    std::optional<QString> rawText(const char *key) const;
    // Who scheduled a plan, when the raw "assignedBy" is an integer.
    std::optional<int> assignedBy() const;
    // The plan of a plan entry: the raw "planId", any number, truncated.
    std::optional<int> planId() const;
};

class CalendarService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<CalendarEvent>> mine();
};

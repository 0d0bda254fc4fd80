#pragma once

#include "services/plans_service.h"
#include "services/societes_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

// A training plan as an A4 PDF document: the company's letterhead and the
// coach on every page, the lines with the time each takes, and the total.
class PlanPdfBuilder
{
public:
    // Reads the company, its logo and the coach (each one that fails is left
    // out), then lays the plan out. Fails only when the PDF cannot be written.
    QCoro::Task<QByteArray> build(PlanDto plan, std::vector<PlanExerciceDto> lines);

    // The layout alone, with what was found.
    static QByteArray render(const PlanDto &plan, const std::vector<PlanExerciceDto> &lines,
                             const std::optional<SocieteDto> &societe, const QByteArray &logo,
                             const QString &coachName);

    // (d + p) × r × s minutes: the pause counts once per repetition, like the duration.
    static double lineMinutes(const PlanExerciceDto &line);
};

/*
 * Sends plan assignments to /plan-assignments, POST to create and PUT to change, and hands back
 * the server's JSON object after checking its shape instead of reading it into a record.
 */
#include "services/plan_assignments_service.h"

#include "services/wire_time.h"

namespace {
const Refusal AssignmentsFailed = Refusal::read();

// The answer is kept as it came, so it is bounded before anyone copies it.
Json answerOf(const ApiResponse &r)
{
    Json j = r.json();
    json::requireObject(j, "l’affectation");
    json::requireDepthAtMost(j, 32, "l’affectation");
    return j;
}
} // namespace

// Dates and times must first become text through wire, hence the written-out tests; an unset one
// leaves its key out of the body.
Json PlanAssignmentDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    put(j, "planId", planId);
    put(j, "userId", userId);
    if (datePlanUser) put(j, "datePlanUser", wire::fmtDate(*datePlanUser));
    if (heureDebut) put(j, "heureDebut", wire::fmtTime(*heureDebut));
    if (heureFin) put(j, "heureFin", wire::fmtTime(*heureFin));
    putOpt(j, "notes", notes);
    return j;
}

QCoro::Task<Json> PlanAssignmentsService::create(PlanAssignmentDto dto)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/plan-assignments"), bodyOf(dto));
    expectOk(r, {201}, AssignmentsFailed);
    // A throw here comes after the server has answered 201, so it does not mean that nothing was
    // stored.
    co_return answerOf(r);
}

QCoro::Task<Json> PlanAssignmentsService::update(int id, PlanAssignmentDto dto)
{
    const ApiResponse r = co_await api().put(QStringLiteral("/plan-assignments/%1").arg(id), bodyOf(dto));
    expectOk(r, {200}, AssignmentsFailed);
    co_return answerOf(r);
}

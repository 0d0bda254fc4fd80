/*
 * Reads and writes training plans and their lines over REST, each kind with its own record type
 * and service. A call usually builds a path, picks the Refusal that words its failures and leaves
 * the request, the status check and the decoding to the RestResource templates. Duplicating and
 * reordering go through these steps by hand, since one posts without a record and the other posts
 * a list and reads back a count.
 */
#include "services/plans_service.h"

namespace {
const QString PlanNotFound = QStringLiteral("Plan non trouvé");
const QString LineNotFound = QStringLiteral("Élément non trouvé");

QString planPath(int id)
{
    return QStringLiteral("/plans/%1").arg(id);
}
QString linePath(int id)
{
    return QStringLiteral("/plansexercices/%1").arg(id);
}
} // namespace

// societeId falls back on 0 when the key is absent, so 0 stands for no known company. The optional
// fields stay empty instead, and prive keeps absent apart from false.
PlanDto PlanDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le plan");
    PlanDto p;
    p.id = readOptTruncatedInt(j, "id");
    p.nom = readString(j, "nom");
    p.niveau = readOptTruncatedInt(j, "niveau");
    p.societeId = readOptTruncatedInt(j, "societeId").value_or(0);
    p.coachId = readOptTruncatedInt(j, "coachId");
    p.salleId = readOptTruncatedInt(j, "salleId");
    p.maxParticipants = readOptTruncatedInt(j, "maxParticipants");
    p.prive = readOptBool(j, "prive");
    p.typeCoursId = readOptTruncatedInt(j, "typeCoursId");
    return p;
}

Json PlanDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    putOpt(j, "niveau", niveau);
    put(j, "societeId", societeId);
    putOpt(j, "coachId", coachId);
    putOpt(j, "salleId", salleId);
    putOpt(j, "maxParticipants", maxParticipants);
    putOpt(j, "prive", prive);
    putOpt(j, "typeCoursId", typeCoursId);
    return j;
}

PlanExerciceDto PlanExerciceDto::fromJson(const Json &j)
{
    PlanExerciceDto l;
    // The cast limits the assignment to the ExerciseLine part, so planId, which readLine is given
    // separately, is not overwritten by it.
    static_cast<ExerciseLine &>(l) = readLine(j, "la ligne du plan", "planId", l.planId);
    return l;
}

Json PlanExerciceDto::toJson() const
{
    return writeLine("planId", planId);
}

QCoro::Task<std::vector<PlanDto>> PlansService::list(std::optional<int> societeId)
{
    return getList<PlanDto>(QStringLiteral("/plans") + filterQuery("societeId", societeId));
}

QCoro::Task<PlanDto> PlansService::getById(int id)
{
    return getRecord<PlanDto>(planPath(id), Refusal::read(PlanNotFound));
}

// Because of the true, a refusal whose body is not JSON raises the decoding error; a JSON object
// without a message reads "Création échouée (400)" for a 400.
QCoro::Task<PlanDto> PlansService::create(PlanDto dto)
{
    return postRecord(QStringLiteral("/plans"), std::move(dto), Refusal::create("message", true));
}

QCoro::Task<PlanDto> PlansService::update(int id, PlanDto dto)
{
    return putRecord(planPath(id), std::move(dto), Refusal::update(PlanNotFound));
}

QCoro::Task<> PlansService::remove(int id)
{
    return deleteRecord(planPath(id), Refusal::remove(PlanNotFound));
}

// A 404 has no text of its own here: a missing plan reads "Duplication échouée (404)", not
// PlanNotFound.
QCoro::Task<PlanDto> PlansService::duplicate(int id)
{
    const ApiResponse r = co_await api().post(planPath(id) + QStringLiteral("/duplicate"));
    expectOk(r, {201}, {QStringLiteral("Duplication échouée (%1)")});
    co_return readOne<PlanDto>(r);
}

QCoro::Task<std::vector<PlanExerciceDto>> PlansExercicesService::list(std::optional<int> planId)
{
    return getList<PlanExerciceDto>(QStringLiteral("/plansexercices") + filterQuery("planId", planId));
}

QCoro::Task<PlanExerciceDto> PlansExercicesService::create(PlanExerciceDto dto)
{
    return postRecord(QStringLiteral("/plansexercices"), std::move(dto), Refusal::create("message", true));
}

QCoro::Task<PlanExerciceDto> PlansExercicesService::update(int id, PlanExerciceDto dto)
{
    return putRecord(linePath(id), std::move(dto), Refusal::update(LineNotFound));
}

QCoro::Task<> PlansExercicesService::remove(int id)
{
    return deleteRecord(linePath(id), Refusal::remove(LineNotFound));
}

QCoro::Task<int> PlansExercicesService::reorder(std::vector<PlanExerciceDto> lines)
{
    Json items = Json::array();
    // The position sent is the line's own ordre, not its place in the vector, so callers renumber
    // first. Three lines with ids 4, none and 9 and ordre 1, 2 and 3 send 4 at 1 and 9 at 3.
    for (const PlanExerciceDto &l : lines)
        if (l.id) items.push_back(Json{{"id", *l.id}, {"ordre", l.ordre}});
    const Json body{{"items", std::move(items)}};
    const ApiResponse r = co_await api().post(QStringLiteral("/plansexercices/reorder"), json::dump(body));
    expectOk(r, {200}, {QStringLiteral("Reorder échoué (%1)")});
    // A reply object without "updated" counts as 0 lines changed.
    co_return json::readOptTruncatedInt(json::requireObject(r.json()), "updated").value_or(0);
}

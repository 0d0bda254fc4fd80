#include "services/salles_service.h"

#include "services/errors.h"

namespace {
const QString NotFound = QStringLiteral("Salle non trouvée");

QString path(int id)
{
    return QStringLiteral("/salles/%1").arg(id);
}
} // namespace

SalleDto SalleDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la salle");
    SalleDto s;
    s.id = readOptInt(j, "id");
    s.nom = readString(j, "nom");
    s.societeId = readTruncatedInt(j, "societeId");
    s.capacite = readOptTruncatedInt(j, "capacite");
    s.ouvertureLundi = readOptString(j, "ouvertureLundi");
    s.ouvertureMardi = readOptString(j, "ouvertureMardi");
    s.ouvertureMercredi = readOptString(j, "ouvertureMercredi");
    s.ouvertureJeudi = readOptString(j, "ouvertureJeudi");
    s.ouvertureVendredi = readOptString(j, "ouvertureVendredi");
    s.ouvertureSamedi = readOptString(j, "ouvertureSamedi");
    s.ouvertureDimanche = readOptString(j, "ouvertureDimanche");
    s.responsableId = readOptTruncatedInt(j, "responsableId");
    s.adresse = readOptString(j, "adresse");
    s.codePostal = readOptString(j, "codePostal");
    s.localite = readOptString(j, "localite");
    s.pays = readOptString(j, "pays");
    s.backcolor = readOptString(j, "backcolor");
    s.fontcolor = readOptString(j, "fontcolor");
    return s;
}

Json SalleDto::toJson() const
{
    using json::put;
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    put(j, "societeId", societeId);
    putOpt(j, "capacite", capacite);
    putOpt(j, "ouvertureLundi", ouvertureLundi);
    putOpt(j, "ouvertureMardi", ouvertureMardi);
    putOpt(j, "ouvertureMercredi", ouvertureMercredi);
    putOpt(j, "ouvertureJeudi", ouvertureJeudi);
    putOpt(j, "ouvertureVendredi", ouvertureVendredi);
    putOpt(j, "ouvertureSamedi", ouvertureSamedi);
    putOpt(j, "ouvertureDimanche", ouvertureDimanche);
    putOpt(j, "responsableId", responsableId);
    putOpt(j, "adresse", adresse);
    putOpt(j, "codePostal", codePostal);
    putOpt(j, "localite", localite);
    putOpt(j, "pays", pays);
    putOpt(j, "backcolor", backcolor);
    putOpt(j, "fontcolor", fontcolor);
    return j;
}

QCoro::Task<std::vector<SalleDto>> SallesService::list(std::optional<int> societeId)
{
    QString target = QStringLiteral("/salles");
    if (societeId) target += QStringLiteral("?societeId=%1").arg(*societeId);
    const ApiResponse r = co_await api().get(target);
    expectStatus(r, {200}, RestOp::Read);
    co_return readMany<SalleDto>(r);
}

QCoro::Task<std::vector<SalleDto>> SallesService::listBySociete(int societeId)
{
    const ApiResponse r = co_await api().get(QStringLiteral("/salles/societe/%1").arg(societeId));
    expectStatus(r, {200}, RestOp::Read);
    co_return readMany<SalleDto>(r);
}

QCoro::Task<SalleDto> SallesService::getById(int id)
{
    const ApiResponse r = co_await api().get(path(id));
    expectStatus(r, {200}, RestOp::Read, {{404, NotFound}});
    co_return readOne<SalleDto>(r);
}

QCoro::Task<SalleDto> SallesService::create(SalleDto dto)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/salles"), bodyOf(dto));
    expectStatus(r, {201}, RestOp::Create);
    co_return readOne<SalleDto>(r);
}

QCoro::Task<SalleDto> SallesService::update(int id, SalleDto dto)
{
    const ApiResponse r = co_await api().put(path(id), bodyOf(dto));
    expectStatus(r, {200}, RestOp::Update, {{404, NotFound}});
    co_return readOne<SalleDto>(r);
}

QCoro::Task<> SallesService::remove(int id)
{
    const ApiResponse r = co_await api().remove(path(id));
    expectStatus(r, {204}, RestOp::Delete, {{404, NotFound}});
}

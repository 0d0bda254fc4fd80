/*
 * Reads and writes the rooms of companies under /salles. SalleDto carries a room to and from JSON,
 * and SallesService hands each operation to a RestResource template with a path and, where the
 * default will not do, the Refusal for its failures. A 404 on a single room reads SalleNotFound,
 * while on a list it reads "Erreur 404".
 */
#include "services/salles_service.h"

#include "services/errors.h"

namespace {
const QString SalleNotFound = QStringLiteral("Salle non trouvée");

QString sallePath(int id)
{
    return QStringLiteral("/salles/%1").arg(id);
}
} // namespace

// Only nom and societeId go through the readers for required values; a plan, by contrast, may lack
// its company and then reads as 0. A new field has to be added both here and in toJson, or an
// update sends the room back without it.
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
    return getList<SalleDto>(QStringLiteral("/salles") + filterQuery("societeId", societeId));
}

// Asks by path where list asks by query: for company 4, /salles/societe/4 here and
// /salles?societeId=4 there. The id is mandatory, so there is no unfiltered form.
QCoro::Task<std::vector<SalleDto>> SallesService::listBySociete(int societeId)
{
    return getList<SalleDto>(QStringLiteral("/salles/societe/%1").arg(societeId));
}

QCoro::Task<SalleDto> SallesService::getById(int id)
{
    return getRecord<SalleDto>(sallePath(id), Refusal::read(SalleNotFound));
}

// Because of the false, a refusal whose body is not JSON, such as an HTML page with status 502,
// falls back on "Création échouée (502)"; creating a plan raises the decoding error instead.
QCoro::Task<SalleDto> SallesService::create(SalleDto dto)
{
    return postRecord(QStringLiteral("/salles"), std::move(dto), Refusal::create("message", false));
}

// The path names the room to change by id; dto.id only travels in the body and is not compared
// with it here.
QCoro::Task<SalleDto> SallesService::update(int id, SalleDto dto)
{
    return putRecord(sallePath(id), std::move(dto), Refusal::update(SalleNotFound));
}

QCoro::Task<> SallesService::remove(int id)
{
    return deleteRecord(sallePath(id), Refusal::remove(SalleNotFound));
}

#include "services/typecours_service.h"

#include "services/errors.h"

namespace {
const QString TypeCoursNotFound = QStringLiteral("Type de cours non trouvé");

QString typeCoursPath(int id)
{
    return QStringLiteral("/typecours/%1").arg(id);
}
} // namespace

TypeCoursDto TypeCoursDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le type de cours");
    TypeCoursDto t;
    t.id = readOptInt(j, "id");
    t.nom = readString(j, "nom");
    // Some answers carry the company id as text.
    t.societeId = readLooseInt(j, "societeId");
    // The joined company's name wins over the flat one when both are sent.
    if (const auto it = j.find("Societe"); it != j.end() && it->is_object()) {
        // A "Societe" object without a text "nom" sets nothing, so the flat field still gets its
        // turn: {"Societe": {"id": 3}, "societeNom": "Club A"} gives "Club A".
        if (const auto nom = it->find("nom"); nom != it->end() && nom->is_string())
            t.societeNom = QString::fromStdString(nom->get<std::string>());
    }
    if (!t.societeNom) t.societeNom = readOptString(j, "societeNom");
    return t;
}

Json TypeCoursDto::toJson() const
{
    using json::put;
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    put(j, "societeId", societeId);
    putOpt(j, "societeNom", societeNom);
    return j;
}

QString TypeCoursDto::societeDisplay() const
{
    // Company 12 without a name shows as "id:12". A name that is present but empty counts as a
    // name and is shown empty.
    return societeNom ? *societeNom : QStringLiteral("id:%1").arg(societeId);
}

QCoro::Task<std::vector<TypeCoursDto>> TypeCoursService::list(std::optional<int> societeId)
{
    return getList<TypeCoursDto>(QStringLiteral("/typecours") + filterQuery("societeId", societeId));
}

QCoro::Task<TypeCoursDto> TypeCoursService::create(TypeCoursDto dto)
{
    return postRecord(QStringLiteral("/typecours"), std::move(dto), Refusal::create("message", false));
}

QCoro::Task<TypeCoursDto> TypeCoursService::update(int id, TypeCoursDto dto)
{
    return putRecord(typeCoursPath(id), std::move(dto), Refusal::update(TypeCoursNotFound));
}

QCoro::Task<> TypeCoursService::remove(int id)
{
    return deleteRecord(typeCoursPath(id), Refusal::remove(TypeCoursNotFound));
}

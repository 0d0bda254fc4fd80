#include "services/typecours_service.h"

#include "services/errors.h"

namespace {
const QString NotFound = QStringLiteral("Type de cours non trouvé");

QString path(int id)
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
    return societeNom ? *societeNom : QStringLiteral("id:%1").arg(societeId);
}

QCoro::Task<std::vector<TypeCoursDto>> TypeCoursService::list(std::optional<int> societeId)
{
    QString target = QStringLiteral("/typecours");
    if (societeId) target += QStringLiteral("?societeId=%1").arg(*societeId);
    const ApiResponse r = co_await api().get(target);
    expectStatus(r, {200}, RestOp::Read);
    co_return readMany<TypeCoursDto>(r);
}

QCoro::Task<TypeCoursDto> TypeCoursService::create(TypeCoursDto dto)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/typecours"), bodyOf(dto));
    expectStatus(r, {201}, RestOp::Create);
    co_return readOne<TypeCoursDto>(r);
}

QCoro::Task<TypeCoursDto> TypeCoursService::update(int id, TypeCoursDto dto)
{
    const ApiResponse r = co_await api().put(path(id), bodyOf(dto));
    expectStatus(r, {200}, RestOp::Update, {{404, NotFound}});
    co_return readOne<TypeCoursDto>(r);
}

QCoro::Task<> TypeCoursService::remove(int id)
{
    const ApiResponse r = co_await api().remove(path(id));
    expectStatus(r, {204}, RestOp::Delete, {{404, NotFound}});
}

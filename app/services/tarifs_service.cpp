#include "services/tarifs_service.h"

namespace {
const QString TarifNotFound = QStringLiteral("Tarif non trouvé");

QString tarifPath(int id)
{
    return QStringLiteral("/tarifs/%1").arg(id);
}

// The server joins the course type under one of several spellings, depending
// on the query that produced the price.
std::optional<QString> joinedTypeName(const Json &j)
{
    // The spellings are tried in this order and the first object with a text "nom" wins. A null or
    // nameless entry does not end the search: {"TypeCours": null, "typeCours": {"nom": "Yoga"}}
    // gives "Yoga".
    for (const char *key : {"TypeCours", "TypeCour", "typeCours", "typecour"}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_object()) continue;
        auto nom = it->find("nom");
        if (nom != it->end() && nom->is_string())
            return QString::fromStdString(nom->get_ref<const std::string &>());
    }
    return std::nullopt;
}
} // namespace

QString TarifDto::typeCoursLabel() const
{
    // Without a joined name, type 7 shows as "id:7". Only an absent name triggers this; a name
    // that is present but empty is shown empty.
    return typeCoursNom.value_or(QStringLiteral("id:%1").arg(typeCoursId));
}

TarifDto TarifDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le tarif");
    TarifDto t;
    t.id = readOptInt(j, "id");
    t.nom = readOptString(j, "nom").value_or(QString());
    t.societeId = readLooseInt(j, "societeId");
    t.typeCoursId = readLooseInt(j, "typeCoursId");
    t.prix = readLooseDouble(j, "prix");
    // A price sent without a count stands for a single course, the same default as the field
    // itself.
    t.nombreCours = readOptLooseInt(j, "nombreCours").value_or(1);
    t.typeCoursNom = joinedTypeName(j);
    return t;
}

Json TarifDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    put(j, "societeId", societeId);
    put(j, "typeCoursId", typeCoursId);
    put(j, "prix", prix);
    put(j, "nombreCours", nombreCours);
    return j;
}

QCoro::Task<std::vector<TarifDto>> TarifsService::list(std::optional<int> societeId)
{
    return getList<TarifDto>(QStringLiteral("/tarifs") + filterQuery("societeId", societeId));
}

QCoro::Task<TarifDto> TarifsService::create(TarifDto tarif)
{
    return postRecord(QStringLiteral("/tarifs"), std::move(tarif), Refusal::create("error", false));
}

QCoro::Task<TarifDto> TarifsService::update(int id, TarifDto tarif)
{
    return putRecord(tarifPath(id), std::move(tarif), Refusal::update(TarifNotFound));
}

QCoro::Task<> TarifsService::remove(int id)
{
    return deleteRecord(tarifPath(id), Refusal::remove(TarifNotFound));
}

/*
 * Lists, creates, changes and deletes a company's exercise categories. A create sends a whole
 * ExerciceCategoryDto, but a change takes ready-made JSON, normally built by editedFields. The
 * difference matters for empty texts: toJson leaves an unset description or colour out, whereas
 * editedFields writes null.
 */
#include "services/exercice_categories_service.h"

namespace {
const QString CategoryNotFound = QStringLiteral("Catégorie introuvable");

QString categoryPath(int id)
{
    return QStringLiteral("/exercice-categories/%1").arg(id);
}

Json textOrNull(const QString &s)
{
    // A null QString counts as empty too, but a single space does not and is sent as text.
    return s.isEmpty() ? Json(nullptr) : json::value(s);
}
} // namespace

ExerciceCategoryDto ExerciceCategoryDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la catégorie");
    ExerciceCategoryDto c;
    c.id = readOptTruncatedInt(j, "id");
    c.societeId = readTruncatedInt(j, "societeId");
    c.nom = readString(j, "nom");
    c.description = readOptString(j, "description");
    c.couleur = readOptString(j, "couleur");
    return c;
}

Json ExerciceCategoryDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "societeId", societeId);
    put(j, "nom", nom);
    putOpt(j, "description", description);
    putOpt(j, "couleur", couleur);
    return j;
}

Json ExerciceCategoriesService::editedFields(const QString &nom, const QString &description,
                                             const QString &couleur)
{
    // For example ("Force", "", "#FF8800") gives
    // {"nom":"Force","description":null,"couleur":"#FF8800"}. Leaving the empty description out
    // would not tell the server to clear it.
    Json j = Json::object();
    json::put(j, "nom", nom);
    j["description"] = textOrNull(description);
    j["couleur"] = textOrNull(couleur);
    return j;
}

QCoro::Task<std::vector<ExerciceCategoryDto>> ExerciceCategoriesService::list(int societeId)
{
    return getList<ExerciceCategoryDto>(QStringLiteral("/exercice-categories") +
                                        filterQuery("societeId", societeId));
}

QCoro::Task<ExerciceCategoryDto> ExerciceCategoriesService::create(ExerciceCategoryDto dto)
{
    return postRecord(QStringLiteral("/exercice-categories"), std::move(dto), Refusal::create("error", true));
}

QCoro::Task<ExerciceCategoryDto> ExerciceCategoriesService::update(int id, Json fields)
{
    // The JSON goes out as given, with no check of its keys here. The answer is decoded as a full
    // category once its status is known to be 200.
    const ApiResponse r = co_await api().put(categoryPath(id), json::dump(fields));
    expectOk(r, {200}, Refusal::update(CategoryNotFound));
    co_return readOne<ExerciceCategoryDto>(r);
}

QCoro::Task<> ExerciceCategoriesService::remove(int id)
{
    return deleteRecord(categoryPath(id), Refusal::remove(CategoryNotFound));
}

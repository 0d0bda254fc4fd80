/*
 * Reads and writes the exercises of a training catalogue and sends the requests for them. Reading
 * takes in more than writing gives back: the user's name, the room's name and the category names
 * are for display, and toJson leaves them out. Categories go back as ids alone, so a change of
 * categories must be made in categoryIds, not in categories. Unlike a category, an exercise is
 * updated by sending the whole ExerciceDto.
 */
#include "services/exercices_service.h"

namespace {
const QString ExerciceNotFound = QStringLiteral("Exercice non trouvé");

QString exercicePath(int id)
{
    return QStringLiteral("/exercices/%1").arg(id);
}

// The object joined under `key`, or under its capitalised spelling when the
// first is absent; either must be an object when it is there.
const Json *joined(const Json &j, const char *key, const char *capitalised)
{
    // Both spellings are read before one is chosen, so a malformed "User" is refused even beside a
    // good "user". When both are objects, the lower-case one wins.
    const Json *other = json::readOptObject(j, capitalised);
    const Json *first = json::readOptObject(j, key);
    return first ? first : other;
}

std::optional<QString> userNameOf(const Json &j)
{
    const Json *user = joined(j, "user", "User");
    if (!user) return std::nullopt;
    // The keys are tried in this order, the email being the last resort for a user without a name.
    return json::readOptStringFirst(*user, {"nom", "name", "email"});
}

std::optional<QString> salleNomOf(const Json &j)
{
    const Json *salle = joined(j, "salle", "Salle");
    if (!salle) return std::nullopt;
    return json::readOptString(*salle, "nom");
}
} // namespace

ExerciseCategoryRef ExerciseCategoryRef::fromJson(const Json &j)
{
    using namespace json;
    ExerciseCategoryRef c;
    c.id = readOptTruncatedInt(j, "id");
    // Assigned only when present, so that a category without a name keeps the default label
    // "Catégorie". There is no object check here; the caller skips other values beforehand.
    if (auto nom = readOptString(j, "nom")) c.nom = *nom;
    return c;
}

ExerciceDto ExerciceDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "l’exercice");
    ExerciceDto e;
    e.id = readOptInt(j, "id");
    e.titre = readString(j, "titre");
    e.description = readOptString(j, "description");
    e.dureeMinutes = readLenientDouble(j, "dureeMinutes");
    e.niveau = readOptTruncatedInt(j, "niveau");
    e.repetitions = readOptTruncatedInt(j, "repetitions");
    e.series = readOptTruncatedInt(j, "series");
    e.pauseMinutes = readLenientDouble(j, "pauseMinutes");
    e.videoUrl = readOptString(j, "videoUrl");
    e.societeId = readOptTruncatedInt(j, "societeId");
    e.userId = readOptTruncatedInt(j, "userId");
    e.salleId = readOptTruncatedInt(j, "salleId");
    e.userName = userNameOf(j);
    e.salleNom = salleNomOf(j);
    auto categories = j.find("categories");
    // A missing or non-array "categories" leaves both lists empty and is no error.
    if (categories != j.end() && categories->is_array()) {
        for (const Json &c : *categories) {
            if (!c.is_object()) continue; // the server has sent bare ids here; they carry no name
            e.categories.push_back(ExerciseCategoryRef::fromJson(c));
            // The two lists can differ in length, so their positions must not be paired. From
            // [{"id":3,"nom":"Force"}, 7, {"nom":"Cardio"}], categories gets Force and Cardio, and
            // categoryIds gets just 3.
            if (e.categories.back().id) e.categoryIds.push_back(*e.categories.back().id);
        }
    }
    return e;
}

Json ExerciceDto::toJson() const
{
    using namespace json;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "titre", titre);
    putOpt(j, "description", description);
    putOpt(j, "dureeMinutes", dureeMinutes);
    putOpt(j, "niveau", niveau);
    putOpt(j, "repetitions", repetitions);
    putOpt(j, "series", series);
    putOpt(j, "pauseMinutes", pauseMinutes);
    putOpt(j, "videoUrl", videoUrl);
    putOpt(j, "societeId", societeId);
    putOpt(j, "userId", userId);
    putOpt(j, "salleId", salleId);
    // Created before the loop so that an exercise without categories sends []; with the loop
    // alone, the key would be missing.
    j["categoryIds"] = Json::array();
    for (int id : categoryIds)
        j["categoryIds"].push_back(id);
    return j;
}

QCoro::Task<std::vector<ExerciceDto>> ExercicesService::list(std::optional<int> societeId)
{
    // The company is an optional query filter here, while listBySociete requires one and puts it
    // in the path.
    return getList<ExerciceDto>(QStringLiteral("/exercices") + filterQuery("societeId", societeId));
}

QCoro::Task<std::vector<ExerciceDto>> ExercicesService::listBySociete(int societeId)
{
    return getList<ExerciceDto>(QStringLiteral("/exercices/societe/%1").arg(societeId));
}

QCoro::Task<ExerciceDto> ExercicesService::create(ExerciceDto dto)
{
    return postRecord(QStringLiteral("/exercices"), std::move(dto), Refusal::create("message", true));
}

QCoro::Task<ExerciceDto> ExercicesService::update(int id, ExerciceDto dto)
{
    return putRecord(exercicePath(id), std::move(dto), Refusal::update(ExerciceNotFound));
}

QCoro::Task<> ExercicesService::remove(int id)
{
    return deleteRecord(exercicePath(id), Refusal::remove(ExerciceNotFound));
}

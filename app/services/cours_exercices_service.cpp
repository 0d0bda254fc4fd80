/*
 * Maps the exercise lines of a course to and from JSON and sends the requests that list, create,
 * change and delete them. The part shared with other exercise lines is left to readLine and
 * writeLine; the course id is what this type adds. Requests go through the inherited helpers, and
 * nextOrdre works on lines already loaded, without asking the server.
 */
#include "services/cours_exercices_service.h"

#include <algorithm>
#include <limits>

namespace {
const QString CoursExerciceNotFound = QStringLiteral("Élément non trouvé");

// The server's resource name has a double "s".
QString coursExercicePath(int id)
{
    return QStringLiteral("/courssexercices/%1").arg(id);
}
} // namespace

CoursExerciceDto CoursExerciceDto::fromJson(const Json &j)
{
    CoursExerciceDto l;
    // The cast assigns the base part alone, so this assignment does not touch coursId.
    static_cast<ExerciseLine &>(l) = readLine(j, "la ligne du cours", "coursId", l.coursId);
    return l;
}

Json CoursExerciceDto::toJson() const
{
    return writeLine("coursId", coursId);
}

int CoursExercicesService::nextOrdre(const std::vector<CoursExerciceDto> &lines)
{
    // max_element gives end() for an empty list, which must not be dereferenced below. With
    // positions 0, 1 and 3 the result is 4, where the count would give 3 again.
    if (lines.empty()) return 0;
    const auto highest = std::max_element(lines.begin(), lines.end(),
                                          [](const auto &a, const auto &b) { return a.ordre < b.ordre; });
    // A position at the very top of the range stays there rather than wrap round.
    return highest->ordre == std::numeric_limits<int>::max() ? highest->ordre : highest->ordre + 1;
}

QCoro::Task<std::vector<CoursExerciceDto>> CoursExercicesService::list(std::optional<int> coursId)
{
    return getList<CoursExerciceDto>(QStringLiteral("/courssexercices") + filterQuery("coursId", coursId));
}

QCoro::Task<CoursExerciceDto> CoursExercicesService::create(CoursExerciceDto dto)
{
    return postRecord(QStringLiteral("/courssexercices"), std::move(dto), Refusal::create("message", true));
}

QCoro::Task<CoursExerciceDto> CoursExercicesService::update(int id, CoursExerciceDto dto)
{
    return putRecord(coursExercicePath(id), std::move(dto), Refusal::update(CoursExerciceNotFound));
}

QCoro::Task<> CoursExercicesService::remove(int id)
{
    return deleteRecord(coursExercicePath(id), Refusal::remove(CoursExerciceNotFound));
}

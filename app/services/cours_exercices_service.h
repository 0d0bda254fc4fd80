#pragma once

#include "services/exercise_line.h"
#include "services/rest_resource.h"

#include <optional>
#include <vector>

// One line of a course's exercise programme.
struct CoursExerciceDto : ExerciseLine
{
    int coursId = 0;

    static CoursExerciceDto fromJson(const Json &j);
    Json toJson() const;
};

class CoursExercicesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<CoursExerciceDto>> list(std::optional<int> coursId = std::nullopt);
    QCoro::Task<CoursExerciceDto> create(CoursExerciceDto dto);
    QCoro::Task<CoursExerciceDto> update(int id, CoursExerciceDto dto);
    QCoro::Task<> remove(int id);

    // Position for a line added after `lines`: one past the highest, 0 for
    // none. Positions need not be dense, so the count would collide.
    static int nextOrdre(const std::vector<CoursExerciceDto> &lines);
};

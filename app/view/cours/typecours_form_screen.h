#pragma once

#include "services/typecours_service.h"
#include "widgets/record_form.h"

#include <optional>

// Creates a course type, or renames one. Leaves with the saved type.
class TypeCoursFormScreen : public RecordForm<TypeCoursDto>
{
    Q_OBJECT
public:
    // societeId counts for a new type; a given type's own company takes precedence.
    explicit TypeCoursFormScreen(std::optional<TypeCoursDto> type = std::nullopt,
                                 std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> store();

    std::optional<int> societeId_;
    ChoiceList *societe_;
};

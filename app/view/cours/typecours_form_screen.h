/*
 * Declares the form for one course type, which edits or creates depending on whether a type is
 * passed in.
 */
#pragma once

#include "services/session.h"
#include "services/typecours_service.h"
#include "widgets/form_screen.h"

#include <optional>

class ChoiceList;
class QLineEdit;

// Creates a course type, or renames one. Leaves with the saved type.
class TypeCoursFormScreen : public FormScreen
{
    Q_OBJECT
public:
    // societeId counts for a new type; a given type's own company takes precedence.
    explicit TypeCoursFormScreen(std::optional<TypeCoursDto> type = std::nullopt,
                                 std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

private:
    QCoro::Task<> open();
    QCoro::Task<> store();

    // Must stay declared before societeId_, whose initializer reads it.
    std::optional<TypeCoursDto> type_;
    std::optional<int> societeId_;
    ChoiceList *societe_;
    QLineEdit *nom_;
};

#pragma once

#include "services/session.h"
#include "services/typecours_service.h"
#include "widgets/list_screen.h"

// The course types: a table with the company of each type, searched by name
// and company; administrators edit, remove and add types.
class TypeCoursListScreen : public ListScreen<TypeCoursDto>
{
    Q_OBJECT
public:
    explicit TypeCoursListScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<> open();
    QCoro::Task<std::vector<TypeCoursDto>> load();
    QCoro::Task<> edit(TypeCoursDto type);
    QCoro::Task<> add();

    Session session_;
    QAction *add_;
};

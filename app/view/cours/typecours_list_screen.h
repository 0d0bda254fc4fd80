#pragma once

#include "services/session.h"
#include "services/typecours_service.h"
#include "view/societe_scope.h"
#include "widgets/list_screen.h"

// The course types: a table with the company of each type, searched by name
// and company; administrators edit, remove and add types.
class TypeCoursListScreen : public ListScreen<TypeCoursDto>
{
    Q_OBJECT
public:
    explicit TypeCoursListScreen(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<std::vector<TypeCoursDto>> load();
    QCoro::Task<> edit(TypeCoursDto type);
    QCoro::Task<> confirmRemove(TypeCoursDto type);
    QCoro::Task<> add();

    Session session_;
    // An administrator works in one of his companies; anybody else sees the
    // types of every company.
    SocieteScope scope_{this, {.onlyFor = {Role::Admin}}};
    QAction *add_;
};

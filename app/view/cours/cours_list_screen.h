#pragma once

#include "services/cours_service.h"
#include "services/session.h"
#include "view/societe_scope.h"
#include "widgets/list_screen.h"

#include <QHash>
#include <optional>

// Every course of a company as a table: searched by name, room and coach,
// sorted by any column; staff edit, remove and create courses from here.
class CoursListScreen : public ListScreen<CoursDto>
{
    Q_OBJECT
public:
    explicit CoursListScreen(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<std::vector<CoursDto>> load();
    QCoro::Task<> fillLookups();
    QCoro::Task<> openForm(std::optional<CoursDto> cours);
    QCoro::Task<> confirmRemove(CoursDto cours);

    // The room's or coach's name as shown: "-" without one, "#" + id when unknown.
    QString salleShown(const CoursDto &c) const;
    QString coachShown(const CoursDto &c) const;
    // As searched and sorted: the name, the id as text when unknown, empty without one.
    QString salleKey(const CoursDto &c) const;
    QString coachKey(const CoursDto &c) const;

    Session session_;
    // An administrator picks one of his companies; the others see the first
    // of theirs.
    SocieteScope scope_{this, {.onlyFor = {Role::Admin}, .single = SocieteScope::Single::Text}};
    std::optional<int> defaultSocieteId_;
    bool defaultRead_ = false;
    // Names by id, read once per opening: a room made later shows as "#" + id.
    QHash<int, QString> salles_, types_, users_;
    bool lookupsRead_ = false;
};

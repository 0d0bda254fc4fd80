#pragma once

#include "services/salles_service.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "widgets/list_screen.h"

#include <optional>
#include <vector>

// The rooms of the user's first company (an administrator picks among his
// companies): searched by name, company and capacity, sorted by column,
// edited, removed and added.
class SallesListScreen : public ListScreen<SalleDto>
{
    Q_OBJECT
public:
    explicit SallesListScreen(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    void addColumns();
    QCoro::Task<std::vector<SalleDto>> load();
    QCoro::Task<> openForm(std::optional<SalleDto> salle);
    QCoro::Task<> confirmRemove(SalleDto salle);
    // The company a new room starts in.
    std::optional<int> companyForNewRoom() const;

    Session session_;
    std::vector<SocieteDto> societes_;
    bool societesLoaded_ = false;
    // The first of the user's companies: the rooms shown to anybody but an
    // administrator, who chooses his company in the scope row instead.
    std::optional<int> defaultSocieteId_;
};

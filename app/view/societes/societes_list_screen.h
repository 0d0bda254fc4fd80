#pragma once

#include "services/session.h"
#include "services/societes_service.h"
#include "widgets/list_screen.h"

class QAction;
class EmptyState;

// Every company of the platform, for the super-administrator: search, sort,
// creation, editing and removal. Anybody else is only told the list is not
// for him, and nothing is asked of the server.
class SocietesListScreen : public ListScreen<SocieteDto>
{
    Q_OBJECT
public:
    explicit SocietesListScreen(QWidget *parent = nullptr);

protected:
    // Reads who is signed in before anything is asked of the server.
    QCoro::Task<> opened() override;

private:
    void showDenied(bool denied);
    QCoro::Task<> openForm(std::optional<SocieteDto> societe);
    QCoro::Task<> confirmRemove(SocieteDto societe);

    Session session_;
    QAction *create_;
    EmptyState *denied_;
};

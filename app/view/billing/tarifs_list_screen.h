#pragma once

#include "services/session.h"
#include "services/tarifs_service.h"
#include "view/societe_scope.h"
#include "widgets/list_screen.h"

// The prices (packs of course credits) of the companies: an administrator
// sees those of one of his companies, anybody else every price. Searched by
// course type, name and price; edited, removed and added from here.
class TarifsListScreen : public ListScreen<TarifDto>
{
    Q_OBJECT
public:
    explicit TarifsListScreen(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<std::vector<TarifDto>> load();
    QCoro::Task<> edit(TarifDto tarif);
    QCoro::Task<> confirmRemove(TarifDto tarif);
    QCoro::Task<> add();
    // "Nouveau tarif" waits for a company to put the price in, for an administrator.
    void refreshAddAction();

    Session session_;
    SocieteScope scope_{this, {.onlyFor = {Role::Admin}}};
    QAction *add_;
};

#pragma once

#include "services/invoices_service.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "widgets/list_screen.h"

#include <optional>
#include <vector>

// "Factures": the invoices of a company, for staff. An administrator picks
// one of his companies; anybody else sees those of his first company. Each
// invoice opens in its detail screen or as a PDF.
class InvoicesListScreen : public ListScreen<DocHeadDto>
{
    Q_OBJECT
public:
    explicit InvoicesListScreen(QWidget *parent = nullptr);

    // The company whose invoices are asked for; none for every company the
    // server shows the user.
    std::optional<int> societeFilter() const;

private:
    QCoro::Task<std::vector<DocHeadDto>> load();
    // Reads who is signed in and his companies, once.
    QCoro::Task<> ready();
    QCoro::Task<> open(DocHeadDto invoice);
    QCoro::Task<> pdf(DocHeadDto invoice);

    bool ready_ = false;
    bool openedOnce_ = false;
    Session session_;
    std::vector<SocieteDto> societes_;
    // The first company's, for anybody but an administrator.
    std::optional<int> firstSocieteId_;
};

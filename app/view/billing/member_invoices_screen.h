#pragma once

#include "services/invoices_service.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "widgets/screen.h"

#include <optional>
#include <vector>

class BusyIndicator;
class ChoiceList;
class EmptyState;
class ErrorState;
class LazyCardList;
class QAction;
class QLabel;
class QStackedWidget;
class QWidget;
class SearchCard;

// "Mes factures": the signed-in member's invoices, newest first, in all his
// companies or in the one he picks; each opens in its detail or as a PDF.
class MemberInvoicesScreen : public Screen
{
    Q_OBJECT
public:
    explicit MemberInvoicesScreen(QWidget *parent = nullptr);

    LazyCardList *cards() const { return cards_; }
    // The invoices the cards show, in their order (after the search).
    const std::vector<DocHeadDto> &shown() const { return shown_; }
    bool isLoading() const { return loading_; }
    QString errorText() const { return error_; }
    std::optional<int> selectedSocieteId() const { return selected_; }

protected:
    QCoro::Task<> opened() override;

private:
    // Who is signed in, his companies, then his invoices.
    QCoro::Task<> start();
    QCoro::Task<> loadInvoices();
    QCoro::Task<> openDetail(int invoiceId);
    QCoro::Task<> openPdf(int invoiceId);
    void offerSocietes();
    void refilter();
    void showState();
    QWidget *makeCard(int index);

    QAction *refresh_;
    QWidget *societeRow_;
    ChoiceList *societeChoice_;
    QLabel *societeText_;
    SearchCard *search_;
    QStackedWidget *pages_;
    BusyIndicator *busy_;
    ErrorState *errorState_;
    EmptyState *emptyState_;
    LazyCardList *cards_;

    Session session_;
    std::vector<SocieteDto> societes_;
    std::optional<int> selected_;
    std::vector<DocHeadDto> invoices_; // newest first
    std::vector<DocHeadDto> shown_;
    bool loading_ = true;
    QString error_;
    int loads_ = 0; // the newest load wins
};

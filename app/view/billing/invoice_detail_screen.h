#pragma once

#include "pdf/invoice_payload.h"
#include "services/list_model.h"
#include "widgets/screen.h"

#include <optional>

class BusyIndicator;
class DataTable;
class ErrorState;
class QAction;
class QLabel;
class QStackedWidget;

// One line of an invoice with its position, as the detail's table shows it.
struct InvoiceDetailLine
{
    int position = 0; // from 1
    DocDetDto line;
};

// "Facture": one invoice as read, with who issued it and who it is made out
// to, its lines and the amount to pay; "PDF" opens its PDF.
class InvoiceDetailScreen : public Screen
{
    Q_OBJECT
public:
    explicit InvoiceDetailScreen(int invoiceId, QWidget *parent = nullptr);

    int invoiceId() const { return invoiceId_; }
    // From the start until the invoice is read, or could not be.
    bool isLoading() const { return loading_; }
    // The invoice once it is loaded.
    const std::optional<InvoicePayload> &payload() const { return payload_; }
    ListModel<InvoiceDetailLine> *linesModel() const { return linesModel_; }

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> openPdf();
    void show(const InvoicePayload &payload);

    int invoiceId_;
    std::optional<InvoicePayload> payload_;
    bool loading_ = true;
    QAction *pdf_;
    QStackedWidget *pages_;
    BusyIndicator *busy_;
    ErrorState *error_;
    QWidget *content_;
    QLabel *heading_;
    QLabel *date_;
    QLabel *issuerTitle_;
    QLabel *issuerLines_;
    QLabel *customerLines_;
    ListModel<InvoiceDetailLine> *linesModel_;
    DataTable *lines_;
    QLabel *total_;
};

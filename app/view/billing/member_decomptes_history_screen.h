#pragma once

#include "services/decomptes_service.h"
#include "services/users_service.h"
#include "widgets/list_screen.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

// What the invoice parameter dialog proposes for a new invoice; the server
// decides whatever is left out.
struct InvoiceParams
{
    std::optional<QString> jnl;
    std::optional<int> number;
    std::optional<double> vatpcDefault;
};

// Opens the invoice parameter dialog over `parent` for a company; nothing
// when the user closes it without parameters.
using InvoiceParamsDialogFactory =
    std::function<QCoro::Task<std::optional<InvoiceParams>>(QWidget *parent, int societeId)>;

// The dialog staff invoice with ("Créer une facture", InvoiceParamsDialog).
// Screens that open the history for staff pass this; without a factory the
// history offers no invoicing.
InvoiceParamsDialogFactory invoiceParamsDialog();

// A member's credit ledger in one company: every movement with its course
// type, price and coach, the course a consumed credit paid for and the
// invoice a purchase went into, and the balance that follows. Staff select
// purchases not yet invoiced and turn them into an invoice; a member reads
// his own ledger only. Both open the invoice a purchase went into.
//
// Invoicing needs the invoice parameter dialog: without a factory for it the
// screen offers neither the selection nor "Créer facture".
class MemberDecomptesHistoryScreen : public ListScreen<DecompteLedgerEntry>
{
    Q_OBJECT
public:
    MemberDecomptesHistoryScreen(int societeId, UserDto member, InvoiceParamsDialogFactory invoiceParams = {},
                                 QWidget *parent = nullptr);

    // The movement ids selected, in the order they were selected.
    const std::vector<int> &selection() const { return selection_; }
    bool isReadOnly() const { return readOnly_; }
    // Whether a movement may go into a new invoice: a purchase with an id, not
    // invoiced yet.
    static bool canBeInvoiced(const DecompteDto &movement);

    // The texts of the columns, for one movement.
    static QString dateText(const std::optional<QDateTime> &when);
    static QString unitPriceText(const DecompteDto &movement);
    static QString coursText(const LedgerCours &cours);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<bool> allowed();
    QCoro::Task<std::vector<DecompteLedgerEntry>> load();
    QCoro::Task<> toggle(DecompteLedgerEntry row);
    QCoro::Task<> createInvoice();
    QCoro::Task<> openInvoice(DecompteLedgerEntry row);
    bool selectable(const DecompteLedgerEntry &row) const;
    bool isSelected(const DecompteLedgerEntry &row) const;
    void keepSelectable();
    void selectionChanged();

    int societeId_;
    UserDto member_;
    InvoiceParamsDialogFactory invoiceParams_;
    bool readOnly_ = true; // until the session says otherwise
    std::vector<int> selection_;
    QAction *create_ = nullptr;
    QLabel *balances_;

    QHash<int, QString> typeNames_;
    QHash<int, QString> tarifLabels_;
    QHash<int, QString> coachOfCours_;
};

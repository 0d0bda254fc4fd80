#pragma once

#include "view/billing/member_decomptes_history_screen.h"
#include "widgets/kit_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;

// "Créer une facture": the journal, number and default VAT rate proposed to
// the server for a new invoice of one company. The number field is filled
// with the journal's next free number once the server gives it, unless the
// user typed one first. Named "invoiceParams", with "invoiceParams.jnl",
// "invoiceParams.number", "invoiceParams.vat", "invoiceParams.create" and
// "invoiceParams.cancel".
class InvoiceParamsDialog : public KitDialog
{
    Q_OBJECT
public:
    InvoiceParamsDialog(int societeId, QWidget *parent);

    // Opens the dialog over `parent` and gives what the user chose; nothing
    // when he cancels. The next number is asked as the dialog opens.
    static QCoro::Task<std::optional<InvoiceParams>> ask(QWidget *parent, int societeId);

    // What the fields make: empty fields propose nothing. Meaningful once
    // the fields are valid.
    InvoiceParams params() const;
    // Checks the number and the rate, showing what is wrong under each.
    bool validate();

    void accept() override;

private:
    // Asks the next number of the journal typed at opening; writes it while
    // the number field is still empty. The dialog may be gone by then.
    static QCoro::Task<> proposeNextNumber(QPointer<InvoiceParamsDialog> dialog);

    int societeId_;
    QLineEdit *jnl_;
    QLineEdit *number_;
    QLineEdit *vat_;
    QLabel *numberError_;
    QLabel *vatError_;
};

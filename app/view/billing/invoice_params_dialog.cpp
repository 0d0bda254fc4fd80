#include "view/billing/invoice_params_dialog.h"

#include "services/invoices_service.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/field_text.h"
#include "widgets/screen.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The journal the server numbers sales in when none is typed.
const QString DefaultJournal = QStringLiteral("VEN");

QLineEdit *paramsField(const QString &name, const QString &text)
{
    auto *field = new QLineEdit();
    field->setObjectName(QStringLiteral("invoiceParams.") + name);
    field->setText(text);
    field->setClearButtonEnabled(true);
    return field;
}

QLabel *paramsError(const QString &name)
{
    auto *error = new QLabel();
    error->setObjectName(QStringLiteral("invoiceParams.") + name + QStringLiteral("Error"));
    error->setWordWrap(true);
    setStyleRole(error, StyleRole::FieldError);
    error->hide();
    return error;
}

// A field over the message that says what is wrong with it.
QWidget *paramsWithError(QLineEdit *field, QLabel *error)
{
    auto *box = new QWidget();
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(field);
    v->addWidget(error);
    return box;
}

void paramsShowError(QLabel *error, const QString &text)
{
    setLiteralText(error, text);
    error->setVisible(!text.isEmpty());
}

} // namespace

InvoiceParamsDialogFactory invoiceParamsDialog()
{
    return [](QWidget *parent, int societeId) { return InvoiceParamsDialog::ask(parent, societeId); };
}

InvoiceParamsDialog::InvoiceParamsDialog(int societeId, QWidget *parent)
    : KitDialog(parent, QStringLiteral("invoiceParams"), QStringLiteral("Créer une facture")),
      societeId_(societeId)
{
    setMinimumWidth(420);
    jnl_ = paramsField(QStringLiteral("jnl"), DefaultJournal);
    number_ = paramsField(QStringLiteral("number"), QString());
    vat_ = paramsField(QStringLiteral("vat"), QStringLiteral("21"));
    numberError_ = paramsError(QStringLiteral("number"));
    vatError_ = paramsError(QStringLiteral("vat"));

    auto *form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    const auto row = [form](const QString &label, QLineEdit *field, QWidget *shown) {
        auto *l = new QLabel();
        setLiteralText(l, label);
        labelInput(l, field);
        form->addRow(l, shown);
    };
    row(QStringLiteral("JNL (journal)"), jnl_, jnl_);
    row(QStringLiteral("Numéro (optionel)"), number_, paramsWithError(number_, numberError_));
    row(QStringLiteral("TVA % (défaut)"), vat_, paramsWithError(vat_, vatError_));
    body()->addLayout(form);

    // A message goes as soon as the field is changed again.
    connect(number_, &QLineEdit::textEdited, this, [this] { paramsShowError(numberError_, {}); });
    connect(vat_, &QLineEdit::textEdited, this, [this] { paramsShowError(vatError_, {}); });

    addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    addButton(QStringLiteral("Créer"), QDialogButtonBox::AcceptRole, QStringLiteral("create"), true);
}

InvoiceParams InvoiceParamsDialog::params() const
{
    InvoiceParams p;
    p.jnl = fieldtext::trimmedOrNone(jnl_->text());
    p.number = fieldtext::wholeNumber(number_->text());
    p.vatpcDefault = fieldtext::decimalNumber(vat_->text());
    return p;
}

bool InvoiceParamsDialog::validate()
{
    // An empty field leaves the choice to the server; a text that does not
    // read as a number is refused rather than dropped, so that the invoice
    // never gets a number or a rate other than the one typed.
    QString numberFault;
    if (!number_->text().trimmed().isEmpty()) {
        const std::optional<int> n = fieldtext::wholeNumber(number_->text());
        if (!n || *n < 1)
            numberFault = QStringLiteral("Numéro invalide : un nombre entier positif est attendu");
    }
    QString vatFault;
    if (!vat_->text().trimmed().isEmpty()) {
        const std::optional<double> rate = fieldtext::decimalNumber(vat_->text());
        if (!rate || *rate < 0 || *rate > 100)
            vatFault = QStringLiteral("Taux invalide : un pourcentage entre 0 et 100 est attendu");
    }
    paramsShowError(numberError_, numberFault);
    paramsShowError(vatError_, vatFault);
    if (!numberFault.isEmpty())
        number_->setFocus();
    else if (!vatFault.isEmpty())
        vat_->setFocus();
    return numberFault.isEmpty() && vatFault.isEmpty();
}

void InvoiceParamsDialog::accept()
{
    if (validate()) KitDialog::accept();
}

QCoro::Task<> InvoiceParamsDialog::proposeNextNumber(QPointer<InvoiceParamsDialog> dialog)
{
    if (!dialog) co_return;
    const QString typed = dialog->jnl_->text().trimmed();
    const QString jnl = typed.isEmpty() ? DefaultJournal : typed;
    const int societeId = dialog->societeId_;
    try {
        const int next = co_await InvoicesService().getNextNumber(jnl, societeId);
        if (dialog && dialog->number_->text().isEmpty()) dialog->number_->setText(QString::number(next));
    } catch (const std::exception &) {
        // Without a proposal the field stays empty and the server numbers the invoice.
    }
}

QCoro::Task<std::optional<InvoiceParams>> InvoiceParamsDialog::ask(QWidget *parent, int societeId)
{
    auto *dialog = new InvoiceParamsDialog(societeId, parent);
    QCoro::Task<int> answer = awaitAnswer(dialog);
    QCoro::Task<> proposal = proposeNextNumber(QPointer<InvoiceParamsDialog>(dialog));
    // The proposal may still be on its way when the user answers: a screen
    // keeps it as its own work, so that it ends before the screen goes.
    if (auto *screen = qobject_cast<Screen *>(parent)) screen->run(std::move(proposal));
    const int result = co_await answer;
    std::optional<InvoiceParams> params;
    if (result == QDialog::Accepted) params = dialog->params();
    delete dialog;
    co_return params;
}

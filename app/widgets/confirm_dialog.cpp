#include "widgets/confirm_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCoro/QCoroSignal>

QCoro::Task<bool> confirm(QWidget *parent, QString title, QString text, QString confirmLabel,
                          QString cancelLabel)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto *message = new QLabel(text, dialog);
    message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *cancel = buttons->addButton(cancelLabel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirmDialog.cancel"));
    auto *ok = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("confirmDialog.confirm"));
    ok->setProperty("kind", "primary");
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(heading);
    layout->addWidget(message);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(360);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    co_return result == QDialog::Accepted;
}

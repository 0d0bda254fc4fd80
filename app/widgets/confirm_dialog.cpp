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
    // Deleted by hand after the answer: a dialog that deletes itself on close
    // would be gone before the queued "finished" reaches this coroutine.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

/*
 * Builds a window-modal dialog with a heading, a wrapped message and two buttons, opens it and
 * suspends the calling coroutine until the dialog reports that it has finished. The button box
 * turns the roles of its buttons into accept or reject, and that result code becomes the answer.
 */
#include "widgets/confirm_dialog.h"

#include "widgets/accessibility.h"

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
    // A parent owns the dialog and may delete it while the coroutine is suspended; the guarded
    // pointer then reads null instead of dangling.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setLiteralText(heading, title);
    auto *message = new QLabel(dialog);
    setLiteralText(message, text);
    message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    setLiteralText(cancel, cancelLabel);
    cancel->setObjectName(QStringLiteral("confirmDialog.cancel"));
    auto *ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    setLiteralText(ok, confirmLabel);
    ok->setObjectName(QStringLiteral("confirmDialog.confirm"));
    ok->setProperty("kind", "primary");
    // Enter confirms, unless the focus is on the other button.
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
    // Escape and the window's close button go through reject(), so they count as a refusal and
    // give false.
    co_return result == QDialog::Accepted;
}

/*
 * Shows file dialogs without blocking the event loop and gives their outcome to awaiting callers.
 * Saving, opening and image picking share one coroutine that owns the dialog's lifetime; the image
 * picker then reads the chosen file into memory.
 */
#include "platform/desktop_widgets_platform.h"

#include "services/errors.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QCoro/QCoroSignal>

namespace {

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog::AcceptMode mode, QString suggested, QString filter)
{
    // The active window is the parent and may be destroyed while the dialog is open, taking the
    // dialog with it. QPointer then turns null instead of dangling.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QString(), suggested, filter);
    dialog->setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening requires one existing file.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog) co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Deletion is deferred because the dialog may still be emitting the signal that resumed this
    // coroutine. The selection was copied just before.
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

} // namespace

QCoro::Task<std::optional<QString>> DialogFileSelector::saveFileName(QString suggestedName, QString filter)
{
    return runFileDialog(QFileDialog::AcceptSave, std::move(suggestedName), std::move(filter));
}

QCoro::Task<std::optional<QString>> DialogFileSelector::openFileName(QString filter)
{
    return runFileDialog(QFileDialog::AcceptOpen, {}, std::move(filter));
}

QCoro::Task<std::optional<QByteArray>> DialogImagePicker::pickImage()
{
    const auto path = co_await runFileDialog(QFileDialog::AcceptOpen, {},
                                             QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    // Cancelling gives an empty optional, whereas a chosen file that cannot be opened throws.
    if (!path) co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw KelumoError(QStringLiteral("Impossible de lire l'image : %1").arg(file.errorString()));
    co_return file.readAll();
}

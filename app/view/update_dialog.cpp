/*
 * Builds the modal update dialog in code, opens it and suspends as a coroutine until it finishes,
 * so the event loop keeps running while the user decides. If the answer is yes and an address is
 * present, that address goes to the platform, and a failure to open it is reported on the screen
 * that asked.
 */
#include "view/update_dialog.h"

#include "platform/platform.h"
#include "widgets/icons.h"
#include "widgets/screen.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<> showUpdateDialog(Screen *screen, AppUpdateInfo info)
{
    // Both objects can be destroyed while the coroutine is suspended, the dialog along with its
    // parent screen, so they are held by pointers that turn null. The update details were taken by
    // value and live in the coroutine's frame.
    QPointer<Screen> owner(screen);
    QPointer<QDialog> dialog = new QDialog(screen);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->setWindowTitle(QStringLiteral("Mise à jour disponible"));
    dialog->setModal(true);
    auto *v = new QVBoxLayout(dialog);
    v->setContentsMargins(24, 20, 24, 16);
    auto *head = new QHBoxLayout();
    auto *icon = new QLabel(dialog);
    icon->setPixmap(
        icons::themed(Icon::Update, dialog->palette().color(QPalette::Highlight), 28).pixmap(28, 28));
    auto *title = new QLabel(QStringLiteral("Mise à jour disponible"), dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(icon);
    head->addWidget(title, 1);
    v->addLayout(head);

    QStringList lines{QStringLiteral("Une nouvelle version de KELUMO est disponible !"), QString(),
                      QStringLiteral("• Version actuelle : v") + info.currentVersion,
                      QStringLiteral("• Nouvelle version : v") + info.latestVersion};
    if (info.date) lines << QStringLiteral("• Date : ") + *info.date;
    if (info.size) lines << QStringLiteral("• Taille : ") + *info.size;
    lines << QString()
          << QStringLiteral("Voulez-vous télécharger et installer cette mise à jour dès maintenant ?");
    auto *text = new QLabel(lines.join(u'\n'), dialog);
    text->setObjectName(QStringLiteral("updateDialog.text"));
    text->setWordWrap(true);
    v->addWidget(text);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("Plus tard"), dialog);
    later->setObjectName(QStringLiteral("updateDialog.later"));
    QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(later);
    // Without an address the only button is the one that rejects.
    if (info.url) {
        auto *update = new QPushButton(QStringLiteral("Mettre à jour"), dialog);
        update->setObjectName(QStringLiteral("updateDialog.update"));
        update->setProperty("kind", "primary");
        update->setDefault(true);
        QObject::connect(update, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addWidget(update);
    }
    v->addLayout(buttons);
    dialog->setMinimumWidth(440);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Deferred to the event loop, so that the dialog is not destroyed while it may still be
    // emitting its signal.
    if (dialog) dialog->deleteLater();
    // The order matters: the link is opened only after acceptance, and even if the screen has
    // gone; only the failure notice needs the screen.
    if (result == QDialog::Accepted && info.url && !platform::openExternalUrl(*info.url) && owner)
        owner->notify(QStringLiteral("Impossible d'ouvrir le lien : ") + *info.url);
}

/*
 * Puts a list of choices in a dialog and suspends until the user picks one or gives up. Each row
 * carries its value as item data, so a pick is read straight from the row and needs no lookup in
 * the choices. The pick is stored in a local of the coroutine before the dialog is accepted, and
 * the code after the wait returns it only for an accepted dialog.
 */
#include "widgets/choice_dialog.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Beyond this many entries a filter field saves scrolling.
constexpr int FilterFrom = 10;
} // namespace

QCoro::Task<std::optional<QVariant>> chooseFromList(QWidget *parent, QString title, QList<Choice> choices,
                                                    QString cancelLabel)
{
    QPointer<KitDialog> dialog = new KitDialog(parent, QStringLiteral("choiceDialog"), title);
    dialog->setMinimumWidth(400);

    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("choiceDialog.list"));
    setInputLabel(list, title);
    list->setProperty("role", "choiceList");
    list->setUniformItemSizes(true);
    list->setCursor(Qt::PointingHandCursor);
    for (const Choice &c : choices) {
        auto *item = new QListWidgetItem(c.label, list);
        item->setData(Qt::UserRole, c.value);
        // The 40 pixels here are the row height that the list height below is computed from;
        // change both together.
        item->setSizeHint(QSize(0, 40));
    }
    if (choices.size() >= FilterFrom) {
        auto *filter = new QLineEdit(dialog);
        filter->setObjectName(QStringLiteral("choiceDialog.filter"));
        filter->setPlaceholderText(QStringLiteral("Rechercher"));
        setInputLabel(filter, filter->placeholderText());
        filter->setClearButtonEnabled(true);
        QAction *magnifier = filter->addAction(
            icons::themed(Icon::Search, dialog->palette().color(QPalette::PlaceholderText), 20),
            QLineEdit::LeadingPosition);
        magnifier->setToolTip(QStringLiteral("Rechercher"));
        QObject::connect(magnifier, &QAction::triggered, filter, [filter] { filter->setFocus(); });
        nameFieldButtons(filter);
        // Rows are hidden, not removed, so their values survive any typing. The text is trimmed
        // first: " dup " finds "Dupont", and blanks alone show every row again.
        QObject::connect(filter, &QLineEdit::textChanged, list, [list](const QString &text) {
            const QString needle = text.trimmed();
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setHidden(!needle.isEmpty() &&
                                         !list->item(i)->text().contains(needle, Qt::CaseInsensitive));
        });
        dialog->body()->addWidget(filter);
    }
    // Three choices give a fixed 3 * 40 + 12 = 132 pixels and an empty list still gets one row,
    // 52. From nine on, 332 is only the minimum and the list may grow with the dialog.
    const int rows = std::clamp(int(choices.size()), 1, 8);
    if (choices.size() <= 8)
        list->setFixedHeight(rows * 40 + 12);
    else
        list->setMinimumHeight(rows * 40 + 12);
    dialog->body()->addWidget(list);

    std::optional<QVariant> chosen;
    auto take = [&chosen, dialog](QListWidgetItem *item) {
        // One click can raise both signals connected below; the first pick wins and the second is
        // dropped.
        if (!item || !dialog || chosen) return;
        chosen = item->data(Qt::UserRole);
        dialog->accept();
    };
    QObject::connect(list, &QListWidget::itemClicked, dialog, take);
    QObject::connect(list, &QListWidget::itemActivated, dialog, take);
    dialog->addButton(cancelLabel, QDialogButtonBox::RejectRole, QStringLiteral("cancel"));

    const int answer = co_await awaitAnswer(dialog);
    // The dialog may have been destroyed during the wait, which the QPointer shows as null.
    if (dialog) dialog->deleteLater();
    if (answer != QDialog::Accepted) co_return std::nullopt;
    co_return chosen;
}

/*
 * Builds a dialog as a fixed column of heading, body and button box, filled through body() and
 * addButton(). Buttons with an accepting or rejecting role end the dialog through the box's two
 * signals, and awaitAnswer turns that ending into a value a coroutine can wait for.
 */
#include "widgets/kit_dialog.h"

#include "widgets/accessibility.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

KitDialog::KitDialog(QWidget *parent, const QString &objectName, const QString &title) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setLiteralText(heading, title);
    layout->addWidget(heading);
    body_ = new QVBoxLayout();
    body_->setSpacing(10);
    layout->addLayout(body_, 1);
    buttons_ = new QDialogButtonBox(this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton *KitDialog::addButton(const QString &label, QDialogButtonBox::ButtonRole role,
                                  const QString &name, bool primary)
{
    QPushButton *button = buttons_->addButton(QString(), role);
    setLiteralText(button, label);
    button->setObjectName(objectName() + u'.' + name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(96);
    if (primary) {
        button->setProperty("kind", "primary");
        button->setDefault(true);
        // The button box may have polished it already (size hints); the style
        // sheet only sees the new property after a fresh polish.
        button->style()->unpolish(button);
        button->style()->polish(button);
    } else {
        // Push buttons in a dialog are auto-default from the start: with focus, a secondary button
        // would take Enter from the primary one.
        button->setAutoDefault(false);
    }
    return button;
}

QCoro::Task<int> awaitAnswer(QDialog *dialog)
{
    // The dialog can be destroyed while the coroutine is suspended; the answer is then Rejected,
    // whatever the signal carried.
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return guard ? result : int(QDialog::Rejected);
}

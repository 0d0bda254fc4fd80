#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDialogButtonBox>

class QPushButton;
class QVBoxLayout;

// A dialog in the kit's look: a heading, a body and a row of buttons, the
// primary one last. Every kit dialog is built on it so they all read alike.
class KitDialog : public QDialog
{
    Q_OBJECT
public:
    KitDialog(QWidget *parent, const QString &objectName, const QString &title);

    QVBoxLayout *body() const { return body_; }
    // A button named objectName() + "." + name; accept and reject roles close the dialog.
    QPushButton *addButton(const QString &label, QDialogButtonBox::ButtonRole role, const QString &name,
                           bool primary = false);

private:
    QVBoxLayout *body_;
    QDialogButtonBox *buttons_;
};

// Opens the dialog and waits for its answer (QDialog::Accepted or Rejected)
// without a nested event loop. The caller reads what it needs and then deletes
// the dialog: one that deleted itself on close would be gone before the queued
// "finished" reached the awaiting coroutine.
QCoro::Task<int> awaitAnswer(QDialog *dialog);

#pragma once

#include <QDialog>

class BusyIndicator;
class QLabel;

// A small modal dialog with a spinner and a line of text, shown while a
// screen gathers what it is about to show. The user cannot close it (no
// close button, Escape ignored): the work that opened it closes it.
class BusyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BusyDialog(QWidget *parent, const QString &objectName,
                        const QString &text = QStringLiteral("Chargement…"));

    // Shows the dialog, window-modal, without waiting.
    void start();
    // Closes it; the dialog may then be deleted.
    void stop();

protected:
    void reject() override;

private:
    BusyIndicator *spinner_;
    QLabel *text_;
    bool closing_ = false;
};

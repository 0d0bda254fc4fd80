#include "widgets/busy_dialog.h"

#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>

BusyDialog::BusyDialog(QWidget *parent, const QString &objectName, const QString &text) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(text);
    // Neither a close button nor a title-bar menu: nothing to dismiss it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 28, 20);
    layout->setSpacing(16);
    spinner_ = new BusyIndicator(this, 32);
    spinner_->setObjectName(objectName + QStringLiteral(".spinner"));
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    text_ = new QLabel(this);
    text_->setObjectName(objectName + QStringLiteral(".text"));
    setLiteralText(text_, text);
    layout->addWidget(text_, 1, Qt::AlignVCenter);
    setAccessibleName(text);
}

void BusyDialog::start()
{
    closing_ = false;
    spinner_->setRunning(true);
    open();
}

void BusyDialog::stop()
{
    spinner_->setRunning(false);
    closing_ = true;
    done(QDialog::Accepted);
}

// Escape and a request to close both come here (QDialog turns them into a
// rejection, and keeps the window open when it is still shown).
void BusyDialog::reject()
{
    if (closing_) QDialog::reject();
}

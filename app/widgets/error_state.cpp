#include "widgets/error_state.h"

#include <QPushButton>

ErrorState::ErrorState(const QString &text, const QString &objectName, QWidget *parent)
    : EmptyState(text, Icon::ErrorOutline, objectName, parent)
{
    actionButton()->setObjectName(objectName + QStringLiteral(".retry"));
    setProperty("error", true);
    connect(this, &EmptyState::actionTriggered, this, &ErrorState::retryRequested);
    refreshIcon();
}

void ErrorState::setRetryVisible(bool visible)
{
    setActionText(visible ? QStringLiteral("Réessayer") : QString());
}

// The style sheet has no error role in QPalette; the scheme's error red is
// the same for every company, so it is named here once.
QColor ErrorState::accent() const
{
    return QColor(0xBA, 0x1A, 0x1A);
}

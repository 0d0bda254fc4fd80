#pragma once

#include "widgets/empty_state.h"

// Shown in place of content that failed to load: the error's text in the
// error colour and, when the screen can try again, a "Réessayer" button.
class ErrorState : public EmptyState
{
    Q_OBJECT
public:
    explicit ErrorState(const QString &text = {}, const QString &objectName = QStringLiteral("errorState"),
                        QWidget *parent = nullptr);

    void setRetryVisible(bool visible);

signals:
    void retryRequested();

protected:
    QColor accent() const override;
};

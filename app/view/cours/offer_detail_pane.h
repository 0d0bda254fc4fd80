#pragma once

#include <QStackedWidget>

class BusyIndicator;
class EmptyState;
class ErrorState;
class QVBoxLayout;

// The content of a dialog that reads its lines when it opens (a course's
// participants, its exercises): a busy indicator, then the lines, a sentence
// when there is none, or the error.
class OfferDetailPane : public QStackedWidget
{
    Q_OBJECT
public:
    OfferDetailPane(const QString &objectName, const QString &emptyText, QWidget *parent = nullptr);

    void showBusy();
    void showError(const QString &text);
    // Shows the lines added since the last call; the sentence when there are none.
    void showLines();
    // A new line, owned by the pane, to be filled by the caller.
    QWidget *addLine();
    int lineCount() const { return lines_; }
    QString messageText() const;

private:
    BusyIndicator *busy_;
    EmptyState *empty_;
    ErrorState *error_;
    QWidget *list_;
    QVBoxLayout *listLayout_;
    int lines_ = 0;
};

#pragma once

#include <QLabel>
#include <QTimer>

// The transient notice at the bottom of the window. A new notice replaces the
// one shown; each stays four seconds.
class Notices : public QLabel
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 4000;
    explicit Notices(QWidget *parent);

    void show(const QString &text);
    // The text shown now, empty when no notice is visible.
    QString currentText() const { return isVisible() ? text() : QString(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QTimer hideTimer_;
};

#pragma once

#include <QLabel>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

// The transient notice at the bottom of the window. Each stays four seconds;
// a new notice replaces the one shown once that one has been readable for a
// moment, so that two notices of one action ("Échec upload avatar", then
// "Membre mis à jour") are both seen. Each notice is an alert for screen
// readers, spoken as it shows.
class Notices : public QLabel
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 4000;
    // How long a notice stays before a queued one replaces it.
    static constexpr int ReadableMs = 1200;
    explicit Notices(QWidget *parent);

    void show(const QString &text);
    // The text shown now, empty when no notice is visible.
    QString currentText() const { return isVisible() ? text() : QString(); }
    // Every notice asked for since the window opened, in order (the ones still
    // waiting their turn included): what the user reads, whatever the timing.
    const QStringList &history() const { return history_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void display(const QString &text);
    QTimer hideTimer_;
    QTimer nextTimer_;
    QElapsedTimer shown_;
    QStringList queue_;
    QStringList history_;
};

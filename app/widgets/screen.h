#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <type_traits>
#include <utility>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;
class NavigationStack;

// The frame of a screen: a title bar (back button, title, actions), the body,
// and a busy bar under the title while a request runs.
//
// A screen's asynchronous work goes through run() (and opened(), which the
// stack runs once the screen shows). The stack deletes a screen only once
// every piece of its work has ended, so a coroutine of the screen may touch
// the screen after each co_await without a guard of its own: a screen closed
// meanwhile is merely hidden and off the stack (notices then go nowhere).
// A failure that the work does not catch itself is logged and shown as the
// screen's failure notice.
class Screen : public QWidget
{
    Q_OBJECT
public:
    explicit Screen(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // A widget shown before the title (a logo), and a detail after it (a
    // company name); either may be removed again with nullptr / an empty text.
    void setTitleLeading(QWidget *widget);
    void setTitleDetail(const QString &detail);
    QString titleDetail() const;
    // A screen without title bar (login, start-up).
    void setTitleBarVisible(bool visible);
    // Adds a title-bar action; the button gets the action's objectName.
    QToolButton *addTitleAction(QAction *action);
    void setBody(QWidget *body);
    // Hands the body over (to be placed elsewhere) without deleting it.
    QWidget *takeBody();
    QWidget *body() const { return body_; }

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // The stack this screen is on, if any.
    NavigationStack *navigator() const { return stack_; }
    // Leaves the screen, handing the result to whoever pushed it.
    void finish(const QVariant &result = {});
    // Shows a notice at the bottom of the window.
    void notify(const QString &text);

    // Runs a piece of the screen's work (see above).
    void run(QCoro::Task<> work);
    // Awaits `task`, then hands its value to `onValue` (a member or lambda of
    // the screen); a failure ends in the screen's failure notice.
    template <typename T, typename F> void run(QCoro::Task<T> task, F onValue)
    {
        run(deliver(std::move(task), std::move(onValue)));
    }
    // Work of the screen that another part awaits (a picture field asking
    // the screen to delete the stored picture): the screen stays until it
    // has ended, as with run(); a failure goes on to whoever awaits it.
    template <typename T> QCoro::Task<T> held(QCoro::Task<T> work)
    {
        ++pending_;
        try {
            T value = co_await std::move(work);
            workEnded();
            co_return value;
        } catch (...) {
            workEnded();
            throw;
        }
    }
    // Pieces of work still running.
    int pendingWork() const { return pending_; }
    // Whether the screen has left its stack (its work may still be ending).
    bool isClosed() const { return finished_; }

signals:
    // Emitted once, when the screen leaves the stack.
    void finished(const QVariant &result);

protected:
    // What the screen loads once it shows. The stack runs it (as run() does)
    // after the screen is on top, so a screen that refuses its user can
    // finish() from here.
    virtual QCoro::Task<> opened() { co_return; }
    // The notice of a failure its work did not catch: "Erreur: " + message.
    virtual QString failureNotice(const std::exception &error) const;

private:
    friend class NavigationStack;
    void attach(NavigationStack *stack, bool canGoBack);
    // Starts opened(), once.
    void open();
    // The stack is done with the screen: it goes once its work has ended.
    void release();
    void deleteWhenIdle();
    void workEnded();
    void workFailed(const std::exception &error);
    static QCoro::Task<> track(Screen *screen, QCoro::Task<> work);
    template <typename T, typename F> static QCoro::Task<> deliver(QCoro::Task<T> task, F onValue)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            onValue();
        } else {
            onValue(co_await std::move(task));
        }
    }

    NavigationStack *stack_ = nullptr;
    QWidget *titleBar_;
    QToolButton *back_;
    QLabel *title_;
    QLabel *detail_;
    QHBoxLayout *leading_;
    QHBoxLayout *actions_;
    QProgressBar *busyBar_;
    QBoxLayout *layout_;
    QWidget *body_ = nullptr;
    bool busy_ = false;
    bool finished_ = false;
    bool openStarted_ = false;
    bool released_ = false;
    int pending_ = 0;
};

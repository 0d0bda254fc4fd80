#pragma once

#include <QVariant>
#include <QWidget>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;
class NavigationStack;

// The frame of a screen: a title bar (back button, title, actions), the body,
// and a busy bar under the title while a request runs.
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

signals:
    // Emitted once, when the screen leaves the stack.
    void finished(const QVariant &result);

private:
    friend class NavigationStack;
    void attach(NavigationStack *stack, bool canGoBack);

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
};

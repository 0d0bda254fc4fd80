#pragma once

#include <QWidget>

class NavigationStack;

// The root of the window: the navigation stack, themed from the current
// company and rebuilt whenever the company changes.
class MainApp : public QWidget
{
    Q_OBJECT
public:
    explicit MainApp(QWidget *parent = nullptr);

    NavigationStack *navigation() const { return stack_; }

    // French locale for the whole process, with Qt's own French texts for the
    // standard dialogs and buttons.
    static void installLocale();

private:
    void applyTheme();
    NavigationStack *stack_;
};

#pragma once

#include <QWidget>
#include <vector>

class Screen;
class Session;
class QPushButton;

// The home body when the role is unknown: a column of large buttons.
class GenericMenu : public QWidget
{
    Q_OBJECT
public:
    // The menu opens its screens over `from`.
    GenericMenu(Screen *from, const Session &session);

    // Text size of the buttons for a window width.
    static int fontSizeFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *column_;
    std::vector<QPushButton *> buttons_;
};

#pragma once

#include "services/session.h"

#include <QWidget>
#include <vector>

class HomeDashboard;
class ModuleTile;
class QLabel;
class QScrollArea;
class Screen;
class StatisticCard;

// The home body of one of the four roles: a header card with the role's
// figures, then its module tiles, which open their sub-menus over `from`.
class RoleDashboard : public QWidget
{
    Q_OBJECT
public:
    RoleDashboard(Screen *from, HomeDashboard *data, Role role);

    // Width of the content for the width available, and of a tile for the window width.
    static int contentWidth(int available);
    static int tileWidth(int windowWidth, int contentWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fitToWidth();

    HomeDashboard *data_;
    Role role_;
    QScrollArea *scroll_;
    QWidget *content_;
    QLabel *title_;
    QLabel *subtitle_;
    std::vector<StatisticCard *> cards_;
    std::vector<ModuleTile *> tiles_;
};

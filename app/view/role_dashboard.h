#pragma once

#include <QWidget>
#include <vector>

class HomeScreen;
class ModuleTile;
class QLabel;
class StatisticCard;

// The home body of one of the four roles: a header card with the role's
// figures, then its module tiles.
class RoleDashboard : public QWidget
{
    Q_OBJECT
public:
    RoleDashboard(HomeScreen *home, const QString &role);

    // Width of the content for the width available, and of a tile for the window width.
    static int contentWidth(int available);
    static int tileWidth(int windowWidth, int contentWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    HomeScreen *home_;
    QString role_;
    QWidget *content_;
    QLabel *title_;
    QLabel *subtitle_;
    std::vector<StatisticCard *> cards_;
    std::vector<ModuleTile *> tiles_;
};

#pragma once

#include "services/auth_service.h"
#include "services/home_stats.h"
#include "services/session.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <optional>

class QAction;

// Where every signed-in user lands: the active company in the title bar, the
// company switch, the dashboard of the role with its live figures, logout.
class HomeScreen : public Screen
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    const Session &session() const { return session_; }
    HomeDashboard *dashboard() const { return dashboard_; }
    bool hasLogo() const { return logo_.has_value(); }

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> loadSocieteMeta();
    QCoro::Task<> chooseSociete();
    void checkUpdateOnceFiguresLoaded();
    QCoro::Task<> checkUpdateSilently();
    QCoro::Task<> logout();
    void showBody();
    void refreshTitle();

    AuthService auth_;
    Session session_;
    HomeDashboard *dashboard_;
    std::optional<QByteArray> logo_;
    QAction *switchAction_;
    QAction *infoAction_;
    // Since the claims arrived, or since the last company switch.
    QElapsedTimer metaClock_;
};

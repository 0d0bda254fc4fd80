#pragma once

#include "services/auth_service.h"
#include "widgets/screen.h"

#include <QElapsedTimer>
#include <QCoro/QCoroTask>
#include <optional>

class QAction;

// The figures of one role's dashboard, with the company they belong to.
struct HomeStats
{
    int members = 0, coaches = 0, societes = 0, coursToday = 0;
    int invoices = 0, available = 0, decomptes = 0;
    std::optional<QString> companyName;
    bool busy = false;
};

// Where every signed-in user lands: the active company in the title bar, the
// company switch, the dashboard of the role with its live figures, logout.
class HomeScreen : public Screen
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    const std::optional<JwtClaims> &claims() const { return claims_; }
    // True when the role claim equals `role`, letter case aside.
    bool hasRole(const QString &role) const;

    const HomeStats &superAdminStats() const { return superAdmin_; }
    const HomeStats &adminStats() const { return admin_; }
    const HomeStats &coachStats() const { return coach_; }
    const HomeStats &clientStats() const { return client_; }
    const std::optional<QString> &titleCompanyName() const { return titleName_; }
    bool hasLogo() const { return logo_.has_value(); }

    // Today as the server reads dates.
    static QDate today();

signals:
    void statsChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> loadSocieteMeta();
    QCoro::Task<> loadSuperAdminStats();
    QCoro::Task<> loadAdminStats();
    QCoro::Task<> loadCoachStats(int coachId);
    QCoro::Task<> loadClientStats(int userId);
    QCoro::Task<> chooseSociete();
    QCoro::Task<> checkUpdateSilently();
    QCoro::Task<> logout();
    void startStatsByExactRole();
    void startStatsByRole();
    void showBody();
    void refreshTitle();

    AuthService auth_;
    std::optional<JwtClaims> claims_;
    bool claimsRead_ = false;
    std::optional<QString> titleName_;
    std::optional<QByteArray> logo_;
    HomeStats superAdmin_, admin_, coach_, client_;
    QAction *switchAction_;
    QAction *infoAction_;
    QElapsedTimer metaClock_;
};

#pragma once

#include "services/session.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <array>
#include <optional>

// The figures of one role's dashboard, with the company they belong to.
struct HomeStats
{
    int members = 0, coaches = 0, societes = 0, coursToday = 0;
    int invoices = 0, available = 0, decomptes = 0;
    std::optional<QString> companyName;
    bool busy = false;
};

// What the home screen shows besides its menus: each role's figures, loaded
// with the requests that do not depend on each other side by side, and the
// company name of the title bar. No widgets: the dashboard reads it, tests
// drive it alone.
class HomeDashboard : public QObject
{
    Q_OBJECT
public:
    explicit HomeDashboard(QObject *parent = nullptr);

    const HomeStats &stats(Role role) const;
    const std::optional<QString> &titleCompanyName() const { return titleName_; }
    void setTitleCompanyName(std::optional<QString> name);

    // Loads the figures of `role` for the user `userId` (the coach's courses, the
    // member's invoices). While that role's load runs, a new request is ignored.
    // Role::None loads nothing.
    void startStats(Role role, int userId);

    // Today as the server reads dates.
    static QDate today();

signals:
    void changed();

private:
    QCoro::Task<> run(Role role, int userId);

    std::array<HomeStats, 5> stats_; // indexed by Role
    std::optional<QString> titleName_;
};

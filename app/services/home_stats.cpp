#include "services/home_stats.h"

#include "services/cours_service.h"
#include "services/decomptes_service.h"
#include "services/invoices_service.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "services/when_all.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHomeStats, "kelumo.home")

namespace {

int countClients(const std::vector<UserDto> &users)
{
    return int(std::count_if(users.begin(), users.end(),
                             [](const UserDto &u) { return u.typeuser == roles::Client; }));
}

CoursFilter coursOfToday(std::optional<int> societeId, std::optional<int> coachId = std::nullopt)
{
    return CoursFilter{societeId, coachId, std::nullopt, HomeDashboard::today()};
}

// The company of a staff dashboard: the current one, else the first of the
// user's own; none when that list is empty or its first company has no id.
std::optional<SocieteDto> staffCompany(const std::vector<SocieteDto> &mine)
{
    if (mine.empty() || !mine.front().id) return std::nullopt;
    const auto &current = ThemeController::instance().current();
    SocieteDto company = current ? *current : mine.front();
    if (!company.id) company.id = mine.front().id;
    return company;
}

// The users of a company, or of the whole platform without one.
QCoro::Task<std::vector<UserDto>> peopleOf(UsersService &users, std::optional<int> societeId)
{
    if (societeId) return users.listBySociete(*societeId);
    return users.list();
}

QCoro::Task<std::vector<UserDto>> coachesOf(UsersService &users, std::optional<int> societeId)
{
    if (societeId) return users.listCoachesBySociete(*societeId);
    return users.listCoaches();
}

// The whole platform, or the current company when there is one.
QCoro::Task<HomeStats> superAdminStats()
{
    const auto &current = ThemeController::instance().current();
    const std::optional<int> id = current ? current->id : std::nullopt;
    UsersService users;
    SocietesService societes;
    CoursService cours;
    auto [p, c, s, today] = co_await whenAll(peopleOf(users, id), coachesOf(users, id), societes.list(),
                                             cours.list(coursOfToday(id)));
    HomeStats stats;
    stats.members = countClients(p);
    stats.coaches = int(c.size());
    stats.societes = int(s.size());
    stats.coursToday = int(today.size());
    co_return stats;
}

QCoro::Task<int> coachCount(UsersService &users, int societeId)
{
    co_return int((co_await users.listCoachesBySociete(societeId)).size());
}

QCoro::Task<int> invoiceCount(InvoicesService &invoices, int societeId)
{
    co_return int((co_await invoices.list(20, std::nullopt, societeId)).size());
}

// The coaches for an administrator, the last invoices for a coach.
QCoro::Task<int> thirdCount(std::optional<int> coachId, UsersService &users, InvoicesService &invoices, int societeId)
{
    if (coachId) return invoiceCount(invoices, societeId);
    return coachCount(users, societeId);
}

// An administrator's figures, or a coach's (`coachId`): the members of the
// company, its courses of the day (the coach's own), then the coaches for an
// administrator, the company's last invoices for a coach.
QCoro::Task<HomeStats> staffStats(std::optional<int> coachId)
{
    const auto company = staffCompany(co_await SocietesService().mineList());
    if (!company) co_return HomeStats{};
    const int id = *company->id;
    UsersService users;
    CoursService cours;
    InvoicesService invoices;
    auto [people, today, third] = co_await whenAll(users.listBySociete(id), cours.list(coursOfToday(id, coachId)),
                                                   thirdCount(coachId, users, invoices, id));
    HomeStats stats;
    stats.members = countClients(people);
    stats.coursToday = int(today.size());
    (coachId ? stats.invoices : stats.coaches) = third;
    stats.companyName = company->nom;
    co_return stats;
}

QCoro::Task<int> decomptesCount(int userId, std::optional<int> societeId)
{
    if (!societeId || userId == 0) co_return 0;
    co_return int((co_await DecomptesService().list(userId, *societeId)).size());
}

QCoro::Task<HomeStats> clientStats(int userId)
{
    SocietesService societes;
    CoursService cours;
    InvoicesService invoices;
    // With a current company the credit movements need not wait for the
    // company list; without one they go to the first company of that list.
    const std::optional<SocieteDto> current = ThemeController::instance().current();
    auto [mine, available, issued, known] =
        co_await whenAll(societes.mineList(), cours.available(), invoices.list(30, userId),
                         decomptesCount(userId, current ? current->id : std::nullopt));
    std::optional<SocieteDto> company = current;
    if (!company && !mine.empty()) company = mine.front();
    HomeStats stats;
    stats.available = int(available.size());
    stats.invoices = int(issued.size());
    stats.decomptes = known;
    if (!current) stats.decomptes = co_await decomptesCount(userId, company ? company->id : std::nullopt);
    stats.companyName = company ? std::optional<QString>(company->nom) : std::nullopt;
    co_return stats;
}

QString loadName(Role role)
{
    switch (role) {
    case Role::SuperAdmin: return QStringLiteral("_loadSuperAdminStats");
    case Role::Admin: return QStringLiteral("_loadAdminStats");
    case Role::Coach: return QStringLiteral("_loadCoachStats");
    case Role::Client: return QStringLiteral("_loadClientStats");
    case Role::None: break;
    }
    return {};
}

} // namespace

HomeDashboard::HomeDashboard(QObject *parent) : QObject(parent) {}

QDate HomeDashboard::today() { return QDate::currentDate(); }

const HomeStats &HomeDashboard::stats(Role role) const { return stats_[size_t(role)]; }

void HomeDashboard::setTitleCompanyName(std::optional<QString> name)
{
    titleName_ = std::move(name);
    emit changed();
}

void HomeDashboard::startStats(Role role, int userId)
{
    if (role == Role::None || stats_[size_t(role)].busy) return;
    run(role, userId);
}

QCoro::Task<> HomeDashboard::run(Role role, int userId)
{
    QPointer self(this);
    stats_[size_t(role)].busy = true;
    emit changed();
    std::optional<HomeStats> fetched;
    try {
        switch (role) {
        case Role::SuperAdmin: fetched = co_await superAdminStats(); break;
        case Role::Admin: fetched = co_await staffStats(std::nullopt); break;
        case Role::Coach: fetched = co_await staffStats(userId); break;
        case Role::Client: fetched = co_await clientStats(userId); break;
        case Role::None: break;
        }
    } catch (const std::exception &e) {
        qCDebug(lcHomeStats).noquote() << QStringLiteral("[HomeScreen] %1 failed: %2")
                                              .arg(loadName(role), QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    HomeStats &stats = stats_[size_t(role)];
    // All figures of one load change together, and only when all arrived.
    if (fetched) stats = *fetched;
    stats.busy = false;
    emit changed();
}

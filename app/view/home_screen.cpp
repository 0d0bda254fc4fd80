#include "view/home_screen.h"

#include "services/app_update_service.h"
#include "services/cours_service.h"
#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/invoices_service.h"
#include "services/societes_service.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "view/connection_info_screen.h"
#include "view/generic_menu.h"
#include "view/home_flows.h"
#include "view/role_dashboard.h"
#include "view/screens.h"
#include "view/update_dialog.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QToolButton>
#include <chrono>

Q_LOGGING_CATEGORY(lcHome, "kelumo.home")

using namespace std::chrono_literals;

namespace {

void log(const QString &line)
{
    qCDebug(lcHome).noquote() << QStringLiteral("[HomeScreen] ") + line;
}

int countClients(const std::vector<UserDto> &users)
{
    return int(std::count_if(users.begin(), users.end(),
                             [](const UserDto &u) { return u.typeuser == roles::Client; }));
}

// Runs one statistics load under its busy flag; a second request while it runs is ignored.
struct BusyGuard
{
    QPointer<HomeScreen> screen;
    HomeStats &stats;
    ~BusyGuard()
    {
        if (screen) {
            stats.busy = false;
            emit screen->statsChanged();
        }
    }
};

using LogoSlot = std::optional<std::optional<QByteArray>>;

// Fetches the logo into `slot` and wakes whoever waits on `waker`.
QCoro::Task<> fetchLogo(int societeId, std::shared_ptr<LogoSlot> slot, std::shared_ptr<QTimer> waker)
{
    auto bytes = co_await SocietesService().getLogo(societeId); // never raises
    *slot = std::move(bytes);
    waker->start(0);
}

// The logo, or a failure when it does not come within `limit`. The download
// itself runs on; what arrives after the limit is dropped.
QCoro::Task<std::optional<QByteArray>> logoWithin(int societeId, std::chrono::milliseconds limit)
{
    auto slot = std::make_shared<LogoSlot>();
    auto waker = std::make_shared<QTimer>();
    waker->setSingleShot(true);
    fetchLogo(societeId, slot, waker);
    if (!*slot) {
        waker->start(limit);
        co_await qCoro(waker.get()).waitForTimeout();
    }
    if (!*slot) throw KelumoError(QStringLiteral("délai de %1 ms dépassé").arg(limit.count()));
    co_return **slot;
}

} // namespace

Screen *createHomeScreen()
{
    return new HomeScreen();
}

QDate HomeScreen::today()
{
    return QDate::currentDate();
}

HomeScreen::HomeScreen(QWidget *parent) : Screen(QStringLiteral("Accueil"), parent)
{
    setObjectName(QStringLiteral("home"));
    const QColor iconColor = palette().color(QPalette::WindowText);
    switchAction_ =
        new QAction(icons::themed(QStringLiteral("swap"), iconColor), QStringLiteral("Changer de société"));
    switchAction_->setObjectName(QStringLiteral("home.switchSociete"));
    switchAction_->setToolTip(QStringLiteral("Changer de société"));
    connect(switchAction_, &QAction::triggered, this, [this] { chooseSociete(); });
    infoAction_ =
        new QAction(icons::themed(QStringLiteral("info"), iconColor), QStringLiteral("Infos de connexion"));
    infoAction_->setObjectName(QStringLiteral("home.connectionInfo"));
    infoAction_->setToolTip(QStringLiteral("Infos de connexion"));
    connect(infoAction_, &QAction::triggered, this, [this] {
        if (navigator()) navigator()->push(new ConnectionInfoScreen());
    });
    auto *logoutAction =
        new QAction(icons::themed(QStringLiteral("logout"), iconColor), QStringLiteral("Déconnexion"));
    logoutAction->setObjectName(QStringLiteral("home.logout"));
    logoutAction->setToolTip(QStringLiteral("Déconnexion"));
    connect(logoutAction, &QAction::triggered, this, [this] { logout(); });
    addTitleAction(switchAction_);
    addTitleAction(infoAction_);
    addTitleAction(logoutAction);
    switchAction_->setVisible(false);
    infoAction_->setVisible(false);

    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        const auto &current = ThemeController::instance().current();
        titleName_ = current ? std::optional<QString>(current->nom) : std::nullopt;
        refreshTitle();
    });
    showBody();
    load();
}

bool HomeScreen::hasRole(const QString &role) const
{
    return claims_ && claims_->typeuser && claims_->typeuser->compare(role, Qt::CaseInsensitive) == 0;
}

void HomeScreen::showBody()
{
    const QString role = claims_ ? claims_->typeuser.value_or(QString()) : QString();
    if (role == roles::SuperAdmin || role == roles::Admin || role == roles::Coach || role == roles::Client)
        setBody(new RoleDashboard(this, role));
    else
        setBody(new GenericMenu(this));
    switchAction_->setVisible(claims_.has_value());
    infoAction_->setVisible(hasRole(roles::Admin) || hasRole(roles::SuperAdmin));
}

void HomeScreen::refreshTitle()
{
    setTitleDetail(titleName_.value_or(QString()));
    emit statsChanged(); // the super-administrator's subtitle shows this name
    if (logo_) {
        auto *logo = new Avatar(32, QStringLiteral("home.logo"));
        logo->setImageData(*logo_);
        setTitleLeading(logo);
    } else {
        setTitleLeading(nullptr);
    }
}

QCoro::Task<> HomeScreen::load()
{
    QPointer self(this);
    log(QStringLiteral("_load start"));
    QElapsedTimer clock;
    clock.start();
    std::optional<JwtClaims> claims;
    try {
        claims = co_await auth_.getCurrentUserClaims();
    } catch (const std::exception &e) {
        log(QStringLiteral("claims failed: ") + QString::fromUtf8(e.what()));
    }
    log(QStringLiteral("claims received in %1ms").arg(clock.elapsed()));
    if (!self) co_return;
    claims_ = claims;
    claimsRead_ = true;
    showBody();

    co_await ThemeController::instance().load();
    if (!self) co_return;
    startStatsByExactRole();
    metaClock_.start();
    loadSocieteMeta();
    checkUpdateSilently();
}

void HomeScreen::startStatsByExactRole()
{
    if (!claims_ || !claims_->typeuser) return;
    const QString &role = *claims_->typeuser;
    if (role == roles::SuperAdmin)
        loadSuperAdminStats();
    else if (role == roles::Admin)
        loadAdminStats();
    else if (role == roles::Coach)
        loadCoachStats(claims_->id);
    else if (role == roles::Client)
        loadClientStats(claims_->id);
}

void HomeScreen::startStatsByRole()
{
    if (hasRole(roles::SuperAdmin))
        loadSuperAdminStats();
    else if (hasRole(roles::Admin))
        loadAdminStats();
    else if (hasRole(roles::Coach))
        loadCoachStats(claims_->id);
    else if (hasRole(roles::Client))
        loadClientStats(claims_->id);
}

QCoro::Task<> HomeScreen::loadSocieteMeta()
{
    QPointer self(this);
    try {
        const auto current = ThemeController::instance().current();
        std::optional<QString> name = current ? std::optional<QString>(current->nom) : std::nullopt;
        std::optional<QByteArray> logo;
        if (current && current->id) {
            QElapsedTimer clock;
            clock.start();
            try {
                logo = co_await logoWithin(*current->id, 7s);
                if (logo)
                    log(QStringLiteral("logo received in %1ms (total %2ms)")
                            .arg(clock.elapsed())
                            .arg(metaClock_.elapsed()));
            } catch (const std::exception &e) {
                log(QStringLiteral("getLogo failed: ") + QString::fromUtf8(e.what()));
            }
        }
        if (!self) co_return;
        titleName_ = name;
        logo_ = logo;
        refreshTitle();
        log(QStringLiteral("_loadSocieteMeta total %1ms").arg(metaClock_.elapsed()));
    } catch (const std::exception &e) {
        log(QStringLiteral("mineList failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::loadSuperAdminStats()
{
    if (superAdmin_.busy) co_return;
    QPointer self(this);
    superAdmin_.busy = true;
    emit statsChanged();
    BusyGuard guard{self, superAdmin_};
    try {
        const auto current = ThemeController::instance().current();
        const std::optional<int> id = current ? current->id : std::nullopt;
        UsersService users;
        std::vector<UserDto> people, coaches;
        if (id) {
            people = co_await users.listBySociete(*id);
            coaches = co_await users.listCoachesBySociete(*id);
        } else {
            people = co_await users.list();
            coaches = co_await users.listCoaches();
        }
        const auto societes = co_await SocietesService().list();
        const auto cours = co_await CoursService().list(CoursFilter{id, std::nullopt, std::nullopt, today()});
        if (!self) co_return;
        superAdmin_.members = countClients(people);
        superAdmin_.coaches = int(coaches.size());
        superAdmin_.societes = int(societes.size());
        superAdmin_.coursToday = int(cours.size());
    } catch (const std::exception &e) {
        log(QStringLiteral("_loadSuperAdminStats failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::loadAdminStats()
{
    if (admin_.busy) co_return;
    QPointer self(this);
    admin_.busy = true;
    emit statsChanged();
    BusyGuard guard{self, admin_};
    try {
        const auto mine = co_await SocietesService().mineList();
        if (!self) co_return;
        if (mine.empty() || !mine.front().id) {
            admin_.companyName.reset();
            admin_.members = admin_.coaches = admin_.coursToday = 0;
            co_return;
        }
        const auto current = ThemeController::instance().current();
        const SocieteDto company = current ? *current : mine.front();
        const int id = company.id.value_or(*mine.front().id);
        UsersService users;
        const auto people = co_await users.listBySociete(id);
        const auto coaches = co_await users.listCoachesBySociete(id);
        const auto cours = co_await CoursService().list(CoursFilter{id, std::nullopt, std::nullopt, today()});
        if (!self) co_return;
        admin_.members = countClients(people);
        admin_.coaches = int(coaches.size());
        admin_.coursToday = int(cours.size());
        admin_.companyName = company.nom;
    } catch (const std::exception &e) {
        log(QStringLiteral("_loadAdminStats failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::loadCoachStats(int coachId)
{
    if (coach_.busy) co_return;
    QPointer self(this);
    coach_.busy = true;
    emit statsChanged();
    BusyGuard guard{self, coach_};
    try {
        const auto mine = co_await SocietesService().mineList();
        if (!self) co_return;
        if (mine.empty() || !mine.front().id) {
            coach_.companyName.reset();
            coach_.members = coach_.coursToday = coach_.invoices = 0;
            co_return;
        }
        const auto current = ThemeController::instance().current();
        const SocieteDto company = current ? *current : mine.front();
        const int id = company.id.value_or(*mine.front().id);
        const auto people = co_await UsersService().listBySociete(id);
        const auto cours = co_await CoursService().list(CoursFilter{id, coachId, std::nullopt, today()});
        const auto invoices = co_await InvoicesService().list(20, std::nullopt, id);
        if (!self) co_return;
        coach_.members = countClients(people);
        coach_.coursToday = int(cours.size());
        coach_.invoices = int(invoices.size());
        coach_.companyName = company.nom;
    } catch (const std::exception &e) {
        log(QStringLiteral("_loadCoachStats failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::loadClientStats(int userId)
{
    if (client_.busy) co_return;
    QPointer self(this);
    client_.busy = true;
    emit statsChanged();
    BusyGuard guard{self, client_};
    try {
        const auto mine = co_await SocietesService().mineList();
        if (!self) co_return;
        std::optional<SocieteDto> company = ThemeController::instance().current();
        if (!company && !mine.empty()) company = mine.front();
        const auto available = co_await CoursService().available();
        const auto invoices = co_await InvoicesService().list(30, userId);
        int decomptes = 0;
        if (company && company->id)
            decomptes = int((co_await DecomptesService().list(userId, *company->id)).size());
        if (!self) co_return;
        client_.available = int(available.size());
        client_.invoices = int(invoices.size());
        client_.decomptes = decomptes;
        client_.companyName = company ? std::optional<QString>(company->nom) : std::nullopt;
    } catch (const std::exception &e) {
        log(QStringLiteral("_loadClientStats failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::chooseSociete()
{
    QPointer self(this);
    std::vector<SocieteDto> list;
    try {
        SocietesService service;
        if (hasRole(roles::SuperAdmin))
            list = co_await service.list();
        else
            list = co_await service.mineList();
    } catch (const std::exception &e) {
        log(QStringLiteral("company list failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self) co_return;
    auto &theme = ThemeController::instance();
    theme.updateSocietes(list);
    const std::optional<int> currentId = theme.current() ? theme.current()->id : std::nullopt;
    const auto chosen = co_await pickSociete(
        this, QStringLiteral("Changer de société"), list, [currentId](const SocieteDto &s) {
            return s.nom + (currentId && s.id == currentId ? QStringLiteral("  ✓") : QString());
        });
    if (!self || !chosen) co_return;
    const SocieteDto company = *chosen;
    if (company.id == currentId) co_return;
    co_await theme.selectSociete(company);
    if (!self) co_return;
    titleName_ = company.nom;
    logo_.reset();
    refreshTitle();
    metaClock_.start();
    loadSocieteMeta();
    startStatsByRole();
}

QCoro::Task<> HomeScreen::checkUpdateSilently()
{
    QPointer self(this);
    try {
        const AppUpdateInfo info = co_await AppUpdateService::checkForUpdate();
        if (self && info.updateAvailable) co_await showUpdateDialog(this, info);
    } catch (const std::exception &e) {
        log(QStringLiteral("Check update error (ignored silently): ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::logout()
{
    QPointer self(this);
    try {
        co_await auth_.logout();
    } catch (const std::exception &e) {
        log(QStringLiteral("logout failed: ") + QString::fromUtf8(e.what()));
    }
    if (self && navigator()) navigator()->replaceAll(createLoginScreen());
}

/*
 * Builds the screen shown after sign-in and loads it in stages. opened() reads the session, lets
 * showBody() pick the body, waits for the company theme, then starts the figures and the logo; the
 * update check holds back until the figures are in. session_ is filled in opened(), so the methods
 * that depend on the role must run after that. The title shows the company name held by dashboard_
 * and the picture in logo_, and code that changes either calls refreshTitle() afterwards.
 * Background failures go to the log, while a failed sign-out is also shown to the user.
 */
#include "view/home_screen.h"

#include "services/app_update_service.h"
#include "services/errors.h"
#include "services/societes_service.h"
#include "services/theme_controller.h"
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
#include <QLoggingCategory>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcHome, "kelumo.home")

using namespace std::chrono_literals;

namespace {

void log(const QString &line)
{
    qCDebug(lcHome).noquote() << QStringLiteral("[HomeScreen] ") + line;
}

using LogoSlot = std::optional<std::optional<QByteArray>>;

// Fetches the logo into `slot` and wakes whoever waits on `waker`.
QCoro::Task<> fetchLogo(int societeId, std::shared_ptr<LogoSlot> slot, std::shared_ptr<QTimer> waker)
{
    auto bytes = co_await SocietesService().getLogo(societeId); // never raises
    *slot = std::move(bytes);
    // Restarts the very timer logoWithin() is waiting on, now due at once, so that one wait ends
    // either on the logo or on the limit, whichever comes first.
    waker->start(0);
}

// The logo, or a failure when it does not come within `limit`. The download
// itself runs on; what arrives after the limit is dropped.
QCoro::Task<std::optional<QByteArray>> logoWithin(int societeId, std::chrono::milliseconds limit)
{
    // Two levels of optional: the outer one is empty until the download ends, the inner one is
    // empty when the answer is that there is no logo. Slot and timer are shared with fetchLogo()
    // because the download may outlive this wait and must still have somewhere to write.
    auto slot = std::make_shared<LogoSlot>();
    auto waker = std::make_shared<QTimer>();
    waker->setSingleShot(true);
    // Not awaited: a QCoro task runs at once up to its first suspension and goes on by itself,
    // which leaves this function free to watch the limit.
    fetchLogo(societeId, slot, waker);
    if (!*slot) {
        waker->start(limit);
        co_await qCoro(waker.get()).waitForTimeout();
    }
    // Still empty after the wait means the timer ran its full length; with a limit of 7s the
    // message says 7000 ms.
    if (!*slot) throw KelumoError(QStringLiteral("délai de %1 ms dépassé").arg(limit.count()));
    co_return **slot;
}

QAction *titleAction(Icon icon, const QString &text, const char *name, const QColor &color)
{
    auto *action = new QAction(icons::themed(icon, color), text);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    return action;
}

std::optional<QString> nameOf(const std::optional<SocieteDto> &company)
{
    return company ? std::optional<QString>(company->nom) : std::nullopt;
}

} // namespace

Screen *createHomeScreen()
{
    return new HomeScreen();
}

HomeScreen::HomeScreen(QWidget *parent) : Screen(QStringLiteral("Accueil"), parent)
{
    setObjectName(QStringLiteral("home"));
    dashboard_ = new HomeDashboard(this);
    const QColor iconColor = palette().color(QPalette::WindowText);
    switchAction_ =
        titleAction(Icon::Swap, QStringLiteral("Changer de société"), "home.switchSociete", iconColor);
    connect(switchAction_, &QAction::triggered, this, [this] { run(chooseSociete()); });
    infoAction_ =
        titleAction(Icon::Info, QStringLiteral("Infos de connexion"), "home.connectionInfo", iconColor);
    connect(infoAction_, &QAction::triggered, this, [this] {
        if (navigator()) navigator()->push(new ConnectionInfoScreen());
    });
    auto *logoutAction = titleAction(Icon::Logout, QStringLiteral("Déconnexion"), "home.logout", iconColor);
    connect(logoutAction, &QAction::triggered, this, [this] { run(logout()); });
    addTitleAction(switchAction_);
    addTitleAction(infoAction_);
    addTitleAction(logoutAction);
    // Hidden until showBody() knows the session. Logout stays visible from the start, so the user
    // can leave even if the claims cannot be read.
    switchAction_->setVisible(false);
    infoAction_->setVisible(false);

    // The controller is a singleton that outlives this screen; passing `this` as context ends the
    // connection when the screen is destroyed.
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        dashboard_->setTitleCompanyName(nameOf(ThemeController::instance().current()));
        refreshTitle();
    });
    // The body waits for the session (opened()): a dashboard or menu built
    // before it would be the wrong one for a moment.
}

void HomeScreen::showBody()
{
    if (session_.role() != Role::None)
        setBody(new RoleDashboard(this, dashboard_, session_.role()));
    else
        setBody(new GenericMenu(this, session_));
    switchAction_->setVisible(session_.isSignedIn());
    infoAction_->setVisible(session_.hasRoleIgnoringCase(Role::Admin) ||
                            session_.hasRoleIgnoringCase(Role::SuperAdmin));
}

void HomeScreen::refreshTitle()
{
    setTitleDetail(dashboard_->titleCompanyName().value_or(QString()));
    if (logo_) {
        auto *logo = new Avatar(32, QStringLiteral("home.logo"));
        logo->setImageData(*logo_);
        setTitleLeading(logo);
    } else {
        setTitleLeading(nullptr);
    }
}

QCoro::Task<> HomeScreen::opened()
{
    log(QStringLiteral("_load start"));
    QElapsedTimer clock;
    clock.start();
    // Stays default-built if the claims cannot be read, so the steps below still run and a body is
    // shown.
    Session session;
    try {
        session = co_await Session::read(auth_);
    } catch (const std::exception &e) {
        log(QStringLiteral("claims failed: ") + QString::fromUtf8(e.what()));
    }
    log(QStringLiteral("claims received in %1ms").arg(clock.elapsed()));
    metaClock_.start();
    session_ = session;
    showBody();

    co_await ThemeController::instance().load();
    // Left meanwhile (signed out): no figures for a screen nobody sees.
    if (isClosed()) co_return;
    // Must precede checkUpdateOnceFiguresLoaded(), which looks at whether these figures are busy.
    // The company details run as their own task, so a slow logo holds up neither.
    dashboard_->startStats(session_.role(), session_.userId());
    run(loadSocieteMeta());
    checkUpdateOnceFiguresLoaded();
}

// The figures come first: the check loads the TLS library and asks a server
// of its own, which would only hold up the dashboard's own requests.
void HomeScreen::checkUpdateOnceFiguresLoaded()
{
    const Role role = session_.role();
    // Without a role no figures are awaited, and figures already in may send no further change, so
    // waiting for the signal could leave the check undone.
    if (role == Role::None || !dashboard_->stats(role).busy) {
        run(checkUpdateSilently());
        return;
    }
    // The slot needs its own connection to cut it, but connect() returns that only after the
    // lambda is built; the lambda therefore shares a holder that is filled afterwards.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(dashboard_, &HomeDashboard::changed, this, [this, role, waiting] {
        if (dashboard_->stats(role).busy) return;
        // Cut before the check starts: a company switch loads the figures again, and their changes
        // must not start a second check.
        disconnect(*waiting);
        run(checkUpdateSilently());
    });
}

QCoro::Task<> HomeScreen::loadSocieteMeta()
{
    // Copied now: a change of company restarts the clock meanwhile.
    const QElapsedTimer sinceClaims = metaClock_;
    try {
        const auto current = ThemeController::instance().current();
        // Stays empty for a company without id, a missing logo, a failure or a timeout; the title
        // then shows the name alone.
        std::optional<QByteArray> logo;
        if (current && current->id) {
            QElapsedTimer clock;
            clock.start();
            // Caught here so that a failed logo does not keep the company name from reaching the
            // title.
            try {
                logo = co_await logoWithin(*current->id, 7s);
                if (logo)
                    log(QStringLiteral("logo received in %1ms (total %2ms)")
                            .arg(clock.elapsed())
                            .arg(sinceClaims.elapsed()));
            } catch (const std::exception &e) {
                log(QStringLiteral("getLogo failed: ") + QString::fromUtf8(e.what()));
            }
        }
        logo_ = logo;
        dashboard_->setTitleCompanyName(nameOf(current));
        refreshTitle();
        log(QStringLiteral("_loadSocieteMeta total %1ms").arg(sinceClaims.elapsed()));
    } catch (const std::exception &e) {
        log(QStringLiteral("mineList failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::chooseSociete()
{
    std::vector<SocieteDto> list;
    try {
        SocietesService service;
        if (session_.hasRoleIgnoringCase(Role::SuperAdmin))
            list = co_await service.list();
        else
            list = co_await service.mineList();
    } catch (const std::exception &e) {
        log(QStringLiteral("company list failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    auto &theme = ThemeController::instance();
    theme.updateSocietes(list);
    const std::optional<int> currentId = theme.current() ? theme.current()->id : std::nullopt;
    // The tick marks the current company: with currentId 7, company 7 is listed as its name
    // followed by ✓. currentId is tested first because two empty optionals compare equal, which
    // would tick companies without id when none is current.
    const auto chosen = co_await pickSociete(
        this, QStringLiteral("Changer de société"), list, [currentId](const SocieteDto &s) {
            return s.nom + (currentId && s.id == currentId ? QStringLiteral("  ✓") : QString());
        });
    if (!chosen) co_return;
    const SocieteDto company = *chosen;
    if (company.id == currentId) co_return;
    co_await theme.selectSociete(company);
    // Dropped at once, or the new name would stand beside the old logo for as long as the new one
    // takes, up to 7 seconds.
    logo_.reset();
    dashboard_->setTitleCompanyName(company.nom);
    refreshTitle();
    metaClock_.start();
    run(loadSocieteMeta());
    dashboard_->startStats(session_.roleIgnoringCase(), session_.userId());
}

QCoro::Task<> HomeScreen::checkUpdateSilently()
{
    try {
        const AppUpdateInfo info = co_await AppUpdateService::checkForUpdate();
        if (info.updateAvailable && !isClosed()) co_await showUpdateDialog(this, info);
    } catch (const std::exception &e) {
        log(QStringLiteral("Check update error (ignored silently): ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HomeScreen::logout()
{
    try {
        co_await auth_.logout();
    } catch (const std::exception &e) {
        // The token is still stored: the next start would sign the user in
        // again, so saying "signed out" now would be untrue.
        log(QStringLiteral("logout failed: ") + QString::fromUtf8(e.what()));
        notify(QStringLiteral("Déconnexion impossible : ") + noticeText(e));
        co_return;
    }
    if (navigator()) navigator()->replaceAll(createLoginScreen());
}

#include "services/theme_controller.h"

#include "services/auth_service.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTheme, "kelumo.theme")

ThemeController &ThemeController::instance()
{
    // Lives as long as the process; never freed on purpose.
    static ThemeController *controller = new ThemeController();
    return *controller;
}

QCoro::Task<> ThemeController::load()
{
    if (loading_) {
        co_await qCoro(this, &ThemeController::loadFinished);
        co_return;
    }
    loading_ = true;
    // loadData catches std::exception itself, so a failed load still clears the flag and wakes the
    // callers waiting on loadFinished. Keep that catch: an exception passing through here would
    // skip both steps.
    co_await loadData();
    loading_ = false;
    emit loadFinished();
}

QCoro::Task<> ThemeController::loadData()
{
    try {
        AuthService auth;
        const auto claims = co_await auth.getCurrentUserClaims();
        if (!claims) {
            societes_.clear();
            current_.reset();
            emit changed();
            co_return;
        }
        SocietesService service(auth);
        // Kept out of a conditional expression: g++ 12 mishandles co_await there.
        std::vector<SocieteDto> list;
        if (claims->hasRole(roles::SuperAdmin))
            list = co_await service.list();
        else
            list = co_await service.mineList();
        const auto stored = ActiveSocieteStore::readId();
        std::optional<SocieteDto> current;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const SocieteDto &s) { return stored && s.id == stored; });
        if (it != list.end())
            current = *it;
        else if (!list.empty())
            current = list.front();
        if (current && current->id && current->id != stored) ActiveSocieteStore::saveId(*current->id);
        societes_ = std::move(list);
        current_ = std::move(current);
        emit changed();
    } catch (const std::exception &e) {
        // The previous state stays; screens keep working with it.
        qCDebug(lcTheme) << "company load failed:" << e.what();
    }
}

QCoro::Task<> ThemeController::selectSociete(SocieteDto societe)
{
    if (!societe.id) co_return;
    const int id = *societe.id;
    current_ = std::move(societe);
    ActiveSocieteStore::saveId(id);
    emit changed();
}

void ThemeController::updateSocietes(std::vector<SocieteDto> list)
{
    societes_ = std::move(list);
    const bool keep = current_ && std::any_of(societes_.begin(), societes_.end(),
                                              [&](const SocieteDto &s) { return s.id == current_->id; });
    if (!keep) {
        if (societes_.empty())
            current_.reset();
        else
            current_ = societes_.front();
    }
    emit changed();
}

ColorScheme ThemeController::scheme() const
{
    return schemeForSociete(current_ ? &*current_ : nullptr);
}

void ThemeController::reset()
{
    // Emits no signal, so listeners are not told of the reset.
    societes_.clear();
    current_.reset();
    loading_ = false;
}

namespace {
// What accessibility guidelines ask of large or bold text: button labels are semi-bold.
constexpr double MinButtonTextContrast = 3.0;
} // namespace

ColorScheme schemeForSociete(const SocieteDto *societe)
{
    const auto button = societe ? parseHexColor(societe->buttoncolor) : std::nullopt;
    const QColor primary = button.value_or(DefaultPrimary);
    ColorScheme scheme = ColorScheme::lightFromSeed(primary);
    scheme.primary = primary;
    if (societe) {
        if (auto back = parseHexColor(societe->backcolor)) scheme.surface = scheme.background = *back;
        if (auto font = parseHexColor(societe->fontcolor)) {
            // The one text colour is meant for buttons too; where it would be
            // unreadable on the button colour (a dark text on a dark blue), the
            // button text stays the generated one.
            if (contrastRatio(*font, primary) >= MinButtonTextContrast) scheme.onPrimary = *font;
            scheme.onSurface = scheme.onBackground = *font;
        }
    }
    return scheme;
}

/*
 * Runs the flows that settle on a company or on the user's own record, then push a screen made by
 * the caller's factory. chooseOwnSociete() reads the companies and passes them to
 * chooseAmongOwn(), which opens the dialog of pickSociete() only when there are several.
 * openOwnDecomptes() reads the list itself, so that it can load the user's record at the same
 * time. The screen may close during a wait, so the flows check isClosed() or navigator() before
 * they go on.
 */
#include "view/home_flows.h"

#include "services/auth_service.h"
#include "services/errors.h"
#include "services/when_all.h"
#include "view/societe_choices.h"
#include "widgets/choice_dialog.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"

namespace {

QString errorNotice(const std::exception &e)
{
    return QStringLiteral("Erreur: ") + noticeText(e);
}

// The signed-in user's own record, or nothing without a session.
QCoro::Task<std::optional<UserDto>> ownRecord()
{
    const auto claims = co_await AuthService().getCurrentUserClaims();
    // Without claims there is no id to look up; the caller sees an empty result and not an error.
    if (!claims) co_return std::nullopt;
    co_return co_await UsersService().getById(claims->id);
}

} // namespace

QCoro::Task<std::optional<SocieteDto>> pickSociete(QWidget *parent, QString title,
                                                   std::vector<SocieteDto> list,
                                                   std::function<QString(const SocieteDto &)> label)
{
    QList<Choice> choices;
    // The value of a choice is the position in `list`, not the company's id, so companies without
    // an id or with equal labels stay distinct. Picking the second line gives 1, which is
    // list.at(1) below.
    for (int i = 0; i < int(list.size()); ++i)
        choices.append({i, label(list[i])});
    const auto chosen = co_await chooseFromList(parent, std::move(title), choices);
    // No answer and an answer without a value both count as a closed dialog.
    if (!chosen || !chosen->isValid()) co_return std::nullopt;
    co_return list.at(chosen->toInt());
}

QCoro::Task<std::optional<SocieteDto>> chooseOwnSociete(Screen *from)
{
    std::vector<SocieteDto> mine = co_await SocietesService().mineList();
    if (from->isClosed()) co_return std::nullopt;
    co_return co_await chooseAmongOwn(from, std::move(mine));
}

QCoro::Task<std::optional<SocieteDto>> chooseAmongOwn(Screen *from, std::vector<SocieteDto> mine)
{
    if (mine.empty()) {
        from->notify(QStringLiteral("Aucune société associée"));
        co_return std::nullopt;
    }
    if (mine.size() == 1) co_return mine.front();

    co_return co_await pickSociete(from, QStringLiteral("Choisir une société"), mine, societeLabel);
}

QCoro::Task<> openOwnSociete(Screen *from, SocieteFormFactory form)
{
    std::optional<SocieteDto> societe;
    try {
        societe = co_await chooseOwnSociete(from);
    } catch (const std::exception &) {
        co_return; // nothing to show when the companies cannot be read
    }
    if (societe && from->navigator()) from->navigator()->push(form(*societe));
}

QCoro::Task<> openOwnDecomptes(Screen *from, DecomptesHistoryFactory history)
{
    try {
        // The claims are read before the rest because they supply the id for the user's record.
        const auto claims = co_await AuthService().getCurrentUserClaims();
        if (!claims) co_return;
        // The user's record and his companies do not wait for each other.
        UsersService users;
        SocietesService societes;
        auto [me, mine] = co_await whenAll(users.getById(claims->id), societes.mineList());
        if (from->isClosed()) co_return;
        const std::optional<SocieteDto> societe = co_await chooseAmongOwn(from, std::move(mine));
        if (!societe) co_return;
        // The history needs an id. Throwing leads to the catch below, so the user gets an error
        // notice instead of a click that does nothing.
        if (!societe->id) throw ServiceError(QStringLiteral("Société sans identifiant"));
        if (from->navigator()) from->navigator()->push(history(*societe->id, me));
    } catch (const std::exception &e) {
        from->notify(errorNotice(e));
    }
}

QCoro::Task<> openOwnProfile(Screen *from, ProfileFormFactory form)
{
    try {
        const std::optional<UserDto> me = co_await ownRecord();
        if (!me || !from->navigator()) co_return;
        const QVariant saved = co_await from->navigator()->push(form(*me));
        // The form's result counts as saved only when it holds a UserDto; an empty result from a
        // closed form has another type and brings no notice.
        if (saved.metaType() == QMetaType::fromType<UserDto>()) from->notify(QStringLiteral("Profil mis à jour"));
    } catch (const std::exception &e) {
        from->notify(errorNotice(e));
    }
}

/*
 * Reads the user's companies once, offers them in the list's scope row and tells which one is
 * chosen. ready() has to finish before societe() can find a company, because it fills both
 * societes_ and the row. Until then, or when the user's role needs no choice, societe() gives
 * none.
 */
#include "view/societe_scope.h"

#include "view/societe_choices.h"
#include "widgets/list_screen.h"

#include <algorithm>

SocieteScope::SocieteScope(ListScreenBase *list, Options options) : list_(list), options_(std::move(options))
{
    list_->declareScope(QStringLiteral("societe"), QStringLiteral("Société"));
}

void SocieteScope::setSession(const Session &session)
{
    session_ = session;
}

bool SocieteScope::scoped() const
{
    if (options_.onlyFor.empty()) return true;
    return session_ && std::any_of(options_.onlyFor.begin(), options_.onlyFor.end(),
                                   [this](Role r) { return session_->is(r); });
}

QCoro::Task<> SocieteScope::ready()
{
    if (loaded_) co_return;
    if (!options_.onlyFor.empty() && !session_) {
        Session session = co_await Session::readOrNone();
        session_ = std::move(session);
    }
    // Counts as loaded although no company was read, so later calls return at once.
    if (!scoped()) {
        loaded_ = true;
        co_return;
    }
    std::vector<SocieteDto> mine = co_await SocietesService().mineList();
    // Two loads may have asked at once (a refresh during the first one): the
    // first answer chose, and the user may have chosen since.
    if (loaded_) co_return;
    societes_ = std::move(mine);
    loaded_ = true;
    const QVariant first =
        societes_.empty() || !societes_.front().id ? QVariant() : QVariant(*societes_.front().id);
    using Shown = ListScreenBase::ScopeShown;
    // Two companies or more give a choice; with one or none, options_.single decides between text
    // and no row.
    const Shown shown = societes_.size() > 1              ? Shown::AsChoice
                        : options_.single == Single::Text ? Shown::AsText
                                                          : Shown::No;
    list_->setScopeChoices(societeChoices(societes_), first, shown);
}

std::optional<SocieteDto> SocieteScope::societe() const
{
    const QVariant chosen = list_->scopeValue();
    if (!chosen.isValid()) return std::nullopt;
    // Looked up among the loaded companies: an id that is not there gives none.
    for (const SocieteDto &s : societes_)
        if (s.id && *s.id == chosen.toInt()) return s;
    return std::nullopt;
}

std::optional<int> SocieteScope::societeId() const
{
    const auto chosen = societe();
    return chosen ? chosen->id : std::nullopt;
}

#pragma once

#include "services/session.h"
#include "services/societes_service.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

class ListScreenBase;

// The company whose rows a list shows, chosen in the list's scope row
// ("Société"): the user's companies (every company for a super-administrator,
// as SocietesService::mineList gives them), the first one chosen, the choice
// shown as the options say. Picking another reloads the list (the frame does).
//
// The list's loader awaits ready() and asks societe(); a failure to read the
// companies is then the load's failure, and the list's retry retries them too.
class SocieteScope
{
public:
    // What the row shows when there is nothing to choose (one company, or none).
    enum class Single {
        Hidden, // no row
        Text,   // the company's name as read-only text
    };
    struct Options
    {
        // The roles whose rows are those of one company; anybody else sees
        // every company's rows, without a choice. Empty: every role.
        std::vector<Role> onlyFor;
        Single single = Single::Hidden;
    };

    SocieteScope(ListScreenBase *list, Options options);

    // Who is signed in, when the screen has read it already; otherwise
    // ready() reads it where the options need it.
    void setSession(const Session &session);
    // Reads the user's companies the first time (and again after a failure)
    // and offers them in the scope row; afterwards returns at once.
    QCoro::Task<> ready();

    // Whether the rows are those of one company (known once the session is).
    bool scoped() const;
    // The company chosen; none when not scoped or when the user has none.
    std::optional<SocieteDto> societe() const;
    std::optional<int> societeId() const;

private:
    ListScreenBase *list_;
    Options options_;
    std::optional<Session> session_;
    std::vector<SocieteDto> societes_;
    bool loaded_ = false;
};

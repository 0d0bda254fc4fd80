#include "core/login_throttle.h"

namespace kelumo::server {

namespace {

// Beyond this many tracked keys, those with nothing left in the window are forgotten.
constexpr qsizetype kPruneAbove = 100000;

} // namespace

LoginThrottle::LoginThrottle(Rules rules, Clock clock) : rules_(rules), clock_(std::move(clock)) {}

qint64 LoginThrottle::waitIn(Failures &failures, const QString &key, int limit, qint64 now) const
{
    const auto it = failures.find(key);
    if (it == failures.end()) return 0;
    QList<qint64> &times = *it;
    while (!times.isEmpty() && times.first() + rules_.windowSeconds <= now)
        times.removeFirst();
    if (times.isEmpty()) {
        failures.erase(it);
        return 0;
    }
    if (limit <= 0 || times.size() < limit) return 0;
    return times.at(times.size() - limit) + rules_.windowSeconds - now;
}

void LoginThrottle::add(Failures &failures, const QString &key, int limit, qint64 now) const
{
    if (failures.size() > kPruneAbove) {
        for (auto it = failures.begin(); it != failures.end();)
            it = it->isEmpty() || it->last() + rules_.windowSeconds <= now ? failures.erase(it)
                                                                           : std::next(it);
    }
    QList<qint64> &times = failures[key];
    times.append(now);
    // Only the newest `limit` failures decide the wait.
    while (times.size() > qMax(limit, 1))
        times.removeFirst();
}

qint64 LoginThrottle::waitFor(const QString &account, const QString &address)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    return qMax(waitIn(accounts_, account, rules_.perAccount, now),
                waitIn(addresses_, address, rules_.perAddress, now));
}

void LoginThrottle::attempt(const QString &account, const QString &address)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    add(accounts_, account, rules_.perAccount, now);
    add(addresses_, address, rules_.perAddress, now);
}

void LoginThrottle::succeeded(const QString &account, const QString &address)
{
    accounts_.remove(account);
    if (const auto it = addresses_.find(address); it != addresses_.end() && !it->isEmpty()) it->removeLast();
}

} // namespace kelumo::server

/*
 * Limits login attempts by counting recent failures in the database, per account and per address.
 * attempt() records a failure in advance under both keys, and succeeded() takes it back, so an
 * attempt with no reported success stays counted. waitFor() only reads, and is meaningful before
 * attempt() adds its rows.
 */
#include "core/login_throttle.h"

namespace kelumo::server {

namespace {

const QString kAccount = QStringLiteral("account");
const QString kAddress = QStringLiteral("address");

} // namespace

LoginThrottle::LoginThrottle(Database &db, Rules rules, Clock clock)
    : db_(db), rules_(rules), clock_(std::move(clock))
{}

// The wait ends when the limit-th newest failure in the window leaves it.
qint64 LoginThrottle::waitIn(const QString &kind, const QString &key, int limit, qint64 now)
{
    // A limit of zero or less turns this rule off, and keeps the OFFSET below from going negative.
    if (limit <= 0) return 0;
    // With a limit of 5 the offset is 4, the fifth newest failure. If it was at 1000, the window
    // is 900 and now is 1300, the wait is 600 seconds. No row means fewer failures than the limit.
    const auto row =
        db_.one(QStringLiteral("SELECT failed_at FROM login_failures WHERE kind = ? AND login_key = ? "
                               "AND failed_at > ? ORDER BY failed_at DESC LIMIT 1 OFFSET ?"),
                {kind, key, now - rules_.windowSeconds, limit - 1});
    return row ? qMax<qint64>(0, intOf(*row, "failed_at") + rules_.windowSeconds - now) : 0;
}

qint64 LoginThrottle::waitFor(const QString &account, const QString &address)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    return qMax(waitIn(kAccount, account, rules_.perAccount, now),
                waitIn(kAddress, address, rules_.perAddress, now));
}

void LoginThrottle::attempt(const QString &account, const QString &address)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    // Failures that left the window are of no use any more.
    db_.run(QStringLiteral("DELETE FROM login_failures WHERE failed_at <= ?"), {now - rules_.windowSeconds});
    db_.run(
        QStringLiteral("INSERT INTO login_failures (kind, login_key, failed_at) VALUES (?, ?, ?), (?, ?, ?)"),
        {kAccount, account, now, kAddress, address, now});
}

void LoginThrottle::succeeded(const QString &account, const QString &address)
{
    // Success clears the account's whole history but removes only the newest failure of the
    // address, so failures on other accounts from there still count.
    db_.run(QStringLiteral("DELETE FROM login_failures WHERE kind = ? AND login_key = ?"),
            {kAccount, account});
    db_.run(QStringLiteral(
                "DELETE FROM login_failures WHERE id = (SELECT id FROM login_failures WHERE kind = ? AND "
                "login_key = ? ORDER BY failed_at DESC, id DESC LIMIT 1)"),
            {kAddress, address});
}

} // namespace kelumo::server

#pragma once

#include "core/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kelumo::server {

// The server's idea of now; tests move it.
using Clock = std::function<QDateTime()>;

// Failed logins counted per account and per remote address over a sliding window. Past
// the limit, further attempts are refused without checking the password until the oldest
// counted failure leaves the window. An attempt counts as failed from the moment it starts,
// so that many attempts sent at once cannot all pass while their passwords are checked; a
// successful login then clears the account's count and takes its own back from the address.
// The counts live in the database, so that every server process sharing it counts the
// same attempts: spreading them over the processes gains nothing.
class LoginThrottle
{
public:
    struct Rules
    {
        int perAccount = 10;
        int perAddress = 50;
        qint64 windowSeconds = 15 * 60;
    };

    LoginThrottle(Database &db, Rules rules, Clock clock);

    // Seconds to wait before an attempt for this account from this address is heard;
    // 0 when it may go ahead.
    qint64 waitFor(const QString &account, const QString &address);
    // An attempt that may go ahead: counted as a failure until it succeeds.
    void attempt(const QString &account, const QString &address);
    void succeeded(const QString &account, const QString &address);

private:
    qint64 waitIn(const QString &kind, const QString &key, int limit, qint64 now);

    Database &db_;
    Rules rules_;
    Clock clock_;
};

} // namespace kelumo::server

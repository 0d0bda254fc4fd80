#pragma once

// Helpers shared by the record and service tests: reading a record into a
// comparable text, running one operation against the fake server, and
// comparing outcomes where an expected "!" marks a part of an error text.

#include "services/errors.h"
#include "services/json_read.h"
#include "test_env.h"

#include <QTest>

namespace cases {

// What a read gives: the text the caller builds from the record, or "!" +
// the decoding error's message.
template <typename Read> QString readText(Read &&read)
{
    try {
        return read();
    } catch (const DecodeError &e) {
        return QStringLiteral("!") + e.message();
    }
}

// Compares an outcome with what was expected; "!" + a fragment expects an
// error whose text contains the fragment.
inline bool matches(const QString &got, const QString &expected)
{
    if (expected.startsWith(u'!')) return got.startsWith(u'!') && got.contains(expected.mid(1));
    return got == expected;
}

#define COMPARE_OUTCOME(got, expected)                                                                       \
    QVERIFY2(cases::matches(got, expected),                                                                  \
             qPrintable(QStringLiteral("\n got:      %1\n expected: %2").arg(got, expected)))

// The result of an operation as text, or its failure as "!" + its display text
// ("Exception: …" for service errors, the decoding text otherwise).
template <typename T, typename Show> QString outcome(QCoro::Task<T> &&task, Show show)
{
    try {
        if constexpr (std::is_void_v<T>) {
            run(std::move(task));
            return QStringLiteral("ok");
        } else {
            return show(run(std::move(task)));
        }
    } catch (const std::exception &e) {
        return QStringLiteral("!") + displayText(e);
    }
}
inline QString outcome(QCoro::Task<> &&task)
{
    return outcome(std::move(task), [] { return QString(); });
}

// The only request the server saw, as "METHOD target" followed by " " + body when there is one.
inline QString onlyRequest(const TestEnv &env)
{
    if (env.server->requests().size() != 1)
        return QStringLiteral("%1 requests: ").arg(env.server->requests().size()) +
               QString::fromUtf8(env.server->targets().join(' '));
    const RecordedRequest &r = env.server->requests().first();
    QString text = QString::fromUtf8(r.method + ' ' + r.target);
    if (!r.body.isEmpty()) text += u' ' + QString::fromUtf8(r.body);
    return text;
}

inline QString text(const Json &j)
{
    return json::dump(j);
}
inline QString text(const std::optional<QString> &s)
{
    return s.value_or(QStringLiteral("-"));
}
inline QString text(const std::optional<int> &n)
{
    return n ? QString::number(*n) : QStringLiteral("-");
}
inline QString text(const std::optional<double> &d)
{
    return d ? QString::number(*d) : QStringLiteral("-");
}

// Every record of a list, written with `show`, joined by " | ".
template <typename T, typename Show> QString each(const std::vector<T> &list, Show show)
{
    QStringList parts;
    for (const T &item : list)
        parts << show(item);
    return parts.join(QStringLiteral(" | "));
}

} // namespace cases

#pragma once

// Shared shape of the service tables: one row runs one operation against the
// fake server and compares what the server saw and what the caller got.

#include "services/errors.h"
#include "services/json_read.h"
#include "test_env.h"

#include <QStringList>
#include <QTest>
#include <vector>

// What came of an operation: its result as text, or "!" followed by the
// error's display form ("!Exception: Cours non trouvé").
inline QString outcome(QCoro::Task<QString> &&task)
{
    try {
        return run(std::move(task));
    } catch (const std::exception &e) {
        return u'!' + displayText(e);
    }
}

// An expected failure written "!~text" only has to contain the text: decoding
// errors name the key and the value found, and their exact wording is the
// reader's business.
inline void verifyOutcome(const QString &got, const QString &expected)
{
    if (expected.startsWith(QStringLiteral("!~"))) {
        QVERIFY2(got.startsWith(u'!') && !got.startsWith(QStringLiteral("!Exception: ")) &&
                     got.contains(expected.mid(2)),
                 qPrintable(got));
    } else {
        QCOMPARE(got, expected);
    }
}

// "METHOD target body" of a request, the body left out when empty.
inline QString seenText(const RecordedRequest &r)
{
    QString text = QString::fromLatin1(r.method + ' ' + r.target);
    if (!r.body.isEmpty()) text += u' ' + QString::fromUtf8(r.body);
    return text;
}

inline QString seenText(const FakeHttpServer &server)
{
    QStringList all;
    for (const auto &r : server.requests())
        all << seenText(r);
    return all.join(QStringLiteral(" | "));
}

template <typename T> QString jsonText(const T &record)
{
    return json::dump(record.toJson());
}

template <typename T> QString idsOf(const std::vector<T> &list)
{
    QStringList ids;
    for (const T &e : list)
        ids << (e.id ? QString::number(*e.id) : QStringLiteral("-"));
    return u'[' + ids.join(u',') + u']';
}

// The record a reader makes of a JSON text, written back, or "!" + the error's text.
template <typename T> QString readBack(const QByteArray &body)
{
    try {
        return jsonText(T::fromJson(json::parse(body)));
    } catch (const DecodeError &e) {
        return u'!' + e.message();
    }
}

// The columns of an operations table: the operation's name, the status and body
// the fake server answers, then the requests it must see and the outcome.
inline void operationColumns()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("expected");
}

// Runs the current row of an operations table through `perform(op, service)`.
template <typename Service, typename Perform> void checkOperationRow(TestEnv &env, Perform perform)
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, seen);
    QFETCH(QString, expected);
    env.server->enqueue(FakeResponse::json(status, body));
    verifyOutcome(outcome(perform(op, Service())), expected);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(seenText(*env.server), seen);
}

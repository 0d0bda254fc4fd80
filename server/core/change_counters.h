#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kelumo::server {

class Database;
struct Request;

// Counters of committed changes, kept by the database itself (triggers): for each
// counted table, one per company its rows belong to and, for tables whose rows belong to
// a person, one per person. Every writer moves them, this server, another one on the
// same database or a hand-made statement, in the transaction of the change. A kept answer
// that names the counters of what it read is served again while their sum has not moved,
// so a change elsewhere (another table, another company, another member's registration)
// leaves it valid.

// Whose counters of a table an answer depends on.
enum class ReadScope {
    Companies,  // the reader's companies, for reads filtered on them
    Everywhere, // every company: reads not filtered by company
    Self,       // the rows that belong to the reader (his registrations, movements, plans)
};

struct TableRead
{
    const char *table; // one of the counted tables or parts of one (change_counters.cpp)
    ReadScope scope;
};
using AnswerReads = std::vector<TableRead>;

// What a GET route's answer reads, for a request; nullopt when the answer depends on
// more than counted tables (it is then kept against the version of the whole database).
using ReadsOf = std::function<std::optional<AnswerReads>(const Request &)>;
ReadsOf alwaysReads(AnswerReads reads);

// The counters' table and triggers (a migration); statements for this dialect.
void createChangeCounters(Database &db);
// An SQL expression, to read in a statement on `users` (the reader's row): the sum of the
// counters `reads` names for that user.
QString readsVersionExpression(const AnswerReads &reads);

// The same sum for any reads, from two texts read once for a user: his counters (those
// of his companies and his own: ownCountersExpression(), on `users`) and the sums of every
// company's counters per table (allCountersExpression()).
QString ownCountersExpression(const Database &db);
QString allCountersExpression(const Database &db);
qint64 sumOfCounters(const AnswerReads &reads, const QString &own, const QString &all);

} // namespace kelumo::server

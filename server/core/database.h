#pragma once

#include "core/row.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelumo::server {

// A failed statement. The kind lets the HTTP layer answer 409 for a broken uniqueness
// or reference rule instead of a bare 500.
class DbError : public std::runtime_error
{
public:
    enum class Kind { Unique, ForeignKey, Other };
    DbError(Kind kind, const QString &text) : std::runtime_error(text.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Names the state of the whole database, see Database::dataVersion().
using DataVersion = QByteArray;

struct DatabaseSpec
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString name;
    QString schema; // PostgreSQL only: works inside this schema (created when missing)

    // "postgresql://user:pass@host:port/db?schema=s" or "postgres://..." selects
    // PostgreSQL; anything else is an SQLite file path. Throws std::invalid_argument.
    static DatabaseSpec parse(const QString &text);
    QString describe() const; // for logs: never includes the password
};

// One connection, used from the thread that opened it. Every statement is prepared and
// every value bound: SQL text only ever comes from this program's own constants.
class Database
{
public:
    explicit Database(DatabaseSpec spec);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void open();    // throws DbError
    void migrate(); // applies the versioned migrations not applied yet
    int schemaVersion();

    DatabaseSpec::Kind kind() const { return spec_.kind; }
    bool isPostgres() const { return spec_.kind == DatabaseSpec::Kind::Postgres; }
    const DatabaseSpec &spec() const { return spec_; }
    // Unique among the connections this process ever opened: names what was read through it.
    const QString &connectionName() const { return connectionName_; }

    void run(const QString &sql, const QVariantList &binds = {});
    std::optional<Row> one(const QString &sql, const QVariantList &binds = {});
    QList<Row> all(const QString &sql, const QVariantList &binds = {});
    // For "INSERT ... RETURNING id".
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // Number of rows changed by an UPDATE or DELETE.
    int change(const QString &sql, const QVariantList &binds = {});
    qint64 scalarInt(const QString &sql, const QVariantList &binds = {});

    void begin();
    void commit();
    void rollback();

    // Moves on with every committed change, by this process or another one sharing
    // the database: equal values mean equal data.
    DataVersion dataVersion();
    // The same, as an SQL expression to read along with something else.
    QString dataVersionExpression() const;
    bool inTransaction() const { return depth_ > 0; }

    // While held, the commit of an outermost transaction leaves it open instead, so that
    // the server can add the request's activity-log row to the very transaction that made
    // the change: one commit per write, and never a change without its log row. The
    // server then ends it with commitHeldTransaction() or rollback(). A transaction begun meanwhile
    // commits the held one first.
    void holdCommits(bool hold) { holdCommits_ = hold; }
    bool hasHeldCommit() const { return held_; }
    // Commits the held transaction. Throws, after rolling it back, when a statement
    // failed in it (PostgreSQL would answer such a COMMIT with a silent ROLLBACK).
    void commitHeldTransaction();

    // " FOR UPDATE" on PostgreSQL, nothing on SQLite, whose write transactions already
    // hold the database's write lock: appended to a SELECT inside a transaction, it locks
    // the rows a write decides on until the commit.
    QString forUpdate() const;
    // An aggregate joining a column's values of a group with commas, as text.
    QString commaList(const QString &column) const;
    // Runs once, just before the next outermost transaction begins. Lets a test put the
    // work of another connection between a request's checks and its transaction.
    void beforeNextTransaction(std::function<void()> hook) { beforeTransaction_ = std::move(hook); }

private:
    friend class Transaction;
    DatabaseSpec spec_;
    QString connectionName_;
    int depth_ = 0;
    bool failedInTransaction_ = false; // a statement failed since the last BEGIN
    bool holdCommits_ = false;
    bool held_ = false;          // committed for the code that began it, not yet for the database
    bool tracksChanges_ = false; // SQLite, once its change counter exists (after the migrations)
    bool pendingChange_ = false; // the open transaction has written something
    std::function<void()> beforeTransaction_;
    // Prepared statements by their text, each ready to be executed again.
    static constexpr qsizetype kMaxKeptStatements = 512;
    QHash<QString, QSqlQuery> statements_;
    QHash<QString, std::shared_ptr<const QStringList>> columns_;
    std::shared_ptr<const QStringList> columnsFor(const QString &sql, const QVariantList &binds,
                                                  const QSqlQuery &query);
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    void keep(const QString &sql, QSqlQuery query);
    void release(const QString &sql, const QVariantList &binds, QSqlQuery query);
    [[noreturn]] void fail(const QSqlError &error);
    void noteChange(const QString &sql);
    void settleChange();
};

// Nested scopes join the outermost transaction; only the outermost one commits. A scope
// left without commit() rolls the whole transaction back.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

// Helpers to read columns of a record.
std::optional<qint64> optInt(const Row &r, const char *column);
qint64 intOf(const Row &r, const char *column);
QString textOf(const Row &r, const char *column);
bool boolOf(const Row &r, const char *column);
QVariant nullable(const std::optional<qint64> &value);

} // namespace kelumo::server

#include "core/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace kelumo::server {

Q_LOGGING_CATEGORY(lcDb, "kelumo.server.db")

namespace {

DbError toDbError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.text();
    if (code == u"23505" || code == u"2067" || code == u"1555" ||
        text.contains(u"UNIQUE constraint failed") || text.contains(u"duplicate key"))
        return DbError(DbError::Kind::Unique, text);
    if (code == u"23503" || code == u"787" || text.contains(u"FOREIGN KEY constraint failed") ||
        text.contains(u"foreign key constraint"))
        return DbError(DbError::Kind::ForeignKey, text);
    return DbError(DbError::Kind::Other, text);
}

bool changesDatabaseSchema(const QString &sql)
{
    const QStringView head = QStringView(sql).trimmed().left(6);
    return head.startsWith(u"CREATE", Qt::CaseInsensitive) ||
           head.startsWith(u"ALTER", Qt::CaseInsensitive) || head.startsWith(u"DROP", Qt::CaseInsensitive);
}

QString quoteIdent(const QString &ident)
{
    // Only used for the schema name given by the operator; restricted to a safe
    // character set beforehand, quoted anyway.
    QString out = ident;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

} // namespace

DatabaseSpec DatabaseSpec::parse(const QString &text)
{
    DatabaseSpec spec;
    if (text.startsWith(u"postgresql://") || text.startsWith(u"postgres://")) {
        const QUrl url(text);
        const QUrlQuery q(url);
        // "?host=/run/postgresql" reaches a server on this machine through its socket
        // folder, as libpq's own addresses do: cheaper per statement than TCP.
        const QString socketDir = q.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (!socketDir.isEmpty() && !socketDir.startsWith(u'/'))
            throw std::invalid_argument("paramètre host : dossier de socket absolu attendu");
        if (!url.isValid() || (url.host().isEmpty() && socketDir.isEmpty()))
            throw std::invalid_argument("adresse PostgreSQL invalide");
        spec.kind = Kind::Postgres;
        spec.host = socketDir.isEmpty() ? url.host() : socketDir;
        spec.port = url.port(5432);
        spec.user = url.userName(QUrl::FullyDecoded);
        spec.password = url.password(QUrl::FullyDecoded);
        spec.name = url.path().mid(1);
        if (spec.name.isEmpty()) throw std::invalid_argument("nom de base PostgreSQL manquant");
        spec.schema = q.queryItemValue(QStringLiteral("schema"), QUrl::FullyDecoded);
        for (const QChar c : spec.schema)
            if (!(c.isLetterOrNumber() || c == u'_'))
                throw std::invalid_argument("nom de schéma invalide (lettres, chiffres et _ seulement)");
        return spec;
    }
    if (text.isEmpty()) throw std::invalid_argument("chemin de base SQLite vide");
    spec.kind = Kind::Sqlite;
    spec.sqlitePath = text;
    return spec;
}

QString DatabaseSpec::describe() const
{
    if (kind == Kind::Sqlite) return QStringLiteral("SQLite %1").arg(sqlitePath);
    return QStringLiteral("PostgreSQL %1@%2:%3/%4%5")
        .arg(user, host)
        .arg(port)
        .arg(name, schema.isEmpty() ? QString() : QStringLiteral(" (schéma %1)").arg(schema));
}

Database::Database(DatabaseSpec spec) : spec_(std::move(spec))
{
    static QAtomicInt counter;
    connectionName_ = QStringLiteral("kelumo-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    statements_.clear(); // every statement goes before its connection
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::open()
{
    if (spec_.kind == DatabaseSpec::Kind::Sqlite) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        const QFileInfo info(spec_.sqlitePath);
        QDir().mkpath(info.absolutePath());
        db.setDatabaseName(spec_.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) throw toDbError(db.lastError());
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
        run(QStringLiteral("PRAGMA foreign_keys=ON"));
        run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(spec_.host);
        db.setPort(spec_.port);
        db.setUserName(spec_.user);
        db.setPassword(spec_.password);
        db.setDatabaseName(spec_.name);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) throw toDbError(db.lastError());
        run(QStringLiteral("SET client_min_messages TO WARNING"));
        if (!spec_.schema.isEmpty()) {
            run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(quoteIdent(spec_.schema)));
            run(QStringLiteral("SET search_path TO %1").arg(quoteIdent(spec_.schema)));
        }
    }
    qCInfo(lcDb) << "base ouverte :" << spec_.describe();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty()) {
        // Statements without values (schema changes, BEGIN, SET) run directly:
        // PostgreSQL cannot PREPARE them.
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        query.setForwardOnly(true);
        if (!query.exec(sql)) fail(query.lastError());
        if (changesDatabaseSchema(sql)) columns_.clear();
        noteChange(sql);
        return query;
    }
    // A statement prepared earlier is executed again as it is: on PostgreSQL, preparing,
    // executing and releasing a statement are three round trips to the database where
    // executing a kept one is a single one.
    QSqlQuery query;
    if (const auto kept = statements_.find(sql); kept != statements_.end()) {
        query = std::move(*kept);
        statements_.erase(kept);
    } else {
        query = QSqlQuery(QSqlDatabase::database(connectionName_, false));
        query.setForwardOnly(true);
        if (!query.prepare(sql)) fail(query.lastError());
    }
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), binds.at(i));
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        keep(sql, std::move(query));
        fail(error);
    }
    noteChange(sql);
    return query;
}

// Hands a prepared statement back once its results have been read. One taken out by an
// outer caller still reading it is never shared: a nested use of the same text prepares
// its own, and whichever comes back last is kept.
void Database::keep(const QString &sql, QSqlQuery query)
{
    query.finish(); // releases the result and, on SQLite, the read snapshot
    if (statements_.size() >= kMaxKeptStatements) statements_.clear();
    statements_.insert(sql, std::move(query));
}

void Database::fail(const QSqlError &error)
{
    qCDebug(lcDb) << "échec SQL" << error.text();
    if (depth_ > 0 || held_) failedInTransaction_ = true;
    throw toDbError(error);
}

namespace {

const QString kBumpVersion = QStringLiteral("UPDATE data_version SET n = n + 1 WHERE id = 1");

bool writes(const QString &sql)
{
    const QStringView head = QStringView(sql).trimmed().left(6);
    return head.compare(u"INSERT", Qt::CaseInsensitive) == 0 ||
           head.compare(u"UPDATE", Qt::CaseInsensitive) == 0 ||
           head.compare(u"DELETE", Qt::CaseInsensitive) == 0;
}

} // namespace

// A change inside a transaction moves the counter at commit, in the same
// transaction; a change on its own moves it once its result has been read
// (SQLite counts the rows changed by the connection's last statement).
void Database::noteChange(const QString &sql)
{
    if (tracksChanges_ && sql != kBumpVersion && writes(sql)) pendingChange_ = true;
}

void Database::release(const QString &sql, const QVariantList &binds, QSqlQuery query)
{
    if (!binds.isEmpty()) keep(sql, std::move(query));
}

void Database::settleChange()
{
    if (depth_ > 0 || !pendingChange_) return;
    pendingChange_ = false;
    exec(kBumpVersion);
}

void Database::run(const QString &sql, const QVariantList &binds)
{
    release(sql, binds, exec(sql, binds));
    settleChange();
}

// On PostgreSQL, the snapshot a statement would read with: which transactions have
// committed. Two equal snapshots see the very same rows, and any commit, by whichever
// process, gives the snapshots after it a new value; nothing needs writing for it, so
// concurrent writers never queue on a shared counter. An answer computed after reading
// the version reads a snapshot at least as new, which no later version can equal unless
// nothing committed in between.
// SQLite has no such thing across processes: every write transaction moves a counter
// row on before it commits, and writers are serialised by SQLite anyway.
QString Database::dataVersionExpression() const
{
    return isPostgres() ? QStringLiteral("pg_current_snapshot()::text")
                        : QStringLiteral("(SELECT CAST(n AS TEXT) FROM data_version WHERE id = 1)");
}

DataVersion Database::dataVersion()
{
    QSqlQuery query = exec(QStringLiteral("SELECT ") + dataVersionExpression());
    if (!query.next()) throw DbError(DbError::Kind::Other, QStringLiteral("version des données introuvable"));
    return query.value(0).toString().toLatin1();
}

namespace {

std::shared_ptr<const QStringList> columnsOf(const QSqlQuery &query)
{
    // record() describes the columns anew on every call (the PostgreSQL driver reads
    // each name and type from the result again): once per result.
    const QSqlRecord record = query.record();
    auto names = std::make_shared<QStringList>();
    names->reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names->append(record.fieldName(i));
    return names;
}

Row rowOf(const QSqlQuery &query, const std::shared_ptr<const QStringList> &columns)
{
    QVariantList values;
    values.reserve(columns->size());
    for (qsizetype i = 0; i < columns->size(); ++i)
        values.append(query.value(int(i)));
    return Row(columns, std::move(values));
}

} // namespace

// The names of a kept statement's columns, read from its first result only: the text
// fixes them until the schema changes.
std::shared_ptr<const QStringList> Database::columnsFor(const QString &sql, const QVariantList &binds,
                                                        const QSqlQuery &query)
{
    if (binds.isEmpty()) return columnsOf(query);
    if (const auto known = columns_.constFind(sql); known != columns_.cend()) return *known;
    if (columns_.size() >= kMaxKeptStatements) columns_.clear();
    return *columns_.insert(sql, columnsOf(query));
}

std::optional<Row> Database::one(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    std::optional<Row> row;
    if (query.next()) row = rowOf(query, columnsFor(sql, binds, query));
    release(sql, binds, std::move(query));
    settleChange();
    return row;
}

QList<Row> Database::all(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    QList<Row> rows;
    if (query.next()) {
        const auto columns = columnsFor(sql, binds, query);
        do {
            rows.append(rowOf(query, columns));
        } while (query.next());
    }
    release(sql, binds, std::move(query));
    settleChange();
    return rows;
}

qint64 Database::insert(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    if (!query.next()) throw DbError(DbError::Kind::Other, QStringLiteral("insertion sans identifiant"));
    const qint64 id = query.value(0).toLongLong();
    release(sql, binds, std::move(query));
    settleChange();
    return id;
}

int Database::change(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    const int changed = query.numRowsAffected();
    release(sql, binds, std::move(query));
    settleChange();
    return changed;
}

qint64 Database::scalarInt(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    const qint64 value = query.next() ? query.value(0).toLongLong() : 0;
    release(sql, binds, std::move(query));
    settleChange();
    return value;
}

QString Database::forUpdate() const
{
    return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Database::commaList(const QString &column) const
{
    return isPostgres() ? QStringLiteral("string_agg(CAST(%1 AS TEXT), ',')").arg(column)
                        : QStringLiteral("group_concat(%1, ',')").arg(column);
}

void Database::begin()
{
    if (depth_ == 0 && held_) commitHeldTransaction();
    if (depth_ == 0 && beforeTransaction_) std::exchange(beforeTransaction_, {})();
    if (depth_++ > 0) return;
    failedInTransaction_ = false;
    // IMMEDIATE takes SQLite's write lock at once, so two processes never deadlock on
    // upgrading a read lock; PostgreSQL relies on row locks taken by the statements.
    run(isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    if (depth_ <= 0) return;
    // The counter moves inside the transaction it describes.
    if (depth_ == 1 && pendingChange_) {
        pendingChange_ = false;
        exec(kBumpVersion);
    }
    if (--depth_ > 0) return;
    if (holdCommits_) {
        held_ = true;
        return;
    }
    run(QStringLiteral("COMMIT"));
}

void Database::commitHeldTransaction()
{
    if (!held_) return;
    if (failedInTransaction_) {
        rollback();
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("transaction interrompue par une instruction en échec"));
    }
    // A COMMIT that fails leaves the transaction held, for the caller's rollback() to end.
    run(QStringLiteral("COMMIT"));
    held_ = false;
}

void Database::rollback()
{
    if (depth_ <= 0 && !held_) return;
    depth_ = 0;
    held_ = false;
    pendingChange_ = false;
    try {
        run(QStringLiteral("ROLLBACK"));
    } catch (const DbError &e) {
        qCWarning(lcDb) << "échec du ROLLBACK" << e.what();
    }
}

Transaction::Transaction(Database &db) : db_(db)
{
    db_.begin();
}

Transaction::~Transaction()
{
    if (!done_) db_.rollback();
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

std::optional<qint64> optInt(const Row &r, const char *column)
{
    const QVariant v = r.value(column);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

qint64 intOf(const Row &r, const char *column)
{
    return r.value(column).toLongLong();
}

QString textOf(const Row &r, const char *column)
{
    return r.value(column).toString();
}

bool boolOf(const Row &r, const char *column)
{
    return r.value(column).toLongLong() != 0;
}

QVariant nullable(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace kelumo::server

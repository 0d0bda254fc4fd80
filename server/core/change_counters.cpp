#include "core/change_counters.h"

#include "core/database.h"

#include <QStringView>

#include <optional>

namespace kelumo::server {

namespace {

struct CountedTable
{
    const char *table;   // the table written
    const char *kind;    // the counters' name: the table, or a part of its data
    const char *company; // the column naming the row's company; none: the whole table is one
    const char *owner;   // the column naming the person the row belongs to, if any
    const char *columns; // a part of the data: the columns whose change moves it; none: any
};

// The tables whose answers are kept against their own counters. A table missing here may
// still be read by a kept answer: that route then declares no reads, and its answer is
// kept against the version of the whole database.
constexpr CountedTable kCountedTables[] = {
    {"cours", "cours", "societe_id", nullptr, nullptr},
    {"cours_participants", "cours_participants", "societe_id", "client_id", nullptr},
    // Who holds or asks for a place, and in which order: not the attendance marks, which
    // the offer of open courses and the agendas do not show.
    {"cours_participants", "cours_participants.places", "societe_id", "client_id",
     "societe_id, cours_id, client_id, status, requested_at"},
    {"decomptes", "decomptes", "societe_id", "client_id", nullptr},
    {"users", "users", nullptr, nullptr, nullptr},
    {"user_societes", "user_societes", "societe_id", "user_id", nullptr},
    {"salles", "salles", "societe_id", nullptr, nullptr},
    {"societes", "societes", "id", nullptr, nullptr},
    {"plans", "plans", "societe_id", nullptr, nullptr},
    {"plan_assignments", "plan_assignments", nullptr, "user_id", nullptr},
};

QString counterUpsert(const CountedTable &t, const QString &row)
{
    const QString upsert = QStringLiteral("INSERT INTO change_counters (tbl, scope, ref, n) VALUES ('%1', "
                                          "'%2', %3, 1) ON CONFLICT (tbl, scope, "
                                          "ref) DO UPDATE SET n = n + 1;");
    QString out =
        upsert.arg(QLatin1StringView(t.kind), QStringLiteral("c"),
                   t.company ? QStringLiteral("COALESCE(%1.%2, 0)").arg(row, QLatin1StringView(t.company))
                             : QStringLiteral("0"));
    if (t.owner)
        out += u' ' + upsert.arg(QLatin1StringView(t.kind), QStringLiteral("u"),
                                 QStringLiteral("COALESCE(%1.%2, 0)").arg(row, QLatin1StringView(t.owner)));
    return out;
}

// PostgreSQL: one function for every table, told the table's columns; run when the
// transaction commits (deferred), so that the counter rows are locked only while the
// commit itself runs and writers of one company queue for no longer than that.
const QString kPgCountChange = QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION kelumo_count_change() RETURNS trigger LANGUAGE plpgsql AS $count$
DECLARE
  company_column text := TG_ARGV[0];
  owner_column text := TG_ARGV[1];
  kind text := TG_ARGV[2];
  r jsonb;
BEGIN
  FOREACH r IN ARRAY (CASE TG_OP WHEN 'INSERT' THEN ARRAY[to_jsonb(NEW)] WHEN 'DELETE' THEN ARRAY[to_jsonb(OLD)]
                      ELSE ARRAY[to_jsonb(OLD), to_jsonb(NEW)] END) LOOP
    INSERT INTO change_counters AS k (tbl, scope, ref, n)
      VALUES (kind, 'c', CASE WHEN company_column = '' THEN 0
                                       ELSE COALESCE((r ->> company_column)::bigint, 0) END, 1)
      ON CONFLICT (tbl, scope, ref) DO UPDATE SET n = k.n + 1;
    IF owner_column <> '' THEN
      INSERT INTO change_counters AS k (tbl, scope, ref, n)
        VALUES (kind, 'u', COALESCE((r ->> owner_column)::bigint, 0), 1)
        ON CONFLICT (tbl, scope, ref) DO UPDATE SET n = k.n + 1;
    END IF;
  END LOOP;
  RETURN NULL;
END
$count$
)SQL");

QString tableList(const AnswerReads &reads, ReadScope scope)
{
    QStringList names;
    for (const TableRead &read : reads)
        if (read.scope == scope) names << u'\'' + QString::fromLatin1(read.table) + u'\'';
    names.removeDuplicates();
    return names.join(QStringLiteral(", "));
}

} // namespace

ReadsOf alwaysReads(AnswerReads reads)
{
    return [reads = std::move(reads)](const Request &) { return std::optional<AnswerReads>(reads); };
}

// The trigger (PostgreSQL) or the stem of the three triggers (SQLite) of one kind.
QString counterTriggerName(const CountedTable &t)
{
    return QString::fromLatin1(t.kind).replace(u'.', u'_') + QStringLiteral("_counted");
}

void createChangeCounters(Database &db)
{
    // A database may hold an earlier form of the counters (an older numbering applied
    // them before the indexes, without the places' triggers): its triggers are made
    // anew, its counters kept as they are, since a server still running may hold
    // answers kept against their sums.
    for (const CountedTable &t : kCountedTables) {
        const QString name = counterTriggerName(t);
        if (db.isPostgres()) {
            db.run(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, QLatin1StringView(t.table)));
            continue;
        }
        for (const char *when : {"insert", "delete", "update"})
            db.run(QStringLiteral("DROP TRIGGER IF EXISTS %1_%2").arg(name, QLatin1StringView(when)));
    }

    const QString big = db.isPostgres() ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    db.run(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS change_counters (tbl TEXT NOT NULL, scope TEXT NOT NULL, ref %1 NOT "
            "NULL, n %1 NOT NULL, PRIMARY KEY (tbl, scope, ref))")
            .arg(big));
    // A reader's counters of every table at once: those of his companies and his own.
    db.run(
        QStringLiteral("CREATE INDEX IF NOT EXISTS change_counters_owner ON change_counters (scope, ref)"));
    if (db.isPostgres()) db.run(kPgCountChange);
    for (const CountedTable &t : kCountedTables) {
        const QString table = QString::fromLatin1(t.table);
        const QString name = counterTriggerName(t);
        // An update only of other columns leaves a part of the data unchanged.
        const QString update = t.columns ? QStringLiteral("UPDATE OF %1").arg(QLatin1StringView(t.columns))
                                         : QStringLiteral("UPDATE");
        if (db.isPostgres()) {
            db.run(QStringLiteral("CREATE CONSTRAINT TRIGGER %1 AFTER INSERT OR %2 OR DELETE ON %3 "
                                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                                  "kelumo_count_change('%4', '%5', '%6')")
                       .arg(name, update, table, QLatin1StringView(t.company ? t.company : ""),
                            QLatin1StringView(t.owner ? t.owner : ""), QLatin1StringView(t.kind)));
            continue;
        }
        db.run(QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3 END")
                   .arg(name, table, counterUpsert(t, QStringLiteral("NEW"))));
        db.run(QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3 END")
                   .arg(name, table, counterUpsert(t, QStringLiteral("OLD"))));
        // A row that moves to another company (or person) changes the answers of both.
        db.run(QStringLiteral("CREATE TRIGGER %1_update AFTER %2 ON %3 BEGIN %4 %5 END")
                   .arg(name, update, table, counterUpsert(t, QStringLiteral("OLD")),
                        counterUpsert(t, QStringLiteral("NEW"))));
    }
}

// Each part reads the counters of one reach through the primary key. Counters only ever
// grow, within the transaction of the change: two equal sums over the same counters mean
// that none of them moved in between.
QString readsVersionExpression(const AnswerReads &reads)
{
    QStringList parts;
    if (const QString tables = tableList(reads, ReadScope::Companies); !tables.isEmpty())
        // A join from the reader's links rather than "ref IN (SELECT ...)", which SQLite
        // would gather into a temporary table on every execution; CROSS JOIN keeps SQLite
        // from starting with every company's counters.
        parts << QStringLiteral("(SELECT SUM(k.n) FROM user_societes us CROSS JOIN change_counters k WHERE "
                                "us.user_id = users.id AND k.tbl IN (%1) AND k.scope = 'c' AND k.ref = "
                                "us.societe_id)")
                     .arg(tables);
    if (const QString tables = tableList(reads, ReadScope::Everywhere); !tables.isEmpty())
        parts << QStringLiteral("(SELECT SUM(n) FROM change_counters WHERE tbl IN (%1) AND scope = 'c')")
                     .arg(tables);
    if (const QString tables = tableList(reads, ReadScope::Self); !tables.isEmpty())
        parts << QStringLiteral("(SELECT SUM(n) FROM change_counters WHERE tbl IN (%1) AND scope = 'u' AND "
                                "ref = users.id)")
                     .arg(tables);
    if (parts.isEmpty()) return QStringLiteral("'0'");
    for (QString &part : parts)
        part = QStringLiteral("COALESCE(%1, 0)").arg(part);
    return QStringLiteral("CAST(%1 AS TEXT)").arg(parts.join(QStringLiteral(" + ")));
}

QString ownCountersExpression(const Database &db)
{
    return QStringLiteral(
               "(SELECT %1 FROM change_counters k WHERE (k.scope = 'c' AND k.ref IN (SELECT "
               "societe_id FROM user_societes WHERE user_id = users.id)) OR (k.scope = 'u' AND k.ref "
               "= users.id))")
        .arg(db.commaList(QStringLiteral("k.tbl || ' ' || k.scope || ' ' || CAST(k.n AS TEXT)")));
}

QString allCountersExpression(const Database &db)
{
    return QStringLiteral("(SELECT %1 FROM (SELECT tbl, SUM(n) AS n FROM change_counters WHERE scope = 'c' "
                          "GROUP BY tbl) t)")
        .arg(db.commaList(QStringLiteral("t.tbl || ' ' || CAST(t.n AS TEXT)")));
}

// Read once per request from texts of a few dozen entries: split in place, nothing copied.
qint64 sumOfCounters(const AnswerReads &reads, const QString &own, const QString &all)
{
    const auto wanted = [&reads](QStringView table, ReadScope scope) {
        for (const TableRead &read : reads)
            if (read.scope == scope && table == QLatin1StringView(read.table)) return true;
        return false;
    };
    qint64 sum = 0;
    // "table scope n": scope c for the reader's companies, u for his own rows.
    for (const QStringView entry : QStringView(own).tokenize(u',', Qt::SkipEmptyParts)) {
        const qsizetype first = entry.indexOf(u' ');
        const qsizetype second = first < 0 ? -1 : entry.indexOf(u' ', first + 1);
        if (second != first + 2 || entry.indexOf(u' ', second + 1) >= 0) continue;
        const QChar scope = entry.at(first + 1);
        const auto reach = scope == u'c'   ? std::optional(ReadScope::Companies)
                           : scope == u'u' ? std::optional(ReadScope::Self)
                                           : std::nullopt;
        if (reach && wanted(entry.first(first), *reach)) sum += entry.sliced(second + 1).toLongLong();
    }
    // "table n": every company's.
    for (const QStringView entry : QStringView(all).tokenize(u',', Qt::SkipEmptyParts)) {
        const qsizetype space = entry.indexOf(u' ');
        if (space < 0 || entry.indexOf(u' ', space + 1) >= 0) continue;
        if (wanted(entry.first(space), ReadScope::Everywhere)) sum += entry.sliced(space + 1).toLongLong();
    }
    return sum;
}

} // namespace kelumo::server

/*
 * Moves records between JSON bodies, SQL statements and JSON answers, driven by a TableDef instead
 * of code written per table. readValues or readChanges turns a body into Values, pairs of a field
 * and its bindable value; insertRow, insertRowUnlessTaken and updateRow build parameterised SQL
 * from those pairs, and rowToJson or writeFields renders a Row back. selectList fixes a column
 * order, "id" first, which putFields uses to find values by position. diffJson and noteAudit
 * describe a change for the request's audit note.
 */
#include "core/records.h"

#include "core/json_body.h"
#include "core/json_writer.h"

#include <QStringList>

namespace kelumo::server {

const Field *TableDef::field(const char *key) const
{
    for (const Field &f : fields)
        if (qstrcmp(f.key, key) == 0) return &f;
    return nullptr;
}

namespace {

// Compares the characters, since == on two const char * would compare addresses. An empty list
// names nothing, so callers that read "empty" as "no restriction" test the size themselves.
bool named(std::initializer_list<const char *> keys, const char *key)
{
    for (const char *k : keys)
        if (qstrcmp(k, key) == 0) return true;
    return false;
}

} // namespace

// "id" comes out even when `only` doesn't name it, and the rest follow the table's order, not the
// order of `only`. putFields counts positions on that basis, so change the two together.
QString TableDef::selectList(const QString &alias, std::initializer_list<const char *> only) const
{
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    QStringList cols{prefix + QStringLiteral("id")};
    for (const Field &f : fields)
        if (only.size() == 0 || named(only, f.key)) cols << prefix + QString::fromLatin1(f.column);
    return cols.join(QStringLiteral(", "));
}

bool Values::has(const char *key) const
{
    for (const auto &[f, v] : items_)
        if (qstrcmp(f->key, key) == 0) return true;
    return false;
}

// A null result means either an absent key or a stored null; has() tells them apart.
QVariant Values::get(const char *key) const
{
    for (const auto &[f, v] : items_)
        if (qstrcmp(f->key, key) == 0) return v;
    return {};
}

std::optional<qint64> Values::id(const char *key) const
{
    const QVariant v = get(key);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// Replaces the value in place when the key is already there, so a column can't appear twice in the
// SQL built later. Each item keeps a pointer into table.fields: the table must outlive these
// Values and its vector must not be changed meanwhile.
void Values::set(const TableDef &table, const char *key, const QVariant &value)
{
    for (auto &[f, v] : items_)
        if (qstrcmp(f->key, key) == 0) {
            v = value;
            return;
        }
    const Field *f = table.field(key);
    // The key must belong to the table; this check is compiled out of builds without Qt
    // assertions.
    Q_ASSERT(f);
    items_.emplace_back(f, value);
}

void Values::remove(const char *key)
{
    std::erase_if(items_, [key](const auto &item) { return qstrcmp(item.first->key, key) == 0; });
}

QVariant jsonToColumn(const Field &field, const Json &value)
{
    if (value.is_null()) {
        if (field.flags & (Required | NotNull))
            badRequest(QStringLiteral("Champ %1 : valeur obligatoire").arg(keyLabel(field.key)));
        return {};
    }
    switch (field.type) {
    case FieldType::Int:
        return QVariant(jsonToInt(value, field.key));
    case FieldType::Text:
        return QVariant(jsonToText(value, field.key, field.maxLength));
    case FieldType::Bool:
        // Booleans are bound as the integers 1 and 0; putFields turns them back with a test
        // against 0.
        return QVariant(qint64(jsonToBool(value, field.key) ? 1 : 0));
    case FieldType::Real:
        return QVariant(jsonToReal(value, field.key));
    case FieldType::Date:
        return QVariant(jsonToDate(value, field.key));
    case FieldType::Time:
        return QVariant(jsonToTime(value, field.key));
    case FieldType::DateTime:
        return QVariant(jsonToDateTime(value, field.key));
    }
    return {};
}

Values readValues(const TableDef &table, const Json &body, BodyMode mode)
{
    Values values;
    for (const Field &f : table.fields) {
        if (f.flags & ServerOnly) continue;
        const bool present = body.contains(f.key);
        if (present) {
            values.set(table, f.key, jsonToColumn(f, body.at(f.key)));
            // A required text must hold more than white space: "   " is refused although it is
            // neither absent nor null. The trimming serves this test alone, and the stored value
            // stays as converted.
            if ((f.flags & Required) && f.type == FieldType::Text &&
                values.get(f.key).toString().trimmed().isEmpty())
                badRequest(QStringLiteral("Champ %1 obligatoire").arg(keyLabel(f.key)));
            continue;
        }
        // The order of these tests matters: a patch leaves here before the Required check, so it
        // may omit required keys.
        if (mode == BodyMode::Patch) continue;
        if (f.flags & Required) badRequest(QStringLiteral("Champ %1 obligatoire").arg(keyLabel(f.key)));
        // A NotNull field is left out too, since writing null would contradict its flag. A key
        // left out of the Values isn't mentioned in the SQL: an update keeps the stored value and
        // an insertion takes the column default.
        if (mode == BodyMode::Replace && !(f.flags & (KeepIfAbsent | NotNull)))
            values.set(table, f.key, QVariant());
    }
    return values;
}

// `stored` must carry the columns of the Immutable fields, because a column missing from a Row
// reads as null and a faithful repeat would then be refused.
Values readChanges(const TableDef &table, const Json &body, const Row &stored)
{
    Values values = readValues(table, body, BodyMode::Patch);
    for (const Field &f : table.fields) {
        if (!(f.flags & Immutable) || !values.has(f.key)) continue;
        const QVariant sent = values.get(f.key);
        const QVariant kept = stored.value(f.column);
        // Integers are compared as numbers, other types by their text form. An accepted repeat
        // stays in the result, so an update writes the same value again.
        const bool same = f.type == FieldType::Int ? sent.toLongLong() == kept.toLongLong()
                                                   : sent.toString() == kept.toString();
        if (!same) badRequest(QStringLiteral("Champ %1 : non modifiable").arg(keyLabel(f.key)));
    }
    return values;
}

namespace {

// Hands each field of a row with a value to `sink`, as the type its field says: "id"
// first, then the fields in table order, those named in `only` when it names any, none
// named in `except`. Null values are left out: absent keys read as "no value" on the client.
template <typename Sink>
void putFields(const TableDef &table, const Row &row, std::initializer_list<const char *> only,
               std::initializer_list<const char *> except, Sink &sink)
{
    // Rows normally come from selectList() with the same `only`: "id", then those fields
    // in table order. The expected position is checked before looking the column up by
    // name.
    const auto valueOf = [&row](int expected, const char *column) {
        const QLatin1StringView name(column);
        // Falls back to a search by name when the row was selected with other columns or in
        // another order. A column that isn't in the row gives index -1, hence null.
        return row.value(row.fieldName(expected) == name ? expected : row.indexOf(name));
    };
    sink.put("id", valueOf(0, "id").toLongLong());
    int position = 0;
    for (const Field &f : table.fields) {
        if (only.size() > 0 && !named(only, f.key)) continue;
        // Counted before `except` is looked at, because the SELECT still returned that column.
        // With three fields and the second one excepted, the third is still expected at position
        // 3.
        ++position;
        if (named(except, f.key)) continue;
        const QVariant v = valueOf(position, f.column);
        if (v.isNull()) continue;
        switch (f.type) {
        case FieldType::Int:
            sink.put(f.key, v.toLongLong());
            break;
        case FieldType::Bool:
            sink.put(f.key, v.toLongLong() != 0);
            break;
        case FieldType::Real:
            sink.put(f.key, v.toDouble());
            break;
        default:
            sink.put(f.key, v.toString());
            break;
        }
    }
}

// Builds a separate JSON object. The QString overload wins over the template for text, which needs
// converting to UTF-8 first; numbers and booleans are assigned directly.
struct JsonSink
{
    Json out = Json::object();
    void put(const char *key, const QString &text) { out[key] = utf8(text); }
    template <typename T> void put(const char *key, T value) { out[key] = value; }
};

// Writes straight to the caller's writer without an intermediate object, so the caller must have
// opened the object and must close it.
struct WriterSink
{
    JsonWriter &writer;
    template <typename T> void put(const char *key, const T &value) { writer.key(key).value(value); }
};

} // namespace

Json rowToJson(const TableDef &table, const Row &row, std::initializer_list<const char *> only,
               std::initializer_list<const char *> except)
{
    JsonSink sink;
    putFields(table, row, only, except, sink);
    // A member of a local variable isn't moved implicitly on return; without std::move the whole
    // object would be copied.
    return std::move(sink.out);
}

void writeFields(JsonWriter &writer, const TableDef &table, const Row &row,
                 std::initializer_list<const char *> only, std::initializer_list<const char *> except)
{
    WriterSink sink{writer};
    putFields(table, row, only, except, sink);
}

std::optional<Row> findRow(Database &db, const TableDef &table, qint64 id)
{
    return db.one(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                      .arg(table.selectList(), QString::fromLatin1(table.table)),
                  {id});
}

namespace {

// Appends to `binds` in the same order as the placeholders: table fields first, then server
// columns. `onConflict` must begin with a space, as nothing separates it from what precedes it.
// RETURNING uses the full selectList, so the row fits findRow's layout and putFields' positions.
QString insertSql(const TableDef &table, const Values &values, QVariantList &binds, const QString &onConflict,
                  const ServerColumns &serverColumns = {})
{
    QStringList cols, marks;
    for (const auto &[f, v] : values.items()) {
        cols << QString::fromLatin1(f->column);
        marks << QStringLiteral("?");
        binds << v;
    }
    for (const auto &[column, v] : serverColumns) {
        cols << QString::fromLatin1(column);
        marks << QStringLiteral("?");
        binds << v;
    }
    // An empty column list with empty VALUES isn't portable SQL, so a row made purely of defaults
    // takes its own form.
    const QString into = cols.isEmpty()
                             ? QStringLiteral("DEFAULT VALUES")
                             : QStringLiteral("(%1) VALUES (%2)")
                                   .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return QStringLiteral("INSERT INTO %1 %2%3 RETURNING %4")
        .arg(QString::fromLatin1(table.table), into, onConflict, table.selectList());
}

} // namespace

Row insertRow(Database &db, const TableDef &table, const Values &values, const ServerColumns &serverColumns)
{
    QVariantList binds;
    const QString sql = insertSql(table, values, binds, {}, serverColumns);
    const auto row = db.one(sql, binds);
    if (!row) throw DbError(DbError::Kind::Other, QStringLiteral("insertion sans ligne rendue"));
    return *row;
}

// DO NOTHING makes RETURNING yield no row, which is how the caller learns of the conflict.
// `uniqueColumns` goes into the SQL as is, so it must be a program constant, and it must match a
// unique constraint or index. Conflicts on other constraints still fail.
std::optional<Row> insertRowUnlessTaken(Database &db, const TableDef &table, const Values &values,
                                        const QString &uniqueColumns)
{
    QVariantList binds;
    const QString sql =
        insertSql(table, values, binds, QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(uniqueColumns));
    return db.one(sql, binds);
}

void updateRow(Database &db, const TableDef &table, qint64 id, const Values &values)
{
    // An empty patch has nothing to set, and "SET" without assignments would be invalid SQL.
    if (values.items().empty()) return;
    QStringList sets;
    QVariantList binds;
    for (const auto &[f, v] : values.items()) {
        sets << QString::fromLatin1(f->column) + QStringLiteral(" = ?");
        binds << v;
    }
    // The id is bound last because its placeholder follows those of the SET list.
    binds << id;
    db.change(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                  .arg(QString::fromLatin1(table.table), sets.join(QStringLiteral(", "))),
              binds);
}

void deleteRow(Database &db, const TableDef &table, qint64 id)
{
    db.change(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QString::fromLatin1(table.table)), {id});
}

// An absent key counts as null on either side. From {"a":1,"b":2} to {"a":1,"c":3}, "c" goes from
// null to 3, "b" from 2 to null, and "a" is not listed.
Json diffJson(const Json &before, const Json &after)
{
    Json changes = Json::object();
    for (auto it = after.begin(); it != after.end(); ++it) {
        const Json old = before.contains(it.key()) ? before.at(it.key()) : Json();
        if (old != it.value()) changes[it.key()] = Json{{"from", old}, {"to", it.value()}};
    }
    // The first loop sees just the keys of `after`. rowToJson omits nulls, so a field that was
    // cleared shows up here.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key())) changes[it.key()] = Json{{"from", it.value()}, {"to", nullptr}};
    return changes;
}

// A request holds one note: a later call replaces the earlier one.
void noteAudit(Request &req, const QString &action, const char *entity, qint64 id, Json changes)
{
    AuditNote note;
    note.action = action;
    note.entity = QString::fromLatin1(entity);
    note.entityId = id;
    note.changes = std::move(changes);
    req.audit = std::move(note);
}

} // namespace kelumo::server

#pragma once

#include "core/database.h"
#include "core/http.h"

#include "core/row.h"
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace kelumo::server {

class JsonWriter;

enum class FieldType { Int, Text, Bool, Real, Date, Time, DateTime };

enum FieldFlag : unsigned {
    Required = 1u,     // must be present (not null) on create and on a full update
    ServerOnly = 2u,   // shown, never taken from a body
    KeepIfAbsent = 4u, // a full update without the key keeps the stored value
    NotNull = 8u,      // refuses an explicit null
    Immutable = 16u,   // set when the row is made: a change may repeat it, never alter it
};

// One JSON key and the column that stores it. Column names are this program's
// constants: the SQL built from them never contains text from a request.
struct Field
{
    const char *key;
    const char *column;
    FieldType type;
    unsigned flags = 0;
    int maxLength = 2000;
};

struct TableDef
{
    const char *table;
    const char *entity; // name in the activity log
    std::vector<Field> fields;

    const Field *field(const char *key) const;
    // "id, nom, ..." (or "a.id, a.nom"): every field, or those whose keys `only` names.
    QString selectList(const QString &alias = {}, std::initializer_list<const char *> only = {}) const;
};

// Values read from a body, keyed by field, in the table's field order.
class Values
{
public:
    bool has(const char *key) const;
    QVariant get(const char *key) const;
    std::optional<qint64> id(const char *key) const; // an integer field, nullopt when null or absent
    void set(const TableDef &table, const char *key, const QVariant &value);
    void remove(const char *key);
    const std::vector<std::pair<const Field *, QVariant>> &items() const { return items_; }

private:
    std::vector<std::pair<const Field *, QVariant>> items_;
};

enum class BodyMode {
    Create,  // absent keys are left to the column defaults; required keys must be there
    Replace, // a full record: an absent key becomes null, unless KeepIfAbsent
    Patch,   // only the keys present change
};

Values readValues(const TableDef &table, const Json &body, BodyMode mode);
// The keys a partial update of `stored` sends (BodyMode::Patch). An Immutable field may
// repeat its stored value; another value is refused (400 "Champ « key » : non modifiable").
Values readChanges(const TableDef &table, const Json &body, const Row &stored);
QVariant jsonToColumn(const Field &field, const Json &value);

// The row's fields as JSON, with "id"; `only` restricts them to the keys named, and
// those named in `except` are left out.
Json rowToJson(const TableDef &table, const Row &row, std::initializer_list<const char *> only = {},
               std::initializer_list<const char *> except = {});
// The same fields written into an open JSON object.
void writeFields(JsonWriter &writer, const TableDef &table, const Row &row,
                 std::initializer_list<const char *> only = {},
                 std::initializer_list<const char *> except = {});

std::optional<Row> findRow(Database &db, const TableDef &table, qint64 id);
// Columns the server fills itself that are none of the table's fields (who made the row).
using ServerColumns = std::vector<std::pair<const char *, QVariant>>;
// The row as stored, defaults included, read back by the insertion itself.
Row insertRow(Database &db, const TableDef &table, const Values &values,
              const ServerColumns &serverColumns = {});
// The same, unless a row already holds these values of the unique columns named
// ("cours_id, client_id"): then nothing is written and nothing returned.
std::optional<Row> insertRowUnlessTaken(Database &db, const TableDef &table, const Values &values,
                                        const QString &uniqueColumns);
void updateRow(Database &db, const TableDef &table, qint64 id, const Values &values);
void deleteRow(Database &db, const TableDef &table, qint64 id);

// {"key": {"from": old, "to": new}} for every key whose value differs.
Json diffJson(const Json &before, const Json &after);

// Sets the note the activity log will record for this request.
void noteAudit(Request &req, const QString &action, const char *entity, qint64 id,
               Json changes = Json::object());

} // namespace kelumo::server

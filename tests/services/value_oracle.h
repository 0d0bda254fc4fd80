#pragma once

// What a record reader must make of one value under one key, worked out from
// the reading rules of the records alone: the robustness tests compare the
// readers with this, never with the readers' own helpers.

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace oracle {

using Json = nlohmann::ordered_json;

// The reading rule of a key.
enum class Kind {
    Text,          // a JSON string (null: none)
    Integer,       // a JSON integer within int (3.0 refused)
    Truncated,     // any JSON number, truncated, within int
    Boolean,       // a JSON boolean
    DateTime,      // a JSON string; one that does not read as a date gives none
    LooseInteger,  // a JSON integer, or a string holding a decimal integer, within int
    LooseDecimal,  // a JSON number, or a string holding a finite decimal
    NamedObject,   // an object whose name members ("nom", "name", "email", "prenom") are texts
    NamesIfObject, // anything; an object's name members must be texts
    Any,           // read leniently or kept whole: never refused
};

struct Rule
{
    Kind kind;
    bool required = false; // absent or null refused
};

// Nesting of the containers in a JSON text, strings aside (an escaped quote
// does not end a string).
inline int nestingOfText(const QByteArray &text)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Nesting of the containers in a JSON value, without recursion.
inline int nestingOf(const Json &value)
{
    int deepest = 0;
    std::vector<std::pair<const Json *, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, depth + 1);
        for (const Json &child : *v)
            pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

// How deep a value under a key of a record may nest before the body is
// refused as a whole, whatever the key.
inline constexpr int DeepestBelowARecord = 256;
// How deep a value kept whole as it came (an event, a log entry's changes) may
// nest: what is kept is copied, once per level.
inline constexpr int DeepestKeptWhole = 32;

inline bool inIntRange(long double d)
{
    return d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
}

inline bool isIntegerInRange(const Json &v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
    if (v.is_number_integer()) return inIntRange(v.get<std::int64_t>());
    return false;
}

inline bool isTruncatedInRange(const Json &v)
{
    if (isIntegerInRange(v)) return true;
    return v.is_number_float() && std::isfinite(v.get<double>()) && inIntRange(std::trunc(v.get<double>()));
}

// A decimal integer written in a text, blanks around it allowed.
inline bool textIsInteger(const Json &v)
{
    if (!v.is_string()) return false;
    bool ok = false;
    const qint64 n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok, 10);
    return ok && inIntRange(n);
}

inline bool textIsDecimal(const Json &v)
{
    if (!v.is_string()) return false;
    bool ok = false;
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(d);
}

inline bool namesAreTexts(const Json &object)
{
    for (const char *key : {"nom", "name", "email", "prenom"})
        if (object.contains(key) && !object.at(key).is_null() && !object.at(key).is_string()) return false;
    return true;
}

// Whether `value` (a parsed JSON value, null for a key sent as null) reads.
inline bool accepts(const Rule &rule, const Json &value)
{
    if (value.is_null()) return !rule.required;
    switch (rule.kind) {
    case Kind::Text:
    case Kind::DateTime:
        return value.is_string();
    case Kind::Integer:
        return isIntegerInRange(value);
    case Kind::Truncated:
        return isTruncatedInRange(value);
    case Kind::Boolean:
        return value.is_boolean();
    case Kind::LooseInteger:
        return isIntegerInRange(value) || textIsInteger(value);
    case Kind::LooseDecimal:
        return (value.is_number() && std::isfinite(value.get<double>())) || textIsDecimal(value);
    case Kind::NamedObject:
        return value.is_object() && namesAreTexts(value);
    case Kind::NamesIfObject:
        return !value.is_object() || namesAreTexts(value);
    case Kind::Any:
        return true;
    }
    return false;
}

// Whether a record reads with `text` (JSON text) under a key of that rule:
// text that is no JSON, or that nests too deep, is refused before any key.
inline bool acceptsText(const Rule &rule, const QByteArray &text)
{
    if (nestingOfText(text) > DeepestBelowARecord) return false;
    if (!Json::accept(text.constData(), text.constData() + text.size())) return false;
    return accepts(rule, Json::parse(text.constData(), text.constData() + text.size()));
}

} // namespace oracle

#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

using Json = nlohmann::ordered_json;

// Strict readers shared by every record. Each one throws DecodeError with a
// message naming the key and what was found, so a bad server answer reads as
// one clear sentence instead of a crash or a silently wrong value.
namespace json {

Json parse(const QString &text);
Json parse(const QByteArray &utf8);
QString dump(const Json &j);

// Short French name of a JSON value's kind, with the value when it is small.
QString describe(const Json &v);

const Json &requireObject(const Json &j, const char *what = "réponse");
const Json &requireArray(const Json &j, const char *what = "réponse");

// Present and not null.
bool has(const Json &obj, const char *key);

QString readString(const Json &obj, const char *key);
std::optional<QString> readOptString(const Json &obj, const char *key);

// JSON integers only: 3.0 is refused.
int readInt(const Json &obj, const char *key);
std::optional<int> readOptInt(const Json &obj, const char *key);

// Any JSON number, truncated towards zero.
int readTruncatedInt(const Json &obj, const char *key);
std::optional<int> readOptTruncatedInt(const Json &obj, const char *key);

// Any JSON number.
double readDouble(const Json &obj, const char *key);
std::optional<double> readOptDouble(const Json &obj, const char *key);

bool readBool(const Json &obj, const char *key);
std::optional<bool> readOptBool(const Json &obj, const char *key);

// A JSON value as an integer: an integer as it is, a text of digits parsed as
// decimal; anything else gives nothing.
std::optional<qint64> looseInt(const Json &v);

// Reads every element of an array body with the record's reader.
template <typename T> std::vector<T> readList(const Json &j, T (*reader)(const Json &))
{
    const Json &arr = requireArray(j);
    std::vector<T> out;
    out.reserve(arr.size());
    for (const Json &e : arr) out.push_back(reader(e));
    return out;
}
template <typename T> std::vector<T> readList(const Json &j) { return readList<T>(j, &T::fromJson); }

// Writers: optional values are left out when absent.
inline Json value(const QString &s) { return Json(s.toStdString()); }
template <typename T> void put(Json &obj, const char *key, const T &v) { obj[key] = v; }
inline void put(Json &obj, const char *key, const QString &v) { obj[key] = v.toStdString(); }
template <typename T> void putOpt(Json &obj, const char *key, const std::optional<T> &v)
{
    if (v) put(obj, key, *v);
}

} // namespace json

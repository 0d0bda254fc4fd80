#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <initializer_list>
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
// The value under a key that must be present and not null (a wrapped record).
const Json &requireMember(const Json &obj, const char *key);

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

// An integer key that some answers send as text: a JSON integer as it is,
// anything else by its text form read as a decimal integer ("12" gives 12;
// 3.5, "abc", absent and null are refused).
int readLooseInt(const Json &obj, const char *key);

// The first of several keys that is present and not null, read as a text;
// nothing when none is. A wrong type under the key found is refused.
std::optional<QString> readOptStringFirst(const Json &obj, std::initializer_list<const char *> keys);

// Refuses a value nested deeper than maxDepth arrays or objects. Copying or
// writing a JSON value recurses once per level, so a value we keep or pass
// on must be bounded before it is copied.
void requireDepthAtMost(const Json &j, int maxDepth, const char *what = "réponse");

// The object under a key, nothing when absent or null; another type fails.
const Json *readOptObject(const Json &obj, const char *key);

// As readLooseInt, but absent or null gives nothing.
std::optional<int> readOptLooseInt(const Json &obj, const char *key);

// A JSON number, or the text form of any other value parsed as a decimal with
// a point. Absent, null or a text that does not parse fails.
double readLooseDouble(const Json &obj, const char *key);

// For fields the server fills loosely: a JSON number, or a string parsed as a
// decimal (a comma read as the point when asked); anything else, including a
// text that does not parse, gives nothing. Never fails.
enum class DecimalComma { Refused, AsPoint };
std::optional<double> readLenientDouble(const Json &obj, const char *key,
                                        DecimalComma comma = DecimalComma::Refused);
// A JSON integer, another JSON number truncated, or a string of a decimal
// integer; anything else, a number out of range included, gives nothing.
std::optional<int> readLenientInt(const Json &obj, const char *key);

// A text that must be a string when present, read as an ISO-8601 date-time;
// one that does not read as a date-time gives nothing.
std::optional<QDateTime> readOptDateTime(const Json &obj, const char *key);

// Text of a decimal, finite number ("12.5", " 3 ", "1e3"); NaN and infinities
// are refused since no amount or duration can hold them.
std::optional<double> parseDecimal(const QString &text);

// Reads every element of an array body with the record's reader.
template <typename T> std::vector<T> readList(const Json &j, T (*reader)(const Json &))
{
    const Json &arr = requireArray(j);
    std::vector<T> out;
    out.reserve(arr.size());
    for (const Json &e : arr)
        out.push_back(reader(e));
    return out;
}
template <typename T> std::vector<T> readList(const Json &j)
{
    return readList<T>(j, &T::fromJson);
}

// The elements of a JSON array text, each as the bytes from its first to its
// last character, for a large body read in pieces. None when the text is not
// plainly an array of values (a byte order mark, an empty element, a value
// nested deeper than a record's usual depth, what follows the closing
// bracket): such a text goes the common way, which says what is wrong.
std::optional<std::vector<QByteArrayView>> arrayElements(QByteArrayView utf8);
// Runs work(0) .. work(pieces - 1) on as many threads, and waits for them.
void runPieces(int pieces, const std::function<void(int piece)> &work);
// How many pieces a body of this size is worth cutting into: one when small.
int piecesFor(qsizetype bytes);

// Writers: optional values are left out when absent.
inline Json value(const QString &s)
{
    return Json(s.toStdString());
}
template <typename T> void put(Json &obj, const char *key, const T &v)
{
    obj[key] = v;
}
inline void put(Json &obj, const char *key, const QString &v)
{
    obj[key] = v.toStdString();
}
template <typename T> void putOpt(Json &obj, const char *key, const std::optional<T> &v)
{
    if (v) put(obj, key, *v);
}

} // namespace json

/*
 * Turns a server body into a Json tree and reads single members out of it. parse bounds the
 * nesting of the bytes before the parser sees them, and both its own refusals and the parser's
 * leave as DecodeError. The readers go through find, which treats an absent key and a null one
 * alike; strict ones then throw through fail or missing, lenient ones give nothing for a value
 * they cannot use. For large bodies, arrayElements cuts an array into views on the caller's bytes,
 * piecesFor says how many threads are worth it and runPieces runs them.
 */
#include "services/json_read.h"

#include "services/errors.h"
#include "services/wire_time.h"

#include <QThread>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace json {

namespace {

[[noreturn]] void fail(const char *key, const char *expected, const Json &found)
{
    // The three texts go in with a single arg call, so a "%1" inside a value sent by the server is
    // not replaced in its turn.
    throw DecodeError(QStringLiteral("Réponse invalide du serveur : « %1 » devrait être %2, trouvé %3")
                          .arg(QString::fromUtf8(key), QString::fromUtf8(expected), describe(found)));
}

[[noreturn]] void missing(const char *key)
{
    throw DecodeError(
        QStringLiteral("Réponse invalide du serveur : « %1 » manque").arg(QString::fromUtf8(key)));
}

// Null when the key is absent or holds null; throws when obj itself is not an object. The pointer
// leads into obj, so it lasts only as long as obj is kept unchanged.
const Json *find(const Json &obj, const char *key)
{
    const Json &o = requireObject(obj);
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

// The range is checked before the cast, since converting a double that does not fit an int is
// undefined behaviour. NaN needs the isfinite test: it compares false with both limits and would
// pass them.
int toInt(const char *key, const Json &v, double d)
{
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(key, "un entier dans les limites", v);
    return static_cast<int>(d);
}

int intOf(const char *key, const Json &v)
{
    // Tested first because is_number_integer is true for unsigned numbers too. Read as a signed
    // 64-bit value, 18446744073709551615 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            fail(key, "un entier dans les limites", v);
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            fail(key, "un entier dans les limites", v);
        return static_cast<int>(i);
    }
    // Reached by a float as well, so 3.0 is refused here although its value is whole.
    fail(key, "un entier", v);
}

} // namespace

// nlohmann keeps an object's members in a vector whose elements it copies,
// not moves, when the object grows, and a copy recurses once per level: a
// hostile body such as {"a":[[[…100000…]]],"b":1} would overflow the stack
// inside the parser itself. Nesting below an object is therefore bounded
// before parsing. Bare arrays are moved, never copied, so deep ones alone
// still parse and are refused by the readers.
namespace {
constexpr int MaxDepthBelowObject = 256;

// Strings make up most of a body: from just after a text's opening quote, jump
// from quote to quote (one after an odd run of backslashes is part of the text)
// to just after its closing one; null when the text is not closed.
const char *afterJsonText(const char *p, const char *end)
{
    for (;;) {
        const auto *q = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!q) return nullptr;
        // Counts the backslashes just before the quote. In a\" there is one, so the quote belongs
        // to the text; in a\\" there are two, which escape each other, and the quote closes the
        // text.
        const char *b = q;
        while (b > p && b[-1] == '\\')
            --b;
        p = q + 1;
        if ((q - b) % 2 == 0) return p;
    }
}

// Only brackets outside texts are counted, and their kinds are not matched: a body with crossed or
// surplus brackets is left for the parser to refuse.
void checkNesting(const QByteArray &utf8)
{
    int depth = 0;
    int objectBase = -1; // depth of the outermost open object, -1 when none
    const char *p = utf8.constData();
    const char *const end = p + utf8.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"':
            p = afterJsonText(p, end);
            if (!p) return; // unterminated: the parser says so
            break;
        case '{':
        case '[':
            ++depth;
            // Set after the depth has grown, so it is the depth inside the object. With an object
            // at depth 1, arrays down to depth 257 pass and the one at 258 throws.
            if (c == '{' && objectBase < 0) objectBase = depth;
            if (objectBase >= 0 && depth - objectBase > MaxDepthBelowObject)
                throw DecodeError(
                    QStringLiteral("Réponse invalide du serveur : JSON trop imbriqué (plus de %1 niveaux)")
                        .arg(MaxDepthBelowObject));
            break;
        case '}':
        case ']':
            // Compared before the depth drops, while it still equals the value noted at the
            // opening. Once the outermost object is closed, bare arrays are free of the limit
            // again.
            if (depth == objectBase) objectBase = -1;
            --depth;
            break;
        default:
            break;
        }
    }
}
} // namespace

Json parse(const QByteArray &utf8)
{
    // Must come before Json::parse: the nesting it refuses would do its harm during the parse.
    checkNesting(utf8);
    try {
        return Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::exception &) {
        // The cut is made in bytes and may split a character, which fromUtf8 replaces rather than
        // rejects. A body of nothing but white space becomes empty here and is reported as an
        // empty body.
        const QString start = QString::fromUtf8(utf8.left(60)).simplified();
        throw DecodeError(
            start.isEmpty()
                ? QStringLiteral("Réponse invalide du serveur : corps vide")
                : QStringLiteral("Réponse invalide du serveur : JSON illisible (« %1 »)").arg(start));
    }
}

Json parse(const QString &text)
{
    return parse(text.toUtf8());
}

namespace {
// Deeper than any record we read: such a text goes the common way, whose
// nesting check answers for it.
constexpr int MaxDepthOfPiece = 64;
// Below this a body is read in one go: threads would cost more than they save.
constexpr qsizetype MinBytesPerPiece = 256 * 1024;

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

// Finds where elements begin and end without checking that they are valid JSON: each still has to
// be parsed. The views point into the given bytes, which must outlive them. For [ 1 , {"a":2} ] it
// gives 1 and {"a":2}.
std::optional<std::vector<QByteArrayView>> arrayElements(QByteArrayView utf8)
{
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    while (p < end && isJsonSpace(*p))
        ++p;
    if (p == end || *p != '[') return std::nullopt;
    ++p;
    std::vector<QByteArrayView> out;
    // Depth inside the outer array, whose own bracket is not counted: commas at depth 0 are the
    // ones between elements.
    int depth = 0;
    const char *start = p;
    // Ends the element running from start to just before `at`, with the white space trimmed on
    // both sides. False when nothing is left.
    const auto closeElement = [&](const char *at) {
        const char *b = start, *e = at;
        while (b < e && isJsonSpace(*b))
            ++b;
        while (e > b && isJsonSpace(e[-1]))
            --e;
        if (b == e) return false; // "[1,,2]", "[1,]": the parser says so
        out.emplace_back(b, e - b);
        return true;
    };
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"':
            p = afterJsonText(p, end);
            if (!p) return std::nullopt;
            break;
        case '{':
        case '[':
            if (++depth > MaxDepthOfPiece) return std::nullopt;
            break;
        case '}':
        case ']':
            // A closing bracket with nothing open inside is the array's own, so it must be a
            // square one.
            if (depth == 0) {
                if (c != ']') return std::nullopt;
                // "[]" is empty; otherwise the last element ends here.
                const bool empty = out.empty() && std::all_of(start, p - 1, isJsonSpace);
                if (!empty && !closeElement(p - 1)) return std::nullopt;
                while (p < end && isJsonSpace(*p))
                    ++p;
                // Anything but white space after the array refuses the whole body, even though its
                // elements were found.
                if (p != end) return std::nullopt;
                return out;
            }
            --depth;
            break;
        case ',':
            if (depth == 0) {
                if (!closeElement(p - 1)) return std::nullopt;
                start = p;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt; // no closing bracket
}

int piecesFor(qsizetype bytes)
{
    // The cores this process may run on, not those of the machine: under a
    // CPU mask more threads than cores would only take turns.
    const int cores = std::max(1, QThread::idealThreadCount());
    // A 1 MiB body gives 4 pieces on four cores or more, and a 100 KiB one gives 0, raised to 1.
    // std::clamp needs an upper bound no lower than the lower one, which is why cores is held at 1
    // or more.
    return int(std::clamp<qsizetype>(bytes / MinBytesPerPiece, 1, std::min(cores, 8)));
}

// The calling thread takes piece 0 itself, so pieces - 1 threads are started. `work` must not
// throw: an exception leaving a thread ends the process, and so does one leaving this function
// while threads are still unjoined.
void runPieces(int pieces, const std::function<void(int piece)> &work)
{
    std::vector<std::thread> threads;
    threads.reserve(size_t(pieces));
    // Declared outside the try so that the handler knows which piece could not get a thread and
    // goes on from that one.
    int piece = 1;
    try {
        for (; piece < pieces; ++piece)
            threads.emplace_back(work, piece);
    } catch (const std::system_error &) {
        // No thread to be had: the pieces left are read here.
        for (; piece < pieces; ++piece)
            work(piece);
    }
    work(0);
    for (std::thread &t : threads)
        t.join();
}

QString dump(const Json &j)
{
    // Written on one line. Bytes that are not valid UTF-8 are replaced instead of throwing, which
    // matters because describe uses this while an error message is being built.
    return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Arrays and objects are named without their content, so a message stays short and a deep value is
// not recursed into.
QString describe(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("un booléen (%1)").arg(v.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("un entier (%1)").arg(dump(v));
    case Json::value_t::number_float:
        return QStringLiteral("un décimal (%1)").arg(dump(v));
    case Json::value_t::string: {
        QString s = QString::fromStdString(v.get_ref<const std::string &>());
        // Keeps the first 40 UTF-16 units, so that a long text does not swamp the message.
        if (s.size() > 40) s = s.left(40) + QStringLiteral("…");
        return QStringLiteral("un texte (\"%1\")").arg(s);
    }
    case Json::value_t::array:
        return QStringLiteral("un tableau");
    case Json::value_t::object:
        return QStringLiteral("un objet");
    default:
        return QStringLiteral("une valeur inconnue");
    }
}

// Gives back the very reference it was passed, so that checks can be chained; the result lives no
// longer than j.
const Json &requireObject(const Json &j, const char *what)
{
    if (!j.is_object())
        throw DecodeError(QStringLiteral("Réponse invalide du serveur : %1 devrait être un objet, trouvé %2")
                              .arg(QString::fromUtf8(what), describe(j)));
    return j;
}

const Json &requireArray(const Json &j, const char *what)
{
    if (!j.is_array())
        throw DecodeError(QStringLiteral("Réponse invalide du serveur : %1 devrait être une liste, trouvé %2")
                              .arg(QString::fromUtf8(what), describe(j)));
    return j;
}

bool has(const Json &obj, const char *key)
{
    return find(obj, key) != nullptr;
}

const Json &requireMember(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) missing(key);
    return *v;
}

// Optional covers absence only: a value of another type under the key throws.
std::optional<QString> readOptString(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "un texte", *v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

QString readString(const Json &obj, const char *key)
{
    auto v = readOptString(obj, key);
    if (!v) missing(key);
    // missing does not return, so this line is reached only with a value. The other required
    // readers are built the same way.
    return *v;
}

std::optional<int> readOptInt(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    return intOf(key, *v);
}

int readInt(const Json &obj, const char *key)
{
    auto v = readOptInt(obj, key);
    if (!v) missing(key);
    return *v;
}

std::optional<int> readOptTruncatedInt(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    // Integers skip the way through double, which could not hold the large ones exactly.
    if (v->is_number_integer()) return intOf(key, *v);
    // Truncated before the range check: -2.7 gives -2, and 2147483647.9 is accepted as 2147483647.
    if (v->is_number_float()) return toInt(key, *v, std::trunc(v->get<double>()));
    fail(key, "un nombre", *v);
}

int readTruncatedInt(const Json &obj, const char *key)
{
    auto v = readOptTruncatedInt(obj, key);
    if (!v) missing(key);
    return *v;
}

std::optional<double> readOptDouble(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    // Integers are taken too, and converted.
    if (!v->is_number()) fail(key, "un nombre", *v);
    return v->get<double>();
}

double readDouble(const Json &obj, const char *key)
{
    auto v = readOptDouble(obj, key);
    if (!v) missing(key);
    return *v;
}

std::optional<bool> readOptBool(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    // 0, 1 and "true" are not taken for booleans.
    if (!v->is_boolean()) fail(key, "un booléen", *v);
    return v->get<bool>();
}

bool readBool(const Json &obj, const char *key)
{
    auto v = readOptBool(obj, key);
    if (!v) missing(key);
    return *v;
}

std::optional<qint64> looseInt(const Json &v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Above the signed 64-bit maximum the cast would turn negative, so nothing is given.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get_ref<const std::string &>());
    else if (v.is_number_float() || v.is_boolean())
        text = dump(v);
    else
        return std::nullopt;
    bool ok = false;
    // Floats and booleans come here as JSON text, such as "3.0" or "true", and fail to parse, as
    // does an empty string. Of the values that reach this line, only a string of digits, with or
    // without a sign and outer spaces, gives a number.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

int readLooseInt(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) missing(key);
    const auto n = looseInt(*v);
    // looseInt covers 64 bits, so the int range is checked here: "3000000000" is refused although
    // it parses.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        fail(key, "un entier (ou son texte)", *v);
    return static_cast<int>(*n);
}

std::optional<QString> readOptStringFirst(const Json &obj, std::initializer_list<const char *> keys)
{
    // has skips keys holding null. The first key with a value decides: if it is not a text this
    // throws, and the later keys are not tried.
    for (const char *key : keys)
        if (has(obj, key)) return readOptString(obj, key);
    return std::nullopt;
}

// The value itself is at depth 0. With maxDepth 1, [1] passes and [[1]] throws; with maxDepth 0
// even an empty array is refused.
void requireDepthAtMost(const Json &j, int maxDepth, const char *what)
{
    // Iterative on purpose: the values refused here are those too deep to recurse on.
    std::vector<std::pair<const Json *, int>> pending{{&j, 0}};
    while (!pending.empty()) {
        // A copy, not a reference: the pair is removed from the vector on the next line.
        const auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        if (depth >= maxDepth)
            throw DecodeError(
                QStringLiteral("Réponse invalide du serveur : %1 trop imbriquée (plus de %2 niveaux)")
                    .arg(QString::fromUtf8(what))
                    .arg(maxDepth));
        for (const Json &child : *v)
            pending.emplace_back(&child, depth + 1);
    }
}

const Json *readOptObject(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (v && !v->is_object()) fail(key, "un objet", *v);
    return v;
}

std::optional<int> readOptLooseInt(const Json &obj, const char *key)
{
    // Lets only absence through as nothing; a present value that is no integer still throws in
    // readLooseInt.
    if (!has(obj, key)) return std::nullopt;
    return readLooseInt(obj, key);
}

namespace {
// The text form of a value that is not a number: a string as written, any
// other value as JSON text. Only strings can ever read as a number.
std::optional<QString> numberText(const Json &v)
{
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get_ref<const std::string &>());
}
} // namespace

std::optional<double> parseDecimal(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

double readLooseDouble(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) missing(key);
    // Numbers are returned directly; of the rest only strings have a text form, so true or an
    // array ends in fail.
    if (v->is_number()) return v->get<double>();
    const auto text = numberText(*v);
    const auto d = text ? parseDecimal(*text) : std::nullopt;
    if (!d) fail(key, "un nombre (ou son texte)", *v);
    return *d;
}

std::optional<double> readLenientDouble(const Json &obj, const char *key, DecimalComma comma)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    auto text = numberText(*v);
    if (!text) return std::nullopt;
    // "12,5" becomes 12.5, while "1,234.5" becomes "1.234.5", which does not parse and gives
    // nothing.
    if (comma == DecimalComma::AsPoint) text->replace(u',', u'.');
    return parseDecimal(*text);
}

// A float is truncated but a text is not: 3.5 gives 3, while "3.5" gives nothing. All paths meet
// in a double for one range check; integers near the int limits are exact there, so 2147483648 is
// refused.
std::optional<int> readLenientInt(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v) return std::nullopt;
    double d = 0;
    if (v->is_number_integer()) {
        const auto n = looseInt(*v);
        if (!n) return std::nullopt;
        d = static_cast<double>(*n);
    } else if (v->is_number_float()) {
        d = std::trunc(v->get<double>());
    } else if (v->is_string()) {
        bool ok = false;
        const qint64 n =
            QString::fromStdString(v->get_ref<const std::string &>()).trimmed().toLongLong(&ok, 10);
        if (!ok) return std::nullopt;
        d = static_cast<double>(n);
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::optional<QDateTime> readOptDateTime(const Json &obj, const char *key)
{
    const auto text = readOptString(obj, key);
    // Nothing when the key is absent or null; a value that is not a text has already thrown.
    if (!text) return std::nullopt;
    return wire::parseDateTime(*text);
}

} // namespace json

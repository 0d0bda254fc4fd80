/*
 * Turns members of a JSON body into Qt values and refuses wrong types or ranges with a message
 * naming the key. The field readers settle presence through has(), then pass the member to the
 * matching jsonTo… converter, which does all the checking. Null counts as absent: the optional
 * readers return nothing for it and the required ones refuse it. Several converters end in
 * badRequest() with no return after it, so they depend on that call never returning.
 */
#include "core/json_body.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace kelumo::server {

QString keyLabel(const char *key)
{
    return QStringLiteral("« %1 »").arg(QString::fromLatin1(key));
}

bool has(const Json &body, const char *key)
{
    // The order matters: at() throws for a key that is not there, so contains() must be asked
    // first.
    return body.contains(key) && !body.at(key).is_null();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}
QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

QString nowLocalIso()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
QString todayIso()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

qint64 jsonToInt(const Json &value, const char *key)
{
    if (value.is_number_integer()) {
        // Must come before the signed read: a larger unsigned value would wrap,
        // 18446744073709551615 turning into -1 and passing the range test below.
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            badRequest(QStringLiteral("Champ %1 : entier trop grand").arg(keyLabel(key)));
        const qint64 v = value.get<qint64>();
        // This is 2^53 - 1, the end of the range in which a double represents every integer
        // exactly, so accepted values survive clients that hold numbers as doubles.
        if (v > 9007199254740991LL || v < -9007199254740991LL)
            badRequest(QStringLiteral("Champ %1 : entier trop grand").arg(keyLabel(key)));
        return v;
    }
    if (value.is_number_float()) {
        // The finite and range tests also keep the cast to qint64 defined. The bound itself is
        // excluded here, though the integer branch accepts it.
        const double d = value.get<double>();
        // 3.0 is accepted as 3: some writers cannot tell the two apart; 3.5 is refused.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740991.0) return qint64(d);
    }
    badRequest(QStringLiteral("Champ %1 : nombre entier attendu").arg(keyLabel(key)));
}

QString jsonToText(const Json &value, const char *key, int maxLength)
{
    if (!value.is_string()) badRequest(QStringLiteral("Champ %1 : texte attendu").arg(keyLabel(key)));
    const QString text = fromUtf8(value.get<std::string>());
    // QString counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (text.size() > maxLength)
        badRequest(QStringLiteral("Champ %1 : texte trop long (%2 caractères au plus)")
                       .arg(keyLabel(key))
                       .arg(maxLength));
    if (text.contains(QChar(0)))
        badRequest(QStringLiteral("Champ %1 : caractère nul interdit").arg(keyLabel(key)));
    return text;
}

bool jsonToBool(const Json &value, const char *key)
{
    if (!value.is_boolean())
        badRequest(QStringLiteral("Champ %1 : booléen (true ou false) attendu").arg(keyLabel(key)));
    return value.get<bool>();
}

// Integers are accepted as well as fractions. The bound is inclusive: 1e12 and -1e12 pass.
double jsonToReal(const Json &value, const char *key)
{
    if (!value.is_number()) badRequest(QStringLiteral("Champ %1 : nombre attendu").arg(keyLabel(key)));
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e12)
        badRequest(QStringLiteral("Champ %1 : nombre hors limites").arg(keyLabel(key)));
    return d;
}

// Accepts a date alone or followed by "T" and anything else, which is dropped: "2024-03-05T10:00"
// gives "2024-03-05".
QString jsonToDate(const Json &value, const char *key)
{
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>());
        static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(T.*)?$"));
        const auto m = re.match(text);
        if (m.hasMatch()) {
            // The pattern checks only the shape. "2023-02-30" matches it but is no real date, so
            // it falls through to the refusal.
            const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
            if (d.isValid()) return d.toString(Qt::ISODate);
        }
    }
    badRequest(QStringLiteral("Champ %1 : date attendue au format AAAA-MM-JJ").arg(keyLabel(key)));
}

// Normalises to two-digit hours with seconds: "9:05" gives "09:05:00". "25:10" fits the pattern
// but makes an invalid QTime and is refused.
QString jsonToTime(const Json &value, const char *key)
{
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>());
        static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
        const auto m = re.match(text);
        if (m.hasMatch()) {
            const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                          m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
            if (t.isValid()) return t.toString(QStringLiteral("HH:mm:ss"));
        }
    }
    badRequest(QStringLiteral("Champ %1 : heure attendue au format HH:MM:SS").arg(keyLabel(key)));
}

// Parsing serves only as validation: the text is returned as sent, so any fraction or zone suffix
// stays in it. Texts over 40 characters are refused even when they parse.
QString jsonToDateTime(const Json &value, const char *key)
{
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>());
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
        if (dt.isValid() && text.size() <= 40) return text;
    }
    badRequest(QStringLiteral("Champ %1 : date-heure ISO-8601 attendue").arg(keyLabel(key)));
}

// Absent and null both give nullopt, but a value of the wrong type is still refused rather than
// treated as missing.
std::optional<qint64> optIntField(const Json &body, const char *key)
{
    if (!has(body, key)) return std::nullopt;
    return jsonToInt(body.at(key), key);
}

// Missing and null get the "obligatoire" message; a value that is present but wrong gets the
// converter's own message.
qint64 intField(const Json &body, const char *key)
{
    if (!has(body, key)) badRequest(QStringLiteral("Champ %1 obligatoire").arg(keyLabel(key)));
    return jsonToInt(body.at(key), key);
}

std::optional<QString> optTextField(const Json &body, const char *key, int maxLength)
{
    if (!has(body, key)) return std::nullopt;
    return jsonToText(body.at(key), key, maxLength);
}

QString textField(const Json &body, const char *key, int maxLength)
{
    if (!has(body, key)) badRequest(QStringLiteral("Champ %1 obligatoire").arg(keyLabel(key)));
    return jsonToText(body.at(key), key, maxLength);
}

std::optional<bool> optBoolField(const Json &body, const char *key)
{
    if (!has(body, key)) return std::nullopt;
    return jsonToBool(body.at(key), key);
}

std::optional<double> optRealField(const Json &body, const char *key)
{
    if (!has(body, key)) return std::nullopt;
    return jsonToReal(body.at(key), key);
}

} // namespace kelumo::server

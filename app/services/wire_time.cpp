/*
 * Turns date and time texts into Qt values and back. Reading rests on one pattern: readIso()
 * checks a text against it and yields the pieces as written, toDateTime() makes a moment of them,
 * and parseDateTime() and combine() build on these two. combine() joins a separate date and time
 * text and follows the caller's CombineRules where one is missing or unreadable. Writing pads the
 * fields by hand, and the functions share no mutable state.
 */
#include "services/wire_time.h"

#include "services/errors.h"

#include <QRegularExpression>
#include <QStringList>

namespace wire {

namespace {

// The pieces of an ISO-8601 date or date-time text, as written.
struct IsoParts
{
    QDate date;
    QTime time{0, 0};
    std::optional<int> offsetSeconds; // a zone designator was written
};

// The pattern's \2 repeats the first separator, so 2025-03-05 and 20250305 match but 2025-0305
// does not. The year may take up to six digits; for 20250305 the match backs off to four, as month
// and day still need two each.
std::optional<IsoParts> readIso(const QString &text)
{
    // Extended (2025-03-05) or basic (20250305) form, an optional time after
    // "T" or a space, and a zone designator only after a time.
    static const QRegularExpression iso(QStringLiteral(
        "^([+-]?\\d{4,6})(-?)(\\d{2})\\2(\\d{2})"
        "(?:[Tt "
        "](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d{1,9}))?)?)?\\s?([Zz]|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;

    IsoParts parts;
    parts.date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!parts.date.isValid()) return std::nullopt;
    if (m.hasCaptured(5)) {
        const int h = m.captured(5).toInt();
        const int min = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        const int s = m.hasCaptured(7) ? m.captured(7).toInt() : 0;
        // The fraction is cut or filled to three digits, never rounded: ".5" gives 500 ms and
        // ".123987" gives 123.
        const int ms = m.hasCaptured(8) ? m.captured(8).left(3).leftJustified(3, u'0').toInt() : 0;
        parts.time = QTime(h, min, s, ms);
        if (!parts.time.isValid()) return std::nullopt;
    }
    if (m.hasCaptured(9)) {
        const QString zone = m.captured(9);
        if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
            parts.offsetSeconds = 0;
        } else {
            const int sign = zone.startsWith(u'-') ? -1 : 1;
            // Without the colon, "+0230" and "+02:30" read alike: two digits of hours, then
            // minutes if there are any. "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
            const QString digits = zone.mid(1).remove(u':');
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
            if (hours > 23 || minutes > 59) return std::nullopt;
            parts.offsetSeconds = sign * (hours * 3600 + minutes * 60);
        }
    }
    return parts;
}

QDateTime toDateTime(const IsoParts &p)
{
    if (!p.offsetSeconds) return QDateTime(p.date, p.time);
    // The written clock time is ahead of UTC by the offset, which is therefore subtracted:
    // 18:30+02:00 becomes 16:30 UTC.
    return QDateTime(p.date, p.time, Qt::UTC).addSecs(-*p.offsetSeconds);
}

QString fourDigitYear(int year)
{
    // Padding the absolute value keeps the sign out of the zeros: -44 gives "-0044".
    const QString digits = QString::number(qAbs(year)).rightJustified(4, u'0');
    return year < 0 ? u'-' + digits : digits;
}

// Blanks around the digits are accepted. An empty piece counts as 0, so ":30" reads as half past
// midnight.
int pieceValue(const QString &piece)
{
    bool ok = false;
    const int v = piece.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

QString fmtDate(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(fourDigitYear(date.year()))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString fmtDate(const QDateTime &dateTime)
{
    // The day can change in the conversion: 23:30 UTC on the 5th is already the 6th where local
    // time is an hour ahead.
    return fmtDate(dateTime.toLocalTime().date());
}

QString fmtTime(QTime time)
{
    return QStringLiteral("%1:%2:00")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString fmtTime(const QDateTime &dateTime)
{
    return fmtTime(dateTime.toLocalTime().time());
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const auto parts = readIso(text);
    if (!parts) return std::nullopt;
    return toDateTime(*parts);
}

QString fmtDateTime(const QDateTime &dateTime)
{
    const QString text =
        fmtDate(dateTime.date()) + u'T' + dateTime.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (dateTime.timeSpec() == Qt::UTC) return text + u'Z';
    if (dateTime.timeSpec() == Qt::LocalTime) return text;
    // A value with another offset or a named zone becomes UTC first, so the second call ends at
    // the "Z" line above.
    return fmtDateTime(dateTime.toUTC());
}

std::optional<QDateTime> combine(const std::optional<QString> &date, const std::optional<QString> &time,
                                 const CombineRules &rules, QDate today)
{
    // Also used for a bad time of day, so badDate decides for both texts whether to raise or to
    // give nothing.
    const auto unreadable = [&rules](const QString &what, const QString &text) -> std::optional<QDateTime> {
        if (rules.badDate == CombineRules::BadDate::Fail)
            throw DecodeError(QStringLiteral("%1 illisible : « %2 »").arg(what, text.left(40)));
        return std::nullopt;
    };

    QDate day;
    std::optional<QDateTime> asRead;
    if (!date) {
        if (rules.missingDate == CombineRules::MissingDate::NoValue) return std::nullopt;
        day = today;
    } else {
        const auto parts = readIso(*date);
        if (!parts) return unreadable(QStringLiteral("Date"), *date);
        day = parts->date;
        // Needed when the time is missing under DateAsRead. The day above stays as written, even
        // where the local date differs.
        asRead = toDateTime(*parts).toLocalTime();
    }

    if (!time || time->isEmpty()) {
        switch (rules.missingTime) {
        case CombineRules::MissingTime::Midnight:
            return QDateTime(day, QTime(0, 0));
        case CombineRules::MissingTime::NoValue:
            return std::nullopt;
        case CombineRules::MissingTime::DateAsRead:
            if (asRead) return asRead;
            // Reached when the date text was missing too and today stands in for it.
            return QDateTime(day, QTime(0, 0));
        }
    }

    // The text is not empty here, so pieces.at(0) exists. "18" gives 18:00 unless the rules want
    // both pieces, "18:30:45" gives 18:30, and "25:00" fails the validity check.
    const QStringList pieces = time->split(u':');
    if (pieces.size() < 2 && rules.onePieceTime == CombineRules::OnePieceTime::NoValue) return std::nullopt;
    const QTime t(pieceValue(pieces.at(0)), pieces.size() >= 2 ? pieceValue(pieces.at(1)) : 0);
    if (!t.isValid()) return unreadable(QStringLiteral("Heure"), *time);
    return QDateTime(day, t);
}

} // namespace wire

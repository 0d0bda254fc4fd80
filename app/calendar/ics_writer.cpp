/*
 * Writes events as iCalendar text and makes a file name for it. Each property passes through
 * icsAppendLine, which folds it and ends it with CRLF; free text is first escaped and turned into
 * UTF-8, so the folding counts the final bytes. The result depends only on the arguments, the time
 * stamp included.
 */
#include "calendar/ics_writer.h"

#include <QRegularExpression>

namespace {

QString icsEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        // Dropped, so that a Windows line end gives one escaped line break and not two.
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Times are written in UTC with a final Z, so the calendar needs no time zone definition.
QByteArray icsUtc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray icsDate(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Folds one content line: at most 75 octets per physical line, continuation
// lines starting with a space, never splitting a multi-byte character.
void icsAppendLine(QByteArray &out, const QByteArray &line)
{
    int lineStart = 0;
    int limit = 75;
    while (line.size() - lineStart > limit) {
        int cut = lineStart + limit;
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to where that
        // character starts. With "é" on bytes 74 and 75, the cut goes from 75 to 74.
        while (cut > lineStart && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += line.mid(lineStart, cut - lineStart);
        out += "\r\n ";
        lineStart = cut;
        limit = 74; // the leading space counts
    }
    out += line.mid(lineStart);
    out += "\r\n";
}

void icsAppendText(QByteArray &out, const char *name, const QString &text)
{
    // An empty text leaves the whole property out.
    if (!text.isEmpty()) icsAppendLine(out, QByteArray(name) + ':' + icsEscaped(text).toUtf8());
}

} // namespace

QByteArray writeIcs(const std::vector<IcsEvent> &events, const QString &calendarName, const QDateTime &stamp)
{
    QByteArray out;
    icsAppendLine(out, "BEGIN:VCALENDAR");
    icsAppendLine(out, "VERSION:2.0");
    icsAppendLine(out, "PRODID:-//Kelumo//Kelumo//FR");
    icsAppendLine(out, "CALSCALE:GREGORIAN");
    icsAppendLine(out, "METHOD:PUBLISH");
    icsAppendText(out, "X-WR-CALNAME", calendarName);
    for (const IcsEvent &event : events) {
        if (!event.start.isValid()) continue;
        // A missing end, or one before the start, gives an event of no length.
        const QDateTime end = event.end.isValid() && event.end >= event.start ? event.end : event.start;
        icsAppendLine(out, "BEGIN:VEVENT");
        icsAppendText(out, "UID", event.uid);
        icsAppendLine(out, "DTSTAMP:" + icsUtc(stamp));
        if (event.allDay) {
            const QDate first = event.start.date();
            // DTEND is the day after the last one covered. An all-day event that starts and ends
            // on 3 May is written with 4 May; one that ends on 5 May at midnight keeps 5 May.
            const QDate last = std::max(end.date(), first.addDays(1));
            icsAppendLine(out, "DTSTART;VALUE=DATE:" + icsDate(first));
            icsAppendLine(out, "DTEND;VALUE=DATE:" + icsDate(last));
        } else {
            icsAppendLine(out, "DTSTART:" + icsUtc(event.start));
            icsAppendLine(out, "DTEND:" + icsUtc(end));
        }
        icsAppendText(out, "SUMMARY", event.summary);
        icsAppendText(out, "LOCATION", event.location);
        icsAppendText(out, "DESCRIPTION", event.description);
        // Cancelled wins when an event is also tentative.
        icsAppendLine(out, event.cancelled   ? "STATUS:CANCELLED"
                           : event.tentative ? "STATUS:TENTATIVE"
                                             : "STATUS:CONFIRMED");
        icsAppendLine(out, "END:VEVENT");
    }
    icsAppendLine(out, "END:VCALENDAR");
    return out;
}

QString icsFileName(const QString &name, QDate from, QDate to)
{
    static const QRegularExpression notKept(QStringLiteral("[^A-Za-z0-9-]+"));
    QString kept;
    // Form D splits an accented letter into the letter and its mark, and the mark is then skipped.
    // "Équipe n° 2" ends up as "equipe-n-2".
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (!c.isMark()) // "é" becomes "e", not "e-"
            kept += c;
    kept.replace(notKept, QStringLiteral("-"));
    kept = kept.toLower();
    while (kept.startsWith(QLatin1Char('-')))
        kept.remove(0, 1);
    while (kept.endsWith(QLatin1Char('-')))
        kept.chop(1);
    // A name with no Latin letter or digit leaves nothing after the trimming.
    if (kept.isEmpty()) kept = QStringLiteral("calendrier");
    return QStringLiteral("kelumo-%1-%2-%3.ics")
        .arg(kept, from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

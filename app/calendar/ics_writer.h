#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// One event of an exported calendar. Times are converted to UTC on writing,
// so that every calendar program places them the same whatever its zone.
struct IcsEvent
{
    QString uid; // stable across exports, so that a second import updates
    QDateTime start, end;
    bool allDay = false; // start's date to end's date (exclusive)
    QString summary, location, description;
    bool cancelled = false;
    bool tentative = false; // not yet confirmed (cancelled wins)
};

// An iCalendar file (RFC 5545): CRLF line ends, texts escaped, lines folded
// at 75 octets without cutting a UTF-8 sequence. Events without a valid start
// are left out; an end before its start is written as the start.
QByteArray writeIcs(const std::vector<IcsEvent> &events, const QString &calendarName,
                    const QDateTime &stamp = QDateTime::currentDateTimeUtc());

// "kelumo-<name>-<from>-<to>.ics", the name kept to letters, digits and dashes.
QString icsFileName(const QString &name, QDate from, QDate to);

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// Dates and times as they travel to and from the server: a date as
// YYYY-MM-DD, a time of day as HH:MM:SS with the seconds we write always
// "00", date-times as ISO-8601 text.
namespace wire {

// YYYY-MM-DD, the year left-padded with "0" to four digits.
QString fmtDate(QDate date);
// The local calendar date of a date-time.
QString fmtDate(const QDateTime &dateTime);

// HH:MM:00: the seconds are dropped, never rounded.
QString fmtTime(QTime time);
// The local hour and minute of a date-time.
QString fmtTime(const QDateTime &dateTime);

// An ISO-8601 date ("2025-03-05", "20250305") or date-time ("2025-03-05T18:30",
// "2025-03-05 18:30:00.123Z", "2025-03-05T18:30:00+02:00"). A text without a
// zone designator is local time; one with a zone gives the instant in UTC.
// Anything else, including dates that do not exist, gives nothing.
std::optional<QDateTime> parseDateTime(const QString &text);

// An ISO-8601 text of a date-time with milliseconds, "Z" for a UTC value.
QString fmtDateTime(const QDateTime &dateTime);

// How combine() treats the edges; the screens that build date-times from a
// course's date and time texts agree on everything else.
struct CombineRules
{
    enum class MissingDate { NoValue, Today };
    enum class BadDate { NoValue, Fail };
    enum class MissingTime { Midnight, NoValue, DateAsRead };
    enum class OnePieceTime { MinuteZero, NoValue };

    MissingDate missingDate;
    BadDate badDate;
    MissingTime missingTime;
    OnePieceTime onePieceTime;
};

// Course form: anything missing or unreadable in the date gives no value.
inline constexpr CombineRules CourseFormRules{
    CombineRules::MissingDate::NoValue, CombineRules::BadDate::NoValue, CombineRules::MissingTime::Midnight,
    CombineRules::OnePieceTime::MinuteZero};
// Course calendar: a course without date lies on today; a date that cannot be
// read is a fault worth reporting rather than a course silently dropped.
inline constexpr CombineRules CourseCalendarRules{
    CombineRules::MissingDate::Today, CombineRules::BadDate::Fail, CombineRules::MissingTime::Midnight,
    CombineRules::OnePieceTime::MinuteZero};
// Room calendar: a time of day alone, placed on today; hour and minute are both needed.
inline constexpr CombineRules RoomTimeRules{CombineRules::MissingDate::Today, CombineRules::BadDate::NoValue,
                                            CombineRules::MissingTime::NoValue,
                                            CombineRules::OnePieceTime::NoValue};
// Member calendar: no time means the date text's own date-time.
inline constexpr CombineRules MemberCalendarRules{
    CombineRules::MissingDate::NoValue, CombineRules::BadDate::NoValue, CombineRules::MissingTime::DateAsRead,
    CombineRules::OnePieceTime::MinuteZero};

// A local date-time from a date text and a time text. The date text may be a
// date or a date-time; only the year, month and day written in it are used.
// The time text is split at ":": the first piece is the hour, the second the
// minute, each 0 when it is not a number; the rest is ignored. An empty time
// text counts as missing. An hour or minute out of range makes the result
// unreadable, like a date that is not one. Raises DecodeError where the rules
// say the reading fails.
std::optional<QDateTime> combine(const std::optional<QString> &date, const std::optional<QString> &time,
                                 const CombineRules &rules, QDate today = QDate::currentDate());

} // namespace wire

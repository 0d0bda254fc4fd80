#pragma once

#include "calendar/calendar_types.h"
#include "calendar/ics_writer.h"
#include "services/calendar_service.h"
#include "services/plans_service.h"
#include "services/salles_service.h"
#include "services/users_service.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// What the member calendar learns besides its events, kept for the life of
// the screen: the people who assigned plans (and the coaches named in an
// export) as a member may read them, the plans, the rooms, and which room and coach each course has.
struct MemberCalendarCaches
{
    std::map<int, PersonName> users;
    std::map<int, PlanDto> plans;
    std::map<int, SalleDto> salles;
    std::map<int, int> coursSalle; // course id → room id
    std::map<int, int> coursCoach; // course id → coach id
};

// The identifier an event's appointment carries. Course and assignment ids
// come from different tables and may be equal, so the kind is part of it;
// an event without id is known by its place in the list.
QVariant memberAppointmentKey(const CalendarEvent &event, size_t index);

// The event an appointment stands for, or nullptr.
const CalendarEvent *memberEventForKey(const std::vector<CalendarEvent> &events, const QVariant &key);

// The day, start and end texts of a plan entry: the event's own, else the
// plan fields of the raw object ("datePlanUser", "heureDebut", "heureFin"),
// else the alternative keys ("date", "start", "end").
struct PlanTimes
{
    QString date, start, end;
};
PlanTimes planTimesOf(const CalendarEvent &event);

// The appointment of one event, or none when it cannot be placed: a course
// without start or end, an entry without day, texts that do not read.
// Courses take their room's colour, plans the colour of who assigned them,
// else of their plan's room; both fall back on `fallback`. All-day plans keep
// the calendar's own colour.
std::optional<CalendarAppointment> memberAppointmentOf(const CalendarEvent &event, size_t index,
                                                       const MemberCalendarCaches &caches,
                                                       const QColor &fallback);
std::vector<CalendarAppointment> memberAppointments(const std::vector<CalendarEvent> &events,
                                                    const MemberCalendarCaches &caches,
                                                    const QColor &fallback);

// A time of day as the details show it: "09:30:00" gives "09:30", "9:30:00"
// "9:30"; an ISO-8601 date-time gives its hour and minute as read (UTC for a
// text with a zone designator); empty or anything else "-".
QString formatTimeHHMM(const QString &text);

// First name, a space, last name, trimmed.
QString memberPersonName(const PersonName &person);

// The events of the days `from` to `to` (both included) as iCalendar events:
// "cours-<id>@kelumo" or "plan-<id>@kelumo", the title, the room's name and
// the coach when known; all-day plans as all-day events.
std::vector<IcsEvent> memberIcsEvents(const std::vector<CalendarEvent> &events,
                                      const MemberCalendarCaches &caches, QDate from, QDate to);
// The coach of a course or a plan of the caches, when one is named.
std::optional<int> memberCoachOf(const CalendarEvent &event, const MemberCalendarCaches &caches);

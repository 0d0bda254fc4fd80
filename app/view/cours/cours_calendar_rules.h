#pragma once

#include "calendar/calendar_types.h"
#include "calendar/ics_writer.h"
#include "services/cours_service.h"
#include "services/salles_service.h"
#include "services/users_service.h"

#include <QColor>
#include <QDateTime>
#include <map>
#include <optional>
#include <vector>

// The rules of the room calendar that hold without a widget: how a course
// becomes an appointment and back, how drops snap, what a tooltip says, which
// courses of a room overlap, where a new course goes, what an export writes.
namespace cours_calendar {

// A colour text as the calendar reads it: every "#" dropped, "FF" in front,
// the lowest 32 bits as alpha, red, green, blue. "0x…" and non-hexadecimal
// texts give no colour (unlike the theme's reader).
std::optional<QColor> calendarColor(const std::optional<QString> &text);

// A coach's colours and name as his courses show them.
struct CoachStyling
{
    std::optional<QColor> background, foreground;
    QString name;
};
CoachStyling coachStyling(const UserDto &coach);

// A course placed on the calendar: its times (a course without date lies on
// today) and its appointment id (the course id; a course without one gets a
// negative number of its own).
struct PlacedCours
{
    CoursDto cours;
    QDateTime start, end;
    QVariant id;
};
// The courses that can be placed, in their order; a course whose date or
// times cannot be read is left out.
std::vector<PlacedCours> placeCourses(const std::vector<CoursDto> &courses);

// The course an appointment stands for: by its id first, then the first
// whose name, start and end are the appointment's; none otherwise.
const PlacedCours *findCours(const std::vector<PlacedCours> &placed, const QVariant &id,
                             const QString &subject, const QDateTime &start, const QDateTime &end);

// The nearest multiple of `slotMinutes` from midnight, seconds dropped; a
// tie goes up (10:07 → 10:00, 10:08 → 10:15 with 15-minute slots).
QDateTime snap(const QDateTime &time, int slotMinutes);
// End minus start of the course's times, in seconds; one hour when either
// is missing or unreadable.
qint64 durationOf(const CoursDto &cours);
// Where a dragged course lands: the drop time and the drop time plus its own
// length, each snapped.
std::pair<QDateTime, QDateTime> movedTimes(const CoursDto &cours, const QDateTime &drop, int slotMinutes);

// "n/d" without places; otherwise places left (0 to places) " / " places.
QString placesText(const CoursDto &cours, int participants);

// The other courses of the room that share time with this one (cancelled
// courses hold no room and clash with nothing).
std::vector<const PlacedCours *> clashesOf(const PlacedCours &cours, const std::vector<PlacedCours> &room);
// For each course of the room, whether clashesOf would name any: in one sort
// and two passes rather than a comparison of every pair.
std::vector<bool> clashingCourses(const std::vector<PlacedCours> &room);

// "Coach: … • Places: …", " • Présences validées" when validated, and the
// courses it clashes with.
QString tooltipText(const PlacedCours &cours, const QString &coachName, int participants,
                    const std::vector<const PlacedCours *> &clashes);

// The first slot from `now` (snapped up to the slot) that no course of the
// room (cancelled ones aside) overlaps for one slot.
QDateTime nextFreeSlot(const std::vector<PlacedCours> &room, const QDateTime &now, int slotMinutes);

// The courses of one room between two days (inclusive) as calendar events.
std::vector<IcsEvent> icsEvents(const std::vector<PlacedCours> &room, const QString &salleName,
                                const std::map<int, CoachStyling> &coaches,
                                const std::map<int, int> &participants, QDate from, QDate to);

} // namespace cours_calendar

#include "view/cours/cours_calendar_rules.h"

#include "calendar/calendar_layout.h"
#include "services/colors.h"
#include "services/wire_time.h"

#include <QStringList>
#include <algorithm>

namespace cours_calendar {

namespace {

constexpr qint64 kOneHourSecs = 3600;

QString hoursOf(const PlacedCours &placed)
{
    return placed.start.toString(QStringLiteral("HH:mm")) + QStringLiteral("–") +
           placed.end.toString(QStringLiteral("HH:mm"));
}

bool holdsRoom(const PlacedCours &placed)
{
    return !placed.cours.canceled;
}

} // namespace

std::optional<QColor> calendarColor(const std::optional<QString> &text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    return parseLooseHexColor(*text);
}

CoachStyling coachStyling(const UserDto &coach)
{
    CoachStyling styling;
    styling.background = calendarColor(coach.backcolor);
    styling.foreground = calendarColor(coach.fontcolor);
    styling.name = (coach.prenom.value_or(QString()) + u' ' + coach.nom).trimmed();
    return styling;
}

qint64 durationOf(const CoursDto &cours)
{
    const auto start = wire::combine(std::nullopt, cours.heureDebut, wire::RoomTimeRules);
    const auto end = wire::combine(std::nullopt, cours.heureFin, wire::RoomTimeRules);
    if (!start || !end) return kOneHourSecs;
    const qint64 length = start->secsTo(*end);
    // An end before its start would write a course ending before it begins.
    return length > 0 ? length : kOneHourSecs;
}

std::vector<PlacedCours> placeCourses(const std::vector<CoursDto> &courses)
{
    std::vector<PlacedCours> placed;
    placed.reserve(courses.size());
    int withoutId = 0;
    for (const CoursDto &cours : courses) {
        std::optional<QDateTime> start, end;
        try {
            start = wire::combine(cours.dateCours, cours.heureDebut, wire::CourseCalendarRules);
            end = wire::combine(cours.dateCours, cours.heureFin, wire::CourseCalendarRules);
        } catch (const std::exception &) {
            continue; // a date that is no date has no place on the grid
        }
        if (!start || !end) continue;
        // Without an end (or with one before the start) the course would be
        // drawn with no height at all: it shows as long as it is moved.
        if (*end <= *start) end = start->addSecs(durationOf(cours));
        PlacedCours p{cours, *start, *end, cours.id ? QVariant(*cours.id) : QVariant(-(++withoutId))};
        placed.push_back(std::move(p));
    }
    return placed;
}

const PlacedCours *findCours(const std::vector<PlacedCours> &placed, const QVariant &id,
                             const QString &subject, const QDateTime &start, const QDateTime &end)
{
    // The appointment's id is the course id, or the number of its own a
    // course without id was given: either finds it, wherever it was dragged.
    if (id.isValid())
        for (const PlacedCours &p : placed)
            if (p.id == id) return &p;
    for (const PlacedCours &p : placed)
        if (p.cours.nom == subject && p.start == start && p.end == end) return &p;
    return nullptr;
}

QDateTime snap(const QDateTime &time, int slotMinutes)
{
    if (!time.isValid()) return time;
    // Minutes count, not seconds: 10:07:40 is 10:07 as the rule reads it.
    const QDateTime minute(time.date(), QTime(time.time().hour(), time.time().minute()), time.timeSpec());
    return calendar_layout::snapToSlot(minute, std::max(slotMinutes, 1));
}

std::pair<QDateTime, QDateTime> movedTimes(const CoursDto &cours, const QDateTime &drop, int slotMinutes)
{
    const QDateTime local = drop.toLocalTime();
    return {snap(local, slotMinutes), snap(local.addSecs(durationOf(cours)), slotMinutes)};
}

QString placesText(const CoursDto &cours, int participants)
{
    if (!cours.nbrePlace) return QStringLiteral("n/d");
    const int places = *cours.nbrePlace;
    // A negative number of places leaves none.
    const int left = std::clamp(places - participants, 0, std::max(places, 0));
    return QStringLiteral("%1 / %2").arg(left).arg(places);
}

std::vector<const PlacedCours *> clashesOf(const PlacedCours &cours, const std::vector<PlacedCours> &room)
{
    std::vector<const PlacedCours *> out;
    if (!holdsRoom(cours)) return out;
    for (const PlacedCours &other : room)
        if (&other != &cours && holdsRoom(other) && other.start < cours.end && cours.start < other.end)
            out.push_back(&other);
    return out;
}

std::vector<bool> clashingCourses(const std::vector<PlacedCours> &room)
{
    std::vector<bool> out(room.size(), false);
    std::vector<size_t> held;
    for (size_t i = 0; i < room.size(); ++i) {
        if (!holdsRoom(room[i])) continue;
        // A course of no length meets others by rules the passes below do not
        // follow: such a room is compared pair by pair.
        if (!(room[i].start < room[i].end)) {
            for (size_t k = 0; k < room.size(); ++k)
                out[k] = !clashesOf(room[k], room).empty();
            return out;
        }
        held.push_back(i);
    }
    std::sort(held.begin(), held.end(), [&](size_t a, size_t b) { return room[a].start < room[b].start; });
    // Ordered by start, a course meets an earlier one that ends after it
    // starts, and a later one when the very next starts before it ends.
    QDateTime latestEnd;
    for (size_t k = 0; k < held.size(); ++k) {
        const PlacedCours &c = room[held[k]];
        if (k > 0 && latestEnd > c.start) out[held[k]] = true;
        if (k + 1 < held.size() && room[held[k + 1]].start < c.end) out[held[k]] = true;
        if (k == 0 || c.end > latestEnd) latestEnd = c.end;
    }
    return out;
}

QString tooltipText(const PlacedCours &cours, const QString &coachName, int participants,
                    const std::vector<const PlacedCours *> &clashes)
{
    QString text = QStringLiteral("Coach: ") + (coachName.isEmpty() ? QStringLiteral("-") : coachName) +
                   QStringLiteral(" • Places: ") + placesText(cours.cours, participants);
    if (cours.cours.attendanceValidated) text += QStringLiteral(" • Présences validées");
    if (!clashes.empty()) {
        QStringList names;
        for (const PlacedCours *other : clashes)
            names << QStringLiteral("\"%1\" (%2)").arg(other->cours.nom, hoursOf(*other));
        text += QStringLiteral("\n⚠ Salle déjà occupée par ") + names.join(QStringLiteral(", "));
    }
    return text;
}

QDateTime nextFreeSlot(const std::vector<PlacedCours> &room, const QDateTime &now, int slotMinutes)
{
    const int slot = std::max(slotMinutes, 1);
    const qint64 slotSecs = qint64(slot) * 60;
    QDateTime at = calendar_layout::slotContaining(now, slot);
    if (at < now) at = at.addSecs(slotSecs);
    // Each course pushed past ends the search in as many steps as courses.
    for (size_t guard = 0; guard <= room.size(); ++guard) {
        const QDateTime end = at.addSecs(slotSecs);
        const PlacedCours *blocking = nullptr;
        for (const PlacedCours &p : room)
            if (holdsRoom(p) && p.start < end && at < p.end && (!blocking || p.end > blocking->end))
                blocking = &p;
        if (!blocking) return at;
        at = calendar_layout::slotContaining(blocking->end, slot);
        if (at < blocking->end) at = at.addSecs(slotSecs);
    }
    return at;
}

std::vector<IcsEvent> icsEvents(const std::vector<PlacedCours> &room, const QString &salleName,
                                const std::map<int, CoachStyling> &coaches,
                                const std::map<int, int> &participants, QDate from, QDate to)
{
    std::vector<IcsEvent> events;
    for (const PlacedCours &p : room) {
        if (p.start.date() < from || p.start.date() > to) continue;
        IcsEvent event;
        event.uid = p.cours.id ? QStringLiteral("cours-%1@kelumo").arg(*p.cours.id)
                               : QStringLiteral("cours-sans-id-%1-%2@kelumo")
                                     .arg(p.start.toString(QStringLiteral("yyyyMMddHHmm")))
                                     .arg(qHash(p.cours.nom));
        event.start = p.start;
        event.end = p.end;
        event.summary = p.cours.nom;
        event.location = salleName;
        QString coach;
        if (p.cours.coachId)
            if (const auto found = coaches.find(*p.cours.coachId); found != coaches.end())
                coach = found->second.name;
        const auto count = p.cours.id ? participants.find(*p.cours.id) : participants.end();
        const int taken = count != participants.end() ? count->second : 0;
        event.description = QStringLiteral("Coach: ") + (coach.isEmpty() ? QStringLiteral("-") : coach) +
                            QStringLiteral("\nPlaces: ") + placesText(p.cours, taken);
        event.cancelled = p.cours.canceled;
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace cours_calendar

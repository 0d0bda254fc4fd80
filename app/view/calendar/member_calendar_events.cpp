/*
 * Turns the member's calendar events into two things: appointments for the calendar view and
 * events for an iCalendar export. Both outputs go through memberAppointmentOf, so an entry that
 * cannot be placed on screen is left out of the export as well. Nothing is remembered between
 * calls: events and caches are passed in, and an id the caches lack costs a colour, a room or a
 * coach, not the entry. Events without id are keyed by position, so a key leads back to its event
 * only in the same list, in the same order.
 */
#include "view/calendar/member_calendar_events.h"

#include "services/colors.h"
#include "services/wire_time.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// An absent text and an empty one count alike, so a chain of fallbacks moves past both.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The order of the list is the priority. With nothing filled the result is an empty text, which
// planAppointment tests with isEmpty.
QString firstFilled(std::initializer_list<std::optional<QString>> texts)
{
    for (const std::optional<QString> &t : texts)
        if (filled(t)) return *t;
    return {};
}

// Readable text on a coloured box: dark on light colours, white on dark ones.
QColor textOn(const QColor &background)
{
    // The channels run from 0 to 1 and green weighs most: pure yellow gives 0.299 + 0.587 = 0.886
    // and gets dark text, pure blue gives 0.114 and gets white.
    const double luminance =
        0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    return luminance > 0.6 ? QColor(0x1B, 0x1B, 0x1F) : QColor(Qt::white);
}

// No room id, a room not in the cache and a colour that does not read all give no colour, which
// lets the caller take its fallback.
std::optional<QColor> salleColour(const MemberCalendarCaches &caches, std::optional<int> salleId)
{
    if (!salleId) return std::nullopt;
    const auto it = caches.salles.find(*salleId);
    if (it == caches.salles.end()) return std::nullopt;
    return parseHexColor(it->second.backcolor);
}

std::optional<QColor> coursColour(const CalendarEvent &event, const MemberCalendarCaches &caches)
{
    // The event itself does not tell its room: the way goes from the course id through coursSalle
    // to the room, so an event without id has no colour of its own.
    if (!event.id) return std::nullopt;
    const auto link = caches.coursSalle.find(*event.id);
    if (link == caches.coursSalle.end()) return std::nullopt;
    return salleColour(caches, link->second);
}

std::optional<QColor> planColour(const CalendarEvent &event, const MemberCalendarCaches &caches)
{
    // A person who is not cached, or whose colour does not read, does not end the search: it goes
    // on to the plan's room.
    if (const std::optional<int> by = event.assignedBy()) {
        const auto user = caches.users.find(*by);
        if (user != caches.users.end())
            if (std::optional<QColor> c = parseHexColor(user->second.backcolor)) return c;
    }
    if (const std::optional<int> planId = event.planId()) {
        const auto plan = caches.plans.find(*planId);
        if (plan != caches.plans.end()) return salleColour(caches, plan->second.salleId);
    }
    return std::nullopt;
}

std::optional<QDateTime> readDateTime(const QString &text)
{
    std::optional<QDateTime> read = wire::parseDateTime(text);
    if (!read) return std::nullopt;
    // Appointments are placed in local time, so a text read as UTC is shifted here. formatTimeHHMM
    // does without this step.
    return read->toLocalTime();
}

// Times of day only: an end before the start is on the next day (23:30 to 00:30).
QDateTime endAfter(const QDateTime &start, const QDateTime &end)
{
    // Equal times are left alone, so an entry from 10:00 to 10:00 keeps its zero length instead of
    // growing to a full day.
    return end < start ? end.addDays(1) : end;
}

std::optional<CalendarAppointment> coursAppointment(const CalendarEvent &event)
{
    // A course without one of its times has no place in the day: read as the
    // date alone it would end at midnight before it starts.
    if (!filled(event.start) || !filled(event.end)) return std::nullopt;
    // A failure while combining day and time counts as unreadable, so one bad course is skipped
    // and the rest of the list is still built.
    try {
        const std::optional<QDateTime> start =
            wire::combine(event.date, event.start, wire::MemberCalendarRules);
        const std::optional<QDateTime> end = wire::combine(event.date, event.end, wire::MemberCalendarRules);
        if (!start || !end) return std::nullopt;
        CalendarAppointment a;
        a.start = *start;
        a.end = endAfter(*start, *end);
        return a;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<CalendarAppointment> planAppointment(const CalendarEvent &event)
{
    const PlanTimes times = planTimesOf(event);
    if (times.date.isEmpty()) return std::nullopt;
    CalendarAppointment a;
    if (!times.start.isEmpty()) {
        const std::optional<QDateTime> start = readDateTime(times.date + u'T' + times.start);
        if (!start) return std::nullopt;
        // One hour is the length only when no end is given: a start at 14:00 ends at 15:00. An end
        // that is given but does not read drops the entry instead of falling back on the hour.
        std::optional<QDateTime> end = start->addSecs(3600);
        if (!times.end.isEmpty()) end = readDateTime(times.date + u'T' + times.end);
        if (!end) return std::nullopt;
        a.start = *start;
        a.end = endAfter(*start, *end);
        return a;
    }
    // Without a start the plan takes the whole day, from midnight to the next midnight. The day is
    // taken as read, without the shift to local time, which could move it to a neighbouring day.
    const std::optional<QDateTime> day = wire::parseDateTime(times.date);
    if (!day) return std::nullopt;
    a.start = QDateTime(day->date(), QTime(0, 0));
    a.end = a.start.addDays(1);
    a.allDay = true;
    return a;
}

QString salleName(const MemberCalendarCaches &caches, std::optional<int> salleId)
{
    if (!salleId) return {};
    const auto it = caches.salles.find(*salleId);
    return it == caches.salles.end() ? QString() : it->second.nom.trimmed();
}

QString uidOf(const CalendarEvent &event, const CalendarAppointment &a)
{
    // Anything that is not plainly a course is named as a plan, in step with memberAppointmentOf,
    // which also sends every type but "cours" down the plan path.
    const QString kind = event.isPlan() || event.type != QLatin1String("cours") ? QStringLiteral("plan")
                                                                                : QStringLiteral("cours");
    if (event.id) return QStringLiteral("%1-%2@kelumo").arg(kind).arg(*event.id);
    // No id to name it by: what it is and when, so that a second export names it alike.
    const QByteArray seed = (event.title + u'|' + a.start.toString(Qt::ISODate)).toUtf8();
    // Sixteen hex digits of the hash stand in for the id. The same title and start give the same
    // identifier on each export; a new title or start gives another one.
    return QStringLiteral("%1-%2@kelumo")
        .arg(kind,
             QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16)));
}

} // namespace

// The kind keeps equal ids apart, as in "cours:12"; the fourth event of the list, if it has no id,
// becomes "#3".
QVariant memberAppointmentKey(const CalendarEvent &event, size_t index)
{
    if (!event.id) return QStringLiteral("#%1").arg(index);
    return QStringLiteral("%1:%2").arg(event.type).arg(*event.id);
}

// Rebuilds each event's key with its place and returns the first match. The pointer leads into the
// given vector and lasts only until that changes, so copy the event before anything that may
// replace the list.
const CalendarEvent *memberEventForKey(const std::vector<CalendarEvent> &events, const QVariant &key)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (memberAppointmentKey(events[i], i) == key) return &events[i];
    return nullptr;
}

PlanTimes planTimesOf(const CalendarEvent &event)
{
    // Each of the three texts looks for its own source, so a day from the raw object can go with a
    // start from the event itself.
    return {firstFilled({event.date, event.rawText("datePlanUser"), event.rawText("date")}),
            firstFilled({event.start, event.rawText("heureDebut"), event.rawText("start")}),
            firstFilled({event.end, event.rawText("heureFin"), event.rawText("end")})};
}

std::optional<CalendarAppointment> memberAppointmentOf(const CalendarEvent &event, size_t index,
                                                       const MemberCalendarCaches &caches,
                                                       const QColor &fallback)
{
    const bool cours = event.type == QLatin1String("cours");
    std::optional<CalendarAppointment> a = cours ? coursAppointment(event) : planAppointment(event);
    if (!a) return std::nullopt;
    // The key uses the place in the event list, not in the result, because skipped entries make
    // the two differ.
    a->id = memberAppointmentKey(event, index);
    a->subject = event.title;
    if (!a->allDay) {
        a->background = (cours ? coursColour(event, caches) : planColour(event, caches)).value_or(fallback);
        // Chosen after the fallback is applied, so the text suits the colour really drawn.
        a->foreground = textOn(a->background);
    }
    return a;
}

std::vector<CalendarAppointment> memberAppointments(const std::vector<CalendarEvent> &events,
                                                    const MemberCalendarCaches &caches,
                                                    const QColor &fallback)
{
    std::vector<CalendarAppointment> out;
    out.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        if (std::optional<CalendarAppointment> a = memberAppointmentOf(events[i], i, caches, fallback))
            out.push_back(std::move(*a));
    return out;
}

QString formatTimeHHMM(const QString &text)
{
    if (text.isEmpty()) return QStringLiteral("-");
    if (text.contains(u'T')) {
        const std::optional<QDateTime> read = wire::parseDateTime(text);
        if (!read) return QStringLiteral("-");
        // As read: a text with a zone gives its UTC time, not the local one.
        return read->time().toString(QStringLiteral("HH:mm"));
    }
    // Takes the first such group anywhere in the text and leaves the seconds behind. The pattern
    // is static so that it is built once.
    static const QRegularExpression hhmm(QStringLiteral("\\d{1,2}:\\d{2}"));
    const QRegularExpressionMatch m = hhmm.match(text);
    return m.hasMatch() ? m.captured(0) : QStringLiteral("-");
}

QString memberPersonName(const PersonName &person)
{
    // The trim also removes the joining space when the first name is missing.
    return (person.prenom.value_or(QString()) + u' ' + person.nom).trimmed();
}

// A course finds its coach by its own id, a plan by the record of the plan. The coach of a plan is
// not the person who assigned it, whom planColour uses.
std::optional<int> memberCoachOf(const CalendarEvent &event, const MemberCalendarCaches &caches)
{
    if (event.type == QLatin1String("cours")) {
        if (!event.id) return std::nullopt;
        const auto it = caches.coursCoach.find(*event.id);
        if (it == caches.coursCoach.end()) return std::nullopt;
        return it->second;
    }
    const std::optional<int> planId = event.planId();
    if (!planId) return std::nullopt;
    const auto plan = caches.plans.find(*planId);
    if (plan == caches.plans.end()) return std::nullopt;
    return plan->second.coachId;
}

std::vector<IcsEvent> memberIcsEvents(const std::vector<CalendarEvent> &events,
                                      const MemberCalendarCaches &caches, QDate from, QDate to)
{
    const QDateTime rangeStart(from, QTime(0, 0));
    // The range ends at midnight after the last day and excludes that instant, so the whole of
    // `to` is covered.
    const QDateTime rangeEnd(to.addDays(1), QTime(0, 0));
    std::vector<IcsEvent> out;
    for (size_t i = 0; i < events.size(); ++i) {
        const CalendarEvent &event = events[i];
        // An empty colour will do as fallback, since no colour goes into the export.
        const std::optional<CalendarAppointment> a = memberAppointmentOf(event, i, caches, QColor());
        if (!a) continue;
        // Inside the range, a zero-length course at its very start included.
        const bool inside = a->start < rangeEnd && (a->end > rangeStart || a->start >= rangeStart);
        // An entry that ends exactly when the range begins stays out, while one from 23:30 to
        // 00:30 over that midnight is kept.
        if (!inside) continue;
        IcsEvent ics;
        ics.uid = uidOf(event, *a);
        ics.start = a->start;
        ics.end = a->end;
        ics.allDay = a->allDay;
        ics.summary = event.title;
        if (event.type == QLatin1String("cours")) {
            if (event.id)
                if (const auto link = caches.coursSalle.find(*event.id); link != caches.coursSalle.end())
                    ics.location = salleName(caches, link->second);
            // Only a JSON true cancels the course. The type is checked first because get<bool>
            // throws on another type, and that would end the whole export.
            const auto canceled = event.raw.find("canceled");
            ics.cancelled = canceled != event.raw.end() && canceled->is_boolean() && canceled->get<bool>();
            // A registration the studio has not accepted yet.
            const auto status = event.raw.find("status");
            ics.tentative =
                status != event.raw.end() && status->is_string() && status->get<std::string>() == "pending";
        } else if (const std::optional<int> planId = event.planId()) {
            if (const auto plan = caches.plans.find(*planId); plan != caches.plans.end())
                ics.location = salleName(caches, plan->second.salleId);
        }
        // The description needs both the coach's id and a cached name, which is why exportIcs
        // reads the coaches before it calls this.
        if (const std::optional<int> coach = memberCoachOf(event, caches))
            if (const auto user = caches.users.find(*coach); user != caches.users.end()) {
                const QString name = memberPersonName(user->second);
                if (!name.isEmpty()) ics.description = QStringLiteral("Coach: ") + name;
            }
        out.push_back(std::move(ics));
    }
    return out;
}

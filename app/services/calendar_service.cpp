#include "services/calendar_service.h"

#include "services/errors.h"

namespace {
// Deep enough for any real entry; the raw object is copied with the record.
constexpr int MaxRawDepth = 32;
} // namespace

CalendarEvent CalendarEvent::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "l'événement");
    requireDepthAtMost(j, MaxRawDepth, "l'événement");
    CalendarEvent e;
    e.type = readOptString(j, "type").value_or(QStringLiteral("cours"));
    e.id = readOptTruncatedInt(j, "id");
    e.title = readOptStringFirst(j, {"title", "nom"}).value_or(QStringLiteral("Événement"));
    e.date = readOptStringFirst(j, {"date", "startDate"});
    e.start = readOptString(j, "start");
    e.end = readOptString(j, "end");
    e.raw = j;
    return e;
}

std::optional<QString> CalendarEvent::rawText(const char *key) const
{
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The plan fields are secondary: a wrong type there only leaves a name or a
// colour out, it does not drop the entry.
std::optional<int> CalendarEvent::assignedBy() const
{
    try {
        return json::readOptInt(raw, "assignedBy");
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

std::optional<int> CalendarEvent::planId() const
{
    try {
        return json::readOptTruncatedInt(raw, "planId");
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QCoro::Task<std::vector<CalendarEvent>> CalendarService::mine()
{
    return getList<CalendarEvent>(QStringLiteral("/calendar/mine"));
}

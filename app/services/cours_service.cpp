/*
 * Carries courses between the server's JSON and the client's records, and sends the requests that
 * list, change, cancel, repeat and count them. Plain reads and writes hand a path and their
 * refusal texts to the inherited list and record helpers. Requests whose answer has a shape of its
 * own await the API directly, pass the response to expectOk and then decode the body. The service
 * methods add no state of their own, so a caller holding a course has to replace it with the
 * returned one after a change.
 */
#include "services/cours_service.h"

#include "services/errors.h"
#include "services/wire_time.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {
const QString CoursNotFound = QStringLiteral("Cours non trouvé");

QString coursPath(int id)
{
    return QStringLiteral("/cours/%1").arg(id);
}

// A counter in the server's counting answers: a number is truncated; any other
// value is read from its text, and counts 0 when that fails (null included).
int countValue(const Json &v)
{
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // The range is checked while the value is still a double, since converting one that does
        // not fit an int is undefined behaviour. 12.9 counts as 12; infinity and 3e9 count as 0.
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(d);
    }
    const auto n = json::looseInt(v);
    // The same int limits apply on this path, so a count too large to hold gives 0 rather than a
    // wrapped number.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(*n);
}

// Blank parts are skipped before joining, so " Ana " with an empty last name gives "Ana" without a
// trailing space. An empty result tells the caller that there is no name to show.
QString joinedName(const std::optional<QString> &first, const std::optional<QString> &last)
{
    QStringList parts;
    for (const auto &p : {first, last})
        if (p && !p->trimmed().isEmpty()) parts << p->trimmed();
    return parts.join(u' ');
}
} // namespace

CoursDto CoursDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le cours");
    CoursDto c;
    c.id = readOptTruncatedInt(j, "id");
    c.nom = readString(j, "nom");
    c.typeCoursId = readOptTruncatedInt(j, "typeCoursId");
    // A missing count means one course, the same default as the field has in a new record.
    c.nbreCours = readOptTruncatedInt(j, "nbreCours").value_or(1);
    c.coachId = readOptTruncatedInt(j, "coachId");
    c.salleId = readOptTruncatedInt(j, "salleId");
    c.dateCours = readOptString(j, "dateCours");
    c.heureDebut = readOptString(j, "heureDebut");
    c.heureFin = readOptString(j, "heureFin");
    c.inscriptionDebut = readOptString(j, "inscriptionDebut");
    c.inscriptionFin = readOptString(j, "inscriptionFin");
    c.nbrePlace = readOptTruncatedInt(j, "nbrePlace");
    c.remarquesCoach = readOptString(j, "remarquesCoach");
    c.remarquesClient = readOptString(j, "remarquesClient");
    c.societeId = readTruncatedInt(j, "societeId");
    c.attendanceValidated = readOptBool(j, "attendanceValidated").value_or(false);
    c.canceled = readOptBool(j, "canceled").value_or(false);
    return c;
}

// Writes the same keys that fromJson reads, so a course loaded, edited and sent back keeps even
// the values the client does not use. A field added to the record belongs in both methods, or an
// update would go out without it.
Json CoursDto::toJson() const
{
    using json::put;
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    putOpt(j, "typeCoursId", typeCoursId);
    put(j, "nbreCours", nbreCours);
    putOpt(j, "coachId", coachId);
    putOpt(j, "salleId", salleId);
    putOpt(j, "dateCours", dateCours);
    putOpt(j, "heureDebut", heureDebut);
    putOpt(j, "heureFin", heureFin);
    putOpt(j, "inscriptionDebut", inscriptionDebut);
    putOpt(j, "inscriptionFin", inscriptionFin);
    putOpt(j, "nbrePlace", nbrePlace);
    putOpt(j, "remarquesCoach", remarquesCoach);
    putOpt(j, "remarquesClient", remarquesClient);
    put(j, "societeId", societeId);
    put(j, "attendanceValidated", attendanceValidated);
    put(j, "canceled", canceled);
    return j;
}

CoursPersonRef CoursPersonRef::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le coach");
    CoursPersonRef p;
    p.id = readTruncatedInt(j, "id");
    p.nom = readOptString(j, "nom");
    p.prenom = readOptString(j, "prenom");
    return p;
}

QString CoursPersonRef::displayName() const
{
    // The first name is passed first, which sets the order on screen; the fallback keeps a
    // nameless coach distinguishable by id.
    const QString name = joinedName(prenom, nom);
    return name.isEmpty() ? QStringLiteral("Coach #%1").arg(id) : name;
}

CoursSalleRef CoursSalleRef::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la salle");
    CoursSalleRef s;
    s.id = readTruncatedInt(j, "id");
    s.nom = readOptString(j, "nom");
    return s;
}

QString CoursSalleRef::displayName() const
{
    // Only an absent or empty name falls back to the id; the name is returned as sent, without
    // trimming.
    if (nom && !nom->isEmpty()) return *nom;
    return QStringLiteral("Salle #%1").arg(id);
}

AvailableCoursDto AvailableCoursDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le cours");
    AvailableCoursDto c;
    c.id = readTruncatedInt(j, "id");
    c.societeId = readTruncatedInt(j, "societeId");
    c.nom = readOptString(j, "nom").value_or(QStringLiteral("Cours"));
    c.dateCours = readOptString(j, "dateCours");
    c.heureDebut = readOptString(j, "heureDebut");
    c.heureFin = readOptString(j, "heureFin");
    c.typeCoursId = readOptTruncatedInt(j, "typeCoursId");
    c.coachId = readOptTruncatedInt(j, "coachId");
    c.salleId = readOptTruncatedInt(j, "salleId");
    c.nbrePlace = readOptTruncatedInt(j, "nbrePlace");
    c.inscriptions = readOptTruncatedInt(j, "inscriptions").value_or(0);
    c.placesRestantes = readOptTruncatedInt(j, "placesRestantes");
    c.myStatus = readOptString(j, "myStatus");
    c.myRangAttente = readOptInt(j, "myRangAttente");
    // The nested references are a convenience of the offer; anything but an
    // object there is simply not a reference.
    if (const auto it = j.find("coach"); it != j.end() && it->is_object())
        c.coach = CoursPersonRef::fromJson(*it);
    // The type test comes first because CoursSalleRef::fromJson demands an object. Without it, a
    // null here would reach that check instead of leaving the room unset, and salleName() could
    // not fall back to salleId.
    if (const auto it = j.find("salle"); it != j.end() && it->is_object())
        c.salle = CoursSalleRef::fromJson(*it);
    return c;
}

QString AvailableCoursDto::coachName() const
{
    if (coach) return coach->displayName();
    if (coachId) return QStringLiteral("Coach #%1").arg(*coachId);
    return QStringLiteral("—");
}

QString AvailableCoursDto::salleName() const
{
    if (salle) return salle->displayName();
    if (salleId) return QStringLiteral("Salle #%1").arg(*salleId);
    return QStringLiteral("—");
}

AvailableCoursDto AvailableCoursDto::withMyStatus(const QString &status) const
{
    // Changes a copy and leaves this course as it is. The registration count and the remaining
    // places are carried over unchanged, so they stay those of the last answer until the offer is
    // loaded again.
    AvailableCoursDto copy = *this;
    copy.myStatus = status;
    copy.myRangAttente.reset();
    return copy;
}

// Builds the query from the filters that are set, in a fixed order: company 3 and coach 8 give the
// pairs societeId=3 and coachId=8. This is no coroutine; it returns the task of getList directly.
QCoro::Task<std::vector<CoursDto>> CoursService::list(CoursFilter filter)
{
    // Every value is a number or a date we format ourselves: nothing to escape.
    std::vector<std::pair<QString, QString>> query;
    if (filter.societeId) query.emplace_back(QStringLiteral("societeId"), QString::number(*filter.societeId));
    if (filter.coachId) query.emplace_back(QStringLiteral("coachId"), QString::number(*filter.coachId));
    if (filter.salleId) query.emplace_back(QStringLiteral("salleId"), QString::number(*filter.salleId));
    if (filter.date) query.emplace_back(QStringLiteral("date"), wire::fmtDate(*filter.date));
    return getList<CoursDto>(QStringLiteral("/cours") + queryString(query));
}

QCoro::Task<CoursDto> CoursService::getById(int id)
{
    const ApiResponse r = co_await api().get(coursPath(id));
    expectOk(r, {200}, Refusal::read(CoursNotFound));
    // This answer alone wraps the course: {"cours": {...}}.
    const Json body = r.json();
    // The course is decoded into a record of its own, so nothing returned depends on the local
    // body.
    co_return CoursDto::fromJson(json::requireMember(json::requireObject(body), "cours"));
}

QCoro::Task<CoursDto> CoursService::create(CoursDto dto)
{
    return postRecord(QStringLiteral("/cours"), std::move(dto), Refusal::create());
}

QCoro::Task<CoursDto> CoursService::update(int id, CoursDto dto)
{
    return putRecord(coursPath(id), std::move(dto), Refusal::update(CoursNotFound));
}

QCoro::Task<> CoursService::cancel(int id)
{
    // Posts to a sub-path of the course, without a body, whereas remove() deletes the record
    // itself. A 404 gets the "not found" text, other refusals the general one.
    const ApiResponse r = co_await api().post(coursPath(id) + QStringLiteral("/cancel"));
    expectOk(r, {200}, Refusal::saying(QStringLiteral("Annulation échouée (%1)")).with(404, CoursNotFound));
}

QCoro::Task<> CoursService::remove(int id)
{
    return deleteRecord(coursPath(id), Refusal::remove(CoursNotFound));
}

QCoro::Task<std::vector<AvailableCoursDto>> CoursService::available()
{
    return getList<AvailableCoursDto>(QStringLiteral("/cours/available"));
}

QCoro::Task<std::map<int, int>> CoursService::countParticipants(std::vector<int> ids)
{
    std::map<int, int> counts;
    // Without ids there is nothing to ask, so no request leaves and the map is empty.
    if (ids.empty()) co_return counts;
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    // All ids travel in one request: 4 and 7 give "ids=4,7".
    const ApiResponse r =
        co_await api().get(QStringLiteral("/cours/count-participants?ids=") + idTexts.join(u','));
    expectOk(r, {200}, Refusal::saying(QStringLiteral("Erreur comptage (%1)")));
    const Json body = r.json();
    // The answer is a reference that may point into body, so body has to stay a named local for as
    // long as the loop runs.
    const Json &answer = json::requireObject(body, "le comptage");
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        bool ok = false;
        const int id = QString::fromStdString(it.key()).toInt(&ok, 10);
        // JSON keys are text: "12" becomes course 12, and a key that is no whole number is skipped
        // without failing the rest. An unreadable value still makes an entry, with 0.
        if (ok) counts[id] = countValue(it.value());
    }
    co_return counts;
}

QCoro::Task<int> CoursService::validateAttendance(int id)
{
    const ApiResponse r = co_await api().post(coursPath(id) + QStringLiteral("/validate-attendance"));
    expectOk(r, {200}, Refusal::saying(QStringLiteral("Validation échouée (%1)")).with(404, CoursNotFound));
    const Json body = r.json();
    const Json &result = json::requireObject(body, "la validation");
    const auto it = result.find("createdCount");
    // A missing counter gives 0, as does an unreadable one, so 0 does not tell the caller that the
    // validation was refused; a refusal is expectOk's matter, before this point.
    co_return it == result.end() ? 0 : countValue(*it);
}

CoursRepeatResult CoursRepeatResult::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la répétition");
    CoursRepeatResult out;
    for (const Json &c : requireArray(requireMember(j, "created"), "les cours créés"))
        out.created.push_back(CoursDto::fromJson(c));
    for (const Json &d : requireArray(requireMember(j, "skippedDates"), "les dates ignorées")) {
        // One unreadable date, such as "2025-02-30", fails the whole result instead of being
        // dropped, so the user is not shown an incomplete list of skipped dates. The exception
        // concerns the reading alone: the request has already been answered by then, and copies
        // made on the server are not undone.
        if (!d.is_string()) throw DecodeError(QStringLiteral("Date ignorée : texte attendu"));
        const QDate date = QDate::fromString(QString::fromStdString(d.get<std::string>()), Qt::ISODate);
        if (!date.isValid()) throw DecodeError(QStringLiteral("Date ignorée illisible"));
        out.skippedDates.push_back(date);
    }
    return out;
}

QCoro::Task<CoursRepeatResult> CoursService::repeat(int id, int everyWeeks, QDate until)
{
    Json body = Json::object();
    body["everyWeeks"] = everyWeeks;
    // The end date goes out in the format that list() uses for its date filter. Neither it nor
    // everyWeeks is checked here, so an unusable value reaches the server.
    body["until"] = wire::fmtDate(until).toStdString();
    const ApiResponse r = co_await api().post(coursPath(id) + QStringLiteral("/repeat"), json::dump(body));
    expectOk(r, {200},
             Refusal::saying(QStringLiteral("Répétition échouée (%1)"), "message").with(404, CoursNotFound));
    // Decoding copies everything into the result, so the temporary body may end with this
    // statement.
    co_return CoursRepeatResult::fromJson(r.json());
}

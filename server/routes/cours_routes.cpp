#include "core/json_body.h"
#include "core/json_writer.h"
#include "routes/answers.h"
#include "routes/paging.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"
#include "routes/waiting_list.h"

#include <QCache>
#include <QDate>

#include <algorithm>

namespace kelumo::server {

// Each entry pairs the JSON name with the column name. Values are read by the first ("societeId")
// and rows by the second ("societe_id"); mixing them up looks for a field that is not there. The
// cancel and validate-attendance routes set the last two columns with their own SQL, because those
// changes carry conditions that a plain field update would skip.
const TableDef &coursTable()
{
    static const TableDef table{
        "cours",
        "cours",
        {
            {"nom", "nom", FieldType::Text, Required, 200},
            {"typeCoursId", "typecours_id", FieldType::Int},
            {"nbreCours", "nbre_cours", FieldType::Int, KeepIfAbsent | NotNull},
            {"coachId", "coach_id", FieldType::Int},
            {"salleId", "salle_id", FieldType::Int},
            {"dateCours", "date_cours", FieldType::Date},
            {"heureDebut", "heure_debut", FieldType::Time},
            {"heureFin", "heure_fin", FieldType::Time},
            {"inscriptionDebut", "inscription_debut", FieldType::Text, 0, 40},
            {"inscriptionFin", "inscription_fin", FieldType::Text, 0, 40},
            {"nbrePlace", "nbre_place", FieldType::Int},
            {"remarquesCoach", "remarques_coach", FieldType::Text, 0, 5000},
            {"remarquesClient", "remarques_client", FieldType::Text, 0, 5000},
            {"societeId", "societe_id", FieldType::Int, Required},
            {"attendanceValidated", "attendance_validated", FieldType::Bool, ServerOnly},
            {"canceled", "canceled", FieldType::Bool, ServerOnly},
        }};
    return table;
}

namespace {

const QString kCoursNotFound = QStringLiteral("Cours non trouvé");
// What the offer of open courses shows of each course, besides its id.
constexpr std::initializer_list<const char *> kOffered{"nom",      "typeCoursId", "coachId",
                                                       "salleId",  "dateCours",   "heureDebut",
                                                       "heureFin", "nbrePlace",   "societeId"};
const QString kApproved = QStringLiteral("(status IS NULL OR status = 'approved')");

// The body of a new or changed course, for a company where the caller manages courses.
Values readCours(Database &db, Access &access, Request &req, BodyMode mode)
{
    Values values = readCompanyValues(db, access, coursTable(), req.jsonObject(), mode, Perm::ManageCourses);
    const qint64 societeId = values.get("societeId").toLongLong();
    if (const auto id = values.id("typeCoursId"))
        requireSameCompany(db, "typecours", *id, societeId,
                           QStringLiteral("Type de cours inconnu dans cette société"));
    if (const auto id = values.id("salleId"))
        requireSameCompany(db, "salles", *id, societeId, QStringLiteral("Salle inconnue dans cette société"));
    if (const auto id = values.id("coachId"))
        requireUserInCompany(db, *id, societeId, QStringLiteral("Coach inconnu dans cette société"));
    if (const auto n = values.id("nbrePlace"); n && *n < 0)
        badRequest(QStringLiteral("Champ « nbrePlace » : valeur positive attendue"));
    if (values.has("nbreCours") && values.get("nbreCours").toLongLong() < 1)
        badRequest(QStringLiteral("Champ « nbreCours » : au moins 1"));
    const QString start = values.get("heureDebut").toString();
    const QString end = values.get("heureFin").toString();
    if (!start.isEmpty() && !end.isEmpty() && end <= start)
        badRequest(QStringLiteral("L'heure de fin doit suivre l'heure de début"));
    return values;
}

// A course of the caller's companies, which he may manage.
Row loadManaged(Database &db, Access &access, qint64 id)
{
    return loadOwned(db, access, coursTable(), id, kCoursNotFound, Perm::ManageCourses);
}

// The course row, locked until the end of the open transaction; 404 when it is gone.
Row lockCours(Database &db, qint64 id)
{
    const auto row = db.one(
        QStringLiteral("SELECT %1 FROM cours WHERE id = ?%2").arg(coursTable().selectList(), db.forUpdate()),
        {id});
    if (!row) notFound(kCoursNotFound);
    return *row;
}

// A course changes company alone: its registrations and the credit movements made for
// it belong to members of its company and stay there, so a course that has any keeps
// its company. Its exercise programme follows it.
void moveToCompany(Database &db, qint64 id, qint64 societeId)
{
    // The status of a registration is not looked at, so even one that was never approved keeps the
    // course in its company.
    if (db.one(QStringLiteral("SELECT id FROM cours_participants WHERE cours_id = ?"), {id}) ||
        db.one(QStringLiteral("SELECT id FROM decomptes WHERE cours_id = ?"), {id}))
        conflict(QStringLiteral("Ce cours a des inscriptions ou des mouvements de crédits : il ne peut pas "
                                "changer de société. Créez un nouveau cours dans l'autre société."));
    // The lines keep their own copy of each exercise; a link into the old company's
    // catalogue is dropped.
    db.run(QStringLiteral("UPDATE cours_exercices SET societe_id = ?, exercice_id = CASE WHEN exercice_id IN "
                          "(SELECT id FROM exercices WHERE societe_id <> ?) THEN NULL ELSE exercice_id END "
                          "WHERE cours_id = ?"),
           {societeId, societeId, id});
}

// Guards each route that changes a course. In validate-attendance it also stops a second
// validation, which would debit the members twice.
void requireEditable(const Row &row)
{
    if (boolOf(row, "attendance_validated"))
        conflict(QStringLiteral("Cours verrouillé : les présences sont validées"));
}

Response listCours(Database &db, Request &req)
{
    Access access(db, req.user());
    QVariantList binds;
    QString where = companyScope(req, access, binds);
    const auto coachId = req.queryId(QStringLiteral("coachId"));
    addFilter(where, binds, QStringLiteral("coach_id"), coachId ? QVariant(*coachId) : QVariant());
    const auto salleId = req.queryId(QStringLiteral("salleId"));
    addFilter(where, binds, QStringLiteral("salle_id"), salleId ? QVariant(*salleId) : QVariant());
    if (const auto date = req.queryText(QStringLiteral("date")); date && !date->isEmpty())
        addFilter(where, binds, QStringLiteral("date_cours"), jsonToDate(Json(utf8(*date)), "date"));
    JsonWriter out;
    out.beginArray();
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM cours%2 ORDER BY date_cours, heure_debut, id")
                                     .arg(coursTable().selectList(), whereClause(where)),
                                 binds)) {
        out.beginObject();
        writeFields(out, coursTable(), row);
        out.endObject();
    }
    out.endArray();
    return okJson(out);
}

// One offered course: its shown columns, how many places are taken and left, the
// reader's own registration (when he has one), its coach and its room.
void writeOffered(JsonWriter &out, const Row &row, qint64 count, const Row *mine)
{
    out.beginObject();
    writeFields(out, coursTable(), row, kOffered);
    out.key("inscriptions").value(count);
    if (const auto places = optInt(row, "nbre_place"))
        out.key("placesRestantes").value(std::max<qint64>(0, *places - count));
    if (mine) {
        out.key("myStatus")
            .value(mine->isNull("my_status") ? QStringLiteral("approved") : textOf(*mine, "my_status"));
        if (const auto rank = optInt(*mine, "my_rang")) out.key("myRangAttente").value(*rank);
    }
    if (const auto coach = optInt(row, "coach_ref")) {
        out.key("coach").beginObject().key("id").value(*coach);
        if (!row.isNull("coach_nom")) out.key("nom").value(textOf(row, "coach_nom"));
        if (!row.isNull("coach_prenom")) out.key("prenom").value(textOf(row, "coach_prenom"));
        out.endObject();
    }
    if (const auto salle = optInt(row, "salle_ref"))
        out.key("salle")
            .beginObject()
            .key("id")
            .value(*salle)
            .key("nom")
            .value(textOf(row, "salle_nom"))
            .endObject();
    out.endObject();
}

// What the list of open courses shared by the members of the same companies reads:
// not the registrations, which move all day long; each answer counts them afresh.
const AnswerReads &sharedOfferReads()
{
    // The coaches' names are read wherever they are; the rooms of a course belong to its
    // company.
    static const AnswerReads reads{
        {"cours", ReadScope::Companies}, {"salles", ReadScope::Companies}, {"users", ReadScope::Everywhere}};
    return reads;
}

// What a reader's offer of open courses reads: the shared list, and of the registrations
// (his and the taken places) the places and their order only.
const AnswerReads &offerReads()
{
    static const AnswerReads reads = [] {
        AnswerReads all = sharedOfferReads();
        all.push_back({"cours_participants.places", ReadScope::Companies});
        return all;
    }();
    return reads;
}

// The taken places of the listed courses; a course none has asked for has none.
QHash<qint64, qint64> takenPlaces(Database &db, const QList<qint64> &ids)
{
    const QString sql = QStringLiteral(
        "SELECT p.cours_id, SUM(CASE WHEN p.status IS NULL OR p.status = 'approved' THEN 1 ELSE 0 END) AS n "
        "FROM cours_participants p WHERE p.cours_id %1 GROUP BY p.cours_id");
    QHash<qint64, qint64> taken;
    const auto read = [&](const QString &sql, const QVariantList &binds) {
        for (const Row &row : db.all(sql, binds))
            taken.insert(intOf(row, "cours_id"), intOf(row, "n"));
    };
    if (ids.isEmpty()) return taken;
    if (db.isPostgres()) {
        // One text for any number of courses: one prepared statement.
        QStringList texts;
        texts.reserve(ids.size());
        for (const qint64 id : ids)
            texts << QString::number(id);
        read(sql.arg(QStringLiteral("= ANY(CAST(? AS BIGINT[]))")), {u'{' + texts.join(u',') + u'}'});
        return taken;
    }
    // SQLite binds a bounded number of values per statement.
    constexpr qsizetype kCoursChunk = 250;
    for (qsizetype from = 0; from < ids.size(); from += kCoursChunk) {
        QStringList marks;
        QVariantList binds;
        for (qsizetype i = from; i < std::min(ids.size(), from + kCoursChunk); ++i) {
            marks << QStringLiteral("?");
            binds << ids[i];
        }
        read(sql.arg(QStringLiteral("IN (%1)").arg(marks.join(u','))), binds);
    }
    return taken;
}

QHash<qint64, qint64> takenPlaces(Database &db, const QList<Row> &courses)
{
    QList<qint64> ids;
    ids.reserve(courses.size());
    for (const Row &row : courses)
        ids << intOf(row, "id");
    return takenPlaces(db, ids);
}

// The open courses of some companies as all their members see them, with their coach
// and room, and apart their taken places: each computed once for every member of the
// same companies while the counters of what it reads stay the same. The list reads
// counters that move seldom; the places move with nearly every registration and are
// counted again alone, by one grouped statement. Each member's answer adds his own
// registrations to them.
struct SharedOffer
{
    QByteArray version;
    std::shared_ptr<const QList<Row>> rows;
    QByteArray placesVersion; // empty: not counted for this list yet
    std::shared_ptr<const QHash<qint64, qint64>> taken;
};

QCache<QString, SharedOffer> &sharedOffers()
{
    static QCache<QString, SharedOffer> offers(16);
    return offers;
}

struct Offer
{
    std::shared_ptr<const QList<Row>> rows;
    std::shared_ptr<const QHash<qint64, qint64>> taken;
};

// The courses still offered (c), from the date bound to "?".
const QString kStillOffered = QStringLiteral(
    "c.canceled = 0 AND c.attendance_validated = 0 AND (c.date_cours IS NULL OR c.date_cours >= ?)");

Offer offeredRows(Database &db, const Actor &actor, const Page &page, const QString &today)
{
    QVariantList binds;
    QString where = kStillOffered;
    binds << today;
    QString key;
    QByteArray version;
    QByteArray placesVersion;
    if (!actor.isSuper()) {
        // The companies and the counters in one statement, and the courses filtered on
        // exactly those companies: what is kept matches its key. The places counted
        // after this statement are never older than the version they are kept with.
        static const AnswerReads places{{"cours_participants.places", ReadScope::Companies}};
        const auto row =
            db.one(QStringLiteral("SELECT (SELECT %1 FROM user_societes WHERE user_id = users.id) "
                                  "AS societes, %2 AS v, %3 AS vp FROM users WHERE id = ?")
                       .arg(db.commaList(QStringLiteral("societe_id")),
                            readsVersionExpression(sharedOfferReads()), readsVersionExpression(places)),
                   {actor.id});
        QList<qint64> companies;
        if (row)
            for (const QString &id : textOf(*row, "societes").split(u',', Qt::SkipEmptyParts))
                companies << id.toLongLong();
        if (companies.isEmpty())
            return {std::make_shared<const QList<Row>>(), std::make_shared<const QHash<qint64, qint64>>()};
        std::sort(companies.begin(), companies.end());
        QStringList marks;
        key = db.connectionName() + u' ' + today + u' ' + QString::number(page.limit) + u' ' +
              QString::number(page.offset);
        for (const qint64 id : companies) {
            marks << QStringLiteral("?");
            binds << id;
            key += u' ' + QString::number(id);
        }
        where += QStringLiteral(" AND c.societe_id IN (%1)").arg(marks.join(u','));
        version = textOf(*row, "v").toLatin1();
        placesVersion = textOf(*row, "vp").toLatin1();
        if (SharedOffer *kept = sharedOffers().object(key); kept && kept->version == version) {
            if (kept->placesVersion != placesVersion || !kept->taken) {
                kept->taken = std::make_shared<const QHash<qint64, qint64>>(takenPlaces(db, *kept->rows));
                kept->placesVersion = placesVersion;
            }
            return {kept->rows, kept->taken};
        }
    }
    const QString sql =
        QStringLiteral(
            "SELECT %1, u.id AS coach_ref, u.nom AS coach_nom, u.prenom AS coach_prenom, s.id AS "
            "salle_ref, s.nom AS salle_nom FROM cours c LEFT "
            "JOIN users u ON u.id = c.coach_id LEFT JOIN salles s ON s.id = c.salle_id WHERE %2 ORDER BY "
            "c.date_cours, c.heure_debut, c.id")
            .arg(coursTable().selectList(QStringLiteral("c"), kOffered), where) +
        page.sql(binds);
    auto rows = std::make_shared<const QList<Row>>(db.all(sql, binds));
    auto taken = std::make_shared<const QHash<qint64, qint64>>(takenPlaces(db, *rows));
    if (!key.isEmpty()) sharedOffers().insert(key, new SharedOffer{version, rows, placesVersion, taken});
    return {rows, taken};
}

Response listAvailable(Database &db, Request &req)
{
    const Actor &actor = req.user();
    const Page page = readPage(req);
    const QString today = todayIso();
    const Offer offered = offeredRows(db, actor, page, today);
    // The reader's own registrations, read after the shared part: never older than it.
    // Only those of courses still offered, as the shared part has them, not his whole
    // history.
    QHash<qint64, Row> mine;
    for (const Row &row :
         db.all(QStringLiteral(
                    "SELECT m.cours_id, m.status AS my_status, %1 AS my_rang FROM cours_participants m "
                    "JOIN cours c ON c.id = m.cours_id WHERE m.client_id = ? AND %2")
                    .arg(waitingRankSql(QStringLiteral("m")), kStillOffered),
                {actor.id, today}))
        mine.insert(intOf(row, "cours_id"), row);
    JsonWriter out;
    out.beginArray();
    for (const Row &row : *offered.rows) {
        const qint64 id = intOf(row, "id");
        const auto own = mine.constFind(id);
        writeOffered(out, row, offered.taken->value(id), own == mine.cend() ? nullptr : &*own);
    }
    out.endArray();
    return okJson(out);
}

Response countParticipants(Database &db, Request &req)
{
    Access access(db, req.user());
    const QString text = req.queryText(QStringLiteral("ids")).value_or(QString());
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    if (parts.size() > 500) badRequest(QStringLiteral("Trop d'identifiants (500 au plus)"));
    std::vector<qint64> ids;
    QStringList marks;
    QVariantList binds;
    for (const QString &part : parts) {
        const auto id = parseId(part.trimmed());
        if (!id)
            badRequest(
                QStringLiteral("Paramètre « ids » : liste d'entiers séparés par des virgules attendue"));
        ids.push_back(*id);
        marks << QStringLiteral("?");
        binds << *id;
    }
    Json out = Json::object();
    if (ids.empty()) return ok(out);
    QHash<qint64, qint64> counts;
    for (const Row &row :
         db.all(QStringLiteral("SELECT c.id, c.societe_id, (SELECT COUNT(*) FROM cours_participants p WHERE "
                               "p.cours_id = c.id AND (p.status IS NULL OR p.status = 'approved')) AS n "
                               "FROM cours c WHERE c.id IN (%1)")
                    .arg(marks.join(u',')),
                binds))
        if (access.memberOf(intOf(row, "societe_id"))) counts.insert(intOf(row, "id"), intOf(row, "n"));
    for (const qint64 id : ids)
        if (const auto n = counts.constFind(id); n != counts.cend()) out[std::to_string(id)] = *n;
    return ok(out);
}

Response getCours(Database &db, Request &req)
{
    Access access(db, req.user());
    return ok(Json{{"cours", rowToJson(coursTable(), requireCompanyRow(db, access, coursTable(), req.param(0),
                                                                       kCoursNotFound))}});
}

Response createCours(Database &db, Request &req)
{
    Access access(db, req.user());
    const Values values = readCours(db, access, req, BodyMode::Create);
    return createRecorded(req, db, coursTable(), values);
}

void requireNotCanceled(const Row &row)
{
    if (boolOf(row, "canceled")) conflict(QStringLiteral("Cours annulé : il ne peut plus être modifié"));
}

Response updateCours(Database &db, Request &req)
{
    const TableDef &T = coursTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row seen = loadManaged(db, access, id);
    requireEditable(seen);
    requireNotCanceled(seen);
    const Values values = readCours(db, access, req, BodyMode::Replace);
    const qint64 societeId = values.get("societeId").toLongLong();
    Transaction tx(db);
    // Decided on the row as it is once locked: a validation or another edit that
    // committed meanwhile is seen here.
    const Row row = lockCours(db, id);
    access.require(intOf(row, "societe_id"), Perm::ManageCourses);
    requireEditable(row);
    requireNotCanceled(row);
    if (societeId != intOf(row, "societe_id")) moveToCompany(db, id, societeId);
    const Json before = rowToJson(T, row);
    updateRow(db, T, id, values);
    const Json after = rowToJson(T, *findRow(db, T, id));
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), T.entity, id, diffJson(before, after));
    return ok(after);
}

Response deleteCours(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    requireEditable(loadManaged(db, access, id));
    Transaction tx(db);
    if (db.change(QStringLiteral("DELETE FROM cours WHERE id = ? AND attendance_validated = 0"), {id}) == 0)
        conflict(QStringLiteral("Cours verrouillé : les présences sont validées"));
    tx.commit();
    noteAudit(req, QStringLiteral("DELETE"), coursTable().entity, id);
    return Response::noContent();
}

Response cancelCours(Database &db, Request &req)
{
    const TableDef &T = coursTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row row = loadManaged(db, access, id);
    requireEditable(row);
    if (boolOf(row, "canceled")) conflict(QStringLiteral("Cours déjà annulé"));
    Transaction tx(db);
    if (db.change(QStringLiteral("UPDATE cours SET canceled = 1 WHERE id = ? AND canceled = 0 AND "
                                 "attendance_validated = 0"),
                  {id}) == 0)
        conflict(QStringLiteral("Cours déjà annulé ou verrouillé"));
    const Json out = rowToJson(T, *findRow(db, T, id));
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), T.entity, id,
              Json{{"canceled", Json{{"from", false}, {"to", true}}}});
    return ok(out);
}

Response validateAttendance(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadManaged(db, access, id);
    Transaction tx(db);
    // The course type, the credits per course and the company are read from the
    // locked row: an edit committed before this point is the one debited, and none
    // can slip in before the commit.
    const Row row = lockCours(db, id);
    const qint64 societeId = intOf(row, "societe_id");
    access.require(societeId, Perm::ManageCourses);
    if (boolOf(row, "canceled")) conflict(QStringLiteral("Cours annulé : pas de présences à valider"));
    requireEditable(row);
    db.run(QStringLiteral("UPDATE cours SET attendance_validated = 1 WHERE id = ?"), {id});
    const qint64 credits = std::max<qint64>(1, intOf(row, "nbre_cours"));
    const QString now = nowLocalIso();
    int createdCount = 0;
    // A present member (no value counts as present) uses his credits; an absent
    // member only when staff chose to charge him anyway.
    for (const Row &p : db.all(QStringLiteral("SELECT client_id, present, decompte FROM cours_participants "
                                              "WHERE cours_id = ? AND %1 ORDER BY id")
                                   .arg(kApproved),
                               {id})) {
        const QVariant present = p.value(QStringLiteral("present"));
        const bool isPresent = present.isNull() || present.toLongLong() != 0;
        const bool charged = boolOf(p, "decompte");
        if (!isPresent && !charged) continue;
        db.insert(
            QStringLiteral("INSERT INTO decomptes (societe_id, client_id, typecours_id, cours_id, quantite, "
                           "date_heure, invoiced, created_by) VALUES (?, ?, ?, ?, ?, ?, 0, ?) RETURNING id"),
            {societeId, intOf(p, "client_id"), row.value(QStringLiteral("typecours_id")), id, -credits, now,
             req.user().id});
        ++createdCount;
    }
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), "cours", id,
              Json{{"attendanceValidated", Json{{"from", false}, {"to", true}}},
                   {"createdCount", Json{{"from", nullptr}, {"to", createdCount}}}});
    Json out = Json::object();
    out["createdCount"] = createdCount;
    out["attendanceValidated"] = true;
    return ok(out);
}

// How far ahead a course may be repeated: two seasons, and no more than about a
// hundred copies for one request and its one transaction.
constexpr int kRepeatHorizonDays = 730;

// Whether the room holds a course (not cancelled) overlapping the hours on that day.
bool roomTaken(Database &db, const QVariant &salleId, const QString &date, const QString &start,
               const QString &end)
{
    return db
        .one(QStringLiteral("SELECT id FROM cours WHERE salle_id = ? AND date_cours = ? AND canceled = 0 AND "
                            "heure_debut < ? AND heure_fin > ?"),
             {salleId, date, end, start})
        .has_value();
}

// Copies of a course every N weeks up to a day included, in its room at its hours;
// the days the room is taken are left out. The copies are new courses: no
// registrations, not validated, not cancelled, without the original's registration
// window, which belonged to its own date.
Response repeatCours(Database &db, Request &req)
{
    const TableDef &T = coursTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // 404 outside the caller's companies, 403 for a member of the course's company.
    requireEditable(loadManaged(db, access, id));
    const Json body = req.jsonObject();
    const qint64 everyWeeks = intField(body, "everyWeeks");
    if (everyWeeks < 1 || everyWeeks > 52) badRequest(QStringLiteral("Champ « everyWeeks » : entre 1 et 52"));
    if (!has(body, "until")) badRequest(QStringLiteral("Champ « until » obligatoire"));
    const QDate until = QDate::fromString(jsonToDate(body.at("until"), "until"), Qt::ISODate);

    Transaction tx(db);
    const Row row = lockCours(db, id);
    access.require(intOf(row, "societe_id"), Perm::ManageCourses);
    requireEditable(row);
    const QDate first = QDate::fromString(row.value("date_cours").toString(), Qt::ISODate);
    const QString start = row.value("heure_debut").toString();
    const QString end = row.value("heure_fin").toString();
    if (!first.isValid() || start.isEmpty() || end.isEmpty())
        badRequest(QStringLiteral("Un cours sans date ou sans heures ne peut pas être répété"));
    if (until > first.addDays(kRepeatHorizonDays))
        badRequest(QStringLiteral("Répétition limitée à deux ans après le cours"));
    const QVariant salleId = row.value("salle_id");
    // The copies are new writes: what the course names must still be its company's
    // (a coach may have left it since the course was made).
    const qint64 societeId = intOf(row, "societe_id");
    if (!row.isNull("typecours_id"))
        requireSameCompany(db, "typecours", intOf(row, "typecours_id"), societeId,
                           QStringLiteral("Type de cours inconnu dans cette société"));
    if (!salleId.isNull())
        requireSameCompany(db, "salles", salleId.toLongLong(), societeId,
                           QStringLiteral("Salle inconnue dans cette société"));
    if (!row.isNull("coach_id"))
        requireUserInCompany(db, intOf(row, "coach_id"), societeId,
                             QStringLiteral("Coach inconnu dans cette société"));
    // Two repetitions into one room are decided one after the other.
    if (!salleId.isNull())
        db.one(QStringLiteral("SELECT id FROM salles WHERE id = ?%1").arg(db.forUpdate()), {salleId});

    Values copy;
    for (const Field &f : T.fields) {
        const QLatin1StringView key(f.key);
        if ((f.flags & ServerOnly) || key == QLatin1StringView("inscriptionDebut") ||
            key == QLatin1StringView("inscriptionFin"))
            continue;
        copy.set(T, f.key, row.value(f.column));
    }
    Json created = Json::array();
    Json createdIds = Json::array();
    Json skipped = Json::array();
    for (QDate day = first.addDays(7 * everyWeeks); day <= until; day = day.addDays(7 * everyWeeks)) {
        const QString date = day.toString(Qt::ISODate);
        if (!salleId.isNull() && roomTaken(db, salleId, date, start, end)) {
            skipped.push_back(utf8(date));
            continue;
        }
        copy.set(T, "dateCours", date);
        const Row made = insertRow(db, T, copy);
        created.push_back(rowToJson(T, made));
        createdIds.push_back(intOf(made, "id"));
    }
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id,
              Json{{"copies", Json{{"from", nullptr}, {"to", createdIds}}}});
    Json out = Json::object();
    out["created"] = created;
    out["skippedDates"] = skipped;
    return ok(out);
}

} // namespace

void registerCoursRoutes(Router &router, App &app)
{
    const RouteOptions listed{.reads = alwaysReads({{"cours", ReadScope::Companies}})};
    const RouteOptions offered{.reads = alwaysReads(offerReads())};
    addRoutes(router, app.db,
              {
                  {"GET", "/cours", listCours, listed},
                  {"GET", "/cours/available", listAvailable, offered},
                  {"GET", "/cours/count-participants", countParticipants},
                  {"GET", "/cours/{id}", getCours},
                  {"POST", "/cours", createCours},
                  {"PUT", "/cours/{id}", updateCours},
                  {"DELETE", "/cours/{id}", deleteCours},
                  {"POST", "/cours/{id}/cancel", cancelCours},
                  {"POST", "/cours/{id}/validate-attendance", validateAttendance},
                  {"POST", "/cours/{id}/repeat", repeatCours},
              });
}

} // namespace kelumo::server

#include "core/json_body.h"
#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/registration_rules.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"
#include "routes/waiting_list.h"

namespace kelumo::server {

const TableDef &participantsTable()
{
    static const TableDef table{"cours_participants",
                                "courssparticipant",
                                {
                                    {"societeId", "societe_id", FieldType::Int, Required | Immutable},
                                    {"coursId", "cours_id", FieldType::Int, Required | Immutable},
                                    {"clientId", "client_id", FieldType::Int, Required | Immutable},
                                    {"prevuSms", "prevu_sms", FieldType::Bool},
                                    {"prevuEmail", "prevu_email", FieldType::Bool},
                                    {"present", "present", FieldType::Bool},
                                    {"decompte", "decompte", FieldType::Bool},
                                    {"status", "status", FieldType::Text, 0, 20},
                                    {"requestedAt", "requested_at", FieldType::DateTime},
                                    {"validatedBy", "validated_by", FieldType::Int, ServerOnly},
                                }};
    return table;
}

namespace {

const QString kParticipantsNotFound = QStringLiteral("Inscription non trouvée");
const QStringList kStatuses{QStringLiteral("pending"), QStringLiteral("approved"),
                            QStringLiteral("rejected")};

// Refuses a status outside kStatuses. An absent or null status passes, because creation replaces
// it and the rest of the code reads null as approved. The comparison is exact: "Approved" is
// refused here, whereas the list filter lowers the case first.
void checkStatus(const Values &values)
{
    if (!values.has("status") || values.get("status").isNull()) return;
    if (!kStatuses.contains(values.get("status").toString()))
        badRequest(QStringLiteral("Champ « status » : pending, approved ou rejected attendu"));
}

// Tells whether the row holds an accepted place. It must agree with the SQL condition "status IS
// NULL OR status = 'approved'" used in the list and in the count of places; change them together.
bool approved(const Row &row)
{
    const QVariant status = row.value(QStringLiteral("status"));
    return status.isNull() || status.toString() == u"approved";
}

// What a member sees of another member's place in a course: that he takes part, not
// his attendance, charging or reminders.
Json fellowJson(const Row &row)
{
    // The full JSON is built first and the permitted keys are copied from it, so names and formats
    // match the complete view. A column added to the table stays hidden from fellow members until
    // its key is listed here.
    const Json full = rowToJson(participantsTable(), row);
    Json out = Json::object();
    for (const char *key : {"id", "societeId", "coursId", "clientId", "status"})
        if (full.contains(key)) out[key] = full[key];
    return out;
}

// The registration changed or withdrawn, seen by staff of its company and by the member
// it belongs to; to anyone else it does not exist. Its course is refused once the
// attendance is validated.
struct Registration
{
    Row row;
    std::optional<Row> cours;
    bool staff = false;
};

Registration loadRegistration(Database &db, Access &access, qint64 id)
{
    Registration r{requireRow(db, participantsTable(), id, kParticipantsNotFound), std::nullopt, false};
    const qint64 societeId = intOf(r.row, "societe_id");
    const bool own = intOf(r.row, "client_id") == access.actor().id;
    if (!access.memberOf(societeId) || (!access.can(societeId, Perm::ManageCourses) && !own))
        notFound(kParticipantsNotFound);
    r.staff = access.can(societeId, Perm::ManageCourses);
    return r;
}

void requireOpenCourse(Database &db, Registration &r)
{
    r.cours = findRow(db, coursTable(), intOf(r.row, "cours_id"));
    if (r.cours && boolOf(*r.cours, "attendance_validated"))
        conflict(QStringLiteral("Cours verrouillé : les présences sont validées"));
}

// The registration's course as the transaction decides on it, locked; refused when its
// attendance was validated since it was first read.
std::optional<Row> lockedOpenCourse(Database &db, const Registration &r)
{
    auto cours = lockCourse(db, intOf(r.row, "cours_id"));
    if (cours && boolOf(*cours, "attendance_validated"))
        conflict(QStringLiteral("Cours verrouillé : les présences sont validées"));
    return cours;
}

Response listRegistrations(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    const auto coursId = req.queryId(QStringLiteral("coursId"));
    addFilter(where, binds, QStringLiteral("cours_id"), coursId ? QVariant(*coursId) : QVariant());
    if (const auto status = req.queryText(QStringLiteral("status")); status && !status->isEmpty()) {
        QStringList parts;
        bool approved = false;
        for (const QString &s : status->split(u',', Qt::SkipEmptyParts)) {
            const QString v = s.trimmed().toLower();
            if (!kStatuses.contains(v))
                badRequest(QStringLiteral("Paramètre « status » : pending, approved ou rejected attendu"));
            parts << QStringLiteral("status = ?");
            binds << v;
            approved = approved || v == u"approved";
        }
        if (approved) parts << QStringLiteral("status IS NULL");
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    }
    const bool member = actor.role == Role::Client;
    if (member) {
        // A member sees his own registrations, and who else takes part in one course
        // (approved places only).
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += coursId ? QStringLiteral("(client_id = ? OR status IS NULL OR status = 'approved')")
                         : QStringLiteral("client_id = ?");
        binds << actor.id;
    }
    const TableDef &T = participantsTable();
    Json out = Json::array();
    for (const Row &row :
         db.all(QStringLiteral("SELECT %1, %2 AS rang_attente FROM cours_participants p%3 ORDER BY id")
                    .arg(T.selectList(), waitingRankSql(QStringLiteral("p")), whereClause(where)),
                binds)) {
        if (member && intOf(row, "client_id") != actor.id) {
            out.push_back(fellowJson(row));
            continue;
        }
        Json one = rowToJson(T, row);
        if (const auto rank = optInt(row, "rang_attente")) one["rangAttente"] = *rank;
        out.push_back(std::move(one));
    }
    return ok(out);
}

// A member asks for a place for himself, pending, within the course's dates and
// places; staff decide, and a place they give is approved unless they say otherwise.
void applyWhoAsks(Values &values, const Row &cours, const Actor &actor, bool staff)
{
    const TableDef &T = participantsTable();
    if (!staff) {
        if (values.get("clientId").toLongLong() != actor.id) forbidden();
        checkRequestAllowed(cours, QDateTime::currentDateTime());
        values.set(T, "status", QStringLiteral("pending"));
        values.set(T, "present", qint64(0));
        values.remove("decompte");
        // A full course takes the request all the same: it waits its turn, which the
        // server keeps by the time of the request, so a member never states his own.
        values.set(T, "requestedAt", nowLocalIso());
    } else {
        if (!values.has("status") || values.get("status").isNull())
            values.set(T, "status", QStringLiteral("approved"));
        if (values.get("status").toString() != u"pending") values.set(T, "validatedBy", actor.id);
    }
}

// The new registration; a refused request may be asked again, anything else already
// there is a duplicate.
Row insertRegistration(Database &db, const Values &values)
{
    const TableDef &T = participantsTable();
    if (auto row = insertRowUnlessTaken(db, T, values, QStringLiteral("cours_id, client_id"))) return *row;
    const auto existing = db.one(
        QStringLiteral("SELECT id, status FROM cours_participants WHERE cours_id = ? AND client_id = ?"),
        {values.get("coursId"), values.get("clientId")});
    if (!existing || textOf(*existing, "status") != u"rejected")
        conflict(QStringLiteral("Déjà inscrit à ce cours"));
    updateRow(db, T, intOf(*existing, "id"), values);
    return *findRow(db, T, intOf(*existing, "id"));
}

Response createRegistration(Database &db, Request &req)
{
    const TableDef &T = participantsTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    Values values = readValues(T, req.jsonObject(), BodyMode::Create);
    checkStatus(values);
    const qint64 clientId = values.get("clientId").toLongLong();
    Transaction tx(db);
    // The course as this transaction decides on it, locked against the validation, the
    // cancellation or the registrations another server may be writing at the same
    // moment; and whether the member belongs to its company, in the same read.
    const auto found =
        db.one(QStringLiteral("SELECT %1, EXISTS (SELECT 1 FROM user_societes l WHERE l.user_id = ? "
                              "AND l.societe_id = cours.societe_id) AS client_linked FROM cours "
                              "WHERE id = ?%2")
                   .arg(coursTable().selectList(), db.forUpdate()),
               {clientId, values.get("coursId").toLongLong()});
    if (!found) badRequest(QStringLiteral("Cours inconnu"));
    const Row &cours = *found;
    const qint64 societeId = intOf(cours, "societe_id");
    if (!access.memberOf(societeId)) badRequest(QStringLiteral("Cours inconnu"));
    if (values.get("societeId").toLongLong() != societeId)
        badRequest(QStringLiteral("Le cours n'appartient pas à cette société"));
    if (boolOf(cours, "attendance_validated"))
        conflict(QStringLiteral("Cours verrouillé : les présences sont validées"));
    if (boolOf(cours, "canceled")) conflict(QStringLiteral("Cours annulé"));
    applyWhoAsks(values, cours, actor, access.can(societeId, Perm::ManageCourses));
    if (!boolOf(cours, "client_linked")) badRequest(QStringLiteral("Membre inconnu dans cette société"));
    if (!values.has("requestedAt")) values.set(T, "requestedAt", nowLocalIso());
    const Row row = insertRegistration(db, values);
    const qint64 id = intOf(row, "id");
    const Json out = rowToJson(T, row);
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id, diffJson(Json::object(), out));
    return created(out);
}

Response updateRegistration(Database &db, Request &req)
{
    const TableDef &T = participantsTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    Registration r = loadRegistration(db, access, id);
    // The registration's course, company and member do not move.
    Values values = readChanges(T, req.jsonObject(), r.row);
    checkStatus(values);
    if (!r.staff) {
        // The time of the request orders the waiting list: not the member's to move.
        for (const char *key : {"status", "present", "decompte", "requestedAt"})
            if (values.has(key)) forbidden();
    }
    requireOpenCourse(db, r);
    if (values.has("status") && values.get("status").toString() != u"pending")
        values.set(T, "validatedBy", req.user().id);
    if (!values.has("status")) return updateRecorded(req, db, T, id, rowToJson(T, r.row), values);
    // A place given up frees it for the first waiting member, in the same transaction;
    // the course is locked first, as by the registrations being made meanwhile.
    Transaction tx(db);
    const auto cours = lockedOpenCourse(db, r);
    const Row row = requireRow(db, T, id, kParticipantsNotFound);
    const bool wasApproved = approved(row);
    Response res = updateRecorded(req, db, T, id, rowToJson(T, row), values, {}, [&] {
        if (cours && wasApproved && !approved(*findRow(db, T, id))) promoteFirstWaiting(db, req, *cours, 200);
    });
    tx.commit();
    return res;
}

Response deleteRegistration(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    Registration r = loadRegistration(db, access, id);
    requireOpenCourse(db, r);
    // A member withdraws a request at any time, an accepted place only before the course.
    if (r.cours && !r.staff && approved(r.row))
        checkWithdrawalAllowed(*r.cours, QDateTime::currentDateTime());
    const TableDef &T = participantsTable();
    Transaction tx(db);
    const auto cours = lockedOpenCourse(db, r);
    const bool wasApproved = approved(requireRow(db, T, id, kParticipantsNotFound));
    Response res = deleteRecorded(req, db, T, id);
    // The place given up goes to the first waiting member, in the same transaction.
    if (cours && wasApproved) promoteFirstWaiting(db, req, *cours, 204);
    tx.commit();
    return res;
}

} // namespace

void registerParticipantsRoutes(Router &router, App &app)
{
    // The waiting rank reads the course's places.
    const RouteOptions listed{.reads = alwaysReads({{"cours_participants", ReadScope::Companies},
                                                    {"cours", ReadScope::Companies}})};
    addRoutes(router, app.db,
              {
                  {"GET", "/courssparticipants", listRegistrations, listed},
                  {"POST", "/courssparticipants", createRegistration},
                  {"PUT", "/courssparticipants/{id}", updateRegistration},
                  {"DELETE", "/courssparticipants/{id}", deleteRegistration},
              });
}

} // namespace kelumo::server

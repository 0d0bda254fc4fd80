/*
 * Serves the HTTP routes for training plans, the exercise lines inside them, and the assignments
 * that put a plan on a user's calendar. A handler typically builds an Access for the caller, loads
 * the row through a helper that answers 404 or 403, reads the body into Values, then hands the
 * write to createRecorded, updateRecorded or deleteRecorded. Rights on lines derive from their
 * plan, and staff rights on an assignment from its plan's company. The three parts share
 * users.nombre_plan_achete: changes to assignments and the deletion of a plan recompute it, and
 * creating or duplicating a plan as a member reads it as a quota. That recount and the quota check
 * must run inside the transaction of the change they belong to.
 */
#include "routes/answers.h"
#include "routes/exercise_lines.h"
#include "routes/paging.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"

#include "core/json_body.h"

namespace kelumo::server {

// Stays outside the anonymous namespace, unlike the two tables below, so that code beyond these
// handlers can link to it. The table is a function-local static, built on the first call and
// shared afterwards. createdBy is ServerOnly because ownership and the member quota depend on it;
// createPlan fills it from the caller.
const TableDef &plansTable()
{
    static const TableDef table{"plans",
                                "plan",
                                {
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"niveau", "niveau", FieldType::Int},
                                    {"societeId", "societe_id", FieldType::Int, Required},
                                    {"coachId", "coach_id", FieldType::Int},
                                    {"salleId", "salle_id", FieldType::Int},
                                    {"maxParticipants", "max_participants", FieldType::Int},
                                    {"prive", "prive", FieldType::Bool},
                                    {"typeCoursId", "typecours_id", FieldType::Int},
                                    {"createdBy", "created_by", FieldType::Int, ServerOnly},
                                }};
    return table;
}

namespace {

// Plan lines take their columns from the shared exercise-line definition and add planId as the
// link to their parent. They also carry their own societe_id, which the handlers copy from the
// plan and never take from the body.
const TableDef &planLinesTable()
{
    static const TableDef table = exerciseLinesTable("plan_exercices", "plan_exercice", "planId", "plan_id");
    return table;
}

// userId is Immutable, and updateAssignment relies on that: it recounts bought plans for one user,
// which would not be enough if an assignment could pass from one user to another. assignedBy and
// createdAt are set in createAssignment.
const TableDef &assignmentsTable()
{
    static const TableDef table{"plan_assignments",
                                "plan_assignment",
                                {
                                    {"planId", "plan_id", FieldType::Int, Required},
                                    {"userId", "user_id", FieldType::Int, Required | Immutable},
                                    {"assignedBy", "assigned_by", FieldType::Int, ServerOnly},
                                    {"datePlanUser", "date_plan_user", FieldType::Date},
                                    {"heureDebut", "heure_debut", FieldType::Time},
                                    {"heureFin", "heure_fin", FieldType::Time},
                                    {"notes", "notes", FieldType::Text, 0, 5000},
                                    {"createdAt", "created_at", FieldType::DateTime, ServerOnly},
                                }};
    return table;
}

// The same text answers for a row that is absent and for one the caller may not see, so the reply
// does not reveal which ids exist.
const QString kPlansNotFound = QStringLiteral("Plan non trouvé");
const QString kLineNotFound = QStringLiteral("Élément non trouvé");
const QString kAssignmentNotFound = QStringLiteral("Affectation non trouvée");

// Decides in order: outside the company, an assignment is needed; inside it, managers of courses
// read everything; other members read public plans, their own, and private ones assigned to them.
// Example: private plan 12 created by user 3 is readable by member 7 of the same company once a
// plan_assignments row links 12 and 7.
bool canReadPlan(Database &db, Access &access, const Row &plan)
{
    const qint64 societeId = intOf(plan, "societe_id");
    const Actor &actor = access.actor();
    if (!access.memberOf(societeId)) {
        // A plan assigned to someone stays readable by him even outside the company.
        return db
            .one(QStringLiteral("SELECT id FROM plan_assignments WHERE plan_id = ? AND user_id = ?"),
                 {intOf(plan, "id"), actor.id})
            .has_value();
    }
    if (access.can(societeId, Perm::ManageCourses)) return true;
    // The cheap tests on the loaded row come first, so the query below runs just for private plans
    // made by someone else. An absent created_by equals no actor id.
    if (!boolOf(plan, "prive") || optInt(plan, "created_by") == actor.id) return true;
    return db
        .one(QStringLiteral("SELECT id FROM plan_assignments WHERE plan_id = ? AND user_id = ?"),
             {intOf(plan, "id"), actor.id})
        .has_value();
}

// A plan that has a coach is closed to its creator unless he manages courses. Example: member 7
// edits a plan with created_by 7 and no coach_id; once staff set coach_id to 4, he can still read
// it but gets a 403 on changes.
bool canWritePlan(Access &access, const Row &plan)
{
    const qint64 societeId = intOf(plan, "societe_id");
    if (access.can(societeId, Perm::ManageCourses)) return true;
    // Members edit the plans they made for themselves.
    return access.memberOf(societeId) && optInt(plan, "created_by") == access.actor().id &&
           !optInt(plan, "coach_id");
}

// Turns a refused read into the same 404 as a missing row. Callers that pass this point may assume
// the plan exists and is visible.
Row loadReadable(Database &db, Access &access, qint64 id)
{
    const Row row = requireRow(db, plansTable(), id, kPlansNotFound);
    if (!canReadPlan(db, access, row)) notFound(kPlansNotFound);
    return row;
}

// The body of a new or changed plan, for one of the caller's companies. Only staff
// choose its coach.
Values readPlan(Database &db, Access &access, Request &req, BodyMode mode)
{
    // Perm::Read is enough here because members may write plans of their own; whether an existing
    // plan may be changed is checked by the caller, through loadWritablePlan.
    Values values = readCompanyValues(db, access, plansTable(), req.jsonObject(), mode, Perm::Read);
    const qint64 societeId = values.get("societeId").toLongLong();
    // A coach sent by a member is dropped rather than refused. This must precede the coach check
    // below, otherwise a member could be rejected for a value that is going to be ignored, and a
    // coach left in place would take the plan out of his quota.
    if (!access.can(societeId, Perm::ManageCourses)) values.set(plansTable(), "coachId", QVariant());
    if (const auto id = values.id("coachId"))
        requireUserInCompany(db, *id, societeId, QStringLiteral("Coach inconnu dans cette société"));
    // Room and course type are checked against the company in the body, not the one stored. Moving
    // a plan from company 2 to company 5 is therefore refused while it still names a room of
    // company 2.
    if (const auto id = values.id("salleId"))
        requireSameCompany(db, "salles", *id, societeId, QStringLiteral("Salle inconnue dans cette société"));
    if (const auto id = values.id("typeCoursId"))
        requireSameCompany(db, "typecours", *id, societeId,
                           QStringLiteral("Type de cours inconnu dans cette société"));
    return values;
}

// Members may create as many plans of their own as they bought (0: no limit). Runs in
// the transaction that creates the plan, with the member's row locked, so that two
// creations at once are counted one after the other.
void checkMemberQuota(Database &db, const Actor &actor)
{
    const auto user =
        db.one(QStringLiteral("SELECT nombre_plan_achete FROM users WHERE id = ?%1").arg(db.forUpdate()),
               {actor.id});
    const qint64 quota = user ? intOf(*user, "nombre_plan_achete") : 0;
    if (quota <= 0) return;
    // Plans with a coach are left out of the count. With a quota of 3, a member who has 2
    // coachless plans may create one more; with 3 he gets a 403, since 3 >= 3.
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM plans WHERE created_by = ? AND coach_id IS NULL"),
                     {actor.id}) >= quota)
        forbidden(QStringLiteral("Quota de parcours atteint"));
}

Json assignmentJson(const Row &row)
{
    return rowToJson(assignmentsTable(), row);
}

// The plans a member bought are the distinct plans that someone else (his coach, an
// administrator) assigned to him; scheduling a plan for himself buys nothing. Counted
// again, in the transaction of each change, for the users matching `users`, leaving out
// the assignment or the plan about to be deleted.
void recountBoughtPlans(Database &db, const QString &users, const QVariantList &binds,
                        qint64 leavingAssignment = 0, qint64 leavingPlan = 0)
{
    // The bind order follows the placeholders: the two excluded ids, then those of the caller's
    // condition. The default 0 excludes nothing as long as ids start at 1. Example: a user has
    // plan 4 twice from his coach, plan 5 once from an administrator and plan 6 from himself,
    // which gives 2. A null assigned_by counts as someone else's, and needs its own test because
    // NULL <> user_id is not true in SQL.
    db.run(QStringLiteral("UPDATE users SET nombre_plan_achete = (SELECT COUNT(DISTINCT a.plan_id) FROM "
                          "plan_assignments a WHERE a.user_id = users.id AND (a.assigned_by IS NULL OR "
                          "a.assigned_by <> a.user_id) AND a.id <> ? AND a.plan_id <> ?) WHERE %1")
               .arg(users),
           QVariantList{leavingAssignment, leavingPlan} + binds);
}

// A plan the caller reads (404 otherwise) and may change (403).
Row loadWritablePlan(Database &db, Access &access, qint64 id)
{
    // Reading is checked before writing, so a 403 is given just to callers who are allowed to know
    // that the plan exists.
    const Row row = loadReadable(db, access, id);
    if (!canWritePlan(access, row)) forbidden();
    return row;
}

// ---- plans ----

Response listPlans(Database &db, Request &req)
{
    const TableDef &T = plansTable();
    Access access(db, req.user());
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    // Naming a company the caller does not belong to is an explicit 403, not an empty list.
    if (societeId && !access.memberOf(*societeId)) forbidden();
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    addFilter(where, binds, QStringLiteral("societe_id"), societeId ? QVariant(*societeId) : QVariant());
    Json out = Json::array();
    // The SQL narrows by company, but privacy depends on creator and assignments, so each row
    // still goes through canReadPlan. Private plans the caller may not see are skipped silently.
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM plans%2 ORDER BY nom, id")
                                     .arg(T.selectList(), whereClause(where)),
                                 binds))
        if (canReadPlan(db, access, row)) out.push_back(rowToJson(T, row));
    return ok(out);
}

Response getPlan(Database &db, Request &req)
{
    Access access(db, req.user());
    return ok(rowToJson(plansTable(), loadReadable(db, access, req.param(0))));
}

Response createPlan(Database &db, Request &req)
{
    const TableDef &T = plansTable();
    Access access(db, req.user());
    Values values = readPlan(db, access, req, BodyMode::Create);
    // Staff status is judged in the company the plan is created for, since a person may manage one
    // company and be a plain member of another. The quota check is passed as a callback so that it
    // runs with the insert.
    const bool staff = access.can(values.get("societeId").toLongLong(), Perm::ManageCourses);
    values.set(T, "createdBy", req.user().id);
    return createRecorded(req, db, T, values, {}, [&db, &req, staff] {
        if (!staff) checkMemberQuota(db, req.user());
    });
}

Response updatePlan(Database &db, Request &req)
{
    const TableDef &T = plansTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Rights are checked on the stored row before the body is read, so what the caller sends
    // cannot influence whether he may edit this plan.
    const Row row = loadWritablePlan(db, access, id);
    Values values = readPlan(db, access, req, BodyMode::Replace);
    const Json before = rowToJson(T, row);
    // The plan's lines follow it to its company.
    return updateRecorded(req, db, T, id, before, values, {}, [&db, &values, id] {
        // listPlanLines filters on the societe_id stored in the lines. Without this update, a plan
        // moved to another company would leave its lines listed under the old one.
        db.run(QStringLiteral("UPDATE plan_exercices SET societe_id = ? WHERE plan_id = ?"),
               {values.get("societeId"), id});
    });
}

Response deletePlan(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadWritablePlan(db, access, id);
    // The recount finds its users through the plan's assignments, so those rows must still exist
    // when it runs; passing the plan id as leavingPlan keeps them out of the totals. Example: a
    // user with bought plans 4 and 5 drops to 1 when plan 4 is deleted.
    return deleteRecorded(req, db, plansTable(), id, [&db, id] {
        recountBoughtPlans(db,
                           QStringLiteral("id IN (SELECT user_id FROM plan_assignments WHERE plan_id = ?)"),
                           {id}, 0, id);
    });
}

Response duplicatePlan(Database &db, Request &req)
{
    const TableDef &T = plansTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    const qint64 sourceId = req.param(0);
    const Row row = loadReadable(db, access, sourceId);
    const qint64 societeId = intOf(row, "societe_id");
    const bool staff = access.can(societeId, Perm::ManageCourses);
    // Someone outside the company can read a plan through an assignment, but that does not let him
    // copy it into the company.
    if (!staff && !access.memberOf(societeId)) forbidden();
    Transaction tx(db);
    // Has to come after the transaction opens and before the insert: the row lock taken by the
    // check is what makes a second creation wait, and the new copy must not count against itself.
    if (!staff) checkMemberQuota(db, actor);
    // A member's copy becomes his own private plan, without a coach.
    const qint64 id = db.insert(
        QStringLiteral(
            "INSERT INTO plans (nom, niveau, societe_id, coach_id, salle_id, max_participants, prive, "
            "typecours_id, created_by) SELECT nom || ?, niveau, societe_id, %1, salle_id, "
            "max_participants, %2, "
            "typecours_id, ? FROM plans WHERE id = ? RETURNING id")
            .arg(staff ? QStringLiteral("coach_id") : QStringLiteral("NULL"),
                 staff ? QStringLiteral("prive") : QStringLiteral("1")),
        {QStringLiteral(" (copie)"), actor.id, sourceId});
    // Lines are copied in ordre, id order, the order used for listing, so that lines sharing the
    // same ordre can keep their relative place under their new ids. Assignments are not copied.
    db.run(QStringLiteral(
               "INSERT INTO plan_exercices (societe_id, plan_id, ordre, exercice_id, titre, description, "
               "duree_minutes, pause_minutes, repetitions, series, video_url) SELECT societe_id, ?, ordre, "
               "exercice_id, titre, description, duree_minutes, pause_minutes, repetitions, series, "
               "video_url "
               "FROM plan_exercices WHERE plan_id = ? ORDER BY ordre, id"),
           {id, sourceId});
    // Read back within the transaction, where the row just inserted is visible, so the result of
    // findRow can be dereferenced directly.
    const Json out = rowToJson(T, *findRow(db, T, id));
    tx.commit();
    // Noted after the commit, so a copy that failed leaves no audit entry.
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id,
              Json{{"duplicateOf", Json{{"from", nullptr}, {"to", sourceId}}}});
    return created(out);
}

// ---- plan lines ----

// A line of a plan the caller reads (404 otherwise) and may change (403), with its plan.
std::pair<Row, Row> loadWritableLine(Database &db, Access &access, qint64 id)
{
    // A missing line, a line without a plan and a line of an unreadable plan all give the same 404
    // about the line, never mentioning the plan.
    const Row row = requireRow(db, planLinesTable(), id, kLineNotFound);
    const auto plan = findRow(db, plansTable(), intOf(row, "plan_id"));
    if (!plan || !canReadPlan(db, access, *plan)) notFound(kLineNotFound);
    if (!canWritePlan(access, *plan)) forbidden();
    return {row, *plan};
}

Response listPlanLines(Database &db, Request &req)
{
    const TableDef &L = planLinesTable();
    Access access(db, req.user());
    const auto planId = req.queryId(QStringLiteral("planId"));
    Json out = Json::array();
    if (planId) {
        // One check on the plan covers all its lines, and an unreadable plan gives a 404 here.
        // Without planId, the branch below skips lines of unreadable plans instead.
        loadReadable(db, access, *planId);
        for (const Row &row :
             db.all(QStringLiteral("SELECT %1 FROM plan_exercices WHERE plan_id = ? ORDER BY ordre, id")
                        .arg(L.selectList()),
                    {*planId}))
            out.push_back(rowToJson(L, row));
        return ok(out);
    }
    QVariantList binds;
    const QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM plan_exercices%2 ORDER BY plan_id, ordre, id")
                                     .arg(L.selectList(), whereClause(where)),
                                 binds)) {
        // The company filter alone would let through lines of private plans, so the parent plan is
        // loaded and checked for each line.
        const auto plan = findRow(db, plansTable(), intOf(row, "plan_id"));
        if (plan && canReadPlan(db, access, *plan)) out.push_back(rowToJson(L, row));
    }
    return ok(out);
}

Response reorderPlanLines(Database &db, Request &req)
{
    Access access(db, req.user());
    const Json body = req.jsonObject();
    if (!has(body, "items") || !body.at("items").is_array())
        badRequest(QStringLiteral("Champ « items » : liste de {id, ordre} attendue"));
    if (body.at("items").size() > 1000) badRequest(QStringLiteral("Champ « items » : 1000 lignes au plus"));
    std::vector<std::pair<qint64, qint64>> items;
    // The whole list is parsed before the transaction opens, so a malformed item is refused before
    // any line is touched.
    for (const Json &item : body.at("items")) {
        if (!item.is_object()) badRequest(QStringLiteral("Champ « items » : objets {id, ordre} attendus"));
        items.emplace_back(intField(item, "id"), intField(item, "ordre"));
    }
    Transaction tx(db);
    int updated = 0;
    // Items may belong to different plans, so rights are checked line by line. A refusal leaves
    // before the commit, so a list is applied entirely or not at all. Items are applied in list
    // order: if id 5 appears with ordre 1 and then 2, it ends at 2.
    for (const auto &[id, ordre] : items) {
        const auto line = db.one(QStringLiteral("SELECT plan_id FROM plan_exercices WHERE id = ?"), {id});
        if (!line) notFound(kLineNotFound);
        const auto plan = findRow(db, plansTable(), intOf(*line, "plan_id"));
        if (!plan || !canReadPlan(db, access, *plan)) notFound(kLineNotFound);
        if (!canWritePlan(access, *plan)) forbidden();
        updated += db.change(QStringLiteral("UPDATE plan_exercices SET ordre = ? WHERE id = ?"), {ordre, id});
    }
    tx.commit();
    Json ids = Json::array();
    for (const auto &item : items)
        ids.push_back(Json{{"id", item.first}, {"ordre", item.second}});
    // One audit note covers the whole request, hence no single entity id; the new positions are
    // listed in the change itself.
    req.audit = AuditNote{QStringLiteral("UPDATE"), QStringLiteral("plan_exercice"), std::nullopt,
                          Json{{"ordre", Json{{"from", nullptr}, {"to", ids}}}}};
    return ok(Json{{"updated", updated}});
}

Response createPlanLine(Database &db, Request &req)
{
    const TableDef &L = planLinesTable();
    Access access(db, req.user());
    Values values = readValues(L, req.jsonObject(), BodyMode::Create);
    const auto plan = findRow(db, plansTable(), values.get("planId").toLongLong());
    // The plan id comes from the body here, not from the path, so an unknown or unreadable plan is
    // a bad request rather than a 404.
    if (!plan || !canReadPlan(db, access, *plan)) badRequest(QStringLiteral("Plan inconnu"));
    if (!canWritePlan(access, *plan)) forbidden();
    // Overwrites any company sent by the caller, keeping the line in the company of its plan; the
    // exercise is then checked against that same company.
    values.set(L, "societeId", intOf(*plan, "societe_id"));
    checkExerciseLine(db, values, intOf(*plan, "societe_id"));
    return createRecorded(req, db, L, values);
}

Response updatePlanLine(Database &db, Request &req)
{
    const TableDef &L = planLinesTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const auto [row, plan] = loadWritableLine(db, access, id);
    Values values = readValues(L, req.jsonObject(), BodyMode::Replace);
    // Write access was verified on the current plan alone. Refusing another planId keeps a line
    // from being moved into a plan the caller may not edit.
    if (values.get("planId").toLongLong() != intOf(plan, "id"))
        badRequest(QStringLiteral("Champ « planId » : une ligne ne change pas de plan"));
    values.set(L, "societeId", intOf(plan, "societe_id"));
    checkExerciseLine(db, values, intOf(plan, "societe_id"));
    const Json before = rowToJson(L, row);
    return updateRecorded(req, db, L, id, before, values);
}

Response deletePlanLine(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadWritableLine(db, access, id);
    return deleteRecorded(req, db, planLinesTable(), id);
}

// ---- assignments ----

// An assignment seen by staff of its plan's company and by the member it belongs to;
// to anyone else it does not exist.
struct Assignment
{
    // The stored row as it was before any change; update takes its audit "before" state from it.
    Row row;
    // True when the caller manages courses in the plan's company. When false, loadAssignment
    // guarantees that the assignment belongs to the caller.
    bool staff = false;
};

Assignment loadAssignment(Database &db, Access &access, qint64 id)
{
    Assignment a{requireRow(db, assignmentsTable(), id, kAssignmentNotFound), false};
    const auto plan = findRow(db, plansTable(), intOf(a.row, "plan_id"));
    // If the plan row cannot be found there is no company to hold rights in, so just the assigned
    // user gets through.
    a.staff = plan && access.can(intOf(*plan, "societe_id"), Perm::ManageCourses);
    const bool mine = intOf(a.row, "user_id") == access.actor().id;
    if (!a.staff && !mine) notFound(kAssignmentNotFound);
    return a;
}

// What a member planned himself, as opposed to what his coach planned for him.
bool plannedBySelf(const Assignment &a, const Actor &actor)
{
    // A null assigned_by matches nobody, so the assignment is treated as made by someone else, in
    // line with recountBoughtPlans. Non-staff callers own the assignment, so matching the actor
    // means they planned it for themselves.
    return optInt(a.row, "assigned_by") == actor.id;
}

Response listAssignments(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const auto userId = req.queryId(QStringLiteral("userId"));
    const auto planId = req.queryId(QStringLiteral("planId"));
    const Page page = readPage(req);
    // His own assignments, and those of the plans of the companies where he manages
    // the training content.
    QString where;
    QVariantList binds;
    // Super users start with an empty condition and see all assignments. For user 7 managing
    // companies 3 and 8, the condition is (a.user_id = ? OR p.societe_id IN (?,?)) with binds 7,
    // 3, 8. The parentheses keep the OR from absorbing the filters added after it.
    if (!access.isSuper()) {
        binds << actor.id;
        QStringList managed;
        for (const qint64 societeId : access.companies())
            if (access.can(societeId, Perm::ManageCourses)) {
                managed << QStringLiteral("?");
                binds << societeId;
            }
        where = managed.isEmpty()
                    ? QStringLiteral("a.user_id = ?")
                    : QStringLiteral("(a.user_id = ? OR p.societe_id IN (%1))").arg(managed.join(u','));
    }
    addFilter(where, binds, QStringLiteral("a.user_id"), userId ? QVariant(*userId) : QVariant());
    addFilter(where, binds, QStringLiteral("a.plan_id"), planId ? QVariant(*planId) : QVariant());
    // The paging text closes the query, so it is built last, once the filter values are already in
    // binds.
    const QString sql =
        QStringLiteral("SELECT %1 FROM plan_assignments a JOIN plans p ON p.id = a.plan_id%2 ORDER BY a.id")
            .arg(assignmentsTable().selectList(QStringLiteral("a")), whereClause(where)) +
        page.sql(binds);
    Json out = Json::array();
    for (const Row &row : db.all(sql, binds))
        out.push_back(assignmentJson(row));
    return ok(out);
}

Response createAssignment(Database &db, Request &req)
{
    const TableDef &A = assignmentsTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    Values values = readValues(A, req.jsonObject(), BodyMode::Create);
    const auto plan = findRow(db, plansTable(), values.get("planId").toLongLong());
    if (!plan || !canReadPlan(db, access, *plan)) badRequest(QStringLiteral("Plan inconnu"));
    const qint64 userId = values.get("userId").toLongLong();
    const qint64 societeId = intOf(*plan, "societe_id");
    // Staff may assign the plan to users of its company; anyone else may schedule it for himself
    // alone. That includes a person outside the company who reads the plan through an earlier
    // assignment.
    if (access.can(societeId, Perm::ManageCourses)) {
        requireUserInCompany(db, userId, societeId, QStringLiteral("Membre inconnu dans cette société"));
    } else if (userId != actor.id) {
        forbidden();
    }
    // Taken from the caller, because it later decides both who may edit the assignment and whether
    // the plan counts as bought. When user 7 schedules for himself, assigned_by equals user_id and
    // his quota does not move.
    values.set(A, "assignedBy", actor.id);
    values.set(A, "createdAt", nowLocalIso());
    // The outer transaction ties the insert to the recount, which needs the new row in place to
    // include it.
    Transaction tx(db);
    const Response out = createRecorded(req, db, A, values, assignmentJson);
    recountBoughtPlans(db, QStringLiteral("id = ?"), {userId});
    tx.commit();
    return out;
}

Response updateAssignment(Database &db, Request &req)
{
    const TableDef &A = assignmentsTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Assignment a = loadAssignment(db, access, id);
    // A member sees what his coach planned but cannot alter it; he may change just the entries he
    // scheduled himself.
    if (!a.staff && !plannedBySelf(a, req.user()))
        forbidden(
            QStringLiteral("Impossible de modifier un parcours assigné par un coach ou un administrateur"));
    const Values values = readChanges(A, req.jsonObject(), a.row);
    // Read access is tested when the plan really changes; sending back the current planId passes
    // without a new lookup.
    if (values.has("planId") && values.get("planId").toLongLong() != intOf(a.row, "plan_id")) {
        const auto other = findRow(db, plansTable(), values.get("planId").toLongLong());
        if (!other || !canReadPlan(db, access, *other)) badRequest(QStringLiteral("Plan inconnu"));
    }
    const Json before = assignmentJson(a.row);
    const qint64 userId = intOf(a.row, "user_id");
    // Pointing the assignment at another plan can change the number of distinct plans. Example:
    // with coach assignments on plans 4 and 5, moving the second to plan 4 brings the count from 2
    // to 1.
    return updateRecorded(req, db, A, id, before, values, assignmentJson,
                          [&db, userId] { recountBoughtPlans(db, QStringLiteral("id = ?"), {userId}); });
}

Response deleteAssignment(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Assignment a = loadAssignment(db, access, id);
    if (!a.staff && !plannedBySelf(a, req.user())) forbidden();
    const qint64 userId = intOf(a.row, "user_id");
    // The assignment's id is passed as leavingAssignment so that it is not counted. If the coach
    // assigned the same plan twice, deleting one of the two leaves the total unchanged, because
    // plans are counted once each.
    return deleteRecorded(req, db, assignmentsTable(), id, [&db, userId, id] {
        recountBoughtPlans(db, QStringLiteral("id = ?"), {userId}, id);
    });
}

} // namespace

void registerPlansRoutes(Router &router, App &app)
{
    // Handlers read {id} by position, as req.param(0), so a placeholder added earlier in a path
    // would shift what they receive.
    addRoutes(router, app.db,
              {
                  {"GET", "/plans", listPlans},
                  {"GET", "/plans/{id}", getPlan},
                  {"POST", "/plans", createPlan},
                  {"PUT", "/plans/{id}", updatePlan},
                  {"DELETE", "/plans/{id}", deletePlan},
                  {"POST", "/plans/{id}/duplicate", duplicatePlan},
                  {"GET", "/plansexercices", listPlanLines},
                  {"POST", "/plansexercices/reorder", reorderPlanLines},
                  {"POST", "/plansexercices", createPlanLine},
                  {"PUT", "/plansexercices/{id}", updatePlanLine},
                  {"DELETE", "/plansexercices/{id}", deletePlanLine},
                  {"GET", "/plan-assignments", listAssignments},
                  {"POST", "/plan-assignments", createAssignment},
                  {"PUT", "/plan-assignments/{id}", updateAssignment},
                  {"DELETE", "/plan-assignments/{id}", deleteAssignment},
              });
}

} // namespace kelumo::server

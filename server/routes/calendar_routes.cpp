#include "core/json_writer.h"
#include "routes/route_table.h"
#include "routes/routes.h"

namespace kelumo::server {

namespace {

// The dated courses the user takes part in (or asked to) and those he teaches, as
// two parts that each follow an index (his registrations; the courses of a coach):
// one condition "registered or coaching" would read every course of every company.
void writeCourses(Database &db, const Actor &actor, JsonWriter &out)
{
    static const QString columns = QStringLiteral(
        "c.id, c.nom, c.date_cours, c.heure_debut, c.heure_fin, c.salle_id, c.coach_id, c.societe_id, "
        "c.canceled, p.status");
    for (const Row &c :
         db.all(QStringLiteral("SELECT * FROM (SELECT %1 FROM cours_participants p JOIN cours c ON c.id = "
                               "p.cours_id WHERE p.client_id = ? AND (p.status IS NULL OR p.status IN "
                               "('approved', 'pending')) AND c.date_cours IS NOT NULL AND (c.coach_id IS "
                               "NULL OR c.coach_id <> ?) "
                               "UNION ALL SELECT %1 FROM cours c LEFT JOIN cours_participants p ON "
                               "p.cours_id = c.id AND p.client_id = ? WHERE c.coach_id = ? AND c.date_cours "
                               "IS NOT NULL) agenda ORDER BY date_cours, heure_debut, id")
                    .arg(columns),
                {actor.id, actor.id, actor.id, actor.id})) {
        out.beginObject();
        out.key("type").value("cours");
        out.key("id").value(intOf(c, "id"));
        out.key("title").value(textOf(c, "nom"));
        out.key("date").value(textOf(c, "date_cours"));
        if (!c.isNull("heure_debut")) out.key("start").value(textOf(c, "heure_debut"));
        if (!c.isNull("heure_fin")) out.key("end").value(textOf(c, "heure_fin"));
        out.key("coursId").value(intOf(c, "id"));
        out.key("societeId").value(intOf(c, "societe_id"));
        if (const auto s = optInt(c, "salle_id")) out.key("salleId").value(*s);
        if (const auto s = optInt(c, "coach_id")) out.key("coachId").value(*s);
        out.key("status").value(c.isNull("status") ? QStringLiteral("approved") : textOf(c, "status"));
        out.key("canceled").value(boolOf(c, "canceled"));
        out.endObject();
    }
}

// The plans scheduled for the user.
void writePlans(Database &db, const Actor &actor, JsonWriter &out)
{
    for (const Row &a :
         db.all(QStringLiteral(
                    "SELECT a.id, a.plan_id, a.assigned_by, a.date_plan_user, a.heure_debut, a.heure_fin, "
                    "a.notes, "
                    "p.nom FROM plan_assignments a JOIN plans p ON p.id = a.plan_id WHERE a.user_id = ? AND "
                    "a.date_plan_user IS NOT NULL ORDER BY a.date_plan_user, a.heure_debut, a.id"),
                {actor.id})) {
        out.beginObject();
        out.key("type").value("plan");
        out.key("id").value(intOf(a, "id"));
        out.key("title").value(textOf(a, "nom"));
        out.key("date").value(textOf(a, "date_plan_user"));
        out.key("datePlanUser").value(textOf(a, "date_plan_user"));
        if (!a.isNull("heure_debut")) {
            out.key("start").value(textOf(a, "heure_debut"));
            out.key("heureDebut").value(textOf(a, "heure_debut"));
        }
        if (!a.isNull("heure_fin")) {
            out.key("end").value(textOf(a, "heure_fin"));
            out.key("heureFin").value(textOf(a, "heure_fin"));
        }
        out.key("planId").value(intOf(a, "plan_id"));
        if (const auto by = optInt(a, "assigned_by")) out.key("assignedBy").value(*by);
        if (!a.isNull("notes")) out.key("notes").value(textOf(a, "notes"));
        out.endObject();
    }
}

// The signed-in user's agenda: the courses he takes part in (or teaches) and the plans
// scheduled for him.
Response myCalendar(Database &db, Request &req)
{
    JsonWriter out;
    out.beginArray();
    writeCourses(db, req.user(), out);
    writePlans(db, req.user(), out);
    out.endArray();
    return okJson(out);
}

} // namespace

void registerCalendarRoutes(Router &router, App &app)
{
    // Not filtered by company: the courses of any company where the user takes part or
    // teaches, and his own registrations (their status) and plans.
    const RouteOptions agenda{.reads = alwaysReads({{"cours", ReadScope::Everywhere},
                                                    {"cours_participants.places", ReadScope::Self},
                                                    {"plan_assignments", ReadScope::Self},
                                                    {"plans", ReadScope::Everywhere}})};
    addRoutes(router, app.db, {{"GET", "/calendar/mine", myCalendar, agenda}});
}

} // namespace kelumo::server

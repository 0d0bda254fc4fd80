#include "routes/routes.h"

namespace kelumo::server {

// The signed-in user's agenda: the courses he takes part in (or teaches) and the plans
// scheduled for him.
void registerCalendarRoutes(Router &router, App &app)
{
    Database &db = app.db;

    router.add("GET", QStringLiteral("/calendar/mine"), [&db](Request &req) {
        const Actor &actor = req.user();
        Json out = Json::array();
        for (const Row &c : db.all(
                 QStringLiteral(
                     "SELECT c.id, c.nom, c.date_cours, c.heure_debut, c.heure_fin, c.salle_id, c.coach_id, "
                     "c.societe_id, c.canceled, p.status FROM cours c LEFT JOIN cours_participants p ON "
                     "p.cours_id = c.id AND p.client_id = ? WHERE c.date_cours IS NOT NULL AND ((p.id IS NOT "
                     "NULL "
                     "AND (p.status IS NULL OR p.status IN ('approved', 'pending'))) OR c.coach_id = ?) "
                     "ORDER BY c.date_cours, c.heure_debut, c.id"),
                 {actor.id, actor.id})) {
            Json e = Json::object();
            e["type"] = "cours";
            e["id"] = intOf(c, "id");
            e["title"] = utf8(textOf(c, "nom"));
            e["date"] = utf8(textOf(c, "date_cours"));
            if (!c.value(QStringLiteral("heure_debut")).isNull()) e["start"] = utf8(textOf(c, "heure_debut"));
            if (!c.value(QStringLiteral("heure_fin")).isNull()) e["end"] = utf8(textOf(c, "heure_fin"));
            e["coursId"] = intOf(c, "id");
            e["societeId"] = intOf(c, "societe_id");
            if (const auto s = optInt(c, "salle_id")) e["salleId"] = *s;
            if (const auto s = optInt(c, "coach_id")) e["coachId"] = *s;
            e["status"] = c.value(QStringLiteral("status")).isNull() ? "approved" : utf8(textOf(c, "status"));
            e["canceled"] = boolOf(c, "canceled");
            out.push_back(e);
        }
        for (const Row &a : db.all(
                 QStringLiteral(
                     "SELECT a.id, a.plan_id, a.assigned_by, a.date_plan_user, a.heure_debut, a.heure_fin, "
                     "a.notes, "
                     "p.nom FROM plan_assignments a JOIN plans p ON p.id = a.plan_id WHERE a.user_id = ? AND "
                     "a.date_plan_user IS NOT NULL ORDER BY a.date_plan_user, a.heure_debut, a.id"),
                 {actor.id})) {
            Json e = Json::object();
            e["type"] = "plan";
            e["id"] = intOf(a, "id");
            e["title"] = utf8(textOf(a, "nom"));
            e["date"] = utf8(textOf(a, "date_plan_user"));
            e["datePlanUser"] = utf8(textOf(a, "date_plan_user"));
            if (!a.value(QStringLiteral("heure_debut")).isNull()) {
                e["start"] = utf8(textOf(a, "heure_debut"));
                e["heureDebut"] = utf8(textOf(a, "heure_debut"));
            }
            if (!a.value(QStringLiteral("heure_fin")).isNull()) {
                e["end"] = utf8(textOf(a, "heure_fin"));
                e["heureFin"] = utf8(textOf(a, "heure_fin"));
            }
            e["planId"] = intOf(a, "plan_id");
            if (const auto by = optInt(a, "assigned_by")) e["assignedBy"] = *by;
            if (!a.value(QStringLiteral("notes")).isNull()) e["notes"] = utf8(textOf(a, "notes"));
            out.push_back(e);
        }
        return ok(out);
    });
}

} // namespace kelumo::server

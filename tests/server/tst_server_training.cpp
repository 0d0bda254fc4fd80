// Exercise catalogue, plans with their lines and assignments, course programmes and the
// member's calendar.
#include "server_test_support.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Each slot works through the HTTP routes of one shared server, and goes to the database directly
// only for states it sets up itself. Slots run in declaration order and leave plans, assignments
// and participations behind, so later ones must allow for them. Most follow one pattern: create
// with coachA, check what members and other companies may see, then try the refusals.
class TestServerTraining : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Gives the id of a record just created, or 0 when the status isn't 201. The QCOMPARE macros
    // can't be used here because they return without a value, so the status and body are logged
    // and the caller checks for 0 with QVERIFY.
    qint64 created(const Reply &r)
    {
        if (r.status != 201) qWarning() << r.status << r.body;
        return r.status == 201 ? r.json.at("id").get<qint64>() : 0;
    }

private Q_SLOTS:
    // A text returned by start() is the reason to skip, and skipping here keeps the other slots
    // from running without a server.
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // Covers categories first, then an exercise that uses one, since the exercise needs the
    // category's id. Both are deleted at the end, the exercise before its category.
    void exercisesWithCategories()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        const qint64 cardio = created(
            srv.post(QStringLiteral("/exercice-categories"), coach,
                     obj({{"societeId", srv.fx().societeA}, {"nom", "Cardio"}, {"couleur", "#FFE53935"}})));
        QVERIFY(cardio);
        // Differs from "Cardio" only in its capital, and is still a duplicate: names are compared
        // without regard to case within the company.
        Reply r = srv.post(QStringLiteral("/exercice-categories"), coach,
                           obj({{"societeId", srv.fx().societeA}, {"nom", "cardio"}}));
        QCOMPARE(r.status, 409);
        QCOMPARE(JSTR(r.json.at("error")), QStringLiteral("Une catégorie porte déjà ce nom"));
        // Belongs to company B and is made by B's administrator; it serves below as a category the
        // exercise of A may not use.
        const qint64 otherCategory =
            created(srv.post(QStringLiteral("/exercice-categories"), srv.token(QStringLiteral("adminB")),
                             obj({{"societeId", srv.fx().societeB}, {"nom", "Force"}})));

        // Sends ids for the room and the category; the reply must give them back as nested records
        // with their names. Half a minute checks that the duration isn't cut to a whole number.
        r = srv.post(QStringLiteral("/exercices"), coach,
                     obj({{"titre", "Burpees"},
                          {"societeId", srv.fx().societeA},
                          {"dureeMinutes", 0.5},
                          {"repetitions", 10},
                          {"salleId", srv.fx().salleA},
                          {"categoryIds", Json::array({cardio})},
                          {"videoUrl", "https://v.example/b"}}));
        QCOMPARE(r.status, 201);
        const qint64 id = r.json.at("id").get<qint64>();
        QCOMPARE(r.json.at("dureeMinutes").get<double>(), 0.5);
        QCOMPARE(JSTR(r.json.at("categories").at(0).at("nom")), QStringLiteral("Cardio"));
        // The reply carries the categories twice, as full records and as a plain list of ids, and
        // the two must agree.
        QVERIFY(r.json.at("categoryIds") == Json::array({cardio}));
        QCOMPARE(JSTR(r.json.at("salle").at("nom")), QStringLiteral("Salle A"));
        // The request names no author: the server takes him from the token.
        QCOMPARE(r.json.at("userId").get<qint64>(), srv.fx().coachA);

        // A category of another company makes the whole update fail with 400.
        r = srv.put(QStringLiteral("/exercices/%1").arg(id), coach,
                    obj({{"titre", "Burpees"},
                         {"societeId", srv.fx().societeA},
                         {"categoryIds", Json::array({otherCategory})}}));
        QCOMPARE(r.status, 400);
        // An empty array is an explicit request to unlink the categories. The duration, left out
        // of this record, is cleared as well, so its key must be gone from the reply.
        r = srv.put(QStringLiteral("/exercices/%1").arg(id), coach,
                    obj({{"titre", "Burpees lents"},
                         {"societeId", srv.fx().societeA},
                         {"categoryIds", Json::array()}}));
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.at("categories").empty());
        QVERIFY(!r.json.contains("dureeMinutes"));

        // A member may read the company's exercises, and finds exactly one: neither update added a
        // second.
        QCOMPARE(srv.get(QStringLiteral("/exercices/societe/%1").arg(srv.fx().societeA),
                         srv.token(QStringLiteral("clientA")))
                     .json.size(),
                 size_t(1));
        // An administrator has no rights outside his own company, so B's gets 403 on the list of
        // A.
        QCOMPARE(srv.get(QStringLiteral("/exercices?societeId=%1").arg(srv.fx().societeA),
                         srv.token(QStringLiteral("adminB")))
                     .status,
                 403);
        // A null clears the colour, and a cleared value is left out of the reply instead of being
        // sent as null.
        r = srv.put(QStringLiteral("/exercice-categories/%1").arg(cardio), coach,
                    obj({{"nom", "Cardio+"}, {"description", nullptr}, {"couleur", nullptr}}));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json.contains("couleur"));
        // The list needs to know which company is meant: without societeId the answer is 400, not
        // the categories of all companies.
        QCOMPARE(srv.get(QStringLiteral("/exercice-categories"), coach).status, 400);
        QCOMPARE(srv.del(QStringLiteral("/exercices/%1").arg(id), coach).status, 204);
        // Deleting a second time shows that the first one took effect, and checks the message for
        // an unknown id.
        QCOMPARE(srv.del(QStringLiteral("/exercices/%1").arg(id), coach).message(),
                 QStringLiteral("Exercice non trouvé"));
        QCOMPARE(srv.del(QStringLiteral("/exercice-categories/%1").arg(cardio), coach).status, 204);
        QCOMPARE(srv.del(QStringLiteral("/exercice-categories/%1").arg(cardio), coach).message(),
                 QStringLiteral("Catégorie introuvable"));
    }

    // Builds a plan with three lines, reorders them, copies the plan and deletes the copy. The ids
    // in lines[] stay fixed while the ordre values move, so position and identity can be checked
    // apart.
    void plansLinesReorderAndDuplicate()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        const qint64 plan = created(srv.post(QStringLiteral("/plans"), coach,
                                             obj({{"nom", "Circuit"},
                                                  {"niveau", 2},
                                                  {"societeId", srv.fx().societeA},
                                                  {"coachId", srv.fx().coachA},
                                                  {"prive", false}})));
        QVERIFY(plan);
        qint64 lines[3];
        for (int i = 0; i < 3; ++i)
            lines[i] = created(srv.post(QStringLiteral("/plansexercices"), coach,
                                        obj({{"planId", plan},
                                             {"ordre", i},
                                             {"titre", "Étape " + std::to_string(i)},
                                             {"dureeMinutes", 7.5}})));
        Reply r = srv.post(QStringLiteral("/plansexercices/reorder"), coach,
                           obj({{"items", Json::array({obj({{"id", lines[2]}, {"ordre", 0}}),
                                                       obj({{"id", lines[0]}, {"ordre", 1}}),
                                                       obj({{"id", lines[1]}, {"ordre", 2}})})}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at("updated").get<int>(), 3);
        r = srv.get(QStringLiteral("/plansexercices?planId=%1").arg(plan), coach);
        QCOMPARE(r.json.size(), size_t(3));
        QCOMPARE(r.json.at(0).at("id").get<qint64>(), lines[2]);
        // The lines were posted without a societeId, yet the reply has the plan's company.
        QCOMPARE(r.json.at(0).at("societeId").get<qint64>(), srv.fx().societeA);

        // One unknown line refuses the whole reorder.
        r = srv.post(QStringLiteral("/plansexercices/reorder"), coach,
                     obj({{"items", Json::array({obj({{"id", lines[0]}, {"ordre", 9}}),
                                                 obj({{"id", 999999}, {"ordre", 0}})})}}));
        QCOMPARE(r.status, 404);
        // lines[0] was second with ordre 1 and must still be. Had its 9 been saved before the
        // unknown id was met, the values would read 0, 2, 9 and this position would show 2.
        QCOMPARE(srv.get(QStringLiteral("/plansexercices?planId=%1").arg(plan), coach)
                     .json.at(1)
                     .at("ordre")
                     .get<int>(),
                 1);
        // A text in place of the array is a malformed request, hence 400 and not 404.
        QCOMPARE(srv.post(QStringLiteral("/plansexercices/reorder"), coach, obj({{"items", "x"}})).status,
                 400);

        // The copy is a new plan with its own id, a marked name and three lines of its own.
        r = srv.post(QStringLiteral("/plans/%1/duplicate").arg(plan), coach);
        QCOMPARE(r.status, 201);
        const qint64 copy = r.json.at("id").get<qint64>();
        QCOMPARE(JSTR(r.json.at("nom")), QStringLiteral("Circuit (copie)"));
        QCOMPARE(srv.get(QStringLiteral("/plansexercices?planId=%1").arg(copy), coach).json.size(),
                 size_t(3));

        // A line can't be moved to another plan by an update, even when the same coach may edit
        // both.
        r = srv.put(QStringLiteral("/plansexercices/%1").arg(lines[0]), coach,
                    obj({{"planId", copy}, {"titre", "Ailleurs"}}));
        QCOMPARE(r.status, 400);
        // Only the copy is removed; the original plan stays in company A for the slots that
        // follow.
        QCOMPARE(srv.del(QStringLiteral("/plans/%1").arg(copy), coach).status, 204);
        r = srv.get(QStringLiteral("/plans/%1").arg(copy), coach);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Plan non trouvé"));
    }

    // Sets up three plans that differ in author and privacy, then follows what clientA may read,
    // assign and create. The steps build on each other: assignments open access to a plan, fill
    // his lists, and finally appear in his calendar.
    void memberPlansAssignmentsAndCalendar()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        const QString client = srv.token(QStringLiteral("clientA"));
        // Two days ahead of the current date, so the assignments lie in the future whenever the
        // test is run.
        const QString day = QDate::currentDate().addDays(2).toString(Qt::ISODate);
        const qint64 coachPlan = created(srv.post(
            QStringLiteral("/plans"), coach,
            obj({{"nom", "Du coach"}, {"societeId", srv.fx().societeA}, {"coachId", srv.fx().coachA}})));
        const qint64 privatePlan = created(srv.post(QStringLiteral("/plans"), coach,
                                                    obj({{"nom", "Privé"},
                                                         {"societeId", srv.fx().societeA},
                                                         {"coachId", srv.fx().coachA},
                                                         {"prive", true}})));
        // The member names a coach in his own plan; the check on createdPlans below shows that
        // this value is not kept.
        const qint64 ownPlan = created(srv.post(
            QStringLiteral("/plans"), client,
            obj({{"nom", "À moi"}, {"societeId", srv.fx().societeA}, {"coachId", srv.fx().coachA}})));
        QVERIFY(coachPlan && privatePlan && ownPlan);
        // A private plan is hidden from the member with 404, so the answer doesn't tell him that
        // it exists. The assignment made next is what opens it.
        QCOMPARE(srv.get(QStringLiteral("/plans/%1").arg(privatePlan), client).status, 404);

        // Times are sent here without seconds; the member's own assignment further down uses the
        // form with seconds.
        const qint64 byCoach = created(srv.post(QStringLiteral("/plan-assignments"), coach,
                                                obj({{"planId", privatePlan},
                                                     {"userId", srv.fx().clientA},
                                                     {"datePlanUser", day.toStdString()},
                                                     {"heureDebut", "17:30"},
                                                     {"heureFin", "18:30"},
                                                     {"notes", "Doucement"}})));
        QVERIFY(byCoach);
        QCOMPARE(srv.get(QStringLiteral("/plans/%1").arg(privatePlan), client).status,
                 200); // assigned, so readable
        // The assignment is for this member, but he didn't make it: who assigned it decides who
        // may change it.
        Reply r = srv.put(QStringLiteral("/plan-assignments/%1").arg(byCoach), client,
                          obj({{"heureDebut", "08:00:00"}}));
        QCOMPARE(r.status, 403);
        QCOMPARE(
            r.message(),
            QStringLiteral("Impossible de modifier un parcours assigné par un coach ou un administrateur"));
        const qint64 mine = created(srv.post(QStringLiteral("/plan-assignments"), client,
                                             obj({{"planId", ownPlan},
                                                  {"userId", srv.fx().clientA},
                                                  {"datePlanUser", day.toStdString()},
                                                  {"heureDebut", "07:00:00"},
                                                  {"heureFin", "08:00:00"}})));
        // The same kind of change is accepted on the assignment he made himself, and the new start
        // must come back in the reply.
        r = srv.put(QStringLiteral("/plan-assignments/%1").arg(mine), client,
                    obj({{"planId", ownPlan},
                         {"userId", srv.fx().clientA},
                         {"datePlanUser", day.toStdString()},
                         {"heureDebut", "09:00:00"},
                         {"heureFin", "10:00:00"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json.at("heureDebut")), QStringLiteral("09:00:00"));
        // A member may plan for himself only; the same plan for clientA2 is refused.
        QCOMPARE(srv.post(QStringLiteral("/plan-assignments"), client,
                          obj({{"planId", ownPlan}, {"userId", srv.fx().clientA2}}))
                     .status,
                 403);

        r = srv.get(QStringLiteral("/users/%1/plans").arg(srv.fx().clientA), client);
        QCOMPARE(r.status, 200);
        // The list holds his own plan alone: the two the coach made are not counted as his,
        // although one is assigned to him.
        QCOMPARE(r.json.at("createdPlans").size(), size_t(1));
        QCOMPARE(r.json.at("createdPlans").at(0).at("id").get<qint64>(), ownPlan);
        QVERIFY(!r.json.at("createdPlans").at(0).contains("coachId")); // a member's own plan has no coach
        // Two assigned plans, the coach's private one and his own, as he scheduled that one for
        // himself.
        QCOMPARE(r.json.at("assigned").size(), size_t(2));
        QCOMPARE(JSTR(r.json.at("assigned").at(0).at("Societe").at("nom")), QStringLiteral("Société A"));
        // The loop looks for the private plan among the company's. Being assigned to one member
        // lets him read it but must not put it in the list of plans open to the company.
        bool privateListed = false;
        for (const Json &p : r.json.at("companyPlans"))
            privateListed = privateListed || p.at("id") == privatePlan;
        QVERIFY(!privateListed);
        QCOMPARE(r.json.at("assignments").size(), size_t(2));
        // Both assignments fall on the same day, and the coach's comes first although it starts
        // later, at 17:30 against 09:00.
        QCOMPARE(r.json.at("assignments").at(0).at("assignedBy").get<qint64>(), srv.fx().coachA);
        QCOMPARE(r.json.at("createdAllowed").get<int>(), 1); // the coach's plan counts as bought

        // Quota of plans a member creates himself.
        srv.db().run(QStringLiteral("UPDATE users SET nombre_plan_achete = 1 WHERE id = ?"),
                     {srv.fx().clientA});
        // With one plan allowed and one already created, the next would be the second, so it is
        // refused.
        r = srv.post(QStringLiteral("/plans"), client,
                     obj({{"nom", "Encore"}, {"societeId", srv.fx().societeA}}));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(), QStringLiteral("Quota de parcours atteint"));

        // The calendar holds the scheduled plans and the courses the member takes part in.
        srv.db().run(QStringLiteral("INSERT INTO cours_participants (societe_id, cours_id, client_id, "
                                    "status) VALUES (?, ?, ?, 'approved')"),
                     {srv.fx().societeA, srv.fx().coursA, srv.fx().clientA});
        // Plans and courses come in one list, told apart by the type of each entry.
        r = srv.get(QStringLiteral("/calendar/mine"), client);
        QCOMPARE(r.status, 200);
        // The entries are counted because the checks inside the loop would pass unnoticed on an
        // empty list. Expected are the two assignments made above and the one course just joined.
        int plans = 0, courses = 0;
        for (const Json &e : r.json) {
            if (e.at("type") == "plan") {
                ++plans;
                QCOMPARE(JSTR(e.at("datePlanUser")), day);
                QVERIFY(e.contains("planId") && e.contains("assignedBy") && e.contains("heureDebut"));
            } else {
                ++courses;
                QCOMPARE(e.at("id").get<qint64>(), srv.fx().coursA);
                QCOMPARE(JSTR(e.at("start")), QStringLiteral("09:00:00"));
            }
        }
        QCOMPARE(plans, 2);
        QCOMPARE(courses, 1);
        // A member of company B sees none of this: his calendar is an empty list.
        QCOMPARE(srv.get(QStringLiteral("/calendar/mine"), srv.token(QStringLiteral("clientB"))).json.size(),
                 size_t(0));
    }

    // The agenda holds the dated courses a user takes part in (approved, pending
    // or without status) and those he teaches, each once, in date order.
    void agendaHoldsTakenAndTaughtCoursesOnce()
    {
        const auto &fx = srv.fx();
        // The courses are created from the latest date to the earliest, 7 May down to 2 May. A
        // list in order of creation would be exactly reversed, so the comparisons below also prove
        // the sorting.
        const qint64 approved = srv.addCours(fx.societeA, QStringLiteral("2031-05-07"), 10, fx.coachA);
        const qint64 pending = srv.addCours(fx.societeA, QStringLiteral("2031-05-06"), 10);
        // Taught by coachA, while clientA2 will be turned down for it: the same course must be
        // missing from one agenda and present in the other.
        const qint64 rejected = srv.addCours(fx.societeA, QStringLiteral("2031-05-05"), 10, fx.coachA);
        const qint64 noStatus = srv.addCours(fx.societeA, QStringLiteral("2031-05-04"), 10);
        const qint64 undated = srv.addCours(fx.societeA, QStringLiteral("2031-05-03"), 10);
        const qint64 taught = srv.addCours(fx.societeA, QStringLiteral("2031-05-02"), 10, fx.coachA);
        // The course is created with a date, which is then removed in the database to get the
        // undated case.
        srv.db().run(QStringLiteral("UPDATE cours SET date_cours = NULL WHERE id = ?"), {undated});
        // Writes the participation directly, so any status can be set, including the missing one:
        // an empty QVariant is bound as NULL.
        const auto join = [&](qint64 cours, qint64 who, const QVariant &status) {
            srv.db().run(QStringLiteral("INSERT INTO cours_participants (societe_id, cours_id, client_id, "
                                        "status) VALUES (?, ?, ?, ?)"),
                         {fx.societeA, cours, who, status});
        };
        join(approved, fx.clientA2, QStringLiteral("approved"));
        join(pending, fx.clientA2, QStringLiteral("pending"));
        join(rejected, fx.clientA2, QStringLiteral("rejected"));
        join(noStatus, fx.clientA2, QVariant());
        join(undated, fx.clientA2, QStringLiteral("approved"));
        // He qualifies twice for this course, as teacher and as participant, and must still see it
        // once.
        join(taught, fx.coachA, QStringLiteral("approved")); // a coach in his own course

        // Earlier slots and the fixture may have put other courses in these calendars; only the
        // six made here are compared.
        const QList<qint64> mine{approved, pending, rejected, noStatus, undated, taught};
        // Reduces a user's calendar to pairs of id and status, in the order received. A failed
        // request gives an empty list, which then fails the comparison.
        const auto agenda = [&](const QString &who) {
            QList<QPair<qint64, QString>> out;
            const Reply r = srv.get(QStringLiteral("/calendar/mine"), srv.token(who));
            if (r.status != 200) return out;
            for (const Json &e : r.json)
                if (e.at("type") == "cours" && mine.contains(e.at("id").get<qint64>()))
                    out.append({e.at("id").get<qint64>(), JSTR(e.at("status"))});
            return out;
        };
        const QString ok = QStringLiteral("approved");
        // By date: 4 May without a status, shown as approved, then 6 May pending and 7 May
        // approved. The rejected course of 5 May and the undated one are left out.
        QCOMPARE(agenda(QStringLiteral("clientA2")),
                 (QList<QPair<qint64, QString>>{
                     {noStatus, ok}, {pending, QStringLiteral("pending")}, {approved, ok}}));
        // What he teaches on 2, 5 and 7 May. The courses of 5 and 7 May have no participation of
        // his, yet show as approved; the rejection on 5 May concerns clientA2 and doesn't touch
        // him.
        QCOMPARE(agenda(QStringLiteral("coachA")),
                 (QList<QPair<qint64, QString>>{{taught, ok}, {rejected, ok}, {approved, ok}}));
    }

    // Checks the lines of a course's programme: who may read and write them, and what an update
    // clears. Its only line is deleted at the end.
    void courseProgramme()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        // A break is an ordinary line with its own title and duration; it refers to no exercise.
        const qint64 line = created(srv.post(QStringLiteral("/courssexercices"), coach,
                                             obj({{"societeId", srv.fx().societeA},
                                                  {"coursId", srv.fx().coursA},
                                                  {"ordre", 0},
                                                  {"titre", "Pause"},
                                                  {"description", "Pause de 10 min"},
                                                  {"dureeMinutes", 10},
                                                  {"pauseMinutes", 0}})));
        QVERIFY(line);
        Reply r = srv.get(QStringLiteral("/courssexercices?coursId=%1").arg(srv.fx().coursA),
                          srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.json.size(), size_t(1));
        QCOMPARE(r.json.at(0).at("dureeMinutes").get<double>(), 10.0);
        // For a member of another company the course itself is reported as not found.
        QCOMPARE(srv.get(QStringLiteral("/courssexercices?coursId=%1").arg(srv.fx().coursA),
                         srv.token(QStringLiteral("clientB")))
                     .status,
                 404);
        // Leaves out pauseMinutes, stored above as 0. It has to disappear from the reply, since a
        // cleared value and a zero are not the same.
        r = srv.put(QStringLiteral("/courssexercices/%1").arg(line), coach,
                    obj({{"coursId", srv.fx().coursA},
                         {"ordre", 3},
                         {"titre", "Pause longue"},
                         {"dureeMinutes", 15}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at("ordre").get<int>(), 3);
        QVERIFY(!r.json.contains("pauseMinutes"));
        // Unlike the outsider, a member of the company may read the programme, so his attempt to
        // add a line gets 403 and not 404.
        QCOMPARE(srv.post(QStringLiteral("/courssexercices"), srv.token(QStringLiteral("clientA")),
                          obj({{"coursId", srv.fx().coursA}, {"titre", "X"}}))
                     .status,
                 403);
        // The coach has the right to write here, so the missing title is what stops the request.
        QCOMPARE(srv.post(QStringLiteral("/courssexercices"), coach, obj({{"coursId", srv.fx().coursA}}))
                     .message(),
                 QStringLiteral("Champ « titre » obligatoire"));
        QCOMPARE(srv.del(QStringLiteral("/courssexercices/%1").arg(line), coach).status, 204);
        QCOMPARE(srv.del(QStringLiteral("/courssexercices/%1").arg(line), coach).message(),
                 QStringLiteral("Élément non trouvé"));
    }
};

// No window system is needed, as a QCoreApplication is enough for these requests. The moc output
// is included below because the class with Q_OBJECT has no header of its own.
QTEST_GUILESS_MAIN(TestServerTraining)
#include "tst_server_training.moc"

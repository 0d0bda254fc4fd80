/*
 * Checks how plans, plan lines, course lines and plan assignments are read, written and sent, and
 * how the next position in a course is worked out. The record tests turn JSON text into a DTO and
 * back, so one expected text covers both the reading rules and the fields left out on writing. The
 * operation test queues one canned answer on a fake server, makes one service call, then compares
 * the request that went out and the result that came back. Expected texts that begin with "!"
 * stand for a failure, and what follows is the part of the message to look for.
 */
#include "record_cases.h"
#include "services/cours_exercices_service.h"
#include "services/plan_assignments_service.h"
#include "services/plans_service.h"

// Qt Test runs each slot once per row of the table filled by the slot of the same name ending in
// _data. QFETCH finds a column by name and type, so a column renamed or retyped on one side must
// change on the other too.
class TestPlansService : public QObject
{
    Q_OBJECT
private slots:
    void plan_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":5,"nom":"Débutant","niveau":1,"societeId":3,"coachId":8,"salleId":2,"maxParticipants":10,"prive":true,"typeCoursId":4})")
            << R"({"id":5,"nom":"Débutant","niveau":1,"societeId":3,"coachId":8,"salleId":2,"maxParticipants":10,"prive":true,"typeCoursId":4})";
        // The id 5.9 is cut to 5, and a null flag counts as absent. Absent optional fields are
        // left out again on writing, but societeId is written as 0.
        QTest::newRow("without company or flag") << QByteArray(R"({"id":5.9,"nom":"Solo","prive":null})")
                                                 << R"({"id":5,"nom":"Solo","societeId":0})";
        QTest::newRow("no name") << QByteArray(R"({"id":5})") << "!« nom » manque";
        // A number does not pass for a flag, although a decimal passes for an integer id in the
        // row above.
        QTest::newRow("prive as 1") << QByteArray(R"({"nom":"P","prive":1})") << "!« prive »";
        // Digits inside a text are not converted: "8" is refused, and the message names the key.
        QTest::newRow("coach as text") << QByteArray(R"({"nom":"P","coachId":"8"})") << "!« coachId »";
    }
    void plan()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Parsing, decoding and writing all run inside the callback, so a refusal at any of these
        // steps reaches readText.
        COMPARE_OUTCOME(
            cases::readText([&] { return json::dump(PlanDto::fromJson(json::parse(input)).toJson()); }),
            expected);
    }

    // Plan lines and course lines share their rules; only the owner key differs.
    void lines_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        for (const QString owner : {"planId", "coursId"}) {
            // The owner goes into the row name to keep the rows of the two passes apart. The
            // reference returned is the row Qt Test holds, which the << operators then fill.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(owner), name);
            };
            // Puts the real owner key in place of OWNER, so one text serves both kinds of line. It
            // yields a QString, hence the toUtf8() wherever the result goes into the QByteArray
            // column: Qt Test checks the type of each cell against its column.
            const auto with = [&](const char *text) {
                return QString::fromUtf8(text).replace("OWNER", owner);
            };
            row("complete")
                << owner
                << with(
                       R"({"id":1,"societeId":3,"OWNER":12,"ordre":2,"exerciceId":7,"titre":"Squat","description":"Lent","dureeMinutes":1.5,"pauseMinutes":0.5,"repetitions":12,"series":3,"videoUrl":"squat.mp4"})")
                       .toUtf8()
                << with(
                       R"({"id":1,"societeId":3,"OWNER":12,"ordre":2,"exerciceId":7,"titre":"Squat","description":"Lent","dureeMinutes":1.5,"pauseMinutes":0.5,"repetitions":12,"series":3,"videoUrl":"squat.mp4"})");
            // Durations are read leniently: the text "7.5" becomes 7.5 and the unreadable "x" is
            // dropped without an error. The company, owner and ordre are written as 0 when absent,
            // while a missing id stays out.
            row("defaults")
                << owner << QByteArray(R"({"titre":"Pause","dureeMinutes":"7.5","pauseMinutes":"x"})")
                << with(R"({"societeId":0,"OWNER":0,"ordre":0,"titre":"Pause","dureeMinutes":7.5})");
            // Integers are cut towards zero, not rounded: 3.99 gives 3 and 2.5 gives 2.
            row("truncated")
                << owner << with(R"({"id":1.9,"OWNER":12.2,"ordre":3.99,"titre":"T","series":2.5})").toUtf8()
                << with(R"({"id":1,"societeId":0,"OWNER":12,"ordre":3,"titre":"T","series":2})");
            // The leniency towards text stops at the durations; a count given as text is refused.
            row("repetitions as text")
                << owner << QByteArray(R"({"titre":"T","repetitions":"12"})") << "!« repetitions »";
            // The message has to name the owner key of the type being read, which shows that each
            // DTO looks for its own key.
            row("owner as text") << owner << with(R"({"titre":"T","OWNER":"12"})").toUtf8()
                                 << "!« " + owner + " »";
            row("no title") << owner << QByteArray(R"({"ordre":1})") << "!« titre » manque";
            row("title not text") << owner << QByteArray(R"({"titre":["T"]})") << "!« titre »";
        }
    }
    void lines()
    {
        QFETCH(QString, owner);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const QString got = cases::readText([&] {
            const Json j = json::parse(input);
            // Any owner other than "planId" is read as a course line, so a third owner in the
            // table would need a branch here.
            if (owner == "planId") return json::dump(PlanExerciceDto::fromJson(j).toJson());
            return json::dump(CoursExerciceDto::fromJson(j).toJson());
        });
        COMPARE_OUTCOME(got, expected);
    }

    void assignment_data()
    {
        QTest::addColumn<bool>("fromCalendar");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        // Fields that were never set are left out altogether, not sent as null or as empty text.
        QTest::newRow("bare") << false << ""
                              << R"({"planId":5,"userId":9})";
        QTest::newRow("with a note") << false << "Matin"
                                     << R"({"planId":5,"userId":9,"notes":"Matin"})";
        // The start time is set to 09:05:42 in the test, yet 09:05:00 is expected.
        QTest::newRow("from the calendar")
            << true << ""
            << R"({"planId":5,"userId":9,"datePlanUser":"2025-03-05","heureDebut":"09:05:00","heureFin":"10:05:00"})";
    }
    void assignment()
    {
        QFETCH(bool, fromCalendar);
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        PlanAssignmentDto a{5, 9};
        if (fromCalendar) {
            a.datePlanUser = QDate(2025, 3, 5);
            a.heureDebut = QTime(9, 5, 42); // seconds are never sent
            a.heureFin = QTime(10, 5);
        }
        // An empty cell means that the note is never assigned, so the first row tests an unset
        // note and not an empty one.
        if (!notes.isEmpty()) a.notes = notes;
        // This is a plain text comparison, so the order of the keys counts as well as their
        // values.
        QCOMPARE(json::dump(a.toJson()), expected);
    }

    // A row holds the operation with its optional id, the status and body the server answers, the
    // request expected as method, path and body, and the outcome. For records the outcome is the
    // id, for lists the ids.
    void operations_data()
    {
        const QByteArray plan = R"({"id":5,"nom":"P","societeId":3})";
        const QByteArray line = R"({"id":1,"planId":5,"titre":"T"})";
        const QByteArray coursLine = R"({"id":1,"coursId":4,"titre":"T"})";
        // These three texts mirror the plan and the lines built in operations(); a field changed
        // there must change here. They hold no id because those drafts have none.
        const QString planSent = R"({"nom":"P","societeId":3})";
        const QString lineSent = R"({"societeId":3,"planId":5,"ordre":1,"titre":"T"})";
        const QString coursSent = R"({"societeId":3,"coursId":4,"ordre":1,"titre":"T"})";
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plans") << "plans" << 200 << ("[" + plan + "]") << "GET /plans"
                               << "5";
        // The optional id becomes the query filter, and an empty list gives an empty text, not a
        // failure.
        QTest::newRow("plans of a company")
            << "plans 3" << 200 << QByteArray("[]") << "GET /plans?societeId=3"
            << "";
        QTest::newRow("plans refused") << "plans" << 500 << QByteArray() << "GET /plans"
                                       << "!Exception: Erreur 500";
        QTest::newRow("plan") << "plan 5" << 200 << plan << "GET /plans/5"
                              << "5";
        // A 404 has a message of its own; the 403 below falls back to the bare status code.
        QTest::newRow("plan unknown") << "plan 5" << 404 << QByteArray() << "GET /plans/5"
                                      << "!Exception: Plan non trouvé";
        QTest::newRow("plan refused") << "plan 5" << 403 << QByteArray() << "GET /plans/5"
                                      << "!Exception: Erreur 403";
        // A success status is not enough: a body of the wrong shape still ends in a decoding
        // failure.
        QTest::newRow("plan not an object") << "plan 5" << 200 << QByteArray("[]") << "GET /plans/5"
                                            << "!devrait être un objet";
        QTest::newRow("plan create") << "planCreate" << 201 << plan << "POST /plans " + planSent << "5";
        // When creation is refused, the message sent by the server is the one shown.
        QTest::newRow("plan create refused")
            << "planCreate" << 400 << QByteArray(R"({"message":"Nom requis"})") << "POST /plans " + planSent
            << "!Exception: Nom requis";
        // The refusal body is itself parsed in search of a message, so plain text ends in a JSON
        // error and not in "Erreur 500".
        QTest::newRow("plan create refused, not JSON") << "planCreate" << 500 << QByteArray("Internal error")
                                                       << "POST /plans " + planSent << "!JSON illisible";
        QTest::newRow("plan update unknown") << "planUpdate 5" << 404 << QByteArray()
                                             << "PUT /plans/5 " + planSent << "!Exception: Plan non trouvé";
        QTest::newRow("plan remove") << "planRemove 5" << 204 << QByteArray() << "DELETE /plans/5"
                                     << "ok";
        QTest::newRow("plan remove unknown") << "planRemove 5" << 404 << QByteArray() << "DELETE /plans/5"
                                             << "!Exception: Plan non trouvé";
        // The id expected is that of the copy, 6, not that of the source plan, 5.
        QTest::newRow("duplicate") << "duplicate 5" << 201 << QByteArray(R"({"id":6,"nom":"P copie"})")
                                   << "POST /plans/5/duplicate"
                                   << "6";
        // Only 201 counts as a duplication: a 200 fails even though its body is a valid plan.
        QTest::newRow("duplicate answered 200") << "duplicate 5" << 200 << plan << "POST /plans/5/duplicate"
                                                << "!Exception: Duplication échouée (200)";
        QTest::newRow("duplicate unknown")
            << "duplicate 5" << 404 << QByteArray() << "POST /plans/5/duplicate"
            << "!Exception: Duplication échouée (404)";
        QTest::newRow("lines of a plan")
            << "lines 12" << 200 << ("[" + line + "]") << "GET /plansexercices?planId=12"
            << "1";
        QTest::newRow("all lines") << "lines" << 200 << QByteArray("[]") << "GET /plansexercices"
                                   << "";
        QTest::newRow("line create") << "lineCreate" << 201 << line << "POST /plansexercices " + lineSent
                                     << "1";
        QTest::newRow("line create refused, empty body")
            << "lineCreate" << 400 << QByteArray() << "POST /plansexercices " + lineSent << "!corps vide";
        QTest::newRow("line update unknown")
            << "lineUpdate 1" << 404 << QByteArray() << "PUT /plansexercices/1 " + lineSent
            << "!Exception: Élément non trouvé";
        QTest::newRow("line remove refused")
            << "lineRemove 1" << 500 << QByteArray() << "DELETE /plansexercices/1"
            << "!Exception: Suppression échouée (500)";
        // Three lines are handed over but two are sent. The ordre values go out as they stand, 0
        // and 2, without closing the gap left by the skipped line.
        const QString reorderSent =
            R"(POST /plansexercices/reorder {"items":[{"id":1,"ordre":0},{"id":3,"ordre":2}]})";
        QTest::newRow("reorder") << "reorder" << 200 << QByteArray(R"({"updated":2})") << reorderSent << "2";
        // An answer without "updated" counts as 0 lines and is not an error.
        QTest::newRow("reorder, nothing counted")
            << "reorder" << 200 << QByteArray("{}") << reorderSent << "0";
        // The reverse of duplication: here a 201 is the failure, even with a readable count.
        QTest::newRow("reorder answered 201") << "reorder" << 201 << QByteArray(R"({"updated":2})")
                                              << reorderSent << "!Exception: Reorder échoué (201)";
        QTest::newRow("assign") << "assign" << 201 << QByteArray(R"({"id":3,"planId":5})")
                                << R"(POST /plan-assignments {"planId":5,"userId":9})"
                                << R"({"id":3,"planId":5})";
        // Unlike plan creation, the server's message is not used here; only the status is
        // reported.
        QTest::newRow("assign refused") << "assign" << 409 << QByteArray(R"({"message":"déjà"})")
                                        << R"(POST /plan-assignments {"planId":5,"userId":9})"
                                        << "!Exception: Erreur 409";
        QTest::newRow("assign, answer not an object")
            << "assign" << 201 << QByteArray("[1]") << R"(POST /plan-assignments {"planId":5,"userId":9})"
            << "!devrait être un objet";
        QTest::newRow("move assignment")
            << "reassign 3" << 200 << QByteArray("{}") << R"(PUT /plan-assignments/3 {"planId":5,"userId":9})"
            << "{}";
        // Moving an assignment does not accept the 201 that creating one does.
        QTest::newRow("move assignment, 201")
            << "reassign 3" << 201 << QByteArray("{}") << R"(PUT /plan-assignments/3 {"planId":5,"userId":9})"
            << "!Exception: Erreur 201";
        QTest::newRow("course lines")
            << "coursLines 4" << 200 << ("[" + coursLine + "]") << "GET /courssexercices?coursId=4"
            << "1";
        QTest::newRow("all course lines") << "coursLines" << 200 << QByteArray("[]") << "GET /courssexercices"
                                          << "";
        QTest::newRow("course line create")
            << "coursCreate" << 201 << coursLine << "POST /courssexercices " + coursSent << "1";
        QTest::newRow("course line create refused")
            << "coursCreate" << 400 << QByteArray(R"({"message":"Cours verrouillé"})")
            << "POST /courssexercices " + coursSent << "!Exception: Cours verrouillé";
        QTest::newRow("course line update unknown")
            << "coursUpdate 1" << 404 << QByteArray() << "PUT /courssexercices/1 " + coursSent
            << "!Exception: Élément non trouvé";
        QTest::newRow("course line remove")
            << "coursRemove 1" << 204 << QByteArray() << "DELETE /courssexercices/1"
            << "ok";
    }
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, request);
        QFETCH(QString, expected);
        TestEnv env;
        // The answer must be queued before the call, since the call made further down consumes it.
        env.server->enqueue(FakeResponse::json(status, body));
        PlanDto plan;
        plan.nom = "P";
        plan.societeId = 3;
        PlanExerciceDto line;
        line.societeId = 3;
        line.planId = 5;
        line.ordre = 1;
        line.titre = "T";
        CoursExerciceDto coursLine;
        coursLine.societeId = 3;
        coursLine.coursId = 4;
        coursLine.ordre = 1;
        coursLine.titre = "T";
        // These helpers turn each kind of result into the text form used by the table.
        const auto id = [](const auto &r) { return cases::text(r.id); };
        const auto ids = [&](const auto &l) { return cases::each(l, id); };
        const auto count = [](int n) { return QString::number(n); };
        const auto answer = [](const Json &j) { return json::dump(j); };
        const QStringList w = op.split(u' ');
        // "plan 5" gives arg 5, while "plans" leaves it empty and the list is asked for without a
        // filter. Branches that dereference arg need a row that carries an id.
        const std::optional<int> arg = w.size() > 1 ? std::optional<int>(w[1].toInt()) : std::nullopt;
        PlansService plans;
        PlansExercicesService lines;
        PlanAssignmentsService assignments;
        CoursExercicesService coursLines;
        QString got;
        // An operation name that matches no branch makes no call and leaves got empty, so names in
        // the table must match those below exactly.
        const QString &o = w[0];
        if (o == "plans")
            got = cases::outcome(plans.list(arg), ids);
        else if (o == "plan")
            got = cases::outcome(plans.getById(*arg), id);
        else if (o == "planCreate")
            got = cases::outcome(plans.create(plan), id);
        else if (o == "planUpdate")
            got = cases::outcome(plans.update(*arg, plan), id);
        else if (o == "planRemove")
            got = cases::outcome(plans.remove(*arg));
        else if (o == "duplicate")
            got = cases::outcome(plans.duplicate(*arg), id);
        else if (o == "lines")
            got = cases::outcome(lines.list(arg), ids);
        else if (o == "lineCreate")
            got = cases::outcome(lines.create(line), id);
        else if (o == "lineUpdate")
            got = cases::outcome(lines.update(*arg, line), id);
        else if (o == "lineRemove")
            got = cases::outcome(lines.remove(*arg));
        else if (o == "reorder") {
            // The second line was never saved: it has no id to send.
            PlanExerciceDto a = line, b = line, c = line;
            // The three copies end up as id 1 at 0, no id at 1, and id 3 at 2.
            a.id = 1;
            a.ordre = 0;
            b.ordre = 1;
            c.id = 3;
            c.ordre = 2;
            got = cases::outcome(lines.reorder({a, b, c}), count);
        } else if (o == "assign")
            got = cases::outcome(assignments.create({5, 9}), answer);
        else if (o == "reassign")
            got = cases::outcome(assignments.update(*arg, {5, 9}), answer);
        else if (o == "coursLines")
            got = cases::outcome(coursLines.list(arg), ids);
        else if (o == "coursCreate")
            got = cases::outcome(coursLines.create(coursLine), id);
        else if (o == "coursUpdate")
            got = cases::outcome(coursLines.update(*arg, coursLine), id);
        else if (o == "coursRemove")
            got = cases::outcome(coursLines.remove(*arg));
        // The request is compared first, because a failed check leaves the function: a wrong
        // request is then reported before its outcome.
        QCOMPARE(cases::onlyRequest(env), request);
        COMPARE_OUTCOME(got, expected);
    }

    void nextOrdre_data()
    {
        QTest::addColumn<QList<int>>("ordres");
        QTest::addColumn<int>("expected");
        QTest::newRow("no line") << QList<int>{} << 0;
        // The result is the highest ordre plus one, not the number of lines: 0, 1, 5 gives 6, not
        // 3.
        QTest::newRow("gap") << QList<int>{0, 1, 5} << 6;
        // The highest value need not come last: 4, 0, 2 gives 5.
        QTest::newRow("unsorted") << QList<int>{4, 0, 2} << 5;
        // One more than the largest int would overflow, so the result stays at that maximum.
        QTest::newRow("top of the range")
            << QList<int>{std::numeric_limits<int>::max()} << std::numeric_limits<int>::max();
    }
    void nextOrdre()
    {
        QFETCH(QList<int>, ordres);
        QFETCH(int, expected);
        std::vector<CoursExerciceDto> lines;
        for (int o : ordres) {
            CoursExerciceDto l;
            l.ordre = o;
            lines.push_back(l);
        }
        QCOMPARE(CoursExercicesService::nextOrdre(lines), expected);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlansService)
#include "tst_plans_service.moc"

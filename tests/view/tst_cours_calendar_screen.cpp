/*
 * Exercises the room calendar by mouse, keyboard, menus and export, and also checks some of its
 * rules without a screen. Studio keeps the courses as JSON and changes them on each accepted PUT
 * or cancellation, so the reload that follows shows what was really saved. Fixture opens the
 * calendar on the week of 2 March 2025 and turns times and course ids into points for the pointer.
 * Most checks follow the same path: an action on the grid, the notice, the request recorded, then
 * the reloaded grid. Preferences have to be stored before the screen is built, and a test has to
 * let a reload end before it reads the grid again.
 */
#include "calendar/calendar_view.h"
#include "test_env.h"
#include "view/cours/cours_calendar_rules.h"
#include "view/cours/cours_calendar_screen.h"
#include "view/cours/cours_form_screen.h"
#include "view/cours/salle_calendar.h"
#include "widgets/app_style.h"
#include "widgets/choice_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

// The text has no offset, so it is read as local time, like the hours of the courses.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The studio's first room holds a week of courses from Sunday 2 March 2025.
struct Studio
{
    // Course id → its JSON, changed by the PUTs and cancellations received.
    std::map<int, QJsonObject> courses;
    // One company by default, so the company choice stays hidden. Read at each request, so a
    // screen opened after a change gets the new list.
    QByteArray companies = R"([{"id":1,"nom":"Studio Nord"}])";
    // Any other value than 200 refuses the saves and leaves the stored courses as they are.
    int putStatus = 200;
    // Requests other than GET, in order of arrival. They are recorded before they are answered, so
    // an empty list proves that nothing was even tried.
    QList<RecordedRequest> writes;

    // The cases are in the data: 7 is an ordinary course, 9 has no end, 8 is cancelled and 10 is
    // validated. On 6 March course 12 (10:30 to 11:30) overlaps 13 (11:00 to 12:00), and also the
    // cancelled 8 (10:00 to 11:00). Course 20 is in another room and 21 in another company.
    Studio()
    {
        add(R"({"id":7,"nom":"Pilates","societeId":1,"salleId":11,"coachId":41,"typeCoursId":31,
                "nbreCours":2,"dateCours":"2025-03-05","heureDebut":"09:00:00","heureFin":"10:30:00",
                "inscriptionDebut":"2025-02-01","nbrePlace":12})");
        add(R"({"id":9,"nom":"Sans fin","societeId":1,"salleId":11,"coachId":42,
                "dateCours":"2025-03-03","heureDebut":"09:00:00"})");
        add(R"({"id":8,"nom":"Boxe","societeId":1,"salleId":11,"dateCours":"2025-03-06",
                "heureDebut":"10:00:00","heureFin":"11:00:00","canceled":true})");
        add(R"({"id":10,"nom":"Yoga","societeId":1,"salleId":11,"coachId":41,"dateCours":"2025-03-07",
                "heureDebut":"09:00:00","heureFin":"10:00:00","nbrePlace":8,"attendanceValidated":true})");
        add(R"({"id":12,"nom":"Cardio","societeId":1,"salleId":11,"dateCours":"2025-03-06",
                "heureDebut":"10:30:00","heureFin":"11:30:00"})");
        add(R"({"id":13,"nom":"Stretching","societeId":1,"salleId":11,"dateCours":"2025-03-06",
                "heureDebut":"11:00:00","heureFin":"12:00:00"})");
        add(R"({"id":21,"nom":"Judo","societeId":2,"salleId":21,"dateCours":"2025-03-04",
                "heureDebut":"10:00:00","heureFin":"11:00:00"})");
        add(R"({"id":20,"nom":"Danse","societeId":1,"salleId":12,"dateCours":"2025-03-05",
                "heureDebut":"10:00:00","heureFin":"11:00:00"})");
    }
    // A course with an id already present replaces the earlier one.
    void add(const char *json)
    {
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        courses[o.value(QLatin1String("id")).toInt()] = o;
    }
    // Ordered by id, as the map is, with cancelled courses included: hiding them is the screen's
    // work.
    QByteArray roomCourses(int salleId) const
    {
        QByteArrayList items;
        for (const auto &[id, o] : courses)
            if (o.value(QLatin1String("salleId")).toInt() == salleId)
                items << QJsonDocument(o).toJson(QJsonDocument::Compact);
        return '[' + items.join(',') + ']';
    }

    // The first rule that matches answers, and a target without a rule gets a 404. Most targets
    // are compared whole, so a request with the wrong company or room finds no courses.
    FakeResponse answer(const RecordedRequest &r)
    {
        const QByteArray &t = r.target;
        if (r.method != "GET") writes << r;
        if (t == "/societes/mine") return FakeResponse::json(200, companies);
        // What a super-administrator reads: the rooms and the coaches of every company.
        if (t == "/salles")
            return FakeResponse::json(200, R"([{"id":11,"nom":"Salle A","societeId":1},
                                                {"id":21,"nom":"Dojo","societeId":2}])");
        if (t == "/users?typeuser=Coach") return FakeResponse::json(200, "[]");
        if (t == "/salles/societe/2")
            return FakeResponse::json(200, R"([{"id":21,"nom":"Dojo","societeId":2}])");
        if (t == "/users?typeuser=Coach&societeId=2") return FakeResponse::json(200, "[]");
        if (t == "/cours?societeId=2&salleId=21") return FakeResponse::json(200, roomCourses(21));
        if (t == "/salles/societe/1")
            return FakeResponse::json(200, R"([{"id":11,"nom":"Salle A","societeId":1,"backcolor":"#1E88E5"},
                                                {"id":12,"nom":"Salle B","societeId":1}])");
        if (t == "/users?typeuser=Coach&societeId=1")
            return FakeResponse::json(
                200, R"([{"id":41,"nom":"Martin","prenom":"Léa","email":"l@s.fr","typeuser":"Coach",
                          "backcolor":"#43A047","fontcolor":"FFFFFF"},
                         {"id":42,"nom":"Durand","email":"d@s.fr","typeuser":"Coach","backcolor":"0x112233"}])");
        if (t == "/cours?societeId=1&salleId=11") return FakeResponse::json(200, roomCourses(11));
        if (t == "/cours?societeId=1&salleId=12") return FakeResponse::json(200, roomCourses(12));
        // Participants per course id, the same whatever ids are asked for: 15 for the 12 places of
        // course 7, and 3 for the 8 places of course 10.
        if (t.startsWith("/cours/count-participants")) return FakeResponse::json(200, R"({"7":15,"10":3})");
        if (r.method == "PUT" && t.startsWith("/cours/")) {
            if (putStatus != 200) return FakeResponse::json(putStatus, "{}");
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            // The body replaces the whole course, so a field the client leaves out is lost from
            // the next reload too.
            courses[o.value(QLatin1String("id")).toInt()] = o;
            return FakeResponse::json(200, r.body);
        }
        if (r.method == "POST" && t.endsWith("/cancel")) {
            // "/cours/7/cancel" splits into an empty part, "cours", "7" and "cancel", so the id is
            // at index 2.
            const int id = t.split('/').at(2).toInt();
            courses[id][QLatin1String("canceled")] = true;
            return FakeResponse::json(200, "{}");
        }
        // The course form's lists.
        if (t == "/salles") return FakeResponse::json(200, R"([{"id":11,"nom":"Salle A","societeId":1}])");
        if (t == "/users?societeId=1")
            return FakeResponse::json(
                200, R"([{"id":41,"nom":"Martin","prenom":"Léa","email":"l@s.fr","typeuser":"Coach"}])");
        if (t.startsWith("/typecours")) return FakeResponse::json(200, "[]");
        if (t.startsWith("/courssparticipants")) return FakeResponse::json(200, "[]");
        return FakeResponse::json(404, "{}");
    }
    QList<QByteArray> bodiesOf(const QByteArray &method, const QByteArray &target) const
    {
        // The leading :: calls the shared helper; without it the name would find this method
        // again.
        return ::bodiesOf(writes, method, target);
    }
};

// The environment and the studio are declared before the stack, so they outlive the screens at
// destruction. The server's handler points back to this object.
struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;
    CoursCalendarScreen *screen = nullptr;

    // `height` and `slot` stored beforehand; 0 leaves the setting unset.
    explicit Fixture(int height = 30, int slot = 15, const QString &role = QStringLiteral("Admin"))
    {
        env.signIn(5, role);
        if (slot) env.fakes.prefs->values[QStringLiteral("calendar_slot_minutes")] = slot;
        if (height) env.fakes.prefs->values[QStringLiteral("calendar_time_interval_height")] = height;
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1200, 900);
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
        screen = new CoursCalendarScreen();
        stack.push(screen);
        // The four conditions go together: a calendar is shown, it has courses, no request is open
        // and the screen has ended its loads. One of them alone can be true halfway through the
        // loading.
        const bool ready = QTest::qWaitFor([&] {
            return screen->visibleCalendar() && !screen->visibleCalendar()->placed().empty() &&
                   env.server->openRequests().isEmpty() && !screen->isBusy();
        });
        if (!ready) qWarning("the calendar's courses did not arrive");
        // The week of the courses, as the user reaches it with "Précédent".
        calendar()->view()->setDate(QDate(2025, 3, 5));
        // Lets the events caused by the change of week run before positions are read from the
        // grid.
        QTest::qWait(20);
    }
    SalleCalendar *calendar() const { return screen->visibleCalendar(); }
    // Goes through the visible calendar at each call, so after a change of tab it is the new
    // room's grid.
    CalendarGrid *grid() const { return calendar()->view()->grid(); }
    // Mouse events go to the viewport, the widget that the points of the grid refer to.
    QWidget *surface() const { return grid()->viewport(); }
    QStringList notices() const { return stack.notices()->history(); }
    QToolButton *button(const char *name) const
    {
        return screen->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    // Null when there is no such button, so the tests use it to tell whether the confirmation is
    // open. It searches from the stack, not from the screen.
    QPushButton *dialogButton(const char *name) const
    {
        return stack.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // False for a course that is hidden as well as for one that is not in the room.
    bool shows(int coursId) const { return grid()->appointment(coursId) != nullptr; }
    int requestsOf(const QByteArray &request) const { return int(env.server->targets().count(request)); }
    // Waits until the screen's requests are answered and its loads have ended.
    void settle() const { QTRY_VERIFY(env.server->openRequests().isEmpty() && !screen->isBusy()); }

    // A drag of a course grabbed at `grab` and let go at `drop`.
    void drag(const QDateTime &grab, const QDateTime &drop) const
    {
        const QPoint from = grid()->pointAt(grab), to = grid()->pointAt(drop);
        QTest::mousePress(surface(), Qt::LeftButton, {}, from);
        // A short move comes before the jump to the drop, so the grid sees the pointer travel with
        // the button held and not a single leap.
        QTest::mouseMove(surface(), from + QPoint(0, 4));
        QTest::mouseMove(surface(), to);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
    }
    // A drag of a course by its middle, `minutes` later on the grid.
    void dragBy(int coursId, int minutes) const
    {
        const QPoint from = grid()->appointmentRect(coursId).center();
        // With a slot of 15 minutes drawn 30 pixels high this is 2 pixels a minute, so 120 minutes
        // are 240 pixels. The division is on integers and is exact only when the height is a
        // multiple of the minutes.
        const int perMinute = grid()->settings().slotHeight / grid()->settings().slotMinutes;
        const QPoint to = from + QPoint(0, minutes * perMinute);
        QTest::mousePress(surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(surface(), from + QPoint(0, 4));
        QTest::mouseMove(surface(), to);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
    }
    // Held 150 ms longer than the grid's own limit, and released at the same point so it can't be
    // taken for a drag.
    void longPress(int coursId) const
    {
        const QPoint p = grid()->appointmentRect(coursId).center();
        QTest::mousePress(surface(), Qt::LeftButton, {}, p);
        QTest::qWait(CalendarGrid::LongPressMs + 150);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, p);
    }
    // The texts of the open dialog.
    QStringList dialogTexts(QPushButton *inDialog) const
    {
        QStringList texts;
        for (QLabel *l : inDialog->window()->findChildren<QLabel *>())
            texts << l->text();
        for (QPushButton *b : inDialog->window()->findChildren<QPushButton *>())
            texts << b->text();
        return texts;
    }
    QString tooltipOver(int coursId) const
    {
        // The previous tooltip has to be gone first, or its text could be read as that of this
        // course.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("tooltip stuck");
        const QPoint over = grid()->appointmentRect(coursId).center();
        // Two points 3 pixels apart make sure that there is a real move, even if the pointer was
        // already over the centre.
        QTest::mouseMove(surface(), over - QPoint(0, 3));
        QTest::mouseMove(surface(), over);
        // A failure comes back as a text, so the comparison in the test prints the reason in place
        // of the tooltip.
        if (!QTest::qWaitFor([] { return QToolTip::isVisible(); })) return QStringLiteral("no tooltip");
        return QToolTip::text();
    }
};

// Text that is not a JSON object gives an empty object, which then fails the comparison of its
// fields.
QJsonObject bodyOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestCoursCalendarScreen : public QObject
{
    Q_OBJECT
private slots:
    // The room's clash marks, worked out once per load, are those of comparing every
    // pair: on generated rooms (equal starts, courses end to end, cancelled ones,
    // one of no length).
    void clashMarksMatchEveryPair()
    {
        // A fixed seed makes the same 300 rooms on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps around by definition.
        unsigned long long seed = 0x2545F4914F6CDD1Dull;
        const auto below = [&seed](int bound) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat quickly, so the high ones are used. The
            // result goes from 0 to bound - 1.
            return int((seed >> 33) % unsigned(bound));
        };
        const QDateTime day(QDate(2025, 3, 5), QTime(8, 0));
        for (int round = 0; round < 300; ++round) {
            // From 1 to 12 courses in a room.
            std::vector<cours_calendar::PlacedCours> room(size_t(1 + below(12)));
            for (size_t i = 0; i < room.size(); ++i) {
                room[i].cours.canceled = below(6) == 0;
                // Starts are on quarters of an hour from 08:00 to 11:45. With so few of them,
                // equal starts and courses that just touch come up often.
                room[i].start = day.addSecs(60 * 15 * below(16));
                // In rounds 7, 57, 107 and so on the first course has no length; the others last
                // from 15 to 90 minutes.
                const int length = round % 50 == 7 && i == 0 ? 0 : 15 * (1 + below(6));
                room[i].end = room[i].start.addSecs(60 * length);
            }
            const std::vector<bool> marks = cours_calendar::clashingCourses(room);
            QCOMPARE(marks.size(), room.size());
            // The mark at each index has to agree with the plain search for clashes of that same
            // course, which serves as the reference.
            for (size_t i = 0; i < room.size(); ++i)
                QCOMPARE(bool(marks[i]), !cours_calendar::clashesOf(room[i], room).empty());
        }
    }

    // A drop snaps start and end to the nearest slot (a tie goes up), and the
    // course keeps the length its times give it.
    void dragSendsTheSnappedCourse_data()
    {
        // "grab" and "drop" are the times under the pointer, not those of the course; "from" and
        // "to" are the hours expected in the request.
        QTest::addColumn<int>("cours");
        QTest::addColumn<QDateTime>("grab");
        QTest::addColumn<QDateTime>("drop");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Grabbed ten minutes after its start: the start lands ten minutes before the pointer.
        QTest::newRow("10:07 goes to 10:00, 90 minutes end at 11:30")
            << 7 << at("2025-03-05T09:10:00") << at("2025-03-05T10:17:00") << "10:00:00"
            << "11:30:00";
        // One minute later than the row above: 10:18 less 10 minutes is 10:08, which is 7 minutes
        // from 10:15 and 8 from 10:00. Ninety minutes on from 10:15 is 11:45.
        QTest::newRow("10:08 goes to 10:15")
            << 7 << at("2025-03-05T09:10:00") << at("2025-03-05T10:18:00") << "10:15:00"
            << "11:45:00";
        // Dropped on the next day, so the date has to change along with the hour.
        QTest::newRow("without an end it lasts one hour")
            << 9 << at("2025-03-03T09:10:00") << at("2025-03-04T10:17:00") << "10:00:00"
            << "11:00:00";
    }
    void dragSendsTheSnappedCourse()
    {
        QFETCH(int, cours);
        QFETCH(QDateTime, grab);
        QFETCH(QDateTime, drop);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Fixture f;
        // A copy, because the accepted save replaces the course held by the studio.
        const QJsonObject before = f.studio.courses.at(cours);
        const int loads = f.requestsOf("GET /cours?societeId=1&salleId=11");
        f.drag(grab, drop);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cours déplacé")});
        const QString target = QStringLiteral("/cours/%1").arg(cours);
        const QList<QByteArray> sent = f.studio.bodiesOf("PUT", target.toUtf8());
        QCOMPARE(sent.size(), 1);
        // Every other field as it came; the flags reset, the company the screen's.
        QJsonObject expected = before;
        expected[QLatin1String("dateCours")] = drop.date().toString(Qt::ISODate);
        expected[QLatin1String("heureDebut")] = from;
        expected[QLatin1String("heureFin")] = to;
        expected[QLatin1String("attendanceValidated")] = false;
        expected[QLatin1String("canceled")] = false;
        // A course that came without nbreCours is sent with 1, as course 9 is; course 7 keeps its
        // 2.
        if (!expected.contains(QLatin1String("nbreCours"))) expected[QLatin1String("nbreCours")] = 1;
        QCOMPARE(bodyOf(sent.first()), expected);
        // A move is followed by one reload of the room, counted from the loads made before the
        // drag.
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=1&salleId=11"), loads + 1);
        f.settle();
        // Read after the reload, so it is the time the server kept and not only where the course
        // was dropped.
        QCOMPARE(f.grid()->appointment(cours)->start.time().toString(QStringLiteral("HH:mm:ss")), from);
    }

    // Alt+arrows move through the drag path and Ctrl+Z sends the previous times back.
    void keyboardMoveAndUndoReachTheServer()
    {
        Fixture f;
        f.grid()->setFocus();
        // The keys act on the selected course, so both the focus and the selection are needed
        // first.
        f.grid()->selectAppointment(7);
        QTest::keyClick(f.grid(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(f.notices().size(), 1);
        // The reload after the move has to end before the undo, so Ctrl+Z works on the courses as
        // they were reloaded.
        f.settle();
        QTest::keyClick(f.grid(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.notices().size(), 2);
        // The undo is a move like another and gives the same notice, which is why the count is
        // awaited first.
        QCOMPARE(f.notices(), QStringList(2, QStringLiteral("Cours déplacé")));
        const QList<QByteArray> sent = f.studio.bodiesOf("PUT", "/cours/7");
        QCOMPARE(sent.size(), 2);
        // One slot of 15 minutes: 09:00 becomes 09:15 and the end follows from 10:30 to 10:45. The
        // second request has the two original hours.
        QCOMPARE(bodyOf(sent.at(0)).value(QLatin1String("heureDebut")).toString(),
                 QStringLiteral("09:15:00"));
        QCOMPARE(bodyOf(sent.at(0)).value(QLatin1String("heureFin")).toString(), QStringLiteral("10:45:00"));
        QCOMPARE(bodyOf(sent.at(1)).value(QLatin1String("heureDebut")).toString(),
                 QStringLiteral("09:00:00"));
        QCOMPARE(bodyOf(sent.at(1)).value(QLatin1String("heureFin")).toString(), QStringLiteral("10:30:00"));
        f.settle();
        QCOMPARE(f.grid()->appointment(7)->start, at("2025-03-05T09:00:00"));

        // A stretch by the keyboard takes the resize path.
        QTest::keyClick(f.grid(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        // Waits for the third save: only the end is stretched, by one slot, from 10:30 to 10:45.
        QTRY_COMPARE(f.studio.bodiesOf("PUT", "/cours/7").size(), 3);
        QCOMPARE(
            bodyOf(f.studio.bodiesOf("PUT", "/cours/7").at(2)).value(QLatin1String("heureFin")).toString(),
            QStringLiteral("10:45:00"));
    }

    // Cancelled and validated courses refuse to move, by mouse or keyboard,
    // and go back where they were; a refused step is not one for Ctrl+Z.
    void lockedCoursesRefuseToMove_data()
    {
        // Each kind of locked course is tried both ways, since mouse and keyboard must meet the
        // same refusal.
        QTest::addColumn<int>("cours");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("refusal");
        const QString cancelled = QStringLiteral("Cours annulé — déplacement non autorisé");
        const QString validated = QStringLiteral("Cours validé — déplacement non autorisé");
        QTest::newRow("cancelled, dragged") << 8 << false << cancelled;
        QTest::newRow("cancelled, by the keyboard") << 8 << true << cancelled;
        QTest::newRow("validated, dragged") << 10 << false << validated;
        QTest::newRow("validated, by the keyboard") << 10 << true << validated;
    }
    void lockedCoursesRefuseToMove()
    {
        QFETCH(int, cours);
        QFETCH(bool, keyboard);
        QFETCH(QString, refusal);
        Fixture f;
        // Course 8 is hidden at first, and a course that is not on the grid can be neither dragged
        // nor selected.
        if (cours == 8) {
            QVERIFY(!f.shows(8));
            f.button("coursCalendar.cancelled")->click();
            QVERIFY(f.shows(8));
        }
        const QDateTime start = f.grid()->appointment(cours)->start;
        const int loads = f.requestsOf("GET /cours?societeId=1&salleId=11");
        if (keyboard) {
            f.grid()->setFocus();
            f.grid()->selectAppointment(cours);
            QTest::keyClick(f.grid(), Qt::Key_Down, Qt::AltModifier);
        } else {
            // Two hours are far more than half a slot, so the drop can't snap back to the old
            // start by itself.
            f.dragBy(cours, 120);
        }
        QTRY_COMPARE(f.notices(), QStringList{refusal});
        // The refusal also reloads the room, and this is waited for before looking at where the
        // course is.
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=1&salleId=11"), loads + 1);
        f.settle();
        QCOMPARE(f.grid()->appointment(cours)->start, start);
        QVERIFY(!f.grid()->canUndo());
        // The refusal is decided by the client: no request to write reached the server.
        QVERIFY(f.studio.writes.isEmpty());
    }

    // A refused save puts the course back and leaves nothing to undo.
    void failedMoveGoesBack()
    {
        Fixture f;
        // The status is read when the save arrives, so it can be set after the calendar has
        // loaded.
        f.studio.putStatus = 409;
        f.drag(at("2025-03-05T09:10:00"), at("2025-03-05T11:10:00"));
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Mise à jour échouée (409)")});
        f.settle();
        // The studio did not store the refused change, so the course is back at the start it had.
        QCOMPARE(f.grid()->appointment(7)->start, at("2025-03-05T09:00:00"));
        QVERIFY(!f.grid()->canUndo());
    }

    // The cancelled courses show only on demand, red and struck out, and
    // nothing opens, moves or cancels them.
    void cancelledCoursesShowOnDemandAndStayPut()
    {
        Fixture f;
        QToolButton *toggle = f.button("coursCalendar.cancelled");
        QCOMPARE(toggle->toolTip(), QStringLiteral("Afficher cours annulés"));
        QVERIFY(!f.shows(8));
        // Counted just before the toggle, to show that the cancelled courses were already loaded
        // and were merely hidden.
        const int loads = f.requestsOf("GET /cours?societeId=1&salleId=11");
        toggle->click();
        QVERIFY(f.shows(8));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Masquer cours annulés"));
        QCOMPARE(f.requestsOf("GET /cours?societeId=1&salleId=11"), loads); // nothing reloaded

        // The same click on course 7 opens its form, as tabsShowTheirRoom checks; here the
        // calendar has to stay on top.
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->appointmentRect(8).center());
        f.longPress(8);
        // There is no event to wait for when nothing should happen, so a form or a dialog gets a
        // moment to appear.
        QTest::qWait(100);
        QCOMPARE(f.stack.top(), f.screen);
        QVERIFY(!f.dialogButton("confirmDialog.confirm"));
        QVERIFY(f.notices().isEmpty());
        toggle->click();
        QVERIFY(!f.shows(8));
    }

    void validatedCourseRefusesCancellation()
    {
        Fixture f;
        f.longPress(10);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cours validé — annulation non autorisée")});
        // The refusal comes in place of the question, so there is nothing left to confirm.
        QVERIFY(!f.dialogButton("confirmDialog.confirm"));
        QVERIFY(f.studio.writes.isEmpty());
    }

    // A long press or Delete asks before cancelling; "Non" changes nothing.
    void cancellationIsConfirmed_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("long press") << false;
        QTest::newRow("Delete key") << true;
    }
    void cancellationIsConfirmed()
    {
        QFETCH(bool, byKey);
        Fixture f;
        // Asks in the way the row tells, and is used twice: once to answer no and once to answer
        // yes.
        const auto ask = [&] {
            if (byKey) {
                f.grid()->setFocus();
                f.grid()->selectAppointment(7);
                QTest::keyClick(f.grid(), Qt::Key_Delete);
            } else {
                f.longPress(7);
            }
        };
        ask();
        QPushButton *yes = nullptr;
        // The inner parentheses mark the assignment as intended. The pointer is set at each poll,
        // so it is the button once the wait succeeds.
        QTRY_VERIFY((yes = f.dialogButton("confirmDialog.confirm")));
        const QStringList texts = f.dialogTexts(yes);
        QVERIFY2(texts.contains(QStringLiteral("Annuler le cours ?")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Voulez-vous annuler \"Pilates\" ?")));
        QCOMPARE(yes->text(), QStringLiteral("Oui, annuler"));
        QCOMPARE(f.dialogButton("confirmDialog.cancel")->text(), QStringLiteral("Non"));
        QTest::mouseClick(f.dialogButton("confirmDialog.cancel"), Qt::LeftButton);
        // The first dialog has to be gone, or the second wait could find its button again.
        QTRY_VERIFY(!f.dialogButton("confirmDialog.confirm"));
        QVERIFY(f.studio.writes.isEmpty());

        ask();
        // Looked up anew, because the earlier button belonged to the dialog that was closed.
        QTRY_VERIFY((yes = f.dialogButton("confirmDialog.confirm")));
        const int loads = f.requestsOf("GET /cours?societeId=1&salleId=11");
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cours annulé")});
        // One write for the two dialogs: the "Non" sent nothing.
        QCOMPARE(f.studio.writes.size(), 1);
        QCOMPARE(f.studio.writes.first().method, QByteArray("POST"));
        QCOMPARE(f.studio.writes.first().target, QByteArray("/cours/7/cancel"));
        // Compared without waiting: by the time the notice is seen, the reload has to have reached
        // the server.
        QCOMPARE(f.requestsOf("GET /cours?societeId=1&salleId=11"), loads + 1);
        f.settle();
        QVERIFY(!f.shows(7)); // cancelled now, and the cancelled ones are hidden
    }

    // The tooltip: the coach, the places left (never below 0), the
    // validation, and the courses that take the room at the same time.
    void tooltipsTellPlacesAndClashes_data()
    {
        QTest::addColumn<int>("cours");
        QTest::addColumn<QString>("tooltip");
        // 12 places less 15 participants would be -3, and the tooltip shows 0.
        QTest::newRow("15 participants for 12 places") << 7 << "Coach: Léa Martin • Places: 0 / 12";
        // Course 9 has no nbrePlace, so there is nothing to count from. Its coach came without a
        // first name and shows the last name alone.
        QTest::newRow("no places, coach without first name") << 9 << "Coach: Durand • Places: n/d";
        // 8 places less 3 participants leaves 5.
        QTest::newRow("validated") << 10 << "Coach: Léa Martin • Places: 5 / 8 • Présences validées";
        // The cancelled "Boxe" also overlaps this course, from 10:30 to 11:00, but it is not
        // named. A course without a coach shows a dash.
        QTest::newRow("clash")
            << 12 << "Coach: - • Places: n/d\n⚠ Salle déjà occupée par \"Stretching\" (11:00–12:00)";
    }
    void tooltipsTellPlacesAndClashes()
    {
        QFETCH(int, cours);
        QFETCH(QString, tooltip);
        Fixture f;
        QCOMPARE(f.tooltipOver(cours), tooltip);
    }

    // A clash is marked on the course itself; a cancelled course takes no room.
    void clashingCoursesCarryAWarningMark()
    {
        Fixture f;
        f.button("coursCalendar.cancelled")->click(); // Boxe shows, and clashes with nothing
        // The grid is given time to lay out and paint the course just shown before its picture is
        // taken.
        QTest::qWait(50);
        const QImage shot = f.surface()->grab().toImage();
        // Looks for a single pixel of exactly the warning colour within the rectangle of the
        // course.
        const auto bordered = [&](int id) {
            // Cut to the picture, since reading a pixel outside an image is not valid.
            const QRect r = f.grid()->appointmentRect(id).intersected(shot.rect());
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (QColor(shot.pixel(x, y)) == CautionColor) return true;
            return false;
        };
        QVERIFY(bordered(12));
        QVERIFY(bordered(13));
        // Pilates is alone at its hour on 5 March, in this room. The cancelled course below
        // overlaps another one and still has no mark.
        QVERIFY(!bordered(7));
        QVERIFY(!bordered(8));
        QCOMPARE(f.tooltipOver(8), QStringLiteral("Coach: - • Places: n/d"));
        QVERIFY(f.tooltipOver(12).endsWith(QStringLiteral("par \"Stretching\" (11:00–12:00)")));
    }

    void zoomStaysWithinItsLimits_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        // The limits are 20 and 240, and a step that would pass them changes nothing. Between them
        // one click is worth 10, both up and down.
        QTest::newRow("240 stays on Zoomer") << 240 << "coursCalendar.zoomIn" << 240;
        QTest::newRow("20 stays on Dézoomer") << 20 << "coursCalendar.zoomOut" << 20;
        QTest::newRow("30 becomes 20") << 30 << "coursCalendar.zoomOut" << 20;
        QTest::newRow("60 becomes 70") << 60 << "coursCalendar.zoomIn" << 70;
    }
    void zoomStaysWithinItsLimits()
    {
        QFETCH(int, height);
        QFETCH(QString, button);
        QFETCH(int, after);
        Fixture f(height);
        QCOMPARE(f.grid()->settings().slotHeight, height);
        f.button(button.toLatin1().constData())->click();
        // The height has to agree in three places: the screen, the grid that draws it and the
        // stored preference.
        QCOMPARE(f.screen->slotHeight(), after);
        QCOMPARE(f.grid()->settings().slotHeight, after);
        QCOMPARE(f.env.fakes.prefs->values.value(QStringLiteral("calendar_time_interval_height")),
                 QVariant(after));
    }

    // The menu of slot lengths ticks the current one only; a choice applies
    // at once and is kept.
    void slotMenuTicksTheCurrentLength()
    {
        // The 0 leaves the slot unset, so the 15 minutes below are the screen's own default.
        Fixture f(30, 0);
        QCOMPARE(f.screen->slotMinutes(), 15);
        const auto ticked = [&] {
            QStringList out;
            for (QAction *a : f.screen->slotMenu()->actions())
                if (a->text().endsWith(QStringLiteral(" ✓"))) out << a->text();
            return out;
        };
        QTest::mouseClick(f.screen->findChild<QPushButton *>(QStringLiteral("coursCalendar.settings")),
                          Qt::LeftButton);
        QTRY_VERIFY(f.screen->slotMenu()->isVisible());
        QStringList texts;
        for (QAction *a : f.screen->slotMenu()->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"Créneau: 10 min", "Créneau: 15 min ✓", "Créneau: 20 min",
                                     "Créneau: 30 min", "Créneau: 45 min", "Créneau: 60 min"}));
        QMenu *menu = f.screen->slotMenu();
        // Index 3 is the entry of 30 minutes, in the order just checked.
        QAction *thirty = menu->actions().at(3);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(thirty).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(f.grid()->settings().slotMinutes, 30);
        QCOMPARE(f.env.fakes.prefs->values.value(QStringLiteral("calendar_slot_minutes")), QVariant(30));
        QTest::mouseClick(f.screen->findChild<QPushButton *>(QStringLiteral("coursCalendar.settings")),
                          Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        // The list holds a single text, so the tick has also left the 15 minutes.
        QCOMPARE(ticked(), QStringList{QStringLiteral("Créneau: 30 min ✓")});
        menu->close();
    }

    // A free slot opens a new course of the room there, one slot long; a
    // saved form reloads the room.
    void freeSlotOpensTheForm()
    {
        Fixture f;
        // 11:20 lies in the slot from 11:15 to 11:30, and the room has no course on 4 March:
        // "Judo" is that day, but in another company's room.
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->pointAt(at("2025-03-04T11:20:00")));
        CoursFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<CoursFormScreen *>(f.stack.top())));
        QCOMPARE(form->start(), std::optional<QDateTime>(at("2025-03-04T11:15:00")));
        QCOMPARE(form->end(), std::optional<QDateTime>(at("2025-03-04T11:30:00")));
        auto *salle = form->findChild<ChoiceList *>(QStringLiteral("coursForm.salle"));
        // Waited for, because the list of rooms in the form is filled by a request of its own.
        QTRY_COMPARE(salle->value(), QVariant(11));
        QCOMPARE(form->draft().societeId, 1);
        const int loads = f.requestsOf("GET /cours?societeId=1&salleId=11");
        // Closes the form as a saved one would, without sending a course: the reload depends on
        // the result of the form.
        form->finish(true);
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=1&salleId=11"), loads + 1);
    }

    // A click on a course opens it; each tab loads its own room.
    void tabsShowTheirRoom()
    {
        Fixture f;
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->appointmentRect(7).center());
        CoursFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<CoursFormScreen *>(f.stack.top())));
        QCOMPARE(form->draft().id, std::optional<int>(7));
        // Closed without a result this time, which takes the user back to the calendar.
        form->finish();
        QTRY_COMPARE(f.stack.top(), f.screen);

        auto *second = f.screen->findChild<QAbstractButton *>(QStringLiteral("coursCalendar.tab.12"));
        QVERIFY(second);
        QCOMPARE(second->text(), QStringLiteral("Salle B"));
        QTest::mouseClick(second, Qt::LeftButton);
        // The count of exactly 1 shows that room 12 was not read before its tab was chosen.
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=1&salleId=12"), 1);
        f.settle();
        QCOMPARE(f.calendar()->salle().nom, QStringLiteral("Salle B"));
        QCOMPARE(f.calendar()->view()->date(), QDate(2025, 3, 5)); // the week the user was on
        QVERIFY(f.shows(20));
        // The grid is now that of the second room, so a course of the first one must not be found
        // in it.
        QVERIFY(!f.shows(7));
    }

    // A super-administrator's tabs are rooms of every company: each room's courses are
    // read, and moved, in the room's own company.
    void superAdminRoomsKeepTheirCompany()
    {
        // With this role the rooms come from "/salles", which gives one room in each of two
        // companies.
        Fixture f(30, 15, QStringLiteral("SuperAdmin"));
        QVERIFY(f.env.server->targets().contains("GET /users?typeuser=Coach"));
        auto *dojo = f.screen->findChild<QAbstractButton *>(QStringLiteral("coursCalendar.tab.21"));
        QVERIFY(dojo);
        QTest::mouseClick(dojo, Qt::LeftButton);
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=2&salleId=21"), 1);
        f.settle();
        QVERIFY(f.shows(21));
        // Grabbed at 10:10 and dropped one hour later, on a course that runs from 10:00 to 11:00.
        f.drag(at("2025-03-04T10:10:00"), at("2025-03-04T11:10:00"));
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Cours déplacé")});
        const QList<QByteArray> sent = f.studio.bodiesOf("PUT", "/cours/21");
        QCOMPARE(sent.size(), 1);
        // The company has to be that of the room. Company 1, where the first tab belongs, would
        // save the course in the wrong place.
        QCOMPARE(bodyOf(sent.first())[QLatin1String("societeId")].toInt(), 2);
    }

    // With several companies a choice shows; another company brings its own
    // rooms, coaches and courses, on the same week.
    void companyChoiceBringsItsRooms()
    {
        Fixture f;
        auto *societe = f.screen->findChild<ChoiceList *>(QStringLiteral("coursCalendar.societe"));
        QVERIFY(!societe->isVisible());
        // Set before the second screen is made; the first one has already read its single company.
        f.studio.companies = R"([{"id":1,"nom":"Studio Nord"},{"id":2,"nom":"Dojo Sud"}])";
        auto *second = new CoursCalendarScreen();
        f.stack.push(second);
        QTRY_VERIFY(second->visibleCalendar() && !second->visibleCalendar()->placed().empty());
        societe = second->findChild<ChoiceList *>(QStringLiteral("coursCalendar.societe"));
        QVERIFY(societe->isVisible());
        QCOMPARE(societe->currentText(), QStringLiteral("Studio Nord"));
        second->visibleCalendar()->view()->setDate(QDate(2025, 3, 5));
        QTest::keyClick(societe, Qt::Key_Down); // to "Dojo Sud"
        QTRY_COMPARE(f.requestsOf("GET /cours?societeId=2&salleId=21"), 1);
        // The old company's calendar may still be there for a moment, so the wait names the room
        // and asks for its courses too.
        QTRY_VERIFY(second->visibleCalendar() &&
                    second->visibleCalendar()->salle().nom == QLatin1String("Dojo") &&
                    !second->visibleCalendar()->placed().empty());
        QCOMPARE(second->societeId(), std::optional<int>(2));
        QCOMPARE(second->calendars().size(), 1);
        // The week was set on a calendar of the first company, so the screen has to hand it on to
        // the new one.
        QCOMPARE(second->visibleCalendar()->view()->date(), QDate(2025, 3, 5));
        QVERIFY(second->visibleCalendar()->view()->grid()->appointment(21));
        QVERIFY(f.env.server->targets().contains("GET /users?typeuser=Coach&societeId=2"));
    }

    // The visible week of the visible room, read back from the file written.
    void exportWritesTheVisibleWeek()
    {
        Fixture f;
        QTemporaryDir dir;
        f.env.fakes.folders->downloads = dir.path();
        const QString path = dir.filePath(QStringLiteral("semaine.ics"));
        // The path that the fake file dialog returns; what the screen proposed is recorded in
        // "asked".
        f.env.fakes.files->answer = path;
        f.button("coursCalendar.export")->click();
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Calendrier exporté: ") + path});
        // The proposed name holds the room in small letters with a hyphen for the space, then the
        // first and last day of the week, Sunday to Saturday.
        QCOMPARE(f.env.fakes.files->asked,
                 QStringList{dir.filePath(QStringLiteral("kelumo-salle-a-2025-03-02-2025-03-08.ics"))});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Unfolded, as a calendar program reads it.
        const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n "), QString());
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Courses 7, 8, 9, 10, 12 and 13, the cancelled one included although the grid hides it.
        QCOMPARE(lines.count(QStringLiteral("BEGIN:VEVENT")), 6); // Danse is another room's
        const qsizetype pilates = lines.indexOf(QStringLiteral("UID:cours-7@kelumo"));
        QVERIFY(pilates >= 0);
        // From the UID to the end of that event, so the lines checked below can't come from
        // another course.
        const QStringList event =
            lines.mid(pilates, lines.indexOf(QStringLiteral("END:VEVENT"), pilates) - pilates);
        // Worked out from the local time, so the test holds in whatever time zone it runs.
        const QString utcStart =
            at("2025-03-05T09:00:00").toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QVERIFY2(event.contains(QStringLiteral("DTSTART:") + utcStart), qPrintable(event.join('|')));
        QVERIFY(event.contains(QStringLiteral("SUMMARY:Pilates")));
        QVERIFY(event.contains(QStringLiteral("LOCATION:Salle A")));
        // The doubled backslash stands for a backslash and an n in the file, which is how
        // iCalendar writes a line break within a text.
        QVERIFY(event.contains(QStringLiteral("DESCRIPTION:Coach: Léa Martin\\nPlaces: 0 / 12")));
        QVERIFY(event.contains(QStringLiteral("STATUS:CONFIRMED")));
        const qsizetype boxe = lines.indexOf(QStringLiteral("UID:cours-8@kelumo"));
        QVERIFY2(boxe >= 0, "cancelled courses go too, marked so");
        QCOMPARE(lines.mid(boxe).indexOf(QStringLiteral("STATUS:CANCELLED")) <
                     lines.mid(boxe).indexOf(QStringLiteral("END:VEVENT")),
                 true);

        // No file chosen: nothing written, nothing said.
        f.env.fakes.files->answer.reset();
        f.button("coursCalendar.export")->click();
        QTest::qWait(50);
        // Still the one notice of the export before.
        QCOMPARE(f.notices().size(), 1);
    }

    void exportFailureIsReported()
    {
        Fixture f;
        f.env.fakes.files->answer = QStringLiteral("/nonexistent-folder/x/semaine.ics");
        f.button("coursCalendar.export")->click();
        QTRY_COMPARE(f.notices().size(), 1);
        // Only the beginning is compared, because the words after it give the cause and may differ
        // between systems.
        QVERIFY2(f.notices().first().startsWith(QStringLiteral("Échec de l’export: ")),
                 qPrintable(f.notices().first()));
    }

    // Where "Nouveau cours" puts the course: the first slot from now, rounded
    // up, that no course of the room (cancelled ones aside) overlaps.
    void nextFreeSlot_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("slot");
        // 08:00 is already on a slot boundary and is kept; rounding up must not push it to 08:15.
        QTest::newRow("on a free slot") << at("2025-03-05T08:00:00") << at("2025-03-05T08:00:00");
        QTest::newRow("rounded up") << at("2025-03-05T08:01:00") << at("2025-03-05T08:15:00");
        // 09:20 is rounded to 09:30, within Pilates, which ends at 10:30. The course added by the
        // test takes the room from then until 11:00, so the search has to go on past both.
        QTest::newRow("past a course and the one touching it")
            << at("2025-03-05T09:20:00") << at("2025-03-05T11:00:00");
        // The slot from 08:45 to 09:00 ends when Pilates starts; touching is not overlapping.
        QTest::newRow("a slot just before a course")
            << at("2025-03-05T08:40:00") << at("2025-03-05T08:45:00");
        // "Boxe" covers 10:00 to 11:00 but is cancelled, and the next real course starts at 10:30,
        // so the slot from 10:00 to 10:15 is free.
        QTest::newRow("a cancelled course holds nothing")
            << at("2025-03-06T10:00:00") << at("2025-03-06T10:00:00");
    }
    void nextFreeSlot()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, slot);
        // Used for its data alone: the rule takes a list of courses and needs neither a server nor
        // a screen.
        Studio studio;
        studio.add(R"({"id":30,"nom":"Suite","societeId":1,"salleId":11,"dateCours":"2025-03-05",
                       "heureDebut":"10:30:00","heureFin":"11:00:00"})");
        // Room 11 only, read through the same JSON text that the server would send, because the
        // rule does not sort rooms out itself.
        std::vector<CoursDto> courses;
        for (const auto &[id, o] : studio.courses)
            if (o.value(QLatin1String("salleId")).toInt() == 11)
                courses.push_back(CoursDto::fromJson(
                    Json::parse(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString())));
        QCOMPARE(cours_calendar::nextFreeSlot(cours_calendar::placeCourses(courses), now, 15), slot);
    }

    // The calendar's own colour reader: "#" anywhere dropped, no "0x".
    void calendarColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour"); // "" for none
        // Six digits give an opaque colour, so the expected text starts with ff for the alpha.
        QTest::newRow("six digits") << "#1f5fea"
                                    << "#ff1f5fea";
        QTest::newRow("without #") << "1F5FEA"
                                   << "#ff1f5fea";
        QTest::newRow("0x gives none") << "0x801F5FEA"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not hexadecimal") << "GGGGGG"
                                         << "";
    }
    void calendarColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        const auto read = cours_calendar::calendarColor(text);
        // No colour becomes a null string, which compares equal to the "" of the table.
        QCOMPARE(read ? read->name(QColor::HexArgb) : QString(), colour);
    }
};

// The main function comes from this macro, and the .moc include below brings in the code for the
// Q_OBJECT class defined above.
QTEST_MAIN(TestCoursCalendarScreen)
#include "tst_cours_calendar_screen.moc"

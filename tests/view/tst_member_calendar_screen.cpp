/*
 * Works the member's calendar screen in a shown window against a scripted server: it loads a week,
 * drags and taps entries, exports, and opens the screen from the menus. Agenda computes each
 * answer from its fields when the request arrives, so a test sets a field before the action that
 * should meet it. Fixture ties the environment, the script and the navigation stack together;
 * open() must run before the helpers that use the screen. Tests then compare appointments,
 * notices, dialogs and recorded requests, waiting for the screen to settle where work may still be
 * under way.
 */
#include "calendar/calendar_view.h"
#include "test_env.h"
#include "view/calendar/member_calendar_screen.h"
#include "view/calendar/member_event_details.h"
#include "view/generic_menu.h"
#include "view/home_menus.h"
#include "widgets/busy_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/status_banner.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text without a zone is read as local time, like the entries of the week below, which name none.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The week of 3 March 2025 of member 5: a course given without type nor
// title, a plan his coach (7) scheduled without end, one he scheduled himself,
// and a whole-day plan.
const QByteArray Week = R"([
  {"id":1,"date":"2025-03-05","start":"10:00:00","end":"11:00:00"},
  {"type":"plan","id":40,"title":"Remise en forme","datePlanUser":"2025-03-05","heureDebut":"18:00:00",
   "planId":3,"assignedBy":7},
  {"type":"plan","id":41,"title":"Circuit","date":"2025-03-06","start":"12:00:00","end":"13:00:00",
   "datePlanUser":"2025-03-06","heureDebut":"12:00:00","heureFin":"13:00:00","planId":3,"assignedBy":5},
  {"type":"plan","id":42,"title":"Mobilité","datePlanUser":"2025-03-07","planId":3,"assignedBy":7}
])";

// The scripted server. Its fields are read anew at each request, so changing one after the screen
// has loaded affects just the later reads: that is how a test makes the details slow or missing
// while the week itself loads well.
struct Agenda
{
    QByteArray events = Week;
    int eventsStatus = 200;
    int coursStatus = 200;
    int coursDelayMs = 0;
    int saveStatus = 200;

    // The first matching line answers. Targets are compared with their query string, and whatever
    // is not listed gets a 404.
    FakeResponse answer(const RecordedRequest &r)
    {
        // With a failing status the events are ignored and an empty object is sent.
        if (r.method == "GET" && r.target == "/calendar/mine")
            return FakeResponse::json(eventsStatus, eventsStatus == 200 ? events : "{}");
        // Supplies what the week's course entry lacks: its coach, 7, and its room, 2. Its name,
        // "Yoga", differs from the title shown for the entry, so a test can tell which of the two
        // is used.
        if (r.target == "/cours/1") {
            FakeResponse a = FakeResponse::json(
                coursStatus, coursStatus != 200
                                 ? QByteArray("{}")
                                 : R"({"cours":{"id":1,"nom":"Yoga","societeId":1,"coachId":7,)"
                                   R"("salleId":2,"dateCours":"2025-03-05","heureDebut":"10:00:00",)"
                                   R"("heureFin":"11:00:00"}})");
            // Just this answer can be delayed, so the delay touches courses and leaves plans
            // quick.
            a.delayMs = coursDelayMs;
            return a;
        }
        if (r.target == "/courssexercices?coursId=1")
            return FakeResponse::json(200,
                                      R"([{"id":1,"coursId":1,"ordre":0,"titre":"Salutation au soleil"},)"
                                      R"({"id":2,"coursId":1,"ordre":1,"titre":"Posture de l’arbre"}])");
        if (r.target == "/salles/2")
            return FakeResponse::json(200,
                                      R"({"id":2,"nom":"Salle Soleil","societeId":1,"backcolor":"#FFE082"})");
        if (r.target == "/salles/4")
            return FakeResponse::json(200,
                                      R"({"id":4,"nom":"Salle Lune","societeId":1,"backcolor":"#B3E5FC"})");
        // Coach 7 is the one person listed; a request for person 5 would fall through to the 404.
        if (r.target == "/users/7")
            // As the server shows a coach to a member: no contact details.
            return FakeResponse::json(200, R"({"id":7,"nom":"Roy","prenom":"Léa","typeuser":"Coach",)"
                                           R"("backcolor":"#43A047"})");
        if (r.target == "/plans/3")
            return FakeResponse::json(200, R"({"id":3,"nom":"Remise en forme","niveau":2,"societeId":1,)"
                                           R"("coachId":7,"salleId":4})");
        if (r.target == "/plansexercices?planId=3")
            return FakeResponse::json(200, R"([{"id":8,"planId":3,"ordre":0,"titre":"Squats"},)"
                                           R"({"id":9,"planId":3,"ordre":1,"titre":"Gainage"}])");
        // Accepts any assignment number; tests check the number in the recorded target, not in
        // this fixed answer.
        if (r.method == "PUT" && r.target.startsWith("/plan-assignments/"))
            return FakeResponse::json(saveStatus, R"({"id":41})");
        // A successful creation is answered with 201 instead of 200; a failing status is passed on
        // as it is, so 403 stays 403.
        if (r.method == "POST" && r.target == "/plan-assignments")
            return FakeResponse::json(saveStatus == 200 ? 201 : saveStatus, R"({"id":60})");
        return FakeResponse::json(404, "{}");
    }
};

// Holds one test's world. Members are destroyed in reverse order, so the stack goes before the
// script and the environment it was used with.
struct Fixture
{
    TestEnv env;
    Agenda agenda;
    NavigationStack stack;
    // Null until open() is called; the helpers below dereference it without a check.
    MemberCalendarScreen *screen = nullptr;

    // An empty role leaves the user signed out. Otherwise he is user 5, the one who assigned plan
    // 41 to himself in the week above.
    explicit Fixture(const QString &role = u"Client"_s)
    {
        if (!role.isEmpty()) env.signIn(5, role);
        // The handler keeps a pointer to this fixture, so the object has to stay where it was
        // built. Answers are worked out on arrival, not here.
        env.server->setHandler([this](const RecordedRequest &r) { return agenda.answer(r); });
        stack.resize(1100, 900);
        // A plain screen at the bottom, so that the calendar is pushed on top of something, as in
        // the application.
        stack.show(new Screen(u"Accueil"_s));
        stack.QWidget::show();
        // Mouse positions are taken from the real layout, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
    }
    // Opens the calendar and returns once it can be clicked. A plan id opens it for placing that
    // plan; without one it just shows the week.
    void open(std::optional<int> planId = std::nullopt)
    {
        screen = new MemberCalendarScreen(planId);
        stack.push(screen);
        // Waits for the load and for the reads that follow it. The count must be exactly one, so
        // an extra load at the start would fail here.
        QTRY_VERIFY(requestsTo("GET /calendar/mine") == 1 && settled());
        // Fixes the week shown, which makes the tests independent of the day they run on.
        screen->calendar()->setDate(QDate(2025, 3, 5));
        // The calendar page was just put in front: let it take its size (and
        // scroll to the working hours) before a test asks where times lie.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Both parts are needed: the list may have arrived while other work is still pending.
    bool settled() const { return !screen->isLoading() && screen->pendingWork() == 0; }
    // Counts recorded entries equal to the text, method included, as in "GET /plans/3".
    int requestsTo(const QByteArray &target) const { return int(env.server->targets().count(target)); }
    QList<RecordedRequest> sent(const QByteArray &method) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method) out << r;
        return out;
    }
    // The whole history is used, so a notice that has already left the window still counts.
    QStringList notices() const { return stack.notices()->history(); }
    CalendarGrid *grid() const { return screen->calendar()->grid(); }
    // Points and rectangles from the grid are used in the coordinates of its viewport, so mouse
    // events are sent there and not to the grid itself.
    QWidget *surface() const { return grid()->viewport(); }
    // Null when no entry has this key. Tests that reload look the entry up again afterwards
    // instead of keeping the pointer.
    const CalendarAppointment *shown(const QString &key) const { return grid()->appointment(key); }
    // Whichever page is in front: the one with the calendar, or the empty state.
    QWidget *page() const { return screen->findChild<QStackedWidget *>()->currentWidget(); }
    // Null while no details are open, which is also how tests see that the dialog has gone.
    MemberEventDetailsDialog *details() const { return screen->findChild<MemberEventDetailsDialog *>(); }
    // The texts of the details dialog, in order, under the given name prefix.
    QStringList detailTexts(const char *prefix) const
    {
        QStringList texts;
        // Tries line0, line1 and so on, and stops at the first name that is not found. The labels
        // must therefore be numbered from 0 without a gap, and the dialog must be open.
        for (int i = 0;; ++i) {
            auto *label = details()->findChild<QLabel *>(u"memberCalendar.details."_s +
                                                         QLatin1String(prefix) + QString::number(i));
            if (!label) return texts;
            texts << label->text();
        }
    }
};

// Parses and writes the JSON again, so that two bodies can be compared without regard to spacing.
QByteArray compact(const QByteArray &json)
{
    return QByteArray::fromStdString(Json::parse(json.toStdString()).dump());
}

} // namespace

class TestMemberCalendarScreen : public QObject
{
    Q_OBJECT
private slots:
    void theWeekShowsCoursesAndPlans()
    {
        Fixture f;
        f.open();
        QCOMPARE(f.screen->title(), u"Mon calendrier"_s);
        QCOMPARE(f.page()->findChild<CalendarView *>(), f.screen->calendar());
        QCOMPARE(f.screen->calendar()->view(), CalendarViewKind::Week);
        // Half-hour slots, 20 high: the drop and tap times in the later tests are rounded to these
        // slots.
        QCOMPARE(f.screen->calendar()->settings().slotMinutes, 30);
        QCOMPARE(f.screen->calendar()->settings().slotHeight, 20);

        // Keys are kind and id. The entry has no type, so this also shows that it is taken for a
        // course.
        const CalendarAppointment *course = f.shown(u"cours:1"_s);
        QVERIFY(course);
        QCOMPARE(course->subject, u"Événement"_s);
        QCOMPARE(course->start, at("2025-03-05T10:00:00"));
        QCOMPARE(course->end, at("2025-03-05T11:00:00"));
        QCOMPARE(course->background, QColor(0xFF, 0xE0, 0x82)); // its room's, read through the course

        const CalendarAppointment *coachPlan = f.shown(u"plan:40"_s);
        QVERIFY(coachPlan);
        // The plan has no end; one hour is added to 18:00.
        QCOMPARE(coachPlan->end, at("2025-03-05T19:00:00"));
        QCOMPARE(coachPlan->background, QColor(0x43, 0xA0, 0x47)); // the coach who assigned it

        const CalendarAppointment *wholeDay = f.shown(u"plan:42"_s);
        QVERIFY(wholeDay && wholeDay->allDay);
        QCOMPARE(wholeDay->start, at("2025-03-07T00:00:00"));
        QCOMPARE(wholeDay->end, at("2025-03-08T00:00:00"));

        // Each plan, person and room was read once for the four entries.
        QCOMPARE(f.requestsTo("GET /plans/3"), 1);
        // Coach 7 is named by course 1, by plan 3 and as the assigner of two entries, yet one read
        // has to serve them.
        QCOMPARE(f.requestsTo("GET /users/7"), 1);
        QCOMPARE(f.requestsTo("GET /salles/2"), 1);
        QCOMPARE(f.requestsTo("GET /salles/4"), 1);
        // The banner belongs to placing a plan, and this screen was opened without one.
        QVERIFY(!f.screen->findChild<StatusBanner *>(u"memberCalendar.placing"_s));
    }

    void nothingToShow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no event") << 200 << QByteArray("[]") << QString();
        // The title is a number where text is expected, so the entry cannot be read. The notice is
        // compared by its beginning, and the details after it are left free.
        QTest::newRow("entries that cannot be read")
            << 200 << QByteArray(R"([{"id":1,"title":7}])") << u"Erreur: "_s;
        QTest::newRow("server error") << 500 << QByteArray() << u"Erreur: Exception: Erreur 500"_s;
    }
    void nothingToShow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, events);
        QFETCH(QString, notice);
        Fixture f;
        f.agenda.eventsStatus = status;
        // Set before open(), which is what makes the screen load.
        f.agenda.events = events;
        f.open();
        // The cast gives null if the calendar page is in front, so this checks which page is
        // shown.
        auto *empty = qobject_cast<EmptyState *>(f.page());
        QVERIFY(empty);
        QCOMPARE(empty->text(), u"Aucun événement"_s);
        if (notice.isEmpty())
            QVERIFY(f.notices().isEmpty());
        else
            QTRY_VERIFY2(!f.notices().isEmpty() && f.notices().first().startsWith(notice),
                         qPrintable(f.notices().join(u" | ")));
    }

    // Each row is one drag on an entry: who does it, which entry, from where to where, and what
    // the server answers. It ends with the notice, the body sent and the final place of the entry.
    void movingAPlan_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QDateTime>("grab"); // a move only; a resize takes the bottom edge
        QTest::addColumn<QDateTime>("drop");
        QTest::addColumn<int>("saveStatus");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QByteArray>("body"); // empty: nothing sent
        QTest::addColumn<QDateTime>("start"); // where the appointment ends up
        QTest::addColumn<QDateTime>("end");

        // Shared by the row that succeeds and the one where saving fails: the same request leaves
        // in both.
        const QByteArray moved =
            R"({"planId":3,"userId":5,"datePlanUser":"2025-03-04","heureDebut":"10:00:00","heureFin":"11:00:00"})";
        // Grabbed ten minutes below its top and dropped at 10:10, the entry starts at 10:00: the
        // distance between pointer and top is kept. Its length of one hour is kept too, so it ends
        // at 11:00.
        QTest::newRow("his own plan, moved")
            << u"Client"_s << u"plan:41"_s << false << at("2025-03-06T12:10:00") << at("2025-03-04T10:10:00")
            << 200 << u"Parcours mis à jour"_s << moved << at("2025-03-04T10:00:00")
            << at("2025-03-04T11:00:00");
        // The bottom edge is dropped at 13:28 and lands on the half hour, 13:30, while the start
        // stays at 12:00. The empty grab time is not used for a resize.
        QTest::newRow("his own plan, stretched")
            << u"Client"_s << u"plan:41"_s << true << QDateTime() << at("2025-03-06T13:28:00") << 200
            << u"Parcours mis à jour"_s
            << QByteArray(R"({"planId":3,"userId":5,"datePlanUser":"2025-03-06","heureDebut":"12:00:00",)"
                          R"("heureFin":"13:30:00"})")
            << at("2025-03-06T12:00:00") << at("2025-03-06T13:30:00");
        // Plan 40 was assigned by 7 and the user is 5, so nothing is sent and the entry goes back
        // to 18:00.
        QTest::newRow("his coach's plan, moved: refused and put back")
            << u"Client"_s << u"plan:40"_s << false << at("2025-03-05T18:10:00") << at("2025-03-04T10:10:00")
            << 200 << u"Impossible de déplacer un parcours assigné par un coach ou un administrateur"_s
            << QByteArray() << at("2025-03-05T18:00:00") << at("2025-03-05T19:00:00");
        // Same rule as for a move, but with a message of its own about the length.
        QTest::newRow("his coach's plan, stretched: refused and put back")
            << u"Client"_s << u"plan:40"_s << true << QDateTime() << at("2025-03-05T19:28:00") << 200
            << u"Impossible de modifier la durée d'un parcours assigné par un coach ou un administrateur"_s
            << QByteArray() << at("2025-03-05T18:00:00") << at("2025-03-05T19:00:00");
        QTest::newRow("a course, for a member: refused like a coach's plan")
            << u"Client"_s << u"cours:1"_s << false << at("2025-03-05T10:10:00") << at("2025-03-04T10:10:00")
            << 200 << u"Impossible de déplacer un parcours assigné par un coach ou un administrateur"_s
            << QByteArray() << at("2025-03-05T10:00:00") << at("2025-03-05T11:00:00");
        // The role lifts the rule about who assigned the plan; the user id is still 5. The stored
        // plan has no end, so the one sent comes from the box: 10:00 plus the default hour.
        QTest::newRow("a coach may move a plan he did not assign")
            << u"Coach"_s << u"plan:40"_s << false << at("2025-03-05T18:10:00") << at("2025-03-04T10:10:00")
            << 200 << u"Parcours mis à jour"_s
            << QByteArray(R"({"planId":3,"userId":5,"datePlanUser":"2025-03-04","heureDebut":"10:00:00",)"
                          R"("heureFin":"11:00:00"})")
            << at("2025-03-04T10:00:00") << at("2025-03-04T11:00:00");
        // The coach passes the rule on assigned plans, but a course is still refused, with a
        // different message from the member's.
        QTest::newRow("a course, for a coach: refused")
            << u"Coach"_s << u"cours:1"_s << false << at("2025-03-05T10:10:00") << at("2025-03-04T10:10:00")
            << 200 << u"Un cours ne se déplace pas depuis ce calendrier"_s << QByteArray()
            << at("2025-03-05T10:00:00") << at("2025-03-05T11:00:00");
        // Here the request does leave, and it is the failing answer that brings the entry back to
        // 12:00.
        QTest::newRow("saving fails: said, and put back")
            << u"Client"_s << u"plan:41"_s << false << at("2025-03-06T12:10:00") << at("2025-03-04T10:10:00")
            << 500 << u"Erreur en sauvegardant: Exception: Erreur 500"_s << moved << at("2025-03-06T12:00:00")
            << at("2025-03-06T13:00:00");
        // The scripted server does not ask who is calling, so the week still loads and there is an
        // entry to drag.
        QTest::newRow("signed out") << QString() << u"plan:41"_s << false << at("2025-03-06T12:10:00")
                                    << at("2025-03-04T10:10:00") << 200 << u"Connectez-vous"_s << QByteArray()
                                    << at("2025-03-06T12:00:00") << at("2025-03-06T13:00:00");
    }
    void movingAPlan()
    {
        QFETCH(QString, role);
        QFETCH(QString, key);
        QFETCH(bool, resize);
        QFETCH(QDateTime, grab);
        QFETCH(QDateTime, drop);
        QFETCH(int, saveStatus);
        QFETCH(QString, notice);
        QFETCH(QByteArray, body);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        Fixture f(role);
        f.agenda.saveStatus = saveStatus;
        f.open();
        const QRect box = f.grid()->appointmentRect(key);
        // A box scrolled out of view could not be reached by the mouse events below.
        QVERIFY(f.surface()->rect().contains(box.center()));
        // A resize starts just above the bottom edge, in the middle of the box's width; a move
        // starts at the given time inside the box.
        const QPoint from = resize ? QPoint(box.center().x(), box.bottom() - 1) : f.grid()->pointAt(grab);
        const QPoint to = f.grid()->pointAt(drop);
        QTest::mousePress(f.surface(), Qt::LeftButton, {}, from);
        // A short move comes first, so the grid sees motion near the press point before the jump
        // to the target.
        QTest::mouseMove(f.surface(), from + QPoint(0, 4));
        QTest::mouseMove(f.surface(), to);
        QTest::mouseRelease(f.surface(), Qt::LeftButton, {}, to);

        // value(0) gives an empty string while there is no notice, so the check can be retried
        // without reading past the end of the list.
        QTRY_COMPARE(f.notices().value(0), notice);
        QTRY_VERIFY(f.settled());
        // After a refusal or a failed save the screen is expected to read the calendar again,
        // which puts the entry back. After a successful save no reload is asked for here.
        const bool reloads = body.isEmpty() || saveStatus != 200;
        if (reloads) QTRY_COMPARE(f.requestsTo("GET /calendar/mine"), 2);
        // The second load starts reads of its own, so the screen has to settle once more before
        // requests and places are final.
        QTRY_VERIFY(f.settled());
        const QList<RecordedRequest> puts = f.sent("PUT");
        if (body.isEmpty()) {
            QVERIFY(puts.isEmpty());
        } else {
            QCOMPARE(puts.size(), 1);
            // The assignment number is the part of the key after the colon: "plan:41" gives "41".
            QCOMPARE(puts.first().target, "/plan-assignments/" + key.section(u':', 1).toLatin1());
            QCOMPARE(compact(puts.first().body), compact(body));
        }
        // Looked up after any reload, since earlier results may be out of date.
        const CalendarAppointment *now = f.shown(key);
        QVERIFY(now);
        QCOMPARE(now->start, start);
        QCOMPARE(now->end, end);
        if (reloads) {
            // The reload reads the courses afresh but keeps what it cached.
            QCOMPARE(f.requestsTo("GET /cours/1"), 2);
            QCOMPARE(f.requestsTo("GET /plans/3"), 1);
            QCOMPARE(f.requestsTo("GET /users/7"), 1);
        }
    }

    // Each row opens the calendar to place plan 3 and taps a free time; the last column says
    // whether a request must leave.
    void placingAPlan_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<int>("saveStatus");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("posts");
        QTest::newRow("in his week") << u"Client"_s << Week << 200 << u"Parcours ajouté au calendrier"_s
                                     << true;
        QTest::newRow("in an empty calendar")
            << u"Client"_s << QByteArray("[]") << 200 << u"Parcours ajouté au calendrier"_s << true;
        QTest::newRow("refused by the server")
            << u"Client"_s << Week << 403 << u"Erreur planification: Exception: Erreur 403"_s << true;
        // Refused on the spot: the notice appears and no request is made.
        QTest::newRow("signed out") << QString() << Week << 200 << u"Connectez-vous pour planifier"_s
                                    << false;
    }
    void placingAPlan()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, events);
        QFETCH(int, saveStatus);
        QFETCH(QString, notice);
        QFETCH(bool, posts);
        Fixture f(role);
        f.agenda.events = events;
        f.agenda.saveStatus = saveStatus;
        f.open(3);
        // Even with no events, the calendar is shown in place of the empty state, as the user
        // needs somewhere to tap.
        QCOMPARE(f.page()->findChild<CalendarView *>(), f.screen->calendar());
        QVERIFY(f.screen->findChild<StatusBanner *>(u"memberCalendar.placing"_s)->isVisible());

        // 17:44 lies in the slot that begins at 17:30, so the plan is placed from 17:30 to 18:30,
        // one hour long.
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->pointAt(at("2025-03-05T17:44:00")));
        QTRY_COMPARE(f.notices().value(0), notice);
        QTRY_VERIFY(f.settled());
        const QList<RecordedRequest> posted = f.sent("POST");
        QCOMPARE(posted.size(), posts ? 1 : 0);
        if (posts)
            QCOMPARE(compact(posted.first().body),
                     compact(R"({"planId":3,"userId":5,"datePlanUser":"2025-03-05","heureDebut":"17:30:00",)"
                             R"("heureFin":"18:30:00"})"));
        // The new entry is read back from the server: a second load follows a successful creation.
        if (posts && saveStatus == 200) QTRY_COMPARE(f.requestsTo("GET /calendar/mine"), 2);
        QTRY_VERIFY(f.settled());

        // A tap on an entry still shows its details.
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->pointAt(at("2025-03-05T10:20:00")));
        // With no events there is no entry at 10:20, so no details are expected and the test ends
        // here. The other rows have course 1 there, from 10:00 to 11:00.
        if (events != Week) return;
        QTRY_VERIFY(f.details() && f.details()->isVisible());
        QTest::mouseClick(f.details()->findChild<QPushButton *>(u"memberCalendar.details.close"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!f.details() && f.settled());
    }

    void detailsOfAnEntry_data()
    {
        QTest::addColumn<QDateTime>("tap");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("exercises");
        // Room and coach come from the course read from the server, but the title stays that of
        // the entry, "Événement", and not "Yoga". A course here has no level, hence the dash.
        QTest::newRow("course") << at("2025-03-05T10:20:00") << u"Événement"_s
                                << QStringList{u"Date: 2025-03-05"_s, u"Heure début: 10:00"_s,
                                               u"Heure fin: 11:00"_s, u"Salle: Salle Soleil"_s,
                                               u"Coach: Léa Roy"_s,   u"Niveau: -"_s}
                                << QStringList{u"• Salutation au soleil"_s, u"• Posture de l’arbre"_s};
        // The box on the calendar runs to 19:00, but the dialog shows a dash, because the end was
        // never given. The level, the room and the coach come from plan 3.
        QTest::newRow("plan without end")
            << at("2025-03-05T18:20:00") << u"Remise en forme"_s
            << QStringList{u"Date: 2025-03-05"_s,  u"Heure début: 18:00"_s, u"Heure fin: -"_s,
                           u"Salle: Salle Lune"_s, u"Coach: Léa Roy"_s,     u"Niveau: 2"_s}
            << QStringList{u"• Squats"_s, u"• Gainage"_s};
    }
    void detailsOfAnEntry()
    {
        QFETCH(QDateTime, tap);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, exercises);
        Fixture f;
        f.open();
        // Set after open(), so the week loads quickly and just the reading of the details is slow.
        f.agenda.coursDelayMs = 400;
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->pointAt(tap));
        // The delay applies to the course, so its row is the one where the busy dialog is sure to
        // stay long enough to be tested.
        if (title == u"Événement") {
            // Gathering takes a while: a busy dialog that the user cannot close holds the window.
            QTRY_VERIFY(f.screen->findChild<BusyDialog *>() &&
                        f.screen->findChild<BusyDialog *>()->isVisible());
            BusyDialog *busy = f.screen->findChild<BusyDialog *>();
            // Escape closes an ordinary dialog; this one has to stay until the details are there.
            QTest::keyClick(busy, Qt::Key_Escape);
            QVERIFY(busy->isVisible());
            // close() returns false when the dialog refuses the close event.
            QVERIFY(!busy->close()); // what the window manager's close asks
            QVERIFY(busy->isVisible());
        }
        QTRY_VERIFY(f.details() && f.details()->isVisible());
        // The busy dialog must be gone by the time the details are visible, or it would still hold
        // the window.
        QVERIFY(!f.screen->findChild<BusyDialog *>());
        QCOMPARE(f.details()->windowTitle(), title);
        QCOMPARE(f.detailTexts("line"), lines);
        QCOMPARE(f.detailTexts("exercise"), exercises);
        QPushButton *close = f.details()->findChild<QPushButton *>(u"memberCalendar.details.close"_s);
        QCOMPARE(close->text(), u"Fermer"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        // Awaited, because closing is complete for this check when the dialog is no longer found
        // under the screen.
        QTRY_VERIFY(!f.details());
        QVERIFY(f.notices().isEmpty());
    }

    void detailsThatCannotBeRead()
    {
        Fixture f;
        f.open();
        // The week was loaded with a course that could be read; from here on it cannot be found,
        // so the failure comes from the tap and not from opening the screen.
        f.agenda.coursStatus = 404;
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.grid()->pointAt(at("2025-03-05T10:20:00")));
        QTRY_COMPARE(f.notices().value(0), u"Erreur chargement: Exception: Cours non trouvé"_s);
        // Once the screen has settled, neither the details nor the busy dialog may remain: a
        // failure must give the window back to the user.
        QTRY_VERIFY(f.settled());
        QVERIFY(!f.details());
        QVERIFY(!f.screen->findChild<BusyDialog *>());
    }

    void exportWritesTheVisibleWeek_data()
    {
        QTest::addColumn<QString>("answer"); // where the user saves; empty: he cancels
        QTest::addColumn<QString>("notice");
        QTest::newRow("saved") << u"agenda.ics"_s << u"Calendrier exporté: "_s;
        QTest::newRow("cancelled") << QString() << QString();
        // The folder is not created, so the file cannot be opened for writing.
        QTest::newRow("folder missing") << u"missing/agenda.ics"_s << u"Échec de l'export: "_s;
    }
    void exportWritesTheVisibleWeek()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        Fixture f;
        QTemporaryDir dir;
        // Sends the suggested path into the temporary folder, so the test writes nothing to the
        // user's own downloads.
        f.env.fakes.folders->downloads = dir.path();
        const QString path = answer.isEmpty() ? QString() : dir.filePath(answer);
        // Left unset for the cancelled row, where the user picks no file.
        if (!path.isEmpty()) f.env.fakes.files->answer = path;
        // Works on a copy, as replace() changes the array in place. The closing bracket is swapped
        // for one more entry and a new bracket; its day, the 10th, is just after the visible week.
        f.agenda.events = QByteArray(Week).replace(
            "\n]", R"(,{"type":"plan","id":43,"title":"La semaine suivante","datePlanUser":"2025-03-10"}])");
        f.open();
        f.screen->findChild<QAction *>(u"memberCalendar.export"_s)->trigger();
        QTRY_COMPARE(f.env.fakes.files->asked.size(), 1);
        // The suggested name carries the first and last visible days, Monday the 3rd and Sunday
        // the 9th for a calendar set to the 5th.
        QCOMPARE(f.env.fakes.files->asked.first(),
                 dir.filePath(u"kelumo-mon-calendrier-2025-03-03-2025-03-09.ics"_s));
        QTRY_VERIFY(f.settled());
        // Cancelling is not an error: no notice is shown.
        if (notice.isEmpty()) {
            QVERIFY(f.notices().isEmpty());
            return;
        }
        QTRY_VERIFY(!f.notices().isEmpty());
        QVERIFY2(f.notices().first().startsWith(notice), qPrintable(f.notices().first()));
        // The failed export ends here, since there is no file to read.
        if (!notice.startsWith(u"Calendrier")) return;
        QCOMPARE(f.notices().first(), notice + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ics = file.readAll();
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\n"));
        // The four entries of the week; the one added for the 10th is not counted.
        QCOMPARE(ics.count("BEGIN:VEVENT"), 4);
        // Each text is looked for together with its line ending, so extra characters after it
        // would fail. The whole-day plan on the 7th ends on the 8th, as DTEND is exclusive.
        for (const char *line :
             {"UID:cours-1@kelumo", "SUMMARY:Événement", "LOCATION:Salle Soleil",
              "DESCRIPTION:Coach: Léa Roy", "UID:plan-40@kelumo", "SUMMARY:Remise en forme",
              "LOCATION:Salle Lune", "UID:plan-41@kelumo", "UID:plan-42@kelumo",
              "DTSTART;VALUE=DATE:20250307", "DTEND;VALUE=DATE:20250308"})
            QVERIFY2(ics.contains(QByteArray(line) + "\r\n"), line);
        QVERIFY(!ics.contains("plan-43"));
    }

    void membersMenusOpenIt()
    {
        Fixture f;
        const std::vector<ModuleMenu> modules = modulesForRole(Role::Client);
        // The place is fixed too: second entry of the first module. Moving the entry in the menu
        // means changing these indexes.
        const MenuEntry &entry = modules.at(0).entries.at(1);
        QCOMPARE(entry.label, u"Mon calendrier"_s);
        QVERIFY(entry.action);
        entry.action(f.stack.top());
        QTRY_VERIFY(qobject_cast<MemberCalendarScreen *>(f.stack.top()));
        auto *screen = qobject_cast<MemberCalendarScreen *>(f.stack.top());
        // Opened from the menu, the calendar has no plan to place.
        QVERIFY(!screen->placingPlanId());
        QTRY_COMPARE(f.requestsTo("GET /calendar/mine"), 1);
        // Lets the reads of the first calendar end before it is closed.
        QTRY_VERIFY(screen->pendingWork() == 0);
        screen->finish();
        QTRY_VERIFY(!qobject_cast<MemberCalendarScreen *>(f.stack.top()));

        JwtClaims claims;
        claims.id = 5;
        // Written in lower case, unlike the role used to sign in above; the menu must still offer
        // the calendar.
        claims.typeuser = u"client"_s;
        auto *menu = new GenericMenu(f.stack.top(), Session(claims));
        // The menu is placed inside the screen at the bottom of the stack, so a click on it acts
        // in the same window.
        f.stack.top()->setBody(menu);
        auto *button = menu->findChild<QPushButton *>(u"genericMenu.button1"_s);
        QCOMPARE(button->text(), u"Mon calendrier"_s);
        QVERIFY(button->isEnabled());
        // The second way in: the button must lead to the same kind of screen as the menu entry
        // did.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MemberCalendarScreen *>(f.stack.top()));
        // Waits for the reads to end, so that the fixture is not taken down in the middle of them.
        QTRY_VERIFY(f.stack.top()->pendingWork() == 0);
    }
};

// The .moc included after this line holds the generated code that Q_OBJECT needs for a class
// defined in a .cpp file.
QTEST_MAIN(TestMemberCalendarScreen)
#include "tst_member_calendar_screen.moc"

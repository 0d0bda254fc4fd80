/*
 * Builds the member calendar's gallery entries and the fake server data behind them. Building the
 * list registers an answer function; each entry holds one function that opens the calendar over
 * the home screen and, for two of them, another that acts on the window afterwards. The agenda,
 * the detail answers and the interactions refer to one another by id, so course 71 or plan 3 has
 * to stay the same in all of them. Dates are counted from the current week's Monday, which keeps
 * each appointment on the same weekday whenever the pictures are made.
 */
#include "member_calendar_gallery.h"

#include "calendar/calendar_view.h"
#include "home_gallery.h"
#include "view/calendar/member_calendar_screen.h"

#include <QDate>
#include <QTest>

namespace {

// Monday of the week the calendar opens on.
QDate galleryMonday()
{
    // Read once, so both uses below see the same date. Qt numbers Monday 1 and Sunday 7: a Monday
    // adds 0 days, a Sunday adds -6 and so stays in the week that is ending.
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

// Offsets may be negative or go past 6: 0 is this Monday, -5 the Wednesday before it and 8 the
// Tuesday after.
QString calendarDay(int fromMonday)
{
    return galleryMonday().addDays(fromMonday).toString(Qt::ISODate);
}

// Member 101's agenda: courses in the two coloured rooms, a plan his coach
// scheduled (no end: one hour), one he scheduled himself, a whole-day plan,
// and a few entries in the weeks around for the month view.
QByteArray memberAgenda()
{
    struct Course
    {
        // The day is an offset for calendarDay(), not a day of the month.
        int id, day;
        const char *title, *start, *end;
    };
    // The ids do more than tell courses apart: memberCalendarAnswer() accepts only those starting
    // with 7 and picks the room by parity, so 71 is in room 1 and 72 in room 2.
    static const Course courses[] = {
        {71, 0, "Yoga Vinyasa", "09:00:00", "10:00:00"},  {72, 0, "Pilates", "18:30:00", "19:30:00"},
        {73, 1, "HIIT", "12:15:00", "13:00:00"},          {74, 2, "Stretching", "09:00:00", "10:00:00"},
        {75, 3, "Boxe anglaise", "10:30:00", "11:30:00"}, {76, 4, "Yoga Vinyasa", "09:00:00", "10:00:00"},
        {77, -5, "Pilates", "18:30:00", "19:30:00"},      {78, 8, "HIIT", "12:15:00", "13:00:00"},
        {79, 15, "Stretching", "09:00:00", "10:00:00"},
    };
    QStringList items;
    for (const Course &c : courses)
        items << QStringLiteral(
                     R"({"type":"cours","id":%1,"title":"%2","date":"%3","start":"%4","end":"%5"})")
                     .arg(c.id)
                     .arg(QString::fromUtf8(c.title), calendarDay(c.day), QLatin1String(c.start),
                          QLatin1String(c.end));
    // Both %1 take the same date from a single arg() call. There is no end time here, and
    // assignedBy 7 is the coach served under /users/7.
    items << QStringLiteral(R"({"type":"plan","id":81,"title":"Remise en forme débutant","date":"%1",)"
                            R"("datePlanUser":"%1","heureDebut":"17:00:00","planId":3,"assignedBy":7})")
                 .arg(calendarDay(2));
    // Here assignedBy is 101, the member's own id, which is what makes this plan self-scheduled.
    items << QStringLiteral(
                 R"({"type":"plan","id":82,"title":"Circuit intensif","date":"%1","start":"10:00:00",)"
                 R"("end":"11:30:00","datePlanUser":"%1","heureDebut":"10:00:00","heureFin":"11:30:00",)"
                 R"("planId":4,"assignedBy":101})")
                 .arg(calendarDay(3));
    // Leaving out every hour field makes this the whole-day plan.
    items << QStringLiteral(
                 R"({"type":"plan","id":83,"title":"Mobilité du dos","datePlanUser":"%1","planId":3,)"
                 R"("assignedBy":7})")
                 .arg(calendarDay(4));
    items << QStringLiteral(R"({"type":"plan","id":84,"title":"Circuit intensif","datePlanUser":"%1",)"
                            R"("heureDebut":"07:30:00","heureFin":"08:15:00","planId":4,"assignedBy":101})")
                 .arg(calendarDay(10));
    return '[' + items.join(u',').toUtf8() + ']';
}

// Returns nothing for a path it doesn't know, leaving that request unanswered here.
std::optional<FakeResponse> memberCalendarAnswer(const RecordedRequest &r)
{
    // The query is dropped before comparing, so the same full agenda comes back whatever range or
    // filter is asked for.
    const QByteArray path = r.target.split('?').first();
    if (path == "/calendar/mine") return FakeResponse::json(200, memberAgenda());
    // The prefix is seven characters up to the last slash, so mid(7) turns "/cours/74" into 74.
    // The exercise list's path has no slash after "cours" and can't match here.
    if (path.startsWith("/cours/7")) {
        const int id = path.mid(7).toInt();
        const bool sun = id % 2 == 1;
        return FakeResponse::json(
            200, QStringLiteral(R"({"cours":{"id":%1,"nom":"Cours","societeId":1,"coachId":7,"salleId":%2}})")
                     .arg(id)
                     .arg(sun ? 1 : 2)
                     .toUtf8());
    }
    if (path == "/salles/1")
        return FakeResponse::json(200, R"({"id":1,"nom":"Salle Soleil","societeId":1,"backcolor":"#FFE082",)"
                                       R"("fontcolor":"#3E2723"})");
    if (path == "/salles/2")
        return FakeResponse::json(200, R"({"id":2,"nom":"Salle Lune","societeId":1,"backcolor":"#B3E5FC",)"
                                       R"("fontcolor":"#01579B"})");
    if (path == "/users/7")
        return FakeResponse::json(200, R"({"id":7,"nom":"Roy","prenom":"Léa","email":"lea.roy@studio.fr",)"
                                       R"("typeuser":"Coach","backcolor":"#C5E1A5"})");
    if (path == "/users/101")
        return FakeResponse::json(200, R"({"id":101,"nom":"Laurent","prenom":"Camille",)"
                                       R"("email":"camille.laurent@studio.fr","typeuser":"Client"})");
    if (path == "/plans/3")
        return FakeResponse::json(200, R"({"id":3,"nom":"Remise en forme débutant","niveau":1,"societeId":1,)"
                                       R"("coachId":7,"salleId":1})");
    if (path == "/plans/4")
        return FakeResponse::json(
            200, R"({"id":4,"nom":"Circuit intensif","niveau":2,"societeId":1,"salleId":2})");
    // These rows all belong to course 71, the one whose details are opened by the click below.
    if (path == "/courssexercices")
        return FakeResponse::json(200, R"([{"id":1,"coursId":71,"ordre":0,"titre":"Salutation au soleil"},)"
                                       R"({"id":2,"coursId":71,"ordre":1,"titre":"Guerrier II"},)"
                                       R"({"id":3,"coursId":71,"ordre":2,"titre":"Posture de l’arbre"},)"
                                       R"({"id":4,"coursId":71,"ordre":3,"titre":"Relaxation"}])");
    if (path == "/plansexercices")
        return FakeResponse::json(200, R"([{"id":8,"planId":3,"ordre":0,"titre":"Squats"},)"
                                       R"({"id":9,"planId":3,"ordre":1,"titre":"Gainage"},)"
                                       R"({"id":10,"planId":3,"ordre":2,"titre":"Fentes avant"}])");
    return std::nullopt;
}

// Searches the window's whole tree of children and gives null when the calendar isn't there, so
// callers check before using it.
MemberCalendarScreen *calendarScreenOf(QWidget *window)
{
    return window->findChild<MemberCalendarScreen *>();
}

// An empty planId opens the calendar without a plan; an empty follow-up means nothing more is done
// to the window.
GalleryEntry calendarEntry(const QString &name, std::optional<int> planId,
                           std::function<void(QWidget *)> then = {})
{
    return {name,
            [planId] {
                // The plan id is captured by value because these functions run after
                // calendarEntry() has returned. Each run creates a new screen.
                return galleryOverHome(QStringLiteral("Client"),
                                       [planId] { return new MemberCalendarScreen(planId); });
            },
            1600, std::move(then)};
}

} // namespace

QList<GalleryEntry> memberCalendarGalleryEntries()
{
    // Registered along with the list, so the answers are in place before any of these entries can
    // be rendered.
    addGalleryAnswers(memberCalendarAnswer);
    QList<GalleryEntry> out;
    out << calendarEntry(QStringLiteral("member-calendar-week"), std::nullopt);
    out << calendarEntry(QStringLiteral("member-calendar-month"), std::nullopt, [](QWidget *window) {
        if (MemberCalendarScreen *screen = calendarScreenOf(window)) {
            screen->calendar()->setView(CalendarViewKind::Month);
            // Monday plus 3 is Thursday, a day with both course 75 and plan 82, so the selected
            // day isn't an empty one.
            screen->calendar()->grid()->selectSlot(QDateTime(galleryMonday().addDays(3), QTime(10, 0)));
        }
    });
    // The details of Monday's yoga, as a tap opens them.
    out << calendarEntry(QStringLiteral("member-calendar-details"), std::nullopt, [](QWidget *window) {
        MemberCalendarScreen *screen = calendarScreenOf(window);
        if (!screen) return;
        CalendarGrid *grid = screen->calendar()->grid();
        // The key joins the agenda entry's type and id; 71 is the yoga course at offset 0.
        const QRect box = grid->appointmentRect(QStringLiteral("cours:71"));
        // The click goes to the viewport, the widget that receives a scroll area's mouse events.
        // Without a valid rectangle there is no point to aim at, so no click is sent.
        if (box.isValid()) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    });
    // Plan 3 is one the fake server can describe, with its exercises, room 1 and coach 7.
    out << calendarEntry(QStringLiteral("member-calendar-placing"), 3);
    return out;
}

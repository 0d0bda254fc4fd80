/*
 * Builds two gallery pictures of the course calendar, one by week and one by month, from made-up
 * rooms, coaches and courses. calendarShot() raises a flag and creates the screen,
 * calendarAnswers() replies to the screen's requests while the flag is up, and showCalendar() then
 * sets the screen up through its own buttons. Course dates follow the current date, so the courses
 * fall in the current week whenever the gallery runs.
 */
#include "cours_calendar_gallery.h"

#include "calendar/calendar_view.h"
#include "home_gallery.h"
#include "view/cours/cours_calendar_screen.h"
#include "view/cours/salle_calendar.h"

#include <QDate>
#include <QToolButton>

namespace {

// Set while a calendar shot is shown: its coloured coaches and rooms are
// not the other screens' fixtures.
bool calendarShotShown = false;

// Qt numbers Monday 1 to Sunday 7, and the modulo turns Sunday into 0, so weeks start on Sunday.
// On a Wednesday, weekDay(5) is today - 3 + 5, the Friday two days ahead; on a Sunday, weekDay(0)
// is today.
QDate weekDay(int fromSunday)
{
    const QDate today = QDate::currentDate();
    return today.addDays(-(today.dayOfWeek() % 7) + fromSunday);
}

// A week of the big room: one course a coach, a validated one, a cancelled
// one, two that share the room at the same time, one without coach.
QByteArray calendarCourses(int salleId)
{
    struct Row
    {
        int id;
        const char *nom;
        int day; // from Sunday
        const char *from, *to;
        int coach;  // 0: none
        int places; // 0: no limit
        bool validated, canceled;
    };
    // Courses 303 and 304 overlap from 09:30 to 10:00 on the same day, which gives the shared
    // slot. The coach ids must exist in the coach list of calendarAnswers().
    static const Row big[] = {
        {301, "Cardio training", 1, "08:00:00", "09:00:00", 201, 14, true, false},
        {302, "Yoga du matin", 2, "08:30:00", "09:30:00", 202, 12, false, false},
        {303, "Pilates", 3, "09:00:00", "10:00:00", 203, 10, false, false},
        {304, "Body pump", 3, "09:30:00", "10:30:00", 204, 16, false, false},
        {305, "Boxe anglaise", 4, "08:00:00", "09:30:00", 205, 16, false, true},
        {306, "Stretching et mobilité des hanches", 4, "10:00:00", "11:00:00", 202, 8, false, false},
        {307, "Méditation", 5, "08:15:00", "09:00:00", 0, 0, false, false},
        {308, "Stage week-end", 6, "09:00:00", "10:30:00", 203, 20, false, false},
        {309, "Zumba", 1, "18:00:00", "19:00:00", 204, 20, false, false},
    };
    static const Row small[] = {
        {311, "Spinning", 2, "08:00:00", "09:00:00", 205, 12, false, false},
    };
    QByteArrayList items;
    const auto rows = salleId == 1 ? std::span<const Row>(big) : std::span<const Row>(small);
    for (const Row &r : rows) {
        // The name is filled in before %4 to %8, so a name holding a percent sign and a digit
        // would be taken for a place marker. Names go in unescaped and must not contain quotes or
        // backslashes either.
        QString item =
            QStringLiteral(R"({"id":%1,"nom":"%2","societeId":1,"salleId":%3,"dateCours":"%4",)"
                           R"("heureDebut":"%5","heureFin":"%6","attendanceValidated":%7,)"
                           R"("canceled":%8)")
                .arg(r.id)
                .arg(QString::fromUtf8(r.nom))
                .arg(salleId)
                .arg(weekDay(r.day).toString(Qt::ISODate), QLatin1String(r.from), QLatin1String(r.to),
                     r.validated ? QStringLiteral("true") : QStringLiteral("false"),
                     r.canceled ? QStringLiteral("true") : QStringLiteral("false"));
        // A zero leaves the key out instead of sending 0, so course 307 has neither a coach nor a
        // limit.
        if (r.coach) item += QStringLiteral(R"(,"coachId":%1)").arg(r.coach);
        if (r.places) item += QStringLiteral(R"(,"nbrePlace":%1)").arg(r.places);
        items << (item + u'}').toUtf8();
    }
    return '[' + items.join(',') + ']';
}

std::optional<FakeResponse> calendarAnswers(const RecordedRequest &r)
{
    // Without this test the coach and room replies would also reach the other screens of the
    // gallery.
    if (!calendarShotShown) return std::nullopt;
    const QByteArray &t = r.target;
    if (t == "/salles/societe/1")
        return FakeResponse::json(200, R"([{"id":1,"nom":"Salle Soleil","societeId":1,"backcolor":"#FFE082",)"
                                       R"("fontcolor":"#3E2723"},{"id":2,"nom":"Salle Lune","societeId":1,)"
                                       R"("backcolor":"#B3E5FC","fontcolor":"#01579B"},)"
                                       R"({"id":3,"nom":"Studio vélo","societeId":1}])");
    // Coach 205 has no first name and no colours, and room 3 above has no colours, so the screen
    // is also shown with those fields absent.
    if (t.startsWith("/users?typeuser=Coach"))
        return FakeResponse::json(
            200, R"([{"id":201,"nom":"Moreau","prenom":"Julie","email":"j@s.fr","typeuser":"Coach",)"
                 R"("backcolor":"#1E88E5","fontcolor":"#FFFFFF"},)"
                 R"({"id":202,"nom":"Bernard","prenom":"Hugo","email":"h@s.fr","typeuser":"Coach",)"
                 R"("backcolor":"#43A047","fontcolor":"#FFFFFF"},)"
                 R"({"id":203,"nom":"Petit","prenom":"Inès","email":"i@s.fr","typeuser":"Coach",)"
                 R"("backcolor":"#8E24AA","fontcolor":"#FFFFFF"},)"
                 R"({"id":204,"nom":"Roux","prenom":"Sami","email":"s@s.fr","typeuser":"Coach",)"
                 R"("backcolor":"#FFB300","fontcolor":"#212121"},)"
                 R"({"id":205,"nom":"Garnier","email":"g@s.fr","typeuser":"Coach"}])");
    // The whole target must match, so a request with one more parameter gets no answer here. Room
    // 3 is an empty calendar.
    for (int salle : {1, 2, 3})
        if (t == "/cours?societeId=1&salleId=" + QByteArray::number(salle))
            return FakeResponse::json(200, salle == 3 ? "[]" : calendarCourses(salle));
    // The same counts go out whichever courses are asked for. Courses 301, 303 and 311 are full,
    // 14 of 14 for the first, while 305, 307 and 309 are left out of the map.
    if (t.startsWith("/cours/count-participants"))
        return FakeResponse::json(200, R"({"301":14,"302":7,"303":10,"304":3,"306":9,"308":4,"311":12})");
    return std::nullopt;
}

QWidget *calendarShot()
{
    return galleryOverHome(QStringLiteral("Admin"), [] {
        // Raised before the screen is built, so that requests sent from its constructor are
        // answered too; the destroyed signal lowers it again.
        calendarShotShown = true;
        auto *screen = new CoursCalendarScreen();
        QObject::connect(screen, &QObject::destroyed, [] { calendarShotShown = false; });
        return screen;
    });
}

// What the user does before the picture: the cancelled courses shown, the
// hours zoomed out to 30 pixels a slot so that a morning fits, and the view.
void showCalendar(QWidget *app, CalendarViewKind view)
{
    auto *screen = app->findChild<CoursCalendarScreen *>();
    // The room tabs depend on replies that arrive later, so nothing is touched until a calendar is
    // visible. If the wait fails, the picture is taken without these settings.
    if (!screen || !galleryWaitFor([screen] { return screen->visibleCalendar() != nullptr; },
                                   QStringLiteral("the room tabs")))
        return;
    if (!screen->showsCancelled())
        if (auto *toggle = screen->findChild<QToolButton *>(QStringLiteral("coursCalendar.cancelled")))
            toggle->click();
    // The direction is chosen once, from the starting height, so 30 has to be a height the zoom
    // steps land on exactly. A missing button ends the loop.
    const char *zoom = screen->slotHeight() > 30 ? "coursCalendar.zoomOut" : "coursCalendar.zoomIn";
    while (screen->slotHeight() != 30)
        if (auto *button = screen->findChild<QToolButton *>(QString::fromLatin1(zoom)))
            button->click();
        else
            break;
    screen->visibleCalendar()->view()->setView(view);
}

} // namespace

QList<GalleryEntry> coursCalendarGalleryEntries()
{
    // Registered along with the entries, these answers stay silent until calendarShot() raises the
    // flag.
    addGalleryAnswers(calendarAnswers);
    QList<GalleryEntry> out;
    // Both entries build the same screen and differ only in the view chosen once it is ready.
    out << GalleryEntry{.name = QStringLiteral("cours-calendar-week"),
                        .factory = calendarShot,
                        .then = [](QWidget *app) { showCalendar(app, CalendarViewKind::Week); }};
    out << GalleryEntry{.name = QStringLiteral("cours-calendar-month"),
                        .factory = calendarShot,
                        .then = [](QWidget *app) { showCalendar(app, CalendarViewKind::Month); }};
    return out;
}

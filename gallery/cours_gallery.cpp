/*
 * Lists the pictures of the course screens and supplies the courses, rooms and participants they
 * load. The entry function first registers an answering function for the fake server, then returns
 * factories that open each screen over a signed-in home window. Nothing is built until a factory
 * runs, so dates are worked out at that moment and requests find the answers already registered.
 * The sample course of the form is the third course of the list, so both show the same data.
 */
#include "cours_gallery.h"

#include "home_gallery.h"
#include "view/cours/cours_form_screen.h"
#include "view/cours/cours_list_screen.h"

#include <QDate>
#include <QPushButton>
#include <QTimer>

namespace {

// Dates are relative to today, so the courses stay around the current day whenever the gallery
// runs: on the 10th, day(-2) gives the 8th.
QString day(int plusDays)
{
    return QDate::currentDate().addDays(plusDays).toString(Qt::ISODate);
}

// A week of the studio's courses, in its two rooms.
QByteArray courses()
{
    struct Row
    {
        int id;
        const char *nom;
        int days;
        const char *from, *to;
        int salle, coach;
        int places; // 0: no limit
        bool validated, canceled;
    };
    // The rows cover the states a list must cope with: two past and validated, one cancelled, some
    // without a place limit, one in room 7, which Salles does not list, and one with neither room
    // nor coach.
    const Row rows[] = {
        {1, "Yoga du matin", -2, "08:00:00", "09:00:00", 1, 149, 12, true, false},
        {2, "Pilates", -1, "12:15:00", "13:00:00", 2, 150, 10, true, false},
        {3, "Boxe anglaise", 0, "18:00:00", "19:30:00", 1, 151, 16, false, false},
        {4, "Cardio training", 1, "07:30:00", "08:15:00", 2, 149, 0, false, false},
        {5, "Stretching", 2, "19:00:00", "20:00:00", 1, 152, 8, false, true},
        {6, "Zumba", 3, "18:30:00", "19:30:00", 7, 150, 20, false, false},
        {7, "Méditation", 4, "20:00:00", "20:45:00", 0, 0, 0, false, false},
    };
    QByteArrayList items;
    for (const Row &r : rows) {
        // Each arg() fills the lowest placeholder left, so the calls must keep the order of the
        // numbers; the three-argument call fills %4 to %6 together. The object stays open here, so
        // that optional keys can follow before the brace is added.
        QString item =
            QStringLiteral(R"({"id":%1,"nom":"%2","societeId":1,"typeCoursId":%3,"dateCours":"%4",)"
                           R"("heureDebut":"%5","heureFin":"%6","attendanceValidated":%7,"canceled":%8)")
                .arg(r.id)
                .arg(QString::fromUtf8(r.nom))
                .arg(r.id)
                .arg(day(r.days), QLatin1String(r.from), QLatin1String(r.to))
                .arg(r.validated ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(r.canceled ? QStringLiteral("true") : QStringLiteral("false"));
        // A zero leaves the key out altogether instead of sending 0, so the client sees a course
        // without that value.
        if (r.salle) item += QStringLiteral(R"(,"salleId":%1)").arg(r.salle);
        if (r.coach) item += QStringLiteral(R"(,"coachId":%1)").arg(r.coach);
        if (r.places) item += QStringLiteral(R"(,"nbrePlace":%1)").arg(r.places);
        items << (item + u'}').toUtf8();
    }
    return '[' + items.join(',') + ']';
}

const QByteArray Salles =
    R"([{"id":1,"nom":"Grande salle","societeId":1},{"id":2,"nom":"Studio 2","societeId":1}])";

// The query is cut off before comparing, so "/cours?x=1" matches "/cours". An empty result means
// "not mine" and lets the next answering function try; a POST to /cours takes that way.
std::optional<FakeResponse> coursAnswers(const RecordedRequest &r)
{
    const QByteArray path = r.target.split('?').first();
    if (path == "/cours" && r.method == "GET") return FakeResponse::json(200, courses());
    if (path == "/salles" || path == "/salles/societe/1") return FakeResponse::json(200, Salles);
    if (path == "/courssparticipants") {
        QByteArrayList items;
        for (int i = 0; i < 9; ++i)
            items << QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                         R"(,"societeId":1,"coursId":3,"clientId":101,"status":"approved"})";
        return FakeResponse::json(200, '[' + items.join(',') + ']');
    }
    return std::nullopt;
}

// Keep these values in step with row 3 of courses(); `validated` is what sets the locked form
// apart from the ordinary one.
CoursDto sampleCours(bool validated = false)
{
    CoursDto c;
    c.id = 3;
    c.nom = QStringLiteral("Boxe anglaise");
    c.societeId = 1;
    c.typeCoursId = 3;
    c.salleId = 1;
    c.coachId = 151;
    c.dateCours = day(0);
    c.heureDebut = QStringLiteral("18:00:00");
    c.heureFin = QStringLiteral("19:30:00");
    c.nbrePlace = 16;
    c.remarquesCoach = QStringLiteral("Gants et protège-dents obligatoires.");
    c.remarquesClient = QStringLiteral("Arrivez 10 minutes en avance pour l’échauffement.");
    c.attendanceValidated = validated;
    return c;
}

constexpr int SettleMs = 1600;

} // namespace

QList<GalleryEntry> coursGalleryEntries()
{
    addGalleryAnswers(coursAnswers);
    QList<GalleryEntry> out;
    out << GalleryEntry{
        QStringLiteral("cours-list-admin"),
        [] { return galleryOverHome(QStringLiteral("Admin"), [] { return new CoursListScreen(); }); },
        SettleMs};
    out << GalleryEntry{QStringLiteral("cours-form"),
                        [] {
                            return galleryOverHome(QStringLiteral("Admin"),
                                                   [] { return new CoursFormScreen(sampleCours()); });
                        },
                        SettleMs};
    out << GalleryEntry{QStringLiteral("cours-form-locked"),
                        [] {
                            return galleryOverHome(QStringLiteral("Coach"),
                                                   [] { return new CoursFormScreen(sampleCours(true)); });
                        },
                        SettleMs};
    out << GalleryEntry{QStringLiteral("cours-form-new"),
                        [] {
                            // Both ends use one date read once, so a run that crosses midnight
                            // cannot split the slot over two days.
                            return galleryOverHome(QStringLiteral("Admin"), [] {
                                const QDate d = QDate::currentDate().addDays(1);
                                return CoursFormScreen::forSlot(std::nullopt, 2, QDateTime(d, QTime(9, 30)),
                                                                QDateTime(d, QTime(10, 30)));
                            });
                        },
                        SettleMs};
    out << GalleryEntry{.name = QStringLiteral("cours-repeat-dialog"),
                        .factory =
                            [] {
                                return galleryOverHome(QStringLiteral("Admin"),
                                                       [] { return new CoursFormScreen(sampleCours()); });
                            },
                        // Opened once the form has loaded, as a user would.
                        .then =
                            [](QWidget *app) {
                                // Without a button of that name nothing is clicked, and the
                                // picture shows the form alone.
                                if (auto *b =
                                        app->findChild<QPushButton *>(QStringLiteral("coursForm.repeat")))
                                    b->click();
                            }};
    return out;
}

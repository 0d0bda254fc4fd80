/*
 * Plays the server and the user for gallery pictures of the course offer. coursOfferAnswer matches
 * a recorded request's path against fixed routes and returns canned JSON, or nothing for a path it
 * doesn't know; the course list is built anew by offer() on each request, with dates counted from
 * today. The two window helpers act later, from a 700 ms single-shot timer, so they need a running
 * event loop and a window whose widgets have been filled from those answers by then.
 */
#include "offer_gallery.h"

#include <QDate>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {

// Turns the table into a JSON array, one object per row. Ids follow row order from 1, and the
// participants and exercises served below carry coursId 1, so whichever row stands first is the
// course they belong to.
QByteArray offer()
{
    struct Course
    {
        const char *nom;
        int inDays;
        const char *start, *end;
        const char *coach;  // JSON of the coach reference, or empty
        const char *salle;  // JSON of the room reference, or empty
        const char *places; // JSON members for the places
        const char *status; // JSON members for the member's registration
    };
    // The rows vary what is present as well as its value: full with a waiting rank (Boxe anglaise,
    // 0 of 8 left, rank 3), full without a registration (Stretching), a capacity without remaining
    // places (Zumba), no coach, no room, empty names, a long title and an unpadded start time,
    // "7:5".
    static const Course courses[] = {
        {"Yoga Vinyasa", 1, "09:00:00", "10:00:00", R"({"id":7,"prenom":"Léa","nom":"Roy"})",
         R"({"id":2,"nom":"Studio Lumière"})", R"("nbrePlace":12,"placesRestantes":5)", ""},
        {"Pilates", 1, "12:15:00", "13:00:00", R"({"id":8,"prenom":"Hugo","nom":"Bernard"})",
         R"({"id":3,"nom":"Salle Zen"})", R"("nbrePlace":10,"placesRestantes":2)", R"("myStatus":"pending")"},
        {"Boxe anglaise", 2, "18:30:00", "20:00:00", R"({"id":9,"prenom":"Nadia","nom":""})",
         R"({"id":4,"nom":"Ring"})", R"("nbrePlace":8,"placesRestantes":0)",
         R"("myStatus":"pending","myRangAttente":3)"},
        {"Cardio training", 2, "7:5", "8:00:00", "", R"({"id":5,"nom":""})", "", R"("myStatus":"approved")"},
        {"Stretching", 3, "10:00:00", "10:45:00", R"({"id":7,"prenom":"Léa","nom":"Roy"})",
         R"({"id":3,"nom":"Salle Zen"})", R"("nbrePlace":15,"placesRestantes":0)", ""},
        {"Aquagym", 3, "16:00:00", "17:00:00", R"({"id":10,"prenom":"Marc","nom":"Petit"})",
         R"({"id":6,"nom":"Piscine"})", R"("nbrePlace":20,"placesRestantes":14)", R"("myStatus":"rejected")"},
        {"Zumba", 4, "19:00:00", "20:00:00", R"({"id":11,"prenom":"","nom":""})", "", R"("nbrePlace":25)",
         ""},
        {"Cross training intensif du samedi matin, niveau confirmé", 5, "08:30:00", "10:00:00",
         R"({"id":8,"prenom":"Hugo","nom":"Bernard"})", R"({"id":4,"nom":"Ring"})",
         R"("nbrePlace":12,"placesRestantes":1)", ""},
        {"Méditation", 6, "20:30:00", "21:15:00", R"({"id":7,"prenom":"Léa","nom":"Roy"})",
         R"({"id":3,"nom":"Salle Zen"})", "", R"("myStatus":"pending")"},
        {"Spinning", 7, "06:45:00", "07:30:00", R"({"id":9,"prenom":"Nadia","nom":""})",
         R"({"id":2,"nom":"Studio Lumière"})", R"("nbrePlace":16,"placesRestantes":0)",
         R"("myStatus":"pending","myRangAttente":1)"},
        {"Body pump", 8, "12:30:00", "13:15:00", "", "", R"("nbrePlace":18,"placesRestantes":9)", ""},
        {"Yoga prénatal", 9, "11:00:00", "12:00:00", R"({"id":12,"prenom":"Inès","nom":"Moreau"})",
         R"({"id":3,"nom":"Salle Zen"})", R"("nbrePlace":6,"placesRestantes":6)", R"("myStatus":"approved")"},
    };
    QByteArray out = "[";
    int id = 1;
    for (const Course &c : courses) {
        if (id > 1) out += ',';
        // The object stays open here so that optional members can follow. The first arg() fills
        // %1, then the four-argument call fills %2 to %5 in one pass, so a percent sign in a name
        // is not taken for a marker. Nothing is escaped: a quote or backslash in a name would
        // break the JSON.
        out +=
            QStringLiteral(R"({"id":%1,"societeId":1,"nom":"%2","dateCours":"%3","heureDebut":"%4",)"
                           R"("heureFin":"%5")")
                .arg(id++)
                .arg(QString::fromUtf8(c.nom), QDate::currentDate().addDays(c.inDays).toString(Qt::ISODate),
                     QLatin1String(c.start), QLatin1String(c.end))
                .toUtf8();
        // An empty string leaves the key out altogether instead of sending null. Coach and room
        // are bare values that get their key here; places and status already hold whole members
        // and need only the comma.
        if (*c.coach) out += QByteArray(R"(,"coach":)") + c.coach;
        if (*c.salle) out += QByteArray(R"(,"salle":)") + c.salle;
        if (*c.places) out += QByteArray(",") + c.places;
        if (*c.status) out += QByteArray(",") + c.status;
        out += '}';
    }
    return out + ']';
}

} // namespace

std::optional<FakeResponse> coursOfferAnswer(const RecordedRequest &r)
{
    // The query is dropped before matching, so filters in it have no effect on the answer.
    const QByteArray path = r.target.split('?').first();
    if (path == "/cours/available") return FakeResponse::json(200, offer());
    // Participants 1 and 4 are marked present, the others lack the key. Client 299 has no user
    // route below, so looking that one up yields nullopt.
    if (path == "/courssparticipants")
        return FakeResponse::json(200,
                                  R"([{"id":1,"societeId":1,"coursId":1,"clientId":201,"present":true},)"
                                  R"({"id":2,"societeId":1,"coursId":1,"clientId":202},)"
                                  R"({"id":3,"societeId":1,"coursId":1,"clientId":203},)"
                                  R"({"id":4,"societeId":1,"coursId":1,"clientId":299,"present":true}])");
    if (path == "/users/201")
        return FakeResponse::json(200, R"({"id":201,"nom":"Martin","prenom":"Zoé","email":"zoe@studio.fr",)"
                                       R"("typeuser":"Client"})");
    if (path == "/users/202")
        return FakeResponse::json(200, R"({"id":202,"nom":"Durand","prenom":"Paul","email":"paul@studio.fr",)"
                                       R"("typeuser":"Client"})");
    // No first name and an empty last name: the email is all that is left to show for this
    // participant.
    if (path == "/users/203")
        return FakeResponse::json(200, R"({"id":203,"nom":"","email":"alex@studio.fr","typeuser":"Client"})");
    if (path == "/courssexercices")
        return FakeResponse::json(
            200, R"([{"id":1,"coursId":1,"ordre":0,"titre":"Salutation au soleil","dureeMinutes":8},)"
                 R"({"id":2,"coursId":1,"ordre":1,"titre":"Guerrier II","repetitions":5,"series":2},)"
                 R"({"id":3,"coursId":1,"ordre":2,"titre":"Respiration","description":"Assis, yeux fermés"},)"
                 R"({"id":4,"coursId":1,"ordre":3,"titre":"Savasana","dureeMinutes":5.4}])");
    return std::nullopt;
}

void clickOfferCardButton(QWidget *window, const char *button)
{
    const QString name = QStringLiteral("coursAvailable.card1.") + QLatin1String(button);
    // The name is captured by value, so the caller's string may be gone when the timer fires. With
    // the window as context, the call is dropped if the window is destroyed first; a button that
    // isn't found is skipped.
    QTimer::singleShot(700, window, [window, name] {
        if (auto *b = window->findChild<QPushButton *>(name)) b->click();
    });
}

void scrollOfferToEnd(QWidget *window)
{
    QTimer::singleShot(700, window, [window] {
        // The maximum is read when the timer fires, because the scroll range depends on the cards
        // laid out by then.
        if (auto *list = window->findChild<QScrollArea *>(QStringLiteral("coursAvailable.cards")))
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    });
}

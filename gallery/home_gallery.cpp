/*
 * Plays a small studio on a fake server and lists the pictures of the home window and the screens
 * opened from it. A factory signs a role in by storing a token and installing the request handler,
 * creates the main window, waits for the home screen and then puts the wanted screen on top. The
 * handler asks the offer, billing and registered answers before its own routes, so other galleries
 * can add data. The backend pointers must be set before any factory runs. The sample objects reuse
 * ids from the answers, so forms and lists agree.
 */
#include "home_gallery.h"

#include "billing_gallery.h"

#include "billing_gallery.h"
#include "cours_gallery.h"
#include "offer_gallery.h"
#include "fake_http_server.h"
#include "fake_platform.h"
#include "main_app.h"
#include "services/theme_controller.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "view/connection_info_screen.h"
#include "view/cours/cours_available_screen.h"
#include "view/home_menus.h"
#include "view/cours/cours_attendance_screen.h"
#include "view/cours/cours_participants_screen.h"
#include "view/admin/subscription_plan_form_screen.h"
#include "view/admin/subscription_plans_list_screen.h"
#include "view/billing/tarif_form_screen.h"
#include "view/billing/tarifs_list_screen.h"
#include "view/admin/audit_entry_row.h"
#include "view/admin/audit_logs_screen.h"
#include "view/cours/typecours_form_screen.h"
#include "view/cours/typecours_list_screen.h"
#include "view/home_screen.h"
#include "view/people/coach_form_screen.h"
#include "view/people/coachs_list_screen.h"
#include "view/people/member_form_screen.h"
#include "view/people/user_form_screen.h"
#include "view/people/users_list_screen.h"
#include "view/people/members_screen.h"
#include "view/salles/salle_form_screen.h"
#include "view/salles/salles_list_screen.h"
#include "view/societes/societe_form_screen.h"
#include "view/societes/societes_list_screen.h"
#include "view/screens.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QDateTime>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace {

// Borrowed pointers set by setHomeGalleryBackend. signIn uses them without a check, so both must
// be valid whenever a factory runs.
FakeHttpServer *server = nullptr;
FakeSecureStore *secure = nullptr;
// Read when the manifest is requested, not when the entry is made; signIn therefore sets it afresh
// for each window, and one shot's update offer does not carry over to the next.
bool offerUpdate = false;

// The item function gets a zero-based index, and most callers add 1 or 100 to make an id. With n =
// 0 the result is an empty array, "[]".
QByteArray list(int n, const std::function<QByteArray(int)> &item)
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i)
        items << item(i);
    return '[' + items.join(',') + ']';
}

// Two studios; under the company theme the first one carries the colours the
// gallery's company theme shows, so the screens theme themselves the same way.
QByteArray companies()
{
    // Looked up at each request, since the same entries are rendered under more than one theme.
    const bool coloured = currentGalleryTheme() != QLatin1String("default");
    // The leading comma is part of the text: it is inserted between the last value of the first
    // company and its closing brace, so an empty string still leaves valid JSON.
    const QByteArray colours =
        coloured ? R"(,"buttoncolor":"#E91E63","backcolor":"#FFF8F0","fontcolor":"#2B2B2B")" : QByteArray();
    return R"([{"id":1,"nom":"Studio Rose","ville":"Lyon")" + colours +
           R"(},{"id":2,"nom":"Studio Océan","ville":"Nantes"}])";
}

// The index is shifted by 100 and goes into the id, the name and the address alike: person(1,
// "Client") is number 101, "Membre 101". That is also the id in the sign-in token.
QByteArray person(int i, const char *role)
{
    return QStringLiteral(
               R"({"id":%1,"nom":"Membre %1","prenom":"Alex","email":"membre%1@studio.fr","typeuser":"%2"})")
        .arg(100 + i)
        .arg(QLatin1String(role))
        .toUtf8();
}

// The rooms of the first studio, one without capacity, one without colours.
QByteArray rooms()
{
    return R"([{"id":1,"nom":"Salle Soleil","societeId":1,"capacite":20,"backcolor":"#FFE082",)"
           R"("fontcolor":"#3E2723"},{"id":2,"nom":"Salle Lune","societeId":1,"capacite":12,)"
           R"("backcolor":"#B3E5FC","fontcolor":"#01579B"},{"id":3,"nom":"Studio vélo","societeId":1,)"
           R"("capacite":16},{"id":4,"nom":"Atelier mobilité","societeId":1},)"
           R"({"id":5,"nom":"Grande salle","societeId":2,"capacite":40}])";
}

// A page of the activity log with one entry of each kind.
QByteArray auditPage()
{
    // The total of 137 at 50 a page promises three pages, while the page holds seven entries. They
    // vary on purpose in shape: the actor comes as an id, an email or a nested object, the entity
    // id as a number or as text, and some entries have none. The same page is returned whatever
    // page or filter the request names.
    return R"({"total":137,"page":1,"limit":50,"items":[)"
           R"({"actorUserId":101,"action":"UPDATE","entity":"cours","entityId":42,)"
           R"("createdAt":"2026-12-14T09:12:00Z","requestMethod":"PUT","requestPath":"/cours/42",)"
           R"("statusCode":200,"ipAddress":"192.168.1.24","changes":{"nom":{"from":"Yoga","to":"Yoga doux"},)"
           R"("nbrePlace":{"from":12,"to":14},"salleId":{"from":null,"to":{"id":2,"nom":"Salle Lune"}}}},)"
           R"({"actorEmail":"camille.laurent@studio.fr","actorRole":"Admin",)"
           R"("actor":{"nom":"Laurent","prenom":"Camille"},"action":"CREATE","entity":"salles","entityId":5,)"
           R"("createdAt":"2026-12-14T08:47:00Z","requestMethod":"POST","requestPath":"/salles","statusCode":201},)"
           R"({"actorEmail":"membre103@studio.fr","actorRole":"Client","action":"LOGIN","entity":"auth",)"
           R"("createdAt":"2026-12-14T08:30:00Z","requestMethod":"POST","requestPath":"/auth/login",)"
           R"("statusCode":200},{"actorUserId":104,"action":"DELETE","entity":"tarifs","entityId":"7",)"
           R"("createdAt":"2026-12-13T18:02:00Z","requestMethod":"DELETE","requestPath":"/tarifs/7",)"
           R"("statusCode":204},{"action":"LOGIN_FAILED","entity":"auth","actorEmail":"inconnu@example.com",)"
           R"("createdAt":"2026-12-13T17:55:00Z","requestMethod":"POST","requestPath":"/auth/login",)"
           R"("statusCode":401,"ipAddress":"203.0.113.9"},{"actorUserId":12,"action":"FAILED_REQUEST",)"
           R"("entity":"cours","entityId":9,"createdAt":"2026-12-13T16:20:00Z","requestMethod":"POST",)"
           R"("requestPath":"/cours/9/validate-attendance","statusCode":409},{"actorUserId":101,)"
           R"("action":"READ","entity":"invoices","createdAt":"2026-12-13T15:00:00Z","requestMethod":"GET",)"
           R"("requestPath":"/invoices","statusCode":200}]})";
}

// A studio of 48 members and 5 coaches, 7 courses today, 23 invoices, 11 credit
// movements and 9 courses open to registration.
std::vector<GalleryAnswers> &extraAnswers()
{
    // A local static exists from its first use, so it does not matter which file registers first.
    // The order of registration is the order in which the functions are asked.
    static std::vector<GalleryAnswers> answers;
    return answers;
}

// Answers every request of the gallery. The routes written out here look at the path and not at
// the method, so a PUT to one of them gets the same body as a GET; a gallery that needs the
// difference has to answer the request itself beforehand.
FakeResponse studio(const RecordedRequest &r)
{
    // These two come before the registered functions, so an answer added with addGalleryAnswers
    // cannot replace one that they give.
    if (auto offered = coursOfferAnswer(r)) return *offered;
    if (auto billing = billingGalleryAnswer(r)) return *billing;
    // The first function that returns a value ends the search; the routes below are reached when
    // all of them decline.
    for (const GalleryAnswers &answers : extraAnswers())
        if (std::optional<FakeResponse> answer = answers(r)) return *answer;
    const QByteArray path = r.target.split('?').first();
    if (path == "/manifest.json") {
        // Without an offer the manifest is missing, so the other windows have no update to
        // announce.
        if (!offerUpdate) return FakeResponse::json(404, R"({"message":"Introuvable"})");
        return FakeResponse::json(200, R"({"windows":{"version":"1.4.0","url":"setup/kelumo-1.4.0.exe",)"
                                       R"("date":"2026-12-01","size":"48 Mo"}})");
    }
    // The three lists a client may ask for, its own companies, all of them and those of user 101,
    // are the same two studios here.
    if (path == "/societes/mine" || path == "/societes" || path == "/users/101/societes")
        return FakeResponse::json(200, companies());
    // Prices and limits come in uneven forms: the first two plans have no price, the third costs 0
    // and is inactive, the fourth gives its price as text with a decimal comma. Keep this mix, as
    // it shows how the list deals with each.
    if (path == "/subscription-plans")
        return FakeResponse::json(
            200, R"([{"id":1,"nom":"Essentiel","maxClients":100,"maxCoachs":5,"maxSalles":2},)"
                 R"({"id":2,"nom":"Premium","maxClients":500,"maxCoachs":20,"maxSalles":8},)"
                 R"({"id":3,"nom":"Découverte","description":"Un mois pour essayer",)"
                 R"("prixMensuel":0,"maxClients":20,"actif":false},)"
                 R"({"id":4,"nom":"Réseau","description":"Plusieurs studios, coachs illimités",)"
                 R"("prixMensuel":"149,00","maxSalles":30}])");
    // The nested course type appears under three spellings, TypeCours, typeCours and TypeCour, and
    // one price is text. The last row has no nested type, no number of courses and a type id, 12,
    // that the nine course types below do not contain.
    if (path == "/tarifs")
        return FakeResponse::json(
            200,
            R"([{"id":1,"nom":"Séance Yoga","societeId":1,"typeCoursId":1,"prix":12.5,"nombreCours":1,)"
            R"("TypeCours":{"nom":"Yoga"}},)"
            R"({"id":2,"nom":"Carte 10 Yoga","societeId":1,"typeCoursId":1,"prix":110,"nombreCours":10,)"
            R"("TypeCours":{"nom":"Yoga"}},)"
            R"({"id":3,"nom":"Carte 5 Pilates","societeId":1,"typeCoursId":2,"prix":62.9,"nombreCours":5,)"
            R"("typeCours":{"nom":"Pilates"}},)"
            R"({"id":4,"nom":"Abonnement trimestriel boxe anglaise","societeId":1,"typeCoursId":3,)"
            R"("prix":"249.00","nombreCours":36,"TypeCour":{"nom":"Boxe anglaise"}},)"
            R"({"id":5,"nom":"Essai","societeId":1,"typeCoursId":12,"prix":0}])");
    // Compares the whole target because the role is in the query, and must stand before the plain
    // /users route, which would match as well. It holds only if typeuser is the first parameter;
    // the five coaches then get the ids 100 to 104.
    if (r.target.startsWith("/users?typeuser=Coach"))
        return FakeResponse::json(200, list(5, [](int i) { return person(i, "Coach"); }));
    // Indexes 0 to 47 are members with ids 100 to 147, and 48 to 52 are coaches with ids 148 to
    // 152. The sample courses name coaches from this second range, so changing the counts would
    // leave them without a person.
    if (path == "/users")
        return FakeResponse::json(200,
                                  list(53, [](int i) { return person(i, i < 48 ? "Client" : "Coach"); }));
    if (path == "/cours/available")
        return FakeResponse::json(200, list(9, [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"societeId":1})";
                                  }));
    if (path == "/cours")
        return FakeResponse::json(200, list(7, [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"nom":"Pilates","societeId":1})";
                                  }));
    if (path == "/invoices") {
        // A missing or unreadable limit becomes 0 and gives all 23 invoices. A limit of 10 gives
        // 10, and one of 50 still gives 23.
        const int limit =
            QUrlQuery(QUrl(QString::fromLatin1(r.target))).queryItemValue(QStringLiteral("limit")).toInt();
        return FakeResponse::json(200, list(std::min(23, limit > 0 ? limit : 23), [](int i) {
                                      return QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                                             R"(,"societeId":1,"clientId":101})";
                                  }));
    }
    if (path == "/typecours") {
        // The nine names go with the count of 9 below; a larger count would read past the array.
        // Being static, the array can be used by the lambda without a capture.
        static const char *names[] = {"Yoga", "Pilates", "Boxe anglaise", "Cardio training", "Stretching",
                                      "Aquagym", "Zumba", "Cross training", "Méditation"};
        return FakeResponse::json(200, list(9, [](int i) {
                                      // Indexes 0 to 6 belong to the first studio, 7 and 8 to the
                                      // second, so a list over both companies has something to
                                      // tell apart.
                                      return QStringLiteral(R"({"id":%1,"nom":"%2","societeId":%3,"societeNom":"%4"})")
                                          .arg(i + 1)
                                          .arg(QString::fromUtf8(names[i]))
                                          .arg(i < 7 ? 1 : 2)
                                          .arg(i < 7 ? QStringLiteral("Studio Rose") : QStringLiteral("Studio Océan"))
                                          .toUtf8();
                                  }));
    }
    if (path == "/decomptes")
        return FakeResponse::json(200, list(11, [](int) {
                                      return QByteArray(
                                          R"({"societeId":1,"clientId":101,"typeCoursId":1,"quantite":2,"montant":12})");
                                  }));
    // A single course is wrapped in a "cours" object, unlike the entries of the lists. Number 13
    // differs from 12 by its validated attendance, which is what the "-validated" entries rely on.
    if (path == "/cours/12" || path == "/cours/13")
        return FakeResponse::json(200, path == "/cours/12"
                                           ? R"({"cours":{"id":12,"nom":"Pilates","societeId":1,"nbrePlace":12}})"
                                           : R"({"cours":{"id":13,"nom":"Yoga","societeId":1,"nbrePlace":8,)"
                                             R"("attendanceValidated":true}})");
    if (path == "/courssparticipants") {
        // Course 12 is full: twelve members of the studio take part, two wait their turn.
        const bool approvedOnly = r.target.endsWith("status=approved");
        return FakeResponse::json(200, list(approvedOnly ? 6 : 14, [](int i) {
                                      const QByteArray id = QByteArray::number(500 + i);
                                      const QByteArray client = QByteArray::number(100 + i);
                                      QByteArray extra = R"(,"status":"approved")";
                                      // The indexes 12 and 13 wait for a place with the ranks 1
                                      // and 2, hence the subtraction of 11. This assignment
                                      // replaces the approved status, so it has to come before the
                                      // lines that append further keys.
                                      if (i >= 12) extra = R"(,"status":"pending","rangAttente":)" + QByteArray::number(i - 11);
                                      if (i == 2 || i == 4) extra += R"(,"present":false)";
                                      if (i == 4) extra += R"(,"decompte":true)";
                                      return R"({"id":)" + id + R"(,"societeId":1,"coursId":12,"clientId":)" + client +
                                             extra + '}';
                                  }));
    }
    if (path == "/salles") return FakeResponse::json(200, rooms());
    if (path == "/audit-logs") return FakeResponse::json(200, auditPage());
    return FakeResponse::json(404, R"({"message":"Introuvable"})");
}

// Prepares the shared state for one window: the update flag, the stored token, the request handler
// and the theme. It must run before the main window is created, as homeOf does, because the window
// starts from what it finds there.
void signIn(const QString &role, bool withUpdate = false)
{
    offerUpdate = withUpdate;
    // One hour from now, in seconds. The token is made anew for each window, so a long run does
    // not end up with an expired one.
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
    // Inserting under the same key replaces the previous role's token. The user stays number 101
    // for all roles, and just the role and the expiry differ.
    secure->values.insert(
        QStringLiteral("auth_token"),
        makeToken(QStringLiteral(R"({"id":101,"email":"camille.laurent@studio.fr","typeuser":"%1","exp":%2})")
                      .arg(role)
                      .arg(exp)
                      .toUtf8()));
    server->setHandler(studio);
    // The controller is a single instance shared by all windows of the run, so it is reset before
    // the next window picks its company's colours.
    ThemeController::instance().reset();
}

// The whole window as the user sees it after signing in: the main frame opens
// the home screen and themes itself from the company.
QWidget *homeOf(const QString &role, bool withUpdate = false)
{
    signIn(role, withUpdate);
    return new MainApp();
}

// Waits until the main frame has put the home screen in place.
HomeScreen *awaitHome(MainApp *app)
{
    // The home screen is put in place after some loading, so the top of the stack is polled while
    // events run. If it does not arrive in time the shot is marked as failed and the result is
    // null, which callers that use the screen must check.
    galleryWaitFor([app] { return qobject_cast<HomeScreen *>(app->navigation()->top()) != nullptr; },
                   QStringLiteral("the home screen"));
    return qobject_cast<HomeScreen *>(app->navigation()->top());
}

// A screen pushed over the signed-in home screen of a role.
QWidget *overHome(const QString &role, const std::function<Screen *()> &screen)
{
    // The cast holds because homeOf creates a MainApp and returns it as a plain widget; it would
    // have to change with homeOf.
    auto *app = static_cast<MainApp *>(homeOf(role));
    // The home screen has to be on the stack first, or the requested screen would not lie above
    // it. After a timeout the screen is still built and shown, but renderEntry rejects the shot.
    awaitHome(app);
    app->navigation()->show(screen());
    return app;
}

// A member with every field the member form shows.
UserDto sampleMember(const QString &role = QStringLiteral("Client"))
{
    // Same id, name and email as the token, so this is the signed-in user. Entries that need
    // someone else change the id to 102; the role is a parameter for the forms of coaches and
    // administrators.
    UserDto u;
    u.id = 101;
    u.nom = QStringLiteral("Laurent");
    u.prenom = QStringLiteral("Camille");
    u.email = QStringLiteral("camille.laurent@studio.fr");
    u.typeuser = role;
    u.gsm = QStringLiteral("+33 6 12 34 56 78");
    u.adresse = QStringLiteral("12 rue des Lilas");
    u.codePostal = QStringLiteral("69003");
    u.localite = QStringLiteral("Lyon");
    u.pays = QStringLiteral("France");
    u.color = QStringLiteral("#E91E63");
    u.emailPromoOk = true;
    return u;
}

// The first company of the fake server with its remaining fields filled in. Its button colour is
// set here directly, so the form shows it under the default theme too.
SocieteDto sampleSociete()
{
    SocieteDto s;
    s.id = 1;
    s.nom = QStringLiteral("Studio Rose");
    s.email = QStringLiteral("contact@studio-rose.fr");
    s.numTva = QStringLiteral("FR12345678901");
    s.adresse = QStringLiteral("4 place Bellecour");
    s.codePostal = QStringLiteral("69002");
    s.localite = QStringLiteral("Lyon");
    s.pays = QStringLiteral("France");
    s.buttoncolor = QStringLiteral("#E91E63");
    s.nombremaxclient = 200;
    s.nbremaxcoach = 10;
    return s;
}

// A room with its hours, colours and manager.
SalleDto sampleSalle()
{
    // Agrees with the first entry of rooms() in name, capacity and colours.
    SalleDto s;
    s.id = 1;
    s.nom = QStringLiteral("Salle Soleil");
    s.societeId = 1;
    s.capacite = 20;
    s.adresse = QStringLiteral("4 place Bellecour");
    s.codePostal = QStringLiteral("69002");
    s.localite = QStringLiteral("Lyon");
    s.pays = QStringLiteral("France");
    s.backcolor = QStringLiteral("#FFE082");
    s.fontcolor = QStringLiteral("#3E2723");
    // Four days share one text. Hours are set from Monday to Saturday, which leaves Sunday with
    // the default of the object.
    s.ouvertureLundi = s.ouvertureMardi = s.ouvertureMercredi = s.ouvertureJeudi = QStringLiteral("07:00-21:00");
    s.ouvertureVendredi = QStringLiteral("07:00-20:00");
    s.ouvertureSamedi = QStringLiteral("09:00-13:00");
    // Number 104 is the last of the five coaches returned for a request by role.
    s.responsableId = 104;
    return s;
}

// A form screen with its tab `index` shown.
template <typename Form> Form *onTab(Form *form, const char *tabs, int index)
{
    // `template` is required because the type of the form is a template parameter. If no tab
    // widget has that name, the form comes back on its first state instead of failing.
    if (auto *t = form->template findChild<QTabWidget *>(QLatin1String(tabs))) t->setCurrentIndex(index);
    return form;
}

// Two packs chosen once the prices have loaded: the help lines and totals show.
void fillPurchase(Screen *screen)
{
    // The choice for course type 1 exists once the prices are in, so its appearance serves as the
    // sign that the rows can be filled.
    galleryWaitFor(
        [screen] { return screen->findChild<ChoiceList *>(QStringLiteral("purchase.tarif.1")) != nullptr; },
        QStringLiteral("the prices of the purchase"));
    // Fills one row: `type` is part of the object names, `entry` is a position in the price list
    // and `packs` the text of the quantity. A row that is not there is skipped, which also covers
    // a wait that timed out.
    const auto choose = [screen](int type, int entry, const QString &packs) {
        auto *tarif = screen->findChild<ChoiceList *>(QStringLiteral("purchase.tarif.%1").arg(type));
        if (!tarif) return;
        tarif->setCurrentIndex(entry);
        // The signal is sent by hand as well, for code that listens to the user's choice and not
        // just to a changed index.
        emit tarif->activated(entry);
        if (auto *q = screen->findChild<QLineEdit *>(QStringLiteral("purchase.quantite.%1").arg(type)))
            q->setText(packs);
    };
    choose(1, 1, QStringLiteral("2"));
    choose(2, 1, QStringLiteral("1"));
}

// The remaining members keep their defaults, so entries made here have no action and do not allow
// spinners. Entries that need either are written out as a GalleryEntry. The number of milliseconds
// is stored but renderEntry does not read it.
GalleryEntry entry(const QString &name, std::function<QWidget *()> factory, int settleMs = 900)
{
    // The home screen loads its claims, companies and four statistics first.
    return {name, std::move(factory), settleMs};
}

// A screen over the home screen loads after it.
constexpr int ScreenSettleMs = 1600;

} // namespace

// Nothing removes a function again: it stays for the whole run and is asked about the requests of
// every later shot. It should therefore return empty for whatever it does not know.
void addGalleryAnswers(GalleryAnswers answers)
{
    extraAnswers().push_back(std::move(answers));
}

// Gives the other galleries the same signed-in window. The screen function is called after the
// home screen wait, so a screen created inside it starts with the role already signed in.
QWidget *galleryOverHome(const QString &role, const std::function<Screen *()> &screen)
{
    return overHome(role, screen);
}

// Stores the pointers without taking ownership; both objects must outlive the last shot.
void setHomeGalleryBackend(FakeHttpServer *httpServer, FakeSecureStore *secureStore)
{
    server = httpServer;
    secure = secureStore;
}

// Makes the entries without opening a window: signing in and creating screens happen inside the
// factories. Each one builds a complete new window, so no shot depends on the state another left
// in its widgets.
QList<GalleryEntry> homeGalleryEntries()
{
    QList<GalleryEntry> out;
    for (const char *role : {"SuperAdmin", "Admin", "Coach", "Client"}) {
        // Copied into a string of its own, which the factory captures by value, since it runs long
        // after the loop has ended.
        const QString r = QLatin1String(role);
        out << entry(QStringLiteral("home-") + r.toLower(), [r] { return homeOf(r); });
    }
    out << entry(QStringLiteral("home-update-offer"), [] { return homeOf(QStringLiteral("Admin"), true); });
    out << GalleryEntry{.name = QStringLiteral("home-switch-company"),
                        .factory = [] { return homeOf(QStringLiteral("SuperAdmin")); },
                        // Once the company list is in, as a user would.
                        .then =
                            [](QWidget *app) {
                                // The action is found by its object name, so renaming it in the
                                // home screen would quietly give a picture without the dialog. The
                                // home screen is looked up again because only the window is passed
                                // in.
                                if (HomeScreen *home = awaitHome(static_cast<MainApp *>(app)))
                                    if (auto *action =
                                            home->findChild<QAction *>(QStringLiteral("home.switchSociete")))
                                        action->trigger();
                            }};
    out << entry(QStringLiteral("menu-admin-planning"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            // Chosen by its position in the role's modules: inserting a module before it would put
            // another menu under this entry's name. The finance menu and the member's menu below
            // depend on the order in the same way.
            const ModuleMenu m = modulesForRole(Role::Admin).at(1);
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(QStringLiteral("menu-superadmin-administration"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] {
            // Takes the last module, so one appended to this role would take its place in the
            // picture.
            const ModuleMenu m = modulesForRole(Role::SuperAdmin).back();
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(QStringLiteral("typecours-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new TypeCoursListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("typecours-coach"),
                 [] { return overHome(QStringLiteral("Coach"), [] { return new TypeCoursListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("typecours-form"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            TypeCoursDto type;
            // Number 2 is "Pilates" in the course types of the fake server as well, where index 1
            // becomes id 2.
            type.id = 2;
            type.nom = QStringLiteral("Pilates");
            type.societeId = 1;
            return new TypeCoursFormScreen(type);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("members-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new MembersScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("member-form"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new MemberFormScreen(sampleMember()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("member-form-new"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new MemberFormScreen(std::nullopt, 1); });
    }, ScreenSettleMs);
    // Opens a user whose role is Admin while a coach is signed in; the plain member form shows the
    // same person as a client, seen by an administrator.
    out << entry(QStringLiteral("member-form-coach-readonly"), [] {
        return overHome(QStringLiteral("Coach"),
                        [] { return new MemberFormScreen(sampleMember(QStringLiteral("Admin"))); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("member-balances"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            // Tabs count from 0, so this opens the second one.
            return onTab(new MemberFormScreen(sampleMember()), "memberForm.tabs", 1);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("coachs-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new CoachsListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("coach-form"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            // Starts from the common sample and adds the two colours it leaves unset, white text
            // on blue.
            UserDto coach = sampleMember(QStringLiteral("Coach"));
            coach.backcolor = QStringLiteral("#1E88E5");
            coach.fontcolor = QStringLiteral("#FFFFFF");
            return new CoachFormScreen(coach);
        });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("users-superadmin"),
                 [] { return overHome(QStringLiteral("SuperAdmin"), [] { return new UsersListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("user-form"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] { return new UserFormScreen(sampleMember()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("societes-superadmin"),
                 [] { return overHome(QStringLiteral("SuperAdmin"), [] { return new SocietesListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("societe-form-superadmin"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] { return new SocieteFormScreen(sampleSociete()); });
    }, ScreenSettleMs);
    // Same company as the entry before; the signed-in role is what differs between the two
    // pictures.
    out << entry(QStringLiteral("societe-form-admin"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new SocieteFormScreen(sampleSociete()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("societe-members"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            return onTab(new SocieteFormScreen(sampleSociete()), "societeForm.tabs", 1);
        });
    }, ScreenSettleMs);
    out << entry(
        QStringLiteral("purchase-credits"),
        [] {
            return overHome(QStringLiteral("Admin"), [] {
                UserDto m = sampleMember();
                // Another id than the signed-in user's 101, so the administrator buys for someone
                // else.
                m.id = 102;
                return new PurchaseCreditsScreen(1, m);
            });
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("purchase-credits-filled"),
        [] {
            UserDto m = sampleMember();
            m.id = 102;
            // Created outside the function passed on, because fillPurchase needs the pointer
            // afterwards. overHome calls that function once, so the screen is shown a single time.
            auto *screen = new PurchaseCreditsScreen(1, m);
            QWidget *app = overHome(QStringLiteral("Admin"), [screen] { return screen; });
            fillPurchase(screen);
            return app;
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("decomptes-history"),
        [] {
            return overHome(QStringLiteral("Admin"), [] {
                UserDto m = sampleMember();
                m.id = 102;
                return new MemberDecomptesHistoryScreen(1, m, invoiceParamsDialog());
            });
        },
        ScreenSettleMs);
    // Boxes on the purchases not invoiced yet, one chosen.
    out << entry(
        QStringLiteral("decomptes-history-invoicing"),
        [] {
            UserDto m = sampleMember();
            m.id = 102;
            // The last argument stands in for the dialog that asks for the invoice's details: it
            // finishes at once with no answer, so no dialog can open over the picture.
            auto *screen = new MemberDecomptesHistoryScreen(
                1, m,
                [](QWidget *, int) -> QCoro::Task<std::optional<InvoiceParams>> { co_return std::nullopt; });
            QWidget *app = overHome(QStringLiteral("Admin"), [screen] { return screen; });
            // The box to click has no place before the rows exist, so the list must have reached
            // its row state.
            galleryWaitFor([screen] { return screen->model()->state() == ListModelBase::State::Rows; },
                           QStringLiteral("the credit movements"));
            // Rows count from 0, so this is the fourth. An empty rectangle means the row has no
            // such box, for instance after a timeout, and the click is then left out.
            const QRect box = screen->table()->actionRect(3, QStringLiteral("select"));
            if (!box.isEmpty())
                QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, box.center());
            return app;
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("decomptes-history-member"),
        [] {
            return overHome(QStringLiteral("Client"), [] {
                UserDto m = sampleMember();
                // The member looks at their own movements: the id equals the one in the token.
                m.id = 101;
                return new MemberDecomptesHistoryScreen(1, m);
            });
        },
        ScreenSettleMs);
    out << entry(QStringLiteral("cours-participants"), [] {
        return overHome(QStringLiteral("Coach"), [] { return new CoursParticipantsScreen(1, 12); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("cours-participants-validated"), [] {
        return overHome(QStringLiteral("Coach"), [] { return new CoursParticipantsScreen(1, 13); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("cours-attendance"), [] {
        return overHome(QStringLiteral("Coach"), [] { return new CoursAttendanceScreen(1, 12); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("cours-attendance-validated"), [] {
        return overHome(QStringLiteral("Coach"), [] { return new CoursAttendanceScreen(1, 13); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("menu-admin-finances"), [] {
        return overHome(QStringLiteral("Admin"), [] {
            const ModuleMenu m = modulesForRole(Role::Admin).at(3);
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(
        QStringLiteral("tarifs-admin"),
        [] { return overHome(QStringLiteral("Admin"), [] { return new TarifsListScreen(); }); },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("tarif-form"),
        [] {
            return overHome(QStringLiteral("Admin"), [] {
                TarifDto tarif;
                // Repeats the second price of the /tarifs answer, ten courses for 110, so the form
                // matches its row in the list.
                tarif.id = 2;
                tarif.nom = QStringLiteral("Carte 10 Yoga");
                tarif.societeId = 1;
                tarif.typeCoursId = 1;
                tarif.prix = 110;
                tarif.nombreCours = 10;
                return new TarifFormScreen(tarif);
            });
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("subscription-plans"),
        [] {
            return overHome(QStringLiteral("SuperAdmin"), [] { return new SubscriptionPlansListScreen(); });
        },
        ScreenSettleMs);
    out << entry(
        QStringLiteral("subscription-plan-form"),
        [] {
            return overHome(QStringLiteral("SuperAdmin"), [] {
                // Limits as in the second plan of the fake server; the price, description and
                // exercise users are added here because that answer lacks them.
                SubscriptionPlanDto plan;
                plan.id = 2;
                plan.nom = QStringLiteral("Premium");
                plan.description = QStringLiteral("Pour les studios qui grandissent");
                plan.prixMensuel = 79.9;
                plan.maxClients = 500;
                plan.maxExerciseUsers = 200;
                plan.maxCoachs = 20;
                plan.maxSalles = 8;
                return new SubscriptionPlanFormScreen(plan);
            });
        },
        ScreenSettleMs);
    out << entry(QStringLiteral("salles-admin"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new SallesListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("salles-superadmin"),
                 [] { return overHome(QStringLiteral("SuperAdmin"), [] { return new SallesListScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("salle-form"), [] {
        return overHome(QStringLiteral("Admin"), [] { return new SalleFormScreen(sampleSalle()); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("salle-form-new-superadmin"), [] {
        return overHome(QStringLiteral("SuperAdmin"), [] { return new SalleFormScreen(); });
    }, ScreenSettleMs);
    out << entry(QStringLiteral("audit-logs"), [] {
        auto *app = static_cast<MainApp *>(
            overHome(QStringLiteral("SuperAdmin"), [] { return new AuditLogsScreen(); }));
        // The first entries opened on what they changed.
        if (auto *screen = qobject_cast<AuditLogsScreen *>(app->navigation()->top())) {
            // At least two rows are needed for the next step. When the wait runs out, the smaller
            // of 2 and the real count keeps the loop inside the list.
            galleryWaitFor([screen] { return screen->rows().size() >= 2; },
                           QStringLiteral("the log entries"));
            for (int i = 0; i < std::min<qsizetype>(2, screen->rows().size()); ++i)
                screen->rows().at(i)->setExpanded(true);
        }
        return app;
    }, ScreenSettleMs);
    out << entry(QStringLiteral("audit-user-dialog"), [] {
        auto *app = static_cast<MainApp *>(
            overHome(QStringLiteral("SuperAdmin"), [] { return new AuditLogsScreen(); }));
        if (auto *screen = qobject_cast<AuditLogsScreen *>(app->navigation()->top())) {
            auto *search = screen->findChild<QPushButton *>(QStringLiteral("auditLogs.searchUser"));
            // A disabled button ignores click(), so the factory waits until it can be used. If the
            // button stays disabled the shot fails with this message.
            if (search)
                galleryWaitFor([search] { return search->isEnabled(); }, QStringLiteral("the user search"));
            if (search) search->click();
        }
        return app;
    }, ScreenSettleMs);
    out << entry(QStringLiteral("settings"),
                 [] { return overHome(QStringLiteral("Admin"), createSettingsScreen); });
    out << entry(QStringLiteral("connection-info"),
                 [] { return overHome(QStringLiteral("Admin"), [] { return new ConnectionInfoScreen(); }); });
    out << entry(QStringLiteral("menu-client-cours"), [] {
        return overHome(QStringLiteral("Client"), [] {
            const ModuleMenu m = modulesForRole(Role::Client).at(0);
            return new SuperSubMenuScreen(m.title, m.icon, m.entries);
        });
    });
    out << entry(QStringLiteral("cours-available"),
                 [] { return overHome(QStringLiteral("Client"), [] { return new CoursAvailableScreen(); }); },
                 ScreenSettleMs);
    out << entry(QStringLiteral("cours-available-end"), [] {
        // The window is kept in a variable because scrolling comes after the screen is on the
        // stack; the helper gets the whole window and not the screen.
        QWidget *app = overHome(QStringLiteral("Client"), [] { return new CoursAvailableScreen(); });
        scrollOfferToEnd(app);
        return app;
    }, ScreenSettleMs);
    // The pointer is captured by value and refers to a string literal, so it is still valid when
    // the factory runs after the loop. The same word names the entry and selects the button to
    // click.
    for (const char *view : {"participants", "exercices"})
        out << entry(QStringLiteral("cours-available-") + QLatin1String(view), [view] {
            QWidget *app = overHome(QStringLiteral("Client"), [] { return new CoursAvailableScreen(); });
            clickOfferCardButton(app, view);
            return app;
        }, ScreenSettleMs);
    return out;
}

/*
 * Runs the screen of offered courses inside a navigation stack against a scripted server, and
 * checks what a member reads, clicks and sends. A test sets fields of Studio, the Fixture opens
 * the screen, and Studio::answer replies to its requests from those fields as they stand when a
 * request arrives. Changing a field between two loads is therefore enough to play a change on the
 * server. Results are read back through object names, the notice history and the list of requests
 * received. Since loads, dialogs and replies arrive through the event loop, the tests wait for a
 * state before they compare it.
 */
#include "test_env.h"
#include "view/cours/cours_available_card.h"
#include "view/cours/cours_available_screen.h"
#include "view/cours/offer_detail_pane.h"
#include "view/generic_menu.h"
#include "view/home_menus.h"
#include "widgets/chip.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/kit_dialog.h"
#include "widgets/lazy_card_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Five courses, each showing one way of writing the values.
const QByteArray Offer = R"([
  {"id":1,"societeId":3,"nom":"Yoga","dateCours":"2025-03-05","heureDebut":"9:5","heureFin":"10:30:00",
   "salleId":2,"salle":{"id":2,"nom":"Studio A"},"coachId":7,"coach":{"id":7,"prenom":"Léa","nom":""},
   "myStatus":"PENDING"},
  {"id":2,"societeId":3,"nom":null,"dateCours":"2025-12-24","heureDebut":"18:00:00","heureFin":"19:00:00",
   "salleId":3,"coach":{"id":8,"prenom":" ","nom":""},"nbrePlace":12,"myStatus":"approved"},
  {"id":3,"societeId":3,"nom":"Boxe","dateCours":"bientôt","heureDebut":"2025-03-05T18:30:00",
   "nbrePlace":10,"placesRestantes":4,"myStatus":"rejected"},
  {"id":4,"societeId":3,"nom":"Pilates","dateCours":"2025-03-06","heureDebut":"12:00:00","heureFin":"13:00:00",
   "coachId":9,"nbrePlace":8,"placesRestantes":0,"inscriptions":8},
  {"id":5,"societeId":3,"nom":"Spinning","dateCours":"2025-03-07","heureDebut":"07:00:00","heureFin":"08:00:00",
   "nbrePlace":6,"placesRestantes":0,"myStatus":"pending","myRangAttente":2}
])";

// The studio's server: the offer, the registrations and the people in them.
struct Studio
{
    // With another value than 200 the body becomes "{}", so the screen has a status to report and
    // no list.
    int offerStatus = 200;
    // Holds the answer back, which gives a test time to look at the screen while it is loading.
    int offerDelayMs = 0;
    QByteArray offer = Offer;
    int createStatus = 201;
    // The same reply serves whichever course was asked for: it names course 3 even when card 4 or
    // card 300 sent the request. Tests on those cards therefore also show that the clicked card
    // turns, not the one the reply names.
    QByteArray createBody = R"({"id":50,"societeId":3,"coursId":3,"clientId":5,"status":"pending"})";
    int createDelayMs = 0;
    int participantsStatus = 200;
    // Client 21 has names, client 22 has no user record here and gets a 404, and client 23 has
    // blank names and only an e-mail. The last record also lacks an id.
    QByteArray participants = R"([{"id":11,"societeId":3,"coursId":1,"clientId":21,"present":true},
        {"id":12,"societeId":3,"coursId":1,"clientId":22,"status":"approved"},
        {"societeId":3,"coursId":1,"clientId":23,"present":false}])";
    // Sent in the order 2, 0, 1 of "ordre", so a list that keeps the server's order fails the
    // test. "Pause" has neither a duration nor a description.
    QByteArray exercises = R"([{"id":1,"coursId":1,"ordre":2,"titre":"Gainage","description":"Tenir 30 s"},
        {"id":2,"coursId":1,"ordre":0,"titre":"Squats","dureeMinutes":2.6,"repetitions":12,"series":3},
        {"id":3,"coursId":1,"ordre":1,"titre":"Pause"}])";
    // Bodies of the registrations received, oldest first. They are stored before the status is
    // chosen, so refused requests are in it too.
    QList<QByteArray> posted;

    // The first matching rule answers, so exact targets have to stand above the prefixes that also
    // cover them. A target without a rule gets a 404.
    FakeResponse answer(const RecordedRequest &r)
    {
        if (r.method == "GET" && r.target == "/cours/available") {
            FakeResponse a = FakeResponse::json(offerStatus, offerStatus == 200 ? offer : "{}");
            a.delayMs = offerDelayMs;
            return a;
        }
        if (r.method == "POST" && r.target == "/courssparticipants") {
            posted << r.body;
            FakeResponse a = FakeResponse::json(createStatus, createBody);
            a.delayMs = createDelayMs;
            return a;
        }
        // The whole query has to match. A request for course 1 without the approved filter falls
        // to the next rule and gets an empty list, which the tests expecting three people would
        // notice.
        if (r.target == "/courssparticipants?coursId=1&status=approved")
            return FakeResponse::json(participantsStatus, participantsStatus == 200 ? participants : "{}");
        if (r.target.startsWith("/courssparticipants?coursId=")) return FakeResponse::json(200, "[]");
        if (r.target == "/users/21")
            return FakeResponse::json(200, R"({"id":21,"nom":"Martin","prenom":"Zoé","email":"zoe@x.fr",)"
                                           R"("typeuser":"Client"})");
        // A last name of one space and an empty first name: the client has to see both as blank
        // and fall back on the e-mail.
        if (r.target == "/users/23")
            return FakeResponse::json(200, R"({"id":23,"nom":" ","prenom":"","email":"anon@x.fr",)"
                                           R"("typeuser":"Client"})");
        if (r.target == "/courssexercices?coursId=1") return FakeResponse::json(200, exercises);
        // Course 2 is the one whose exercises fail; the rule below gives the courses from 3 on an
        // empty list.
        if (r.target == "/courssexercices?coursId=2") return FakeResponse::json(500, "{}");
        if (r.target.startsWith("/courssexercices?coursId=")) return FakeResponse::json(200, "[]");
        return FakeResponse::json(404, "{}");
    }
};

// Members are destroyed in reverse order, so the stack and its screens go first, while the studio
// and the environment they talk to still exist. The server's handler keeps a pointer to the
// fixture, which must stay where it was built.
struct Fixture
{
    TestEnv env;
    Studio studio;
    NavigationStack stack;
    // Null until open() runs; card(), refresh() and dialog() use it without a test.
    CoursAvailableScreen *screen = nullptr;

    // With signedIn false no account is set, and the rest is the same. The handler has to be in
    // place before a screen is opened, since opening starts the first request.
    explicit Fixture(bool signedIn = true)
    {
        if (signedIn) env.signIn(5, QStringLiteral("Client"));
        env.server->setHandler([this](const RecordedRequest &r) { return studio.answer(r); });
        stack.resize(1000, 720);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // NavigationStack has its own show(Screen *), which hides the inherited one, so showing
        // the window needs the qualified call.
        stack.QWidget::show();
    }
    // Returns without waiting, for tests that look at the first load while it runs.
    void open()
    {
        screen = new CoursAvailableScreen();
        stack.push(screen);
    }
    // Waits for the end of the first load. The request count is part of the condition because a
    // screen that has not started loading is not loading either. QTRY_VERIFY leaves with a bare
    // return on failure, so helpers that use it return void.
    void openAndWait()
    {
        open();
        QTRY_VERIFY(requestsTo("GET /cours/available") == 1 && !screen->isLoading() &&
                    screen->pendingWork() == 0);
    }
    // Null for a course that is no longer offered, as reloadKeepsTheCards checks for course 4.
    CoursAvailableCard *card(int id) const { return screen->cardOf(id); }
    // Finds a label by its name, for example "coursAvailable.card3.places" for text(3, "places").
    QString text(int id, const char *part) const
    {
        auto *label =
            card(id)->findChild<QLabel *>(QStringLiteral("coursAvailable.card%1.%2").arg(id).arg(part));
        // A missing label gives a text of its own, so it can't be taken for a label that is there
        // and empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    // What the reservation place shows: the chip's text, or the button's.
    QString reservation(int id) const
    {
        CoursAvailableCard *c = card(id);
        // Brackets tell the two apart in one string: "[Demande envoyée]" is the chip, "Demander"
        // the button. isVisibleTo looks at the chip within its card, whatever hides the card
        // itself.
        if (c->statusChip()->isVisibleTo(c)) return u'[' + c->statusChip()->text() + u']';
        return c->requestButton()->text();
    }
    // Counts entries equal to the whole text, method and query included, so "GET /users/21" does
    // not count a longer target.
    int requestsTo(const QByteArray &target) const { return int(env.server->targets().count(target)); }
    // Holds earlier notices too. Comparing the whole list therefore also proves that nothing else
    // was said.
    QStringList notices() const { return stack.notices()->history(); }
    // Goes through the title action, as the member would. The wait ends at once if nothing is
    // loading, so it relies on the load having begun when trigger() returns.
    void refresh()
    {
        screen->findChild<QAction *>(QStringLiteral("coursAvailable.refresh"))->trigger();
        QTRY_VERIFY(!screen->isLoading());
    }
    // Null when the dialog is closed, which makes it the test for open or closed as well.
    KitDialog *dialog(const char *key) const
    {
        return screen->findChild<KitDialog *>(QStringLiteral("coursAvailable.") + QLatin1String(key));
    }
    // Null while there is no dialog, so a wait can combine it with a condition on the pane.
    OfferDetailPane *pane(const char *key) const
    {
        return dialog(key) ? dialog(key)->findChild<OfferDetailPane *>() : nullptr;
    }
    // The texts of one part of every line of a dialog, in order.
    QStringList lineTexts(const char *key, const char *part) const
    {
        QStringList out;
        // The pane is used without a test for null; callers first wait until its lines are there.
        OfferDetailPane *p = pane(key);
        for (int i = 0; i < p->lineCount(); ++i) {
            auto *l = p->findChild<QLabel *>(p->objectName() + QStringLiteral(".line%1.%2").arg(i).arg(part));
            // "-" stands for a label that the line does not have, which keeps the list as long as
            // the number of lines.
            out << (l ? l->text() : QStringLiteral("-"));
        }
        return out;
    }
    // Waits until the dialog is gone. Otherwise a wait after the next click could find the old
    // dialog and pass before the new one opens.
    void closeDialog(const char *key)
    {
        QTest::mouseClick(dialog(key)->findChild<QPushButton *>(QStringLiteral("coursAvailable.") +
                                                                QLatin1String(key) +
                                                                QStringLiteral(".close")),
                          Qt::LeftButton);
        QTRY_VERIFY(!dialog(key));
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per row.
class TestCoursAvailableScreen : public QObject
{
    Q_OBJECT
private slots:
    void cardsShowTheirCourses_data()
    {
        QTest::addColumn<int>("id");
        // name | date | times | room | coach | places | reservation | full hint shown
        QTest::addColumn<QString>("expected");
        // "9:5" is padded to 09:05 and the seconds of "10:30:00" are dropped. Without nbrePlace
        // the places are unlimited, and "PENDING" counts as pending whatever its case.
        QTest::newRow("padded times, references, pending in capitals")
            << 1
            << "Yoga | 05/03/2025 | 09:05 - 10:30 | Studio A | Léa | Places illimitées | [Demande envoyée] | "
               "no";
        // Twelve places with no placesRestantes sent shows as 0 left, yet the full hint stays
        // hidden: a number that was not sent is not a full course. Room and coach fall back on
        // their ids, 3 and 8, as no usable name came with them.
        QTest::newRow("no name, no places left sent, blank coach, approved")
            << 2
            << "Cours | 24/12/2025 | 18:00 - 19:00 | Salle #3 | Coach #8 | 0 restantes / 12 | "
               "[Inscription confirmée] | no";
        // A date that cannot be read is shown as received, and the start "2025-03-05T18:30:00"
        // gives 18:30. A rejected request leaves the button, so the member can ask once more.
        QTest::newRow("date as received, date-time start, no end, rejected asks again")
            << 3 << "Boxe | bientôt | 18:30 - — | — | — | 4 restantes / 10 | Demander | no";
        // Zero places left, this time sent by the server, shows the hint. The button stays,
        // because a request can join the waiting list.
        QTest::newRow("full course")
            << 4
            << "Pilates | 06/03/2025 | 12:00 - 13:00 | — | Coach #9 | 0 restantes / 8 | "
               "Demander | yes";
        // The status is pending as on the first card, but the rank 2 takes the place of the plain
        // "Demande envoyée".
        QTest::newRow("waiting list") << 5
                                      << "Spinning | 07/03/2025 | 07:00 - 08:00 | — | — | 0 restantes / 6 | "
                                         "[Liste d’attente — rang 2] | no";
    }
    void cardsShowTheirCourses()
    {
        QFETCH(int, id);
        QFETCH(QString, expected);
        Fixture f;
        f.openAndWait();
        QCOMPARE(f.screen->courses().size(), size_t(5));
        QVERIFY(f.card(id)->isVisible());
        auto *full = f.card(id)->findChild<QLabel *>(QStringLiteral("coursAvailable.card%1.full").arg(id));
        // The eight parts are joined into one string in the order of the table's comment, so a
        // failure prints the whole card instead of its first wrong part.
        const QString got = QStringList{f.text(id, "nom"),   f.text(id, "date"),
                                        f.text(id, "times"), f.text(id, "salle"),
                                        f.text(id, "coach"), f.text(id, "places"),
                                        f.reservation(id),   full->isVisibleTo(f.card(id)) ? "yes" : "no"}
                                .join(QStringLiteral(" | "));
        QCOMPARE(got, expected);
        // Both views are offered on every card.
        for (const char *part : {"participants", "exercices"}) {
            auto *b = f.card(id)->findChild<QPushButton *>(
                QStringLiteral("coursAvailable.card%1.%2").arg(id).arg(part));
            QVERIFY(b->isVisible() && b->isEnabled());
        }
    }

    // A name wider than the card is cut with an ellipsis on one line; the
    // whole name is in its tooltip and is what a screen reader says.
    void longNamesAreElidedButSpokenWhole()
    {
        Fixture f;
        // Each copy ends with a space; trimming the last one makes the name sent equal to the name
        // expected in the tooltip.
        const QString name = QStringLiteral("Cross training intensif du samedi matin ").repeated(2).trimmed();
        f.studio.offer = QStringLiteral(R"([{"id":1,"societeId":3,"nom":"%1"}])").arg(name).toUtf8();
        // Narrowed before the screen opens, so the card is laid out too small from the start.
        f.stack.resize(480, 720);
        f.openAndWait();
        auto *nom = f.card(1)->findChild<QLabel *>(QStringLiteral("coursAvailable.card1.nom"));
        QTRY_VERIFY(nom->text().endsWith(QChar(0x2026)));
        QCOMPARE(nom->toolTip(), name);
        QCOMPARE(nom->accessibleName(), name);
        f.stack.resize(1200, 720);
        // Once the card is wide enough the whole name comes back and the tooltip, which would only
        // repeat it, goes away.
        QTRY_COMPARE(nom->text(), name);
        QVERIFY(nom->toolTip().isEmpty());
    }

    void requestSendsThePendingRegistrationAndTurnsTheCard()
    {
        Fixture f;
        // Without this delay the reply could arrive before "Envoi..." and the disabled button are
        // seen.
        f.studio.createDelayMs = 400;
        f.openAndWait();
        QPushButton *ask = f.card(3)->requestButton();
        QTest::mouseClick(ask, Qt::LeftButton);
        QTRY_COMPARE(ask->text(), QStringLiteral("Envoi..."));
        QVERIFY(!ask->isEnabled());
        QTRY_COMPARE(f.reservation(3), QStringLiteral("[Demande envoyée]"));
        QCOMPARE(f.studio.posted.size(), 1);
        // Both sides are parsed, so spacing does not count. The society and course come from the
        // card and client 5 is the account signed in by the fixture.
        QCOMPARE(json::parse(f.studio.posted.first()),
                 json::parse(QByteArray(
                     R"({"societeId":3,"coursId":3,"clientId":5,"present":false,"status":"pending"})")));
        QCOMPARE(f.notices(), QStringList{QStringLiteral("Demande de réservation envoyée.")});
        // At once, without reading the offer again; the other cards are as they were.
        QCOMPARE(f.requestsTo("GET /cours/available"), 1);
        QCOMPARE(f.reservation(4), QStringLiteral("Demander"));
        // Course 3 is the third of the offer. The stored course has to change along with its card,
        // or the two would disagree.
        QCOMPARE(f.screen->courses()[2].myStatus, QStringLiteral("pending"));
    }

    void refusedRequestsSayWhyAndLeaveTheCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // A message in the body is shown as it is. The two other rows have none that can be read,
        // and the notice is then built from the status code.
        QTest::newRow("server's words")
            << 409 << QByteArray(R"({"message":"Déjà inscrit à ce cours"})") << "Déjà inscrit à ce cours";
        QTest::newRow("no words") << 500 << QByteArray("{}") << "Création échouée (500)";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>") << "Création échouée (502)";
    }
    void refusedRequestsSayWhyAndLeaveTheCard()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        Fixture f;
        f.studio.createStatus = status;
        f.studio.createBody = body;
        f.openAndWait();
        // Course 4 is full and has no status of its own, so its card starts with the button.
        QTest::mouseClick(f.card(4)->requestButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{notice});
        QTRY_VERIFY(f.card(4)->requestButton()->isEnabled());
        QCOMPARE(f.reservation(4), QStringLiteral("Demander"));
        // A refusal must leave no trace in the stored course either, where course 4 still has no
        // status.
        QVERIFY(!f.screen->courses()[3].myStatus);
    }

    void nobodySignedInSendsNothing()
    {
        // Nobody is signed in, and the offer loads all the same; only the request for a place is
        // refused.
        Fixture f(false);
        f.openAndWait();
        QTest::mouseClick(f.card(4)->requestButton(), Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("Utilisateur non authentifié.")});
        // The refusal comes from the client itself: the server receives no registration at all.
        QVERIFY(f.studio.posted.isEmpty());
        QCOMPARE(f.reservation(4), QStringLiteral("Demander"));
    }

    void failedOfferShowsTheErrorAndRetries()
    {
        Fixture f;
        f.studio.offerStatus = 500;
        f.openAndWait();
        auto *error = f.screen->findChild<ErrorState *>(QStringLiteral("coursAvailable.error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Erreur 500"));

        // Nothing offered: the smiling sentence.
        f.studio.offerStatus = 200;
        f.studio.offer = "[]";
        // The retry button starts a load like the first one, and the answer is now a valid but
        // empty list.
        QTest::mouseClick(f.screen->findChild<QPushButton *>(QStringLiteral("coursAvailable.error.retry")),
                          Qt::LeftButton);
        QTRY_VERIFY(!f.screen->isLoading());
        auto *empty = f.screen->findChild<EmptyState *>(QStringLiteral("coursAvailable.empty"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Aucun cours disponible pour le moment. Revenez plus tard !"));

        // A record the client cannot read is the load's error, not a crash.
        f.studio.offer = R"([{"id":1,"societeId":3,"myRangAttente":"2"}])";
        f.refresh();
        // The same error widget serves a bad record, although the status is 200. Its text has to
        // name the field that holds a string where a number is expected.
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().contains(QStringLiteral("myRangAttente")), qPrintable(error->text()));
        // One request for the first load, one for the retry and one for the refresh.
        QCOMPARE(f.requestsTo("GET /cours/available"), 3);
    }

    // F5 reads the offer again; the cards stay while it runs, and the title
    // action waits for the answer. The first load shows the busy indicator.
    void reloadKeepsTheCards()
    {
        Fixture f;
        f.studio.offerDelayMs = 300;
        f.open();
        QTRY_VERIFY(f.screen->isLoading());
        QAction *refresh = f.screen->findChild<QAction *>(QStringLiteral("coursAvailable.refresh"));
        QVERIFY(!refresh->isEnabled());
        QTRY_VERIFY(f.screen->findChild<QWidget *>(QStringLiteral("coursAvailable.busy"))->isVisible());
        QTRY_VERIFY(!f.screen->isLoading());
        QVERIFY(refresh->isEnabled());

        f.studio.offer = R"([{"id":1,"societeId":3,"nom":"Yoga du soir"}])";
        // Qt matches a window's shortcuts only while that window is active, so F5 has to wait for
        // the activation.
        f.stack.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.stack));
        QTest::keyClick(f.screen, Qt::Key_F5);
        QTRY_VERIFY(f.screen->isLoading());
        QVERIFY(!refresh->isEnabled());
        QVERIFY(f.screen->cards()->isVisible());
        // The server already offers a single course, but the old card 4 remains readable until the
        // answer is in.
        QCOMPARE(f.text(4, "nom"), QStringLiteral("Pilates"));
        QTRY_COMPARE(f.screen->cards()->count(), 1);
        QCOMPARE(f.text(1, "nom"), QStringLiteral("Yoga du soir"));
        QVERIFY(!f.screen->cardOf(4));
        QCOMPARE(f.requestsTo("GET /cours/available"), 2);
    }

    // A request to a full course waits on the list; the member sees his rank
    // once the offer is read again, and his place once the staff approve.
    void waitingListRankThenApproval()
    {
        Fixture f;
        f.openAndWait();
        QTest::mouseClick(f.card(4)->requestButton(), Qt::LeftButton);
        QTRY_COMPARE(f.reservation(4), QStringLiteral("[Demande envoyée]"));

        // The pattern includes the end of the record with "inscriptions":8, which only course 4
        // has, so the other courses stay as they were.
        f.studio.offer.replace(
            R"("placesRestantes":0,"inscriptions":8})",
            R"("placesRestantes":0,"inscriptions":8,"myStatus":"pending","myRangAttente":1})");
        f.refresh();
        QCOMPARE(f.reservation(4), QStringLiteral("[Liste d’attente — rang 1]"));
        QCOMPARE(f.reservation(1), QStringLiteral("[Demande envoyée]"));

        // Rank 1 belongs to course 4 alone; course 5 has rank 2 and is not touched.
        f.studio.offer.replace(R"("myStatus":"pending","myRangAttente":1})", R"("myStatus":"approved"})");
        f.refresh();
        QCOMPARE(f.reservation(4), QStringLiteral("[Inscription confirmée]"));
        QVERIFY(!f.card(4)->requestButton()->isVisibleTo(f.card(4)));
        // The later changes came from the server, so the member's one request is still the only
        // one sent.
        QCOMPARE(f.studio.posted.size(), 1);
    }

    void participantsAreNamedSortedAndCached()
    {
        Fixture f;
        f.openAndWait();
        QTest::mouseClick(
            f.card(1)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card1.participants")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("participants"));
        QCOMPARE(f.dialog("participants")->windowTitle(), QStringLiteral("Participants – Yoga"));
        QTRY_COMPARE(f.pane("participants")->lineCount(), 3);
        // A member that cannot be read shows his id; one without names his e-mail.
        QCOMPARE(f.lineTexts("participants", "name"), (QStringList{"Client #22", "Zoé Martin", "anon@x.fr"}));
        // An absent "present" and a false one look alike: no label on the line.
        QCOMPARE(f.lineTexts("participants", "present"), (QStringList{"-", "Présent confirmé", "-"}));
        QVERIFY(f.env.server->targets().contains("GET /courssparticipants?coursId=1&status=approved"));
        f.closeDialog("participants");

        // Read once per screen...
        QTest::mouseClick(
            f.card(1)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card1.participants")),
            Qt::LeftButton);
        QTRY_COMPARE(f.pane("participants")->lineCount(), 3);
        QCOMPARE(f.requestsTo("GET /courssparticipants?coursId=1&status=approved"), 1);
        // The people are kept along with the list, so the second opening does not read client 21
        // again.
        QCOMPARE(f.requestsTo("GET /users/21"), 1);
        f.closeDialog("participants");

        // ...until the member asks for a place in that course: only its own list is read again.
        const QByteArray boxe = "GET /courssparticipants?coursId=3&status=approved";
        QTest::mouseClick(
            f.card(3)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card3.participants")),
            Qt::LeftButton);
        // Course 3 has no participants, so there is no line count to wait for; the wait is for the
        // pane to leave its first page.
        QTRY_VERIFY(f.pane("participants") && f.pane("participants")->currentIndex() != 0);
        f.closeDialog("participants");
        QTest::mouseClick(f.card(3)->requestButton(), Qt::LeftButton);
        QTRY_COMPARE(f.reservation(3), QStringLiteral("[Demande envoyée]"));
        for (int id : {3, 1}) {
            QTest::mouseClick(f.card(id)->findChild<QPushButton *>(
                                  QStringLiteral("coursAvailable.card%1.participants").arg(id)),
                              Qt::LeftButton);
            QTRY_VERIFY(f.pane("participants") && f.pane("participants")->currentIndex() != 0);
            f.closeDialog("participants");
        }
        // Opened once before the request and once after it, so its list was read twice. Course 1
        // was opened three times and still has its single read.
        QCOMPARE(f.requestsTo(boxe), 2);
        QCOMPARE(f.requestsTo("GET /courssparticipants?coursId=1&status=approved"), 1);
    }

    void participantFailuresAndNone()
    {
        Fixture f;
        f.studio.participantsStatus = 500;
        f.openAndWait();
        QTest::mouseClick(
            f.card(1)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card1.participants")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("participants"));
        QTRY_COMPARE(f.pane("participants")->messageText(), QStringLiteral("Erreur: Erreur 500"));
        f.closeDialog("participants");
        // A failure is not kept: the next opening asks again.
        f.studio.participantsStatus = 200;
        QTest::mouseClick(
            f.card(1)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card1.participants")),
            Qt::LeftButton);
        // pane() is null until the dialog exists, so its lines are asked for in the same
        // condition.
        QTRY_VERIFY(f.pane("participants") && f.pane("participants")->lineCount() == 3);
        f.closeDialog("participants");

        QTest::mouseClick(
            f.card(4)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card4.participants")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("participants"));
        QTRY_COMPARE(f.pane("participants")->messageText(),
                     QStringLiteral("Aucun participant inscrit pour le moment."));
        f.closeDialog("participants");
    }

    void exercisesInTheirOrder()
    {
        Fixture f;
        f.openAndWait();
        QTest::mouseClick(
            f.card(1)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card1.exercices")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("exercices"));
        QCOMPARE(f.dialog("exercices")->windowTitle(), QStringLiteral("Exercices – Yoga"));
        QTRY_COMPARE(f.pane("exercices")->lineCount(), 3);
        // "ordre" 0, 1 and 2, whatever the order received.
        QCOMPARE(f.lineTexts("exercices", "titre"), (QStringList{"Squats", "Pause", "Gainage"}));
        // 2.6 minutes are rounded to 3, and the numbers present are joined by a dot. "Gainage" has
        // no numbers and shows its description; "Pause" has neither, so it has no details label.
        QCOMPARE(f.lineTexts("exercices", "details"),
                 (QStringList{"3 min · 12 répétitions · 3 séries", "-", "Tenir 30 s"}));
        auto *badge = f.pane("exercices")
                          ->findChild<Chip *>(QStringLiteral("coursAvailable.exercices.pane.line2.position"));
        QCOMPARE(badge->text(), QStringLiteral("3"));
        f.closeDialog("exercices");

        QTest::mouseClick(
            f.card(2)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card2.exercices")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("exercices"));
        QTRY_COMPARE(f.pane("exercices")->messageText(), QStringLiteral("Erreur: Erreur 500"));
        f.closeDialog("exercices");
        QTest::mouseClick(
            f.card(3)->findChild<QPushButton *>(QStringLiteral("coursAvailable.card3.exercices")),
            Qt::LeftButton);
        QTRY_VERIFY(f.dialog("exercices"));
        QTRY_COMPARE(f.pane("exercices")->messageText(),
                     QStringLiteral("Aucun exercice défini pour ce cours."));
        f.closeDialog("exercices");
    }

    // Hundreds of courses: the cards are built as the member scrolls to them.
    void manyCoursesAreBuiltAsTheyComeIntoView()
    {
        Fixture f;
        QByteArray many = "[";
        // %2 is filled at both its places, and %1 is a comma from the second record on. For i = 2
        // this adds a comma, then id 2 with the name "Cours 2".
        for (int i = 1; i <= 300; ++i)
            many += QStringLiteral(R"(%1{"id":%2,"societeId":3,"nom":"Cours %2","dateCours":"2025-03-05"})")
                        .arg(i > 1 ? "," : "")
                        .arg(i)
                        .toUtf8();
        f.studio.offer = many + "]";
        f.openAndWait();
        LazyCardList *list = f.screen->cards();
        QCOMPARE(list->count(), 300);
        QTRY_VERIFY(list->builtCount() >= LazyCardList::Batch);
        // The count of the list covers all 300 courses while only part of the cards exist.
        QVERIFY(list->builtCount() < 300);
        QScrollBar *bar = list->verticalScrollBar();
        // The comma expression scrolls to the current end at each poll, since the end can move
        // while cards are being added. The longer limit leaves time for 300 cards.
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), list->builtCount() == 300), 20000);
        QCOMPARE(f.text(300, "nom"), QStringLiteral("Cours 300"));
        // A request on a card far down still finds its course.
        QTest::mouseClick(f.card(300)->requestButton(), Qt::LeftButton);
        QTRY_COMPARE(f.reservation(300), QStringLiteral("[Demande envoyée]"));
        QVERIFY(f.studio.posted.first().contains(R"("coursId":300)"));
    }

    void memberMenusOpenTheOffer()
    {
        Fixture f;
        const std::vector<ModuleMenu> modules = modulesForRole(Role::Client);
        // A reference into the local list, which has to outlive the call of the action below.
        const MenuEntry &entry = modules.at(0).entries.at(0);
        QCOMPARE(entry.label, QStringLiteral("Cours disponibles"));
        QVERIFY(entry.action);
        // The action gets the screen to start from, here the home screen on top of the stack.
        entry.action(f.stack.top());
        QTRY_VERIFY(qobject_cast<CoursAvailableScreen *>(f.stack.top()));
        QCOMPARE(f.stack.top()->title(), QStringLiteral("Cours disponibles"));
        QTRY_COMPARE(f.requestsTo("GET /cours/available"), 1);
        // Back to the home screen first, or the last wait of this test could be met by the screen
        // opened here.
        f.stack.top()->finish();
        QTRY_VERIFY(!qobject_cast<CoursAvailableScreen *>(f.stack.top()));

        // The generic menu of a role written in another case.
        JwtClaims claims;
        claims.id = 5;
        // Small letters, where the fixture signs in with "Client": the role has to be recognised
        // in both spellings.
        claims.typeuser = QStringLiteral("client");
        auto *menu = new GenericMenu(f.stack.top(), Session(claims));
        f.stack.top()->setBody(menu);
        auto *button = menu->findChild<QPushButton *>(QStringLiteral("genericMenu.button3"));
        QCOMPARE(button->text(), QStringLiteral("Cours disponibles"));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<CoursAvailableScreen *>(f.stack.top()));
    }
};

// Writes the main function that runs the class. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCoursAvailableScreen)
#include "tst_cours_available_screen.moc"

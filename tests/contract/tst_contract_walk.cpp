// The client's own services against a real kelumo-server process.
//
// initTestCase starts the server executable on a free port (server_process.h)
// and points the client at it. The test functions then walk one
// coherent story through the services the screens use, in order, sharing the
// records they make: sign-in of every role, the companies, a course with a
// member's request approved and his attendance validated, the credits it
// used, a purchase invoiced, a plan duplicated and reordered then scheduled
// for the member, the member's calendar and the activity log. Every answer is
// read by the client's own record readers, so a key renamed or retyped on
// either side fails here.

#include "demo_sessions.h"
#include "pdf/invoice_payload.h"
#include "server_process.h"
#include "services/audit_logs_service.h"
#include "services/auth_service.h"
#include "services/calendar_service.h"
#include "services/cours_exercices_service.h"
#include "services/cours_service.h"
#include "services/coursparticipants_service.h"
#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/invoices_service.h"
#include "services/plan_assignments_service.h"
#include "services/plans_service.h"
#include "services/salles_service.h"
#include "services/societes_service.h"
#include "services/subscription_plans_service.h"
#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;

// Five demo accounts cover the four roles, with two members. The second member is what lets the
// walk check refusals and privacy between members, and a request made when the one place of a
// course is already given.
const QString SuperAdminEmail = QStringLiteral("superadmin@kelumo.demo");
const QString AdminEmail = QStringLiteral("admin@kelumo.demo");
const QString CoachEmail = QStringLiteral("coach1@kelumo.demo");
const QString MemberEmail = QStringLiteral("membre01@kelumo.demo");
const QString OtherMemberEmail = QStringLiteral("membre02@kelumo.demo");

// ---- running service calls ----

template <typename T> using Settled = std::conditional_t<std::is_void_v<T>, bool, T>;

// What a service call gave, or the display text of what it raised.
template <typename T> struct Got
{
    // Engaged means the call succeeded. A task that returns nothing is recorded as true, because
    // std::optional cannot hold void, so AWAIT_OK can test both kinds of task in the same way.
    std::optional<Settled<T>> value;
    // Filled when the call threw. Success is decided by value being engaged, not by this text
    // being empty.
    QString failure;
};

// Runs the task to its end and turns an exception into text, so that a refused call becomes a
// failed check naming the call instead of an exception leaving the test function. The task is
// moved into run, so the caller's task object must not be used again.
template <typename T> Got<T> settle(QCoro::Task<T> &&task)
{
    Got<T> got;
    try {
        // The branch must be chosen at compile time: with a void task, the assignment in the other
        // branch would not compile.
        if constexpr (std::is_void_v<T>) {
            run(std::move(task));
            got.value = true;
        } else {
            got.value = run(std::move(task));
        }
    } catch (const std::exception &e) {
        got.failure = displayText(e);
    } catch (...) {
        // Catches what does not derive from std::exception. Without a text here, AWAIT_OK would
        // report a failed call with nothing after the colon.
        got.failure = QStringLiteral("<exception inconnue>");
    }
    return got;
}

// Declares `var` with what the call gave; a failure ends the test function
// with the call and the error's text.
#define AWAIT_OK(var, ...)                                                                                   \
    auto var##Got = settle(__VA_ARGS__);                                                                     \
    QVERIFY2(var##Got.value.has_value(), qPrintable(QString::fromUtf8(#__VA_ARGS__) +                        \
                                                    QStringLiteral(" a échoué : ") + var##Got.failure));     \
    auto var = std::move(*var##Got.value)

// The display text of what the call raised; empty when it succeeded.
template <typename T> QString refusalOf(QCoro::Task<T> &&task)
{
    // Comparing the result with an expected message therefore also fails when the call
    // unexpectedly succeeds, since an empty text matches none of the messages used below.
    return failureText(failureOf(std::move(task)));
}

// Gives a copy of the first match in list order, or nothing. Because it is a copy, the result
// stays valid whatever happens to the list afterwards, and callers test it with QVERIFY before
// dereferencing it.
template <typename T, typename Pred> std::optional<T> findFirst(const std::vector<T> &list, Pred pred)
{
    const auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return std::nullopt;
    return *it;
}

// Course credits of one course type: the sum of the movements' quantities.
int balanceOf(const std::vector<DecompteDto> &movements, int typeCoursId)
{
    // Purchases count as positive quantities and used credits as negative ones: movements of 10
    // and -1 for the same course type give 9. Movements of another type are left out, and an empty
    // list gives 0.
    int sum = 0;
    for (const DecompteDto &d : movements)
        if (d.typeCoursId == typeCoursId) sum += d.quantite;
    return sum;
}

// Keeps the order of the list, so comparing two results checks both the content and the order of
// the lines. Titles are used because a duplicated plan has lines with other ids than its source.
QStringList titlesOf(const std::vector<PlanExerciceDto> &lines)
{
    QStringList titles;
    for (const PlanExerciceDto &l : lines)
        titles << l.titre;
    return titles;
}

// A value as text, so that a failed comparison shows both sides.
QString shown(const QString &v)
{
    // The quotation marks make an empty or space-ended text visible in a failure message, and keep
    // a text apart from the marker printed for an absent value.
    return QStringLiteral("« %1 »").arg(v);
}
QString shown(int v)
{
    return QString::number(v);
}
QString shown(double v)
{
    // QString::number keeps six significant digits by default, so 21.0 becomes "21". That suits
    // rates; amounts are compared with sameMoney instead.
    return QString::number(v);
}
QString shown(bool v)
{
    // Needed as an overload of its own: without it a bool would be promoted to int and shown as 1
    // or 0.
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
template <typename T> QString shown(const std::optional<T> &v)
{
    // Passes the held value on to the overload for its type. Those overloads must be declared
    // above this template, because a call with an int or a double is resolved among the functions
    // visible here. An absent value and a present 0 or empty text give different results, so
    // comparing through shown tells them apart.
    return v ? shown(*v) : QStringLiteral("(aucune valeur)");
}

bool sameMoney(double a, double b)
{
    // Half a cent of tolerance: 19.90 and 19.904 count as the same amount, 19.90 and 19.91 do not.
    // Sums of doubles may differ in their last bits, which an exact comparison would report as a
    // difference.
    return std::abs(a - b) < 0.005;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and the walk relies on it: each
// function reads ids and records that earlier ones stored in the members. Moving a function, or
// running one alone, leaves those members at their initial values. Some links go through the
// server instead: creditScreensRoundTrip leaves two purchases that invoiceScreensRoundTrip needs,
// and activityLog looks for a refusal caused by attendanceValidationLocksTheCourse.
class TestContractWalk : public QObject
{
    Q_OBJECT

    ServerProcess server_;
    // Must stay declared before sessions_, whose initialiser dereferences fakes_.secure: members
    // are initialised in declaration order, not in the order they are used.
    FakePlatform fakes_ = FakePlatform::install();
    // Built from server_ and from the secure store of the fakes, which is also where
    // everyRoleSignsIn reads the token kept by the client. Both are declared above, so they
    // outlive this object.
    DemoSessions sessions_{server_, *fakes_.secure};
    // Null until initTestCase has started the server and pointed the client at it; cleanup takes
    // null to mean that there is nothing to check yet.
    std::unique_ptr<FakeNavigationHost> navigation_;

    // What the walk makes and finds, step after step.
    int lumiereId_ = 0, horizonId_ = 0;
    // Taken from the claims of the tokens in everyRoleSignsIn. Zero means not found yet, and that
    // function requires each claimed id to be above zero.
    int memberId_ = 0, otherMemberId_ = 0, coachId_ = 0;
    int salleId_ = 0, yogaId_ = 0;
    // The price for ten yoga courses, found by peopleRoomsTypesAndPrices. creditsAndInvoice
    // dereferences it without testing it again, so the earlier function must have passed.
    std::optional<TarifDto> cardOfTen_;
    // The one-place course made by memberRequestsAPlaceAndIsApproved. Attendance, credits,
    // calendar and activity log are all followed on this course.
    int courseId_ = 0;
    // The member's yoga credits before he attends. creditsAndInvoice expects this value less 1
    // after the validation, then less 1 plus 10 after the purchase: from 4, it would go to 3 and
    // then to 13.
    int yogaBalanceBefore_ = 0;
    // The duplicate made by planDuplicatedAndReordered, which memberCalendarAndPlans then looks
    // for in the member's agenda and plans.
    int planCopyId_ = 0;
    // Computed once for the whole run, so the course and the plan keep the same day even if
    // midnight passes between the function that makes them and the one that reads them.
    QDate tomorrow_ = QDate::currentDate().addDays(1);

private slots:
    void initTestCase()
    {
        // The variable changes nothing in this test; the message tells whoever set it that the run
        // does not use it.
        if (qEnvironmentVariableIsSet("KELUMO_TEST_PG"))
            qInfo("KELUMO_TEST_PG est ignoré : ce parcours tourne sur SQLite seulement.");
        // An empty text means the server started. Nothing below would make sense otherwise, so the
        // check comes before its data directory and password are read.
        const QString failure = server_.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The default database is a SQLite file of the data directory, and the
        // password shown once is the one kept there.
        QVERIFY2(server_.database.startsWith(QStringLiteral("SQLite")) &&
                     server_.database.contains(server_.dataDir),
                 qPrintable(server_.database));
        // The file is trimmed because a line ending after the password would otherwise make the
        // comparison fail.
        QCOMPARE(readText(QDir(server_.dataDir).filePath(QStringLiteral("demo-password.txt"))).trimmed(),
                 server_.password);

        // Comes after the start because the address to point at includes the free port of the
        // server that was just started.
        server_.pointClientHere();
        navigation_ = std::make_unique<FakeNavigationHost>();
    }

    // Runs after each test function, so a lost session or a dead server is reported against the
    // function that caused it, not at the end of the walk.
    void cleanup()
    {
        // No request of the walk may end the session: every token the server
        // gave is accepted by it.
        if (!navigation_) return;
        // The count is not set back to zero here, so after one reset the checks of the following
        // functions fail too; the first failure is the one to look at. The notices shown to the
        // user are given as the reason.
        QVERIFY2(navigation_->loginResets == 0, qPrintable(navigation_->notices.join(QStringLiteral(" | "))));
        // When the process has ended, its error output is the most useful thing to print, since
        // the calls that follow would report nothing more than failed connections.
        QVERIFY2(server_.running(), qPrintable(server_.stderrText()));
    }

    void cleanupTestCase()
    {
        // The navigation host goes before the server stops, so a request failing during the
        // shutdown has no host left to send back to the sign-in screen.
        navigation_.reset();
        server_.stop();
    }

    void everyRoleSignsIn()
    {
        // One row for each account with the role its token must carry. The second member is
        // included so that his id is known before other functions use it.
        const std::pair<QString, QString> accounts[] = {{SuperAdminEmail, roles::SuperAdmin},
                                                        {AdminEmail, roles::Admin},
                                                        {CoachEmail, roles::Coach},
                                                        {MemberEmail, roles::Client},
                                                        {OtherMemberEmail, roles::Client}};
        for (const auto &[email, role] : accounts) {
            QVERIFY2(sessions_.signInAs(email), qPrintable(email));
            // The claims are read from the token the server issued, so this checks the names and
            // types of the keys inside the token as well as the sign-in itself.
            const JwtClaims c = sessions_.claimsOf(email);
            QCOMPARE(c.email, email);
            QCOMPARE(c.typeuser.value_or(QString()), role);
            QVERIFY(c.id > 0);
            // The expiry must be present and later than this machine's clock. Checking presence
            // first keeps the dereference valid.
            QVERIFY2(c.expiry && *c.expiry > QDateTime::currentDateTime(),
                     "le jeton doit porter une expiration");
        }
        // The ids come from the tokens instead of being written in the test, so the walk does not
        // depend on the numbers the demo data happens to get.
        memberId_ = sessions_.idOf(MemberEmail);
        otherMemberId_ = sessions_.idOf(OtherMemberEmail);
        coachId_ = sessions_.idOf(CoachEmail);

        // A wrong password: the server's own words, and the stored token stays.
        const QString kept = fakes_.secure->values.value(AuthService::TokenKey);
        // Adding a letter to the real password gives a wrong one whatever the server generated.
        // The refusal must reach the caller as a plain error: if it were handled as an expired
        // session, cleanup would find a login reset and fail.
        QCOMPARE(refusalOf(AuthService().login(MemberEmail, server_.password + QStringLiteral("x"))),
                 QStringLiteral("Exception: E-mail ou mot de passe incorrect"));
        QCOMPARE(fakes_.secure->values.value(AuthService::TokenKey), kept);
    }

    // Reads the companies as three roles see them, and stores the two company ids that nearly all
    // later functions use.
    void companiesOfEachRole()
    {
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        // AWAIT_OK declares a second variable beside the named one, here allGot, so a name can be
        // used once in a scope. On failure its QVERIFY2 returns from the test function: the steps
        // after it are skipped, and the members they would have set keep their old values.
        AWAIT_OK(all, SocietesService().list());
        const auto lumiere =
            findFirst(all, [](const SocieteDto &s) { return s.nom == QStringLiteral("Studio Lumière"); });
        const auto horizon =
            findFirst(all, [](const SocieteDto &s) { return s.nom == QStringLiteral("Club Horizon"); });
        // Both the records and their ids are required before the dereferences below.
        QVERIFY(lumiere && lumiere->id && horizon && horizon->id);
        lumiereId_ = *lumiere->id;
        horizonId_ = *horizon->id;
        // The journal code and the VAT rate matter later: creditsAndInvoice numbers its invoice in
        // the "VEN" journal and expects 21 percent on it.
        QCOMPARE(lumiere->codeJournal.value_or(QString()), QStringLiteral("VEN"));
        // The fallback of -1 can't be mistaken for the expected rate, so an absent key fails the
        // comparison.
        QCOMPARE(lumiere->tauxdetva.value_or(-1), 21.0);
        QCOMPARE(lumiere->buttoncolor.value_or(QString()), QStringLiteral("#3F51B5"));
        QVERIFY2(lumiere->nbreclientactuel.value_or(0) > 0, "le serveur compte les membres de la société");

        // "/societes/mine": the member sees his one studio, the administrator both.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(mine, SocietesService().mineList());
        QCOMPARE(mine.size(), size_t(1));
        QCOMPARE(shown(mine.front().id), shown(lumiereId_));

        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(adminMine, SocietesService().mineList());
        QStringList names;
        for (const SocieteDto &s : adminMine)
            names << s.nom;
        // Sorted before the comparison, so the order in which the server lists the companies does
        // not matter.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Club Horizon"), QStringLiteral("Studio Lumière")}));
        AWAIT_OK(one, SocietesService().getById(lumiereId_));
        // Compares what the administrator reads from the single record with what the
        // super-administrator read from the list: both roads and both roles must give the same
        // bank account, or both give none.
        QCOMPARE(shown(one.iban), shown(lumiere->iban));
    }

    void peopleRoomsTypesAndPrices()
    {
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(people, UsersService().listBySociete(lumiereId_));
        const auto member = findFirst(people, [](const UserDto &u) { return u.email == MemberEmail; });
        const auto coach = findFirst(people, [](const UserDto &u) { return u.email == CoachEmail; });
        QVERIFY(member && coach);
        // Ties the two sources together: the id in the company's list of people must be the one in
        // the member's own token.
        QCOMPARE(shown(member->id), shown(memberId_));
        QCOMPARE(member->typeuser, roles::Client);
        QCOMPARE(member->prenom.value_or(QString()) + u' ' + member->nom, QStringLiteral("Emma Lambert"));
        QCOMPARE(shown(coach->id), shown(coachId_));
        QCOMPARE(coach->typeuser, roles::Coach);
        AWAIT_OK(companies, UsersService().getSocietesForUser(memberId_));
        QCOMPARE(companies.size(), size_t(1));
        QCOMPARE(companies.front().nom, QStringLiteral("Studio Lumière"));

        AWAIT_OK(rooms, SallesService().listBySociete(lumiereId_));
        // Must come before the loop, which would pass without checking anything on an empty list,
        // and before the front element is read.
        QVERIFY(!rooms.empty() && rooms.front().id);
        for (const SalleDto &r : rooms)
            QCOMPARE(r.societeId, lumiereId_);
        // The first room listed serves for the courses made later in the walk.
        salleId_ = *rooms.front().id;

        AWAIT_OK(types, TypeCoursService().list(lumiereId_));
        const auto yoga =
            findFirst(types, [](const TypeCoursDto &t) { return t.nom == QStringLiteral("Yoga"); });
        QVERIFY(yoga && yoga->id);
        yogaId_ = *yoga->id;

        AWAIT_OK(prices, TarifsService().list(lumiereId_));
        // Matches the type as well as the count, since another course type may also have a price
        // for ten. The result goes straight into the member that creditsAndInvoice reads.
        cardOfTen_ = findFirst(
            prices, [this](const TarifDto &t) { return t.typeCoursId == yogaId_ && t.nombreCours == 10; });
        // A price above zero is required so that the later amount checks mean something: with a
        // price of 0, an invoice left at 0 would pass them.
        QVERIFY2(cardOfTen_ && cardOfTen_->id && cardOfTen_->prix > 0, "une carte de 10 cours de yoga");
    }

    void memberRequestsAPlaceAndIsApproved()
    {
        // What the member had before the course, to see what attending costs.
        QVERIFY(sessions_.signInAs(MemberEmail));
        // Read before the course exists, because once the attendance is validated the earlier
        // balance could no longer be observed directly.
        AWAIT_OK(before, DecomptesService().list(memberId_, lumiereId_));
        yogaBalanceBefore_ = balanceOf(before, yogaId_);

        QVERIFY(sessions_.signInAs(CoachEmail));
        CoursDto draft;
        draft.nom = QStringLiteral("Yoga découverte");
        draft.typeCoursId = yogaId_;
        draft.coachId = coachId_;
        draft.salleId = salleId_;
        // Dates travel as ISO text, yyyy-MM-dd, and times as HH:mm:ss. The same forms are expected
        // back here and in the member's calendar.
        draft.dateCours = tomorrow_.toString(Qt::ISODate);
        draft.heureDebut = QStringLiteral("10:00:00");
        draft.heureFin = QStringLiteral("11:00:00");
        // A single place is what makes the later checks work: one approval fills the course, and
        // the second member's request must then stay pending.
        draft.nbrePlace = 1;
        // Quotation marks, a dash and spaces around them show that text outside ASCII survives the
        // way to the server and back.
        draft.remarquesClient = QStringLiteral("Tapis fourni « bio » — merci !");
        draft.societeId = lumiereId_;
        AWAIT_OK(created, CoursService().create(draft));
        QVERIFY(created.id);
        courseId_ = *created.id;
        // The creation's own answer is compared field by field with the draft, so a key that the
        // server ignored or renamed shows up here before the course is used further.
        QCOMPARE(created.nom, draft.nom);
        QCOMPARE(shown(created.dateCours), shown(draft.dateCours));
        QCOMPARE(shown(created.heureDebut), shown(draft.heureDebut));
        QCOMPARE(shown(created.heureFin), shown(draft.heureFin));
        QCOMPARE(shown(created.remarquesClient), shown(draft.remarquesClient));
        QCOMPARE(shown(created.nbrePlace), shown(1));
        QCOMPARE(created.nbreCours, 1);
        // A new course must start open; attendanceValidationLocksTheCourse later expects the
        // validated flag to turn true while the canceled one stays false.
        QVERIFY(!created.attendanceValidated && !created.canceled);
        AWAIT_OK(fetched, CoursService().getById(courseId_));
        QCOMPARE(shown(fetched.coachId), shown(coachId_));
        // Filters on company and day together, and then asks for the new course among the results,
        // since the demo data may hold others on that day.
        AWAIT_OK(ofTomorrow, CoursService().list({.societeId = lumiereId_, .date = tomorrow_}));
        QVERIFY(findFirst(ofTomorrow, [this](const CoursDto &c) { return c.id == courseId_; }));

        // The member sees it in his offer, with its coach and room named, and asks for the place.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(offer, CoursService().available());
        const auto offered =
            findFirst(offer, [this](const AvailableCoursDto &c) { return c.id == courseId_; });
        QVERIFY2(offered, "le cours créé doit être offert au membre");
        QCOMPARE(offered->coachName(), QStringLiteral("Julien Moreau"));
        // The room must be the one from the draft, and its display name must differ from the dash,
        // which would mean that no name could be shown.
        QVERIFY(offered->salle && offered->salle->id == salleId_ &&
                offered->salleName() != QStringLiteral("—"));
        QCOMPARE(shown(offered->placesRestantes), shown(1));
        // No status yet: the member has not asked for the place. The same field must read pending
        // after the request, which shows that it follows this member's own registration.
        QVERIFY(!offered->myStatus);

        // The request names the company, the course and the member. It comes back pending: asking
        // for a place does not grant it, even while the course still has one.
        AWAIT_OK(request, CoursParticipantsService().create(
                              CoursParticipantDto::memberRequest(lumiereId_, courseId_, memberId_)));
        QVERIFY(request.id);
        QVERIFY(request.isPending());
        QCOMPARE(request.clientId, memberId_);
        QVERIFY2(request.requestedAt, "la demande porte sa date");
        AWAIT_OK(offerAfter, CoursService().available());
        const auto asked =
            findFirst(offerAfter, [this](const AvailableCoursDto &c) { return c.id == courseId_; });
        QVERIFY(asked);
        QCOMPARE(shown(asked->myStatus), shown(registration::Pending));

        // The coach finds the request among the pending ones and approves it.
        QVERIFY(sessions_.signInAs(CoachEmail));
        AWAIT_OK(pending, CoursParticipantsService().list(courseId_, registration::Pending));
        QVERIFY(findFirst(pending, [&](const CoursParticipantDto &p) { return p.id == request.id; }));
        // Sends a status change for the registration found above. The answer must also name the
        // coach as validator, although the change passed here is built from the status alone.
        AWAIT_OK(approved, CoursParticipantsService().update(
                               *request.id, CoursParticipantChange::toStatus(registration::Approved)));
        QVERIFY(approved.isApproved());
        QCOMPARE(shown(approved.validatedBy), shown(coachId_));
        // Counts come back as a map by course id. Reading a course that is absent from it gives 0,
        // so the comparison with 1 also covers a course left out of the answer.
        AWAIT_OK(counts, CoursService().countParticipants({courseId_}));
        QCOMPARE(counts[courseId_], 1);

        // The one place is taken: another member's request waits, and he may withdraw it.
        QVERIFY(sessions_.signInAs(OtherMemberEmail));
        // The request is accepted although the course is full, and stays pending. It is withdrawn
        // again below, so the member's approved registration is the one left when the attendance
        // is validated.
        AWAIT_OK(waiting, CoursParticipantsService().create(
                              CoursParticipantDto::memberRequest(lumiereId_, courseId_, otherMemberId_)));
        QVERIFY(waiting.isPending() && waiting.id);
        AWAIT_OK(withdrawn, CoursParticipantsService().remove(*waiting.id));
        Q_UNUSED(withdrawn);
    }

    // Marks the attendance, validates it and then checks that the course can no longer be changed.
    // The refused calls are part of the walk's data as well: the repeated validation is searched
    // for in activityLog.
    void attendanceValidationLocksTheCourse()
    {
        QVERIFY(sessions_.signInAs(CoachEmail));
        AWAIT_OK(approvedList, CoursParticipantsService().list(courseId_, registration::Approved));
        const auto registration =
            findFirst(approvedList, [this](const CoursParticipantDto &p) { return p.clientId == memberId_; });
        QVERIFY(registration && registration->id);
        // The two arguments are read back as present and decompte. With both true, the validation
        // below reports one movement created, and creditsAndInvoice finds it as a quantity of -1.
        AWAIT_OK(marked, CoursParticipantsService().update(*registration->id,
                                                           CoursParticipantChange::attendance(true, true)));
        QCOMPARE(shown(marked.present), shown(true));
        QCOMPARE(shown(marked.decompte), shown(true));

        AWAIT_OK(createdCount, CoursService().validateAttendance(courseId_));
        // One participant was approved and marked, so exactly one credit movement is expected.
        // Another registration left on the course could change this number.
        QCOMPARE(createdCount, 1);
        AWAIT_OK(locked, CoursService().getById(courseId_));
        QVERIFY(locked.attendanceValidated);
        QVERIFY(!locked.canceled);

        // Locked in every way the course screens could still try.
        QCOMPARE(refusalOf(CoursService().update(courseId_, locked)),
                 QStringLiteral("Exception: Mise à jour échouée (409)"));
        // This call must stay: the activity log is later expected to hold a validation of this
        // course with status 409 beside the one with status 200.
        QCOMPARE(refusalOf(CoursService().validateAttendance(courseId_)),
                 QStringLiteral("Exception: Validation échouée (409)"));
        QCOMPARE(refusalOf(CoursService().cancel(courseId_)),
                 QStringLiteral("Exception: Annulation échouée (409)"));
        // The lock also covers the registrations: attendance cannot be taken back once credits
        // have been counted from it.
        QCOMPARE(refusalOf(CoursParticipantsService().update(
                     *registration->id, CoursParticipantChange::attendance(false, false))),
                 QStringLiteral("Exception: Mise à jour échouée (409)"));
    }

    // Follows the member's credits from the course he attended to an invoice. A used credit and a
    // bought card are kept side by side, so that each can be checked for what must not happen to
    // the other.
    void creditsAndInvoice()
    {
        // The member's credit history: the course used one yoga credit.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(mine, DecomptesService().list(memberId_, lumiereId_));
        // The movement is found through the course it refers to, so other yoga movements of the
        // demo data cannot be taken for it.
        const auto used = findFirst(mine, [this](const DecompteDto &d) { return d.coursId == courseId_; });
        QVERIFY2(used, "la validation crée le mouvement du membre");
        QCOMPARE(used->quantite, -1);
        QCOMPARE(shown(used->typeCoursId), shown(yogaId_));
        QVERIFY(!used->invoiced);
        QVERIFY2(used->dateHeure, "le mouvement est daté");
        QCOMPARE(balanceOf(mine, yogaId_), yogaBalanceBefore_ - 1);

        // The administrator sells him a card of ten and invoices it.
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(seenByStaff, DecomptesService().list(memberId_, lumiereId_));
        // Remembers the ids present before the purchase. The test does not use the purchase's own
        // answer, so the new movement is recognised afterwards as the one whose id is not in this
        // list.
        std::vector<int> known;
        for (const DecompteDto &d : seenByStaff)
            known.push_back(d.id.value_or(0));
        QVERIFY(findFirst(seenByStaff, [&](const DecompteDto &d) { return d.id == used->id; }));

        DecomptePurchase purchase;
        purchase.societeId = lumiereId_;
        purchase.clientId = memberId_;
        purchase.typeCoursId = yogaId_;
        // The price, the number of credits and the amount all come from the same card, as a real
        // sale would send them. They are compared with the stored movement below.
        purchase.tarifId = cardOfTen_->id;
        purchase.quantite = cardOfTen_->nombreCours;
        purchase.montant = cardOfTen_->prix;
        AWAIT_OK(bought, DecomptesService().purchase(purchase));
        Q_UNUSED(bought);
        AWAIT_OK(afterPurchase, DecomptesService().list(memberId_, lumiereId_));
        const auto card = findFirst(afterPurchase, [&](const DecompteDto &d) {
            return d.id && std::find(known.begin(), known.end(), *d.id) == known.end();
        });
        QVERIFY2(card && card->id, "l'achat apparaît dans l'historique");
        QCOMPARE(card->quantite, 10);
        QCOMPARE(shown(card->tarifId), shown(cardOfTen_->id));
        QVERIFY(card->montant && sameMoney(*card->montant, cardOfTen_->prix));
        QVERIFY(!card->invoiced);
        // Both changes show in one balance: the credit used for the course and the ten bought.
        // Starting from 4, the result must be 13.
        QCOMPARE(balanceOf(afterPurchase, yogaId_), yogaBalanceBefore_ - 1 + 10);

        // Asks for the journal's next number and then requests the invoice with that very number,
        // so the number shown on it can be checked exactly.
        AWAIT_OK(number, InvoicesService().getNextNumber(QStringLiteral("VEN"), lumiereId_));
        QVERIFY(number > 0);
        InvoiceRequest request;
        request.clientId = memberId_;
        request.decompteIds = {*card->id};
        request.jnl = QStringLiteral("VEN");
        request.number = number;
        request.societeId = lumiereId_;
        AWAIT_OK(headId, InvoicesService().createFromDecomptes(request));
        AWAIT_OK(invoice, InvoicesService().getById(headId));
        const DocHeadDto &head = invoice.head;
        QCOMPARE(head.id, headId);
        QCOMPARE(head.societeId, lumiereId_);
        QCOMPARE(shown(head.jnl), shown(QStringLiteral("VEN")));
        QCOMPARE(head.displayNumber(), number);
        QCOMPARE(head.thirdName.value_or(QString()), QStringLiteral("Emma Lambert"));
        // The request does not name an issuer, yet the invoice must carry the id of the
        // administrator who is signed in.
        QCOMPARE(shown(head.issuerUserId), shown(sessions_.idOf(AdminEmail)));
        QCOMPARE(head.facturantType.value_or(QString()).toLower(), QStringLiteral("societe"));
        QVERIFY2(head.date, "la facture est datée");
        // The card's price is the amount to pay with VAT included. The next checks take it apart:
        // at 21 percent, 121 to pay would split into a base of 100 and 21 of VAT.
        QVERIFY(sameMoney(head.toPay, cardOfTen_->prix));
        QCOMPARE(head.vatPc1, 21.0);
        QVERIFY2(
            sameMoney(head.base1 + head.vatAmt1, head.toPay),
            qPrintable(QStringLiteral("%1 + %2 ≠ %3").arg(head.base1).arg(head.vatAmt1).arg(head.toPay)));
        // The invoice uses one rate, so the bases and amounts of the two other rate columns must
        // add up to nothing.
        QVERIFY(sameMoney(head.base2 + head.vatAmt2 + head.base3 + head.vatAmt3, 0));
        QCOMPARE(invoice.lines.size(), size_t(1));
        const DocDetDto &line = invoice.lines.front();
        // A card is invoiced as one article, not as ten: the quantity is 1, and the ten credits
        // appear in the article's name.
        QCOMPARE(shown(line.qty), shown(1));
        QVERIFY2(line.artName.value_or(QString()).contains(QStringLiteral("10 crédits")),
                 qPrintable(line.artName.value_or(QString())));
        QVERIFY(line.amtVatInc && sameMoney(*line.amtVatInc, head.toPay));
        QVERIFY(line.amount && sameMoney(*line.amount, head.base1));
        QCOMPARE(shown(line.vatPc), shown(21.0));

        // The movement is now invoiced, the journal's number moved on, and
        // neither it nor a credit used can be invoiced (again).
        AWAIT_OK(afterInvoice, DecomptesService().list(memberId_, lumiereId_));
        const auto invoicedCard =
            findFirst(afterInvoice, [&](const DecompteDto &d) { return d.id == card->id; });
        QVERIFY(invoicedCard && invoicedCard->invoiced);
        AWAIT_OK(nextNumber, InvoicesService().getNextNumber(QStringLiteral("VEN"), lumiereId_));
        QCOMPARE(nextNumber, number + 1);
        // The number was taken by the first invoice. Leaving it in the request could have it
        // refused for the number, while this step is about the movement that is already invoiced.
        request.number.reset();
        const QString twice = refusalOf(InvoicesService().createFromDecomptes(request));
        QVERIFY2(twice.contains(QStringLiteral("(409)")) && twice.contains(QStringLiteral("déjà facturé")),
                 qPrintable(twice));
        // The quantity of this movement is -1: a credit used, not sold. The refusal has another
        // status, 400, because the request itself is wrong and not in conflict with an earlier
        // invoice.
        request.decompteIds = {*used->id};
        const QString notAPurchase = refusalOf(InvoicesService().createFromDecomptes(request));
        QVERIFY2(notAPurchase.contains(QStringLiteral("(400)")) &&
                     notAPurchase.contains(QStringLiteral("pas un achat")),
                 qPrintable(notAPurchase));

        // The member finds it among his invoices.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(his, InvoicesService().list(20, memberId_));
        QVERIFY(findFirst(his, [&](const DocHeadDto &h) { return h.id == headId; }));
        AWAIT_OK(seenByMember, InvoicesService().getById(headId));
        QCOMPARE(seenByMember.lines.size(), size_t(1));

        // His ledger traces each credit: the one used to its course, the card
        // bought to its invoice, in the order of his movement list.
        AWAIT_OK(ledger, DecomptesService().ledger(memberId_, lumiereId_));
        AWAIT_OK(listed, DecomptesService().list(memberId_, lumiereId_));
        // The sizes must match first, since the loop below reads both lists at the same index.
        QCOMPARE(ledger.size(), listed.size());
        for (size_t i = 0; i < ledger.size(); ++i)
            QCOMPARE(shown(ledger[i].movement.id), shown(listed[i].id));
        // The two traces exclude each other: a used credit leads to a course and no invoice, a
        // bought card to an invoice and no course.
        const auto usedLine =
            findFirst(ledger, [&](const DecompteLedgerEntry &e) { return e.movement.id == used->id; });
        QVERIFY(usedLine && usedLine->cours);
        QCOMPARE(usedLine->cours->id, courseId_);
        QVERIFY(!usedLine->cours->nom.isEmpty());
        QVERIFY2(usedLine->cours->dateCours, "le cours est daté");
        QVERIFY(!usedLine->invoice);
        const auto cardLine =
            findFirst(ledger, [&](const DecompteLedgerEntry &e) { return e.movement.id == card->id; });
        QVERIFY(cardLine && cardLine->invoice);
        QCOMPARE(cardLine->invoice->id, headId);
        QCOMPARE(cardLine->invoice->displayNumber(), number);
        QVERIFY(cardLine->movement.invoiced);
        QVERIFY(!cardLine->cours);
        // Another member's ledger is refused to him.
        QVERIFY(sessions_.knows(OtherMemberEmail));
        const QString refused =
            refusalOf(DecomptesService().ledger(sessions_.idOf(OtherMemberEmail), lumiereId_));
        // Either the status code or the plain wording is accepted. What matters is that the ledger
        // is refused, not how the client words it.
        QVERIFY2(refused.contains(QStringLiteral("403")) || refused.contains(QStringLiteral("Accès refusé")),
                 qPrintable(refused));
    }

    void planDuplicatedAndReordered()
    {
        QVERIFY(sessions_.signInAs(CoachEmail));
        AWAIT_OK(plans, PlansService().list(lumiereId_));
        const auto source = findFirst(
            plans, [](const PlanDto &p) { return p.nom == QStringLiteral("Remise en forme débutant"); });
        QVERIFY(source && source->id);
        AWAIT_OK(sourceLines, PlansExercicesService().list(*source->id));
        // With a single line, the reversed list would equal the original and the reordering check
        // would prove nothing.
        QVERIFY2(sourceLines.size() >= 2, "le plan de démonstration a des lignes à réordonner");

        AWAIT_OK(copy, PlansService().duplicate(*source->id));
        QVERIFY(copy.id && *copy.id != *source->id);
        planCopyId_ = *copy.id;
        QCOMPARE(copy.nom, source->nom + QStringLiteral(" (copie)"));
        QCOMPARE(copy.societeId, lumiereId_);
        // The copy was asked for by the coach who is signed in, but it must keep the coach of the
        // source plan, just as it keeps the level.
        QCOMPARE(shown(copy.coachId), shown(source->coachId));
        QCOMPARE(shown(copy.niveau), shown(source->niveau));

        AWAIT_OK(copyLines, PlansExercicesService().list(planCopyId_));
        QCOMPARE(titlesOf(copyLines), titlesOf(sourceLines));
        for (const PlanExerciceDto &l : copyLines) {
            QCOMPARE(l.planId, planCopyId_);
            // Each copied line must have its own id. If copy and source shared lines, reordering
            // one plan would also reorder the other.
            QVERIFY(!findFirst(sourceLines, [&](const PlanExerciceDto &s) { return s.id == l.id; }));
        }

        // Reversed, as the plan form saves a drag and drop: each line with its new position.
        std::vector<PlanExerciceDto> reversed(copyLines.rbegin(), copyLines.rend());
        // Positions are numbered again from 0 in the new order: lines A, B, C become C with 0, B
        // with 1 and A with 2. Reversing the list without this would send the old positions back
        // unchanged.
        for (size_t i = 0; i < reversed.size(); ++i)
            reversed[i].ordre = int(i);
        AWAIT_OK(updated, PlansExercicesService().reorder(reversed));
        QCOMPARE(updated, int(reversed.size()));
        // The list is read again because the reorder call returns a count, not the lines. Only the
        // order the server now gives shows that the positions were stored.
        AWAIT_OK(reordered, PlansExercicesService().list(planCopyId_));
        QCOMPARE(titlesOf(reordered), titlesOf(reversed));
        // The source plan is read once more to show that the reordering touched the copy alone.
        AWAIT_OK(sourceAfter, PlansExercicesService().list(*source->id));
        QCOMPARE(titlesOf(sourceAfter), titlesOf(sourceLines));

        // The copy is scheduled for the member tomorrow evening.
        PlanAssignmentDto assignment;
        // Placed in the evening, away from the ten o'clock course, so the two events of that day
        // can be told apart by their times in the member's calendar.
        assignment.planId = planCopyId_;
        assignment.userId = memberId_;
        assignment.datePlanUser = tomorrow_;
        assignment.heureDebut = QTime(17, 0);
        assignment.heureFin = QTime(18, 0);
        assignment.notes = QStringLiteral("À faire après le yoga.");
        AWAIT_OK(stored, PlanAssignmentsService().create(assignment));
        // The service hands back raw JSON for an assignment, so its shape is checked by hand, and
        // the whole answer is printed when the id is absent.
        QVERIFY2(stored.is_object() && stored.contains("id"), stored.dump().c_str());
    }

    void memberCalendarAndPlans()
    {
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(events, CalendarService().mine());
        const QString day = tomorrow_.toString(Qt::ISODate);

        // The kind is tested along with the id, so that a plan event carrying the same number is
        // not taken for the course.
        const auto course =
            findFirst(events, [this](const CalendarEvent &e) { return !e.isPlan() && e.id == courseId_; });
        QVERIFY2(course, "le cours du membre est dans son agenda");
        QCOMPARE(course->type, QStringLiteral("cours"));
        QCOMPARE(course->title, QStringLiteral("Yoga découverte"));
        QCOMPARE(shown(course->date), shown(day));
        QCOMPARE(shown(course->start), shown(QStringLiteral("10:00:00")));
        QCOMPARE(shown(course->end), shown(QStringLiteral("11:00:00")));

        const auto plan = findFirst(
            events, [this](const CalendarEvent &e) { return e.isPlan() && e.planId() == planCopyId_; });
        QVERIFY2(plan, "le plan planifié est dans son agenda");
        QCOMPARE(plan->title, QStringLiteral("Remise en forme débutant (copie)"));
        QCOMPARE(shown(plan->date), shown(day));
        // The assignment was created from a QTime of 17:00. The calendar gives it back as text
        // with seconds, in the same form as the course's times.
        QCOMPARE(shown(plan->start), shown(QStringLiteral("17:00:00")));
        QCOMPARE(shown(plan->end), shown(QStringLiteral("18:00:00")));
        // The assignment did not name who gave it; the coach signed in at that moment must have
        // been recorded.
        QCOMPARE(shown(plan->assignedBy()), shown(coachId_));
        QCOMPARE(shown(plan->rawText("datePlanUser")), shown(day));

        // What his calendar reads to colour and detail them, as a member may:
        // the coach without contact details, the course, the plan, their lines.
        AWAIT_OK(coach, UsersService().personById(coachId_));
        QCOMPARE(coach.id, coachId_);
        QVERIFY(!coach.nom.isEmpty());
        AWAIT_OK(lesson, CoursService().getById(courseId_));
        // The room of a course is optional, so it is read when there is one. The variable made by
        // AWAIT_OK stays inside this block.
        if (lesson.salleId) {
            AWAIT_OK(room, SallesService().getById(*lesson.salleId));
            QVERIFY(!room.nom.isEmpty());
        }
        AWAIT_OK(scheduledPlan, PlansService().getById(planCopyId_));
        QCOMPARE(scheduledPlan.nom, QStringLiteral("Remise en forme débutant (copie)"));
        AWAIT_OK(planLines, PlansExercicesService().list(planCopyId_));
        QVERIFY(!planLines.empty());
        // The result may be empty. What is checked is that the member is allowed to read the list
        // and that the client can read the answer.
        AWAIT_OK(lessonLines, CoursExercicesService().list(courseId_));
        Q_UNUSED(lessonLines);

        // His plans screen: the copy among the plans given to him, readable as a
        // plan, with its scheduled day, and a quota the screen can count with.
        AWAIT_OK(plans, UsersService().getPlansForUser(memberId_));
        QVERIFY2(plans.is_object() && plans.contains("assigned") && plans.at("assigned").is_array(),
                 plans.dump().c_str());
        // Each entry goes through the client's own record reader before its id is compared, so an
        // assigned plan that the client cannot read fails here too.
        std::optional<PlanDto> given;
        for (const Json &p : plans.at("assigned")) {
            const PlanDto read = PlanDto::fromJson(p);
            if (read.id == planCopyId_) given = read;
        }
        QVERIFY2(given, "le plan donné au membre est dans « assigned »");
        QCOMPARE(given->nom, QStringLiteral("Remise en forme débutant (copie)"));
        QVERIFY(plans.contains("assignments") && plans.at("assignments").is_array());
        bool scheduled = false;
        // Plan and day must match within the same entry, since two separate matches would not
        // prove that this plan is scheduled on that day. A key that is absent reads as null and
        // simply does not match.
        for (const Json &a : plans.at("assignments"))
            scheduled = scheduled || (a.value("planId", Json()) == Json(planCopyId_) &&
                                      a.value("datePlanUser", Json()) == Json(day.toStdString()));
        QVERIFY2(scheduled, plans.at("assignments").dump().c_str());
        // The quota has to be an integer: a number sent as text would pass a mere presence test
        // but could not be counted with.
        QVERIFY2(plans.contains("createdAllowed") && plans.at("createdAllowed").is_number_integer(),
                 plans.dump().c_str());

        // Another member's agenda does not show it.
        QVERIFY(sessions_.signInAs(OtherMemberEmail));
        AWAIT_OK(others, CalendarService().mine());
        QVERIFY(
            !findFirst(others, [this](const CalendarEvent &e) { return !e.isPlan() && e.id == courseId_; }));
    }

    void activityLog()
    {
        // The coach's validation, as the super-administrator reads it in the log.
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        AWAIT_OK(first, AuditLogsService().page(1));
        QCOMPARE(first.page, 1);
        QCOMPARE(first.limit, AuditLogsService::PageSize);
        QVERIFY(!first.entries.empty());
        // The total covers all pages, so it can exceed the entries of this one but never be
        // smaller.
        QVERIFY(first.total >= int(first.entries.size()));

        // Every entry of the coach about this course's validation: the one that
        // went through and the repeat the server refused.
        std::vector<AuditEntry> validations;
        // Entries are recognised by the exact request path, which contains the course id, so
        // validations of other courses stay out.
        const QString path = QStringLiteral("/cours/%1/validate-attendance").arg(courseId_);
        // Goes through the pages until the last one, as the page count in each answer gives it.
        // The coach's later requests may have pushed the validation off the first page.
        for (int n = 1;; ++n) {
            AWAIT_OK(coachPage, AuditLogsService().page(n, coachId_));
            QCOMPARE(coachPage.page, n);
            for (const AuditEntry &e : coachPage.entries) {
                QCOMPARE(shown(e.actorUserId), shown(coachId_));
                if (e.requestPath == path) validations.push_back(e);
            }
            if (n >= coachPage.pageCount()) break;
        }
        // This is the second validation sent by attendanceValidationLocksTheCourse. A refused
        // request must leave a trace too, under an action of its own.
        const auto refused = findFirst(validations, [](const AuditEntry &e) { return e.statusCode == 409; });
        QVERIFY2(refused, "le refus de la seconde validation est au journal");
        QCOMPARE(refused->action, QStringLiteral("FAILED_REQUEST"));
        // Told apart from the refused repeat by its status, as both entries share path and actor.
        const auto validation =
            findFirst(validations, [](const AuditEntry &e) { return e.statusCode == 200; });
        QVERIFY2(validation, "la validation des présences est au journal");
        QCOMPARE(validation->action, QStringLiteral("UPDATE"));
        QCOMPARE(validation->entity, QStringLiteral("cours"));
        // The log keeps the id of the entity as text, hence the conversion of the course id.
        QCOMPARE(shown(validation->entityId), shown(QString::number(courseId_)));
        QCOMPARE(shown(validation->actorEmail), shown(CoachEmail));
        QCOMPARE(shown(validation->actorRole), shown(roles::Coach));
        QCOMPARE(shown(validation->actorPrenom), shown(QStringLiteral("Julien")));
        QCOMPARE(shown(validation->actorNom), shown(QStringLiteral("Moreau")));
        QCOMPARE(shown(validation->requestMethod), shown(QStringLiteral("POST")));
        QCOMPARE(shown(validation->statusCode), shown(200));
        QVERIFY(!validation->createdAt.isEmpty());
        const auto change = findFirst(validation->changes, [](const std::pair<QString, Json> &c) {
            return c.first == QStringLiteral("attendanceValidated");
        });
        QVERIFY(change);
        // Comparing the whole dumped value checks the old value, the new value and their types at
        // once: false and true must be JSON booleans, not text or numbers.
        QCOMPARE(json::dump(change->second), QStringLiteral("{\"from\":false,\"to\":true}"));

        // The log is the super-administrator's alone.
        QVERIFY(sessions_.signInAs(AdminEmail));
        QCOMPARE(refusalOf(AuditLogsService().page(1)),
                 QStringLiteral("Exception: Impossible de charger le journal (403)"));
    }

    void courseTypeScreenRoundTrip()
    {
        // What the course type list and form send: the administrator's list of
        // his company, a creation, a rename, a removal; everything for the
        // super-administrator.
        QVERIFY(sessions_.signInAs(AdminEmail));
        TypeCoursDto draft;
        draft.nom = QStringLiteral("Stretching « doux »");
        draft.societeId = lumiereId_;
        AWAIT_OK(created, TypeCoursService().create(draft));
        QVERIFY(created.id);
        QCOMPARE(created.nom, draft.nom);
        // The record given by the creation is changed and sent back whole, as a form does after
        // loading it, so the answer must be complete enough to be used for an update.
        created.nom = QStringLiteral("Stretching");
        AWAIT_OK(renamed, TypeCoursService().update(*created.id, created));
        QCOMPARE(renamed.nom, QStringLiteral("Stretching"));
        AWAIT_OK(mine, TypeCoursService().list(lumiereId_));
        QVERIFY(findFirst(mine, [&](const TypeCoursDto &t) { return t.id == created.id; }));
        for (const TypeCoursDto &t : mine)
            QCOMPARE(t.societeId, lumiereId_);

        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        // Without a company the list covers the whole platform, and the new type must be in it as
        // well.
        AWAIT_OK(all, TypeCoursService().list());
        QVERIFY(findFirst(all, [&](const TypeCoursDto &t) { return t.id == created.id; }));

        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(removed, TypeCoursService().remove(*created.id));
        Q_UNUSED(removed);
        // A second removal must find nothing, which shows that the first one really deleted the
        // type. It also fixes the message the user sees.
        QCOMPARE(refusalOf(TypeCoursService().remove(*created.id)),
                 QStringLiteral("Exception: Type de cours non trouvé"));
    }
    void memberScreensRoundTrip()
    {
        // What the members list and the member form send: the administrator's
        // companies, every user, one found by its e-mail (to link it), a creation with a
        // password followed by the link to the company, an address that has an account
        // already (found, not changed), an update that sets a new password, the
        // picture, the balances, and the unlink.
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(mine, SocietesService().mineList());
        QVERIFY(findFirst(mine, [this](const SocieteDto &s) { return s.id == lumiereId_; }));
        AWAIT_OK(everyone, UsersService().list());
        QVERIFY(findFirst(everyone, [](const UserDto &u) { return u.email == OtherMemberEmail; }));
        // The stored address is in lower case and the search uses capitals, so one result shows
        // that case is ignored.
        AWAIT_OK(byEmail, UsersService().findByEmail(OtherMemberEmail.toUpper()));
        QCOMPARE(byEmail.size(), size_t(1));
        QCOMPARE(byEmail.front().email, OtherMemberEmail);

        UserDto draft;
        draft.nom = QStringLiteral("Walk");
        draft.prenom = QStringLiteral("Jeanne");
        draft.email = QStringLiteral("jeanne.walk@kelumo.demo");
        draft.typeuser = roles::Client;
        draft.motDePasse = QStringLiteral("premier-secret");
        // As the form saves a new member: created, then linked to the company.
        AWAIT_OK(made, UsersService().createMember(draft, lumiereId_));
        QVERIFY(made.created && made.created->id && !made.existing);
        QVERIFY2(made.linkFailure.isEmpty(), qPrintable(made.linkFailure));
        UserDto created = *made.created;
        // Kept apart from the record because the lambdas below capture it by value, and the record
        // itself is modified further on.
        const int id = *created.id;
        AWAIT_OK(members, UsersService().listBySociete(lumiereId_));
        QVERIFY(findFirst(members, [id](const UserDto &u) { return u.id == id; }));

        // The same address again: the account it opens is found, nothing is created or changed.
        UserDto twice = draft;
        // Two things differ from the first draft: the address is in capitals and a mobile number
        // is given. The first must not open a second account, and the second would reveal a write
        // to the existing one.
        twice.email = draft.email.toUpper();
        twice.gsm = QStringLiteral("0400 00 00 00");
        AWAIT_OK(again, UsersService().createMember(twice, lumiereId_));
        QVERIFY(!again.created);
        QVERIFY(again.existing && again.existing->id == id);
        AWAIT_OK(unchanged, UsersService().getById(id));
        QVERIFY(!unchanged.gsm);
        AWAIT_OK(sameAddress, UsersService().listBySociete(lumiereId_));
        // Counts instead of searching: the member must appear exactly once, so a duplicate account
        // or a doubled link would both be noticed.
        QCOMPARE(std::count_if(sameAddress.begin(), sameAddress.end(),
                               [&](const UserDto &u) { return u.email == draft.email; }),
                 1);

        created.telephone = QStringLiteral("+32 2 123 45 67");
        created.motDePasse = QStringLiteral("second-secret");
        // Sends ordinary fields and the new password in one save. The two sign-ins that follow
        // check that the old password stopped working and that the new one works.
        AWAIT_OK(updated, UsersService().updateWithPassword(id, created));
        QCOMPARE(updated.telephone.value_or(QString()), QStringLiteral("+32 2 123 45 67"));
        QCOMPARE(refusalOf(AuthService().login(draft.email, QStringLiteral("premier-secret"))),
                 QStringLiteral("Exception: E-mail ou mot de passe incorrect"));
        AWAIT_OK(session, AuthService().login(draft.email, QStringLiteral("second-secret")));
        Q_UNUSED(session);

        // The sign-in just above was made as the new member, so the administrator must be signed
        // in again before the picture is managed.
        QVERIFY(sessions_.signInAs(AdminEmail));
        // A user without a picture gives an empty value, not an error, so a list can ask for each
        // member's picture. The same is expected of a company's logo.
        AWAIT_OK(noPicture, UsersService().getAvatarBytes(id));
        QVERIFY(!noPicture);
        AWAIT_OK(uploaded, UsersService().uploadAvatarFromBytes(id, pngBytes(Qt::magenta)));
        Q_UNUSED(uploaded);
        AWAIT_OK(picture, UsersService().getAvatarBytes(id));
        // Checked by decoding it as an image and not by comparing bytes, so the server remains
        // free to store the picture in another encoding.
        QVERIFY(picture && !QImage::fromData(*picture).isNull());
        AWAIT_OK(pictureRemoved, UsersService().deleteAvatar(id));
        Q_UNUSED(pictureRemoved);

        AWAIT_OK(types, TypeCoursService().list());
        QVERIFY(!types.empty());
        AWAIT_OK(movements, DecomptesService().list(memberId_));
        // A movement that refers to a course must also carry a course type; without it, the
        // balance of that type would leave the movement out.
        for (const DecompteDto &d : movements)
            QVERIFY(d.typeCoursId || !d.coursId);

        // The link goes first and the account after it, under the super-administrator, so the demo
        // data is left without this extra member.
        AWAIT_OK(unlinked, UsersService().unlinkSociete(lumiereId_, id));
        Q_UNUSED(unlinked);
        AWAIT_OK(after, UsersService().listBySociete(lumiereId_));
        QVERIFY(!findFirst(after, [id](const UserDto &u) { return u.id == id; }));
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        AWAIT_OK(removed, UsersService().remove(id));
        Q_UNUSED(removed);
    }

    void roomScreensRoundTrip()
    {
        // What the room list and form send: a creation with opening hours,
        // colours and a manager, an update, the list by company (with and
        // without its filter), and the removal.
        QVERIFY(sessions_.signInAs(AdminEmail));
        SalleDto draft;
        draft.nom = QStringLiteral("Salle « Parcours »");
        draft.societeId = lumiereId_;
        draft.capacite = 14;
        draft.ouvertureLundi = QStringLiteral("08:00-18:00");
        draft.ouvertureSamedi = QStringLiteral("09:00-12:00");
        draft.backcolor = QStringLiteral("#1E88F5");
        draft.fontcolor = QStringLiteral("#FFFFFF");
        // The coach serves as the room's manager, which has the server store and return a
        // reference to a person.
        draft.responsableId = coachId_;
        draft.localite = QStringLiteral("Bruxelles");
        AWAIT_OK(created, SallesService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        QCOMPARE(created.nom, draft.nom);
        QCOMPARE(created.societeId, lumiereId_);
        QCOMPARE(shown(created.capacite), shown(14));
        QCOMPARE(shown(created.ouvertureLundi), shown(QStringLiteral("08:00-18:00")));
        QCOMPARE(shown(created.ouvertureSamedi), shown(QStringLiteral("09:00-12:00")));
        // Days left out of the draft must come back without a value, not as an empty text, so that
        // "unknown" and "closed" can be told apart.
        QVERIFY(!created.ouvertureMardi && !created.ouvertureDimanche);
        QCOMPARE(shown(created.backcolor), shown(QStringLiteral("#1E88F5")));
        QCOMPARE(shown(created.fontcolor), shown(QStringLiteral("#FFFFFF")));
        QCOMPARE(shown(created.responsableId), shown(coachId_));

        // As the form sends an edited room: every field, capacity 0 when none was known.
        SalleDto changed = created;
        // Zero is a value to be stored, not a sign of absence: the answer must show 0.
        changed.capacite = 0;
        // Clears a field that was set at creation. The answer must have no Saturday hours: an
        // update that skipped absent fields would leave the old ones in place.
        changed.ouvertureSamedi.reset();
        changed.ouvertureDimanche = QStringLiteral("fermé");
        changed.backcolor = QStringLiteral("#FFE082");
        AWAIT_OK(updated, SallesService().update(id, changed));
        QCOMPARE(shown(updated.capacite), shown(0));
        QVERIFY(!updated.ouvertureSamedi);
        QCOMPARE(shown(updated.ouvertureDimanche), shown(QStringLiteral("fermé")));
        QCOMPARE(shown(updated.backcolor), shown(QStringLiteral("#FFE082")));
        // Read again with a separate call, so the check covers what was stored and not just what
        // the update answered. Monday's hours, which were not touched, must still be there.
        AWAIT_OK(again, SallesService().getById(id));
        QCOMPARE(shown(again.ouvertureLundi), shown(QStringLiteral("08:00-18:00")));
        QCOMPARE(shown(again.ouvertureDimanche), shown(QStringLiteral("fermé")));

        AWAIT_OK(listed, SallesService().list(lumiereId_));
        QVERIFY(findFirst(listed, [id](const SalleDto &s) { return s.id == id; }));
        for (const SalleDto &s : listed)
            QCOMPARE(s.societeId, lumiereId_);
        AWAIT_OK(byCompany, SallesService().listBySociete(lumiereId_));
        // The two calls are two roads to the same list of rooms, so they must agree on its size.
        QCOMPARE(byCompany.size(), listed.size());
        AWAIT_OK(everyRoom, SallesService().list());
        QVERIFY(findFirst(everyRoom, [id](const SalleDto &s) { return s.id == id; }));

        AWAIT_OK(removed, SallesService().remove(id));
        Q_UNUSED(removed);
        QCOMPARE(refusalOf(SallesService().getById(id)), QStringLiteral("Exception: Salle non trouvée"));
        QCOMPARE(refusalOf(SallesService().remove(id)), QStringLiteral("Exception: Salle non trouvée"));
        AWAIT_OK(after, SallesService().list(lumiereId_));
        QVERIFY(!findFirst(after, [id](const SalleDto &s) { return s.id == id; }));
    }

    void coachScreensRoundTrip()
    {
        // What the coaches list and the coach form send: a coach created without a
        // password, his companies read and synchronised (two added, one removed), an
        // update that names him "Coach" and no password, the list by company, the removal.
        QVERIFY(sessions_.signInAs(AdminEmail));
        UserDto draft;
        draft.nom = QStringLiteral("Walk");
        draft.prenom = QStringLiteral("Coralie");
        draft.email = QStringLiteral("coralie.walk@kelumo.demo");
        draft.typeuser = roles::Coach;
        draft.backcolor = QStringLiteral("#1E88E5");
        // No password is set in the draft: the account must be created all the same, and the next
        // check shows that it cannot be opened with a made-up one.
        AWAIT_OK(created, UsersService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        QCOMPARE(refusalOf(AuthService().login(draft.email, QStringLiteral("!"))),
                 QStringLiteral("Exception: E-mail ou mot de passe incorrect"));
        QVERIFY(sessions_.signInAs(AdminEmail));

        // Reads the coach's companies afresh at each call, as a set, so that order does not count.
        // A failed read gives no value at all, which differs from the empty set of a coach without
        // companies.
        const auto companyIds = [id]() -> std::optional<std::set<int>> {
            // settle is used directly because AWAIT_OK contains a plain return on failure, which
            // does not compile in a lambda that returns a value.
            auto got = settle(UsersService().getSocietesForUser(id));
            if (!got.value) return std::nullopt;
            std::set<int> ids;
            for (const SocieteDto &s : *got.value)
                if (s.id) ids.insert(*s.id);
            return ids;
        };
        QCOMPARE(companyIds(), std::optional<std::set<int>>(std::set<int>{}));
        // addSociete and removeSociete take the user first and the company second, while
        // linkSociete and unlinkSociete take the company first. Both ids are plain integers, so
        // the compiler does not notice when they are swapped.
        AWAIT_OK(addedLumiere, UsersService().addSociete(id, lumiereId_));
        AWAIT_OK(addedHorizon, UsersService().addSociete(id, horizonId_));
        Q_UNUSED(addedLumiere);
        Q_UNUSED(addedHorizon);
        QCOMPARE(companyIds(), std::optional<std::set<int>>(std::set<int>{lumiereId_, horizonId_}));
        AWAIT_OK(coaches, UsersService().listCoachesBySociete(horizonId_));
        QVERIFY(findFirst(coaches, [id](const UserDto &u) { return u.id == id; }));

        created.telephone = QStringLiteral("+32 4 222 33 44");
        // The creation's record goes back with its role and without a new password. Role and
        // colour must survive an update that is about the telephone number.
        AWAIT_OK(updated, UsersService().update(id, created));
        QCOMPARE(updated.typeuser, roles::Coach);
        QCOMPARE(updated.telephone.value_or(QString()), QStringLiteral("+32 4 222 33 44"));
        QCOMPARE(updated.backcolor.value_or(QString()), QStringLiteral("#1E88E5"));
        AWAIT_OK(removedHorizon, UsersService().removeSociete(id, horizonId_));
        Q_UNUSED(removedHorizon);
        // Removing one company must leave the other link alone, which is why both were added
        // first.
        QCOMPARE(companyIds(), std::optional<std::set<int>>(std::set<int>{lumiereId_}));
        AWAIT_OK(allCoaches, UsersService().listCoaches());
        QVERIFY(findFirst(allCoaches, [id](const UserDto &u) { return u.id == id; }));

        AWAIT_OK(removed, UsersService().remove(id));
        Q_UNUSED(removed);
        AWAIT_OK(after, UsersService().listCoachesBySociete(lumiereId_));
        QVERIFY(!findFirst(after, [id](const UserDto &u) { return u.id == id; }));
    }

    void userScreensRoundTrip()
    {
        // What the users list and the user form send, for the super-administrator: every
        // user, a creation with a password then the links to the ticked companies, a new
        // role, and a new role the server refuses (the company has no coach place left),
        // which changes nothing. The administrator made here then adds a member of
        // another club by address, as the member form offers it, and his try to make
        // her a coach is refused as well.
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        SocieteDto club;
        club.nom = QStringLiteral("Club Passage");
        // No coach place at all: the change of role to coach further down must be refused,
        // whatever the rest of the update contains.
        club.nbremaxcoach = 0;
        AWAIT_OK(clubMade, SocietesService().create(club));
        QVERIFY(clubMade.id);
        const int clubId = *clubMade.id;

        UserDto draft;
        draft.nom = QStringLiteral("Passage");
        draft.prenom = QStringLiteral("Paul");
        draft.email = QStringLiteral("paul.passage@kelumo.demo");
        draft.typeuser = roles::Client;
        draft.motDePasse = QStringLiteral("passage-secret");
        AWAIT_OK(created, UsersService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        // The account is created first and linked afterwards, since the link needs its id. The
        // company is the first argument here.
        AWAIT_OK(linked, UsersService().linkSociete(clubId, id));
        Q_UNUSED(linked);
        AWAIT_OK(everyone, UsersService().list());
        QVERIFY(findFirst(everyone, [id](const UserDto &u) { return u.id == id; }));

        // Only the keys the form edits go with the update.
        UserDto edit;
        edit.id = id;
        edit.nom = draft.nom;
        edit.prenom = draft.prenom;
        edit.email = draft.email;
        // Becoming an administrator is accepted because the company's limit of zero concerns
        // coaches. The next update differs from this one in the role alone.
        edit.typeuser = roles::Admin;
        AWAIT_OK(promoted, UsersService().update(id, edit));
        QCOMPARE(promoted.typeuser, roles::Admin);
        edit.typeuser = roles::Coach;
        QCOMPARE(refusalOf(UsersService().update(id, edit)),
                 QStringLiteral("Exception: Mise à jour échouée (409)"));
        // A refused update must not be applied in part: the role from the previous, accepted
        // update has to be still there.
        AWAIT_OK(kept, UsersService().getById(id));
        QCOMPARE(kept.typeuser, roles::Admin);
        AWAIT_OK(hisCompanies, UsersService().getSocietesForUser(id));
        QCOMPARE(hisCompanies.size(), size_t(1));
        QCOMPARE(shown(hisCompanies.front().id), shown(clubId));

        // The new administrator adds a member of Studio Lumière by her address: the account
        // is found by its names only, linked, and keeps its own data.
        QVERIFY(sessions_.signInAs(draft.email, *draft.motDePasse));
        UserDto typed;
        // The name, mobile number and password typed here all differ from the member's real ones,
        // so that if one of them were written to her account the checks below would show it.
        typed.nom = QStringLiteral("Autre nom");
        typed.email = MemberEmail;
        typed.typeuser = roles::Client;
        typed.gsm = QStringLiteral("0499 99 99 99");
        typed.motDePasse = QStringLiteral("pas-son-secret");
        AWAIT_OK(made, UsersService().createMember(typed, clubId));
        QVERIFY(!made.created);
        QVERIFY(made.existing && made.existing->id == memberId_);
        // The member does have a mobile number, as the super-administrator's read further down
        // confirms. Its absence here shows that the lookup by address does not hand over her
        // contact details.
        QVERIFY(!made.existing->gsm);
        AWAIT_OK(memberLinked, UsersService().linkSociete(clubId, memberId_));
        Q_UNUSED(memberLinked);
        AWAIT_OK(clubPeople, UsersService().listBySociete(clubId));
        QVERIFY(findFirst(clubPeople, [this](const UserDto &u) { return u.id == memberId_; }));
        // Made a coach from the company's "Coachs" tab: refused, she stays a member.
        AWAIT_OK(member, UsersService().getById(memberId_));
        UserDto asCoach = member;
        asCoach.typeuser = roles::Coach;
        // Any refusal is enough here; the wording is not part of the check. The role read
        // afterwards shows that nothing was changed.
        QVERIFY(!refusalOf(UsersService().update(memberId_, asCoach)).isEmpty());

        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        AWAIT_OK(memberAfter, UsersService().getById(memberId_));
        QCOMPARE(memberAfter.typeuser, roles::Client);
        // The number must exist and differ from the typed one: an account whose number had been
        // wiped would fail too.
        QVERIFY(memberAfter.gsm && *memberAfter.gsm != QStringLiteral("0499 99 99 99"));
        QCOMPARE(memberAfter.nom, member.nom);
        QCOMPARE(refusalOf(AuthService().login(MemberEmail, QStringLiteral("pas-son-secret"))),
                 QStringLiteral("Exception: E-mail ou mot de passe incorrect"));
        QVERIFY(sessions_.signInAs(SuperAdminEmail));

        // Undone in the reverse order: the member's link, the temporary administrator, then the
        // club itself. The member must keep her account, as the following functions still need it.
        AWAIT_OK(memberUnlinked, UsersService().unlinkSociete(clubId, memberId_));
        Q_UNUSED(memberUnlinked);
        AWAIT_OK(removed, UsersService().remove(id));
        Q_UNUSED(removed);
        AWAIT_OK(clubRemoved, SocietesService().remove(clubId));
        Q_UNUSED(clubRemoved);
    }

    void companyScreensRoundTrip()
    {
        // What the company list and form send: the plans for the limits, a
        // creation, an update, the logo sent, read back and removed, the
        // users to link, and the removal.
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        // The list may be empty at this point; the call checks that the client can read the
        // answer.
        AWAIT_OK(plans, SubscriptionPlansService().list());
        Q_UNUSED(plans);
        SocieteDto draft;
        draft.nom = QStringLiteral("Studio Parcours");
        draft.email = QStringLiteral("contact@parcours.demo");
        draft.nbremaxcoach = 3;
        draft.allowCoachBilling = true;
        AWAIT_OK(created, SocietesService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        created.pays = QStringLiteral("Belgique");
        AWAIT_OK(updated, SocietesService().update(id, created));
        QCOMPARE(updated.pays.value_or(QString()), QStringLiteral("Belgique"));
        // The limit set at creation must survive an update that was about the country.
        QCOMPARE(updated.nbremaxcoach.value_or(0), 3);

        AWAIT_OK(logoSent, SocietesService().uploadLogo(id, pngBytes(Qt::darkCyan)));
        Q_UNUSED(logoSent);
        AWAIT_OK(logo, SocietesService().getLogo(id));
        QVERIFY(logo && !QImage::fromData(*logo).isNull());
        AWAIT_OK(logoRemoved, SocietesService().removeLogo(id));
        // The service answers with a flag, so it is checked on its own before the logo is read
        // again and expected to be gone.
        QVERIFY(logoRemoved);
        AWAIT_OK(noLogo, SocietesService().getLogo(id));
        QVERIFY(!noLogo);

        AWAIT_OK(linked, UsersService().linkSociete(id, otherMemberId_));
        Q_UNUSED(linked);
        AWAIT_OK(people, UsersService().listBySociete(id));
        QVERIFY(findFirst(people, [this](const UserDto &u) { return u.id == otherMemberId_; }));
        // The second member is unlinked before the company is removed, because later functions
        // still sign in with his account.
        AWAIT_OK(unlinked, UsersService().unlinkSociete(id, otherMemberId_));
        Q_UNUSED(unlinked);

        AWAIT_OK(removed, SocietesService().remove(id));
        Q_UNUSED(removed);
        AWAIT_OK(all, SocietesService().list());
        QVERIFY(!findFirst(all, [id](const SocieteDto &s) { return s.id == id; }));
    }

    void creditScreensRoundTrip()
    {
        // What the purchase screen sends: one movement per course type, the
        // pack's credits times the packs, the amount of the line.
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(types, TypeCoursService().list(lumiereId_));
        AWAIT_OK(prices, TarifsService().list(lumiereId_));
        std::vector<TarifDto> packs; // one price of each of two course types
        // Keeps the first price found for each course type, and prices with an id only. Two prices
        // of the same type would be added into one balance and could not be checked apart.
        for (const TarifDto &t : prices)
            if (t.id && std::none_of(packs.begin(), packs.end(),
                                     [&](const TarifDto &p) { return p.typeCoursId == t.typeCoursId; }))
                packs.push_back(t);
        QVERIFY2(packs.size() >= 2, "des tarifs pour deux types de cours");
        packs.resize(2);
        AWAIT_OK(before, DecomptesService().list(memberId_, lumiereId_));
        for (const TarifDto &pack : packs) {
            DecomptePurchase line;
            line.societeId = lumiereId_;
            line.clientId = memberId_;
            line.typeCoursId = pack.typeCoursId;
            line.tarifId = pack.id;
            // Two packs are bought: with packs of 10 credits, this sends 20. The amount follows
            // the same factor and is rounded to the cent, as doubling a price such as 19.99 should
            // give 39.98.
            line.quantite = 2 * pack.nombreCours;
            line.montant = std::round(pack.prix * 2 * 100) / 100;
            AWAIT_OK(sent, DecomptesService().purchase(line));
            Q_UNUSED(sent);
        }
        AWAIT_OK(after, DecomptesService().list(memberId_, lumiereId_));
        // One movement is expected for each line sent, so neither merged lines nor doubled ones
        // would pass.
        QCOMPARE(after.size(), before.size() + 2);
        for (const TarifDto &pack : packs)
            QCOMPARE(balanceOf(after, pack.typeCoursId),
                     balanceOf(before, pack.typeCoursId) + 2 * pack.nombreCours);

        // What the history reads, as the member for his own: his movements,
        // the company's types, prices, courses and people, and the ledger.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(movements, DecomptesService().list(memberId_, lumiereId_));
        AWAIT_OK(hisTypes, TypeCoursService().list(lumiereId_));
        AWAIT_OK(hisPrices, TarifsService().list(lumiereId_));
        CoursFilter filter;
        filter.societeId = lumiereId_;
        // The member may read the company's courses even though he did not make them; his credit
        // history needs their names.
        AWAIT_OK(courses, CoursService().list(filter));
        AWAIT_OK(people, UsersService().namesBySociete(lumiereId_));
        AWAIT_OK(ledger, DecomptesService().ledger(memberId_, lumiereId_));
        QCOMPARE(movements.size(), after.size());
        QCOMPARE(ledger.size(), movements.size());
        QVERIFY(!hisTypes.empty() && !hisPrices.empty() && !courses.empty());
        QVERIFY(findFirst(people, [this](const PersonName &u) { return u.id == coachId_; }));
        for (size_t i = 0; i < 2; ++i) {
            // The two purchases are expected at the end of the ledger, in the order they were
            // sent. With seven entries, these are indexes 5 and 6. The list has at least two
            // entries, since its size equals that of the list that grew by two.
            const DecompteLedgerEntry &line = ledger[ledger.size() - 2 + i];
            QCOMPARE(shown(line.movement.tarifId), shown(packs[i].id));
            // These purchases are left without an invoice on purpose: invoiceScreensRoundTrip
            // needs two that are still open.
            QVERIFY(!line.invoice && !line.cours && !line.movement.invoiced);
        }
    }

    void invoiceScreensRoundTrip()
    {
        // What the staff list reads: the company's invoices, 200 at most.
        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(listed, InvoicesService().list(200, std::nullopt, lumiereId_));
        QVERIFY2(!listed.empty(), "la facture du parcours est listée");
        for (const DocHeadDto &h : listed)
            QCOMPARE(h.societeId, lumiereId_);

        // The parameter dialog's road: the journal's next number, then the
        // invoice made with it and a rate of its own, from a purchase not
        // invoiced yet.
        AWAIT_OK(movements, DecomptesService().list(memberId_, lumiereId_));
        std::vector<int> open;
        // A movement can be invoiced when it is a purchase, so used credits with their negative
        // quantity are left out along with those already invoiced.
        for (const DecompteDto &d : movements)
            if (d.id && !d.invoiced && d.quantite >= 1) open.push_back(*d.id);
        QVERIFY2(open.size() >= 2, "deux achats restent à facturer");
        AWAIT_OK(number, InvoicesService().getNextNumber(QStringLiteral("VEN"), lumiereId_));
        InvoiceRequest request;
        request.clientId = memberId_;
        request.decompteIds = {open[0]};
        request.jnl = QStringLiteral("VEN");
        request.number = number;
        // The company's own rate is 21 percent, so finding 6 on the head and on the line shows
        // that the rate of the request took precedence.
        request.vatpcDefault = 6;
        request.societeId = lumiereId_;
        AWAIT_OK(headId, InvoicesService().createFromDecomptes(request));
        AWAIT_OK(made, InvoicesService().getById(headId));
        QCOMPARE(made.head.displayNumber(), number);
        QCOMPARE(made.head.vatPc1, 6.0);
        QVERIFY(sameMoney(made.head.base1 + made.head.vatAmt1, made.head.toPay));
        QCOMPARE(made.lines.size(), size_t(1));
        QCOMPARE(shown(made.lines.front().vatPc), shown(6.0));
        // The same number again is refused, and the purchase stays free.
        request.decompteIds = {open[1]};
        const QString taken = refusalOf(InvoicesService().createFromDecomptes(request));
        QVERIFY2(taken.contains(QStringLiteral("(409)")), qPrintable(taken));
        // A refused invoice must not mark the purchase as invoiced, or it could never be billed
        // afterwards.
        AWAIT_OK(afterRefusal, DecomptesService().list(memberId_, lumiereId_));
        const auto stillOpen = findFirst(afterRefusal, [&](const DecompteDto &d) { return d.id == open[1]; });
        QVERIFY(stillOpen && !stillOpen->invoiced);

        // What the detail reads besides: the issuing company.
        AWAIT_OK(payload, loadInvoicePayload(made));
        QVERIFY2(payload.societe && payload.societe->id == lumiereId_, "la société émettrice est lue");
        // The invoice was issued for the company, so no coach is expected as its issuer.
        QVERIFY(!payload.coach);
        // The customer's block must begin with the name stored on the invoice. Reading with
        // value(0) gives an empty text for an empty list instead of going out of range.
        QCOMPARE(payload.customerLines().value(0), made.head.thirdName.value_or(QString()));

        // What the member's list reads: his invoices in all his companies,
        // and in this one.
        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(all, InvoicesService().list(200, memberId_));
        AWAIT_OK(here, InvoicesService().list(200, memberId_, lumiereId_));
        // Both lists must contain the invoice: narrowing to its company must not lose it, and
        // leaving the company out must not either.
        for (const auto *list : {&all, &here})
            QVERIFY(findFirst(*list, [&](const DocHeadDto &h) { return h.id == headId; }));
        AWAIT_OK(seen, InvoicesService().getById(headId));
        QCOMPARE(seen.head.displayNumber(), number);
        // Another member's invoices are refused to him.
        const QString refused = refusalOf(InvoicesService().list(200, sessions_.idOf(OtherMemberEmail)));
        QVERIFY2(refused.contains(QStringLiteral("403")), qPrintable(refused));
    }

    void memberOfferScreenRoundTrip()
    {
        // What the members' offer sends: the offer, a request, the approved
        // participants and the exercises of a course, read by the member; the
        // approval then shows in his offer.
        QVERIFY(sessions_.signInAs(CoachEmail));
        CoursDto draft;
        draft.nom = QStringLiteral("Pilates « offre »");
        draft.typeCoursId = yogaId_;
        draft.coachId = coachId_;
        draft.salleId = salleId_;
        draft.dateCours = tomorrow_.toString(Qt::ISODate);
        draft.heureDebut = QStringLiteral("14:00:00");
        draft.heureFin = QStringLiteral("15:00:00");
        // Two places and one request: the course never fills up, so the waiting rank must stay
        // without a value throughout. waitingListRoundTrip covers the full course.
        draft.nbrePlace = 2;
        draft.societeId = lumiereId_;
        AWAIT_OK(created, CoursService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        CoursExerciceDto line;
        line.societeId = lumiereId_;
        line.coursId = id;
        line.titre = QStringLiteral("Échauffement");
        line.dureeMinutes = 5;
        AWAIT_OK(lineCreated, CoursExercicesService().create(line));
        Q_UNUSED(lineCreated);

        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(offer, CoursService().available());
        const auto offered = findFirst(offer, [id](const AvailableCoursDto &c) { return c.id == id; });
        QVERIFY(offered);
        QCOMPARE(shown(offered->nbrePlace), shown(2));
        QVERIFY(!offered->myStatus && !offered->myRangAttente);
        AWAIT_OK(request,
                 CoursParticipantsService().create(CoursParticipantDto::memberRequest(lumiereId_, id, memberId_)));
        QVERIFY(request.isPending());
        AWAIT_OK(approvedBefore, CoursParticipantsService().list(id, registration::Approved));
        // The member's request exists by now but is pending, so an empty list shows that the
        // status filter is applied.
        QVERIFY(approvedBefore.empty());
        AWAIT_OK(lines, CoursExercicesService().list(id));
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines.front().titre, QStringLiteral("Échauffement"));
        AWAIT_OK(me, UsersService().getById(memberId_));
        QCOMPARE(me.id, std::optional<int>(memberId_));

        QVERIFY(sessions_.signInAs(CoachEmail));
        AWAIT_OK(approved, CoursParticipantsService().update(
                               *request.id, CoursParticipantChange::toStatus(registration::Approved)));
        QVERIFY(approved.isApproved());

        QVERIFY(sessions_.signInAs(MemberEmail));
        AWAIT_OK(offerAfter, CoursService().available());
        const auto mine = findFirst(offerAfter, [id](const AvailableCoursDto &c) { return c.id == id; });
        QVERIFY(mine);
        QCOMPARE(shown(mine->myStatus), shown(registration::Approved));
        QVERIFY(!mine->myRangAttente);
        // Read as the member, who must find himself among the approved participants and not just
        // see his status in the offer.
        AWAIT_OK(participants, CoursParticipantsService().list(id, registration::Approved));
        QVERIFY(findFirst(participants, [this](const CoursParticipantDto &p) { return p.clientId == memberId_; }));
    }

    // A full course keeps a member's request on its waiting list; the place freed
    // goes to him, and he sees it in his registrations and in his offer.
    void waitingListRoundTrip()
    {
        QVERIFY(sessions_.signInAs(CoachEmail));
        CoursDto draft;
        draft.nom = QStringLiteral("Yoga complet");
        draft.typeCoursId = yogaId_;
        draft.coachId = coachId_;
        draft.salleId = salleId_;
        draft.dateCours = tomorrow_.toString(Qt::ISODate);
        draft.heureDebut = QStringLiteral("14:00:00");
        draft.heureFin = QStringLiteral("15:00:00");
        draft.nbrePlace = 1;
        draft.societeId = lumiereId_;
        AWAIT_OK(created, CoursService().create(draft));
        QVERIFY(created.id);
        const int coursId = *created.id;
        // A person added by staff is approved at once, without a request. This fills the single
        // place before the other member asks for it.
        AWAIT_OK(first, CoursParticipantsService().create(
                            CoursParticipantDto::staffAddition(lumiereId_, coursId, memberId_)));
        QVERIFY(first.isApproved() && first.id);

        QVERIFY(sessions_.signInAs(OtherMemberEmail));
        AWAIT_OK(request, CoursParticipantsService().create(
                              CoursParticipantDto::memberRequest(lumiereId_, coursId, otherMemberId_)));
        QVERIFY(request.isPending() && request.id);
        // Asks without a status filter, as the member. The rank is read from this list and must be
        // 1, since he is the first to wait.
        AWAIT_OK(mine, CoursParticipantsService().list(coursId));
        const auto asked = findFirst(mine, [&](const CoursParticipantDto &p) { return p.id == request.id; });
        QVERIFY(asked);
        QCOMPARE(shown(asked->rangAttente), shown(1));
        AWAIT_OK(offer, CoursService().available());
        const auto offered = findFirst(offer, [&](const AvailableCoursDto &c) { return c.id == coursId; });
        QVERIFY(offered);
        QCOMPARE(shown(offered->myStatus), shown(registration::Pending));

        // Staff see the same rank, and removing the participant gives the place away.
        QVERIFY(sessions_.signInAs(CoachEmail));
        // Two statuses are asked for in one call, separated by a comma, so the list shows the
        // participant and the one who waits together.
        const QString both = registration::Pending + u',' + registration::Approved;
        AWAIT_OK(staffView, CoursParticipantsService().list(coursId, both));
        const auto seen =
            findFirst(staffView, [&](const CoursParticipantDto &p) { return p.id == request.id; });
        QVERIFY(seen && seen->isWaiting());
        QCOMPARE(shown(seen->rangAttente), shown(1));
        // Nothing is sent to approve the waiting member: the removal alone must move him up, and
        // the next list must show him approved and without a rank.
        AWAIT_OK(removed, CoursParticipantsService().remove(*first.id));
        Q_UNUSED(removed);
        AWAIT_OK(afterRemoval, CoursParticipantsService().list(coursId, both));
        QCOMPARE(afterRemoval.size(), size_t(1));
        QCOMPARE(shown(afterRemoval.front().id), shown(request.id));
        QVERIFY(afterRemoval.front().isApproved());
        QVERIFY(!afterRemoval.front().rangAttente);
        AWAIT_OK(counts, CoursService().countParticipants({coursId}));
        // One left and one moved up, so the count stays at 1. A count of 0 would mean that the
        // place was not given, and 2 that the old registration still counts.
        QCOMPARE(counts[coursId], 1);

        QVERIFY(sessions_.signInAs(OtherMemberEmail));
        AWAIT_OK(offerAfter, CoursService().available());
        const auto granted =
            findFirst(offerAfter, [&](const AvailableCoursDto &c) { return c.id == coursId; });
        QVERIFY(granted);
        QCOMPARE(shown(granted->myStatus), shown(registration::Approved));
    }

    void priceScreenRoundTrip()
    {
        // What the price list and form send: a price of the administrator's
        // company, changed, listed for the company and for the platform, then
        // removed.
        QVERIFY(sessions_.signInAs(AdminEmail));
        TarifDto draft;
        draft.nom = QStringLiteral("Carte 5 « yoga »");
        draft.societeId = lumiereId_;
        draft.typeCoursId = yogaId_;
        draft.prix = 12.5;
        draft.nombreCours = 5;
        AWAIT_OK(created, TarifsService().create(draft));
        QVERIFY(created.id);
        const int id = *created.id;
        QCOMPARE(created.nom, draft.nom);
        QCOMPARE(created.prix, 12.5);
        QCOMPARE(created.nombreCours, 5);
        // The label comes from the course type and not from the draft, which holds the type's id,
        // so the answer must carry what the client needs to name it.
        QCOMPARE(created.typeCoursLabel(), QStringLiteral("Yoga"));

        TarifDto changed = created;
        changed.nom = QStringLiteral("Carte 5");
        changed.prix = 13.9;
        AWAIT_OK(updated, TarifsService().update(id, changed));
        QCOMPARE(updated.nom, QStringLiteral("Carte 5"));
        // 13.9 has no exact binary form, so it is compared to within half a cent, unlike 12.5
        // above.
        QVERIFY(sameMoney(updated.prix, 13.9));
        QCOMPARE(updated.nombreCours, 5);

        AWAIT_OK(mine, TarifsService().list(lumiereId_));
        const auto listed = findFirst(mine, [id](const TarifDto &t) { return t.id == id; });
        QVERIFY(listed);
        QVERIFY(sameMoney(listed->prix, 13.9));
        QCOMPARE(listed->typeCoursLabel(), QStringLiteral("Yoga"));
        for (const TarifDto &t : mine)
            QCOMPARE(t.societeId, lumiereId_);

        // The server's own words for a price the form would not send.
        TarifDto negative = draft;
        // The rest of the draft was accepted a moment ago, so the refusal concerns the price
        // alone. The message must name the field, as it is shown to the user.
        negative.prix = -1;
        QCOMPARE(refusalOf(TarifsService().create(negative)),
                 QStringLiteral("Exception: Champ « prix » : le prix doit être positif ou nul"));

        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        AWAIT_OK(all, TarifsService().list());
        QVERIFY(findFirst(all, [id](const TarifDto &t) { return t.id == id; }));

        QVERIFY(sessions_.signInAs(AdminEmail));
        AWAIT_OK(removed, TarifsService().remove(id));
        Q_UNUSED(removed);
        // The first removal must have taken effect, since a repeated one no longer finds the
        // price.
        QCOMPARE(refusalOf(TarifsService().remove(id)), QStringLiteral("Exception: Tarif non trouvé"));
        AWAIT_OK(after, TarifsService().list(lumiereId_));
        QVERIFY(!findFirst(after, [id](const TarifDto &t) { return t.id == id; }));
    }

    void subscriptionPlanScreensRoundTrip()
    {
        // What the plan list and form send, as the super-administrator: a plan
        // with some limits left empty, changed and withdrawn, listed, removed.
        QVERIFY(sessions_.signInAs(SuperAdminEmail));
        SubscriptionPlanDto draft;
        draft.nom = QStringLiteral("Walk « Pro »");
        draft.description = QStringLiteral("Pour le parcours");
        draft.maxClients = 150;
        draft.maxCoachs = 4;
        draft.prixMensuel = 19.9;
        AWAIT_OK(created, SubscriptionPlansService().create(draft));
        QVERIFY(created.id > 0);
        const int id = created.id;
        QCOMPARE(created.nom, draft.nom);
        QCOMPARE(shown(created.maxClients), QStringLiteral("150"));
        // A limit left empty must come back without a value. Zero would mean something else: a
        // plan that allows no rooms.
        QCOMPARE(shown(created.maxSalles), shown(std::optional<int>()));
        QVERIFY(created.actif);
        QVERIFY(created.prixMensuel && sameMoney(*created.prixMensuel, 19.9));

        SubscriptionPlanDto changed = created;
        // Combines clearing a text, setting a limit that was empty and withdrawing the plan in one
        // update, so each way of changing a field is covered.
        changed.description.reset();
        changed.maxSalles = 2;
        changed.actif = false;
        changed.prixMensuel = 30;
        AWAIT_OK(updated, SubscriptionPlansService().update(id, changed));
        QCOMPARE(shown(updated.description), shown(std::optional<QString>()));
        QCOMPARE(shown(updated.maxSalles), QStringLiteral("2"));
        QVERIFY(!updated.actif);
        QVERIFY(updated.prixMensuel && sameMoney(*updated.prixMensuel, 30));

        AWAIT_OK(plans, SubscriptionPlansService().list());
        const auto listed = findFirst(plans, [id](const SubscriptionPlanDto &p) { return p.id == id; });
        QVERIFY(listed);
        // A withdrawn plan stays in this list; being inactive is not the same as being removed.
        QVERIFY(!listed->actif);
        QCOMPARE(shown(listed->maxCoachs), QStringLiteral("4"));

        AWAIT_OK(removed, SubscriptionPlansService().remove(id));
        Q_UNUSED(removed);
        // Only the start is compared, as the server's own explanation follows the colon.
        QVERIFY(refusalOf(SubscriptionPlansService().remove(id))
                    .startsWith(QStringLiteral("Exception: Suppression échouée (404): ")));
        AWAIT_OK(after, SubscriptionPlansService().list());
        QVERIFY(!findFirst(after, [id](const SubscriptionPlanDto &p) { return p.id == id; }));
    }

    void courseFormRoundTrip()
    {
        // What the course form sends: a creation in a room, an update that
        // reopens nothing it should not, then copies every week whose room is
        // taken one day; a member of the company cannot repeat it.
        QVERIFY(sessions_.signInAs(AdminEmail));
        // Sixty days ahead, far from the courses the walk makes for tomorrow, so the room clash
        // below comes from the course created for it.
        const QDate day = QDate::currentDate().addDays(60);
        CoursDto draft;
        draft.nom = QStringLiteral("Pilates « du soir »");
        draft.typeCoursId = yogaId_;
        draft.coachId = coachId_;
        draft.salleId = salleId_;
        draft.dateCours = day.toString(Qt::ISODate);
        draft.heureDebut = QStringLiteral("19:00:00");
        draft.heureFin = QStringLiteral("20:00:00");
        draft.societeId = lumiereId_;
        AWAIT_OK(created, CoursService().create(draft));
        QVERIFY(created.id);
        QVERIFY(!created.nbrePlace);
        // The number of places was left empty at first. It is set through an update so that the
        // copies made later can show which version of the course they were taken from.
        created.nbrePlace = 10;
        created.remarquesCoach = QStringLiteral("Apporter les élastiques");
        AWAIT_OK(updated, CoursService().update(*created.id, created));
        QCOMPARE(shown(updated.nbrePlace), shown(10));
        QCOMPARE(shown(updated.remarquesCoach), shown(created.remarquesCoach));

        CoursDto busy = draft;
        busy.nom = QStringLiteral("Salle prise");
        // Two weeks after the course and in the same room, from 19:30 to 20:30. It overlaps the
        // repeated hour, 19:00 to 20:00, by thirty minutes, so a partial overlap has to be enough
        // to block the date.
        busy.dateCours = day.addDays(14).toString(Qt::ISODate);
        busy.heureDebut = QStringLiteral("19:30:00");
        busy.heureFin = QStringLiteral("20:30:00");
        AWAIT_OK(blocker, CoursService().create(busy));
        QVERIFY(blocker.id);

        // Every week up to and including day 21 gives days 7, 14 and 21. Day 14 meets the taken
        // room, so it is reported as skipped while the two others are created: one clash does not
        // stop the whole repetition.
        AWAIT_OK(repeated, CoursService().repeat(*created.id, 1, day.addDays(21)));
        QStringList dates;
        for (const CoursDto &c : repeated.created) {
            dates << c.dateCours.value_or(QString());
            QCOMPARE(c.nom, draft.nom);
            // Ten places come from the updated course; the first draft had none. The copies are
            // therefore made from what is stored now.
            QCOMPARE(shown(c.nbrePlace), shown(10));
            QCOMPARE(shown(c.salleId), shown(salleId_));
        }
        QCOMPARE(dates,
                 (QStringList{day.addDays(7).toString(Qt::ISODate), day.addDays(21).toString(Qt::ISODate)}));
        QCOMPARE(repeated.skippedDates, std::vector<QDate>{day.addDays(14)});
        AWAIT_OK(listed, CoursService().list({.societeId = lumiereId_, .date = day.addDays(21)}));
        // Reading back is possible because the comparison of the dates has already shown that two
        // courses were created.
        QVERIFY(findFirst(listed, [&](const CoursDto &c) { return c.id == repeated.created.back().id; }));

        // A member of the course's company may read it, not repeat it.
        QVERIFY(sessions_.signInAs(MemberEmail));
        QCOMPARE(refusalOf(CoursService().repeat(*created.id, 1, day.addDays(21))),
                 QStringLiteral("Exception: Accès refusé"));

        QVERIFY(sessions_.signInAs(AdminEmail));
        // Each repeated course is a course of its own and is removed by its own id. The name
        // removed can be declared again because each turn of the loop has its own scope.
        for (const CoursDto &c : repeated.created) {
            AWAIT_OK(removed, CoursService().remove(*c.id));
            Q_UNUSED(removed);
        }
        for (int id : {*blocker.id, *created.id}) {
            AWAIT_OK(removed, CoursService().remove(id));
            Q_UNUSED(removed);
        }
    }
};

// Runs the class under a QCoreApplication, without a windowing system. The pictures are QImage
// objects, which do not need one.
QTEST_GUILESS_MAIN(TestContractWalk)
#include "tst_contract_walk.moc"

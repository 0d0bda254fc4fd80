/*
 * Runs the participants and attendance screens of one course against a scripted server and
 * compares what they show with the requests they sent. A test builds a Fixture, fills its Course
 * with places and registrations, opens the screen, then clicks widgets found by object name.
 * Requests reach Course::answer(), which reads and changes the same Course the test holds, so a
 * refusal or a lock is staged by setting a field before the next request. Registrations must
 * therefore be added before the screen opens, and checks after a click wait until the screen is
 * idle again.
 */
#include "services/colors.h"
#include "services/json_read.h"
#include "test_env.h"
#include "view/cours/cours_attendance_screen.h"
#include "view/cours/cours_participants_screen.h"
#include "view/people/member_form_screen.h"
#include "widgets/app_style.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"
#include "widgets/status_banner.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Ids 21 to 23 are clients and can be registered; 24 is a coach and must not be offered as a
// member. Tests use client 99, absent from this list, for a participant whose name can't be found.
const QByteArray Users = R"([
    {"id":21,"nom":"Dupont","prenom":"Anne","email":"anne@club.be","typeuser":"Client"},
    {"id":22,"nom":"Leroy","prenom":"Marc","email":"marc@club.be","typeuser":"Client"},
    {"id":23,"nom":"Martin","prenom":"Zoé","email":"zoe@club.be","typeuser":"Client"},
    {"id":24,"nom":"Coach","prenom":"Paul","email":"paul@club.be","typeuser":"Coach"}])";

// One course of company 1 as the server keeps it: its places, its lock and its
// registrations, changed by the requests the screens send.
struct Course
{
    // Without a value the course has no limit: "nbrePlace" is left out of its JSON, no rank is
    // given and a removal promotes nobody.
    std::optional<int> places;
    bool validated = false;
    // The order is the waiting order. rank() numbers requests from front to back and a removal
    // promotes the first one, so a test has to add the oldest request first; "requestedAt" isn't
    // read here.
    std::vector<Json> registrations;
    // Starts above the ids 30 to 32 that tests give by hand, so a posted registration can't share
    // an id with one of them.
    int nextId = 40;
    int usersStatus = 200;
    int writeStatus = 0; // when set, every write is refused with it
    // Like the real server: a place freed in a full course goes to the first waiting request.
    bool waitingList = false;

    // A status of nullopt leaves the key out altogether, which approved() counts as a participant.
    // The extra fields are merged last, so they add keys such as "present" and win over the ones
    // set here.
    void add(int id, int client, std::optional<const char *> status, Json extra = Json::object())
    {
        Json r = {{"id", id}, {"societeId", 1}, {"coursId", 12}, {"clientId", client}};
        if (status) r["status"] = *status;
        r.update(extra);
        registrations.push_back(r);
    }
    // The key is looked for first because reading a missing key of a const Json with [] is not
    // allowed. The comparison is exact: "pending" and "PENDING" both count as not approved.
    static bool approved(const Json &r) { return !r.contains("status") || r["status"] == "approved"; }
    int approvedCount() const
    {
        return int(std::count_if(registrations.begin(), registrations.end(), approved));
    }
    // Ranks as the server gives them: only while the course is full.
    void rank()
    {
        int n = 0;
        // One place and one approved registration make a full course, and so do one place and two
        // approved. A count of 0 places is treated as no limit.
        const bool full = places && *places > 0 && approvedCount() >= *places;
        for (Json &r : registrations) {
            // The old rank goes first, otherwise a request that was approved or moved up would
            // keep the number from an earlier read.
            r.erase("rangAttente");
            // Matches lower case only, so the "PENDING" request of requestsAreDecided() gets no
            // rank although that course is full.
            if (full && r.value("status", "") == "pending") r["rangAttente"] = ++n;
        }
    }
    // The pointer leads into the vector and holds only until a registration is added or erased.
    Json *find(int id)
    {
        for (Json &r : registrations)
            if (r["id"] == id) return &r;
        return nullptr;
    }
    static QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

    // Reads are answered before the refusal set by writeStatus is looked at, so a test can make
    // writes fail while the screen still loads. What matches no branch gets 404.
    FakeResponse answer(const RecordedRequest &q)
    {
        const QByteArray t = q.target;
        if (t == "/users?societeId=1")
            return FakeResponse::json(usersStatus, usersStatus == 200 ? Users : "{}");
        if (t == "/cours/12") {
            Json c = {{"id", 12}, {"nom", "Yoga"}, {"societeId", 1}, {"attendanceValidated", validated}};
            if (places) c["nbrePlace"] = *places;
            return FakeResponse::json(200, dump(Json{{"cours", c}}));
        }
        if (q.method == "GET" && t.startsWith("/courssparticipants?coursId=12&status=")) {
            // Ranks are worked out at each read, so they follow from the registrations as the last
            // write left them.
            rank();
            // The "=" matters: "status=pending,approved" also ends in "approved" but not in
            // "=approved", so it returns the requests as well.
            const bool onlyApproved = t.endsWith("=approved");
            Json out = Json::array();
            for (const Json &r : registrations)
                if (!onlyApproved || approved(r)) out.push_back(r);
            return FakeResponse::json(200, dump(out));
        }
        // Comes before the branches that change something, so a refused write leaves the course
        // exactly as it was.
        if (writeStatus && q.method != "GET") return FakeResponse::json(writeStatus, R"({"message":"non"})");
        if (q.method == "POST" && t == "/cours/12/validate-attendance") {
            validated = true;
            // The count is fixed and has nothing to do with the registrations;
            // validationReportsTheMovements() looks for this 7 in the notice.
            return FakeResponse::json(200, R"({"createdCount":7})");
        }
        if (q.method == "POST" && t == "/courssparticipants") {
            // The body is kept as sent with just an id added, so whether the new registration
            // counts as approved depends on the status the screen chose.
            Json r = Json::parse(q.body.toStdString());
            r["id"] = nextId++;
            registrations.push_back(r);
            return FakeResponse::json(201, dump(r));
        }
        // "/courssparticipants/31" gives 31. Text that is no number gives 0, which matches no
        // registration and ends in 404.
        const int id = t.mid(t.lastIndexOf('/') + 1).toInt();
        Json *r = t.startsWith("/courssparticipants/") ? find(id) : nullptr;
        if (!r) return FakeResponse::json(404, "{}");
        if (q.method == "PUT") {
            r->update(Json::parse(q.body.toStdString()));
            // Copied before the erase below, because r points into the vector and would no longer
            // refer to this registration afterwards.
            const Json out = *r;
            // A rejected request disappears from later reads, which is how the member becomes free
            // to be added again.
            if (out.value("status", "") == "rejected")
                std::erase_if(registrations, [id](const Json &x) { return x["id"] == id; });
            return FakeResponse::json(200, dump(out));
        }
        if (q.method == "DELETE") {
            // Worked out before the erase, which changes both the count and what r points to. With
            // one place and one approved, removing that one gives true; with two approved on one
            // place it gives false, since the course stays full after the removal.
            const bool wasFull = places && approvedCount() == *places && approved(*r);
            std::erase_if(registrations, [id](const Json &x) { return x["id"] == id; });
            // One removal frees one place, hence the break after the first pending request.
            if (waitingList && wasFull)
                for (Json &x : registrations)
                    if (x.value("status", "") == "pending") {
                        x["status"] = "approved";
                        break;
                    }
            return FakeResponse::json(204);
        }
        return FakeResponse::json(404, "{}");
    }
};

// Holds one screen with the server state behind it. Members are destroyed in reverse order, so the
// stack goes before the course and the environment that the handler uses.
template <typename S> struct Fixture
{
    TestEnv env;
    Course course;
    NavigationStack stack;
    S *screen = nullptr;
    // Stays empty until the screen emits finished(), so a test can tell a screen still open from
    // one that closed with a value.
    std::optional<QVariant> result;

    explicit Fixture(int width = 1100)
    {
        env.signIn(5, QStringLiteral("Coach"));
        env.server->setHandler([this](const RecordedRequest &r) { return course.answer(r); });
        stack.resize(width, 760);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The qualified name is needed because NavigationStack has a show() of its own that takes
        // a Screen and hides the one of QWidget. Without a window on screen isVisible() would be
        // false for its widgets and shown() would find nothing.
        stack.QWidget::show();
    }
    void open()
    {
        // Company 1 and course 12 are the ids that Course::add() and Course::answer() use.
        screen = new S(1, 12);
        QObject::connect(screen, &Screen::finished, [this](const QVariant &v) { result = v; });
        stack.push(screen);
        // Being idle proves nothing before loading has begun, so both requests must have been seen
        // as well.
        QTRY_VERIFY(requested("GET", "/cours/12") && requests("/users?societeId=1") > 0 && !screen->isBusy());
    }
    int requests(const QByteArray &target) const
    {
        int n = 0;
        for (const RecordedRequest &r : env.server->requests())
            n += r.target == target;
        return n;
    }
    bool requested(const QByteArray &method, const QByteArray &target) const
    {
        for (const RecordedRequest &r : env.server->requests())
            if (r.method == method && r.target == target) return true;
        return false;
    }
    // The writes the screen sent, "PUT /courssparticipants/30 {...}" (keys sorted), in order.
    QStringList writes() const
    {
        // Parsing the body and dumping it again removes spacing and fixes the key order, so
        // expected strings don't depend on how the screen built its JSON. An empty body, as with
        // DELETE, has to skip the parser, which throws on empty input.
        QStringList out;
        for (const RecordedRequest &r : env.server->requests())
            if (r.method != "GET")
                out << QString::fromUtf8(
                    r.method + ' ' + r.target +
                    (r.body.isEmpty() ? QByteArray()
                                      : ' ' + QByteArray::fromStdString(
                                                  nlohmann::json::parse(r.body.toStdString()).dump())));
        return out;
    }
    // This is the whole history, not the message now on screen, so comparing it also proves that
    // nothing else was announced.
    QStringList notices() const { return stack.notices()->history(); }
    // The widget of that name now on screen (rows are rebuilt after every change).
    template <typename W = QWidget> W *shown(const QString &name) const
    {
        // Several widgets can carry the same name while a rebuilt row replaces an old one; hidden
        // ones are passed over. Look a widget up again after a change rather than keep its
        // pointer.
        for (W *w : screen->template findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString textOf(const QString &name) const
    {
        QLabel *l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<absent>");
    }
    // Finds push buttons, check boxes and toggles alike through their common base. A disabled
    // button is reported here, since Qt would drop the click without a word.
    void click(const QString &name)
    {
        QAbstractButton *b = shown<QAbstractButton>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Ends once the screen is neither busy nor has work pending, so the checks after it read the
    // outcome of the click.
    void waitIdle() { QTRY_VERIFY(!screen->isBusy() && screen->pendingWork() == 0); }
};

using Participants = Fixture<CoursParticipantsScreen>;
using Attendance = Fixture<CoursAttendanceScreen>;

} // namespace

class TestRegistrationScreens : public QObject
{
    Q_OBJECT
private slots:
    void capacityHeader_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("approved");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        using T = StatusBanner::Tone;
        QTest::newRow("no places") << 0 << 2 << "Inscrits: 2" << int(T::Info);
        QTest::newRow("places left") << 10 << 2 << "Capacité: 10 • Inscrits: 2 • Restants: 8" << int(T::Info);
        // 2 places less 2 approved leaves 0: a warning, not yet an error.
        QTest::newRow("full") << 2 << 2 << "Capacité: 2 • Inscrits: 2 • Restants: 0" << int(T::Caution);
        // 1 place less 2 approved would be -1; the header shows 0 and tells the excess by its
        // error tone.
        QTest::newRow("beyond") << 1 << 2 << "Capacité: 1 • Inscrits: 2 • Restants: 0" << int(T::Error);
    }
    void capacityHeader()
    {
        QFETCH(int, places);
        QFETCH(int, approved);
        QFETCH(QString, text);
        QFETCH(int, tone);
        Participants f;
        // A 0 in the data leaves places unset, so the course JSON has no "nbrePlace" and the
        // header drops the capacity and what remains.
        if (places) f.course.places = places;
        // A registration without status is a participant.
        f.course.add(30, 21, std::nullopt);
        if (approved > 1) f.course.add(31, 22, "approved");
        f.open();
        StatusBanner *banner = f.screen->capacityBanner();
        QCOMPARE(banner->text(), text);
        QCOMPARE(int(banner->tone()), tone);
        // Each tone takes its colour from another source: a fixed constant for caution, the light
        // scheme of the default seed for error, the banner's own palette for information.
        const QColor expected = tone == int(StatusBanner::Tone::Caution) ? CautionColor
                                : tone == int(StatusBanner::Tone::Error)
                                    ? ColorScheme::lightFromSeed(DefaultPrimary).error
                                    : banner->palette().color(QPalette::Highlight);
        QCOMPARE(banner->toneColor(), expected);
        QCOMPARE(int(banner->icon()), int(tone == int(StatusBanner::Tone::Caution) ? Icon::Warning
                                          : tone == int(StatusBanner::Tone::Error) ? Icon::ErrorOutline
                                                                                   : Icon::Info));
        QCOMPARE(f.textOf("participants.list.title"), QStringLiteral("Participants (%1)").arg(approved));
        QVERIFY(f.requested("GET", "/courssparticipants?coursId=12&status=pending,approved"));
    }

    // The course is full: "Ajouter" warns, adds all the same, and the header turns red.
    void addingBeyondThePlaces()
    {
        Participants f;
        // One place, taken by Anne: the tone is caution before the click, so the error tone at the
        // end can only come from the addition.
        f.course.places = 1;
        f.course.add(30, 21, "approved");
        f.open();
        QCOMPARE(int(f.screen->capacityBanner()->tone()), int(StatusBanner::Tone::Caution));
        // The coach is not a member; Anne takes part already.
        QVERIFY(!f.shown("participants.member.24"));
        QVERIFY(!f.shown("participants.member.21"));
        f.click("participants.add.22");
        QTRY_COMPARE(f.textOf("participants.name.22"), QStringLiteral("Marc Leroy"));
        // The registration is sent as "approved" at once, without passing through a request, even
        // though no place is left.
        QCOMPARE(
            f.writes(),
            QStringList{
                R"(POST /courssparticipants {"clientId":22,"coursId":12,"societeId":1,"status":"approved"})"});
        QCOMPARE(f.notices(), QStringList{"Capacité atteinte — ajout quand même."});
        QCOMPARE(f.screen->capacityBanner()->text(),
                 QStringLiteral("Capacité: 1 • Inscrits: 2 • Restants: 0"));
        QCOMPARE(int(f.screen->capacityBanner()->tone()), int(StatusBanner::Tone::Error));
        QVERIFY(!f.shown("participants.member.22"));
    }

    void requestsAreDecided_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("approved") << "participants.approve.22"
                                  << "approved";
        QTest::newRow("refused") << "participants.refuse.22"
                                 << "rejected";
    }
    void requestsAreDecided()
    {
        QFETCH(QString, button);
        QFETCH(QString, status);
        Participants f;
        // The one place is taken, so approving takes the course to 2 of 1, the case in which
        // adding a member would have warned.
        f.course.places = 1;
        f.course.add(30, 21, "approved");
        f.course.add(31, 22, "PENDING"); // any letter case is a request
        f.open();
        // The request comes first among the members, not among the participants.
        QVERIFY(!f.shown("participants.row.22"));
        QCOMPARE(f.textOf("participants.pending.22"), QStringLiteral("Demande en attente"));
        QVERIFY(!f.shown("participants.add.22"));
        QCOMPARE(f.textOf("participants.list.title"), QStringLiteral("Participants (1)"));
        QWidget *first = f.shown("participants.member.22");
        QWidget *other = f.shown("participants.member.23");
        QVERIFY(first && other && first->y() < other->y());

        f.click(button);
        f.waitIdle();
        // The request is addressed by its registration id 31, not by client 22, and the body
        // carries nothing but the status.
        QCOMPARE(f.writes(),
                 QStringList{QStringLiteral(R"(PUT /courssparticipants/31 {"status":"%1"})").arg(status)});
        QCOMPARE(f.notices(), QStringList{}); // approving a request never warns about places
        if (status == u"approved") {
            QCOMPARE(f.textOf("participants.name.22"), QStringLiteral("Marc Leroy"));
            QVERIFY(!f.shown("participants.member.22"));
        } else {
            QVERIFY(!f.shown("participants.row.22"));
            QVERIFY(f.shown("participants.add.22")); // a member again, without request
            QCOMPARE(f.screen->registrations().size(), size_t(1));
        }
    }

    void removingAndItsFailure()
    {
        Participants f;
        f.course.add(30, 21, "approved");
        f.course.add(31, 99, "approved"); // not among the company's members
        f.open();
        // Without a matching user the name falls back to the client id.
        QCOMPARE(f.textOf("participants.name.99"), QStringLiteral("Client 99"));
        // Set after open(), so the loading has succeeded and just the removal fails.
        f.course.writeStatus = 500;
        f.click("participants.remove.21");
        f.waitIdle();
        QCOMPARE(f.notices(), QStringList{"Suppression échouée (500)"});
        QVERIFY(f.shown("participants.row.21"));

        f.course.writeStatus = 0;
        f.click("participants.remove.21");
        f.waitIdle();
        QVERIFY(!f.shown("participants.row.21"));
        QVERIFY(f.shown("participants.add.21"));
        // The refused attempt is recorded like the accepted one, hence two equal entries.
        QCOMPARE(f.writes(), (QStringList{"DELETE /courssparticipants/30", "DELETE /courssparticipants/30"}));
        QCOMPARE(f.screen->capacityBanner()->text(), QStringLiteral("Inscrits: 1"));
    }

    void searchesAreIndependent()
    {
        Participants f;
        f.course.add(30, 21, "approved");
        f.course.add(31, 99, "approved");
        f.open();
        // The spaces and capitals have to be ignored for this to match "Anne".
        QTest::keyClicks(f.shown<QLineEdit>("participants.list.search"), QStringLiteral(" ANNE "));
        QTRY_VERIFY(f.shown("participants.row.21"));
        QVERIFY(!f.shown("participants.row.99")); // unknown members never match a search
        // The "@" ties the match to the e-mail address: the name itself is spelt "Zoé".
        QTest::keyClicks(f.shown<QLineEdit>("participants.members.search"), QStringLiteral("zoe@"));
        QTRY_VERIFY(f.shown("participants.member.23"));
        QVERIFY(!f.shown("participants.member.22"));
        // Anne is still listed after the second search, although "zoe@" doesn't match her: that
        // text filters the members alone.
        QTRY_VERIFY(f.shown("participants.row.21"));
    }

    // Holding the mouse on a known participant opens his member form; a short click does not.
    void longPressOpensTheMember()
    {
        Participants f;
        f.course.add(30, 21, "approved");
        f.course.add(31, 99, "approved");
        f.open();
        QWidget *unknown = f.shown("participants.row.99");
        QTest::mousePress(unknown, Qt::LeftButton, {}, QPoint(40, 10));
        // The last argument waits 900 ms before releasing, so this is a long press too, yet no
        // form opens for client 99, who has no user record.
        QTest::mouseRelease(unknown, Qt::LeftButton, {}, QPoint(40, 10), 900);
        QWidget *row = f.shown("participants.row.21");
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 10));
        QCOMPARE(f.stack.currentWidget(), static_cast<QWidget *>(f.screen));
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 10));
        // The wait runs the event loop with the button still down, which lets the press become a
        // long one. The release follows once the form is open.
        QTRY_VERIFY(qobject_cast<MemberFormScreen *>(f.stack.currentWidget()));
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(40, 10));
        auto *form = qobject_cast<MemberFormScreen *>(f.stack.currentWidget());
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("memberForm.email"))->text(),
                 QStringLiteral("anne@club.be"));
        // Lets the form finish its own loading before the fixture is torn down.
        QTRY_COMPARE(form->pendingWork(), 0);
    }

    void validatedCourseIsLocked()
    {
        Participants f;
        f.course.validated = true;
        f.course.add(30, 21, "approved");
        f.course.add(31, 22, "pending");
        f.open();
        QVERIFY(f.shown("participants.locked"));
        // One button of each kind. They must stay visible but disabled, so the null check matters
        // as much as the state.
        for (const char *name : {"participants.remove.21", "participants.approve.22",
                                 "participants.refuse.22", "participants.add.23"}) {
            QAbstractButton *b = f.shown<QAbstractButton>(QString::fromLatin1(name));
            QVERIFY2(b && !b->isEnabled(), name);
        }
    }

    void loadFailureLeavesEmptyLists()
    {
        Participants f;
        f.course.usersStatus = 500;
        f.course.add(30, 21, "approved");
        f.screen = new CoursParticipantsScreen(1, 12);
        f.stack.push(f.screen);
        QTRY_COMPARE(f.notices(), QStringList{"Erreur 500"});
        f.waitIdle();
        // Just the user request fails and Anne's registration is still on the server, yet the
        // participants list has to be empty too.
        QVERIFY(f.shown("participants.list.empty"));
        QVERIFY(f.shown("participants.members.empty"));
    }

    // Staff see the waiting list's ranks; the place freed goes to the first waiting
    // member, and the screen shows what the server decided.
    void waitingListRanks()
    {
        Participants f;
        f.course.places = 1;
        f.course.waitingList = true;
        f.course.add(30, 21, "approved");
        // The course is full with Anne, so these two are ranked 1 and 2 in the order they are
        // added.
        f.course.add(31, 22, "pending", {{"requestedAt", "2025-03-01T09:00:00"}});
        f.course.add(32, 23, "pending", {{"requestedAt", "2025-03-01T10:00:00"}});
        f.open();
        QCOMPARE(f.textOf("participants.pending.22"),
                 QStringLiteral("Demande en attente • liste d’attente, rang 1"));
        QCOMPARE(f.textOf("participants.pending.23"),
                 QStringLiteral("Demande en attente • liste d’attente, rang 2"));
        // The removal finds 1 approved on 1 place, so request 31 becomes approved and 32, now the
        // first one pending, moves from rank 2 to 1.
        f.click("participants.remove.21");
        f.waitIdle();
        QCOMPARE(f.textOf("participants.name.22"), QStringLiteral("Marc Leroy"));
        QCOMPARE(f.textOf("participants.pending.23"),
                 QStringLiteral("Demande en attente • liste d’attente, rang 1"));
        QCOMPARE(f.screen->capacityBanner()->text(),
                 QStringLiteral("Capacité: 1 • Inscrits: 1 • Restants: 0"));
        // One load on opening and one after the removal: the promotion is read from the server,
        // not worked out by the screen.
        QCOMPARE(f.requests("/courssparticipants?coursId=12&status=pending,approved"), 2);
    }

    void panesFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << 1100 << true;
        QTest::newRow("narrow") << 700 << false;
    }
    void panesFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        Participants f(width);
        f.open();
        QWidget *participants = f.shown("participants.list");
        QWidget *members = f.shown("participants.members");
        QVERIFY(participants && members);
        // Side by side, the lists differ in x and share y; stacked, it is the other way round. The
        // strict comparison makes equal edges count as false. The wait leaves time for the layout
        // to settle.
        QTRY_COMPARE(participants->x() < members->x(), sideBySide);
        QCOMPARE(participants->y() < members->y(), !sideBySide);
    }

    // Presence and charging: each toggle is one request, and marking present
    // clears the charge in the same request.
    void attendanceCoupling()
    {
        Attendance f;
        f.course.add(30, 21, "approved");
        // Having no status, client 99 passes the "approved" filter. He starts absent and charged,
        // the opposite of Anne, whose record has neither key.
        f.course.add(31, 99, std::nullopt, {{"present", false}, {"decompte", true}});
        f.open();
        QVERIFY(f.requested("GET", "/courssparticipants?coursId=12&status=approved"));
        QCOMPARE(f.textOf("attendance.name.21"), QStringLiteral("Anne Dupont"));
        // A registration without "present" counts as present, and its charge toggle is disabled
        // because charging applies to absences.
        QCOMPARE(f.textOf("attendance.state.21"), QStringLiteral("Présent"));
        QCOMPARE(f.textOf("attendance.name.99"), QStringLiteral("Client 99"));
        QCOMPARE(f.textOf("attendance.state.99"), QStringLiteral("Absent • Facturé"));
        QVERIFY(f.shown<QCheckBox>("attendance.present.21")->isChecked());
        QVERIFY(!f.shown<ToggleSwitch>("attendance.decompte.21")->isEnabled());

        f.click("attendance.present.21");
        f.waitIdle();
        QCOMPARE(f.textOf("attendance.state.21"), QStringLiteral("Absent • Non facturé"));
        QVERIFY(f.shown<ToggleSwitch>("attendance.decompte.21")->isEnabled());
        f.click("attendance.decompte.21");
        f.waitIdle();
        QCOMPARE(f.textOf("attendance.state.21"), QStringLiteral("Absent • Facturé"));
        f.click("attendance.present.21");
        f.waitIdle();
        QCOMPARE(f.textOf("attendance.state.21"), QStringLiteral("Présent"));
        QVERIFY(!f.shown<ToggleSwitch>("attendance.decompte.21")->isChecked());
        // Keys appear sorted, so "decompte" precedes "present" in the last write. Just that one
        // carries both keys, as it has a charge to clear.
        QCOMPARE(f.writes(),
                 (QStringList{R"(PUT /courssparticipants/30 {"present":false})",
                              R"(PUT /courssparticipants/30 {"decompte":true})",
                              R"(PUT /courssparticipants/30 {"decompte":false,"present":true})"}));

        // A refused change leaves the row as it was.
        f.course.writeStatus = 500;
        f.click("attendance.present.99");
        f.waitIdle();
        QCOMPARE(f.notices(), QStringList{"Mise à jour échouée (500)"});
        QCOMPARE(f.textOf("attendance.state.99"), QStringLiteral("Absent • Facturé"));
        // The click itself ticks the box, so the screen has to undo it after the refusal.
        QVERIFY(!f.shown<QCheckBox>("attendance.present.99")->isChecked());
    }

    void validationReportsTheMovements()
    {
        Attendance f;
        f.course.add(30, 21, "approved");
        f.open();
        QToolButton *validate = f.shown<QToolButton>("attendance.validate");
        QVERIFY(validate && validate->isEnabled());
        f.course.writeStatus = 409;
        QTest::mouseClick(validate, Qt::LeftButton);
        QTRY_COMPARE(f.notices(), QStringList{"Validation échouée (409)"});
        f.waitIdle();
        // A refused validation must not close the screen.
        QVERIFY(!f.result);

        f.course.writeStatus = 0;
        QTest::mouseClick(validate, Qt::LeftButton);
        QTRY_VERIFY(f.result);
        QCOMPARE(*f.result, QVariant(true));
        // The 7 is the "createdCount" of the server's answer.
        QCOMPARE(f.notices(), (QStringList{"Validation échouée (409)", "Présences validées (7 mouvements)"}));
        QCOMPARE(f.writes(),
                 (QStringList{"POST /cours/12/validate-attendance", "POST /cours/12/validate-attendance"}));
    }

    void validatedAttendanceIsReadOnly()
    {
        Attendance f;
        f.course.validated = true;
        // Absent on purpose: in an open course this would enable the charge toggle, so finding it
        // disabled shows the lock at work.
        f.course.add(30, 21, "approved", {{"present", false}});
        f.open();
        QVERIFY(f.shown("attendance.locked"));
        QVERIFY(!f.screen->validateAction()->isEnabled());
        QVERIFY(!f.shown<QCheckBox>("attendance.present.21")->isEnabled());
        QVERIFY(!f.shown<ToggleSwitch>("attendance.decompte.21")->isEnabled());
        // Clicked directly because click() reports a disabled button as a failure. Events are then
        // processed so that a request set off by the click would have a chance to show up.
        QTest::mouseClick(f.shown<QCheckBox>("attendance.present.21"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(f.writes(), QStringList{});
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a source file, not in a header.
QTEST_MAIN(TestRegistrationScreens)
#include "tst_registration_screens.moc"

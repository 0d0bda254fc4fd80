// The waiting list of full courses: ranks, and the place freed given to the first waiting.
#include "server_test_support.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Exercises course registrations on a running test server: the waiting rank staff and members are
// shown, and which pending request, if any, takes a place that is given up. Tests write
// registrations straight into the database to fix their status and time, act through a request,
// then read the effect from the ranks, the member's offer, the status column and the audit log.
// The server started by initTestCase is shared by all tests, which stay apart by creating new
// courses and members each time.
class TestServerWaitingList : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    // Never reset, so each call to member() makes an email not used before in the run; the shared
    // server keeps the users of earlier tests.
    int people = 0;

    // A societe of 0 stands for company A, because a default argument cannot read a member such as
    // srv.
    qint64 course(qint64 places, qint64 societe = 0)
    {
        return srv.addCours(societe ? societe : srv.fx().societeA, tomorrow, places);
    }
    // A new member of company A, with his token.
    std::pair<qint64, QString> member()
    {
        const QString email = QStringLiteral("attente%1@test.kelumo").arg(++people);
        const qint64 id = srv.addUser(email, QStringLiteral("Client"), {srv.fx().societeA});
        return {id, srv.login(email)};
    }
    // Bypasses the request route, so a test can choose a status and a request time that the route
    // would not accept from a member. The returned id is that of the registration, not of the
    // client.
    qint64 registration(qint64 cours, qint64 client, const char *status, const QVariant &requestedAt = {},
                        qint64 societe = 0)
    {
        return srv.db().insert(
            QStringLiteral("INSERT INTO cours_participants (societe_id, cours_id, client_id, status, "
                           "requested_at) VALUES (?, ?, ?, ?, ?) RETURNING id"),
            {societe ? societe : srv.fx().societeA, cours, client, QString::fromLatin1(status), requestedAt});
    }
    // The row must exist, since the result is dereferenced directly. The tests therefore ask about
    // waiting registrations, not about the one just removed.
    QString statusOf(qint64 registrationId)
    {
        return srv.db()
            .one(QStringLiteral("SELECT status FROM cours_participants WHERE id = ?"), {registrationId})
            ->value(QStringLiteral("status"))
            .toString();
    }
    // Client id → rank as staff of the course's company read them; 0 for no rank.
    std::map<qint64, int> ranks(qint64 cours, const QString &staff)
    {
        // Approved people are asked for as well, so that a test can check they carry no rank.
        // Reading the resulting map with [] also gives 0 for a client who is not in the answer.
        const Reply r = srv.get(
            QStringLiteral("/courssparticipants?coursId=%1&status=pending,approved").arg(cours), staff);
        std::map<qint64, int> out;
        for (const Json &p : r.json)
            out[p["clientId"].get<qint64>()] = p.contains("rangAttente") ? p["rangAttente"].get<int>() : 0;
        return out;
    }
    // The member's own view of a course in his offer: status and rank (0 for none).
    std::pair<QString, int> offerOf(qint64 cours, const QString &token)
    {
        const Reply r = srv.get(QStringLiteral("/cours/available"), token);
        for (const Json &c : r.json)
            if (c["id"].get<qint64>() == cours)
                return {c.contains("myStatus") ? JSTR(c["myStatus"]) : QString(),
                        c.contains("myRangAttente") ? c["myRangAttente"].get<int>() : 0};
        // Tells a course missing from the offer apart from one offered without a registration,
        // whose status is an empty string.
        return {QStringLiteral("absent"), 0};
    }
    // Counts audit entries for updates whose changes mention approval. Rows inserted as approved
    // by registration() do not pass through an update, so 1 means promoted exactly once and 0
    // means never.
    int promotionsLogged(qint64 registrationId)
    {
        return int(srv.db().scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'UPDATE' AND entity = "
                           "'courssparticipant' AND entity_id = ? AND changes LIKE '%approved%'"),
            {QString::number(registrationId)}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // start() gives the reason it could not run, or an empty string. Skipping here, in
        // initTestCase, makes Qt Test skip every test of the class.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // A full course takes members' requests as waiting, ranked by the time of the request,
    // then by id; a member cannot state his own time to move up.
    void ranksFollowTheOrderOfRequests()
    {
        const QString staff = srv.token(QStringLiteral("adminA"));
        // The single place is taken at once by clientA, so each later request has to wait.
        const qint64 cours = course(1);
        registration(cours, srv.fx().clientA, "approved");
        const auto [first, firstToken] = member();
        const auto [second, secondToken] = member();
        // Registered after the other two, so an order of insertion would put this member third;
        // only the old request time can bring the rank to 1.
        const auto [early, earlyToken] = member();
        Reply r = srv.post(QStringLiteral("/courssparticipants"), firstToken,
                           obj({{"societeId", srv.fx().societeA}, {"coursId", cours}, {"clientId", first}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(JSTR(r.json["status"]), QStringLiteral("pending"));
        // The request itself is accepted with 201, but the time sent with it must not be the one
        // stored.
        r = srv.post(QStringLiteral("/courssparticipants"), secondToken,
                     obj({{"societeId", srv.fx().societeA},
                          {"coursId", cours},
                          {"clientId", second},
                          {"requestedAt", "2000-01-01T08:00:00"}}));
        QCOMPARE(r.status, 201);
        const qint64 secondReg = r.json["id"].get<qint64>();
        QVERIFY(JSTR(r.json["requestedAt"]) != QStringLiteral("2000-01-01T08:00:00"));
        // The second way to move up, changing the time afterwards, is refused outright.
        QCOMPARE(srv.put(QStringLiteral("/courssparticipants/%1").arg(secondReg), secondToken,
                         obj({{"requestedAt", "2000-01-01T08:00:00"}}))
                     .status,
                 403);
        // Staff recorded this one long ago: it comes first whatever its id.
        registration(cours, early, "pending", QStringLiteral("2001-05-01T10:00:00"));

        // Expected order: the 2001 request first, then the two posted just now in the order they
        // were made. The approved client holds a place and has no rank.
        auto got = ranks(cours, staff);
        QCOMPARE(got[srv.fx().clientA], 0);
        QCOMPARE(got[early], 1);
        QCOMPARE(got[first], 2);
        QCOMPARE(got[second], 3);
        // The member sees his own rank, in his registrations and in his offer.
        r = srv.get(QStringLiteral("/courssparticipants?coursId=%1").arg(cours), secondToken);
        // Without this flag the loop would also pass on an answer that leaves out the member's own
        // registration.
        bool own = false;
        for (const Json &p : r.json)
            if (p["clientId"].get<qint64>() == second) {
                own = true;
                QCOMPARE(p["rangAttente"].get<int>(), 3);
            } else {
                // Any other registration the member can see must not reveal its rank.
                QVERIFY(!p.contains("rangAttente"));
            }
        QVERIFY(own);
        QCOMPARE(offerOf(cours, secondToken), std::make_pair(QStringLiteral("pending"), 3));
        QCOMPARE(offerOf(cours, srv.token(QStringLiteral("clientA"))),
                 std::make_pair(QStringLiteral("approved"), 0));

        // A course with a free place has requests awaiting a decision, not a waiting list.
        const qint64 open = course(3);
        // None of the three places is taken, so the request waits for a decision and not for a
        // place.
        registration(open, first, "pending");
        QCOMPARE(ranks(open, staff)[first], 0);
        QCOMPARE(offerOf(open, firstToken), std::make_pair(QStringLiteral("pending"), 0));
        // Nor has a course without a limit of places.
        const qint64 unlimited = srv.addCours(srv.fx().societeA, tomorrow, std::nullopt);
        registration(unlimited, first, "pending");
        QCOMPARE(ranks(unlimited, staff)[first], 0);
    }

    // The values "rejected" and "pending" are also the status sent in the update; the other three
    // choose which deletion is made.
    void placeFreedGoesToTheFirstWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("staff removes") << "delete";
        QTest::newRow("member withdraws") << "withdraw";
        QTest::newRow("staff refuses the place") << "rejected";
        QTest::newRow("place back to a request") << "pending";
        QTest::newRow("member's account deleted") << "account";
    }
    void placeFreedGoesToTheFirstWaiting()
    {
        QFETCH(QString, how);
        const QString staff = srv.token(QStringLiteral("coachA"));
        const qint64 cours = course(2);
        const auto [leaving, leavingToken] = member();
        const qint64 place = registration(cours, leaving, "approved");
        registration(cours, srv.fx().clientA, "approved");
        const auto [next, nextToken] = member();
        const auto [after, afterToken] = member();
        const qint64 nextReg = registration(cours, next, "pending", QStringLiteral("2020-01-01T09:00:00"));
        // One second after the previous request, which is enough to decide who is first.
        const qint64 afterReg = registration(cours, after, "pending", QStringLiteral("2020-01-01T09:00:01"));
        // Another company's full course with its own waiting member stays as it is.
        const qint64 elsewhere = course(1, srv.fx().societeB);
        registration(elsewhere, srv.fx().clientB, "approved", {}, srv.fx().societeB);
        // Older than both requests in the tested course, so a search for the oldest request not
        // limited to that course would promote this one instead.
        const qint64 otherWaiting = registration(elsewhere, srv.fx().clientAB, "pending",
                                                 QStringLiteral("2019-01-01T00:00:00"), srv.fx().societeB);
        // Both places are taken at this point, so the rank shows that a waiting list exists before
        // anything is freed.
        QCOMPARE(offerOf(cours, nextToken), std::make_pair(QStringLiteral("pending"), 1));

        Reply r;
        if (how == u"delete")
            r = srv.del(QStringLiteral("/courssparticipants/%1").arg(place), staff);
        else if (how == u"account")
            r = srv.del(QStringLiteral("/users/%1").arg(leaving), srv.token(QStringLiteral("super")));
        else if (how == u"withdraw")
            r = srv.del(QStringLiteral("/courssparticipants/%1").arg(place), leavingToken);
        else
            r = srv.put(QStringLiteral("/courssparticipants/%1").arg(place), staff,
                        obj({{"status", how.toStdString()}}));
        // Deletions and the status update share this check, hence the two accepted success codes.
        QVERIFY2(r.status == 204 || r.status == 200, r.body.constData());

        QCOMPARE(statusOf(nextReg), QStringLiteral("approved"));
        QCOMPARE(statusOf(afterReg), QStringLiteral("pending"));
        QCOMPARE(statusOf(otherWaiting), QStringLiteral("pending"));
        QCOMPARE(offerOf(cours, nextToken), std::make_pair(QStringLiteral("approved"), 0));
        // The next member has left the list, so the following one moves from rank 2 to 1. In the
        // "pending" row the former holder is waiting too, and must not come in front.
        QCOMPARE(ranks(cours, staff)[after], 1);
        QCOMPARE(promotionsLogged(nextReg), 1);
    }

    void noPromotion_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("removal");
        // Two people are approved for one place, so after the removal 1 of 1 is still taken.
        QTest::newRow("still full: staff filled beyond the places") << "overfull" << 204;
        // Two of three places are taken, so the course was not full before the removal either.
        QTest::newRow("not full before: requests await a decision") << "open" << 204;
        // The deletion itself is refused here, so no place is freed.
        QTest::newRow("validated course is locked") << "validated" << 409;
        QTest::newRow("cancelled course") << "canceled" << 204;
    }
    void noPromotion()
    {
        QFETCH(QString, course);
        QFETCH(int, removal);
        const QString staff = srv.token(QStringLiteral("adminA"));
        // The fetched column is a local variable named course that hides the method, hence this->.
        const qint64 cours = this->course(course == u"open" ? 3 : 1);
        const qint64 place = registration(cours, srv.fx().clientA, "approved");
        if (course == u"overfull") registration(cours, srv.fx().clientA2, "approved");
        if (course == u"open") registration(cours, srv.fx().clientA2, "approved");
        const auto [waiting, waitingToken] = member();
        const qint64 request = registration(cours, waiting, "pending");
        if (course == u"validated")
            srv.db().run(QStringLiteral("UPDATE cours SET attendance_validated = 1 WHERE id = ?"), {cours});
        if (course == u"canceled")
            srv.db().run(QStringLiteral("UPDATE cours SET canceled = 1 WHERE id = ?"), {cours});

        QCOMPARE(srv.del(QStringLiteral("/courssparticipants/%1").arg(place), staff).status, removal);
        // The request must still be waiting whether the deletion succeeded or was refused.
        QCOMPARE(statusOf(request), QStringLiteral("pending"));
        QCOMPARE(promotionsLogged(request), 0);
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(TestServerWaitingList)
#include "tst_server_waiting_list.moc"

// Registrations seen and made by members: who else takes part, when a member may ask
// for a place and when he may give it back; staff keep their powers.
#include "server_test_support.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

// ISO form, in which the course dates and registration periods are stored: for 5 January 2026,
// day(0) is 2026-01-05 and day(-1) is 2026-01-04. Working from today keeps "yesterday" and
// "tomorrow" true whenever the tests run.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// The same day as the server writes it in its messages to members, for example 05/01/2026 where
// day() gives 2026-01-05. The two must not be swapped, as the messages are compared word for word.
QString shownDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// One server and database serve all the slots without a reset. The tests stay apart because each
// case makes its own course and counts or lists registrations by the ids it has just received.
class TestServerRegistrationRules : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // A course of company A on the day at the offset from today, starting at `start`.
    qint64 course(int offset, const QString &start, const QVariant &opens = {}, const QVariant &closes = {})
    {
        // The start time and registration period are set by a second statement, after addCours has
        // made the course. opens and closes left out become empty values, meaning the course has
        // no registration period.
        const qint64 id = srv.addCours(srv.fx().societeA, day(offset), 10, srv.fx().coachA);
        srv.db().run(
            QStringLiteral("UPDATE cours SET heure_debut = ?, inscription_debut = ?, inscription_fin = ? "
                           "WHERE id = ?"),
            {start, opens, closes, id});
        return id;
    }

    // Inserted past the server's rules, so that states a member could not reach by request can be
    // set up, such as a place in a past course. An empty status is allowed and must count as
    // approved. prevu_sms and requested_at are filled so that there is something to hide from
    // other members.
    qint64 registration(qint64 cours, qint64 client, const QVariant &status, const QVariant &present = {},
                        const QVariant &decompte = {})
    {
        return srv.db().insert(
            QStringLiteral(
                "INSERT INTO cours_participants (societe_id, cours_id, client_id, status, present, "
                "decompte, prevu_sms, requested_at) VALUES (?, ?, ?, ?, ?, ?, 1, "
                "'2026-01-05T10:00:00') RETURNING id"),
            {srv.fx().societeA, cours, client, status, present, decompte});
    }

    // Names company A whoever signs in, and takes the client apart from the reader. This lets a
    // row ask for somebody else's place, or send in a member of another company.
    Reply request(const QString &who, qint64 cours, qint64 client)
    {
        return srv.post(QStringLiteral("/courssparticipants"), srv.token(who),
                        obj({{"societeId", srv.fx().societeA},
                             {"coursId", cours},
                             {"clientId", client},
                             {"present", false},
                             {"status", "pending"}}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void memberSeesWhoTakesPartNotTheirDetails()
    {
        const Fixture &f = srv.fx();
        // Three places in one course cover the three states: approved, no status, and pending. The
        // second course, with clientA2 in it, must not appear when the first is asked for.
        const qint64 cours = course(1, QStringLiteral("18:00:00"));
        const qint64 mine = registration(cours, f.clientA, QStringLiteral("approved"), qint64(1), qint64(1));
        const qint64 fellow = registration(cours, f.clientA2, QVariant(), qint64(1), qint64(1));
        registration(cours, f.clientAB, QStringLiteral("pending"));
        const qint64 elsewhere = course(1, QStringLiteral("18:00:00"));
        registration(elsewhere, f.clientA2, QStringLiteral("approved"));

        // The participant list of one course: his own place whole, the others' by who they are.
        Reply r = srv.get(QStringLiteral("/courssparticipants?coursId=%1&status=approved").arg(cours),
                          srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.status, 200);
        // Two of three: the approved place and the one without a status, which the "approved"
        // filter has to include. The pending one is left out.
        QCOMPARE(r.json.size(), size_t(2));
        for (const Json &p : r.json) {
            QCOMPARE(p["coursId"].get<qint64>(), cours);
            QCOMPARE(p["societeId"].get<qint64>(), f.societeA);
            const qint64 id = p["id"].get<qint64>();
            QVERIFY(id == mine || id == fellow);
            // Each of these keys must be present on the reader's own place and absent from the
            // fellow's, although both rows hold the same kind of values in the database.
            for (const char *key : {"present", "decompte", "prevuSms", "requestedAt"})
                QVERIFY2(p.contains(key) == (id == mine), key);
        }
        // The same member's name is what he may read of the person.
        r = srv.get(QStringLiteral("/users/%1").arg(f.clientA2), srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.contains("nom") && !r.json.contains("email"));

        // A member of two companies: his own request whole, the others by who they are.
        r = srv.get(QStringLiteral("/courssparticipants?coursId=%1&status=pending,approved").arg(cours),
                    srv.token(QStringLiteral("clientAB")));
        QCOMPARE(r.json.size(), size_t(3));
        for (const Json &p : r.json)
            QCOMPARE(p.contains("prevuSms"), p["clientId"].get<qint64>() == f.clientAB);

        // Without a course, a member reads his own registrations only.
        r = srv.get(QStringLiteral("/courssparticipants"), srv.token(QStringLiteral("clientA2")));
        QCOMPARE(r.status, 200);
        // At least the two places made above; the lower bound leaves room for others that clientA2
        // may have.
        QVERIFY(r.json.size() >= 2);
        for (const Json &p : r.json) {
            QCOMPARE(p["clientId"].get<qint64>(), f.clientA2);
            // The place in the second course was inserted without a present value, so the key may
            // be missing there. On his other places it must be shown.
            QVERIFY(p.contains("present") || p["coursId"].get<qint64>() == elsewhere);
        }

        // Another company's member sees nothing of the course; staff see everything.
        r = srv.get(QStringLiteral("/courssparticipants?coursId=%1").arg(cours),
                    srv.token(QStringLiteral("clientB")));
        QCOMPARE(r.status, 200);
        // An empty list with status 200, not a refusal: the answer does not say that the course
        // exists.
        QCOMPARE(r.json.size(), size_t(0));
        r = srv.get(QStringLiteral("/courssparticipants?coursId=%1&status=pending,approved").arg(cours),
                    srv.token(QStringLiteral("coachA")));
        QCOMPARE(r.json.size(), size_t(3));
        for (const Json &p : r.json)
            QVERIFY(p.contains("prevuSms"));
    }

    // A member's own request: only for a course not started yet, within its registration
    // period when it has one. "opens" and "closes" use {d-1}, {d0}, {d1} for days around today.
    void memberRequestFollowsTheCourseCalendar_data()
    {
        // The order here is the one the row helper below streams in. status is the HTTP answer,
        // and an empty opens or closes means no limit on that side.
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("closes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        const auto row = [](const char *name, const char *who, int offset, const char *start,
                            const char *opens, const char *closes, int status, const QString &message) {
            // opens and closes go through fromUtf8 because one row holds "dès lundi"; read as
            // Latin-1 its accent would be garbled, and the message quoting it would not match.
            QTest::newRow(name) << QString::fromLatin1(who) << offset << QString::fromLatin1(start)
                                << QString::fromUtf8(opens) << QString::fromUtf8(closes) << status << message;
        };
        row("tomorrow, no period", "clientA", 1, "09:00:00", "", "", 201, {});
        row("yesterday", "clientA", -1, "09:00:00", "", "", 409, QStringLiteral("Ce cours est passé"));
        // Midnight has passed at whatever hour the tests run, so this course of today has started
        // for certain.
        row("today, started at midnight", "clientA", 0, "00:00:00", "", "", 409,
            QStringLiteral("Ce cours a déjà commencé"));
        row("later today", "clientA", 0, "23:59:59", "", "",
            QTime::currentTime() < QTime(23, 59, 0) ? 201 : 409,
            QTime::currentTime() < QTime(23, 59, 0) ? QString() : QStringLiteral("Ce cours a déjà commencé"));
        row("opens tomorrow", "clientA", 2, "09:00:00", "{d1}", "", 409,
            QStringLiteral("Les inscriptions à ce cours ouvrent le %1").arg(shownDay(1)));
        // The time appears in the message when the period gives one: {d1}T08:30 adds "à 08:30",
        // while the bare {d1} of the row before yields the date alone.
        row("opens tomorrow at a time", "clientA", 2, "09:00:00", "{d1}T08:30", "", 409,
            QStringLiteral("Les inscriptions à ce cours ouvrent le %1 à 08:30").arg(shownDay(1)));
        row("opened yesterday, written with a space", "clientA", 1, "09:00:00", "{d-1} 08:00:00", "", 201,
            {});
        // A closing date without a time includes that whole day, so a request made today is still
        // in time.
        row("closes at the end of today", "clientA", 1, "09:00:00", "{d-1}", "{d0}", 201, {});
        row("closed yesterday", "clientA", 1, "09:00:00", "", "{d-1}", 409,
            QStringLiteral("Les inscriptions à ce cours sont closes (fin : %1)").arg(shownDay(-1)));
        // The course itself is tomorrow, so the closed period is the sole ground for refusal. The
        // stored seconds are dropped: 20:00:00 is shown as 20:00.
        row("closed yesterday evening", "clientA", 1, "09:00:00", "", "{d-1}T20:00:00", 409,
            QStringLiteral("Les inscriptions à ce cours sont closes (fin : %1 à 20:00)").arg(shownDay(-1)));
        row("unreadable period", "clientA", 1, "09:00:00", "dès lundi", "", 409,
            QStringLiteral(
                "Période d'inscription du cours illisible (« dès lundi ») : date AAAA-MM-JJ ou date et "
                "heure AAAA-MM-JJTHH:MM attendue ; demandez au club de la corriger"));
        // Well formed, but February has no 30th. The value must be refused as unreadable, not
        // moved to a neighbouring day or taken for no limit.
        row("impossible date", "clientA", 1, "09:00:00", "", "2026-02-30", 409,
            QStringLiteral(
                "Période d'inscription du cours illisible (« 2026-02-30 ») : date AAAA-MM-JJ ou date et "
                "heure AAAA-MM-JJTHH:MM attendue ; demandez au club de la corriger"));
        // Staff still add members to any course of theirs.
        row("staff, past course", "coachA", -1, "09:00:00", "", "{d-2}", 201, {});
        // Refusals of the access rules come before the calendar.
        row("for somebody else", "clientA2", -1, "09:00:00", "", "", 403, QStringLiteral("Accès refusé"));
        row("another company's member", "clientB", -1, "09:00:00", "", "", 400,
            QStringLiteral("Cours inconnu"));
    }

    void memberRequestFollowsTheCourseCalendar()
    {
        QFETCH(QString, who);
        QFETCH(int, offset);
        QFETCH(QString, start);
        QFETCH(QString, opens);
        QFETCH(QString, closes);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Turns the row's text into a column value. Empty text becomes an empty QVariant, so the
        // column is left unset rather than holding "". Markers from {d-2} to {d1} become dates: if
        // today is 2026-01-05, {d-1}T20:00:00 gives 2026-01-04T20:00:00. Text without a marker
        // passes unchanged, and a marker outside that range would stay as it is.
        const auto fill = [](QString text) -> QVariant {
            if (text.isEmpty()) return {};
            for (int d = -2; d <= 1; ++d)
                text.replace(QStringLiteral("{d%1}").arg(d), day(d));
            return text;
        };
        const qint64 cours = course(offset, start, fill(opens), fill(closes));
        // The place asked for is clientA's in each row; the reader alone changes, so "clientA2"
        // becomes a request for somebody else.
        const Reply r = request(who, cours, srv.fx().clientA);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        const qint64 rows = srv.db().scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE cours_id = ?"), {cours});
        // The course is new, so its rows come from this request alone: one when accepted, none
        // after a refusal.
        QCOMPARE(rows, status == 201 ? 1 : 0);
    }

    // A member gives back an accepted place only before the course; a request may be
    // withdrawn at any time; staff remove anyone.
    void withdrawalFollowsTheCourseCalendar_data()
    {
        // Here status is the state of the registration and answer the HTTP code, unlike the
        // calendar test above, where status is the HTTP code.
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("validated");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");

        const QString started = QStringLiteral("Désinscription impossible : le cours a déjà commencé");
        const auto row = [](const char *name, const char *who, int offset, const char *start,
                            const char *status, bool validated, int answer, const QString &message) {
            QTest::newRow(name) << QString::fromLatin1(who) << offset << QString::fromLatin1(start)
                                << QString::fromLatin1(status) << validated << answer << message;
        };
        row("approved, course tomorrow", "clientA", 1, "09:00:00", "approved", false, 204, {});
        row("approved, course started today", "clientA", 0, "00:00:00", "approved", false, 409, started);
        // The empty text is stored as no status at all. Such a place must be held to the rule for
        // accepted ones; treated as a pending request it could be given back after the course.
        row("no status counts as approved", "clientA", -1, "09:00:00", "", false, 409, started);
        row("pending request of a past course", "clientA", -1, "09:00:00", "pending", false, 204, {});
        // The course is tomorrow, so the start cannot be the reason: validated attendance locks
        // the place by itself.
        row("attendance validated", "clientA", 1, "09:00:00", "approved", true, 409,
            QStringLiteral("Cours verrouillé : les présences sont validées"));
        row("coach removes a past participant", "coachA", -1, "09:00:00", "approved", false, 204, {});
        // clientA2 is in the same company and may see this place in the participant list, but for
        // removal it is answered as not found.
        row("another member's place", "clientA2", 1, "09:00:00", "approved", false, 404,
            QStringLiteral("Inscription non trouvée"));
    }

    void withdrawalFollowsTheCourseCalendar()
    {
        QFETCH(QString, who);
        QFETCH(int, offset);
        QFETCH(QString, start);
        QFETCH(QString, status);
        QFETCH(bool, validated);
        QFETCH(int, answer);
        QFETCH(QString, message);
        const qint64 cours = course(offset, start);
        // The lock is set directly on the course before the withdrawal is tried, without going
        // through the validation of attendance.
        if (validated)
            srv.db().run(QStringLiteral("UPDATE cours SET attendance_validated = 1 WHERE id = ?"), {cours});
        const qint64 id =
            registration(cours, srv.fx().clientA, status.isEmpty() ? QVariant() : QVariant(status));
        const Reply r = srv.del(QStringLiteral("/courssparticipants/%1").arg(id), srv.token(who));
        QCOMPARE(r.status, answer);
        QCOMPARE(r.message(), message);
        // Counts by the registration's own id, so a refusal is shown to have kept the row, and a
        // 204 to have really removed it.
        QCOMPARE(
            srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE id = ?"), {id}),
            answer == 204 ? 0 : 1);
    }
};

// No graphical application is started. The moc output included below belongs to the class above
// and has to follow its definition.
QTEST_GUILESS_MAIN(TestServerRegistrationRules)
#include "tst_server_registration_rules.moc"

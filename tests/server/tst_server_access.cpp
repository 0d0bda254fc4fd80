// Who may do what: one row per role and route, with the status the server must answer.
#include "server_test_support.h"

#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// All tests share one server and one database, and Qt Test runs the slots in the order they are
// declared. What an accepted request writes is therefore still there for the rows and tests that
// follow, so a new row must not break what a later one expects.
class TestServerAccess : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Puts the fixture's ids in place of the markers in a path or a JSON body: with societeA = 1,
    // {"societeId":{A}} becomes {"societeId":1}. The closing brace is part of each marker, so
    // {clientA} does not match inside {clientA2} or {clientAB}, and the braces of the JSON itself
    // stay. A marker that is not in the list is sent as written.
    QString fill(QString text) const
    {
        const Fixture &f = srv.fx();
        const std::pair<const char *, qint64> ids[] = {
            {"{A}", f.societeA},       {"{B}", f.societeB},      {"{coursA}", f.coursA},
            {"{coursB}", f.coursB},    {"{salleA}", f.salleA},   {"{typeA}", f.typeA},
            {"{tarifA}", f.tarifA},    {"{clientA}", f.clientA}, {"{clientA2}", f.clientA2},
            {"{clientB}", f.clientB},  {"{adminB}", f.adminB},   {"{salleB}", f.salleB},
            {"{coachA}", f.coachA},    {"{adminA}", f.adminA},   {"{super}", f.superAdmin},
            {"{clientAB}", f.clientAB}};
        for (const auto &[key, id] : ids)
            text.replace(QString::fromLatin1(key), QString::number(id));
        return text;
    }

    // Adds one row to matrix_data. The values must follow the order and the exact types of its
    // columns, hence the QByteArray for the method. Path and body are read as UTF-8 because some
    // bodies hold accents.
    static void row(const char *name, const char *who, const char *method, const char *path, const char *body,
                    int status)
    {
        QTest::newRow(name) << QString::fromLatin1(who) << QByteArray(method) << QString::fromUtf8(path)
                            << QString::fromUtf8(body) << status;
    }

private Q_SLOTS:
    // Runs before the other tests. start() seeds the fixture by default, and a skip at this point
    // skips the whole class, so no test runs without a backend.
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // Paths and bodies hold markers that matrix() fills in just before sending. An id of 999999
    // stands for something that does not exist. Rows that expect 201 really write to the shared
    // database.
    void matrix_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");

        // Companies
        row("super lists companies", "super", "GET", "/societes", "", 200);
        row("admin reads own company", "adminA", "GET", "/societes/{A}", "", 200);
        row("admin reads other company", "adminA", "GET", "/societes/{B}", "", 403);
        // The same 403 as for company B just above, so an administrator cannot tell an unknown
        // company from one that is not his. The super-admin, who may see them all, gets the 404.
        row("admin reads company that does not exist", "adminA", "GET", "/societes/999999", "", 403);
        row("super reads company that does not exist", "super", "GET", "/societes/999999", "", 404);
        row("client reads own company", "clientA", "GET", "/societes/{A}", "", 200);
        row("admin creates company", "adminA", "POST", "/societes", "{\"nom\":\"X\"}", 403);
        row("super creates company", "super", "POST", "/societes", "{\"nom\":\"Nouvelle\"}", 201);
        // The name stays "Société A", so this accepted update does not rename the company the
        // other tests use.
        row("admin updates own company", "adminA", "PUT", "/societes/{A}",
            "{\"nom\":\"Société A\",\"tauxdetva\":21,\"codeJournal\":\"VEN\"}", 200);
        row("coach updates company", "coachA", "PUT", "/societes/{A}", "{\"nom\":\"Société A\"}", 403);
        row("admin updates other company", "adminB", "PUT", "/societes/{A}", "{\"nom\":\"Volée\"}", 403);
        row("admin deletes other company", "adminB", "DELETE", "/societes/{A}", "", 403);
        row("admin replaces other company's logo", "adminB", "DELETE", "/societes/{A}/logo", "", 403);
        // The same administrator may update this company two groups of rows above; it is the limit
        // on clients in the body that turns the answer into 403.
        row("admin raises own limits", "adminA", "PUT", "/societes/{A}",
            "{\"nom\":\"Société A\",\"nombremaxclient\":999}", 403);
        row("admin deletes company", "adminA", "DELETE", "/societes/{A}", "", 403);
        row("client uploads logo", "clientA", "DELETE", "/societes/{A}/logo", "", 403);

        // Users
        row("client reads member of his company", "clientA", "GET", "/users/{clientA2}", "", 200);
        // People outside the caller's company answer 404, as if they did not exist, where a
        // company that is not his answers 403.
        row("client reads other company's admin", "clientA", "GET", "/users/{adminB}", "", 404);
        row("admin reads other company's member", "adminA", "GET", "/users/{clientB}", "", 404);
        // This account is really created, in company A. The refused rows below each use an address
        // of their own, so that none of them can fail because the address is already taken.
        row("admin creates member", "adminA", "POST", "/users",
            "{\"nom\":\"Neuf\",\"email\":\"neuf@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
            "\"secret-123\",\"societeId\":{A}}",
            201);
        row("admin creates super-admin", "adminA", "POST", "/users",
            "{\"nom\":\"Neuf\",\"email\":\"neuf2@test.kelumo\",\"typeuser\":\"SuperAdmin\",\"motDePasse\":"
            "\"secret-123\"}",
            403);
        // The company's coach_crud_user flag opens this route; coachFlagsGrantRights switches it
        // on later and expects 201 for a similar body.
        row("coach creates member without right", "coachA", "POST", "/users",
            "{\"nom\":\"Neuf\",\"email\":\"neuf3@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
            "\"secret-123\",\"societeId\":{A}}",
            403);
        row("client creates user", "clientA", "POST", "/users",
            "{\"nom\":\"Neuf\",\"email\":\"neuf4@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
            "\"secret-123\"}",
            403);
        row("client changes another member", "clientA", "PUT", "/users/{clientA2}",
            "{\"nom\":\"X\",\"email\":\"clienta2@test.kelumo\",\"typeuser\":\"Client\"}", 403);
        // The target is the caller's own record, but the body asks for a higher role.
        row("client promotes himself", "clientA", "PUT", "/users/{clientA}",
            "{\"nom\":\"X\",\"email\":\"clienta@test.kelumo\",\"typeuser\":\"Admin\"}", 403);
        row("admin deletes other company's admin", "adminA", "DELETE", "/users/{adminB}", "", 404);
        // The member belongs to the administrator's company and the target company does not. The
        // answer is 404 here, not the 403 he gets when he reads that company.
        row("admin links member to other company", "adminA", "POST", "/users/{clientA2}/societes/{B}", "",
            404);
        row("client reads other's plans", "clientA", "GET", "/users/{clientA2}/plans", "", 404);

        // Rooms and course types
        row("coach creates room without right", "coachA", "POST", "/salles",
            "{\"nom\":\"S\",\"societeId\":{A}}", 403);
        // An administrator's rights stop at his own company: the role would do, but the societeId
        // in the body names the other one.
        row("admin creates room elsewhere", "adminA", "POST", "/salles", "{\"nom\":\"S\",\"societeId\":{B}}",
            403);
        row("client reads room", "clientA", "GET", "/salles/{salleA}", "", 200);
        // A single room of another company is hidden behind 404, while a list filtered on another
        // company, as in the course type row below, is refused with 403.
        row("other client reads room", "clientB", "GET", "/salles/{salleA}", "", 404);
        row("coach creates course type", "coachA", "POST", "/typecours", "{\"nom\":\"T\",\"societeId\":{A}}",
            403);
        row("admin creates course type", "adminA", "POST", "/typecours",
            "{\"nom\":\"Zumba\",\"societeId\":{A}}", 201);
        row("client lists other company's types", "clientA", "GET", "/typecours?societeId={B}", "", 403);

        // Courses and registrations
        row("client creates course", "clientA", "POST", "/cours", "{\"nom\":\"C\",\"societeId\":{A}}", 403);
        // Unlike rooms and course types, courses are open to a coach without any flag being set by
        // these tests.
        row("coach creates course", "coachA", "POST", "/cours",
            "{\"nom\":\"C\",\"societeId\":{A},\"salleId\":{salleA}}", 201);
        row("other admin reads course", "adminB", "GET", "/cours/{coursA}", "", 404);
        row("client cancels course", "clientA", "POST", "/cours/{coursA}/cancel", "", 403);
        row("client validates attendance", "clientA", "POST", "/cours/{coursA}/validate-attendance", "", 403);
        row("client registers someone else", "clientA", "POST", "/courssparticipants",
            "{\"societeId\":{A},\"coursId\":{coursA},\"clientId\":{clientA2},\"status\":\"pending\"}", 403);
        // He registers himself, so this is not the 403 of the row above; it is a 400, because he
        // is not a member of the company named in the body. Selling credits to another company's
        // member below answers the same way.
        row("client registers in other company", "clientB", "POST", "/courssparticipants",
            "{\"societeId\":{A},\"coursId\":{coursA},\"clientId\":{clientB},\"status\":\"pending\"}", 400);

        // Prices, credits, invoices
        row("coach creates price", "coachA", "POST", "/tarifs",
            "{\"nom\":\"P\",\"societeId\":{A},\"typeCoursId\":{typeA},\"prix\":5}", 403);
        row("client lists other company's prices", "clientA", "GET", "/tarifs?societeId={B}", "", 403);
        row("coach sells credits without right", "coachA", "POST", "/decomptes",
            "{\"societeId\":{A},\"clientId\":{clientA},\"typeCoursId\":{typeA},\"quantite\":10,\"montant\":"
            "80}",
            403);
        // Leaves ten credits on clientA's account for the rest of the run. The rows that read his
        // credits and ledger check the status, not the content.
        row("admin sells credits", "adminA", "POST", "/decomptes",
            "{\"societeId\":{A},\"clientId\":{clientA},\"typeCoursId\":{typeA},\"tarifId\":{tarifA},"
            "\"quantite\":10,\"montant\":80}",
            201);
        row("admin sells credits to other company's member", "adminA", "POST", "/decomptes",
            "{\"societeId\":{A},\"clientId\":{clientB},\"typeCoursId\":{typeA},\"quantite\":10}", 400);
        row("client reads other's credits", "clientA", "GET", "/decomptes?societeId={A}&clientId={clientA2}",
            "", 403);
        row("client reads own credits", "clientA", "GET", "/decomptes?societeId={A}&clientId={clientA}", "",
            200);
        row("client reads other's ledger", "clientA", "GET",
            "/decomptes/ledger?societeId={A}&clientId={clientA2}", "", 403);
        row("client reads own ledger", "clientA", "GET", "/decomptes/ledger?societeId={A}&clientId={clientA}",
            "", 200);
        // The client id is his own but the company is not: both have to be right before a ledger
        // is shown.
        row("client reads own ledger in other company", "clientA", "GET",
            "/decomptes/ledger?societeId={B}&clientId={clientA}", "", 403);
        row("coach reads member's ledger", "coachA", "GET",
            "/decomptes/ledger?societeId={A}&clientId={clientA}", "", 200);
        row("other admin reads member's ledger", "adminB", "GET",
            "/decomptes/ledger?societeId={A}&clientId={clientA}", "", 403);
        // Again 403 and not 404, as for any company the administrator does not run.
        row("admin reads ledger of unknown company", "adminA", "GET",
            "/decomptes/ledger?societeId=999999&clientId={clientA}", "", 403);
        row("client asks next invoice number", "clientA", "GET",
            "/invoices/next-number?societeId={A}&jnl=VEN", "", 403);
        row("client makes an invoice", "clientA", "POST", "/invoices/from-decomptes",
            "{\"societeId\":{A},\"clientId\":{clientA},\"decompteIds\":[1]}", 403);
        // Administrators may read the subscription plans, but creating one is left to the
        // super-admin, as the next rows show.
        row("admin lists subscription plans", "adminA", "GET", "/subscription-plans", "", 200);
        row("coach lists subscription plans", "coachA", "GET", "/subscription-plans", "", 403);
        row("admin creates subscription plan", "adminA", "POST", "/subscription-plans", "{\"nom\":\"P\"}",
            403);
        row("super creates subscription plan", "super", "POST", "/subscription-plans",
            "{\"nom\":\"Pro\",\"prixMensuel\":49.5}", 201);

        // Training
        row("client creates exercise", "clientA", "POST", "/exercices", "{\"titre\":\"E\",\"societeId\":{A}}",
            403);
        row("coach creates exercise", "coachA", "POST", "/exercices",
            "{\"titre\":\"Squat\",\"societeId\":{A}}", 201);
        row("other admin lists categories", "adminB", "GET", "/exercice-categories?societeId={A}", "", 403);
        // A client may not create exercises, yet he may create a training plan, provided it is in
        // his own company.
        row("client creates his own plan", "clientA", "POST", "/plans",
            "{\"nom\":\"Mon plan\",\"societeId\":{A}}", 201);
        row("client creates plan elsewhere", "clientA", "POST", "/plans",
            "{\"nom\":\"Mon plan\",\"societeId\":{B}}", 403);
        // The plan does not exist, and the expected answer is 400 rather than 403 or 404.
        row("client assigns plan to other", "clientA", "POST", "/plan-assignments",
            "{\"planId\":999999,\"userId\":{clientA2}}", 400);

        // Activity log
        row("admin reads activity log", "adminA", "GET", "/audit-logs", "", 403);
        row("super reads activity log", "super", "GET", "/audit-logs?page=1&limit=50", "", 200);
    }

    // Sends one row and checks its status. The body goes through raw() because it is already text,
    // and an empty one stays empty instead of becoming a JSON value.
    void matrix()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        const Reply r = srv.raw(method, fill(path), srv.token(who), fill(body).toUtf8());
        // Printed before the comparison, since a failed QCOMPARE leaves the function and the
        // server's reason would be lost.
        if (r.status != status) qWarning() << r.body;
        QCOMPARE(r.status, status);
        // Every refusal must carry a readable message. For 403 the wording must also be one of the
        // known ones, so a new kind of refusal text has to be added to this list.
        if (status >= 400) {
            QVERIFY(!r.message().isEmpty());
            if (status == 403)
                QVERIFY(r.message().startsWith(u"Accès refusé") ||
                        r.message().contains(u"super-administrateur") || r.message().contains(u"coach") ||
                        r.message().contains(u"rôle"));
        }
    }

    // A member sees only what he may know of the people of his company.
    void clientSeesPublicViewOfOthers()
    {
        // Written straight into the database so that both columns hold a value: a missing key in
        // the reply then means that it was held back, not that there was nothing to show.
        srv.db().run(QStringLiteral("UPDATE users SET iban = 'BE00', adresse = 'Rue X' WHERE id = ?"),
                     {srv.fx().clientA2});
        const Reply other =
            srv.get(QStringLiteral("/users/%1").arg(srv.fx().clientA2), srv.token(QStringLiteral("clientA")));
        QCOMPARE(other.status, 200);
        QVERIFY(!other.json.contains("iban"));
        QVERIFY(!other.json.contains("adresse"));
        QVERIFY(!other.json.contains("email"));
        QVERIFY(other.json.contains("nom"));
        // The control: an administrator of the same company reads the same record and does get the
        // IBAN, which shows that the update above took effect.
        const Reply staff =
            srv.get(QStringLiteral("/users/%1").arg(srv.fx().clientA2), srv.token(QStringLiteral("adminA")));
        QCOMPARE(JSTR(staff.json["iban"]), QStringLiteral("BE00"));
    }

    // Lists are cut to the caller's companies, whatever filter he sends.
    void listsStayInsideOwnCompanies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("courses") << QStringLiteral("/cours");
        QTest::newRow("rooms") << QStringLiteral("/salles");
        QTest::newRow("types") << QStringLiteral("/typecours");
        QTest::newRow("prices") << QStringLiteral("/tarifs");
        QTest::newRow("companies") << QStringLiteral("/societes");
        QTest::newRow("users") << QStringLiteral("/users");
    }

    // Reads each list as adminB without any filter. An empty list would pass the loop without
    // checking a thing, so it counts as a failure.
    void listsStayInsideOwnCompanies()
    {
        QFETCH(QString, path);
        const Reply r = srv.get(path, srv.token(QStringLiteral("adminB")));
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.is_array());
        QVERIFY(!r.json.empty());
        for (const Json &item : r.json) {
            // A company is recognised by its own id, and people by theirs, since a person can
            // belong to several companies: clientAB is in both and rightly appears. The other
            // lists carry a societeId. A test that runs earlier and adds someone to company B
            // would have to extend the list of people here.
            if (path == u"/societes")
                QCOMPARE(item["id"].get<qint64>(), srv.fx().societeB);
            else if (path == u"/users")
                QVERIFY(item["id"].get<qint64>() == srv.fx().adminB ||
                        item["id"].get<qint64>() == srv.fx().clientB ||
                        item["id"].get<qint64>() == srv.fx().clientAB);
            else
                QCOMPARE(item["societeId"].get<qint64>(), srv.fx().societeB);
        }
    }

    // The coach permission flags of a company open what they name, and only that.
    void coachFlagsGrantRights()
    {
        // The same token and the same room body serve before and after the flags change, so the
        // flags alone explain the move from 403 to 201. It also means that a changed flag must
        // count from the next request, without a new login.
        const QString coach = srv.token(QStringLiteral("coachA"));
        const QByteArray room = fill(QStringLiteral("{\"nom\":\"Salle coach\",\"societeId\":{A}}")).toUtf8();
        QCOMPARE(srv.raw("POST", QStringLiteral("/salles"), coach, room).status, 403);
        srv.db().run(
            QStringLiteral("UPDATE societes SET coach_crud_salle = 1, coach_crud_user = 1 WHERE id = ?"),
            {srv.fx().societeA});
        QCOMPARE(srv.raw("POST", QStringLiteral("/salles"), coach, room).status, 201);
        const QByteArray member =
            fill(QStringLiteral("{\"nom\":\"M\",\"email\":\"parcoach@test.kelumo\",\"typeuser\":\"Client\","
                                "\"motDePasse\":\"secret-123\",\"societeId\":{A}}"))
                .toUtf8();
        QCOMPARE(srv.raw("POST", QStringLiteral("/users"), coach, member).status, 201);
        // The flag that lets a coach create members does not let him create an administrator.
        const QByteArray admin =
            fill(QStringLiteral("{\"nom\":\"M\",\"email\":\"parcoach2@test.kelumo\",\"typeuser\":\"Admin\","
                                "\"motDePasse\":\"secret-123\",\"societeId\":{A}}"))
                .toUtf8();
        QCOMPARE(srv.raw("POST", QStringLiteral("/users"), coach, admin).status, 403);
        // coach_crud_salle is still 1 at this point: being allowed to manage rooms does not make a
        // room visible once viewing is switched off, and the hidden room answers 404.
        srv.db().run(QStringLiteral("UPDATE societes SET coachcanviewsalle = 0 WHERE id = ?"),
                     {srv.fx().societeA});
        QCOMPARE(srv.get(QStringLiteral("/salles/%1").arg(srv.fx().salleA), coach).status, 404);
        // Clears the three flags, because the company is shared with the tests that follow.
        srv.db().run(QStringLiteral("UPDATE societes SET coach_crud_salle = NULL, coach_crud_user = NULL, "
                                    "coachcanviewsalle = NULL "
                                    "WHERE id = ?"),
                     {srv.fx().societeA});
    }

    // A refused caller gets the same refusal whether what he names exists in the other
    // company or not: nothing in the body is checked before the right to write there.
    void refusalComesBeforeValidation_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("known");   // names something that exists
        QTest::addColumn<QString>("unknown"); // names something that does not
        // The second body names a real person, but a client of company B, who is no coach of
        // company A.
        QTest::newRow("course with a coach") << "adminB" << QByteArray("POST") << "/cours"
                                             << "{\"nom\":\"C\",\"societeId\":{A},\"coachId\":{coachA}}"
                                             << "{\"nom\":\"C\",\"societeId\":{A},\"coachId\":{clientB}}";
        // The caller may change the course as it stands, since it is in his own company. The
        // refusal comes from the company he wants to move it to, so that one has to be checked as
        // well.
        QTest::newRow("course moved to a room elsewhere")
            << "adminA" << QByteArray("PUT") << "/cours/{coursA}"
            << "{\"nom\":\"C\",\"societeId\":{B},\"salleId\":{salleB}}"
            << "{\"nom\":\"C\",\"societeId\":{B},\"salleId\":999999}";
        QTest::newRow("room with a manager")
            << "adminB" << QByteArray("POST") << "/salles"
            << "{\"nom\":\"S\",\"societeId\":{A},\"responsableId\":{coachA}}"
            << "{\"nom\":\"S\",\"societeId\":{A},\"responsableId\":{clientB}}";
        QTest::newRow("price of a course type")
            << "adminB" << QByteArray("POST") << "/tarifs"
            << "{\"nom\":\"P\",\"societeId\":{A},\"typeCoursId\":{typeA},\"prix\":5}"
            << "{\"nom\":\"P\",\"societeId\":{A},\"typeCoursId\":999999,\"prix\":5}";
        // Here the company itself is what exists or not, so A and 999999 must be refused alike.
        QTest::newRow("course type in a company") << "adminB" << QByteArray("POST") << "/typecours"
                                                  << "{\"nom\":\"T\",\"societeId\":{A}}"
                                                  << "{\"nom\":\"T\",\"societeId\":999999}";
        QTest::newRow("credits of a member") << "adminB" << QByteArray("POST") << "/decomptes"
                                             << "{\"societeId\":{A},\"clientId\":{clientA},\"quantite\":1,"
                                                "\"montant\":5,\"typeCoursId\":{typeA}}"
                                             << "{\"societeId\":999999,\"clientId\":{clientA},\"quantite\":1,"
                                                "\"montant\":5,\"typeCoursId\":{typeA}}";
        QTest::newRow("exercise in a room") << "adminB" << QByteArray("POST") << "/exercices"
                                            << "{\"titre\":\"E\",\"societeId\":{A},\"salleId\":{salleA}}"
                                            << "{\"titre\":\"E\",\"societeId\":{A},\"salleId\":999999}";
        // Both bodies use the same address. That works because neither request may create the
        // account; if the first one did, the second would meet a taken address.
        QTest::newRow("member in a company")
            << "adminA" << QByteArray("POST") << "/users"
            << "{\"nom\":\"X\",\"email\":\"sonde@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
               "\"secret-123\",\"societeId\":{B}}"
            << "{\"nom\":\"X\",\"email\":\"sonde@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
               "\"secret-123\",\"societeId\":999999}";
        // The first address belongs to an existing account; the second body has a malformed
        // address and a one-letter password. Any answer other than the plain refusal would tell
        // the caller which addresses are in use.
        QTest::newRow("member with a taken e-mail")
            << "adminA" << QByteArray("POST") << "/users"
            << "{\"nom\":\"X\",\"email\":\"clientb@test.kelumo\",\"typeuser\":\"Client\",\"motDePasse\":"
               "\"secret-123\",\"societeId\":{B}}"
            << "{\"nom\":\"X\",\"email\":\"pas une "
               "adresse\",\"typeuser\":\"Client\",\"motDePasse\":\"x\",\"societeId\":{B}}";
        // clientAB is also a member of adminA's company, so the caller can reach him, yet both
        // attempts to change his address get the same refusal.
        QTest::newRow("shared member's e-mail")
            << "adminA" << QByteArray("PUT") << "/users/{clientAB}"
            << "{\"nom\":\"X\",\"email\":\"clientb@test.kelumo\",\"typeuser\":\"Client\"}"
            << "{\"nom\":\"X\",\"email\":\"pas une adresse\",\"typeuser\":\"Client\"}";
    }

    void refusalComesBeforeValidation()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, known);
        QFETCH(QString, unknown);
        // Each body is held to the same status and the same exact text, which makes the two
        // answers equal to each other. This is stricter than matrix(), which accepts several
        // wordings for a 403.
        for (const QString &body : {known, unknown}) {
            const Reply r = srv.raw(method, fill(path), srv.token(who), fill(body).toUtf8());
            if (r.status != 403) qWarning() << body << r.body;
            QCOMPARE(r.status, 403);
            QCOMPARE(r.message(), QStringLiteral("Accès refusé"));
        }
    }
};

// The in-process server and the network access manager need an application object and its event
// loop, but no window system. The macro creates that object before the test class, and so before
// the srv member.
QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_server_access.moc"

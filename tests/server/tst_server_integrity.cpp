// Writes that decide on what they read: a second server on the same database commits
// its own request between this server's checks and its transaction, and the outcome
// must follow what was committed. Deletions and moves that would lose paid credits are
// refused, and the keys a row is made with stay as they are.
#include "server_test_support.h"

#include "routes/routes.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Most races here follow one pattern: prepare rows, arm betweenChecksAndWrite with the peer's
// request, send this server's own request, then compare both replies and the database. The
// remaining tests need no peer and check refusals that protect credits, plan counts and fixed
// keys. The tests share one database, so they look at rows through the ids they have just created.
class TestServerIntegrity : public QObject
{
    Q_OBJECT

private:
    // Gives the tests their server, its database handle, the fixture ids in `fx` and tokens by
    // fixture name.
    TestServer srv;


    // Runs `step` on the peer just before this server's next transaction begins.
    void betweenChecksAndWrite(PeerServer &peer, std::function<Reply(PeerServer &)> step, Reply &result)
    {
        // The hook keeps references to `peer` and `result`, and the step usually refers to the
        // caller's variables, so these must live until the transaction begins. Arm it after the
        // preparing writes and right before the request under test, or one of those writes would
        // set it off. If no transaction begins, `result` keeps its initial value; the tests check
        // its status, which also proves that the step ran.
        srv.db().beforeNextTransaction([&peer, step = std::move(step), &result] { result = step(peer); });
    }

    // Writes the row directly, past the checks of the route, as already approved and for company
    // A. The course and the client must therefore belong to that company. Returns the new row's
    // id.
    qint64 addRegistration(qint64 cours, qint64 client)
    {
        return srv.db().insert(
            QStringLiteral("INSERT INTO cours_participants (societe_id, cours_id, client_id, "
                           "status) VALUES (?, ?, ?, 'approved') RETURNING id"),
            {srv.fx().societeA, cours, client});
    }

    // Buys 10 credits of the given type for clientA through the API, linked to a course if one is
    // given. Returns the id of the movement, or 0 when the request is refused, which callers catch
    // with QVERIFY.
    qint64 purchase(qint64 type, std::optional<qint64> cours = {})
    {
        Json body = obj({{"societeId", srv.fx().societeA},
                         {"clientId", srv.fx().clientA},
                         {"typeCoursId", type},
                         {"quantite", 10},
                         {"montant", 80.0}});
        if (cours) body["coursId"] = *cours;
        const Reply r = srv.post(QStringLiteral("/decomptes"), srv.token(QStringLiteral("adminA")), body);
        // Callers see just the 0, so the server's reason is logged here.
        if (r.status != 201) qWarning() << r.status << r.body;
        return r.status == 201 ? r.json.at("id").get<qint64>() : 0;
    }

    // A full course body dated today. `nbreCours` is the number of credits that validating the
    // course takes from each participant, and the type has to go with the company.
    Json coursBody(qint64 societeId, qint64 type, qint64 nbreCours)
    {
        return obj({{"nom", "Yoga"},
                    {"societeId", societeId},
                    {"typeCoursId", type},
                    {"nbreCours", nbreCours},
                    {"dateCours", QDate::currentDate().toString(Qt::ISODate).toStdString()},
                    {"heureDebut", "09:00:00"},
                    {"heureFin", "10:00:00"}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // The validation debits the course as it stands when the validation writes, not as
    // it was read while checking access.
    void validationDebitsTheCourseAsCommitted()
    {
        // The peer changes both the type and the number of credits, so the debit written
        // afterwards shows which state of the course was used for either value.
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 cours =
            srv.addCours(srv.fx().societeA, QDate::currentDate().toString(Qt::ISODate), 10, srv.fx().coachA);
        addRegistration(cours, srv.fx().clientA);
        const Reply type = srv.post(QStringLiteral("/typecours"), admin,
                                    obj({{"nom", "Pilates"}, {"societeId", srv.fx().societeA}}));
        QCOMPARE(type.status, 201);
        const qint64 pilates = type.json.at("id").get<qint64>();

        // The same configuration means the same database, so what the peer commits is what this
        // server finds.
        PeerServer peer(srv.server().config());
        Reply edit;
        betweenChecksAndWrite(
            peer,
            [&](PeerServer &p) {
                // Runs after this server has read the course to check access and before its
                // transaction begins. The course then costs 3 credits of the new type.
                return p.call("PUT", QStringLiteral("/cours/%1").arg(cours), admin,
                              coursBody(srv.fx().societeA, pilates, 3));
            },
            edit);
        const Reply r = srv.post(QStringLiteral("/cours/%1/validate-attendance").arg(cours), admin);
        // A 200 here means that the edit was committed in between. The comparisons below would
        // prove nothing without it.
        QCOMPARE(edit.status, 200);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at("createdCount").get<int>(), 1);
        const auto m = srv.db().one(
            QStringLiteral("SELECT typecours_id, quantite FROM decomptes WHERE cours_id = ?"), {cours});
        QVERIFY(m);
        // One participant at 3 credits gives a movement of -3 in the new type. Values kept from
        // the first read would have charged the type and number the course had before the edit.
        QCOMPARE(intOf(*m, "typecours_id"), pilates);
        QCOMPARE(intOf(*m, "quantite"), qint64(-3));
    }

    // The other way round: a course validated by another server meanwhile refuses an edit
    // (the movements keep the type they were made with) and a registration (which would
    // hold a place never charged).
    void writeAfterConcurrentValidationIsRefused_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("course edit") << QStringLiteral("edit");
        QTest::newRow("registration") << QStringLiteral("registration");
    }

    void writeAfterConcurrentValidationIsRefused()
    {
        QFETCH(QString, write);
        // Both rows start from a course that is open when this server checks it and validated when
        // its transaction begins, so the check has to be made again inside the transaction.
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 cours =
            srv.addCours(srv.fx().societeA, QDate::currentDate().toString(Qt::ISODate), 10, srv.fx().coachA);
        addRegistration(cours, srv.fx().clientA);
        PeerServer peer(srv.server().config());
        Reply validation;
        betweenChecksAndWrite(
            peer,
            [&](PeerServer &p) {
                return p.call("POST", QStringLiteral("/cours/%1/validate-attendance").arg(cours), admin);
            },
            validation);
        // Both requests would be accepted on an open course. The registration is for clientA2, who
        // is not on the course yet, so it cannot be refused as a duplicate.
        const Reply r = write == u"edit" ? srv.put(QStringLiteral("/cours/%1").arg(cours), admin,
                                                   coursBody(srv.fx().societeA, srv.fx().typeA, 4))
                                         : srv.post(QStringLiteral("/courssparticipants"), admin,
                                                    obj({{"societeId", srv.fx().societeA},
                                                         {"coursId", cours},
                                                         {"clientId", srv.fx().clientA2},
                                                         {"status", "approved"}}));
        QCOMPARE(validation.status, 200);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Cours verrouillé : les présences sont validées"));
        const auto m =
            srv.db().one(QStringLiteral("SELECT quantite FROM decomptes WHERE cours_id = ?"), {cours});
        QVERIFY(m);
        // The debit stays at the 1 credit the course cost when the peer validated it, not the 4 of
        // the refused edit.
        QCOMPARE(intOf(*m, "quantite"), qint64(-1));
        // The one registration is the one added at the start; the refused one left no row behind.
        QCOMPARE(srv.db().scalarInt(
                     QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE cours_id = ?"), {cours}),
                 qint64(1));
    }

    void courseTypeWithMovementsIsKept_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<int>("status");
        QTest::newRow("purchase") << QStringLiteral("purchase") << 409;
        QTest::newRow("attendance debit") << QStringLiteral("debit") << 409;
        QTest::newRow("no movement") << QString() << 204;
    }

    // Balances are counted per course type: a type that carries credits stays.
    void courseTypeWithMovementsIsKept()
    {
        QFETCH(QString, movement);
        QFETCH(int, status);
        const QString admin = srv.token(QStringLiteral("adminA"));
        // The type is new for each row of the table, so the movements counted below are those this
        // test has made.
        const Reply created = srv.post(QStringLiteral("/typecours"), admin,
                                       obj({{"nom", "Zumba"}, {"societeId", srv.fx().societeA}}));
        QCOMPARE(created.status, 201);
        const qint64 type = created.json.at("id").get<qint64>();
        if (movement == u"purchase") QVERIFY(purchase(type));
        // The order matters: the course takes the new type first and is validated last, because a
        // validated course refuses edits. The debit then falls on the type to be deleted.
        if (movement == u"debit") {
            const qint64 cours = srv.addCours(srv.fx().societeA, QDate::currentDate().toString(Qt::ISODate),
                                              10, srv.fx().coachA);
            QVERIFY(
                srv.put(QStringLiteral("/cours/%1").arg(cours), admin, coursBody(srv.fx().societeA, type, 1))
                    .status == 200);
            addRegistration(cours, srv.fx().clientA);
            QCOMPARE(srv.post(QStringLiteral("/cours/%1/validate-attendance").arg(cours), admin).status, 200);
        }
        // Counted before the deletion and compared after it: a refusal must leave the movements in
        // place, and in the row without movements the number is 0 both times.
        const qint64 before = srv.db().scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE typecours_id = ?"), {type});

        const Reply r = srv.del(QStringLiteral("/typecours/%1").arg(type), admin);
        QCOMPARE(r.status, status);
        if (status == 409) {
            // The refusal tells the user what to do instead, so the whole text is compared. The
            // type must also still be readable afterwards.
            QCOMPARE(r.message(), QStringLiteral("Ce type de cours a des mouvements de crédits (achats ou "
                                                 "présences) : il ne peut pas être supprimé. Renommez-le "
                                                 "plutôt."));
            QCOMPARE(srv.get(QStringLiteral("/typecours/%1").arg(type), admin).status, 200);
        }
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE typecours_id = ?"),
                                    {type}),
                 before);
    }

    void courseMovingCompany_data()
    {
        QTest::addColumn<QString>("holds");
        QTest::addColumn<int>("status");
        // The first two rows hold one obstacle each, so that either is shown to be enough by
        // itself. The third has neither and is allowed to move.
        QTest::newRow("registration") << QStringLiteral("registration") << 409;
        QTest::newRow("credit movement") << QStringLiteral("movement") << 409;
        QTest::newRow("exercise programme only") << QStringLiteral("programme") << 200;
    }

    // Registrations and credits belong to members of the course's company: a course that
    // has some keeps its company; its exercise programme alone follows it.
    void courseMovingCompany()
    {
        QFETCH(QString, holds);
        QFETCH(int, status);
        // The move concerns two companies, so it is made with the "super" token and not with that
        // of one company's admin.
        const QString super = srv.token(QStringLiteral("super"));
        const qint64 cours =
            srv.addCours(srv.fx().societeA, QDate::currentDate().addDays(3).toString(Qt::ISODate), 10);
        if (holds == u"registration") addRegistration(cours, srv.fx().clientA);
        if (holds == u"movement") QVERIFY(purchase(srv.fx().typeA, cours));
        // Each row of the table gets an exercise line, so that the refused moves can be checked
        // for leaving it in place too.
        const Reply line =
            srv.post(QStringLiteral("/courssexercices"), super,
                     obj({{"coursId", cours}, {"societeId", srv.fx().societeA}, {"titre", "Gainage"}}));
        QCOMPARE(line.status, 201);

        // The type changes together with the company, since typeA would not belong to company B.
        const Reply r = srv.put(QStringLiteral("/cours/%1").arg(cours), super,
                                coursBody(srv.fx().societeB, srv.fx().typeB, 1));
        QCOMPARE(r.status, status);
        // The course and its exercise lines must name the same company after the request,
        // whichever way it went. A move that changed one table alone would be caught by one of the
        // two counts below.
        const qint64 expectedCompany = status == 200 ? srv.fx().societeB : srv.fx().societeA;
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT societe_id FROM cours WHERE id = ?"), {cours}),
                 expectedCompany);
        QCOMPARE(srv.db().scalarInt(
                     QStringLiteral("SELECT societe_id FROM cours_exercices WHERE cours_id = ?"), {cours}),
                 expectedCompany);
        if (status == 409) {
            QCOMPARE(r.message(),
                     QStringLiteral("Ce cours a des inscriptions ou des mouvements de crédits : il "
                                    "ne peut pas changer de société. Créez un nouveau cours dans "
                                    "l'autre société."));
        } else {
            // Read with the token of the new company's admin, to whom the programme now has to be
            // visible.
            const Reply programme = srv.get(QStringLiteral("/courssexercices?coursId=%1").arg(cours),
                                            srv.token(QStringLiteral("adminB")));
            QCOMPARE(programme.status, 200);
            QCOMPARE(programme.json.size(), size_t(1));
        }
    }

    void memberQuotaHoldsAcrossServers_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("new plan") << false;
        QTest::newRow("copy of a company plan") << true;
    }

    // A member who bought one plan may make one of his own: two servers creating one
    // each at the same time leave him with one.
    void memberQuotaHoldsAcrossServers()
    {
        QFETCH(bool, duplicate);
        // Each row has its own member, so the plan made in one does not use up the quota in the
        // other.
        const qint64 member = srv.addUser(QStringLiteral("quota%1@test.kelumo").arg(duplicate),
                                          QStringLiteral("Client"), {srv.fx().societeA});
        const QString coach = srv.token(QStringLiteral("coachA"));
        const QString client = srv.login(QStringLiteral("quota%1@test.kelumo").arg(duplicate));
        const Reply plan =
            srv.post(QStringLiteral("/plans"), coach,
                     obj({{"nom", "Vendu"}, {"societeId", srv.fx().societeA}, {"coachId", srv.fx().coachA}}));
        QCOMPARE(plan.status, 201);
        const qint64 sold = plan.json.at("id").get<qint64>();
        // This assignment is what counts as the bought plan and gives the member the right to one
        // plan of his own.
        QCOMPARE(
            srv.post(QStringLiteral("/plan-assignments"), coach, obj({{"planId", sold}, {"userId", member}}))
                .status,
            201);
        // The request is written once and the sender passed in, so both servers get the same one.
        // Both forms have to respect the quota, as copying a plan creates one just as much as
        // posting a new one.
        const auto create = [&](auto &&send) {
            return duplicate ? send("POST", QStringLiteral("/plans/%1/duplicate").arg(sold), Json())
                             : send("POST", QStringLiteral("/plans"),
                                    obj({{"nom", "À moi"}, {"societeId", srv.fx().societeA}}));
        };

        PeerServer peer(srv.server().config());
        Reply first;
        betweenChecksAndWrite(
            peer,
            [&](PeerServer &p) {
                return create([&](const QByteArray &m, const QString &path, const Json &body) {
                    return p.call(m, path, client, body);
                });
            },
            first);
        // When this server checks the quota the member has made no plan yet. The peer then commits
        // one, so the count must be taken again inside the transaction: the limit of 1 is reached
        // and the answer is 403.
        const Reply second = create([&](const QByteArray &m, const QString &path, const Json &body) {
            return srv.request(m, path, client, body);
        });
        QCOMPARE(first.status, 201);
        QCOMPARE(second.status, 403);
        QCOMPARE(second.message(), QStringLiteral("Quota de parcours atteint"));
        // Counts what the member made himself. The plan sold to him has the coach as its maker and
        // a coach set, so it stays out of the count.
        QCOMPARE(srv.db().scalarInt(
                     QStringLiteral("SELECT COUNT(*) FROM plans WHERE created_by = ? AND coach_id IS NULL"),
                     {member}),
                 qint64(1));
    }

    // The number of plans a member bought follows the plans staff assign to him, in the
    // same transaction; his own scheduling buys nothing and no body can set it.
    void boughtPlansFollowAssignments()
    {
        // A fresh member starts with no bought plan, so the numbers below can be compared exactly.
        const qint64 member =
            srv.addUser(QStringLiteral("achats@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        const QString coach = srv.token(QStringLiteral("coachA"));
        const QString admin = srv.token(QStringLiteral("adminA"));
        const QString client = srv.login(QStringLiteral("achats@test.kelumo"));
        const auto newPlan = [&](const char *nom) {
            const Reply r =
                srv.post(QStringLiteral("/plans"), coach,
                         obj({{"nom", nom}, {"societeId", srv.fx().societeA}, {"coachId", srv.fx().coachA}}));
            return r.status == 201 ? r.json.at("id").get<qint64>() : 0;
        };
        // The member assigned to is the same throughout; the token decides whether staff or the
        // member himself places the plan. A refusal gives 0, as in newPlan.
        const auto assign = [&](const QString &token, qint64 plan) {
            const Reply r = srv.post(QStringLiteral("/plan-assignments"), token,
                                     obj({{"planId", plan}, {"userId", member}}));
            return r.status == 201 ? r.json.at("id").get<qint64>() : 0;
        };
        // Reads the number back through the API. The fallback of -1 keeps a missing field from
        // passing for a count of 0.
        const auto bought = [&] {
            return srv.get(QStringLiteral("/users/%1").arg(member), admin).json.value("nombrePlanAchete", -1);
        };
        const qint64 force = newPlan("Force"), souplesse = newPlan("Souplesse");
        QVERIFY(force && souplesse);
        QCOMPARE(bought(), 0);

        // The id is kept because this assignment is removed at the end.
        const qint64 first = assign(coach, force);
        QVERIFY(first);
        QCOMPARE(bought(), 1);
        QVERIFY(assign(coach, force)); // the same plan placed on another day
        // Different plans are counted, not assignments: two placements of the same plan are one
        // purchase.
        QCOMPARE(bought(), 1);
        QVERIFY(assign(admin, souplesse));
        QCOMPARE(bought(), 2);
        QVERIFY(assign(client, force)); // his own scheduling
        QCOMPARE(bought(), 2);

        Reply r = srv.put(QStringLiteral("/users/%1").arg(member), admin,
                          obj({{"nom", "Achats"},
                               {"email", "achats@test.kelumo"},
                               {"typeuser", "Client"},
                               {"nombrePlanAchete", 40}}));
        // The server may refuse the body or ignore the field. Either will do as long as the number
        // stays at 2 and does not become 40.
        QVERIFY2(r.status == 200 || r.status == 400, r.body.constData());
        QCOMPARE(bought(), 2);

        // Deleting a plan takes its assignments with it, so the number goes from 2 to 1.
        QCOMPARE(srv.del(QStringLiteral("/plans/%1").arg(souplesse), admin).status, 204);
        QCOMPARE(bought(), 1);
        QCOMPARE(srv.del(QStringLiteral("/plan-assignments/%1").arg(first), coach).status, 204);
        QCOMPARE(bought(), 1); // the second assignment of the same plan remains
    }
    // The first row leaves the choice of the number to the server; in the second both requests
    // propose the same one.
    void invoiceNumbersStayUnique_data()
    {
        QTest::addColumn<bool>("proposed");
        QTest::newRow("numbers chosen by the server") << false;
        QTest::newRow("the same number proposed twice") << true;
    }

    // Two servers invoicing for one company at the same time never give one number twice:
    // the second takes the next one, or is told that the number it proposes is taken.
    void invoiceNumbersStayUnique()
    {
        QFETCH(bool, proposed);
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Numbers are unique within a journal, so each row of the table uses its own and the two
        // cannot disturb each other.
        const QString jnl = proposed ? QStringLiteral("PRO") : QStringLiteral("AUT");
        const auto invoice = [&](qint64 movement) {
            Json body = obj({{"societeId", srv.fx().societeA},
                             {"clientId", srv.fx().clientA},
                             {"decompteIds", Json::array({movement})},
                             {"jnl", jnl.toStdString()}});
            if (proposed) body["number"] = 7;
            return body;
        };
        // Two movements, one per invoice: with a single one the second request could be refused
        // because the movement is already invoiced, and not because of its number.
        const qint64 first = purchase(srv.fx().typeA), second = purchase(srv.fx().typeA);
        QVERIFY(first && second);
        PeerServer peer(srv.server().config());
        Reply other;
        // The peer's invoice takes the number while this server is between its checks and its
        // transaction.
        betweenChecksAndWrite(
            peer,
            [&](PeerServer &p) {
                return p.call("POST", QStringLiteral("/invoices/from-decomptes"), admin, invoice(first));
            },
            other);
        const Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin, invoice(second));
        QCOMPARE(other.status, 201);
        if (proposed) {
            QCOMPARE(r.status, 409);
            QCOMPARE(r.message(), QStringLiteral("Numéro de facture déjà utilisé dans ce journal"));
            // The refused invoice must leave its movement free, so that it can be invoiced again
            // under another number.
            QCOMPARE(
                srv.db().scalarInt(QStringLiteral("SELECT invoiced FROM decomptes WHERE id = ?"), {second}),
                qint64(0));
        } else {
            QCOMPARE(r.status, 201);
            // The number has to be worked out inside the transaction, after the peer's invoice is
            // visible. One computed earlier would equal the peer's.
            QCOMPARE(r.json.at("number").get<qint64>(), other.json.at("number").get<qint64>() + 1);
        }
    }

    // Keys a row keeps for life: another value is refused with the key named, the
    // stored value may be sent again.
    void fixedKeysKeepTheirValue_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("key");
        QTest::newRow("registration's company") << "courssparticipants"
                                                << "societeId";
        QTest::newRow("registration's course") << "courssparticipants"
                                               << "coursId";
        QTest::newRow("registration's member") << "courssparticipants"
                                               << "clientId";
        QTest::newRow("category's company") << "exercice-categories"
                                            << "societeId";
        QTest::newRow("assignment's member") << "plan-assignments"
                                             << "userId";
    }

    void fixedKeysKeepTheirValue()
    {
        QFETCH(QString, resource);
        QFETCH(QString, key);
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 societe = srv.fx().societeA;
        // Each resource needs its own rows to refer to, and the body holds just what its creation
        // asks for.
        Json body;
        if (resource == u"courssparticipants") {
            const qint64 cours =
                srv.addCours(societe, QDate::currentDate().addDays(7).toString(Qt::ISODate), 10);
            body = obj({{"societeId", societe}, {"coursId", cours}, {"clientId", srv.fx().clientA2}});
        } else if (resource == u"exercice-categories") {
            body = obj({{"societeId", societe}, {"nom", "Souplesse"}});
        } else {
            const Reply plan =
                srv.post(QStringLiteral("/plans"), admin, obj({{"nom", "Gainage"}, {"societeId", societe}}));
            QCOMPARE(plan.status, 201);
            body = obj({{"planId", plan.json.at("id")}, {"userId", srv.fx().clientA2}});
        }
        const Reply made = srv.post(u'/' + resource, admin, body);
        QCOMPARE(made.status, 201);
        const QString path = QStringLiteral("/%1/%2").arg(resource).arg(made.json.at("id").get<qint64>());
        // The value comes from the creation reply, so the second half of the test sends back what
        // the server itself reported.
        const Json stored = made.json.at(key.toStdString());

        Json change = Json::object();
        // The body holds this one key, so the refusal cannot be about another field. Adding 1000
        // makes sure that the value differs from the stored one.
        change[key.toStdString()] = stored.get<qint64>() + 1000;
        Reply r = srv.put(path, admin, change);
        QCOMPARE(r.status, 400);
        // The message names the key as it is written in the body, such as "coursId".
        QCOMPARE(r.message(), QStringLiteral("Champ « %1 » : non modifiable").arg(key));

        // A form that sends the whole record back repeats its keys unchanged, so the stored value
        // has to be accepted.
        change[key.toStdString()] = stored;
        r = srv.put(path, admin, change);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at(key.toStdString()), stored);
    }
};

// As in the HTTP tests, an application object without windows is enough for the servers and their
// connections.
QTEST_GUILESS_MAIN(TestServerIntegrity)
#include "tst_server_integrity.moc"

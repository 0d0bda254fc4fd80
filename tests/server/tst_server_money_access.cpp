// Where money and access rights are decided: one purchase invoiced once whichever
// server invoices it, a purchase priced only by its own company's price of its own
// course type, another company's administrator reaching nothing of the company's
// movements and invoices, and the coach flags that open or close them.
#include "server_test_support.h"

#include "routes/routes.h"

#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// One started server and its database serve the whole class. Qt Test runs initTestCase first,
// which buys and invoices for a member of both companies, then runs a test once per row of its
// _data twin and calls cleanup after each run. Tests add movements and invoices that nothing here
// removes, so they compare counts taken before and after a request instead of fixed totals.
// Requests go through HTTP-like helpers, while the outcome is read back by SQL, so that a refusal
// is judged by its answer and by what was written.
class TestServerMoneyAccess : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    // What company A and company B hold for the member of both, made once.
    qint64 tarifB = 0;
    // Zero means not made yet; initTestCase stops the run if one of them is still zero.
    // uninvoicedA has to stay without an invoice through the whole run, because several tests end
    // by checking that its invoiced column is still 0.
    qint64 movementA = 0, movementB = 0, uninvoicedA = 0;
    qint64 invoiceA = 0, invoiceB = 0;


    // Quantity and amount are fixed, so two bodies differ only by the ids passed in. The amount
    // does not follow the price named: a 99 price is still sent with 80.0.
    Json purchaseBody(qint64 societe, qint64 client, qint64 type, std::optional<qint64> tarif = {})
    {
        Json body = obj({{"societeId", societe},
                         {"clientId", client},
                         {"typeCoursId", type},
                         {"quantite", 10},
                         {"montant", 80.0}});
        // Without a price the key is left out of the body altogether; it is not sent as null.
        if (tarif) body["tarifId"] = *tarif;
        return body;
    }

    // Returns the new movement's id, or 0 after logging the answer. A QVERIFY cannot be used in
    // here, since it returns without a value from a function that must give one, so callers have
    // to check for 0 themselves.
    qint64 buy(const QString &who, qint64 societe, qint64 client, qint64 type,
               std::optional<qint64> tarif = {})
    {
        const Reply r = srv.post(QStringLiteral("/decomptes"), srv.token(who),
                                 purchaseBody(societe, client, type, tarif));
        if (r.status != 201) qWarning() << r.status << r.body;
        return r.status == 201 ? r.json.at("id").get<qint64>() : 0;
    }

    // The route takes a list of movements, so a single one is wrapped: movement 7 is sent as [7].
    static Json invoiceBody(qint64 societe, qint64 client, qint64 movement)
    {
        return obj({{"societeId", societe}, {"clientId", client}, {"decompteIds", Json::array({movement})}});
    }

    // Follows the same contract as buy(): the id of the invoice head on 201, otherwise a logged
    // answer and 0.
    qint64 invoice(const QString &who, qint64 societe, qint64 client, qint64 movement)
    {
        const Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), srv.token(who),
                                 invoiceBody(societe, client, movement));
        if (r.status != 201) qWarning() << r.status << r.body;
        return r.status == 201 ? r.json.at("headId").get<qint64>() : 0;
    }

    // Reads whatever single integer the query selects. Besides COUNT(*), the tests use it to fetch
    // one column of one row, such as invoiced or doc_head_id.
    qint64 count(const QString &sql, const QVariantList &binds = {})
    {
        return srv.db().scalarInt(sql, binds);
    }

    // The ids of a list answer.
    static QList<qint64> ids(const Reply &r)
    {
        QList<qint64> out;
        // An error answer is an object and gives an empty list here, so contains() is false both
        // for a refused list and for one that lacks the id.
        if (r.json.is_array())
            for (const Json &item : r.json)
                out << item.at("id").get<qint64>();
        return out;
    }

    // Writes company A's two flags and leaves B's alone. An empty QVariant puts a flag back to not
    // set, which is a different case from 0.
    void setCoachFlags(const QVariant &view, const QVariant &manage)
    {
        srv.db().run(
            QStringLiteral("UPDATE societes SET coachcanviewtransaction = ?, coach_crud_transaction = ? "
                           "WHERE id = ?"),
            {view, manage, srv.fx().societeA});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A non-empty text is the reason the server could not be started. QSKIP inside
        // initTestCase skips the tests of the class as well, so none of them runs without a
        // server.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        const Fixture &f = srv.fx();
        // This price has two uses: the purchase in B just below, and later the foreign price that
        // a purchase in A has to be refused.
        tarifB = count(QStringLiteral("SELECT id FROM tarifs WHERE societe_id = ?"), {f.societeB});
        QVERIFY(tarifB);
        // The member of both companies bought in each, and was invoiced in each.
        movementA = buy(QStringLiteral("adminA"), f.societeA, f.clientAB, f.typeA, f.tarifA);
        movementB = buy(QStringLiteral("adminB"), f.societeB, f.clientAB, f.typeB, tarifB);
        // A second purchase by the same member in A is kept without an invoice, so the tests have
        // both an invoiced and an open movement to try.
        uninvoicedA = buy(QStringLiteral("adminA"), f.societeA, f.clientAB, f.typeA, f.tarifA);
        // Checked before invoicing, so a failed purchase is reported here and not as a strange
        // refusal of movement 0.
        QVERIFY(movementA && movementB && uninvoicedA);
        invoiceA = invoice(QStringLiteral("adminA"), f.societeA, f.clientAB, movementA);
        invoiceB = invoice(QStringLiteral("adminB"), f.societeB, f.clientAB, movementB);
        QVERIFY(invoiceA && invoiceB);
    }

    // Qt Test calls this after each data row, also when the row failed, so flags set by
    // coachFlagsOpenTheMoney do not reach the next row or test.
    void cleanup() { setCoachFlags({}, {}); }

    void onePurchaseIsInvoicedOnceAcrossServers_data()
    {
        QTest::addColumn<bool>("proposeNumbers");
        // With numbers told apart, only the movement's own guard can refuse the second.
        QTest::newRow("numbers chosen by the servers") << false;
        QTest::newRow("two different numbers proposed") << true;
    }

    // Two servers invoicing the same purchase at the same time: the one that commits
    // first makes the invoice, the other is told the movement is invoiced already.
    void onePurchaseIsInvoicedOnceAcrossServers()
    {
        QFETCH(bool, proposeNumbers);
        const Fixture &f = srv.fx();
        const QString admin = srv.token(QStringLiteral("adminA"));
        // A fresh movement per row: the one from the previous row is invoiced by then and would be
        // refused before any race took place.
        const qint64 movement = buy(QStringLiteral("adminA"), f.societeA, f.clientA, f.typeA, f.tarifA);
        QVERIFY(movement);
        // second is a copy, so the numbers set below make the two requests differ in nothing else.
        Json first = invoiceBody(f.societeA, f.clientA, movement), second = first;
        if (proposeNumbers) {
            first["number"] = 9001;
            second["number"] = 9002;
        }
        // Counted after the purchase and before either invoice, so the difference at the end comes
        // from the two competing requests.
        const qint64 heads = count(QStringLiteral("SELECT COUNT(*) FROM doc_heads"));
        const qint64 lines = count(QStringLiteral("SELECT COUNT(*) FROM doc_dets"));

        // The peer takes this server's configuration and so works on the same database; its
        // invoice shows up in the counts read through srv.
        PeerServer peer(srv.server().config());
        // Declared outside the lambda, which fills it by reference while the request below is
        // being handled.
        Reply other;
        // The peer commits its invoice after this server has checked the request and
        // before it writes.
        srv.db().beforeNextTransaction(
            [&] { other = peer.call("POST", QStringLiteral("/invoices/from-decomptes"), admin, first); });
        // The hook runs inside this call, so when it returns both answers are known: the peer's in
        // other, this server's in r.
        const Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin, second);
        // Checked first, because the refusal below means something only if the peer's invoice
        // really went through.
        QCOMPARE(other.status, 201);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Le mouvement %1 est déjà facturé").arg(movement));
        // Two requests, one document: with 5 heads before there must be 6 now, not 7. The same
        // holds for the lines.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM doc_heads")), heads + 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM doc_dets")), lines + 1);
        // The line of the movement must hang on the peer's head, which shows that the loser
        // neither replaced nor moved it.
        QCOMPARE(count(QStringLiteral("SELECT doc_head_id FROM doc_dets WHERE decompte_id = ?"), {movement}),
                 other.json.at("headId").get<qint64>());
        QCOMPARE(count(QStringLiteral("SELECT invoiced FROM decomptes WHERE id = ?"), {movement}), qint64(1));
    }

    void purchaseTakesItsOwnCompanysPriceOfItsType_data()
    {
        // Holds a keyword, not an id. The test turns it into an id, because the price of another
        // type is created only while its row runs.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("another company's price")
            << "other company" << QStringLiteral("Tarif inconnu dans cette société");
        QTest::newRow("a price that does not exist")
            << "unknown" << QStringLiteral("Tarif inconnu dans cette société");
        QTest::newRow("a price of another course type")
            << "other type" << QStringLiteral("Le tarif ne correspond pas au type de cours");
        // An empty message marks the row that must succeed; the test branches on it.
        QTest::newRow("the company's price of the type") << "own" << QString();
    }

    // The price names the invoice line: a purchase may only name a price of its own
    // company and of the course type it buys.
    void purchaseTakesItsOwnCompanysPriceOfItsType()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        const Fixture &f = srv.fx();
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Starts from the right price, which the "own" row keeps; the other three rows replace it.
        qint64 tarif = f.tarifA;
        if (price == u"other company") tarif = tarifB;
        if (price == u"unknown") tarif = 999999;
        // Both the type and its price are made in company A, so the company matches and the course
        // type is the one thing wrong. The purchase below still asks for typeA.
        if (price == u"other type") {
            const Reply type = srv.post(QStringLiteral("/typecours"), admin,
                                        obj({{"nom", "Pilates"}, {"societeId", f.societeA}}));
            QCOMPARE(type.status, 201);
            const Reply p = srv.post(QStringLiteral("/tarifs"), admin,
                                     obj({{"nom", "Carte Pilates"},
                                          {"societeId", f.societeA},
                                          {"typeCoursId", type.json.at("id").get<qint64>()},
                                          {"prix", 99},
                                          {"nombreCours", 10}}));
            QCOMPARE(p.status, 201);
            tarif = p.json.at("id").get<qint64>();
        }
        // Taken after the preparations, just before the purchase under test.
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM decomptes"));
        const Reply r = srv.post(QStringLiteral("/decomptes"), admin,
                                 purchaseBody(f.societeA, f.clientA2, f.typeA, tarif));
        // A refusal must also leave no movement behind, and the refused rows end here.
        if (!message.isEmpty()) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.message(), message);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM decomptes")), before);
            return;
        }
        QCOMPARE(r.status, 201);
        // The accepted purchase is invoiced to follow its price as far as the invoice line.
        const qint64 head =
            invoice(QStringLiteral("adminA"), f.societeA, f.clientA2, r.json.at("id").get<qint64>());
        QVERIFY(head);
        const Reply inv = srv.get(QStringLiteral("/invoices/%1").arg(head), admin);
        QCOMPARE(inv.status, 200);
        QCOMPARE(JSTR(inv.json["lines"][0]["ARTNAME"]), QStringLiteral("Carte 10 (10 crédits)"));
        // The article id is built from the price id: price 3 gives TARIF-3.
        QCOMPARE(JSTR(inv.json["lines"][0]["ARTID"]), QStringLiteral("TARIF-%1").arg(f.tarifA));
    }

    void anotherCompanysAdminReachesNothing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body"); // {A}, {B}, {member}, {movement} are filled in
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Reading by id answers 404, as for an invoice that does not exist, while the lists below
        // that name company A answer 403.
        QTest::newRow("reads an invoice") << QByteArray("GET") << "/invoices/{invoice}"
                                          << "" << 404 << QStringLiteral("Facture non trouvée");
        QTest::newRow("lists the company's movements") << QByteArray("GET") << "/decomptes?societeId={A}"
                                                       << "" << 403 << QStringLiteral("Accès refusé");
        QTest::newRow("lists the company's invoices") << QByteArray("GET") << "/invoices?societeId={A}"
                                                      << "" << 403 << QStringLiteral("Accès refusé");
        QTest::newRow("asks the next invoice number")
            << QByteArray("GET") << "/invoices/next-number?societeId={A}&jnl=VEN"
            << "" << 404 << QStringLiteral("Société non trouvée");
        QTest::newRow("invoices a movement in the company")
            << QByteArray("POST") << "/invoices/from-decomptes"
            << R"({"societeId":{A},"clientId":{member},"decompteIds":[{movement}]})" << 404
            << QStringLiteral("Société non trouvée");
        // Here B's administrator names his own company, so the right to invoice is not what stops
        // him; the movement has to be refused for belonging elsewhere. The expected message holds
        // a placeholder too.
        QTest::newRow("invoices the movement in his own company")
            << QByteArray("POST") << "/invoices/from-decomptes"
            << R"({"societeId":{B},"clientId":{member},"decompteIds":[{movement}]})" << 400
            << QStringLiteral("Mouvement {movement} inconnu pour ce client dans cette société");
        QTest::newRow("sells credits in the company")
            << QByteArray("POST") << "/decomptes"
            << R"({"societeId":{A},"clientId":{member},"typeCoursId":{typeA},"quantite":1,"montant":5})"
            << 403 << QStringLiteral("Accès refusé");
    }

    // Company B's administrator and company A's money, through a member of both.
    void anotherCompanysAdminReachesNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Fixture &f = srv.fx();
        // Takes its text by value because replace() edits in place. The braces belong to each
        // mark, so {A} does not match inside {typeA}, and the digits put in cannot form a new
        // mark.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("{A}"), QString::number(f.societeA))
                .replace(QStringLiteral("{B}"), QString::number(f.societeB))
                .replace(QStringLiteral("{member}"), QString::number(f.clientAB))
                .replace(QStringLiteral("{movement}"), QString::number(uninvoicedA))
                .replace(QStringLiteral("{invoice}"), QString::number(invoiceA))
                .replace(QStringLiteral("{typeA}"), QString::number(f.typeA));
        };
        const qint64 heads = count(QStringLiteral("SELECT COUNT(*) FROM doc_heads"));
        const qint64 movements = count(QStringLiteral("SELECT COUNT(*) FROM decomptes"));
        // raw() sends the method and text of the row as they stand; the GET rows pass an empty
        // body.
        const Reply r = srv.raw(method, fill(path), srv.token(QStringLiteral("adminB")), fill(body).toUtf8());
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), fill(message));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM doc_heads")), heads);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM decomptes")), movements);
        // Two rows try to invoice this movement, so its own flag is checked besides the number of
        // heads.
        QCOMPARE(count(QStringLiteral("SELECT invoiced FROM decomptes WHERE id = ?"), {uninvoicedA}),
                 qint64(0));
    }

    void moneyListsStayInsideOwnCompanies_data()
    {
        QTest::addColumn<QString>("path");
        // Tells which of B's known records the list must hold: invoiceB when true, movementB when
        // false.
        QTest::addColumn<bool>("invoices");
        QTest::newRow("invoices") << QStringLiteral("/invoices") << true;
        QTest::newRow("invoices of the shared member")
            << QStringLiteral("/invoices?clientId={member}") << true;
        QTest::newRow("movements") << QStringLiteral("/decomptes") << false;
        QTest::newRow("movements of the shared member")
            << QStringLiteral("/decomptes?clientId={member}") << false;
    }

    // Whatever the filter, B's administrator lists B's invoices and movements only,
    // the shared member's included.
    void moneyListsStayInsideOwnCompanies()
    {
        QFETCH(QString, path);
        QFETCH(bool, invoices);
        const Fixture &f = srv.fx();
        // replace() changes the row's local copy of the path; paths without the mark go out
        // unchanged.
        const Reply r = srv.get(path.replace(QStringLiteral("{member}"), QString::number(f.clientAB)),
                                srv.token(QStringLiteral("adminB")));
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.is_array());
        // Comes before the loop, which would pass without checking anything on an empty list.
        QVERIFY(ids(r).contains(invoices ? invoiceB : movementB));
        for (const Json &item : r.json)
            QCOMPARE(item.at("societeId").get<qint64>(), f.societeB);
    }

    void coachFlagsOpenTheMoney_data()
    {
        QTest::addColumn<QVariant>("view");   // coachcanviewtransaction; null: not set
        QTest::addColumn<QVariant>("manage"); // coach_crud_transaction
        QTest::addColumn<bool>("sees");
        QTest::addColumn<bool>("sells");
        // The two flags have opposite defaults: viewing counts as on when not set, selling as off.
        QTest::newRow("flags not set") << QVariant() << QVariant() << true << false;
        QTest::newRow("viewing switched off") << QVariant(0) << QVariant() << false << false;
        QTest::newRow("viewing on, selling off") << QVariant(1) << QVariant(0) << true << false;
        QTest::newRow("selling on") << QVariant(1) << QVariant(1) << true << true;
        // The flags are independent, so a coach may sell credits without being able to list them.
        QTest::newRow("selling on, viewing off") << QVariant(0) << QVariant(1) << false << true;
    }

    // A's coach sees A's movements and invoices unless viewing is switched off, and
    // sells and invoices credits only when selling is switched on.
    void coachFlagsOpenTheMoney()
    {
        QFETCH(QVariant, view);
        QFETCH(QVariant, manage);
        QFETCH(bool, sees);
        QFETCH(bool, sells);
        const Fixture &f = srv.fx();
        setCoachFlags(view, manage);
        const QString coach = srv.token(QStringLiteral("coachA"));

        Reply r = srv.get(QStringLiteral("/decomptes?societeId=%1").arg(f.societeA), coach);
        // The same closed view shows in three ways: 403 when the company is named, a missing id
        // when the list has no filter, and 404 for one invoice.
        QCOMPARE(r.status, sees ? 200 : 403);
        if (sees) QVERIFY(ids(r).contains(uninvoicedA));
        QCOMPARE(ids(srv.get(QStringLiteral("/decomptes"), coach)).contains(uninvoicedA), sees);
        QCOMPARE(ids(srv.get(QStringLiteral("/invoices"), coach)).contains(invoiceA), sees);
        QCOMPARE(srv.get(QStringLiteral("/invoices/%1").arg(invoiceA), coach).status, sees ? 200 : 404);
        // Never the other company's.
        QVERIFY(!ids(srv.get(QStringLiteral("/decomptes"), coach)).contains(movementB));
        QVERIFY(!ids(srv.get(QStringLiteral("/invoices"), coach)).contains(invoiceB));

        // Counted in each row, because the rows where selling is on add a movement of their own.
        const qint64 movements = count(QStringLiteral("SELECT COUNT(*) FROM decomptes"));
        r = srv.post(QStringLiteral("/decomptes"), coach,
                     purchaseBody(f.societeA, f.clientA, f.typeA, f.tarifA));
        QCOMPARE(r.status, sells ? 201 : 403);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM decomptes")), movements + (sells ? 1 : 0));
        // The next number goes with selling, not with viewing: with viewing 0 and selling 1 the
        // lists are closed and this still answers 200.
        QCOMPARE(srv.get(QStringLiteral("/invoices/next-number?societeId=%1").arg(f.societeA), coach).status,
                 sells ? 200 : 403);
        // A refused sale has no id to invoice, so the shared open movement is tried instead. It
        // belongs to another client than the one named, yet 403 is expected: the coach's right is
        // judged first.
        const qint64 movement = sells ? r.json.at("id").get<qint64>() : uninvoicedA;
        r = srv.post(QStringLiteral("/invoices/from-decomptes"), coach,
                     invoiceBody(f.societeA, f.clientA, movement));
        QCOMPARE(r.status, sells ? 201 : 403);
        // An invoice made by a coach must record him as its issuer and mark him as a coach.
        if (sells) {
            const auto head = srv.db().one(
                QStringLiteral("SELECT issuer_user_id, issuer_is_coach FROM doc_heads WHERE id = ?"),
                {r.json.at("headId").get<qint64>()});
            QVERIFY(head);
            QCOMPARE(intOf(*head, "issuer_user_id"), f.coachA);
            QCOMPARE(intOf(*head, "issuer_is_coach"), qint64(1));
        }
        // Holds in each row, with or without the right to sell, and keeps the movement usable for
        // the rows that follow.
        QCOMPARE(count(QStringLiteral("SELECT invoiced FROM decomptes WHERE id = ?"), {uninvoicedA}),
                 qint64(0));
    }
};

// Builds a main() around a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerMoneyAccess)
#include "tst_server_money_access.moc"

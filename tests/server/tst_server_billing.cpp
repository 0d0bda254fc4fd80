// Prices, credit purchases, invoices made from them, and the platform's subscription plans.
#include "server_test_support.h"

#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Checks over HTTP how credits are priced, bought, used and invoiced, and how subscription plans
// are kept. The slots share one server and one database, so rows pile up from slot to slot; a slot
// therefore creates its own client, or compares counts before and after, or uses its own journal
// for invoice numbers. Purchases go through the API by way of purchase(), while consumptions and
// other starting states are written straight to the database. Purchases are movements with a
// positive quantity and consumptions have a negative one, so a balance is their sum.
class TestServerBilling : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Buys credits for a client as the administrator, with the fixture's price and course type.
    // Returns the id of the new movement, or 0 after logging the answer if the server refused, so
    // a caller can test the result as a boolean.
    qint64 purchase(qint64 client, int quantite, double montant)
    {
        const Reply r = srv.post(QStringLiteral("/decomptes"), srv.token(QStringLiteral("adminA")),
                                 obj({{"societeId", srv.fx().societeA},
                                      {"clientId", client},
                                      {"typeCoursId", srv.fx().typeA},
                                      {"tarifId", srv.fx().tarifA},
                                      {"quantite", quantite},
                                      {"montant", montant}}));
        if (r.status != 201) qWarning() << r.body;
        return r.status == 201 ? r.json["id"].get<qint64>() : 0;
    }

    // A table name cannot be a bound parameter, so it is put into the SQL text as it is. Pass a
    // fixed name from the code, never outside input.
    qint64 count(const char *table)
    {
        return srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server has to be up before any slot or _data slot reads the fixture ids.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void pricesCarryTheirCourseType()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        Reply r = srv.post(QStringLiteral("/tarifs"), admin,
                           obj({{"nom", "Carte 5"},
                                {"societeId", srv.fx().societeA},
                                {"typeCoursId", srv.fx().typeA},
                                {"prix", 42.5}}));
        QCOMPARE(r.status, 201);
        // The request gave no number of courses, so this is the default of one.
        QCOMPARE(r.json["nombreCours"].get<int>(), 1);
        QCOMPARE(r.json["prix"].get<double>(), 42.5);
        QCOMPARE(JSTR(r.json["TypeCours"]["nom"]), QStringLiteral("Yoga"));
        const qint64 id = r.json["id"].get<qint64>();
        // The refusal must name the field. Zero is allowed by the wording of the message, so -1 is
        // the nearest whole number that fails.
        r = srv.post(QStringLiteral("/tarifs"), admin,
                     obj({{"nom", "Négatif"},
                          {"societeId", srv.fx().societeA},
                          {"typeCoursId", srv.fx().typeA},
                          {"prix", -1}}));
        QCOMPARE(r.status, 400);
        QCOMPARE(JSTR(r.json["error"]), QStringLiteral("Champ « prix » : le prix doit être positif ou nul"));
        // Course type B does not belong to this company, so an update must check the type as
        // strictly as a creation does.
        r = srv.put(QStringLiteral("/tarifs/%1").arg(id), admin,
                    obj({{"nom", "Carte 5"},
                         {"societeId", srv.fx().societeA},
                         {"typeCoursId", srv.fx().typeB},
                         {"prix", 40}}));
        QCOMPARE(r.status, 400);
        // The first deletion succeeds and the second, of the same id, finds nothing. The order
        // matters, and the price is gone for the slots that follow.
        QCOMPARE(srv.del(QStringLiteral("/tarifs/%1").arg(id), admin).status, 204);
        QCOMPARE(srv.del(QStringLiteral("/tarifs/%1").arg(id), admin).message(),
                 QStringLiteral("Tarif non trouvé"));
    }

    void purchasesAndBalance()
    {
        const qint64 client =
            srv.addUser(QStringLiteral("solde@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        QVERIFY(purchase(client, 10, 80.0));
        // One used credit is written directly to the database with a date in the past, so it sorts
        // before the purchase just made.
        srv.db().run(
            QStringLiteral(
                "INSERT INTO decomptes (societe_id, client_id, typecours_id, quantite, date_heure) VALUES "
                "(?, ?, ?, -1, '2025-03-05T09:30:00')"),
            {srv.fx().societeA, client, srv.fx().typeA});
        // The client signs in and reads his own movements, so this also covers a member's right to
        // see his balance.
        const Reply r =
            srv.get(QStringLiteral("/decomptes?societeId=%1&clientId=%2").arg(srv.fx().societeA).arg(client),
                    srv.login(QStringLiteral("solde@test.kelumo")));
        QCOMPARE(r.status, 200);
        int balance = 0;
        for (const Json &d : r.json)
            balance += d.at("quantite").get<int>();
        // Ten credits bought and one used: 10 + (-1) = 9.
        QCOMPARE(balance, 9);
        QCOMPARE(r.json.size(), size_t(2));
        const Json &bought = r.json.at(1); // listed by date: the older consumption first
        QCOMPARE(bought.at("invoiced").get<bool>(), false);
        QCOMPARE(bought.at("montant").get<double>(), 80.0);
        // For a consumption the amount is left out of the answer altogether, not sent as null.
        QVERIFY(!r.json.at(0).contains("montant"));
    }

    // Each row replaces one field of a purchase that is otherwise valid. The value is JSON text,
    // so a row can choose the type as well: -5 is a number, while "80" with its quotes is a
    // string.
    void badPurchases_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero credits")
            << "quantite"
            << "0" << QStringLiteral("Champ « quantite » : nombre de crédits achetés entre 1 et 100000");
        QTest::newRow("price of other type") << "typeCoursId" << QString::number(srv.fx().typeB)
                                             << QStringLiteral("Type de cours inconnu dans cette société");
        QTest::newRow("negative amount")
            << "montant"
            << "-5" << QStringLiteral("Champ « montant » : montant positif attendu");
        QTest::newRow("amount as text") << "montant"
                                        << "\"80\"" << QStringLiteral("Champ « montant » : nombre attendu");
    }

    void badPurchases()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Json body = obj({{"societeId", srv.fx().societeA},
                         {"clientId", srv.fx().clientA},
                         {"typeCoursId", srv.fx().typeA},
                         {"quantite", 10},
                         {"montant", 80.0}});
        // Parsing the text gives the field its intended JSON type. Storing the QString's text
        // directly would turn 0 and -5 into strings and test a different error.
        body[key.toStdString()] = Json::parse(value.toStdString());
        const qint64 before = count("decomptes");
        const Reply r = srv.post(QStringLiteral("/decomptes"), srv.token(QStringLiteral("adminA")), body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), message);
        // A refused purchase must not leave a movement behind. Comparing with the earlier count
        // works whatever other slots have added.
        QCOMPARE(count("decomptes"), before);
    }

    void invoiceFromPurchases()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 client =
            srv.addUser(QStringLiteral("facture@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        // The address is set in the database before invoicing because the invoice is expected to
        // carry the client's town, checked below as THIRCITY.
        srv.db().run(QStringLiteral("UPDATE users SET adresse = 'Rue Haute 1', code_postal = '1000', "
                                    "localite = 'Bruxelles' WHERE id = ?"),
                     {client});
        const qint64 d1 = purchase(client, 10, 80.0);
        const qint64 d2 = purchase(client, 20, 160.0);
        // Asking for the next number must not use it up: the invoice created next has to receive
        // this same number.
        Reply r = srv.get(QStringLiteral("/invoices/next-number?societeId=%1&jnl=VEN").arg(srv.fx().societeA),
                          admin);
        QCOMPARE(r.status, 200);
        const qint64 expected = r.json["number"].get<qint64>();

        // No journal, number or VAT rate is sent. The checks below show the defaults: journal VEN,
        // the next free number and 21 percent.
        r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin,
                     obj({{"societeId", srv.fx().societeA},
                          {"clientId", client},
                          {"decompteIds", Json::array({d1, d2})}}));
        QCOMPARE(r.status, 201);
        const qint64 head = r.json["headId"].get<qint64>();
        QCOMPARE(r.json["number"].get<qint64>(), expected);

        r = srv.get(QStringLiteral("/invoices/%1").arg(head), admin);
        QCOMPARE(r.status, 200);
        const Json &inv = r.json;
        QCOMPARE(JSTR(inv["JNL"]), QStringLiteral("VEN"));
        QCOMPARE(inv["NUMBER"].get<qint64>(), expected);
        QCOMPARE(JSTR(inv["THIRDNAME"]), QStringLiteral("Test facture"));
        QCOMPARE(JSTR(inv["THIRCITY"]), QStringLiteral("Bruxelles"));
        // Amounts paid include VAT, so the total to pay is simply 80 + 160 = 240.
        QCOMPARE(inv["TOPAY"].get<double>(), 240.0);
        QCOMPARE(inv["VATPC1"].get<double>(), 21.0);
        QCOMPARE(inv["VAYPC2"].get<double>(), 0.0);
        // Each line is rounded to cents before adding: 80 / 1.21 = 66.115..., so 66.12, and 160 /
        // 1.21 = 132.231..., so 132.23. Together they make 198.35.
        QCOMPARE(inv["BASE1"].get<double>(), 198.35); // 66.12 + 132.23
        // The VAT is what remains of the total, 240 - 198.35 = 41.65, so base and VAT add up to
        // the amount to pay with no cent lost.
        QCOMPARE(inv["VATAMT1"].get<double>(), 41.65);
        QCOMPARE(JSTR(inv["facturantType"]), QStringLiteral("societe"));
        QCOMPARE(inv["lines"].size(), size_t(2));
        QCOMPARE(inv["lines"][0]["AMTVATINC"].get<double>(), 80.0);
        QCOMPARE(inv["lines"][0]["AMOUNT"].get<double>(), 66.12);
        QCOMPARE(inv["lines"][1]["QTY"].get<int>(), 2); // two cards of ten
        QCOMPARE(JSTR(inv["lines"][0]["ARTNAME"]), QStringLiteral("Carte 10 (10 crédits)"));

        // Invoicing marks both purchases, which is what stops them from being invoiced a second
        // time.
        r = srv.get(QStringLiteral("/decomptes?clientId=%1").arg(client), admin);
        for (const Json &d : r.json)
            QCOMPARE(d["invoiced"].get<bool>(), true);
        r = srv.get(QStringLiteral("/invoices/next-number?societeId=%1&jnl=VEN").arg(srv.fx().societeA),
                    admin);
        QCOMPARE(r.json["number"].get<qint64>(), expected + 1);

        // The member reads his own invoice; another member does not see it.
        QCOMPARE(srv.get(QStringLiteral("/invoices/%1").arg(head),
                         srv.login(QStringLiteral("facture@test.kelumo")))
                     .status,
                 200);
        // The answer is 404 and not 403, so another member does not even learn that the invoice
        // exists.
        QCOMPARE(
            srv.get(QStringLiteral("/invoices/%1").arg(head), srv.token(QStringLiteral("clientA"))).status,
            404);
        // Two purchases went into one invoice, so the client's list must hold a single entry.
        r = srv.get(QStringLiteral("/invoices?limit=200&clientId=%1").arg(client), admin);
        QCOMPARE(r.json.size(), size_t(1));
    }

    // The ledger joins each movement to the course it paid for and to the invoice
    // its purchase went into, in the order of the movement list.
    void ledgerTracesCreditsToCoursesAndInvoices()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 client =
            srv.addUser(QStringLiteral("ledger@test.kelumo"), QStringLiteral("Client"), {srv.fx().societeA});
        // Two purchases are made and just the first is invoiced, so the ledger has to show one
        // with an invoice and one without.
        const qint64 bought = purchase(client, 10, 80.0);
        const qint64 later = purchase(client, 20, 160.0);
        const qint64 cours =
            srv.addCours(srv.fx().societeA, QStringLiteral("2030-03-05"), 10, srv.fx().coachA);
        // The room and name are set afterwards so that the ledger has values to join and return
        // for the course.
        srv.db().run(QStringLiteral("UPDATE cours SET salle_id = ?, nom = 'Yoga du matin' WHERE id = ?"),
                     {srv.fx().salleA, cours});
        // The far-off date places this consumption after both purchases, which are dated when they
        // are made, so it must come third.
        const qint64 used = srv.db().insert(
            QStringLiteral("INSERT INTO decomptes (societe_id, client_id, typecours_id, cours_id, quantite, "
                           "date_heure) VALUES (?, ?, ?, ?, -1, '2099-01-01T09:00:00') RETURNING id"),
            {srv.fx().societeA, client, srv.fx().typeA, cours});
        // Journal LED and number 41 are given explicitly, which keeps this invoice out of the VEN
        // numbering that another slot checks.
        Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin,
                           obj({{"societeId", srv.fx().societeA},
                                {"clientId", client},
                                {"decompteIds", Json::array({bought})},
                                {"jnl", "LED"},
                                {"number", 41}}));
        QCOMPARE(r.status, 201);
        const qint64 head = r.json["headId"].get<qint64>();

        const QString path =
            QStringLiteral("/decomptes/ledger?societeId=%1&clientId=%2").arg(srv.fx().societeA).arg(client);
        // The administrator and the member must get the same ledger, so the same checks run for
        // both.
        for (const QString &who : {admin, srv.login(QStringLiteral("ledger@test.kelumo"))}) {
            r = srv.get(path, who);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.json.size(), size_t(3));
            const Json &first = r.json.at(0);
            QCOMPARE(first["id"].get<qint64>(), bought);
            QCOMPARE(first["invoiced"].get<bool>(), true);
            QCOMPARE(first["invoice"]["id"].get<qint64>(), head);
            QCOMPARE(first["invoice"]["number"].get<int>(), 41);
            QCOMPARE(JSTR(first["invoice"]["jnl"]), QStringLiteral("LED"));
            // A purchase has no course. The key must be present with a null value, since reading a
            // missing key from a const Json is not allowed.
            QVERIFY(first["cours"].is_null());
            const Json &second = r.json.at(1);
            QCOMPARE(second["id"].get<qint64>(), later);
            QVERIFY(second["invoice"].is_null());
            const Json &third = r.json.at(2);
            QCOMPARE(third["id"].get<qint64>(), used);
            QCOMPARE(third["quantite"].get<int>(), -1);
            QCOMPARE(third["cours"]["id"].get<qint64>(), cours);
            QCOMPARE(JSTR(third["cours"]["nom"]), QStringLiteral("Yoga du matin"));
            QCOMPARE(JSTR(third["cours"]["dateCours"]), QStringLiteral("2030-03-05"));
            QCOMPARE(JSTR(third["cours"]["heureDebut"]), QStringLiteral("09:00:00"));
            QCOMPARE(JSTR(third["cours"]["salleNom"]), QStringLiteral("Salle A"));
            QVERIFY(third["invoice"].is_null());
        }
        // The same movements, in the same order, as the movement list gives them.
        const Reply list = srv.get(
            QStringLiteral("/decomptes?societeId=%1&clientId=%2").arg(srv.fx().societeA).arg(client), admin);
        // After the loop, r holds the member's ledger, and it is compared with the list as the
        // administrator sees it. The sizes are checked first so that the index below stays in
        // range for both.
        QCOMPARE(list.json.size(), r.json.size());
        for (size_t i = 0; i < list.json.size(); ++i)
            QCOMPARE(list.json.at(i)["id"].get<qint64>(), r.json.at(i)["id"].get<qint64>());
        // The ledger is for one client: without clientId the request is refused.
        QCOMPARE(
            srv.get(QStringLiteral("/decomptes/ledger?societeId=%1").arg(srv.fx().societeA), admin).status,
            400);
    }

    // A refused invoice leaves no header, no line and no movement marked.
    void refusedInvoicesWriteNothing_data()
    {
        // The 409 rows clash with something already stored, an invoiced purchase or a number in
        // use. The 400 rows are requests that are wrong in themselves.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("status");
        QTest::newRow("already invoiced") << "invoiced" << 409;
        QTest::newRow("number taken") << "number" << 409;
        QTest::newRow("consumption movement") << "negative" << 400;
        QTest::newRow("other member's movement") << "other" << 400;
        QTest::newRow("empty list") << "empty" << 400;
        QTest::newRow("duplicate id") << "duplicate" << 400;
    }

    void refusedInvoicesWriteNothing()
    {
        QFETCH(QString, problem);
        QFETCH(int, status);
        const QString admin = srv.token(QStringLiteral("adminA"));
        // A good purchase is put in the list for all rows but the empty one. If the server handled
        // ids one by one without undoing them, this purchase would be left marked as invoiced.
        const qint64 fresh = purchase(srv.fx().clientA, 10, 80.0);
        Json ids = Json::array({fresh});
        Json body = obj({{"societeId", srv.fx().societeA}, {"clientId", srv.fx().clientA}});
        if (problem == u"invoiced") {
            // This purchase is invoiced first, and that must succeed. It is then listed next to
            // the fresh one, and the whole request has to fail.
            const qint64 used = purchase(srv.fx().clientA, 5, 40.0);
            QCOMPARE(srv.post(QStringLiteral("/invoices/from-decomptes"), admin,
                              obj({{"societeId", srv.fx().societeA},
                                   {"clientId", srv.fx().clientA},
                                   {"decompteIds", Json::array({used})}}))
                         .status,
                     201);
            ids.push_back(used);
        } else if (problem == u"number") {
            // The number is taken by writing a header directly in journal VEN, the one used when
            // the request names none. The date is just filler.
            srv.db().run(QStringLiteral("INSERT INTO doc_heads (societe_id, client_id, jnl, number, date) "
                                        "VALUES (?, ?, 'VEN', 7777, 'x')"),
                         {srv.fx().societeA, srv.fx().clientA});
            body["number"] = 7777;
        } else if (problem == u"negative") {
            ids.push_back(srv.db().insert(
                QStringLiteral(
                    "INSERT INTO decomptes (societe_id, client_id, typecours_id, quantite, date_heure) "
                    "VALUES (?, ?, ?, -1, 'x') RETURNING id"),
                {srv.fx().societeA, srv.fx().clientA, srv.fx().typeA}));
        } else if (problem == u"other") {
            // This purchase is valid but belongs to another client than the one named in the body.
            ids.push_back(purchase(srv.fx().clientA2, 10, 80.0));
        } else if (problem == u"empty") {
            ids = Json::array();
        } else if (problem == u"duplicate") {
            // Counting the same purchase twice would double its amount on the invoice, so a
            // repeated id is an error and is not silently dropped.
            ids.push_back(fresh);
        }
        body["decompteIds"] = ids;
        // These counts must be taken after the setup above, which may itself add an invoice, a
        // header or movements. Taken earlier, they would differ even when the refusal writes
        // nothing.
        const qint64 heads = count("doc_heads"), lines = count("doc_dets");
        const qint64 invoiced =
            srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE invoiced = 1"));
        const Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin, body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(count("doc_heads"), heads);
        QCOMPARE(count("doc_dets"), lines);
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE invoiced = 1")),
                 invoiced);
    }

    void proposedNumberMovesTheCounter()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const qint64 d = purchase(srv.fx().clientA, 10, 80.0);
        // The journal is one that no other slot here uses, so the number 500 is free and the
        // counter can be checked on its own.
        Reply r = srv.post(QStringLiteral("/invoices/from-decomptes"), admin,
                           obj({{"societeId", srv.fx().societeA},
                                {"clientId", srv.fx().clientA},
                                {"decompteIds", Json::array({d})},
                                {"jnl", "CAI"},
                                {"number", 500},
                                {"vatpcDefault", 6}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json["number"].get<int>(), 500);
        // The id is read from the old answer before r receives the new one, so reusing r in the
        // same statement works.
        r = srv.get(QStringLiteral("/invoices/%1").arg(r.json["headId"].get<qint64>()), admin);
        QCOMPARE(r.json["VATPC1"].get<double>(), 6.0);
        // With 6 percent VAT included, 80 / 1.06 = 75.471..., rounded to 75.47.
        QCOMPARE(r.json["BASE1"].get<double>(), 75.47);
        r = srv.get(QStringLiteral("/invoices/next-number?societeId=%1&jnl=CAI").arg(srv.fx().societeA),
                    admin);
        // The counter continues from the number the request chose: 500 is taken, so 501 comes
        // next.
        QCOMPARE(r.json["number"].get<int>(), 501);
    }

    void subscriptionPlans()
    {
        const QString super = srv.token(QStringLiteral("super"));
        Reply r = srv.post(QStringLiteral("/subscription-plans"), super,
                           obj({{"nom", "Pro"},
                                {"maxCoachs", 3},
                                {"prixMensuel", 19.9},
                                {"description", "Pour les clubs"}}));
        QCOMPARE(r.status, 201);
        // A plan is active unless the request says otherwise.
        QCOMPARE(r.json["actif"].get<bool>(), true);
        const qint64 id = r.json["id"].get<qint64>();
        r = srv.put(QStringLiteral("/subscription-plans/%1").arg(id), super,
                    obj({{"nom", "Pro+"}, {"actif", false}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["actif"].get<bool>(), false);
        // An update replaces the whole plan. The request left maxCoachs out, so the earlier limit
        // of 3 is cleared and its key disappears from the answer.
        QVERIFY(!r.json.contains("maxCoachs"));
        // A company administrator may read the plans, and the one made here is still listed
        // although it is now inactive. The count of one relies on no other plan being in the
        // database.
        QCOMPARE(
            srv.get(QStringLiteral("/subscription-plans"), srv.token(QStringLiteral("adminA"))).json.size(),
            size_t(1));
        // A negative limit is refused, and the plan stays in place for the deletion below.
        QCOMPARE(srv.put(QStringLiteral("/subscription-plans/%1").arg(id), super,
                         obj({{"nom", "X"}, {"maxSalles", -1}}))
                     .status,
                 400);
        QCOMPARE(srv.del(QStringLiteral("/subscription-plans/%1").arg(id), super).status, 204);
        QCOMPARE(srv.del(QStringLiteral("/subscription-plans/%1").arg(id), super).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestServerBilling)
#include "tst_server_billing.moc"

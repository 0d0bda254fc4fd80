/*
 * Checks how loosely subscription plans are read and how the plan service maps statuses to results
 * or error texts. The reading rows turn a body into a plan and show its id followed by the JSON it
 * would send. The operation rows queue one answer, pick a service call by name, then compare the
 * recorded request and the outcome. Failures are turned into text starting with !, so success and
 * error rows share one comparison.
 */
#include "record_cases.h"
#include "services/subscription_plans_service.h"

class TestSubscriptionPlansService : public QObject
{
    Q_OBJECT
private slots:
    // A plan as read, shown by its id and what it writes back.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // The id is shown in front because the written JSON leaves it out; without it a wrongly
        // read id would go unnoticed.
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":4,"nom":"Pro","description":"Tout","maxClients":200,"maxExerciseUsers":50,"maxCoachs":5,"maxSalles":3,"actif":false,"prixMensuel":29.9})")
            << R"(4 {"nom":"Pro","description":"Tout","maxClients":200,"maxExerciseUsers":50,"maxCoachs":5,"maxSalles":3,"actif":false,"prixMensuel":29.9})";
        // Numbers may come as text or decimals: "4" gives 4, 2.9 is cut to 2, and "19,90" with a
        // comma gives 19.9. A missing actif counts as true.
        QTest::newRow("loose numbers")
            << QByteArray(
                   R"({"id":"4","nom":"Pro","maxCoachs":3.0,"maxSalles":"3","maxClients":2.9,"prixMensuel":"19,90"})")
            << R"(4 {"nom":"Pro","maxClients":2,"maxCoachs":3,"maxSalles":3,"actif":true,"prixMensuel":19.9})";
        // A limit that cannot be read is dropped instead of failing the plan. That covers words,
        // booleans, arrays and 1e20, which does not fit an int. The missing id reads as 0.
        QTest::newRow("unreadable numbers give nothing")
            << QByteArray(
                   R"({"nom":"Pro","maxClients":"beaucoup","maxCoachs":true,"maxSalles":1e20,"maxExerciseUsers":[1],"prixMensuel":"gratuit"})")
            << R"(0 {"nom":"Pro","actif":true})";
        // NaN needs its own case because number parsers commonly accept that word, and JSON has no
        // way to write the value back.
        QTest::newRow("NaN price text gives nothing")
            << QByteArray(R"({"nom":"Pro","prixMensuel":"NaN"})") << R"(0 {"nom":"Pro","actif":true})";
        QTest::newRow("actif null") << QByteArray(R"({"nom":"Pro","actif":null})")
                                    << R"(0 {"nom":"Pro","actif":true})";
        // Null and absent mean active, but a value that is present must be a real boolean: 1 and
        // "true" both give false.
        QTest::newRow("actif 1 is not true")
            << QByteArray(R"({"nom":"Pro","actif":1})") << R"(0 {"nom":"Pro","actif":false})";
        QTest::newRow("actif as text")
            << QByteArray(R"({"nom":"Pro","actif":"true"})") << R"(0 {"nom":"Pro","actif":false})";
        // The name is the one field here whose absence fails the reading.
        QTest::newRow("no name") << QByteArray(R"({"id":4})") << "!« nom » manque";
        QTest::newRow("description not text")
            << QByteArray(R"({"nom":"Pro","description":5})") << "!« description »";
    }
    void reading()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Parsing, reading and writing back all run inside the lambda, so a throw from any of them
        // becomes the text that is compared.
        const QString got = cases::readText([&] {
            const auto p = SubscriptionPlanDto::fromJson(json::parse(input));
            return QString::number(p.id) + u' ' + json::dump(p.toJson());
        });
        COMPARE_OUTCOME(got, expected);
    }

    void operations_data()
    {
        const QByteArray plan = R"({"id":4,"nom":"Pro","actif":true})";
        // Holds what the plan built in operations() writes: actif is true by default, and the
        // unset description and limits are left out.
        const QString sent = R"({"nom":"Pro","actif":true,"prixMensuel":19.9})";
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list") << "list" << 200 << ("[" + plan + "]") << "GET /subscription-plans"
                              << "4";
        // Errors from this service append the raw body after the status, as the later refusals do
        // too.
        QTest::newRow("list refused")
            << "list" << 503 << QByteArray("maintenance") << "GET /subscription-plans"
            << "!Exception: Erreur 503: maintenance";
        // Creation accepts 201 and 200. The 202 row shows that other success codes are refused,
        // even with a valid plan in the body.
        QTest::newRow("create 201") << "create" << 201 << plan << "POST /subscription-plans " + sent << "4";
        QTest::newRow("create 200") << "create" << 200 << plan << "POST /subscription-plans " + sent << "4";
        QTest::newRow("create 202")
            << "create" << 202 << plan << "POST /subscription-plans " + sent
            << R"(!Exception: Création échouée (202): {"id":4,"nom":"Pro","actif":true})";
        QTest::newRow("create refused") << "create" << 400 << QByteArray(R"({"message":"nom pris"})")
                                        << "POST /subscription-plans " + sent
                                        << R"(!Exception: Création échouée (400): {"message":"nom pris"})";
        QTest::newRow("update") << "update" << 200 << plan << "PUT /subscription-plans/4 " + sent << "4";
        // With an empty body the text still ends in a colon and a space, so the trailing space in
        // the expected value is intended.
        QTest::newRow("update unknown")
            << "update" << 404 << QByteArray() << "PUT /subscription-plans/4 " + sent
            << "!Exception: Mise à jour échouée (404): ";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /subscription-plans/4"
                                << "ok";
        QTest::newRow("remove refused")
            << "remove" << 409 << QByteArray("utilisé par 3 sociétés") << "DELETE /subscription-plans/4"
            << "!Exception: Suppression échouée (409): utilisé par 3 sociétés";
    }
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, request);
        QFETCH(QString, expected);
        TestEnv env;
        env.server->enqueue(FakeResponse::json(status, body));
        SubscriptionPlanDto plan;
        plan.id = 4; // the path names it; the body never does
        plan.nom = "Pro";
        plan.prixMensuel = 19.9;
        // Success is shown by the id alone, read from the server's answer; the field details are
        // covered by the reading rows.
        const auto id = [](const SubscriptionPlanDto &p) { return QString::number(p.id); };
        SubscriptionPlansService service;
        // An op matching no branch leaves this empty and sends nothing, so a misspelt row cannot
        // pass by accident.
        QString got;
        if (op == "list")
            got = cases::outcome(service.list(), [&](const auto &l) { return cases::each(l, id); });
        else if (op == "create")
            got = cases::outcome(service.create(plan), id);
        else if (op == "update")
            got = cases::outcome(service.update(4, plan), id);
        else if (op == "remove")
            got = cases::outcome(service.remove(4));
        // The request is checked first: if the wrong call was sent, that is reported before any
        // difference in its result.
        QCOMPARE(cases::onlyRequest(env), request);
        COMPARE_OUTCOME(got, expected);
    }
};

// The application object has to exist before the tests run, as the network calls need its event
// loop; no GUI is started.
QTEST_GUILESS_MAIN(TestSubscriptionPlansService)
#include "tst_subscription_plans_service.moc"

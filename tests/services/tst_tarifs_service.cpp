/*
 * Checks how prices are read from JSON and how the price service builds its requests and reports
 * answers. Reading rows show the JSON a price writes back, followed by its course type label,
 * which comes from a nested object that is not itself written. Operation rows carry a call name
 * with an optional number, such as "update 7", which operations() splits to choose the call and
 * its argument. Each row compares the request sent as well as the resulting ids or error text.
 */
#include "record_cases.h"
#include "services/tarifs_service.h"

class TestTarifsService : public QObject
{
    Q_OBJECT
private slots:
    // What a price reads as, shown by what it writes back and its course type label.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // The nested course type serves only the label: Yoga appears after the JSON, but TypeCours
        // is not written back.
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":3,"nom":"Pack 10","societeId":2,"typeCoursId":5,"prix":80,"nombreCours":10,"TypeCours":{"id":5,"nom":"Yoga"}})")
            << R"({"id":3,"nom":"Pack 10","societeId":2,"typeCoursId":5,"prix":80.0,"nombreCours":10} Yoga)";
        // Text holding a whole number is accepted for the company, the type and the price, even
        // with a leading space. A missing name becomes empty, a missing nombreCours becomes 1, and
        // the label falls back to id:5 when no type name was sent.
        QTest::newRow("numbers sent as text")
            << QByteArray(R"({"societeId":"12","typeCoursId":" 5","prix":"15"})")
            << R"({"nom":"","societeId":12,"typeCoursId":5,"prix":15.0,"nombreCours":1} id:5)";
        QTest::newRow("decimal price text")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":"12.5","nombreCours":"4"})")
            << R"({"nom":"","societeId":1,"typeCoursId":2,"prix":12.5,"nombreCours":4} id:2)";
        // Null counts as absent, so the default of 1 applies, whereas an unreadable word further
        // down is an error.
        QTest::newRow("nombreCours null")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":1,"nombreCours":null})")
            << R"({"nom":"","societeId":1,"typeCoursId":2,"prix":1.0,"nombreCours":1} id:2)";
        QTest::newRow("type under TypeCour")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":1,"TypeCour":{"nom":"Pilates"}})")
            << R"({"nom":"","societeId":1,"typeCoursId":2,"prix":1.0,"nombreCours":1} Pilates)";
        // Candidates that cannot give a name are passed over: TypeCours has a number as its nom,
        // and typeCours is text instead of an object. The label therefore comes from typecour,
        // giving Boxe.
        QTest::newRow("first usable spelling wins")
            << QByteArray(
                   R"({"societeId":1,"typeCoursId":2,"prix":1,"TypeCours":{"nom":7},"typeCours":"Yoga","typecour":{"nom":"Boxe"}})")
            << R"({"nom":"","societeId":1,"typeCoursId":2,"prix":1.0,"nombreCours":1} Boxe)";
        // The price has no default, so null fails here although it is harmless for nombreCours.
        QTest::newRow("prix null") << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":null})")
                                   << "!« prix » manque";
        // Only a point is accepted as the decimal mark, so "12,5" fails while "12.5" in an earlier
        // row reads as 12.5.
        QTest::newRow("prix with comma") << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":"12,5"})")
                                         << "!« prix » devrait être un nombre";
        QTest::newRow("prix NaN text")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":"NaN"})") << "!« prix »";
        QTest::newRow("prix boolean")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":true})") << "!« prix »";
        QTest::newRow("societeId decimal")
            << QByteArray(R"({"societeId":3.5,"typeCoursId":2,"prix":1})") << "!« societeId »";
        // Being whole is not enough: 3.0 is refused just like 3.5, although the text "12" is
        // accepted.
        QTest::newRow("societeId 3.0")
            << QByteArray(R"({"societeId":3.0,"typeCoursId":2,"prix":1})") << "!« societeId »";
        QTest::newRow("typeCoursId missing")
            << QByteArray(R"({"societeId":1,"prix":1})") << "!« typeCoursId »";
        QTest::newRow("nombreCours words")
            << QByteArray(R"({"societeId":1,"typeCoursId":2,"prix":1,"nombreCours":"dix"})")
            << "!« nombreCours »";
        // The price's own id must be a JSON number, a stricter rule than for societeId and
        // typeCoursId.
        QTest::newRow("id as text") << QByteArray(R"({"id":"3","societeId":1,"typeCoursId":2,"prix":1})")
                                    << "!« id »";
        QTest::newRow("nom not text")
            << QByteArray(R"({"nom":5,"societeId":1,"typeCoursId":2,"prix":1})") << "!« nom »";
    }
    void reading()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // The lambda lets a reading failure come back as text, so both kinds of row end in the
        // same comparison.
        const QString got = cases::readText([&] {
            const TarifDto t = TarifDto::fromJson(json::parse(input));
            return json::dump(t.toJson()) + u' ' + t.typeCoursLabel();
        });
        COMPARE_OUTCOME(got, expected);
    }

    void operations_data()
    {
        const QByteArray tarif =
            R"({"id":7,"nom":"Pack","societeId":2,"typeCoursId":5,"prix":80,"nombreCours":10})";
        // Has no id, even for updates, where the path alone names the price. The whole price is
        // written as 80.0 although the server's body has 80.
        const QString sent = R"({"nom":"Pack","societeId":2,"typeCoursId":5,"prix":80.0,"nombreCours":10})";
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list all") << "list" << 200 << ("[" + tarif + "]") << "GET /tarifs"
                                  << "7";
        QTest::newRow("list of a company") << "list 3" << 200 << QByteArray("[]") << "GET /tarifs?societeId=3"
                                           << "";
        QTest::newRow("list refused") << "list" << 500 << QByteArray("oops") << "GET /tarifs"
                                      << "!Exception: Erreur 500";
        // One bad entry fails the whole list. The reading error is wrapped in a text about an
        // invalid server answer, which sets it apart from a bad status.
        QTest::newRow("list with a bad price")
            << "list" << 200 << QByteArray(R"([{"societeId":1,"typeCoursId":2,"prix":null}])")
            << "GET /tarifs"
            << "!Réponse invalide du serveur : « prix » manque";
        QTest::newRow("create") << "create" << 201 << tarif << "POST /tarifs " + sent << "7";
        // This service takes the server's words from "error"; the next row shows that "message" is
        // ignored and the status text used.
        QTest::newRow("create refused with error")
            << "create" << 409 << QByteArray(R"({"error":"Tarif déjà défini"})") << "POST /tarifs " + sent
            << "!Exception: Tarif déjà défini";
        QTest::newRow("create refused with message only")
            << "create" << 400 << QByteArray(R"({"message":"non"})") << "POST /tarifs " + sent
            << "!Exception: Création échouée (400)";
        QTest::newRow("create refused, empty body")
            << "create" << 500 << QByteArray() << "POST /tarifs " + sent
            << "!Exception: Création échouée (500)";
        // A gateway page in HTML is not parsed as an answer; the status text stands in for it.
        QTest::newRow("create refused, html")
            << "create" << 502 << QByteArray("<html>Bad gateway</html>") << "POST /tarifs " + sent
            << "!Exception: Création échouée (502)";
        // Creation succeeds on 201 only, so a 200 is refused even though its body is a valid
        // price. Removal is just as strict about 204.
        QTest::newRow("create answered 200")
            << "create" << 200 << tarif << "POST /tarifs " + sent << "!Exception: Création échouée (200)";
        QTest::newRow("update") << "update 7" << 200 << tarif << "PUT /tarifs/7 " + sent << "7";
        QTest::newRow("update unknown")
            << "update 7" << 404 << QByteArray() << "PUT /tarifs/7 " + sent << "!Exception: Tarif non trouvé";
        QTest::newRow("update refused") << "update 7" << 403 << QByteArray() << "PUT /tarifs/7 " + sent
                                        << "!Exception: Mise à jour échouée (403)";
        QTest::newRow("remove") << "remove 7" << 204 << QByteArray() << "DELETE /tarifs/7"
                                << "ok";
        QTest::newRow("remove unknown") << "remove 7" << 404 << QByteArray() << "DELETE /tarifs/7"
                                        << "!Exception: Tarif non trouvé";
        QTest::newRow("remove answered 200") << "remove 7" << 200 << QByteArray() << "DELETE /tarifs/7"
                                             << "!Exception: Suppression échouée (200)";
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
        TarifDto tarif;
        tarif.nom = "Pack";
        tarif.societeId = 2;
        tarif.typeCoursId = 5;
        tarif.prix = 80;
        tarif.nombreCours = 10;
        tarif.typeCoursNom = "Yoga"; // display only, never sent
        // The id goes through the text helper because a price can lack one, as the reading rows
        // without an id show.
        const auto id = [](const TarifDto &t) { return cases::text(t.id); };
        const QStringList words = op.split(u' ');
        // "list 3" gives 3, which becomes ?societeId=3, and plain "list" gives no value, so no
        // filter is sent. A word that is not a number would read as 0.
        const std::optional<int> arg = words.size() > 1 ? std::optional<int>(words[1].toInt()) : std::nullopt;
        TarifsService service;
        QString got;
        if (words[0] == "list")
            got = cases::outcome(service.list(arg), [&](const auto &l) { return cases::each(l, id); });
        else if (words[0] == "create")
            got = cases::outcome(service.create(tarif), id);
        else if (words[0] == "update")
            got = cases::outcome(service.update(*arg, tarif), id);
        else if (words[0] == "remove")
            got = cases::outcome(service.remove(*arg));
        // Comparing the request also proves that the course name set above stays out of the body.
        QCOMPARE(cases::onlyRequest(env), request);
        COMPARE_OUTCOME(got, expected);
    }
};

// Starts the tests with a core application only, since nothing here draws a window.
QTEST_GUILESS_MAIN(TestTarifsService)
#include "tst_tarifs_service.moc"

/*
 * Checks how movements of a member's course credit are read, how the list query is built, and how
 * a purchase is sent and its refusal reported. Reading rows go through show, which flattens a
 * record to one line of text. The service tests first queue an answer on the fake server, then run
 * the call, then compare the request it received or the outcome. Failures are compared as text
 * starting with "!".
 */
#include "record_cases.h"
#include "services/decomptes_service.h"

namespace {
// Puts the checked fields in one line so that a row can state them as plain text. An optional
// field without a value shows as "-", which keeps it apart from a real zero.
QString show(const DecompteDto &d)
{
    using cases::text;
    // The format has no seconds and no zone, so a zone conversion shows up solely as a shifted
    // hour.
    const QString date =
        d.dateHeure ? d.dateHeure->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
    // The order of the arg calls matters. The first fills %1 to %3 in one pass, the number then
    // takes the lowest marker left, %4, and the last call fills %5 to %8.
    return QStringLiteral("id=%1 type=%2 cours=%3 q=%4 date=%5 tarif=%6 montant=%7 %8")
        .arg(text(d.id), text(d.typeCoursId), text(d.coursId))
        .arg(d.quantite)
        .arg(date, text(d.tarifId), text(d.montant), d.invoiced ? "facturé" : "libre");
}
} // namespace

class TestDecomptesService : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("purchase")
            << QByteArray(
                   R"({"id":1,"societeId":2,"clientId":9,"typeCoursId":5,"quantite":10,"dateHeure":"2025-03-05T09:30:00","tarifId":4,"montant":80,"invoiced":true})")
            << "id=1 type=5 cours=- q=10 date=2025-03-05 09:30 tarif=4 montant=80 facturé";
        // The fraction is cut off towards zero, so -1.7 becomes -1 and not -2.
        QTest::newRow("attendance, decimal quantity")
            << QByteArray(R"({"societeId":2,"clientId":9,"coursId":8,"quantite":-1.7})")
            << "id=- type=- cours=8 q=-1 date=- tarif=- montant=- libre";
        // 09:30 at +02:00 is 07:30 in UTC. A time without a zone, as in the first row, keeps its
        // hour as written.
        QTest::newRow("zone shown in UTC")
            << QByteArray(
                   R"({"societeId":2,"clientId":9,"quantite":1,"dateHeure":"2025-03-05T09:30:00+02:00"})")
            << "id=- type=- cours=- q=1 date=2025-03-05 07:30 tarif=- montant=- libre";
        // Unreadable text leaves the date unset, but a number in its place makes the whole record
        // fail, as a later row shows.
        QTest::newRow("date not a date")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"dateHeure":"hier"})")
            << "id=- type=- cours=- q=1 date=- tarif=- montant=- libre";
        // An amount may arrive as a number or as text with a decimal point. With a decimal comma,
        // as in the next row, it stays unset and raises no error.
        QTest::newRow("montant as text")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"montant":"45.5"})")
            << "id=- type=- cours=- q=1 date=- tarif=- montant=45.5 libre";
        QTest::newRow("montant unreadable")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"montant":"45,5"})")
            << "id=- type=- cours=- q=1 date=- tarif=- montant=- libre";
        // The number 1 is not taken for true; the movement stays uninvoiced and no error is
        // raised.
        QTest::newRow("invoiced not a boolean")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"invoiced":1})")
            << "id=- type=- cours=- q=1 date=- tarif=- montant=- libre";
        QTest::newRow("date not text")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"dateHeure":20250305})")
            << "!« dateHeure » devrait être un texte";
        QTest::newRow("no clientId") << QByteArray(R"({"societeId":2,"quantite":1})")
                                     << "!« clientId » manque";
        QTest::newRow("societeId as text")
            << QByteArray(R"({"societeId":"2","clientId":9,"quantite":1})") << "!« societeId »";
        QTest::newRow("quantite as text")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":"1"})") << "!« quantite »";
        QTest::newRow("typeCoursId decimal")
            << QByteArray(R"({"societeId":2,"clientId":9,"quantite":1,"typeCoursId":5.5})")
            << "!« typeCoursId »";
    }
    void reading()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Parsing and reading both happen inside the lambda, so an exception from either reaches
        // readText and can be compared as text.
        COMPARE_OUTCOME(cases::readText([&] { return show(DecompteDto::fromJson(json::parse(input))); }),
                        expected);
    }

    void listing_data()
    {
        QTest::addColumn<int>("clientId"); // 0: none
        QTest::addColumn<int>("societeId");
        QTest::addColumn<QString>("target");
        // The company comes first in the URL although list takes the member first. The rows pin
        // this order because the whole target is compared.
        QTest::newRow("both, company first") << 9 << 3 << "/decomptes?societeId=3&clientId=9";
        QTest::newRow("member only") << 9 << 0 << "/decomptes?clientId=9";
        QTest::newRow("company only") << 0 << 3 << "/decomptes?societeId=3";
        QTest::newRow("none") << 0 << 0 << "/decomptes";
    }
    void listing()
    {
        QFETCH(int, clientId);
        QFETCH(int, societeId);
        QFETCH(QString, target);
        TestEnv env;
        env.server->enqueue(
            FakeResponse::json(200, R"([{"id":1,"societeId":3,"clientId":9,"quantite":10}])"));
        // An int column cannot hold "no value", so 0 stands for it: opt(0) gives nullopt and
        // opt(9) gives 9.
        const auto opt = [](int v) { return v ? std::optional<int>(v) : std::nullopt; };
        const auto list = run(DecomptesService().list(opt(clientId), opt(societeId)));
        QCOMPARE(cases::onlyRequest(env), "GET " + target);
        QCOMPARE(list.size(), size_t(1));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list 500") << 500 << QByteArray("boom") << "!Exception: Erreur 500";
        QTest::newRow("not a list") << 200 << QByteArray(R"({"items":[]})") << "!devrait être une liste";
        // The first movement is valid and the second lacks clientId. The call fails as a whole
        // instead of returning the one good entry.
        QTest::newRow("one bad movement fails the list")
            << 200
            << QByteArray(R"([{"societeId":1,"clientId":2,"quantite":1},{"societeId":1,"quantite":1}])")
            << "!« clientId » manque";
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestEnv env;
        env.server->enqueue(FakeResponse::json(status, body));
        // The rows here expect failures, so the text made from a successful list is left empty and
        // cannot match them.
        COMPARE_OUTCOME(cases::outcome(DecomptesService().list(9, 3), [](const auto &) { return QString(); }),
                        expected);
    }

    void purchase_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("recorded") << 201 << QByteArray(R"({"id":4})") << "ok";
        QTest::newRow("refused, empty body") << 400 << QByteArray() << "!Exception: Échec achat (400)";
        // A non-empty body is appended to the message as it came, after a colon. With an empty
        // body the message ends at the status code.
        QTest::newRow("refused with a body")
            << 409 << QByteArray("plus de place") << "!Exception: Échec achat (409): plus de place";
        QTest::newRow("200 is not 201") << 200 << QByteArray() << "!Exception: Échec achat (200)";
    }
    void purchase()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestEnv env;
        env.server->enqueue(FakeResponse::json(status, body));
        // The values are positional: company 3, member 9, course type 5, price 4, quantity 20,
        // amount 160. Reordering the struct's members would silently shift them, which the body
        // below would reveal.
        const QString got = cases::outcome(DecomptesService().purchase({3, 9, 5, 4, 20, 160}));
        // The request is checked for refused purchases too. The amount is a floating-point value
        // and is therefore written as 160.0.
        QCOMPARE(
            cases::onlyRequest(env),
            R"(POST /decomptes {"societeId":3,"clientId":9,"typeCoursId":5,"tarifId":4,"quantite":20,"montant":160.0})");
        COMPARE_OUTCOME(got, expected);
    }

    void purchaseWithoutPriceLeavesItOut()
    {
        // An unset tarifId is left out of the body altogether, not sent as null.
        DecomptePurchase line{3, 9, 5, std::nullopt, 2, 151};
        QCOMPARE(json::dump(line.toJson()),
                 R"({"societeId":3,"clientId":9,"typeCoursId":5,"quantite":2,"montant":151.0})");
    }
};

// The class has Q_OBJECT and lives in a source file, so its moc output must be included at the
// end, after the class definition.
QTEST_GUILESS_MAIN(TestDecomptesService)
#include "tst_decomptes_service.moc"

/*
 * Checks how rooms are read from JSON, and how SallesService turns calls into HTTP requests and
 * answers into results or errors. The reading rows pass a body through SalleDto and compare the
 * JSON it writes back. The operation rows go through perform, which maps an op name to one service
 * call with fixed arguments (room 3, company 4) and flattens the result to text. Expected texts
 * starting with ! stand for failures, the others for successful results.
 */
#include "service_table.h"
#include "services/salles_service.h"

namespace {
// RoomBack is initialised from this constant, so Room must stay defined first: within one source
// file such objects are built in order of definition.
const QByteArray Room = R"({"id":3,"nom":"Studio A","societeId":4})";
const QString RoomBack = QString::fromUtf8(Room);

// Only three fields are set, and the expected request body holds just those three: the id and the
// unset optional fields are left out, not sent as null.
SalleDto newRoom()
{
    SalleDto s;
    s.nom = QStringLiteral("Dojo");
    s.societeId = 4;
    s.capacite = 20;
    return s;
}

// Both parameters are taken by value so that the coroutine frame owns its copies; a reference to a
// caller's temporary could dangle once a co_await suspends. Failures are not caught here, so they
// travel through the task to whoever awaits it.
QCoro::Task<QString> perform(QString op, SallesService salles)
{
    if (op == "list") co_return idsOf(co_await salles.list());
    if (op == "list company") co_return idsOf(co_await salles.list(4));
    if (op == "listBySociete") co_return idsOf(co_await salles.listBySociete(4));
    if (op == "getById") co_return jsonText(co_await salles.getById(3));
    if (op == "create") co_return jsonText(co_await salles.create(newRoom()));
    if (op == "update") co_return jsonText(co_await salles.update(3, newRoom()));
    if (op == "remove") {
        co_await salles.remove(3);
        co_return QStringLiteral("done");
    }
    // Stops a row whose op name matches no branch. Without it the coroutine would run off its end
    // with no value, which is undefined behaviour for a task that returns one.
    throw std::logic_error("unknown operation");
}
} // namespace

class TestSallesService : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        QTest::newRow("name and company only")
            << QByteArray(R"({"societeId":4,"nom":"A"})") << QStringLiteral(R"({"nom":"A","societeId":4})");
        // The input keys come in reverse, so the row also proves that the written order is fixed
        // by the DTO and not by the body. Whole-valued decimals are accepted for the foreign keys
        // (3.0 gives 3, 8.0 gives 8), and a capacity of 25.5 loses its fraction to give 25.
        QTest::newRow("every field in order, company 3.0 reads 3")
            << QByteArray("{\"fontcolor\":\"#000000\",\"backcolor\":\"#FFCC00\",\"pays\":\"BE\",\"localite\":"
                          "\"Namur\","
                          "\"codePostal\":\"5000\",\"adresse\":\"Rue 2\",\"responsableId\":8.0,"
                          "\"ouvertureDimanche\":\"fermé\",\"ouvertureSamedi\":\"09:00-12:00\","
                          "\"ouvertureVendredi\":\"v\","
                          "\"ouvertureJeudi\":\"j\",\"ouvertureMercredi\":\"me\",\"ouvertureMardi\":\"ma\","
                          "\"ouvertureLundi\":\"08:00-18:00\",\"capacite\":25.5,\"societeId\":3.0,\"nom\":"
                          "\"A\",\"id\":3}")
            << QStringLiteral(
                   "{\"id\":3,\"nom\":\"A\",\"societeId\":3,\"capacite\":25,\"ouvertureLundi\":\"08:00-18:"
                   "00\","
                   "\"ouvertureMardi\":\"ma\",\"ouvertureMercredi\":\"me\",\"ouvertureJeudi\":\"j\","
                   "\"ouvertureVendredi\":\"v\",\"ouvertureSamedi\":\"09:00-12:00\",\"ouvertureDimanche\":"
                   "\"fermé\","
                   "\"responsableId\":8,\"adresse\":\"Rue 2\",\"codePostal\":\"5000\",\"localite\":\"Namur\","
                   "\"pays\":\"BE\",\"backcolor\":\"#FFCC00\",\"fontcolor\":\"#000000\"}");
        // The room's own id is held to a stricter rule than societeId: 3.0 fails merely for being
        // written as a decimal.
        QTest::newRow("id 3.0 is refused") << QByteArray(R"({"id":3.0,"nom":"A","societeId":4})")
                                           << "!~« id » devrait être un entier, trouvé un décimal";
        QTest::newRow("no company") << QByteArray(R"({"nom":"A"})") << "!~« societeId » manque";
        // Text is not converted to a number, even when it holds clean digits such as "20".
        QTest::newRow("capacity as text")
            << QByteArray(R"({"nom":"A","societeId":4,"capacite":"20"})") << "!~« capacite »";
        QTest::newRow("colour as number")
            << QByteArray(R"({"nom":"A","societeId":4,"backcolor":16777215})") << "!~« backcolor »";
        QTest::newRow("opening hours as object")
            << QByteArray(R"({"nom":"A","societeId":4,"ouvertureLundi":{"de":"8"}})")
            << "!~« ouvertureLundi »";
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        verifyOutcome(readBack<SalleDto>(body), expected);
    }

    void operations_data()
    {
        operationColumns();
        // Create and update share this body because perform sends newRoom() for both; the id 3 of
        // an update appears only in the path.
        const QString sent = QStringLiteral(R"({"nom":"Dojo","societeId":4,"capacite":20})");

        // QtTest checks each value against its column's type. Bodies are therefore wrapped in
        // QByteArray, while bare literals become QString.
        QTest::newRow("list") << "list" << 200 << QByteArray("[" + Room + "]") << "GET /salles"
                              << "[3]";
        QTest::newRow("list of a company")
            << "list company" << 200 << QByteArray("[]") << "GET /salles?societeId=4"
            << "[]";
        QTest::newRow("list by company path")
            << "listBySociete" << 200 << QByteArray("[]") << "GET /salles/societe/4"
            << "[]";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /salles"
                                  << "!Exception: Erreur 500";
        // A 404 on this path is reported like any other bad status and is not read as a company
        // without rooms.
        QTest::newRow("list by company 404 is an error")
            << "listBySociete" << 404 << QByteArray() << "GET /salles/societe/4"
            << "!Exception: Erreur 404";
        QTest::newRow("get, no wrapper") << "getById" << 200 << Room << "GET /salles/3" << RoomBack;
        QTest::newRow("get 404") << "getById" << 404 << QByteArray() << "GET /salles/3"
                                 << "!Exception: Salle non trouvée";
        QTest::newRow("get 503") << "getById" << 503 << QByteArray() << "GET /salles/3"
                                 << "!Exception: Erreur 503";
        QTest::newRow("create") << "create" << 201 << Room << "POST /salles " + sent << RoomBack;
        // A refusal carrying a "message" key shows the server's own words; the next row has only
        // "error" and falls back to the text with the status.
        QTest::newRow("create with the server's text")
            << "create" << 403 << QByteArray(R"({"message":"Quota de salles atteint"})")
            << "POST /salles " + sent << "!Exception: Quota de salles atteint";
        QTest::newRow("create 500") << "create" << 500 << QByteArray(R"({"error":"x"})")
                                    << "POST /salles " + sent << "!Exception: Création échouée (500)";
        // A 201 is not enough for success: the answer is still parsed, and an id sent as text
        // fails there.
        QTest::newRow("create, bad answer")
            << "create" << 201 << QByteArray(R"({"id":"3","nom":"A","societeId":4})")
            << "POST /salles " + sent << "!~« id »";
        QTest::newRow("update") << "update" << 200 << Room << "PUT /salles/3 " + sent << RoomBack;
        QTest::newRow("update 404") << "update" << 404 << QByteArray() << "PUT /salles/3 " + sent
                                    << "!Exception: Salle non trouvée";
        QTest::newRow("update 400") << "update" << 400 << QByteArray() << "PUT /salles/3 " + sent
                                    << "!Exception: Mise à jour échouée (400)";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /salles/3"
                                << "done";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /salles/3"
                                    << "!Exception: Salle non trouvée";
        QTest::newRow("remove 409") << "remove" << 409 << QByteArray() << "DELETE /salles/3"
                                    << "!Exception: Suppression échouée (409)";
    }
    void operations()
    {
        // Built anew for each row, so queued answers and recorded requests do not carry over to
        // the next one.
        TestEnv env;
        checkOperationRow<SallesService>(env, perform);
    }
};

// The tests need an event loop but no display. The moc output has to be included after the class
// because its Q_OBJECT type is declared in this source file.
QTEST_GUILESS_MAIN(TestSallesService)
#include "tst_salles_service.moc"

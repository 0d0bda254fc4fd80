/*
 * Checks how TypeCoursDto reads JSON and what TypeCoursService sends and returns for each server
 * answer. Both halves are tables whose rows end in an expected text. A text starting with "!"
 * stands for a failure, and "!~" means that the rest need only be part of the message. For the
 * service, a row names an operation, perform() turns that name into a call, and
 * checkOperationRow() compares the request and the outcome with the row.
 */
#include "service_table.h"
#include "services/typecours_service.h"

namespace {
// The service is taken by value, so the coroutine keeps its own copy for as long as it is
// suspended. The record built here has the same values as `one` in operations_data(), which is why
// that text serves both as the body sent and as the result expected.
QCoro::Task<QString> perform(QString op, TypeCoursService types)
{
    TypeCoursDto dto;
    dto.id = 6;
    dto.nom = QStringLiteral("Yoga");
    dto.societeId = 4;
    if (op == "list") co_return idsOf(co_await types.list());
    if (op == "list company") co_return idsOf(co_await types.list(4));
    if (op == "create") co_return jsonText(co_await types.create(dto));
    if (op == "update") co_return jsonText(co_await types.update(6, dto));
    if (op == "remove") {
        co_await types.remove(6);
        co_return QStringLiteral("done");
    }
    // A misspelt operation name in a row ends here instead of passing unnoticed.
    throw std::logic_error("unknown operation");
}
} // namespace

class TestTypeCoursService : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // toJson, then " / " and the company as shown
        // The name inside "Societe" beats the flat one: "Zen Club" replaces "Ancien" both on
        // display and in the JSON written back, where the nested object itself no longer appears.
        QTest::newRow("joined company name wins")
            << QByteArray(
                   R"({"id":1,"nom":"Yoga","societeId":4,"societeNom":"Ancien","Societe":{"id":4,"nom":"Zen Club"}})")
            << QStringLiteral(R"({"id":1,"nom":"Yoga","societeId":4,"societeNom":"Zen Club"} / Zen Club)");
        QTest::newRow("flat company name")
            << QByteArray(R"({"id":1,"nom":"Yoga","societeId":4,"societeNom":"Zen"})")
            << QStringLiteral(R"({"id":1,"nom":"Yoga","societeId":4,"societeNom":"Zen"} / Zen)");
        // Without a name, the display falls back to "id:4" and no societeNom key is written.
        QTest::newRow("no name: id text")
            << QByteArray(R"({"id":1,"nom":"Yoga","societeId":4,"Societe":null})")
            << QStringLiteral(R"({"id":1,"nom":"Yoga","societeId":4} / id:4)");
        // A nested name of the wrong type is no error. The 12 is passed over and the flat "Zen" is
        // used.
        QTest::newRow("joined company without a text name falls back")
            << QByteArray(R"({"nom":"Yoga","societeId":4,"Societe":{"nom":12},"societeNom":"Zen"})")
            << QStringLiteral(R"({"nom":"Yoga","societeId":4,"societeNom":"Zen"} / Zen)");
        // societeId is the lenient field: the text "7" is accepted and written back as the number
        // 7. The rows below set its limits, and null counts as missing just like an absent key.
        QTest::newRow("company id as text") << QByteArray(R"({"nom":"Yoga","societeId":"7"})")
                                            << QStringLiteral(R"({"nom":"Yoga","societeId":7} / id:7)");
        QTest::newRow("company id null")
            << QByteArray(R"({"nom":"Yoga","societeId":null})") << "!~« societeId » manque";
        QTest::newRow("company id absent") << QByteArray(R"({"nom":"Yoga"})") << "!~« societeId » manque";
        QTest::newRow("company id abc")
            << QByteArray(R"({"nom":"Yoga","societeId":"abc"})") << "!~« societeId »";
        QTest::newRow("company id 3.5")
            << QByteArray(R"({"nom":"Yoga","societeId":3.5})") << "!~« societeId »";
        // A decimal form is refused even when its value is whole, so 3.0 fails like 3.5.
        QTest::newRow("company id 3.0")
            << QByteArray(R"({"nom":"Yoga","societeId":3.0})") << "!~« societeId »";
        QTest::newRow("company id true")
            << QByteArray(R"({"nom":"Yoga","societeId":true})") << "!~« societeId »";
        // The text is numeric but above 2147483647, the largest 32-bit int, so it has to be
        // refused and not cut down.
        QTest::newRow("company id text beyond int")
            << QByteArray(R"({"nom":"Yoga","societeId":"99999999999"})") << "!~« societeId »";
        QTest::newRow("id 1.0 refused")
            << QByteArray(R"({"id":1.0,"nom":"Yoga","societeId":4})") << "!~« id »";
        QTest::newRow("no name") << QByteArray(R"({"societeId":4})") << "!~« nom » manque";
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QString got;
        try {
            const auto t = TypeCoursDto::fromJson(json::parse(body));
            // The JSON and the displayed company are joined into one text so that a row can check
            // both at once.
            got = jsonText(t) + QStringLiteral(" / ") + t.societeDisplay();
        } catch (const DecodeError &e) {
            // The mark "!" keeps a decoding failure apart from a record. Other kinds of exception
            // are not caught here and would escape the test.
            got = u'!' + e.message();
        }
        verifyOutcome(got, expected);
    }

    void operations_data()
    {
        operationColumns();
        // Key order counts, because this is compared as text with the JSON that the DTO writes.
        const QByteArray one = R"({"id":6,"nom":"Yoga","societeId":4})";
        const QString sent = QString::fromUtf8(one);

        QTest::newRow("list") << "list" << 200 << QByteArray("[" + one + "]") << "GET /typecours"
                              << "[6]";
        QTest::newRow("list of a company")
            << "list company" << 200 << QByteArray("[]") << "GET /typecours?societeId=4"
            << "[]";
        // The first element is valid, yet the call fails as a whole: no shortened list with just
        // id 6 is returned.
        QTest::newRow("list, one null company fails all")
            << "list" << 200 << QByteArray("[" + one + R"(,{"id":7,"nom":"B","societeId":null}])")
            << "GET /typecours"
            << "!~« societeId » manque";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /typecours"
                                  << "!Exception: Erreur 500";
        QTest::newRow("create") << "create" << 201 << one << "POST /typecours " + sent << sent;
        // On create, a message in the error body becomes the failure text; the next row has no
        // body and gets the default text with the status.
        QTest::newRow("create with the server's text")
            << "create" << 409 << QByteArray(R"({"message":"Ce type existe déjà"})")
            << "POST /typecours " + sent << "!Exception: Ce type existe déjà";
        QTest::newRow("create 500") << "create" << 500 << QByteArray() << "POST /typecours " + sent
                                    << "!Exception: Création échouée (500)";
        QTest::newRow("update") << "update" << 200 << one << "PUT /typecours/6 " + sent << sent;
        // For update and remove, 404 has a wording of its own, while 500 and 409 put the status in
        // a general text.
        QTest::newRow("update 404") << "update" << 404 << QByteArray() << "PUT /typecours/6 " + sent
                                    << "!Exception: Type de cours non trouvé";
        QTest::newRow("update 500") << "update" << 500 << QByteArray() << "PUT /typecours/6 " + sent
                                    << "!Exception: Mise à jour échouée (500)";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /typecours/6"
                                << "done";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /typecours/6"
                                    << "!Exception: Type de cours non trouvé";
        QTest::newRow("remove 409") << "remove" << 409 << QByteArray() << "DELETE /typecours/6"
                                    << "!Exception: Suppression échouée (409)";
    }
    void operations()
    {
        TestEnv env;
        // perform is handed over as a function, so the shared check can call it with the operation
        // named in the current row.
        checkOperationRow<TypeCoursService>(env, perform);
    }
};

QTEST_GUILESS_MAIN(TestTypeCoursService)
#include "tst_typecours_service.moc"

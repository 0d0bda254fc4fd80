#include "services/errors.h"
#include "services/json_fields.h"

#include <QTest>
#include <thread>
#include <variant>

namespace {

// A small record read strictly, for the lists read in pieces.
struct Piece
{
    int id = 0;
    QString nom;
    std::optional<int> qty;

    static Piece fromJson(const Json &j)
    {
        Piece p;
        json::requireObject(j, "la pièce");
        p.id = json::readInt(j, "id");
        p.nom = json::readString(j, "nom");
        p.qty = json::readOptInt(j, "qty");
        return p;
    }
    bool operator==(const Piece &) const = default;
};

// A record read through a table of fields: every kind of field.
struct Fielded
{
    std::optional<int> id, count;
    QString nom;
    std::optional<QString> note;
    std::optional<bool> active;

    static const std::vector<json::Field<Fielded>> &jsonFields()
    {
        static const std::vector<json::Field<Fielded>> fields{{"id", &Fielded::id},
                                                              {"nom", &Fielded::nom},
                                                              {"note", &Fielded::note},
                                                              {"active", &Fielded::active},
                                                              {"count", &Fielded::count, true}};
        return fields;
    }
    static Fielded fromJson(const Json &j)
    {
        json::requireObject(j, "la fiche");
        Fielded f;
        json::readFields(j, f, jsonFields());
        return f;
    }
    bool operator==(const Fielded &) const = default;
};

// A list body large enough to be read in several pieces, with `element`
// (its text) in the middle.
QByteArray largeList(const QByteArray &element = {})
{
    QByteArray body = "[\n";
    for (int i = 0; i < 40000; ++i) {
        if (i) body += ",\n";
        if (i == 20000 && !element.isEmpty()) {
            body += element;
            continue;
        }
        body += "{\"id\":" + QByteArray::number(i) + ",\"nom\":\"Zoé \\\"" + QByteArray::number(i) +
                "\\\" [a,b]{c}\"" + (i % 3 ? ",\"qty\":" + QByteArray::number(i % 7) : QByteArray()) + "}";
    }
    return body + "\n]";
}

// What readListOfText gives, or the error it raises, as a text.
QString readInPieces(const QByteArray &utf8)
{
    try {
        const std::vector<Piece> got = json::readListOfText<Piece>(utf8, QString::fromUtf8(utf8));
        return QString::number(got.size());
    } catch (const DecodeError &e) {
        return e.message();
    }
}

// The same through the common way.
QString readInOneGo(const QByteArray &utf8)
{
    try {
        return QString::number(json::readList<Piece>(json::parse(utf8)).size());
    } catch (const DecodeError &e) {
        return e.message();
    }
}

} // namespace

class TestJsonRead : public QObject
{
    Q_OBJECT
private slots:
    // Each reader against each kind of value: what it accepts, and the key named when it refuses.
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // value read, or "!" + a part of the error
        QTest::newRow("string") << "string" << QByteArray(R"({"k":"é"})") << "é";
        QTest::newRow("string missing") << "string" << QByteArray(R"({})") << "!« k » manque";
        QTest::newRow("string null") << "string" << QByteArray(R"({"k":null})") << "!« k » manque";
        QTest::newRow("string from int")
            << "string" << QByteArray(R"({"k":3})") << "!« k » devrait être un texte, trouvé un entier (3)";
        QTest::newRow("int") << "int" << QByteArray(R"({"k":-4})") << "-4";
        QTest::newRow("int from 3.0") << "int" << QByteArray(R"({"k":3.0})") << "!un décimal (3.0)";
        QTest::newRow("int from text") << "int" << QByteArray(R"({"k":"3"})") << "!un texte";
        QTest::newRow("int too large") << "int" << QByteArray(R"({"k":99999999999})") << "!dans les limites";
        QTest::newRow("int huge unsigned")
            << "int" << QByteArray(R"({"k":18446744073709551615})") << "!dans les limites";
        QTest::newRow("truncated 3.9") << "truncated" << QByteArray(R"({"k":3.9})") << "3";
        QTest::newRow("truncated -3.9") << "truncated" << QByteArray(R"({"k":-3.9})") << "-3";
        QTest::newRow("truncated 1e300")
            << "truncated" << QByteArray(R"({"k":1e300})") << "!dans les limites";
        QTest::newRow("double from int") << "double" << QByteArray(R"({"k":21})") << "21";
        QTest::newRow("double from bool") << "double" << QByteArray(R"({"k":true})") << "!un booléen";
        QTest::newRow("bool") << "bool" << QByteArray(R"({"k":false})") << "false";
        QTest::newRow("bool from 0") << "bool" << QByteArray(R"({"k":0})") << "!un booléen";
        QTest::newRow("not an object") << "string" << QByteArray(R"([1])") << "!devrait être un objet";
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const Json j = json::parse(body);
        QString got;
        try {
            if (reader == "string")
                got = json::readString(j, "k");
            else if (reader == "int")
                got = QString::number(json::readInt(j, "k"));
            else if (reader == "truncated")
                got = QString::number(json::readTruncatedInt(j, "k"));
            else if (reader == "double")
                got = QString::number(json::readDouble(j, "k"));
            else if (reader == "bool")
                got = json::readBool(j, "k") ? "true" : "false";
        } catch (const DecodeError &e) {
            got = "!" + e.message();
        }
        if (expected.startsWith('!')) {
            QVERIFY2(got.startsWith('!') && got.contains(expected.mid(1)), qPrintable(got));
        } else {
            QCOMPARE(got, expected);
        }
    }

    void unreadableBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("truncated") << QByteArray("{\"nom\":\"Stu");
        QTest::newRow("NaN") << QByteArray(R"({"k":NaN})");
        QTest::newRow("invalid utf-8") << QByteArray("{\"k\":\"\xff\xfe\"}");
    }
    void unreadableBodies()
    {
        QFETCH(QByteArray, body);
        try {
            json::parse(body);
            QFAIL("parsed");
        } catch (const DecodeError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Réponse invalide du serveur")));
        }
    }

    void deepNestingDoesNotCrash()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const Json j = json::parse(deep);
        QVERIFY(j.is_array());
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::readString(j, "k"));
    }

    void arrayElements_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("elements"); // {"none"}: not cut
        const QStringList none{QStringLiteral("none")};
        QTest::newRow("values") << QByteArray(" [ {\"a\":[1,2]} , \"x,]}\" ,3 ] ")
                                << QStringList{"{\"a\":[1,2]}", "\"x,]}\"", "3"};
        QTest::newRow("escaped quotes") << QByteArray("[\"a\\\"],[\", \"\\\\\", \"b\"]")
                                        << QStringList{"\"a\\\"],[\"", "\"\\\\\"", "\"b\""};
        QTest::newRow("empty") << QByteArray(" [ ] ") << QStringList{};
        QTest::newRow("empty element") << QByteArray("[1,,2]") << none;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << none;
        QTest::newRow("after the array") << QByteArray("[1] 2") << none;
        QTest::newRow("an object") << QByteArray("{\"a\":1}") << none;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[1]") << none;
        QTest::newRow("unterminated") << QByteArray("[\"abc") << none;
        QTest::newRow("unclosed") << QByteArray("[1,2") << none;
        QTest::newRow("closed by a brace") << QByteArray("[1}") << none;
        QTest::newRow("deep") << QByteArray("[" + QByteArray(100, '[') + QByteArray(100, ']') + "]") << none;
    }
    void arrayElements()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, elements);
        const auto cut = json::arrayElements(body);
        QStringList got;
        if (!cut)
            got << QStringLiteral("none");
        else
            for (QByteArrayView e : *cut)
                got << QString::fromUtf8(e);
        QCOMPARE(got, elements);
    }

    // Read in pieces or in one go, a list gives the same records, and a
    // faulty one the same error.
    void listsReadInPiecesReadAsInOneGo_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("good") << largeList();
        QTest::newRow("a wrong type") << largeList("{\"id\":1,\"nom\":2}");
        QTest::newRow("a missing key") << largeList("{\"id\":1}");
        QTest::newRow("not an object") << largeList("[]");
        QTest::newRow("a decimal id") << largeList("{\"id\":1.0,\"nom\":\"x\"}");
        QTest::newRow("bad JSON inside") << largeList("{\"id\":1,\"nom\":\"x\",}");
        QTest::newRow("a control character") << largeList("{\"id\":1,\"nom\":\"a\tb\"}");
        QTest::newRow("something after") << largeList() + ",]";
    }
    void listsReadInPiecesReadAsInOneGo()
    {
        QFETCH(QByteArray, body);
        QVERIFY(json::piecesFor(body.size()) > 1 || std::thread::hardware_concurrency() < 2);
        QCOMPARE(readInPieces(body), readInOneGo(body));
        if (QTest::currentDataTag() == QByteArray("good")) {
            const auto pieces = json::readListOfText<Piece>(body, QString::fromUtf8(body));
            QCOMPARE(pieces, json::readList<Piece>(json::parse(body)));
            QCOMPARE(pieces[5].nom, QStringLiteral("Zoé \"5\" [a,b]{c}"));
        }
    }

    // Records of a table of fields, read from the parser's events in
    // pieces, are those fromJson reads; what it refuses is refused alike.
    void fieldsReadFromEventsAsFromTheValue_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("all set") << QByteArray(
            "{\"id\":-7,\"nom\":\"Zoé\",\"note\":\"x\",\"active\":true,\"count\":3.9}");
        QTest::newRow("nulls") << QByteArray("{\"id\":null,\"nom\":\"a\",\"note\":null,\"count\":null}");
        QTest::newRow("a key twice, the last kept")
            << QByteArray("{\"nom\":\"a\",\"nom\":\"b\",\"id\":1,\"id\":2}");
        QTest::newRow("a wrong value then a good one") << QByteArray("{\"nom\":5,\"nom\":\"b\"}");
        QTest::newRow("required text null at last") << QByteArray("{\"nom\":\"a\",\"nom\":null}");
        QTest::newRow("required text missing") << QByteArray("{\"id\":1}");
        QTest::newRow("unknown keys, nested")
            << QByteArray("{\"x\":{\"nom\":1,\"y\":[1,{}]},\"nom\":\"a\",\"z\":[]}");
        QTest::newRow("nested under a field") << QByteArray("{\"nom\":\"a\",\"note\":{\"t\":1}}");
        QTest::newRow("decimal id") << QByteArray("{\"nom\":\"a\",\"id\":2.0}");
        QTest::newRow("id out of range") << QByteArray("{\"nom\":\"a\",\"id\":2147483648}");
        QTest::newRow("lowest id") << QByteArray("{\"nom\":\"a\",\"id\":-2147483648}");
        QTest::newRow("count out of range") << QByteArray("{\"nom\":\"a\",\"count\":1e12}");
        QTest::newRow("count negative") << QByteArray("{\"nom\":\"a\",\"count\":-0.5}");
        QTest::newRow("a text for a boolean") << QByteArray("{\"nom\":\"a\",\"active\":\"true\"}");
        QTest::newRow("not an object") << QByteArray("[\"nom\"]");
        QTest::newRow("a text") << QByteArray("\"nom\"");
        QTest::newRow("escapes") << QByteArray("{\"nom\":\"a\\u00e9\\n\\\"\"}");
    }
    void fieldsReadFromEventsAsFromTheValue()
    {
        QFETCH(QByteArray, element);
        QByteArray body = "[";
        for (int i = 0; i < 30000; ++i)
            body += (i ? "," : "") + (i == 15000 ? element
                                                 : "{\"id\":" + QByteArray::number(i) + ",\"nom\":\"Léa " +
                                                       QByteArray::number(i % 50) + "\",\"active\":false}");
        body += "]";
        const auto read = [](const std::function<std::vector<Fielded>()> &how)
            -> std::variant<QString, std::vector<Fielded>> {
            try {
                return how();
            } catch (const DecodeError &e) {
                return e.message();
            }
        };
        const auto inPieces =
            read([&] { return json::readListOfText<Fielded>(body, QString::fromUtf8(body)); });
        const auto inOneGo = read([&] { return json::readList<Fielded>(json::parse(body)); });
        QVERIFY(inPieces == inOneGo);
    }

    void looseInt_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("integer") << QByteArray("12") << qint64(12);
        QTest::newRow("digits text") << QByteArray(R"("12")") << qint64(12);
        QTest::newRow("decimal") << QByteArray("12.0") << qint64(-1);
        QTest::newRow("words") << QByteArray(R"("douze")") << qint64(-1);
        QTest::newRow("null") << QByteArray("null") << qint64(-1);
    }
    void looseInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        const auto n = json::looseInt(json::parse(value));
        QCOMPARE(n.value_or(-1), expected);
    }

    void writersLeaveOutAbsentValues()
    {
        Json j = Json::object();
        json::put(j, "nom", QStringLiteral("Éa"));
        json::putOpt(j, "id", std::optional<int>());
        json::putOpt(j, "taux", std::optional<double>(21.0));
        QCOMPARE(json::dump(j), QStringLiteral(R"({"nom":"Éa","taux":21.0})"));
    }
};

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"

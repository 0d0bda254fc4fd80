/*
 * Pins down the JSON helpers the services decode with: strict typed readers, the parser's refusal
 * of broken bodies, a tolerant integer reader and the writers. The readers() table names a reader
 * and a body, runs the matching function on key "k" and turns a DecodeError into "!" plus its
 * message. Values are compared whole, errors by a fragment, so a row quotes just the part it cares
 * about.
 */
#include "services/errors.h"
#include "services/json_read.h"

#include <QTest>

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
        QTest::newRow("string from int") << "string" << QByteArray(R"({"k":3})") << "!« k » devrait être un texte, trouvé un entier (3)";
        QTest::newRow("int") << "int" << QByteArray(R"({"k":-4})") << "-4";
        // The way the number is written decides: 3.0 is a decimal for readInt, even though its
        // value is whole.
        QTest::newRow("int from 3.0") << "int" << QByteArray(R"({"k":3.0})") << "!un décimal (3.0)";
        QTest::newRow("int from text") << "int" << QByteArray(R"({"k":"3"})") << "!un texte";
        QTest::newRow("int too large") << "int" << QByteArray(R"({"k":99999999999})") << "!dans les limites";
        // This is 2^64-1, which fits an unsigned 64-bit integer but not a signed one. Read as
        // signed it would wrap to -1 and pass a naive range check.
        QTest::newRow("int huge unsigned") << "int" << QByteArray(R"({"k":18446744073709551615})") << "!dans les limites";
        QTest::newRow("truncated 3.9") << "truncated" << QByteArray(R"({"k":3.9})") << "3";
        // Truncation goes toward zero; rounding down would give -4.
        QTest::newRow("truncated -3.9") << "truncated" << QByteArray(R"({"k":-3.9})") << "-3";
        // The range has to be checked before the conversion, because casting an out-of-range
        // double to int is undefined in C++.
        QTest::newRow("truncated 1e300") << "truncated" << QByteArray(R"({"k":1e300})") << "!dans les limites";
        // An integer widens to double, but a boolean is refused and not counted as 1.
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
        // Parsed outside the try block: every body in this table must be valid JSON, and only the
        // reader's own refusal is captured.
        const Json j = json::parse(body);
        QString got;
        try {
            // A misspelled reader name matches no branch and leaves got empty, which fails the row
            // since no row expects an empty text.
            if (reader == "string") got = json::readString(j, "k");
            else if (reader == "int") got = QString::number(json::readInt(j, "k"));
            else if (reader == "truncated") got = QString::number(json::readTruncatedInt(j, "k"));
            else if (reader == "double") got = QString::number(json::readDouble(j, "k"));
            else if (reader == "bool") got = json::readBool(j, "k") ? "true" : "false";
        } catch (const DecodeError &e) {
            got = "!" + e.message();
        }
        if (expected.startsWith('!')) {
            // Checks the leading "!" separately, so that a value which happens to contain the
            // fragment cannot pass for an error.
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
        // The bytes FF and FE never occur in UTF-8, so the parser must refuse the text instead of
        // passing it on.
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

    // With 100000 nested arrays, code that recurses once per level could exhaust the stack.
    // Parsing must succeed, and reading a key from the result must give the ordinary error for a
    // non-object.
    void deepNestingDoesNotCrash()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const Json j = json::parse(deep);
        QVERIFY(j.is_array());
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::readString(j, "k"));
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
    // A refusal here is an empty optional, not an exception. Since -1 stands for it in the table,
    // a row could not tell a real -1 from none.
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

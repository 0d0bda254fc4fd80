/*
 * Pins down what the JSON readers accept, how they word a refusal, and that the faster ways of
 * reading agree with the plain one. The plain way is json::parse followed by fromJson;
 * readListOfText, which may read a list in pieces, and FlatFields, which reads a flat object
 * straight from its bytes, are compared with it. Piece is read by hand-written calls, Fielded
 * through a table of fields. Refusals arrive as DecodeError, and their messages are compared too,
 * so both ways must fail with the same words.
 */
#include "services/errors.h"
#include "services/json_fields.h"

#include <QTest>
#include <QThread>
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
        // Comes before the keys are read, so an element that is no object is refused as such and
        // not as one with a missing key.
        json::requireObject(j, "la pièce");
        p.id = json::readInt(j, "id");
        p.nom = json::readString(j, "nom");
        // Optional, since largeList leaves qty out of one record in three.
        p.qty = json::readOptInt(j, "qty");
        return p;
    }
    bool operator==(const Piece &) const = default;
};

// A record read through a table of fields: every kind of field.
struct Fielded
{
    // Both are optional integers, but the table gives count an extra flag, so the two can follow
    // different rules for numbers.
    std::optional<int> id, count;
    QString nom;
    std::optional<QString> note;
    std::optional<bool> active;

    static const std::vector<json::Field<Fielded>> &jsonFields()
    {
        // A function-local static is built once, on the first call, even if several threads arrive
        // together. The type of the member decides how a key is treated: nom, a plain QString, is
        // required, while the optional members may be absent or null.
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
    // Compares the members one by one, so a field left unset by one way of reading and set by the
    // other shows up as a difference.
    bool operator==(const Fielded &) const = default;
};

// A list body large enough to be read in several pieces, with `element`
// (its text) in the middle.
QByteArray largeList(const QByteArray &element = {})
{
    QByteArray body = "[\n";
    // 40000 records of roughly 50 bytes make about 2 MB.
    for (int i = 0; i < 40000; ++i) {
        if (i) body += ",\n";
        // The element replaces record 20000 after its comma has been written, so the list keeps
        // its length. It goes in raw, which lets a caller plant broken JSON.
        if (i == 20000 && !element.isEmpty()) {
            body += element;
            continue;
        }
        // The name holds escaped quotes, brackets, braces and a comma, which would mislead a
        // cutter that did not follow texts. Record 5 is {"id":5,"nom":"Zoé \"5\"
        // [a,b]{c}","qty":5}; record 9 has no qty, as 9 is a multiple of 3.
        body += "{\"id\":" + QByteArray::number(i) + ",\"nom\":\"Zoé \\\"" + QByteArray::number(i) +
                "\\\" [a,b]{c}\"" + (i % 3 ? ",\"qty\":" + QByteArray::number(i % 7) : QByteArray()) + "}";
    }
    return body + "\n]";
}

// What readListOfText gives, or the error it raises, as a text.
QString readInPieces(const QByteArray &utf8)
{
    try {
        // Takes the body twice, as bytes and as decoded text.
        const std::vector<Piece> got = json::readListOfText<Piece>(utf8, QString::fromUtf8(utf8));
        // A count is enough to tell success from a message; the records themselves are compared in
        // the test of the good list.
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

// Qt Test runs the private slots in turn, and a slot with a matching _data slot once per row of
// its table.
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
        QTest::newRow("string") << "string" << QByteArray("{\"k\":\"é\"}") << "é";
        QTest::newRow("string missing") << "string" << QByteArray("{}") << "!« k » manque";
        // A null under a required key is reported just like a missing one.
        QTest::newRow("string null") << "string" << QByteArray("{\"k\":null}") << "!« k » manque";
        // The message names the key, the type wanted, and the type and value found.
        QTest::newRow("string from int")
            << "string" << QByteArray("{\"k\":3}") << "!« k » devrait être un texte, trouvé un entier (3)";
        QTest::newRow("int") << "int" << QByteArray("{\"k\":-4}") << "-4";
        // A decimal is refused even when whole, so 3.0 is not 3 here.
        QTest::newRow("int from 3.0") << "int" << QByteArray("{\"k\":3.0}") << "!un décimal (3.0)";
        QTest::newRow("int from text") << "int" << QByteArray("{\"k\":\"3\"}") << "!un texte";
        // Well within 64 bits but beyond 2147483647, so it must not be narrowed silently.
        QTest::newRow("int too large") << "int" << QByteArray("{\"k\":99999999999}") << "!dans les limites";
        // This is the largest unsigned 64-bit number. Converted carelessly to a signed type it
        // would become -1 and pass for a valid int.
        QTest::newRow("int huge unsigned")
            << "int" << QByteArray("{\"k\":18446744073709551615}") << "!dans les limites";
        QTest::newRow("truncated 3.9") << "truncated" << QByteArray("{\"k\":3.9}") << "3";
        // The cut goes towards zero: -3.9 gives -3, where rounding down would give -4.
        QTest::newRow("truncated -3.9") << "truncated" << QByteArray("{\"k\":-3.9}") << "-3";
        // Converting a double that does not fit an int is undefined in C++, so the range has to be
        // checked before the cast.
        QTest::newRow("truncated 1e300") << "truncated" << QByteArray("{\"k\":1e300}") << "!dans les limites";
        // An integer is a valid double, whereas a boolean, in the next row, is not a number.
        QTest::newRow("double from int") << "double" << QByteArray("{\"k\":21}") << "21";
        QTest::newRow("double from bool") << "double" << QByteArray("{\"k\":true}") << "!un booléen";
        QTest::newRow("bool") << "bool" << QByteArray("{\"k\":false}") << "false";
        QTest::newRow("bool from 0") << "bool" << QByteArray("{\"k\":0}") << "!un booléen";
        QTest::newRow("not an object") << "string" << QByteArray("[1]") << "!devrait être un objet";
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Outside the try: the bodies in this table are well-formed, and the refusals under test
        // come from the readers.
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
            // The mark keeps an error apart from a text that was really read.
            got = "!" + e.message();
        }
        // Only a part of the message is asked for. With "!un texte", for example, the result must
        // start with "!" and contain "un texte".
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
        // Cut in the middle of a text, as when a reply stops early.
        QTest::newRow("truncated") << QByteArray("{\"nom\":\"Stu");
        QTest::newRow("NaN") << QByteArray("{\"k\":NaN}");
        // The bytes ff and fe occur nowhere in valid UTF-8.
        QTest::newRow("invalid utf-8") << QByteArray("{\"k\":\"\xff\xfe\"}");
    }
    void unreadableBodies()
    {
        QFETCH(QByteArray, body);
        try {
            json::parse(body);
            // Reached only if parse returned. QFAIL leaves the slot by a return, not by an
            // exception, so the catch below plays no part in it.
            QFAIL("parsed");
        } catch (const DecodeError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Réponse invalide du serveur")));
        }
    }

    void deepNestingDoesNotCrash()
    {
        // 100000 nested arrays: code that called itself once per level could exhaust the stack,
        // whether in parsing or in destroying the value at the end of the slot.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const Json j = json::parse(deep);
        QVERIFY(j.is_array());
        // The value is an array, so asking it for a key must raise the ordinary error, even with
        // such depth inside.
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::readString(j, "k"));
    }

    void arrayElements_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("elements"); // {"none"}: not cut
        const QStringList none{QStringLiteral("none")};
        // Cuts fall only on commas of the outer array, not on those inside an object or a text,
        // and the spaces around an element are trimmed.
        QTest::newRow("values") << QByteArray(" [ {\"a\":[1,2]} , \"x,]}\" ,3 ] ")
                                << QStringList{"{\"a\":[1,2]}", "\"x,]}\"", "3"};
        // In the first text the quote is escaped and the text goes on; in the second the backslash
        // itself is escaped, so the next quote does close it.
        QTest::newRow("escaped quotes") << QByteArray("[\"a\\\"],[\", \"\\\\\", \"b\"]")
                                        << QStringList{"\"a\\\"],[\"", "\"\\\\\"", "\"b\""};
        // An empty array is cut into no elements, which is not the same as refusing to cut it.
        QTest::newRow("empty") << QByteArray(" [ ] ") << QStringList{};
        // From here on the cutter gives no result at all instead of a partial list.
        QTest::newRow("empty element") << QByteArray("[1,,2]") << none;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << none;
        QTest::newRow("after the array") << QByteArray("[1] 2") << none;
        QTest::newRow("an object") << QByteArray("{\"a\":1}") << none;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[1]") << none;
        QTest::newRow("unterminated") << QByteArray("[\"abc") << none;
        QTest::newRow("unclosed") << QByteArray("[1,2") << none;
        QTest::newRow("closed by a brace") << QByteArray("[1}") << none;
        // Well-formed, but 101 arrays deep, which is more than the cutter agrees to follow.
        QTest::newRow("deep") << QByteArray("[" + QByteArray(100, '[') + QByteArray(100, ']') + "]") << none;
    }
    void arrayElements()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, elements);
        // The elements are views into bytes, not copies, so body has to stay alive and unchanged
        // while they are used.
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
        // The faulty element sits in the middle, with sound records before and after it.
        QTest::newRow("a wrong type") << largeList("{\"id\":1,\"nom\":2}");
        QTest::newRow("a missing key") << largeList("{\"id\":1}");
        // Well-formed and easy to cut, so the refusal can only come from the record's own object
        // check.
        QTest::newRow("not an object") << largeList("[]");
        QTest::newRow("a decimal id") << largeList("{\"id\":1.0,\"nom\":\"x\"}");
        QTest::newRow("bad JSON inside") << largeList("{\"id\":1,\"nom\":\"x\",}");
        // JSON forbids a raw tab inside a text; it would have to be written as an escape.
        QTest::newRow("a control character") << largeList("{\"id\":1,\"nom\":\"a\tb\"}");
        // The array itself is sound, so this fault lies outside its elements.
        QTest::newRow("something after") << largeList() + ",]";
    }
    void listsReadInPiecesReadAsInOneGo()
    {
        QFETCH(QByteArray, body);
        // Without this the test could compare the common way with itself. A machine with a single
        // thread is let off, as one piece is then acceptable.
        QVERIFY(json::piecesFor(body.size()) > 1 || QThread::idealThreadCount() < 2);
        QCOMPARE(readInPieces(body), readInOneGo(body));
        // Only this row gives records; for the faulty ones the equal messages are the whole
        // result.
        if (QTest::currentDataTag() == QByteArray("good")) {
            const auto pieces = json::readListOfText<Piece>(body, QString::fromUtf8(body));
            QCOMPARE(pieces, json::readList<Piece>(json::parse(body)));
            // Checks both the order and the unescaping: index 5 must hold record 5, with its
            // quotes restored.
            QCOMPARE(pieces[5].nom, QStringLiteral("Zoé \"5\" [a,b]{c}"));
        }
    }

    // Records of a table of fields, read in pieces (from the bytes for a
    // flat object, else from the parser's events), are those fromJson reads;
    // what it refuses is refused alike, with the same message. `quick` says
    // whether the reading from the bytes takes the element itself.
    void fieldsReadFromEventsAsFromTheValue_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("quick");
        // The elements come as C strings, so a raw nul byte cannot be given this way; the "escaped
        // nul" row uses an escape.
        const auto row = [](const char *tag, const char *element, bool quick) {
            QTest::newRow(tag) << QByteArray(element) << quick;
        };
        row("plain", "{\"id\":-7,\"nom\":\"Zoé\",\"note\":\"x\",\"active\":true,\"count\":3}", true);
        // The only change from the row above is 3.9 for 3: a decimal makes the quick reading step
        // aside, even for count.
        row("all set, a decimal count",
            "{\"id\":-7,\"nom\":\"Zoé\",\"note\":\"x\",\"active\":true,\"count\":3.9}", false);
        row("nulls", "{\"id\":null,\"nom\":\"a\",\"note\":null,\"count\":null,\"active\":null}", true);
        // The second value replaces the first, giving nom "b" and id 2.
        row("a key twice, the last kept", "{\"nom\":\"a\",\"nom\":\"b\",\"id\":1,\"id\":2}", true);
        // A later null has to clear what was stored: note ends unset, not "x".
        row("an optional key then null", "{\"nom\":\"a\",\"note\":\"x\",\"note\":null,\"id\":3,\"id\":null}",
            true);
        // The quick reading gives up at the 5 without waiting to see that a good value follows.
        row("a wrong value then a good one", "{\"nom\":5,\"nom\":\"b\"}", false);
        // The earlier "a" must not survive the null and hide a missing required text.
        row("required text null at last", "{\"nom\":\"a\",\"nom\":null}", false);
        row("required text null", "{\"nom\":null}", false);
        row("required text missing", "{\"id\":1}", false);
        row("empty object", "{}", false);
        // Nesting is left to the other ways even under an unknown key. The inner nom belongs to
        // another object and must not be taken for the record's own.
        row("unknown keys, nested", "{\"x\":{\"nom\":1,\"y\":[1,{}]},\"nom\":\"a\",\"z\":[]}", false);
        row("nested under a field", "{\"nom\":\"a\",\"note\":{\"t\":1}}", false);
        row("an array under a field", "{\"nom\":[\"a\"]}", false);
        // Unknown scalars are passed over without leaving the quick path; the escaped quote in z
        // checks that the end of a skipped text is found.
        row("unknown keys, every scalar",
            "{\"x\":null,\"y\":true,\"z\":\"t\\\"\",\"w\":-1,\"v\":false,\"nom\":\"a\"}", true);
        row("keys in another order", "{\"count\":1,\"active\":false,\"note\":\"n\",\"nom\":\"a\",\"id\":2}",
            true);
        row("escaped key", "{\"n\\u006fm\":\"a\"}", true);
        row("decimal id", "{\"nom\":\"a\",\"id\":2.0}", false);
        row("exponent id", "{\"nom\":\"a\",\"id\":1e3}", false);
        row("exponent count", "{\"nom\":\"a\",\"count\":1e3}", false);
        // Taken as plain 0, since an int has no negative zero.
        row("minus zero", "{\"nom\":\"a\",\"id\":-0,\"count\":-0}", true);
        // One above the highest int. The lowest, -2147483648, is accepted below, so the limit
        // depends on the sign.
        row("id out of range", "{\"nom\":\"a\",\"id\":2147483648}", false);
        row("lowest id", "{\"nom\":\"a\",\"id\":-2147483648}", true);
        row("below the lowest id", "{\"nom\":\"a\",\"id\":-2147483649}", false);
        // Eighteen digits always fit in 64 bits, whereas some numbers of nineteen do not.
        row("18 digits elsewhere", "{\"nom\":\"a\",\"x\":-999999999999999999}", true);
        row("19 digits id", "{\"nom\":\"a\",\"id\":1234567890123456789}", false);
        row("huge number elsewhere", "{\"nom\":\"a\",\"x\":123456789012345678901234567890}", false);
        row("huge count", "{\"nom\":\"a\",\"count\":1e400}", false);
        row("leading zero", "{\"nom\":\"a\",\"id\":00}", false);
        // Even a value that will be ignored must be valid JSON, or the quick reading would accept
        // an object the parser refuses.
        row("leading zero elsewhere", "{\"nom\":\"a\",\"x\":012}", false);
        row("plus sign", "{\"nom\":\"a\",\"id\":+1}", false);
        row("bare minus", "{\"nom\":\"a\",\"id\":-}", false);
        row("count out of range", "{\"nom\":\"a\",\"count\":1e12}", false);
        row("count negative", "{\"nom\":\"a\",\"count\":-0.5}", false);
        row("a text for a boolean", "{\"nom\":\"a\",\"active\":\"true\"}", false);
        row("a number for a boolean", "{\"nom\":\"a\",\"active\":1}", false);
        row("a text for a number", "{\"nom\":\"a\",\"id\":\"1\"}", false);
        row("a boolean for a text", "{\"nom\":true}", false);
        row("a word cut short", "{\"nom\":\"a\",\"active\":tru}", false);
        // The word must also end where it should; matching only its first letters would let this
        // one through.
        row("a word run on", "{\"nom\":\"a\",\"active\":truex}", false);
        row("not an object", "[\"nom\"]", false);
        row("a text", "\"nom\"", false);
        row("null element", "null", false);
        row("escapes", "{\"nom\":\"a\\u00e9\\n\\\"\"}", true);
        row("every short escape",
            "{\"nom\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"note\":\"\\u00C9\\u20ac\\u0041\"}", true);
        // The text holds a real nul character between a and b, so nothing may treat it as the end.
        row("escaped nul", "{\"nom\":\"a\\u0000b\"}", true);
        // Valid JSON, but the quick reading leaves surrogates to the common way, paired or not.
        row("surrogate pair", "{\"nom\":\"\\ud83d\\ude00 x\"}", false);
        row("lone surrogate", "{\"nom\":\"\\ud83d\"}", false);
        row("unknown escape", "{\"nom\":\"\\x41\"}", false);
        row("short unicode escape", "{\"nom\":\"\\u00e\"}", false);
        row("a control character", "{\"nom\":\"a\tb\"}", false);
        row("a control character in a key", "{\"n\x01m\":\"a\",\"nom\":\"b\"}", false);
        // The delete character and raw non-ASCII bytes are allowed in a JSON text; only characters
        // below 0x20 must be escaped.
        row("delete and non-ASCII kept", "{\"nom\":\"Zo\xc3\xa9\x7f \xe2\x82\xac\"}", true);
        // Uses the four characters JSON counts as whitespace: space, tab, carriage return and line
        // feed.
        row("whitespace everywhere", "{ \"nom\" \t:\r\n\"a\" ,\n\"id\" : 5 ,\"active\"\t:\ttrue\n}", true);
        // A form feed is a space to C's isspace but not to JSON.
        row("a form feed as space", "{\"nom\":\"a\"\f}", false);
        row("truncated in a text", "{\"nom\":\"a", false);
        row("truncated after a value", "{\"nom\":\"a\"", false);
        row("truncated after a key", "{\"nom\"", false);
        row("missing colon", "{\"nom\" \"a\"}", false);
        row("missing comma", "{\"nom\":\"a\" \"id\":1}", false);
        row("trailing comma", "{\"nom\":\"a\",}", false);
        // A complete object is not enough: the reading has to reach the end of the element.
        row("trailing garbage", "{\"nom\":\"a\"}x", false);
        row("a second object", "{\"nom\":\"a\"}{\"nom\":\"b\"}", false);
    }
    void fieldsReadFromEventsAsFromTheValue()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, quick);
        using Outcome = std::variant<QString, std::vector<Fielded>>;
        // Turns a reading into either its records or its error message, so one comparison covers
        // success and failure alike.
        const auto read = [](const std::function<std::vector<Fielded>()> &how) -> Outcome {
            try {
                return how();
            } catch (const DecodeError &e) {
                return e.message();
            }
        };

        // The element alone: what the quick reading takes reads as fromJson reads it.
        Fielded fast;
        // False means only that the quick reading declined; the element may still be perfectly
        // valid, like the surrogate pair.
        const bool taken = json::FlatFields<Fielded>(Fielded::jsonFields()).read(element, fast);
        const Outcome alone =
            read([&] { return std::vector<Fielded>{Fielded::fromJson(json::parse(element))}; });
        // Checked only when taken, as nothing is promised about the contents of fast otherwise.
        if (taken) QVERIFY(alone == Outcome(std::vector<Fielded>{fast}));
        // Fails as well when a row that used to be taken is now declined, a change that would
        // otherwise pass unnoticed because the results stay the same.
        QCOMPARE(taken, quick);

        // In a list large enough to be read in pieces.
        QByteArray body = "[";
        // 15000 short records with the element at position 7500, so it has sound neighbours on
        // both sides.
        for (int i = 0; i < 15000; ++i)
            body += (i ? "," : "") + (i == 7500 ? element
                                                : "{\"id\":" + QByteArray::number(i) + ",\"nom\":\"Léa " +
                                                      QByteArray::number(i % 50) + "\",\"active\":false}");
        body += "]";
        QVERIFY(json::piecesFor(body.size()) > 1 || QThread::idealThreadCount() < 2);
        const Outcome inPieces =
            read([&] { return json::readListOfText<Fielded>(body, QString::fromUtf8(body)); });
        const Outcome inOneGo = read([&] { return json::readList<Fielded>(json::parse(body)); });
        // Shown before the check below ends the slot, since comparing two variants with QVERIFY
        // prints neither of them.
        if (inPieces != inOneGo && std::holds_alternative<QString>(inPieces))
            qWarning() << "in pieces:" << std::get<QString>(inPieces);
        QVERIFY(inPieces == inOneGo);
    }

    // Objects put together from the pieces that trip readers up, most of
    // them well-formed: whatever the quick reading takes, fromJson reads the
    // same record from.
    void quickReadingAgreesOnGeneratedObjects()
    {
        // Besides the real keys there is an unknown one, nom spelt with an escape, and two near
        // misses: "no" is too short and "nom " has a space at its end.
        static const char *const keys[] = {"\"nom\"", "\"id\"",        "\"note\"", "\"active\"", "\"count\"",
                                           "\"x\"",   "\"n\\u006fm\"", "\"no\"",   "\"nom \""};
        // Sound and broken values together: surrogates, raw control characters, numbers at and
        // just past the int limits, bad zeros and signs, and nested values.
        static const char *const values[] = {"\"a\"",
                                             "\"Zo\xc3\xa9\"",
                                             "\"\"",
                                             "\"a\\\"b\"",
                                             "\"\\u00e9\\n\"",
                                             "\"\\ud83d\\ude00\"",
                                             "\"\\ud83d\"",
                                             "\"\\x\"",
                                             "\"a\x01\"",
                                             "\"\\u0000\"",
                                             "\"\\/\\\\\"",
                                             "null",
                                             "true",
                                             "false",
                                             "nul",
                                             "-0",
                                             "0",
                                             "7",
                                             "-12",
                                             "2147483647",
                                             "2147483648",
                                             "-2147483648",
                                             "-2147483649",
                                             "999999999999999999",
                                             "9999999999999999999",
                                             "1.5",
                                             "3.0",
                                             "1e3",
                                             "-0.5",
                                             "00",
                                             "01",
                                             "-",
                                             "+1",
                                             "[1]",
                                             "{}",
                                             "{\"a\":1}"};
        // Sound values, drawn two times out of three, so that the odd ones do not spoil nearly
        // every object.
        static const char *const plain[] = {"\"a\"", "\"b\"", "null", "true", "false", "3", "-4"};
        // Repeating the empty text gives it five chances in nine. The form feed at the end is not
        // valid JSON whitespace.
        static const char *const spaces[] = {"", "", "", "", "", " ", "\n\t", "\r\n ", "\f"};
        // A fixed start lets a rerun of the same program meet the same objects. It must not be
        // zero, because shifts and exclusive ors would then give zero for ever.
        quint64 seed = 0x2545F4914F6CDD1Dull;
        // Gives a number from 0 to bound - 1, so bound must not be zero.
        const auto below = [&seed](size_t bound) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return size_t(seed % bound);
        };
        // The list is taken by reference and so remains an array, which std::size needs; a pointer
        // would not compile.
        const auto pick = [&](const auto &list) { return QByteArray(list[below(std::size(list))]); };
        // One reader serves all the rounds, so anything a declined object left behind in it could
        // show in a later one.
        json::FlatFields<Fielded> quick(Fielded::jsonFields());
        int taken = 0;
        for (int round = 0; round < 50000; ++round) {
            // Mostly with the required text first, so that many are taken.
            const bool named = below(4) != 0;
            QByteArray e = "{" + pick(spaces) + (named ? QByteArray("\"nom\":\"n\"") : QByteArray());
            const size_t members = below(6);
            for (size_t m = 0; m < members; ++m) {
                // No comma before the very first member; when nom has already been written, the
                // first one drawn needs a comma too.
                if (m || named) e += pick(spaces) + "," + pick(spaces);
                e += pick(keys) + pick(spaces) + ":" + pick(spaces) + (below(3) ? pick(plain) : pick(values));
            }
            e += pick(spaces) + "}";
            // Now and then a byte dropped, doubled or added.
            if (below(8) == 0) {
                // The object has at least its two braces, so the bound is not zero and the
                // position lies inside it.
                const auto at = qsizetype(below(size_t(e.size())));
                switch (below(3)) {
                case 0:
                    e.remove(at, 1);
                    break;
                case 1:
                    e.insert(at, e.at(at));
                    break;
                default:
                    // Adds one of the four characters that shape an object: quote, comma, colon or
                    // closing brace.
                    e.insert(at, "\",:}"[below(4)]);
                    break;
                }
            }
            // Dropping or adding a byte can split the two bytes of "é"; the agreement is tested on
            // valid UTF-8 only.
            if (!e.isValidUtf8()) continue;
            Fielded fast;
            // Declining is always allowed; only what is taken has to agree.
            if (!quick.read(e, fast)) continue;
            ++taken;
            try {
                const Fielded common = Fielded::fromJson(json::parse(e));
                QVERIFY2(common == fast, e.constData());
            } catch (const DecodeError &error) {
                // The quick reading accepted what the common way refuses, so the same object would
                // pass or fail depending on the path.
                QFAIL(qPrintable(QString::fromUtf8(e) + " taken, refused by fromJson: " + error.message()));
            }
        }
        QVERIFY(taken > 1000); // the pieces still make records the quick reading takes
    }

    void looseInt_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("integer") << QByteArray("12") << qint64(12);
        // A number written as a text is accepted here, unlike with readInt.
        QTest::newRow("digits text") << QByteArray("\"12\"") << qint64(12);
        // A decimal gives nothing, even when whole.
        QTest::newRow("decimal") << QByteArray("12.0") << qint64(-1);
        QTest::newRow("words") << QByteArray("\"douze\"") << qint64(-1);
        QTest::newRow("null") << QByteArray("null") << qint64(-1);
    }
    void looseInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        const auto n = json::looseInt(json::parse(value));
        // Since -1 stands for "none", a row could not tell a real -1 from no value.
        QCOMPARE(n.value_or(-1), expected);
    }

    void writersLeaveOutAbsentValues()
    {
        Json j = Json::object();
        json::put(j, "nom", QStringLiteral("Éa"));
        // An empty optional leaves its key out altogether; it is not written as null.
        json::putOpt(j, "id", std::optional<int>());
        // A whole double keeps its decimal part in the text, 21.0 and not 21.
        json::putOpt(j, "taux", std::optional<double>(21.0));
        QCOMPARE(json::dump(j), QStringLiteral("{\"nom\":\"Éa\",\"taux\":21.0}"));
    }
};

// No GUI is needed. The moc file follows because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"

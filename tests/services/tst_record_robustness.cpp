/*
 * Pits the record readers against awkward JSON and compares the outcome with what the oracle works
 * out from the key's rule. targets() gives a valid record and the rules for each kind,
 * hostileValues() the values, withKey() splices one into the other, and attempt() turns the
 * reader's outcome into a string that is empty when the body read. everyKey() runs that product
 * with one row per key, while wholeBodies() drops the record and feeds the bodies directly. The
 * remaining tests pin the nesting limit and list reading. Record names tie the tables together: a
 * name in targets() must also be a key of readers().
 */
#include "record_cases.h"
#include "services/audit_logs_service.h"
#include "services/cours_exercices_service.h"
#include "services/decomptes_service.h"
#include "services/exercice_categories_service.h"
#include "services/exercices_service.h"
#include "services/invoices_service.h"
#include "services/plans_service.h"
#include "services/subscription_plans_service.h"
#include "services/tarifs_service.h"
#include "value_oracle.h"

#include <functional>
#include <map>

// Hostile server answers fed to every record reader: each must either read or
// refuse with a DecodeError that says what is wrong, and never crash, hang or
// let another kind of exception out.

namespace {
using Reader = std::function<void(const Json &)>;

// Looks readers up by the record names that targets() uses, so that the tests can handle unrelated
// DTO types alike. The lambdas drop the decoded object: what counts is whether fromJson returns or
// throws.
const std::map<QString, Reader> &readers()
{
    // Built once and kept for the whole run, which lets everyKey() hold a reference to an entry.
    // Returned by value, the map would be gone while that reference was still in use.
    static const std::map<QString, Reader> all{
        {"tarif", [](const Json &j) { TarifDto::fromJson(j); }},
        {"decompte", [](const Json &j) { DecompteDto::fromJson(j); }},
        {"facture", [](const Json &j) { DocHeadDto::fromJson(j); }},
        {"ligne de facture", [](const Json &j) { DocDetDto::fromJson(j); }},
        {"plan d'abonnement", [](const Json &j) { SubscriptionPlanDto::fromJson(j); }},
        {"exercice", [](const Json &j) { ExerciceDto::fromJson(j); }},
        {"catégorie", [](const Json &j) { ExerciceCategoryDto::fromJson(j); }},
        {"plan", [](const Json &j) { PlanDto::fromJson(j); }},
        {"ligne de plan", [](const Json &j) { PlanExerciceDto::fromJson(j); }},
        {"ligne de cours", [](const Json &j) { CoursExerciceDto::fromJson(j); }},
        {"journal", [](const Json &j) { AuditEntry::fromJson(j); }},
        {"page du journal", [](const Json &j) { AuditPage::fromJson(j, 1); }},
    };
    return all;
}

// A valid record of each kind, and the keys worth attacking (alternative
// spellings and nested objects included) with the reading rule each has.
struct Target
{
    // Also the first half of the row name, and the key for readers().at(), which throws when the
    // name is missing there.
    const char *record;
    // Must be a JSON object that reads as it stands; everyKey() checks this before it changes
    // anything.
    const char *valid;
    // A key need not appear in `valid`: withKey() adds it when absent, which is how optional
    // members and alternative spellings get tested.
    std::vector<std::pair<QString, oracle::Rule>> keys;
};

// The table that everyKey_data() unrolls into rows. A record's valid text carries at least its
// required keys, so that when one key is attacked the others cannot be the reason for a refusal.
QList<Target> targets()
{
    using oracle::Kind;
    // The second member of a rule makes null a refusal; without it null reads. The kinds differ on
    // numbers: 3.5 is refused under Integer but reads under Truncated, since its truncation, 3,
    // fits an int.
    const oracle::Rule text{Kind::Text}, requiredText{Kind::Text, true}, integer{Kind::Integer},
        requiredInteger{Kind::Integer, true}, truncated{Kind::Truncated},
        requiredTruncated{Kind::Truncated, true}, boolean{Kind::Boolean}, dateTime{Kind::DateTime},
        any{Kind::Any};
    return {
        {"tarif",
         R"({"id":1,"nom":"P","societeId":2,"typeCoursId":3,"prix":10,"nombreCours":1})",
         {{"id", integer},
          {"nom", text},
          {"societeId", {Kind::LooseInteger, true}},
          {"typeCoursId", {Kind::LooseInteger, true}},
          {"prix", {Kind::LooseDecimal, true}},
          {"nombreCours", {Kind::LooseInteger}},
          {"TypeCours", any},
          {"typecour", any}}},
        {"decompte",
         R"({"id":1,"societeId":2,"clientId":3,"quantite":1})",
         {{"id", integer},
          {"societeId", requiredInteger},
          {"clientId", requiredInteger},
          {"typeCoursId", integer},
          {"coursId", integer},
          {"quantite", requiredTruncated},
          {"dateHeure", dateTime},
          {"tarifId", integer},
          {"montant", any},
          {"invoiced", any}}},
        {"facture",
         R"({"id":1,"societeId":2,"clientId":3})",
         {{"id", requiredInteger},
          {"societeId", requiredInteger},
          {"clientId", requiredInteger},
          {"JNL", text},
          {"NUMBER", integer},
          {"issuerUserId", integer},
          {"issuerIsCoach", boolean},
          {"issuerName", text},
          {"facturantId", integer},
          {"facturantType", text},
          {"THIRDNAME", text},
          {"THIRCITY", text},
          {"DATE", dateTime},
          {"BASE1", any},
          {"VAYPC2", any},
          {"TOPAY", any},
          {"PAYED", any}}},
        {"ligne de facture",
         R"({"id":1,"docHeadId":2})",
         {{"id", requiredInteger},
          {"docHeadId", requiredInteger},
          {"ARTID", text},
          {"ARTNAME", text},
          {"QTY", integer},
          {"UNITPRICE", any},
          {"VATPC", any},
          {"AMOUNT", any},
          {"AMTVATINC", any}}},
        {"plan d'abonnement",
         R"({"nom":"Pro"})",
         {{"id", any},
          {"nom", requiredText},
          {"description", text},
          {"maxClients", any},
          {"maxExerciseUsers", any},
          {"maxCoachs", any},
          {"maxSalles", any},
          {"actif", any},
          {"prixMensuel", any}}},
        {"exercice",
         R"({"titre":"T"})",
         {{"id", integer},
          {"titre", requiredText},
          {"description", text},
          {"dureeMinutes", any},
          {"niveau", truncated},
          {"repetitions", truncated},
          {"series", truncated},
          {"pauseMinutes", any},
          {"videoUrl", text},
          {"societeId", truncated},
          {"userId", truncated},
          {"salleId", truncated},
          {"user", {Kind::NamedObject}},
          {"User", {Kind::NamedObject}},
          {"salle", {Kind::NamedObject}},
          {"Salle", {Kind::NamedObject}},
          {"categories", any}}},
        {"catégorie",
         R"({"societeId":1,"nom":"C"})",
         {{"id", truncated},
          {"societeId", requiredTruncated},
          {"nom", requiredText},
          {"description", text},
          {"couleur", text}}},
        {"plan",
         R"({"nom":"P"})",
         {{"id", truncated},
          {"nom", requiredText},
          {"niveau", truncated},
          {"societeId", truncated},
          {"coachId", truncated},
          {"salleId", truncated},
          {"maxParticipants", truncated},
          {"prive", boolean},
          {"typeCoursId", truncated}}},
        {"ligne de plan",
         R"({"titre":"T"})",
         {{"id", truncated},
          {"societeId", truncated},
          {"planId", truncated},
          {"ordre", truncated},
          {"exerciceId", truncated},
          {"titre", requiredText},
          {"description", text},
          {"dureeMinutes", any},
          {"pauseMinutes", any},
          {"repetitions", truncated},
          {"series", truncated},
          {"videoUrl", text}}},
        {"ligne de cours",
         R"({"titre":"T"})",
         {{"coursId", truncated}, {"ordre", truncated}, {"titre", requiredText}, {"dureeMinutes", any}}},
        {"journal",
         R"({"action":"READ"})",
         {{"actorUserId", truncated},
          {"actorEmail", text},
          {"actorRole", text},
          {"actor", {Kind::NamesIfObject}},
          {"action", text},
          {"entity", text},
          {"entityId", any},
          {"changes", any},
          {"createdAt", text},
          {"requestMethod", text},
          {"requestPath", text},
          {"statusCode", truncated},
          {"ipAddress", text}}},
        {"page du journal",
         R"({"items":[],"total":0})",
         {{"items", any}, {"total", truncated}, {"page", truncated}, {"limit", truncated}}},
    };
}

// Values no key expects, as JSON text.
QList<QByteArray> hostileValues()
{
    // The values fall where the rules part ways. 2147483648 and -2147483649 lie just outside int;
    // 123456789012345678901234567890 fits no 64-bit integer and is parsed as a floating-point
    // number, so LooseDecimal takes it and Truncated does not. 1e400 overflows double and the
    // parser refuses it, as it does broken UTF-8, bare NaN, 01 and 1., so these fail even under a
    // key of kind Any.
    return {
        "null",
        "true",
        "0",
        "-1",
        "3.5",
        "-0.0",
        "1e308",
        "-1e308",
        "2147483648",
        "-2147483649",
        "9223372036854775807",
        "-9223372036854775808",
        "18446744073709551615",
        "1e400",
        "123456789012345678901234567890",
        R"("NaN")",
        R"("Infinity")",
        R"("-inf")",
        R"("1e999")",
        R"("")",
        R"(" ")",
        R"("12")",
        R"("\u0000")",
        R"("2025-02-30T25:61:00")",
        "[]",
        "{}",
        "[1,2]",
        R"({"nom":{"nom":1}})",
        R"({"from":{},"to":[]})",
        QByteArray(10000, '[') + QByteArray(10000, ']'),
        QByteArray(2000, '[') + "{}" + QByteArray(2000, ']'),
        "{\"a\":" + QByteArray("{\"a\":").repeated(1000) + "1" + QByteArray(1001, '}'),
        "\"" + QByteArray(20000, 'x') + "\"",
        "\"\xff\xfe\"",
        "\"\xc3\"",
        "NaN",
        "Infinity",
        "01",
        "1.",
    };
}

// The record's text with `key` set to `value`, written as text so that a deep
// value is never copied on the way.
QByteArray withKey(const char *valid, const QString &key, const QByteArray &value)
{
    Json base = Json::parse(valid);
    // Dropped first so that the text does not hold the key twice, with the valid value after the
    // hostile one.
    base.erase(key.toStdString());
    QByteArray text = QByteArray::fromStdString(base.dump());
    const QByteArray member = "\"" + key.toUtf8() + "\":" + value;
    // dump() writes compact text starting with '{', so position 1 is just inside the object. With
    // {"titre":"T"}, key ordre and value -1 this gives {"ordre":-1,"titre":"T"}; with key titre
    // the base is empty and no comma may follow: {"titre":-1}.
    text.insert(1, base.empty() ? member : member + ",");
    return text;
}

// Reads one body; "" when it read, the error text when it was refused, and a
// failure of the test for anything else.
QString attempt(const Reader &read, const QByteArray &body)
{
    try {
        // Parsing sits inside the try as well, so a body refused for its syntax or depth and one
        // refused by the reader come back alike.
        read(json::parse(body));
        return {};
    } catch (const DecodeError &e) {
        return e.message();
    }
}
} // namespace

// Holds no state between tests: the slots build their inputs from the tables above. Qt Test runs
// the private slots and takes everyKey_data() as the row source of everyKey().
class TestRecordRobustness : public QObject
{
    Q_OBJECT
private slots:
    void everyKey_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("valid");
        QTest::addColumn<QString>("key");
        // Carried as a plain int and cast back to oracle::Kind by everyKey().
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("required");
        // One row per key, named like exercice.titre, so a failure points at the key and the other
        // rows still run.
        for (const Target &t : targets())
            for (const auto &[key, rule] : t.keys)
                QTest::addRow("%s.%s", t.record, qPrintable(key))
                    << QString::fromUtf8(t.record) << QByteArray(t.valid) << key << int(rule.kind)
                    << rule.required;
    }
    // Each hostile value reads exactly when the key's rule takes it; a refusal
    // says what is wrong, and where when the key itself is at fault.
    void everyKey()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, valid);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(bool, required);
        const oracle::Rule rule{oracle::Kind(kind), required};
        const Reader &read = readers().at(record);
        // The untouched record must read first; otherwise the refusals below could come from the
        // record and prove nothing about the key.
        QCOMPARE(attempt(read, valid), QString());
        for (const QByteArray &value : hostileValues()) {
            const QString error = attempt(read, withKey(valid, key, value));
            // The oracle sees the rule and the value's text, not the record. For niveau, which is
            // Truncated, -0.0 is expected to read and the quoted "12" to be refused.
            const bool expected = oracle::acceptsText(rule, value);
            // Checked both ways: a reader that is too lenient fails here just as one that is too
            // strict. Value and message are shortened because some values run to thousands of
            // bytes.
            QVERIFY2(error.isEmpty() == expected,
                     qPrintable(QStringLiteral("%1 = %2: %3")
                                    .arg(key, QString::fromUtf8(value.left(60)),
                                         expected ? QStringLiteral("should read, refused: ") + error.left(200)
                                                  : QStringLiteral("should be refused, read"))));
            if (expected) continue;
            QVERIFY2(error.startsWith(QStringLiteral("Réponse invalide du serveur")), qPrintable(error));
            // Keeps the message bounded whatever was sent: a refusal quoting the 20000-character
            // text in full would fail here.
            QVERIFY2(error.size() < 300, qPrintable(error.left(300)));
            // A value that is JSON and shallow enough is refused for the key itself,
            // which the message names (a nested object names its own member).
            const bool parsed = oracle::nestingOfText(value) <= oracle::DeepestBelowARecord &&
                                oracle::Json::accept(value.constData(), value.constData() + value.size());
            // Under exercice.user, {"nom":{"nom":1}} is refused because of the inner nom, so the
            // message need not contain « user ». The value [] under the same key is no object, and
            // there « user » is required.
            const bool nested =
                rule.kind == oracle::Kind::NamedObject || rule.kind == oracle::Kind::NamesIfObject;
            if (parsed && !(nested && value.startsWith('{')))
                QVERIFY2(error.contains(QStringLiteral("« %1 »").arg(key)), qPrintable(error));
        }
    }

    // Whole bodies that are no record at all.
    void wholeBodies()
    {
        QList<QByteArray> bodies = hostileValues();
        // Adds broken-off JSON, an array around an object, HTML and an empty body. The last one is
        // {} behind a UTF-8 byte order mark, which nlohmann's parser skips, so it counts as an
        // object.
        bodies << ""
               << "{"
               << "{\"id\":1"
               << "[{}]"
               << "<html>502</html>"
               << "\xef\xbb\xbf{}";
        for (const auto &[name, read] : readers()) {
            // Only an object can be read, and no body here holds the keys a record
            // requires; the journal page and entry require none and read any object.
            const bool readsAnyObject = name == u"journal" || name == u"page du journal";
            for (const QByteArray &body : bodies) {
                const QString error = attempt(read, body);
                const char *begin = body.constData(), *end = begin + body.size();
                // The order matters: depth is measured on the text before the parser runs, and
                // accept() comes before parse(), which throws on text that is not JSON.
                const bool object = oracle::nestingOfText(body) <= oracle::DeepestBelowARecord &&
                                    oracle::Json::accept(begin, end) && oracle::Json::parse(begin, end).is_object();
                // For the two lenient readers this demands that objects such as {} do read; for
                // the others, that every body is refused.
                QVERIFY2(error.isEmpty() == (readsAnyObject && object),
                         qPrintable(name + ": " + body.left(40) + (error.isEmpty() ? " read" : " refused")));
                if (error.isEmpty()) continue;
                QVERIFY2(error.startsWith(QStringLiteral("Réponse invalide du serveur")), qPrintable(error));
            }
        }
    }

    // An object growing past a deep member copies it, once per level: the
    // nesting is refused before the parser gets there.
    void deepMemberBeforeAnother()
    {
        // 100000 levels, far past the limit, followed below by the member x, which makes the
        // object grow after the deep value is in place.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const QString error =
            attempt(readers().at("exercice"), R"({"titre":"T","categories":)" + deep + R"(,"x":1})");
        QVERIFY2(error.contains(QStringLiteral("trop imbriqué")), qPrintable(error));
        // 200 levels stay under the 256 the oracle allows below a record, and categories takes any
        // value, so the same shape must read. A limit tightened below that would fail here.
        const QByteArray shallow = QByteArray(200, '[') + QByteArray(200, ']');
        QCOMPARE(attempt(readers().at("exercice"), R"({"titre":"T","categories":)" + shallow + R"(,"x":1})"),
                 QString());
    }

    // Brackets inside texts are no nesting; an escaped quote does not end a
    // text, a quote after an escaped backslash does.
    void nestingCountsOutsideTexts()
    {
        // In the JSON this is 1000 opening square brackets, an escaped quote and 1000 opening
        // braces, all in one text. Were the escaped quote taken for the end, the braces would
        // count as 1000 levels and the body would be refused.
        const QByteArray brackets = QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{');
        QVERIFY(json::parse("{\"a\":\"" + brackets + "\",\"b\":1}").is_object());
        const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
        // The JSON begins {"a":"x\\","b": and its first text value ends at the quote after the two
        // backslashes. A scan that took that quote for an escaped one would fall out of step: the
        // quote closing b would open a text, and the 300 brackets would hide inside it. The reader
        // does nothing, so a refusal can come from json::parse() alone.
        const QString error = attempt([](const Json &) {}, "{\"a\":\"x\\\\\",\"b\":" + deep + "}");
        QVERIFY2(error.contains(QStringLiteral("trop imbriqué")), qPrintable(error));
    }

    // Lists fail as a whole on one bad element, whatever its position.
    void listsRefuseOneBadElement()
    {
        // The bad element comes last, after 1000 good ones, so a reader that checked only the
        // first elements would let it through. Its titre is a number where a text is required.
        const QByteArray list = "[" + QByteArray(R"({"titre":"A"},)").repeated(1000) + R"({"titre":7}])";
        const QString error = attempt([](const Json &j) { json::readList<PlanExerciceDto>(j); }, list);
        QVERIFY2(error.contains(QStringLiteral("« titre »")), qPrintable(error));
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc file included after it
// holds the meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordRobustness)
#include "tst_record_robustness.moc"

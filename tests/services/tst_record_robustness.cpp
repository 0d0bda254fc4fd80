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

#include <functional>
#include <map>

// Hostile server answers fed to every record reader: each must either read or
// refuse with a DecodeError that says what is wrong, and never crash, hang or
// let another kind of exception out.

namespace {
using Reader = std::function<void(const Json &)>;

const std::map<QString, Reader> &readers()
{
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
// spellings and nested objects included).
struct Target
{
    const char *record;
    const char *valid;
    QStringList keys;
};

QList<Target> targets()
{
    return {
        {"tarif",
         R"({"id":1,"nom":"P","societeId":2,"typeCoursId":3,"prix":10,"nombreCours":1})",
         {"id", "nom", "societeId", "typeCoursId", "prix", "nombreCours", "TypeCours", "typecour"}},
        {"decompte",
         R"({"id":1,"societeId":2,"clientId":3,"quantite":1})",
         {"id", "societeId", "clientId", "typeCoursId", "coursId", "quantite", "dateHeure", "tarifId",
          "montant", "invoiced"}},
        {"facture",
         R"({"id":1,"societeId":2,"clientId":3})",
         {"id", "societeId", "clientId", "JNL", "NUMBER", "issuerUserId", "issuerIsCoach", "issuerName",
          "facturantId", "facturantType", "THIRDNAME", "THIRCITY", "DATE", "BASE1", "VAYPC2", "TOPAY",
          "PAYED"}},
        {"ligne de facture",
         R"({"id":1,"docHeadId":2})",
         {"id", "docHeadId", "ARTID", "ARTNAME", "QTY", "UNITPRICE", "VATPC", "AMOUNT", "AMTVATINC"}},
        {"plan d'abonnement",
         R"({"nom":"Pro"})",
         {"id", "nom", "description", "maxClients", "maxExerciseUsers", "maxCoachs", "maxSalles", "actif",
          "prixMensuel"}},
        {"exercice",
         R"({"titre":"T"})",
         {"id", "titre", "description", "dureeMinutes", "niveau", "repetitions", "series", "pauseMinutes",
          "videoUrl", "societeId", "userId", "salleId", "user", "User", "salle", "Salle", "categories"}},
        {"catégorie", R"({"societeId":1,"nom":"C"})", {"id", "societeId", "nom", "description", "couleur"}},
        {"plan",
         R"({"nom":"P"})",
         {"id", "nom", "niveau", "societeId", "coachId", "salleId", "maxParticipants", "prive",
          "typeCoursId"}},
        {"ligne de plan",
         R"({"titre":"T"})",
         {"id", "societeId", "planId", "ordre", "exerciceId", "titre", "description", "dureeMinutes",
          "pauseMinutes", "repetitions", "series", "videoUrl"}},
        {"ligne de cours", R"({"titre":"T"})", {"coursId", "ordre", "titre", "dureeMinutes"}},
        {"journal",
         R"({"action":"READ"})",
         {"actorUserId", "actorEmail", "actorRole", "actor", "action", "entity", "entityId", "changes",
          "createdAt", "requestMethod", "requestPath", "statusCode", "ipAddress"}},
        {"page du journal", R"({"items":[],"total":0})", {"items", "total", "page", "limit"}},
    };
}

// Values no key expects, as JSON text.
QList<QByteArray> hostileValues()
{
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
    base.erase(key.toStdString());
    QByteArray text = QByteArray::fromStdString(base.dump());
    const QByteArray member = "\"" + key.toUtf8() + "\":" + value;
    text.insert(1, base.empty() ? member : member + ",");
    return text;
}

// Reads one body; "" when it read, the error text when it was refused, and a
// failure of the test for anything else.
QString attempt(const Reader &read, const QByteArray &body)
{
    try {
        read(json::parse(body));
        return {};
    } catch (const DecodeError &e) {
        return e.message();
    }
}
} // namespace

class TestRecordRobustness : public QObject
{
    Q_OBJECT
private slots:
    void everyKey_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("valid");
        QTest::addColumn<QString>("key");
        for (const Target &t : targets())
            for (const QString &key : t.keys)
                QTest::addRow("%s.%s", t.record, qPrintable(key))
                    << QString::fromUtf8(t.record) << QByteArray(t.valid) << key;
    }
    void everyKey()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, valid);
        QFETCH(QString, key);
        const Reader &read = readers().at(record);
        QCOMPARE(attempt(read, valid), QString());
        for (const QByteArray &value : hostileValues()) {
            const QString error = attempt(read, withKey(valid, key, value));
            if (error.isEmpty()) continue; // a lenient key took it
            QVERIFY2(error.startsWith(QStringLiteral("Réponse invalide du serveur")), qPrintable(error));
            QVERIFY2(error.size() < 300, qPrintable(error.left(300)));
        }
    }

    // Whole bodies that are no record at all.
    void wholeBodies()
    {
        QList<QByteArray> bodies = hostileValues();
        bodies << ""
               << "{"
               << "{\"id\":1"
               << "[{}]"
               << "<html>502</html>"
               << "\xef\xbb\xbf{}";
        for (const auto &[name, read] : readers()) {
            for (const QByteArray &body : bodies) {
                const QString error = attempt(read, body);
                // Only an object can be read; the journal page and entry read any object, even empty.
                if (error.isEmpty() && json::parse(body).is_object()) continue;
                QVERIFY2(!error.isEmpty(), qPrintable(name + ": " + body.left(40)));
                QVERIFY2(error.startsWith(QStringLiteral("Réponse invalide du serveur")), qPrintable(error));
            }
        }
    }

    // An object growing past a deep member copies it, once per level: the
    // nesting is refused before the parser gets there.
    void deepMemberBeforeAnother()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const QString error =
            attempt(readers().at("exercice"), R"({"titre":"T","categories":)" + deep + R"(,"x":1})");
        QVERIFY2(error.contains(QStringLiteral("trop imbriqué")), qPrintable(error));
        const QByteArray shallow = QByteArray(200, '[') + QByteArray(200, ']');
        QCOMPARE(attempt(readers().at("exercice"), R"({"titre":"T","categories":)" + shallow + R"(,"x":1})"),
                 QString());
    }

    // Brackets inside texts are no nesting; an escaped quote does not end a
    // text, a quote after an escaped backslash does.
    void nestingCountsOutsideTexts()
    {
        const QByteArray brackets = QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{');
        QVERIFY(json::parse("{\"a\":\"" + brackets + "\",\"b\":1}").is_object());
        const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
        const QString error = attempt([](const Json &) {}, "{\"a\":\"x\\\\\",\"b\":" + deep + "}");
        QVERIFY2(error.contains(QStringLiteral("trop imbriqué")), qPrintable(error));
    }

    // Lists fail as a whole on one bad element, whatever its position.
    void listsRefuseOneBadElement()
    {
        const QByteArray list = "[" + QByteArray(R"({"titre":"A"},)").repeated(1000) + R"({"titre":7}])";
        const QString error = attempt([](const Json &j) { json::readList<PlanExerciceDto>(j); }, list);
        QVERIFY2(error.contains(QStringLiteral("« titre »")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestRecordRobustness)
#include "tst_record_robustness.moc"

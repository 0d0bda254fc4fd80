// Hostile answers against the people, course and room records: each reader
// must end in a clear DecodeError (or a value it is documented to tolerate),
// never in a crash, a hang or another kind of exception.

#include "service_table.h"
#include "services/calendar_service.h"
#include "services/cours_service.h"
#include "services/coursparticipants_service.h"
#include "services/salles_service.h"
#include "services/societes_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "value_oracle.h"

#include <QSet>
#include <functional>

namespace {

struct RecordCase
{
    QString name;
    std::function<void(const Json &)> read;
    QByteArray sample;        // a valid object holding every kind of key the record reads
    QSet<QString> strictInts; // integers that refuse decimals
    QSet<QString> free;       // keys read leniently or not at all: any shallow value passes
};

template <typename T> std::function<void(const Json &)> reader()
{
    return [](const Json &j) { (void)T::fromJson(j); };
}

const std::vector<RecordCase> &records()
{
    static const std::vector<RecordCase> all = {
        {"SocieteDto",
         reader<SocieteDto>(),
         R"({"id":1,"nom":"S","email":"e","nbremaxcoach":3,"tauxdetva":21.0,"allowCoachBilling":true,"backcolor":"#FFFFFF"})",
         {"id", "nbremaxcoach"},
         {}},
        {"UserDto",
         reader<UserDto>(),
         R"({"id":1,"nom":"N","prenom":"P","email":"e","typeuser":"Client","insleep":false,"nombrePlanAchete":2})",
         {"id"},
         {}},
        {"CoursDto",
         reader<CoursDto>(),
         R"({"id":1,"nom":"Y","nbreCours":1,"nbrePlace":10,"dateCours":"2025-03-05","societeId":3,"canceled":false})",
         {},
         {}},
        {"AvailableCoursDto",
         reader<AvailableCoursDto>(),
         R"({"id":1,"societeId":3,"nom":"Y","inscriptions":2,"myStatus":"pending","coach":{"id":7,"nom":"R"},"salle":{"id":2}})",
         {},
         {"coach", "salle"}},
        {"SalleDto",
         reader<SalleDto>(),
         R"({"id":1,"nom":"A","societeId":3,"capacite":20,"ouvertureLundi":"8-18","responsableId":4})",
         {"id"},
         {}},
        {"TypeCoursDto",
         reader<TypeCoursDto>(),
         R"({"id":1,"nom":"Yoga","societeId":3,"Societe":{"nom":"Zen"}})",
         {"id", "societeId"},
         {"Societe"}},
        {"CoursParticipantDto",
         reader<CoursParticipantDto>(),
         R"({"id":1,"societeId":3,"coursId":12,"clientId":8,"present":true,"status":"pending","requestedAt":"2025-03-05","validatedBy":2})",
         {"validatedBy"},
         {}},
        {"CalendarEvent",
         reader<CalendarEvent>(),
         R"({"type":"plan","id":1,"title":"T","startDate":"2025-03-05","start":"18:00","planId":3,"assignedBy":7})",
         {},
         {"planId", "assignedBy"}},
    };
    return all;
}

// Values that have hurt JSON readers: wrong kinds, numbers beyond every
// integer, texts that look like numbers, and nesting deep enough to blow a
// recursive copy.
QList<QPair<QString, QByteArray>> hostileValues()
{
    return {
        {"NaN text", R"("NaN")"},
        {"Infinity text", R"("-Infinity")"},
        {"huge number text", R"("1e999")"},
        {"NUL text", R"("\u0000")"},
        {"true", "true"},
        {"array", "[1]"},
        {"object", R"({"a":1})"},
        {"1e300", "1e300"},
        {"-1e300", "-1e300"},
        {"2^64-1", "18446744073709551615"},
        {"-2^63", "-9223372036854775808"},
        {"2.5", "2.5"},
        {"deep array", QByteArray(20000, '[') + QByteArray(20000, ']')},
        {"deep object", QByteArray("{\"a\":").repeated(5000) + "1" + QByteArray(5000, '}')},
    };
}

bool isDeep(const Json &v)
{
    return oracle::nestingOf(v) > oracle::DeepestKeptWhole;
}

// Whether a record keeps working when `bad` replaces the sample's `good` under a
// key: the key's rule is told by the kind of the sample's value.
bool tolerated(const RecordCase &rc, const QString &key, const Json &good, const Json &bad)
{
    using oracle::Kind;
    if (rc.name == QLatin1String("CalendarEvent") && isDeep(bad)) return false; // kept whole, so bounded
    if (rc.free.contains(key)) {
        // A nested reference that is an object is read, and needs its own id.
        if ((key == QLatin1String("coach") || key == QLatin1String("salle")) && bad.is_object()) return false;
        return true;
    }
    if (good.is_string()) return oracle::accepts({Kind::Text}, bad);
    if (good.is_boolean()) return oracle::accepts({Kind::Boolean}, bad);
    if (good.is_number_float()) return bad.is_number();
    if (good.is_number_integer())
        return oracle::accepts({rc.strictInts.contains(key) ? Kind::Integer : Kind::Truncated}, bad);
    return false;
}

} // namespace

class TestPeopleCoursesRobustness : public QObject
{
    Q_OBJECT
private slots:
    void everyKeyAgainstHostileValues_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        for (int r = 0; r < int(records().size()); ++r) {
            const RecordCase &rc = records()[r];
            const Json sample = json::parse(rc.sample);
            for (auto it = sample.begin(); it != sample.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                for (const auto &[label, value] : hostileValues())
                    QTest::addRow("%s.%s = %s", qPrintable(rc.name), qPrintable(key), qPrintable(label))
                        << r << key << value;
            }
        }
    }
    void everyKeyAgainstHostileValues()
    {
        QFETCH(int, record);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        const RecordCase &rc = records()[record];
        Json object = json::parse(rc.sample);
        const std::string k = key.toStdString();
        const Json good = object[k];
        try {
            object[k] = json::parse(value);
        } catch (const DecodeError &e) {
            // Refused before any record sees it: that is a clear failure too.
            QVERIFY(e.message().startsWith(QStringLiteral("Réponse invalide du serveur")));
            return;
        }
        const bool ok = tolerated(rc, key, good, object[k]);
        try {
            rc.read(object);
            QVERIFY2(ok, "a value of the wrong kind was accepted");
        } catch (const DecodeError &e) {
            QVERIFY2(!ok, qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(QStringLiteral("Réponse invalide du serveur")),
                     qPrintable(e.message()));
            // The fault is named where it lies: the key itself, or a key inside a
            // nested reference; only the bound on a kept event names the event.
            const bool boundedEvent = rc.name == QLatin1String("CalendarEvent") && isDeep(object[k]);
            if (!boundedEvent && !rc.free.contains(key))
                QVERIFY2(e.message().contains(QStringLiteral("« %1 »").arg(key)), qPrintable(e.message()));
        }
        // Any other exception escapes and fails the test.
    }

    void everyRecordAgainstHostileBodies_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("body");
        const QList<QPair<QString, QByteArray>> bodies = {
            {"empty", ""},
            {"null", "null"},
            {"NaN", "NaN"},
            {"bare huge number", "1e999"},
            {"array of the record", "[{}]"},
            {"text", "\"{\\\"id\\\":1}\""},
            {"invalid utf-8", "{\"nom\":\"\xc3\x28\",\"id\":1}"},
            {"lone surrogate", R"({"nom":"\ud800"})"},
            {"truncated", "{\"nom\":\"Y\",\"id\":1,"},
            {"html", "<html><body>502 Bad Gateway</body></html>"},
            {"deep nesting", QByteArray(100000, '[') + QByteArray(100000, ']')},
            {"empty object", "{}"},
        };
        for (int r = 0; r < int(records().size()); ++r)
            for (const auto &[label, body] : bodies)
                QTest::addRow("%s: %s", qPrintable(records()[r].name), qPrintable(label)) << r << body;
    }
    void everyRecordAgainstHostileBodies()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, body);
        const RecordCase &rc = records()[record];
        // An empty object is a valid event: every field of an event has a default.
        const bool valid = rc.name == QLatin1String("CalendarEvent") && body == "{}";
        try {
            rc.read(json::parse(body));
            QVERIFY(valid);
        } catch (const DecodeError &e) {
            QVERIFY2(!valid, qPrintable(e.message()));
            QVERIFY(e.message().startsWith(QStringLiteral("Réponse invalide du serveur")));
        }
    }

    void deepAnswersThroughTheServices()
    {
        // The two answers kept as JSON are bounded before anything copies them.
        TestEnv env;
        const QByteArray deep = "[{\"id\":1,\"x\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}]";
        env.server->on("GET", "/calendar/mine", FakeResponse::json(200, deep));
        env.server->on("GET", "/users/5/plans", FakeResponse::json(200, "{\"assigned\":" + deep + "}"));
        const QString events = failureText(failureOf(CalendarService().mine()));
        QVERIFY2(events.contains(QStringLiteral("trop imbriqué")), qPrintable(events));
        const QString plans = failureText(failureOf(UsersService().getPlansForUser(5)));
        QVERIFY2(plans.contains(QStringLiteral("trop imbriqué")), qPrintable(plans));
    }
};

QTEST_GUILESS_MAIN(TestPeopleCoursesRobustness)
#include "tst_people_courses_robustness.moc"

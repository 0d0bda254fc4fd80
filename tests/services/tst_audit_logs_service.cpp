/*
 * Checks how the audit log is read from the server: first the decoding of single entries, then the
 * request and the paging of the service. Every case is flattened to one line of text and compared
 * with the text in its row, where a leading "!" stands for an expected failure. Entry rows need no
 * server; a page row queues one fake answer, asks for a page, then checks both the request sent
 * and the result. Qt Test feeds the table built by a _data slot, row by row, to the slot of the
 * same name.
 */
#include "record_cases.h"
#include "services/audit_logs_service.h"

namespace {
// Missing optional values print as "-", while createdAt is printed as it is between quotes, so an
// absent date shows as ''. A new field needs a marker here and a change in the expected text of
// every successful row.
QString showEntry(const AuditEntry &e)
{
    using cases::text;
    QStringList changes;
    for (const auto &[field, change] : e.changes)
        changes << field + u'=' + json::dump(change);
    // The first call fills %1 to %9 in one pass and the second fills %10 to %14, so the order of
    // the arguments is the order of the markers.
    return QStringLiteral("%1 %2#%3 by %4/%5/%6/%7 %8 at '%9' %10 %11 -> %12 ip=%13 [%14]")
        .arg(e.action, e.entity, text(e.entityId), text(e.actorUserId), text(e.actorEmail), text(e.actorRole),
             text(e.actorPrenom), text(e.actorNom), e.createdAt)
        .arg(text(e.requestMethod), text(e.requestPath), text(e.statusCode), text(e.ipAddress),
             changes.join(u';'));
}
} // namespace

class TestAuditLogsService : public QObject
{
    Q_OBJECT
private slots:
    void entry_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete")
            << QByteArray(
                   R"({"actorUserId":12,"actorEmail":"a@b.c","actorRole":"Admin","actor":{"nom":"Dupont","prenom":"Léa"},"action":"UPDATE","entity":"cours","entityId":42,"changes":{"nom":{"from":"A","to":"B"}},"createdAt":"2025-03-05T14:07:00Z","requestMethod":"PUT","requestPath":"/cours/42","statusCode":200,"ipAddress":"10.0.0.1"})")
            << R"(UPDATE cours#42 by 12/a@b.c/Admin/Léa Dupont at '2025-03-05T14:07:00Z' PUT /cours/42 -> 200 ip=10.0.0.1 [nom={"from":"A","to":"B"}])";
        QTest::newRow("empty entry") << QByteArray("{}")
                                     << "UNKNOWN application#- by -/-/-/- - at '' - - -> - ip=- []";
        // Fractions are cut off, not rounded: 12.7 gives 12. The entity id is free text, so
        // "abc-1" is kept whole.
        QTest::newRow("numbers truncated, id as text")
            << QByteArray(R"({"actorUserId":12.7,"statusCode":404.0,"entityId":"abc-1"})")
            << "UNKNOWN application#abc-1 by 12/-/-/- - at '' - - -> 404 ip=- []";
        // An id that is neither text nor number is kept as compact JSON instead of failing the
        // entry.
        QTest::newRow("entity id of other kinds")
            << QByteArray(R"({"entityId":[1,2]})")
            << "UNKNOWN application#[1,2] by -/-/-/- - at '' - - -> - ip=- []";
        // Of the three changes just "prix" survives, because the values of "nom" and "x" are not
        // objects. Its null "from" must stay visible, as it is the old value.
        QTest::newRow("changes: objects only, null to object kept")
            << QByteArray(R"({"changes":{"nom":"B","prix":{"from":null,"to":{"a":1}},"x":[1]}})")
            << R"(UNKNOWN application#- by -/-/-/- - at '' - - -> - ip=- [prix={"from":null,"to":{"a":1}}])";
        QTest::newRow("changes not an object") << QByteArray(R"({"changes":[{"from":1}]})")
                                               << "UNKNOWN application#- by -/-/-/- - at '' - - -> - ip=- []";
        QTest::newRow("actor not an object is ignored")
            << QByteArray(R"({"actor":"Dupont"})")
            << "UNKNOWN application#- by -/-/-/- - at '' - - -> - ip=- []";
        QTest::newRow("action not text") << QByteArray(R"({"action":1})") << "!« action »";
        QTest::newRow("actor name not text") << QByteArray(R"({"actor":{"nom":1}})") << "!« nom »";
        QTest::newRow("status as text") << QByteArray(R"({"statusCode":"200"})") << "!« statusCode »";
        QTest::newRow("createdAt not text") << QByteArray(R"({"createdAt":1741183620})") << "!« createdAt »";
        // The brackets are balanced, so the JSON is well formed and the refusal comes from its
        // depth alone.
        QTest::newRow("change nested too deep")
            << QByteArray(R"({"changes":{"x":{"to":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}}}")
            << "!trop imbriquée";
    }
    void entry()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Parsing sits inside the lambda so that a failure is raised within readText() and becomes
        // text, not while the arguments are being built.
        COMPARE_OUTCOME(cases::readText([&] { return showEntry(AuditEntry::fromJson(json::parse(input))); }),
                        expected);
    }

    void page_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("actor"); // 0: all users
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected"); // entries total page limit pages
        QTest::newRow("first page")
            << 1 << 0 << 200
            << QByteArray(
                   R"({"items":[{"action":"READ"},{"action":"LOGIN"}],"total":120,"page":1,"limit":50})")
            << "/audit-logs?page=1&limit=50"
            << "2 120 1 50 3";
        // The answer has neither page nor limit, so the requested page 2 and the page size 50 are
        // used. A total of 0 still counts as one page.
        QTest::newRow("one user's") << 2 << 12 << 200 << QByteArray(R"({"items":[],"total":0})")
                                    << "/audit-logs?page=2&limit=50&actorUserId=12"
                                    << "0 0 2 50 1";
        // The number, the text and the null are skipped, leaving one entry. The total 51.5 is cut
        // to 51, which needs two pages of 50.
        QTest::newRow("defaults and stray items")
            << 3 << 0 << 200 << QByteArray(R"({"items":[{"action":"READ"},7,"x",null],"total":51.5})")
            << "/audit-logs?page=3&limit=50"
            << "1 51 3 50 2";
        // The limit in the answer wins over the requested 50: 3 entries at 2 a page make 2 pages.
        QTest::newRow("items not a list")
            << 1 << 0 << 200 << QByteArray(R"({"items":{"a":1},"total":3,"limit":2})")
            << "/audit-logs?page=1&limit=50"
            << "0 3 1 2 2";
        // The limit is reported as 0, but dividing by it is impossible, so the page count uses 50:
        // 120 entries make 3 pages.
        QTest::newRow("limit 0 counts with the page size")
            << 1 << 0 << 200 << QByteArray(R"({"total":120,"limit":0})") << "/audit-logs?page=1&limit=50"
            << "0 120 1 0 3";
        QTest::newRow("total as text")
            << 1 << 0 << 200 << QByteArray(R"({"total":"120"})") << "/audit-logs?page=1&limit=50"
            << "!« total »";
        QTest::newRow("not an object") << 1 << 0 << 200 << QByteArray("[]") << "/audit-logs?page=1&limit=50"
                                       << "!devrait être un objet";
        QTest::newRow("refused") << 1 << 0 << 403 << QByteArray() << "/audit-logs?page=1&limit=50"
                                 << "!Exception: Impossible de charger le journal (403)";
    }
    void page()
    {
        QFETCH(int, page);
        QFETCH(int, actor);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        TestEnv env;
        // The answer has to be queued before the call, since the request is made while outcome()
        // runs the task.
        env.server->enqueue(FakeResponse::json(status, body));
        const QString got =
            cases::outcome(AuditLogsService().page(page, actor ? std::optional<int>(actor) : std::nullopt),
                           [](const AuditPage &p) {
                               return QStringLiteral("%1 %2 %3 %4 %5")
                                   .arg(p.entries.size())
                                   .arg(p.total)
                                   .arg(p.page)
                                   .arg(p.limit)
                                   .arg(p.pageCount());
                           });
        // Checked for failing rows too: a refused or unreadable answer must still follow exactly
        // one request with the right query.
        QCOMPARE(cases::onlyRequest(env), "GET " + target);
        COMPARE_OUTCOME(got, expected);
    }
};

// The test needs an event loop but no GUI. The .moc include below is required because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAuditLogsService)
#include "tst_audit_logs_service.moc"

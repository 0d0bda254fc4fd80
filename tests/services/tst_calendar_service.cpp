/*
 * Checks the decoding of calendar events, which hold either courses or plans, and the call that
 * lists the user's own events. Common fields are decoded strictly, so a wrong type fails the
 * event, while plan fields are looked up later in the raw object and are merely left out when they
 * do not fit. The decoding tests work on JSON alone; the listing test goes through a fake server
 * with a signed-in client.
 */
#include "service_table.h"
#include "services/calendar_service.h"

namespace {
// Type and title are printed without a fallback because decoding always gives them a value; the
// other four show "-" when absent.
QString eventText(const CalendarEvent &e)
{
    const auto opt = [](const std::optional<QString> &s) { return s.value_or(QStringLiteral("-")); };
    return QStringList{e.type,       e.id ? QString::number(*e.id) : QStringLiteral("-"),
                       e.title,      opt(e.date),
                       opt(e.start), opt(e.end)}
        .join(QStringLiteral(" | "));
}
} // namespace

class TestCalendarService : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // type | id | title | date | start | end
        QTest::newRow("empty object: a course titled Événement")
            << QByteArray("{}") << "cours | - | Événement | - | - | -";
        // The id 9.7 is cut to 9; the times stay text exactly as received.
        QTest::newRow("plan with every common field")
            << QByteArray(
                   R"({"type":"plan","id":9.7,"title":"Cardio","date":"2025-03-05","start":"18:00:00","end":"19:00:00"})")
            << "plan | 9 | Cardio | 2025-03-05 | 18:00:00 | 19:00:00";
        // "nom" and "startDate" stand in for a missing "title" and "date", and a null type counts
        // as a missing one, hence "cours".
        QTest::newRow("nom and startDate as alternatives")
            << QByteArray(R"({"nom":"Yoga","startDate":"2025-03-06","type":null})")
            << "cours | - | Yoga | 2025-03-06 | - | -";
        QTest::newRow("title wins over nom")
            << QByteArray(R"({"title":"A","nom":"B","date":"d1","startDate":"d2"})")
            << "cours | - | A | d1 | - | -";
        QTest::newRow("null title falls back to nom")
            << QByteArray(R"({"title":null,"nom":"B"})") << "cours | - | B | - | - | -";
        // The fallback is for a missing or null title only. A title of 5 is an error even though
        // "nom" could be used.
        QTest::newRow("title of the wrong type") << QByteArray(R"({"title":5,"nom":"B"})") << "!~« title »";
        QTest::newRow("alternative of the wrong type")
            << QByteArray(R"({"startDate":20250305})") << "!~« startDate »";
        QTest::newRow("id as text") << QByteArray(R"({"id":"9"})") << "!~« id »";
        QTest::newRow("type as number") << QByteArray(R"({"type":1})") << "!~« type »";
        QTest::newRow("start as number") << QByteArray(R"({"start":18})") << "!~« start »";
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QString got;
        try {
            got = eventText(CalendarEvent::fromJson(json::parse(body)));
        } catch (const DecodeError &e) {
            got = u'!' + e.message();
        }
        verifyOutcome(got, expected);
    }

    void planFieldsComeFromTheRawObject()
    {
        // Both "id" and "planId" are present with different values, so planId() is shown to read
        // its own key: 12, not 4.
        const auto plan = CalendarEvent::fromJson(json::parse(QByteArray(
            R"({"type":"plan","id":4,"planId":12.0,"assignedBy":7,"datePlanUser":"2025-03-05","heureDebut":"18:00:00"})")));
        QVERIFY(plan.isPlan());
        QCOMPARE(plan.planId(), 12);
        QCOMPARE(plan.assignedBy(), 7);
        QCOMPARE(plan.rawText("datePlanUser"), QStringLiteral("2025-03-05"));
        QCOMPARE(plan.rawText("heureFin"), std::nullopt);
        // Secondary fields of the wrong type are only left out.
        const auto odd = CalendarEvent::fromJson(
            json::parse(QByteArray(R"({"type":"plan","planId":"12","assignedBy":7.0,"heureDebut":18})")));
        // The two numbers follow different rules: planId() took 12.0 above but not the text "12",
        // while assignedBy() takes 7 but not 7.0.
        QCOMPARE(odd.planId(), std::nullopt);
        QCOMPARE(odd.assignedBy(), std::nullopt);
        QCOMPARE(odd.rawText("heureDebut"), std::nullopt);
    }

    void mine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("events") << 200 << QByteArray(R"([{"id":1,"title":"Yoga"},{"type":"plan","id":2}])")
                                << "[1,2]";
        QTest::newRow("none") << 200 << QByteArray("[]") << "[]";
        QTest::newRow("not a list") << 200 << QByteArray(R"({"events":[]})") << "!~devrait être une liste";
        // One bad element fails the whole list; the valid first event is not returned alone.
        QTest::newRow("an element not an object")
            << 200 << QByteArray(R"([{"id":1},"x"])") << "!~devrait être un objet";
        QTest::newRow("403") << 403 << QByteArray() << "!Exception: Erreur 403";
        // The server's message is ignored here, and the status code alone makes the text.
        QTest::newRow("500") << 500 << QByteArray(R"({"message":"x"})") << "!Exception: Erreur 500";
    }
    void mine()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestEnv env;
        env.signIn(8, roles::Client);
        env.server->enqueue(FakeResponse::json(status, body));
        // The lambda is a coroutine called on the spot, so fetching and formatting form one task
        // and a failure in either reaches outcome(). It captures nothing that could go out of
        // scope.
        verifyOutcome(
            outcome([]() -> QCoro::Task<QString> { co_return idsOf(co_await CalendarService().mine()); }()),
            expected);
        QCOMPARE(seenText(*env.server), QStringLiteral("GET /calendar/mine"));
    }
};

QTEST_GUILESS_MAIN(TestCalendarService)
#include "tst_calendar_service.moc"

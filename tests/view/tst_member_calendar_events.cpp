/*
 * Checks, without a window or a server, how calendar entries read from JSON become boxes on the
 * calendar and records in an iCalendar file. Events and a cached studio go into
 * memberAppointments() or memberIcsEvents(), and the results are compared with expected times,
 * colours and texts. An appointment's id must lead back to the very event it came from, so the
 * event list has to stay alive and unmoved while it is compared by address. The records finally go
 * through writeIcs() to check the written lines.
 */
#include "view/calendar/member_calendar_events.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text without a zone is taken as local time, and text that does not read gives an invalid date.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Goes through the JSON reader, so the rows also cover the alternative field names, such as date,
// startDate and datePlanUser for the day.
CalendarEvent eventFrom(const char *json)
{
    return CalendarEvent::fromJson(Json::parse(json));
}

// Differs from the room and coach colours below, so a box in this colour shows that no other was
// found.
const QColor Fallback(0xD0, 0xE4, 0xFF);

// A studio as the screen would have cached it: course 1 in room 2 (yellow),
// plan 3 led by coach 7 in room 4 (blue); member 5 has no colour, coach 7 a
// green one.
MemberCalendarCaches studioCaches()
{
    MemberCalendarCaches c;
    SalleDto yellow;
    yellow.id = 2;
    yellow.nom = QStringLiteral("Salle Soleil");
    yellow.backcolor = QStringLiteral("#FFE082");
    SalleDto blue;
    blue.id = 4;
    blue.nom = QStringLiteral("Salle Lune");
    // A second notation, 0xAARRGGBB, beside #RRGGBB: the leading FF is the opacity, and the blue
    // expected below is 1E 88 E5.
    blue.backcolor = QStringLiteral("0xFF1E88E5");
    c.salles = {{2, yellow}, {4, blue}};
    // The course entries in these tests name neither room nor coach; these two maps supply them by
    // course id. Courses 2 and 9 are absent on purpose of the rows that expect no room.
    c.coursSalle = {{1, 2}};
    c.coursCoach = {{1, 7}};
    PlanDto plan;
    plan.id = 3;
    plan.nom = QStringLiteral("Remise en forme");
    plan.salleId = 4;
    plan.coachId = 7;
    c.plans = {{3, plan}};
    PersonName coach;
    coach.id = 7;
    coach.nom = QStringLiteral("Roy");
    // The leading blank has to be trimmed: the export test expects "Coach: Léa Roy" with single
    // spaces.
    coach.prenom = QStringLiteral(" Léa");
    coach.backcolor = QStringLiteral("#43A047");
    // Has no colour, so a plan assigned by person 5 must take its colour from elsewhere.
    PersonName member;
    member.id = 5;
    member.nom = QStringLiteral("Martin");
    c.users = {{7, coach}, {5, member}};
    return c;
}

} // namespace

class TestMemberCalendarEvents : public QObject
{
    Q_OBJECT
private slots:
    void formatTimeHHMM_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("HH:MM:SS") << u"09:30:00"_s << u"09:30"_s;
        // Just the seconds are dropped; no zero is put in front.
        QTest::newRow("one-digit hour kept as written") << u"9:30:00"_s << u"9:30"_s;
        QTest::newRow("HH:MM") << u"18:05"_s << u"18:05"_s;
        QTest::newRow("first time in a text") << u"de 7:15 à 8:00"_s << u"7:15"_s;
        QTest::newRow("date-time without zone") << u"2025-03-05T07:05:00"_s << u"07:05"_s;
        QTest::newRow("UTC date-time") << u"2025-03-05T18:45:00Z"_s << u"18:45"_s;
        // 18:45 at two hours ahead of UTC is 16:45 in UTC, and that is what is shown, not the time
        // as written.
        QTest::newRow("offset: its UTC time") << u"2025-03-05T18:45:00+02:00"_s << u"16:45"_s;
        QTest::newRow("empty") << QString() << u"-"_s;
        QTest::newRow("garbage") << u"bientôt"_s << u"-"_s;
        QTest::newRow("one piece") << u"9"_s << u"-"_s;
        // Unlike the "de 7:15 à 8:00" row, the time inside this text must not be picked out.
        QTest::newRow("unreadable date-time") << u"Tomorrow 10:00"_s << u"-"_s;
    }
    void formatTimeHHMM()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The leading :: reaches the tested function, which this slot of the same name would
        // otherwise hide.
        QCOMPARE(::formatTimeHHMM(text), shown);
    }

    void eventsBecomeAppointments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QDateTime>("start"); // invalid: left out
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QColor>("colour"); // invalid: the calendar's own

        const QColor yellow(0xFF, 0xE0, 0x82), blue(0x1E, 0x88, 0xE5), green(0x43, 0xA0, 0x47);
        QTest::newRow("no type is a course, no title 'Événement'")
            << QByteArray(R"({"id":1,"date":"2025-03-05","start":"10:00:00","end":"11:00:00"})")
            << u"Événement"_s << at("2025-03-05T10:00:00") << at("2025-03-05T11:00:00") << false << yellow;
        // Covers three things: startDate serves as the day, "7:5" reads as 07:05, and course 9 has
        // no cached room, so the fallback colour is used.
        QTest::newRow("course named by 'nom', room unknown")
            << QByteArray(
                   R"({"type":"cours","id":9,"nom":"Yoga","startDate":"2025-03-05","start":"7:5","end":"8:00"})")
            << u"Yoga"_s << at("2025-03-05T07:05:00") << at("2025-03-05T08:00:00") << false << Fallback;
        // A course needs its end, whereas a plan without one gets an hour, as a later row shows.
        QTest::newRow("course without end is left out")
            << QByteArray(R"({"type":"cours","id":1,"title":"Yoga","date":"2025-03-05","start":"10:00:00"})")
            << QString() << QDateTime() << QDateTime() << false << QColor();
        QTest::newRow("course without date is left out")
            << QByteArray(R"({"type":"cours","id":1,"start":"10:00:00","end":"11:00:00"})") << QString()
            << QDateTime() << QDateTime() << false << QColor();
        // An end earlier than the start belongs to the following day: 23:30 to 00:30 runs from 5
        // to 6 March.
        QTest::newRow("course across midnight ends the next day")
            << QByteArray(R"({"type":"cours","id":1,"title":"Nuit","date":"2025-03-05","start":"23:30:00",)"
                          R"("end":"00:30:00"})")
            << u"Nuit"_s << at("2025-03-05T23:30:00") << at("2025-03-06T00:30:00") << false << yellow;
        // The assigner's colour comes before the room's: coach 7 is green and plan 3 is in the
        // blue room, and green is expected. With no end given, 18:00 runs to 19:00.
        QTest::newRow("plan without end lasts one hour, assigner's colour")
            << QByteArray(R"({"type":"plan","id":40,"title":"Remise en forme","datePlanUser":"2025-03-05",)"
                          R"("heureDebut":"18:00:00","planId":3,"assignedBy":7})")
            << u"Remise en forme"_s << at("2025-03-05T18:00:00") << at("2025-03-05T19:00:00") << false
            << green;
        // Person 5 has no colour, so the search goes on from plan 3 to room 4, which is blue. The
        // end is read from heureFin.
        QTest::newRow("plan of an assigner without colour: its room's")
            << QByteArray(
                   R"({"type":"plan","id":41,"title":"Circuit","date":"2025-03-06","start":"09:00:00",)"
                   R"("heureFin":"09:45:00","planId":3,"assignedBy":5})")
            << u"Circuit"_s << at("2025-03-06T09:00:00") << at("2025-03-06T09:45:00") << false << blue;
        // Plan 99 is not cached, and the assigner is given as the text "7", which must not be
        // taken for coach 7: the box would then be green.
        QTest::newRow("plan nobody can colour: the theme's")
            << QByteArray(R"({"type":"plan","id":42,"title":"Seul","date":"2025-03-06","start":"09:00:00",)"
                          R"("end":"10:00:00","planId":99,"assignedBy":"7"})")
            << u"Seul"_s << at("2025-03-06T09:00:00") << at("2025-03-06T10:00:00") << false << Fallback;
        // The end is exclusive, so one whole day runs from midnight on the 7th to midnight on the
        // 8th. The colour is left to the calendar even though coach 7 has one.
        QTest::newRow("plan with a day and no start is all-day")
            << QByteArray(
                   R"({"type":"plan","id":43,"title":"Mobilité","datePlanUser":"2025-03-07","planId":3,)"
                   R"("assignedBy":7})")
            << u"Mobilité"_s << at("2025-03-07T00:00:00") << at("2025-03-08T00:00:00") << true << QColor();
        QTest::newRow("another kind is placed like a plan")
            << QByteArray(
                   R"({"type":"seance","id":44,"title":"Bilan","date":"2025-03-07","start":"12:00:00"})")
            << u"Bilan"_s << at("2025-03-07T12:00:00") << at("2025-03-07T13:00:00") << false << Fallback;
        QTest::newRow("plan without day is left out")
            << QByteArray(R"({"type":"plan","id":45,"title":"Plus tard","heureDebut":"18:00:00"})")
            << QString() << QDateTime() << QDateTime() << false << QColor();
        // A start that is present but unreadable drops the entry; the all-day form is for plans
        // with no start at all.
        QTest::newRow("plan whose start does not read is left out")
            << QByteArray(R"({"type":"plan","id":46,"date":"2025-03-05","start":"18h"})") << QString()
            << QDateTime() << QDateTime() << false << QColor();
        QTest::newRow("plan whose day does not read is left out")
            << QByteArray(R"({"type":"plan","id":47,"date":"mardi"})") << QString() << QDateTime()
            << QDateTime() << false << QColor();
    }
    void eventsBecomeAppointments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, subject);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, allDay);
        QFETCH(QColor, colour);
        const std::vector<CalendarEvent> events{eventFrom(json.constData())};
        const std::vector<CalendarAppointment> shown = memberAppointments(events, studioCaches(), Fallback);
        // An invalid expected start marks a row whose event must be left out; its other columns
        // are then not looked at.
        if (!start.isValid()) {
            QVERIFY(shown.empty());
            return;
        }
        QCOMPARE(shown.size(), size_t(1));
        const CalendarAppointment &a = shown.front();
        QCOMPARE(a.subject, subject);
        QCOMPARE(a.start, start);
        QCOMPARE(a.end, end);
        QCOMPARE(a.allDay, allDay);
        // Validity is compared first, because an invalid colour is a result of its own: the
        // calendar picks the colour.
        QCOMPARE(a.background.isValid(), colour.isValid());
        if (colour.isValid()) {
            QCOMPARE(a.background.rgba(), colour.rgba());
            QVERIFY2(a.foreground.isValid(), "a coloured box names its text colour");
        }
        // Compares addresses, so the key must find the element of this list and not an equal copy.
        QCOMPARE(memberEventForKey(events, a.id), &events.front());
    }

    void courseAndPlanWithTheSameIdStayApart()
    {
        // A course and a plan share the number 5, and two courses have no id at all, so neither
        // the number nor the id alone can tell the four apart.
        const std::vector<CalendarEvent> events{
            eventFrom(
                R"({"type":"cours","id":5,"title":"Yoga","date":"2025-03-05","start":"10:00","end":"11:00"})"),
            eventFrom(R"({"type":"plan","id":5,"title":"Circuit","date":"2025-03-05","start":"12:00:00"})"),
            eventFrom(
                R"({"type":"cours","title":"Sans id","date":"2025-03-05","start":"14:00","end":"15:00"})"),
            eventFrom(
                R"({"type":"cours","title":"Sans id","date":"2025-03-06","start":"14:00","end":"15:00"})")};
        // Empty caches cost the boxes their colours, not their places: the four are still
        // expected.
        const std::vector<CalendarAppointment> shown = memberAppointments(events, {}, Fallback);
        QCOMPARE(shown.size(), size_t(4));
        // Relies on the appointments coming out in the order of the events.
        for (size_t i = 0; i < shown.size(); ++i)
            QCOMPARE(memberEventForKey(events, shown[i].id), &events[i]);
        // A bare number would fit both the course and the plan, so it must find nothing.
        QVERIFY(!memberEventForKey(events, QVariant(5)));
    }

    void icsHoldsTheVisibleEvents()
    {
        const std::vector<CalendarEvent> events{
            eventFrom(R"({"type":"cours","id":1,"title":"Yoga, doux","date":"2025-03-05","start":"10:00:00",)"
                      R"("end":"11:00:00","canceled":true})"),
            eventFrom(R"({"type":"plan","id":40,"title":"Remise en forme","datePlanUser":"2025-03-05",)"
                      R"("heureDebut":"18:00:00","planId":3,"assignedBy":7})"),
            eventFrom(R"({"type":"plan","id":43,"title":"Mobilité","datePlanUser":"2025-03-09","planId":3})"),
            eventFrom(R"({"type":"cours","id":2,"title":"Sans salle","date":"2025-03-03","start":"00:00",)"
                      R"("end":"00:45","status":"pending"})"),
            // Outside the week, or not placeable: not written.
            eventFrom(R"({"type":"cours","id":3,"title":"Avant","date":"2025-03-02","start":"23:00",)"
                      R"("end":"23:30"})"),
            eventFrom(R"({"type":"plan","id":44,"title":"Après","datePlanUser":"2025-03-10"})"),
            eventFrom(R"({"type":"plan","id":45,"title":"Sans jour","heureDebut":"10:00:00"})")};
        // Both days are included: the entry at midnight on the 3rd and the whole day on the 9th
        // are kept, while 23:00 on the 2nd and the 10th are not.
        const std::vector<IcsEvent> ics =
            memberIcsEvents(events, studioCaches(), QDate(2025, 3, 3), QDate(2025, 3, 9));
        QCOMPARE(ics.size(), size_t(4));

        // The uid joins kind and id, which keeps a course and a plan with the same number apart in
        // the file.
        QCOMPARE(ics[0].uid, u"cours-1@kelumo"_s);
        QCOMPARE(ics[0].summary, u"Yoga, doux"_s);
        QCOMPARE(ics[0].location, u"Salle Soleil"_s);
        QCOMPARE(ics[0].description, u"Coach: Léa Roy"_s);
        QCOMPARE(ics[0].start, at("2025-03-05T10:00:00"));
        QVERIFY(ics[0].cancelled);
        QVERIFY(!ics[0].tentative);

        QCOMPARE(ics[1].uid, u"plan-40@kelumo"_s);
        QCOMPARE(ics[1].location, u"Salle Lune"_s);
        QCOMPARE(ics[1].description, u"Coach: Léa Roy"_s);
        // The one-hour default applies to the export as well: 18:00 gives 19:00.
        QCOMPARE(ics[1].end, at("2025-03-05T19:00:00"));
        QVERIFY(!ics[1].allDay);

        QCOMPARE(ics[2].uid, u"plan-43@kelumo"_s);
        QVERIFY(ics[2].allDay);
        QCOMPARE(ics[2].start.date(), QDate(2025, 3, 9));

        QCOMPARE(ics[3].uid, u"cours-2@kelumo"_s);
        QVERIFY2(ics[3].location.isEmpty() && ics[3].description.isEmpty(),
                 "unknown room and coach are left out");
        QVERIFY2(ics[3].tentative && !ics[3].cancelled, "a pending registration is not confirmed yet");

        const QByteArray file = writeIcs(ics, QStringLiteral("Mon calendrier"));
        // iCalendar text needs a backslash before a comma, and its lines end with CR LF.
        QVERIFY(file.contains("SUMMARY:Yoga\\, doux\r\n"));
        // Whole days are written as dates without a time. DTEND is exclusive, so the 9th alone
        // ends on the 10th.
        QVERIFY(file.contains("DTSTART;VALUE=DATE:20250309\r\nDTEND;VALUE=DATE:20250310\r\n"));
        QVERIFY(file.contains("STATUS:CANCELLED"));
        QVERIFY(file.contains("STATUS:TENTATIVE"));
    }
};

QTEST_MAIN(TestMemberCalendarEvents)
#include "tst_member_calendar_events.moc"

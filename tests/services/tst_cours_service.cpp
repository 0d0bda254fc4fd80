/*
 * Tests the course service and its data types against canned JSON replies. The reading tests
 * decode a body and compare the result, or the decode error, as text. The operation tests name an
 * operation in each row, which perform turns into a service call whose result is again flattened
 * to text. That way one table can hold the reply, the expected request and the expected outcome
 * for calls with different return types. Expected text starting with "!" stands for an error, and
 * "!~" introduces just a fragment of its message.
 */
#include "service_table.h"
#include "services/cours_service.h"

namespace {
const QByteArray Course = R"({"id":4,"nom":"Yoga","societeId":3})";
// What Course becomes after decoding and encoding: nbreCours, attendanceValidated and canceled are
// absent from the input yet written with their defaults, while unset optional fields such as
// coachId stay out.
const QString CourseBack = QStringLiteral(
    R"({"id":4,"nom":"Yoga","nbreCours":1,"societeId":3,"attendanceValidated":false,"canceled":false})");

CoursDto newCourse()
{
    CoursDto c;
    c.nom = QStringLiteral("Pilates");
    c.societeId = 3;
    c.dateCours = QStringLiteral("2025-03-05");
    return c;
}

QString countsText(const std::map<int, int> &counts)
{
    QStringList parts;
    // std::map iterates in ascending key order, so the text does not depend on the order of keys
    // in the reply: {13:4, 12:3} gives "12=3,13=4".
    for (const auto &[id, n] : counts)
        parts << QStringLiteral("%1=%2").arg(id).arg(n);
    return parts.join(u',');
}

QString offerText(const std::vector<AvailableCoursDto> &list)
{
    QStringList parts;
    // The three texts go into a single arg call, which replaces them in one pass. Chained calls
    // would search the inserted text again, so a course name containing "%3" would be altered.
    for (const auto &c : list)
        parts << QStringLiteral("%1 %2 / %3 / %4").arg(c.id).arg(c.nom, c.coachName(), c.salleName());
    return parts.join(QStringLiteral(" | "));
}

// Both parameters are taken by value because a coroutine copies them into its own frame. With
// references, they could dangle once the task is suspended and the caller's objects are gone.
QCoro::Task<QString> perform(QString op, CoursService cours)
{
    if (op == "list") co_return idsOf(co_await cours.list());
    if (op == "list all filters")
        co_return idsOf(
            co_await cours.list({.societeId = 3, .coachId = 7, .salleId = 2, .date = QDate(2025, 3, 5)}));
    if (op == "list room") co_return idsOf(co_await cours.list({.salleId = 2}));
    // A year below 1000 shows whether the date is padded: it must go out as 0987-01-02 and not as
    // 987-01-02.
    if (op == "list company and date")
        co_return idsOf(co_await cours.list({.societeId = 3, .date = QDate(987, 1, 2)}));
    if (op == "getById") co_return jsonText(co_await cours.getById(4));
    if (op == "create") co_return jsonText(co_await cours.create(newCourse()));
    if (op == "update") co_return jsonText(co_await cours.update(4, newCourse()));
    // No value is taken from this call, so "done" just records that it finished without throwing.
    // A refused cancel leaves through the exception and never reaches the co_return.
    if (op == "cancel") {
        co_await cours.cancel(4);
        co_return QStringLiteral("done");
    }
    if (op == "remove") {
        co_await cours.remove(4);
        co_return QStringLiteral("done");
    }
    if (op == "available") co_return offerText(co_await cours.available());
    if (op == "count") {
        std::vector<int> ids{12, 13, 14, 15};
        co_return countsText(co_await cours.countParticipants(std::move(ids)));
    }
    if (op == "validate") co_return QString::number(co_await cours.validateAttendance(4));
    // Reached when a row names an operation that has no branch above. A new row with a new name
    // therefore needs its branch here too.
    throw std::logic_error("unknown operation");
}
} // namespace

class TestCoursService : public QObject
{
    Q_OBJECT
private slots:
    void readingCourses_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        QTest::newRow("defaults, always-written keys") << Course << CourseBack;
        // The keys arrive in reverse order and must be written back in the fixed order. Fractions
        // are cut, not rounded: 12.7 places become 12 and coachId 7.9 becomes 7, while 3.0 is read
        // as 3.
        QTest::newRow("every field, numbers truncated, order kept")
            << QByteArray(
                   "{\"canceled\":true,\"attendanceValidated\":true,\"societeId\":3.0,\"remarquesClient\":"
                   "\"c\","
                   "\"remarquesCoach\":\"k\",\"nbrePlace\":12.7,\"inscriptionFin\":\"x\","
                   "\"inscriptionDebut\":\"y\","
                   "\"heureFin\":\"19:30:00\",\"heureDebut\":\"18:30:00\",\"dateCours\":\"2025-03-05\","
                   "\"salleId\":2,\"coachId\":7.9,\"nbreCours\":10,\"typeCoursId\":1,\"nom\":\"Yoga\",\"id\":"
                   "4.0}")
            << QStringLiteral(
                   "{\"id\":4,\"nom\":\"Yoga\",\"typeCoursId\":1,\"nbreCours\":10,\"coachId\":7,\"salleId\":"
                   "2,"
                   "\"dateCours\":\"2025-03-05\",\"heureDebut\":\"18:30:00\",\"heureFin\":\"19:30:00\","
                   "\"inscriptionDebut\":\"y\",\"inscriptionFin\":\"x\",\"nbrePlace\":12,"
                   "\"remarquesCoach\":\"k\",\"remarquesClient\":\"c\",\"societeId\":3,"
                   "\"attendanceValidated\":true,\"canceled\":true}");
        // A null counts as an absent key: nbreCours returns to 1 and canceled to false, while
        // nbrePlace, which has no default, is left out of the output.
        QTest::newRow("nulls give the defaults")
            << QByteArray(R"({"nom":"Yoga","societeId":3,"nbreCours":null,"canceled":null,"nbrePlace":null})")
            << QStringLiteral(
                   R"({"nom":"Yoga","nbreCours":1,"societeId":3,"attendanceValidated":false,"canceled":false})");
        QTest::newRow("no company") << QByteArray(R"({"nom":"Yoga"})") << "!~« societeId » manque";
        QTest::newRow("company as text")
            << QByteArray(R"({"nom":"Yoga","societeId":"3"})") << "!~« societeId »";
        QTest::newRow("places as text")
            << QByteArray(R"({"nom":"Y","societeId":3,"nbrePlace":"12"})") << "!~« nbrePlace »";
        // Numbers are not converted to flags, so 1 is an error and does not mean true.
        QTest::newRow("flag as 1") << QByteArray(R"({"nom":"Y","societeId":3,"canceled":1})")
                                   << "!~« canceled »";
        QTest::newRow("date as number")
            << QByteArray(R"({"nom":"Y","societeId":3,"dateCours":20250305})") << "!~« dateCours »";
        QTest::newRow("name as object") << QByteArray(R"({"nom":{"fr":"Y"},"societeId":3})") << "!~« nom »";
        // 1e12 is a valid JSON number but exceeds the largest 32-bit int, 2147483647. It has to be
        // reported as an error instead of being cut to some other id.
        QTest::newRow("id beyond int") << QByteArray(R"({"id":1e12,"nom":"Y","societeId":3})") << "!~« id »";
    }
    void readingCourses()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        verifyOutcome(readBack<CoursDto>(body), expected);
    }

    void readingTheOffer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>(
            "expected"); // "name / coach / room / places / left / status", or "!~" error

        QTest::newRow("bare: defaults and dashes")
            << QByteArray(R"({"id":1,"societeId":3})") << "Cours / — / — / - / 0 / -";
        QTest::newRow("ids without references")
            << QByteArray(
                   R"({"id":1,"societeId":3,"nom":null,"coachId":7,"salleId":2.0,"nbrePlace":12,"inscriptions":4.5})")
            << "Cours / Coach #7 / Salle #2 / 12 / 4 / -";
        // The given name " Léa " is trimmed and the empty family name adds no space, so the result
        // is exactly "Léa". nbrePlace is not sent, hence the "-", and placesRestantes does not
        // fill it.
        QTest::newRow("references win over ids")
            << QByteArray(
                   R"({"id":1,"societeId":3,"nom":"Yoga","coachId":7,"coach":{"id":7,"prenom":" Léa ","nom":""},)"
                   R"("salleId":2,"salle":{"id":2,"nom":"Studio A"},"placesRestantes":3,"myStatus":"PENDING"})")
            << "Yoga / Léa / Studio A / - / 0 / PENDING";
        // Names that are blank after trimming count as missing. Neither coachId nor salleId is
        // sent here, so the 7 and the 2 in the labels come from the ids inside the nested objects.
        QTest::newRow("empty names fall back to ids")
            << QByteArray(
                   R"({"id":1,"societeId":3,"coach":{"id":7,"prenom":" ","nom":null},"salle":{"id":2,"nom":""}})")
            << "Cours / Coach #7 / Salle #2 / - / 0 / -";
        QTest::newRow("both names")
            << QByteArray(R"({"id":1,"societeId":3,"coach":{"id":7,"prenom":"Léa","nom":"Roy"}})")
            << "Cours / Léa Roy / — / - / 0 / -";
        // A reference of the wrong type is dropped and the name falls back to the id, or to a dash
        // for the room. The next row differs: an object is accepted as a reference, so its missing
        // id is an error.
        QTest::newRow("references that are not objects are ignored")
            << QByteArray(R"({"id":1,"societeId":3,"coachId":7,"coach":"Léa","salle":[2]})")
            << "Cours / Coach #7 / — / - / 0 / -";
        QTest::newRow("reference without id")
            << QByteArray(R"({"id":1,"societeId":3,"coach":{"nom":"Roy"}})") << "!~« id » manque";
        QTest::newRow("no id") << QByteArray(R"({"societeId":3})") << "!~« id » manque";
        QTest::newRow("status as bool")
            << QByteArray(R"({"id":1,"societeId":3,"myStatus":true})") << "!~« myStatus »";
    }
    void readingTheOffer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QString got;
        // Only decoding errors become text for the comparison. Another kind of exception passes
        // through this handler and cannot be mistaken for an expected outcome.
        try {
            const auto c = AvailableCoursDto::fromJson(json::parse(body));
            got = QStringList{c.nom,
                              c.coachName(),
                              c.salleName(),
                              c.nbrePlace ? QString::number(*c.nbrePlace) : QStringLiteral("-"),
                              QString::number(c.inscriptions),
                              c.myStatus.value_or(QStringLiteral("-"))}
                      .join(QStringLiteral(" / "));
        } catch (const DecodeError &e) {
            got = u'!' + e.message();
        }
        verifyOutcome(got, expected);
    }

    // The waiting-list rank is an integer or nothing: a rank sent as text or
    // as a fraction is a fault of the server, not a place to guess.
    void waitingListRank_data()
    {
        QTest::addColumn<QByteArray>("rank"); // the JSON after "myRangAttente":, empty for no key
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QByteArray() << "-";
        QTest::newRow("null") << QByteArray("null") << "-";
        QTest::newRow("second") << QByteArray("2") << "2";
        // 2.0 is refused although its value is whole. The ids are read less strictly: salleId 2.0
        // is accepted as 2 in the offer rows.
        QTest::newRow("fraction") << QByteArray("2.0") << "!~« myRangAttente »";
        QTest::newRow("text") << QByteArray(R"("2")") << "!~« myRangAttente »";
    }
    void waitingListRank()
    {
        QFETCH(QByteArray, rank);
        QFETCH(QString, expected);
        // The object is left open so that the rank can be appended before the closing brace. Rank
        // "2" adds ,"myRangAttente":2 while an empty rank adds no key at all, which differs from
        // sending null.
        QByteArray body = R"({"id":1,"societeId":3,"myStatus":"pending")";
        if (!rank.isEmpty()) body += R"(,"myRangAttente":)" + rank;
        body += '}';
        QString got;
        try {
            const auto c = AvailableCoursDto::fromJson(json::parse(body));
            got = c.myRangAttente ? QString::number(*c.myRangAttente) : QStringLiteral("-");
            // A new request starts without the rank of the old one.
            QVERIFY(!c.withMyStatus(QStringLiteral("pending")).myRangAttente);
        } catch (const DecodeError &e) {
            got = u'!' + e.message();
        }
        verifyOutcome(got, expected);
    }

    void requestedPlaceChangesOnlyTheStatus()
    {
        const auto c = AvailableCoursDto::fromJson(
            json::parse(QByteArray(R"({"id":1,"societeId":3,"nom":"Yoga","nbrePlace":8})")));
        // withMyStatus returns a changed copy. The last check below makes sure that the source
        // object keeps its empty status.
        const auto asked = c.withMyStatus(QStringLiteral("pending"));
        QCOMPARE(asked.myStatus, QStringLiteral("pending"));
        QCOMPARE(asked.nom, c.nom);
        QCOMPARE(asked.nbrePlace, c.nbrePlace);
        QVERIFY(!c.myStatus);
    }

    void operations_data()
    {
        operationColumns();

        // The body expected for newCourse(), shared by create and update. It has no id key because
        // newCourse() sets none, even for update, where the id 4 appears just in the path.
        const QString sent =
            QStringLiteral(R"({"nom":"Pilates","nbreCours":1,"dateCours":"2025-03-05","societeId":3,)"
                           R"("attendanceValidated":false,"canceled":false})");
        const QByteArray two = "[" + Course + R"(,{"id":5,"nom":"B","societeId":3}])";

        QTest::newRow("list, no filter") << "list" << 200 << two << "GET /cours"
                                         << "[4,5]";
        // The query is compared as text, so the parameter order matters as well as the values.
        // Filters that are not set leave no empty parameter behind, as the room-only row shows.
        QTest::newRow("list, every filter in order")
            << "list all filters" << 200 << QByteArray("[]")
            << "GET /cours?societeId=3&coachId=7&salleId=2&date=2025-03-05"
            << "[]";
        QTest::newRow("list, room only") << "list room" << 200 << QByteArray("[]") << "GET /cours?salleId=2"
                                         << "[]";
        QTest::newRow("list, four-digit year")
            << "list company and date" << 200 << QByteArray("[]") << "GET /cours?societeId=3&date=0987-01-02"
            << "[]";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /cours"
                                  << "!Exception: Erreur 500";
        // The first course is valid, yet no partial list is returned. The second lacks societeId
        // too, but the error names nom, so nom is read first.
        QTest::newRow("list, a bad course fails all")
            << "list" << 200 << QByteArray(R"([{"nom":"A","societeId":1},{"nom":2}])") << "GET /cours"
            << "!~« nom »";

        QTest::newRow("get unwraps the course")
            << "getById" << 200 << QByteArray(R"({"cours":)" + Course + "}") << "GET /cours/4" << CourseBack;
        QTest::newRow("get without the wrapper") << "getById" << 200 << Course << "GET /cours/4"
                                                 << "!~« cours » manque";
        // A null wrapper gives the same error as a missing one, whereas the array in the next row
        // is reported as not being an object.
        QTest::newRow("get, wrapper null")
            << "getById" << 200 << QByteArray(R"({"cours":null})") << "GET /cours/4"
            << "!~« cours » manque";
        QTest::newRow("get, wrapper not an object")
            << "getById" << 200 << QByteArray(R"({"cours":[1]})") << "GET /cours/4"
            << "!~devrait être un objet";
        QTest::newRow("get 404") << "getById" << 404 << QByteArray() << "GET /cours/4"
                                 << "!Exception: Cours non trouvé";
        QTest::newRow("get 500") << "getById" << 500 << QByteArray() << "GET /cours/4"
                                 << "!Exception: Erreur 500";

        QTest::newRow("create") << "create" << 201 << Course << "POST /cours " + sent << CourseBack;
        // On a 400, create passes on the server's own message. With an HTML body there is no
        // message to read, so the next row expects the fixed text with the status code. Update
        // ignores the message even when one is sent: its 409 row drops "x".
        QTest::newRow("create refused with a text")
            << "create" << 400 << QByteArray(R"({"message":"Salle occupée"})") << "POST /cours " + sent
            << "!Exception: Salle occupée";
        QTest::newRow("create 500 html") << "create" << 500 << QByteArray("<h1>oops</h1>")
                                         << "POST /cours " + sent << "!Exception: Création échouée (500)";
        QTest::newRow("update") << "update" << 200 << Course << "PUT /cours/4 " + sent << CourseBack;
        QTest::newRow("update 404") << "update" << 404 << QByteArray() << "PUT /cours/4 " + sent
                                    << "!Exception: Cours non trouvé";
        QTest::newRow("update 409") << "update" << 409 << QByteArray(R"({"message":"x"})")
                                    << "PUT /cours/4 " + sent << "!Exception: Mise à jour échouée (409)";
        QTest::newRow("cancel") << "cancel" << 200 << QByteArray("{}") << "POST /cours/4/cancel"
                                << "done";
        QTest::newRow("cancel 404") << "cancel" << 404 << QByteArray() << "POST /cours/4/cancel"
                                    << "!Exception: Cours non trouvé";
        QTest::newRow("cancel 409") << "cancel" << 409 << QByteArray() << "POST /cours/4/cancel"
                                    << "!Exception: Annulation échouée (409)";
        // A 204 reply has no body, so remove has to succeed without parsing JSON.
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /cours/4"
                                << "done";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /cours/4"
                                    << "!Exception: Cours non trouvé";
        QTest::newRow("remove 500") << "remove" << 500 << QByteArray() << "DELETE /cours/4"
                                    << "!Exception: Suppression échouée (500)";

        QTest::newRow("offer") << "available" << 200
                               << QByteArray(
                                      R"([{"id":1,"societeId":3,"nom":"Yoga","coach":{"id":7,"nom":"Roy"}},)"
                                      R"({"id":2,"societeId":3,"salleId":9}])")
                               << "GET /cours/available"
                               << "1 Yoga / Roy / — | 2 Cours / — / Salle #9";
        QTest::newRow("offer 500") << "available" << 500 << QByteArray() << "GET /cours/available"
                                   << "!Exception: Erreur 500";

        // Keys that are not numbers are skipped, so "x" disappears. The text "4" is read as 4 and
        // 2.9 is cut to 2, while null and true count as 0. A bad value thus affects its own course
        // and not the whole reply.
        QTest::newRow("counts: numbers, texts, null, junk keys")
            << "count" << 200 << QByteArray(R"({"12":3,"x":5,"13":"4","14":null,"15":2.9,"16":true})")
            << "GET /cours/count-participants?ids=12,13,14,15"
            << "12=3,13=4,14=0,15=2,16=0";
        // 1e300 is a number but far outside the int range, so it becomes 0 like the values of the
        // wrong type.
        QTest::newRow("counts: unreadable values count 0")
            << "count" << 200 << QByteArray(R"({"12":"beaucoup","13":[1],"14":1e300,"15":{"n":1}})")
            << "GET /cours/count-participants?ids=12,13,14,15"
            << "12=0,13=0,14=0,15=0";
        QTest::newRow("counts: not an object")
            << "count" << 200 << QByteArray("[3]") << "GET /cours/count-participants?ids=12,13,14,15"
            << "!~devrait être un objet";
        QTest::newRow("counts 500") << "count" << 500 << QByteArray()
                                    << "GET /cours/count-participants?ids=12,13,14,15"
                                    << "!Exception: Erreur comptage (500)";

        QTest::newRow("validate") << "validate" << 200 << QByteArray(R"({"createdCount":6})")
                                  << "POST /cours/4/validate-attendance"
                                  << "6";
        QTest::newRow("validate, count as text") << "validate" << 200 << QByteArray(R"({"createdCount":"6"})")
                                                 << "POST /cours/4/validate-attendance"
                                                 << "6";
        // A missing count is read as 0, because the reply is still an object. The empty body in
        // the next row is an error even with status 200.
        QTest::newRow("validate, count missing")
            << "validate" << 200 << QByteArray(R"({"ok":true})") << "POST /cours/4/validate-attendance"
            << "0";
        QTest::newRow("validate, empty body")
            << "validate" << 200 << QByteArray() << "POST /cours/4/validate-attendance"
            << "!~corps vide";
        QTest::newRow("validate 404")
            << "validate" << 404 << QByteArray() << "POST /cours/4/validate-attendance"
            << "!Exception: Cours non trouvé";
        QTest::newRow("validate 409") << "validate" << 409 << QByteArray(R"({"message":"déjà validé"})")
                                      << "POST /cours/4/validate-attendance"
                                      << "!Exception: Validation échouée (409)";
    }
    void operations()
    {
        TestEnv env;
        env.signIn(2, roles::Coach);
        // Passes perform as the callback that turns the row's operation name into a call. The
        // environment above is created and signed in as a coach before that call is made.
        checkOperationRow<CoursService>(env, perform);
    }

    void countingNothingAsksNothing()
    {
        TestEnv env;
        // An empty id list must give an empty map without contacting the server. The check on the
        // request log matters because an empty result alone could also come from a reply.
        QVERIFY(run(CoursService().countParticipants({})).empty());
        QVERIFY(env.server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoursService)
#include "tst_cours_service.moc"

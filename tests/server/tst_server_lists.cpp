// Lists that grow with the data: answered a page at a time (a server-wide cap by
// default, ?limit= and ?offset= to walk further), filtered by access in the query
// itself, and each entry the same as when it is read on its own.
#include "server_test_support.h"

#include "core/json_body.h"
#include "core/json_writer.h"

#include <QDate>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

// Drives a test server over its HTTP routes and compares each list answer with a second source:
// its own pages, a single read, or the rows just inserted. One server and one database serve the
// whole run. They are started and seeded once, and Qt Test then calls the tests in the order they
// are declared. Rows and edits made by a test mostly stay for the next ones, so counts and first
// positions checked here depend on that order. Most setup goes straight into the database, which
// gives states and volumes without passing through the routes.
class TestServerLists : public QObject
{
    Q_OBJECT

private:
    TestServer srv;
    // Id of the plan shared by the five seeded assignments; 0 until seedRows() has inserted it.
    qint64 planA = 0;

    // Chooses the reader by the start of the path, so a query string does not matter. The course
    // offer is read as a member because its entries carry the reader's own status; the other lists
    // are read as the company's admin.
    QString tokenFor(const QString &path) const
    {
        return path.startsWith(u"/cours/available") ? QStringLiteral("clientA") : QStringLiteral("adminA");
    }

    // Keeps the order of the answer, which the page walk relies on. at() throws on an entry
    // without an id, so an error body cannot pass for an empty list; check the status first to get
    // a readable failure.
    std::vector<qint64> ids(const Reply &r)
    {
        std::vector<qint64> out;
        for (const Json &e : r.json)
            out.push_back(e.at("id").get<qint64>());
        return out;
    }

    // Five rows of each list, added straight into the database.
    void seedRows()
    {
        Database &db = srv.db();
        // Every seeded row gets this same date. A list sorted by date alone would therefore have
        // ties, and its pages match the full list only if ties fall the same way on each request.
        const QString day = QDate::currentDate().addDays(5).toString(Qt::ISODate);
        planA =
            db.insert(QStringLiteral("INSERT INTO plans (nom, societe_id) VALUES ('Plan A', ?) RETURNING id"),
                      {srv.fx().societeA});
        for (int i = 0; i < 5; ++i) {
            db.insert(QStringLiteral("INSERT INTO exercices (titre, societe_id) VALUES (?, ?) RETURNING id"),
                      {QStringLiteral("Exercice %1").arg(i), srv.fx().societeA});
            // The same plan goes to the same member five times, so the assignments differ only by
            // their id.
            db.insert(
                QStringLiteral("INSERT INTO plan_assignments (plan_id, user_id, assigned_by, created_at) "
                               "VALUES (?, ?, ?, ?) RETURNING id"),
                {planA, srv.fx().clientA2, srv.fx().coachA, day});
            // Numbers run from 100 to 104 in journal 'LST', apart from the 'OWN' invoices numbered
            // 1 to 4 that limitCountsOnlyWhatTheReaderSees() adds.
            db.insert(
                QStringLiteral("INSERT INTO doc_heads (societe_id, client_id, jnl, number, date) VALUES "
                               "(?, ?, 'LST', ?, ?) RETURNING id"),
                {srv.fx().societeA, srv.fx().clientA2, 100 + i, day});
            srv.addCours(srv.fx().societeA, day, 10);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // start() returns the reason it cannot run, or an empty string. Skipping here skips every
        // test of the class, and the seeding has to come after it because it needs the open
        // database and the fixture ids.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        seedRows();
    }

    void pagesWalkTheWholeList_data()
    {
        // Qt Test calls this after initTestCase(), so the fixture ids are already known. Each path
        // must contain a '?', because the test appends "&limit=" to it; the x=1 parameter is there
        // only for that.
        QTest::addColumn<QString>("path");
        QTest::newRow("exercises") << QStringLiteral("/exercices?societeId=%1").arg(srv.fx().societeA);
        QTest::newRow("company catalogue")
            << QStringLiteral("/exercices/societe/%1?x=1").arg(srv.fx().societeA);
        QTest::newRow("plan assignments")
            << QStringLiteral("/plan-assignments?userId=%1").arg(srv.fx().clientA2);
        QTest::newRow("invoices") << QStringLiteral("/invoices?societeId=%1").arg(srv.fx().societeA);
        QTest::newRow("available courses") << QStringLiteral("/cours/available?x=1");
    }

    // Consecutive pages put together give the full list, in its order, without repeats.
    void pagesWalkTheWholeList()
    {
        QFETCH(QString, path);
        const QString token = srv.token(tokenFor(path));
        const Reply all = srv.get(path, token);
        QCOMPARE(all.status, 200);
        const std::vector<qint64> full = ids(all);
        // With fewer than the five seeded rows the walk would prove little, so a short list fails
        // here and shows its body.
        QVERIFY2(full.size() >= 5, all.body.constData());
        std::vector<qint64> walked;
        // Going two past the size always requests a page beyond the end. With 5 entries the
        // offsets are 0, 2, 4 and 6, giving pages of 2, 2, 1 and 0 entries: the empty page must
        // still answer 200.
        for (size_t offset = 0; offset < full.size() + 2; offset += 2) {
            const Reply page = srv.get(path + QStringLiteral("&limit=2&offset=%1").arg(offset), token);
            QCOMPARE(page.status, 200);
            QVERIFY(page.json.size() <= 2);
            for (const qint64 id : ids(page))
                walked.push_back(id);
        }
        // Compares order as well as content, so an entry repeated on two pages or lost between
        // them fails.
        QCOMPARE(walked, full);
    }

    void badPagingIsRefused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // Zero is refused as a limit but accepted as an offset, which is where the page walk
        // starts. A limit above 1000 is not an error: defaultAnswerIsCapped() sends 5000 and gets
        // 1000 entries.
        QTest::newRow("zero limit") << QStringLiteral("limit=0")
                                    << QStringLiteral(
                                           "Paramètre « limit » : entier positif attendu (1000 au plus)");
        QTest::newRow("text limit") << QStringLiteral("limit=dix")
                                    << QStringLiteral(
                                           "Paramètre « limit » : entier positif attendu (1000 au plus)");
        QTest::newRow("negative offset")
            << QStringLiteral("offset=-2")
            << QStringLiteral("Paramètre « offset » : entier positif ou nul attendu");
    }

    void badPagingIsRefused()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        const Reply r = srv.get(QStringLiteral("/exercices?") + query, srv.token(QStringLiteral("adminA")));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), message);
    }

    // Without paging the answer stops at the server-wide cap; a larger limit is lowered
    // to it.
    void defaultAnswerIsCapped()
    {
        // The recursive query yields i from 1 to 1001, one row more than the cap, in a single
        // statement. Company B must hold no other exercise at this point, since the last page
        // below is expected to have exactly 1001 - 1000 = 1 entry;
        // listedExercisesMatchSingleReads() adds one to it only later.
        srv.db().run(
            QStringLiteral("INSERT INTO exercices (titre, societe_id) WITH RECURSIVE n(i) AS (SELECT 1 "
                           "UNION ALL SELECT i + 1 FROM n WHERE i < 1001) SELECT 'Zz', ? FROM n"),
            {srv.fx().societeB});
        const QString admin = srv.token(QStringLiteral("adminB"));
        QCOMPARE(srv.get(QStringLiteral("/exercices/societe/%1").arg(srv.fx().societeB), admin).json.size(),
                 size_t(1000));
        QCOMPARE(srv.get(QStringLiteral("/exercices?limit=5000"), admin).json.size(), size_t(1000));
        QCOMPARE(srv.get(QStringLiteral("/exercices/societe/%1?offset=1000").arg(srv.fx().societeB), admin)
                     .json.size(),
                 size_t(1));
        // The title is the only mark of the bulk rows, so no other exercise may be called 'Zz'.
        srv.db().run(QStringLiteral("DELETE FROM exercices WHERE titre = 'Zz'"));
    }

    // The limit counts what the reader may see: other members' invoices, newer than
    // his, do not push his own out of a short page.
    void limitCountsOnlyWhatTheReaderSees()
    {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // Inserted first and numbered 1, so the three invoices below have the same date but higher
        // numbers and ids. If the limit were applied before the access filter, the single place
        // would go to one of them and this member would get an empty page.
        const qint64 own = srv.db().insert(
            QStringLiteral(
                "INSERT INTO doc_heads (societe_id, client_id, jnl, number, date) VALUES (?, ?, 'OWN', 1, "
                "?) RETURNING id"),
            {srv.fx().societeA, srv.fx().clientAB, day});
        for (int i = 0; i < 3; ++i)
            srv.db().insert(
                QStringLiteral("INSERT INTO doc_heads (societe_id, client_id, jnl, number, date) VALUES "
                               "(?, ?, 'OWN', ?, ?) RETURNING id"),
                {srv.fx().societeA, srv.fx().clientA, 2 + i, day});
        const Reply r = srv.get(QStringLiteral("/invoices?limit=1"), srv.token(QStringLiteral("clientAB")));
        QCOMPARE(r.status, 200);
        QCOMPARE(ids(r), std::vector<qint64>{own});
        // A member asking for someone else's invoices is refused before any paging.
        QCOMPARE(srv.get(QStringLiteral("/invoices?limit=0&clientId=%1").arg(srv.fx().clientA),
                         srv.token(QStringLiteral("clientAB")))
                     .status,
                 403);
    }

    // Each listed exercise carries its creator, room and categories exactly as when it is
    // read alone; the platform's exercises are listed for everybody, another company's
    // are not.
    void listedExercisesMatchSingleReads()
    {
        const QString coach = srv.token(QStringLiteral("coachA"));
        std::vector<qint64> categories;
        // Two categories, created out of alphabetical order. The comparison below covers whole
        // entries and JSON arrays compare in order, so the list and the single read must also
        // agree on how categories are sorted.
        for (const char *nom : {"Souplesse", "Cardio"}) {
            const Reply c = srv.post(QStringLiteral("/exercice-categories"), coach,
                                     obj({{"societeId", srv.fx().societeA}, {"nom", nom}}));
            QCOMPARE(c.status, 201);
            categories.push_back(c.json.at("id").get<qint64>());
        }
        const Reply full = srv.post(QStringLiteral("/exercices"), coach,
                                    obj({{"titre", "Aa complet"},
                                         {"societeId", srv.fx().societeA},
                                         {"salleId", srv.fx().salleA},
                                         {"categoryIds", Json(categories)}}));
        QCOMPARE(full.status, 201);
        // An exercise without a company is a platform one, so societe_id is left out and stays
        // NULL.
        const qint64 platform = srv.db().insert(
            QStringLiteral("INSERT INTO exercices (titre) VALUES ('Aa plateforme') RETURNING id"));
        const qint64 other = srv.db().insert(
            QStringLiteral("INSERT INTO exercices (titre, societe_id) VALUES ('Aa autre', ?) RETURNING id"),
            {srv.fx().societeB});

        const Reply list = srv.get(QStringLiteral("/exercices"), coach);
        QCOMPARE(list.status, 200);
        bool sawPlatform = false;
        for (const Json &e : list.json) {
            const qint64 id = e.at("id").get<qint64>();
            QVERIFY(id != other);
            sawPlatform = sawPlatform || id == platform;
            // One extra request per listed exercise, seeded ones included, so entries without room
            // or categories are compared as well as the complete one.
            const Reply alone = srv.get(QStringLiteral("/exercices/%1").arg(id), coach);
            QCOMPARE(alone.status, 200);
            QVERIFY2(alone.json == e, (alone.json.dump() + " / " + e.dump()).c_str());
        }
        QVERIFY(sawPlatform);
        // "Aa complet" comes before "Aa plateforme" and the seeded "Exercice 0" to "Exercice 4". A
        // new exercise with an earlier title visible to this coach would break this check.
        QCOMPARE(list.json.at(0).at("id").get<qint64>(), full.json.at("id").get<qint64>());
        QCOMPARE(list.json.at(0).at("categories").size(), size_t(2));
    }

    // The offer tells the member his own status, the approved count, the coach and the
    // room of each course.
    void availableCoursesCarryTheirDetails()
    {
        const QString day = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        const qint64 cours = srv.addCours(srv.fx().societeA, day, 2, srv.fx().coachA);
        srv.db().run(QStringLiteral("UPDATE cours SET salle_id = ? WHERE id = ?"), {srv.fx().salleA, cours});
        // Writes registrations directly, so each can be given the exact status wanted, NULL
        // included.
        const auto reg = [&](qint64 client, const QVariant &status) {
            srv.db().run(
                QStringLiteral("INSERT INTO cours_participants (societe_id, cours_id, client_id, status) "
                               "VALUES (?, ?, ?, ?)"),
                {srv.fx().societeA, cours, client, status});
        };
        reg(srv.fx().clientA, QStringLiteral("pending"));
        // A null QVariant that still has the string type, bound as SQL NULL.
        reg(srv.fx().clientA2, QVariant(QMetaType::fromType<QString>())); // no status: approved
        reg(srv.fx().clientAB, QStringLiteral("approved"));

        const Reply r = srv.get(QStringLiteral("/cours/available"), srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.status, 200);
        // Stays a JSON null when the course is not in the answer, which the is_object() check
        // turns into a clear failure before any field is read.
        Json found;
        for (const Json &c : r.json)
            if (c.at("id").get<qint64>() == cours) found = c;
        QVERIFY(found.is_object());
        QCOMPARE(JSTR(found.at("myStatus")), QStringLiteral("pending"));
        // The NULL and 'approved' rows count, the pending one does not: 2 approved for 2 places
        // leaves 0. The course is still listed for this member although it is full.
        QCOMPARE(found.at("inscriptions").get<int>(), 2);
        QCOMPARE(found.at("placesRestantes").get<int>(), 0);
        QCOMPARE(found.at("coach").at("id").get<qint64>(), srv.fx().coachA);
        QCOMPARE(JSTR(found.at("salle").at("nom")), QStringLiteral("Salle A"));

        const Reply mine = srv.get(QStringLiteral("/cours/available"), srv.token(QStringLiteral("clientA2")));
        for (const Json &c : mine.json)
            if (c.at("id").get<qint64>() == cours)
                QCOMPARE(JSTR(c.at("myStatus")), QStringLiteral("approved"));
    }
    // Each listed course type names its company, as when it is read alone.
    void listedCourseTypesMatchSingleReads()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const Reply list = srv.get(QStringLiteral("/typecours?societeId=%1").arg(srv.fx().societeA), admin);
        QCOMPARE(list.status, 200);
        QVERIFY(!list.json.empty());
        for (const Json &t : list.json) {
            QCOMPARE(JSTR(t.at("societeNom")), QStringLiteral("Société A"));
            QVERIFY(srv.get(QStringLiteral("/typecours/%1").arg(t.at("id").get<qint64>()), admin).json == t);
        }
    }

    // Long lists are written as text directly: the very text Json::dump() gives for the
    // same values, escapes and numbers included.
    void writtenTextIsWhatDumpGives()
    {
        // The zero byte is appended as a char because a literal would end at it. For the same
        // reason the conversion to QString below passes the length explicitly.
        const std::string control = std::string("a\x01b\x1f") + '\0' + "c";
        // Covers both sides of the escaping rule: quotes, backslashes and control characters must
        // be escaped, while slashes, 0x7f, accents and emoji go out unchanged.
        const QString texts[] = {QString(),
                                 QStringLiteral("Yoga \"doux\""),
                                 QStringLiteral("C:\\salle\\2"),
                                 QStringLiteral("ligne 1\nligne 2\r\t\b\f"),
                                 QStringLiteral("Élodie Noël – café ☕ 🧘"),
                                 QString::fromUtf8(control.data(), qsizetype(control.size())),
                                 QStringLiteral("</script>/ \x7f")};
        for (const QString &text : texts) {
            JsonWriter w;
            w.beginObject().key("t").value(text).endObject();
            Json j = Json::object();
            j["t"] = utf8(text);
            QCOMPARE(QString::fromUtf8(w.take()), QString::fromStdString(j.dump()));
        }
        JsonWriter w;
        w.beginArray();
        // -9007199254740993 is -(2^53 + 1), which a double cannot hold: a writer passing integers
        // through double would print a different last digit. Keys follow alphabetical order within
        // each object, so the texts can match even though the JSON library sorts keys and the
        // writer emits them as called.
        w.beginObject().key("n").value(qint64(-9007199254740993)).key("z").value(0).endObject();
        // 45.0 must keep its decimal part instead of becoming 45, and the other two check the
        // shortest digits and the exponent form.
        w.beginObject().key("d").value(45.0).key("e").value(0.1).key("f").value(-1e300).endObject();
        w.beginObject().key("b").value(true).key("c").value(false).key("x").null().endObject();
        w.beginObject().key("o").beginObject().key("a").beginArray().endArray().endObject().endObject();
        w.beginArray().value(1).value("deux").value(Json{{"k", 3}}).endArray();
        w.endArray();
        // Json::array() is spelled out because a plain brace list whose elements are all
        // string-and-value pairs would be read as an object.
        const Json expected = Json::array(
            {Json{{"n", -9007199254740993LL}, {"z", 0}}, Json{{"d", 45.0}, {"e", 0.1}, {"f", -1e300}},
             Json{{"b", true}, {"c", false}, {"x", nullptr}}, Json{{"o", Json{{"a", Json::array()}}}},
             Json::array({1, "deux", Json{{"k", 3}}})});
        QCOMPARE(QString::fromUtf8(w.take()), QString::fromStdString(expected.dump()));
    }

    // Text that needs escaping reads the same in a list as on its own.
    void listedTextMatchesSingleReads()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Holds a quote, a backslash, a line break and a character outside the 16-bit range, which
        // QString stores as two units.
        const QString name = QStringLiteral("Cours \"spécial\" \\ 1\n🧘");
        const qint64 cours = srv.addCours(
            srv.fx().societeA, QDate::currentDate().addDays(2).toString(Qt::ISODate), 5, srv.fx().coachA);
        srv.db().run(QStringLiteral("UPDATE cours SET nom = ?, remarques_client = ? WHERE id = ?"),
                     {name, QStringLiteral("tab\there"), cours});
        srv.db().run(QStringLiteral("UPDATE users SET prenom = ? WHERE id = ?"), {name, srv.fx().clientA});
        // Returns a JSON null when the id is not listed, so a comparison with a real entry fails
        // instead of passing unnoticed.
        const auto listed = [](const Reply &r, qint64 id) {
            for (const Json &e : r.json)
                if (e.at("id").get<qint64>() == id) return e;
            return Json();
        };
        const Reply single = srv.get(QStringLiteral("/cours/%1").arg(cours), admin);
        QVERIFY2(single.status == 200, single.json.dump().c_str());
        // The single read wraps the course in a "cours" member, while the list holds the same
        // object directly.
        const Json one = single.json.at("cours");
        QCOMPARE(JSTR(one.at("nom")), name);
        QVERIFY(listed(srv.get(QStringLiteral("/cours?societeId=%1").arg(srv.fx().societeA), admin), cours) ==
                one);
        // The member's offer is compared on the name only, since its entries carry details of
        // their own such as myStatus.
        QCOMPARE(
            JSTR(listed(srv.get(QStringLiteral("/cours/available"), srv.token(QStringLiteral("clientA"))),
                        cours)
                     .at("nom")),
            name);
        const Json user = srv.get(QStringLiteral("/users/%1").arg(srv.fx().clientA), admin).json;
        QCOMPARE(JSTR(user.at("prenom")), name);
        QVERIFY(listed(srv.get(QStringLiteral("/users?societeId=%1").arg(srv.fx().societeA), admin),
                       srv.fx().clientA) == user);
    }
};

QTEST_GUILESS_MAIN(TestServerLists)
#include "tst_server_lists.moc"

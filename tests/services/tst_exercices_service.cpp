/*
 * Checks how exercises and their categories are read and written, and how the two services that
 * manage them talk to the server. Reading rows parse a JSON text, write the record back, and
 * compare the result, with joined names added for exercises. The operations rows cover both
 * services in one table: the slot splits the operation name, queues the answer, makes the matching
 * call, then compares the request and the outcome. Successful calls are reduced to ids or "ok",
 * failures to text starting with "!".
 */
#include "record_cases.h"
#include "services/exercice_categories_service.h"
#include "services/exercices_service.h"

namespace {
// Joins what toJson writes with the names it leaves out: user, room and category names are kept
// for display and are not sent back. A row can thus check both sides in one text.
QString showExercice(const ExerciceDto &e)
{
    // Each category shows as id and name, such as "4:Cardio", with "-" in place of a missing id.
    QStringList cats;
    for (const auto &c : e.categories)
        cats << cases::text(c.id) + u':' + c.nom;
    return QStringLiteral("%1 user=%2 salle=%3 cats=[%4]")
        .arg(json::dump(e.toJson()), cases::text(e.userName), cases::text(e.salleNom), cats.join(u','));
}
} // namespace

class TestExercicesService : public QObject
{
    Q_OBJECT
private slots:
    // An exercise as read: what it writes back, and the joined names it keeps.
    void exercice_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete")
            << QByteArray(
                   R"({"id":1,"titre":"Squat","description":"Dos droit","dureeMinutes":1.5,"niveau":2,"repetitions":12,"series":3,"pauseMinutes":0.5,"videoUrl":"squat.mp4","societeId":3,"userId":8,"salleId":2,"user":{"nom":"Martin"},"salle":{"nom":"Salle A"},"categories":[{"id":4,"nom":"Cardio"}]})")
            << R"({"id":1,"titre":"Squat","description":"Dos droit","dureeMinutes":1.5,"niveau":2,"repetitions":12,"series":3,"pauseMinutes":0.5,"videoUrl":"squat.mp4","societeId":3,"userId":8,"salleId":2,"categoryIds":[4]} user=Martin salle=Salle A cats=[4:Cardio])";
        // The number 7 is skipped because it is no object. The empty object is kept under the
        // default name but has no id, so categoryIds holds two values for three categories. 9.8 is
        // cut to 9, and a null name gets the default as well.
        QTest::newRow("categories: objects only, names defaulted")
            << QByteArray(
                   R"({"titre":"T","categories":[{"id":4,"nom":"Cardio"},{},7,{"id":9.8,"nom":null}]})")
            << R"({"titre":"T","categoryIds":[4,9]} user=- salle=- cats=[4:Cardio,-:Catégorie,9:Catégorie])";
        // An object where the list belongs counts as no categories and raises no error.
        QTest::newRow("categories not a list") << QByteArray(R"({"titre":"T","categories":{"id":4}})")
                                               << R"({"titre":"T","categoryIds":[]} user=- salle=- cats=[])";
        // Durations accept numeric text: "12.5" becomes 12.5. Text that is no number, such as
        // "deux", leaves the field unset.
        QTest::newRow("durations as text")
            << QByteArray(R"({"titre":"T","dureeMinutes":"12.5","pauseMinutes":"deux"})")
            << R"({"titre":"T","dureeMinutes":12.5,"categoryIds":[]} user=- salle=- cats=[])";
        QTest::newRow("duration true gives nothing")
            << QByteArray(R"({"titre":"T","dureeMinutes":true})")
            << R"({"titre":"T","categoryIds":[]} user=- salle=- cats=[])";
        // These fields lose their fraction towards zero, 2.7 giving 2 and -1.5 giving -1. The id
        // is stricter: a later row refuses 1.5.
        QTest::newRow("truncated numbers")
            << QByteArray(R"({"titre":"T","niveau":2.7,"series":-1.5})")
            << R"({"titre":"T","niveau":2,"series":-1,"categoryIds":[]} user=- salle=- cats=[])";
        // A null name is passed over like a missing one, so the e-mail address is what remains.
        QTest::newRow("user name falls back to e-mail")
            << QByteArray(R"({"titre":"T","user":{"nom":null,"name":null,"email":"c@k.be"}})")
            << R"({"titre":"T","categoryIds":[]} user=c@k.be salle=- cats=[])";
        // The joined objects may come under a lower-case or a capitalised key. A null under "user"
        // does not block the search from going on to "User".
        QTest::newRow("user under User")
            << QByteArray(R"({"titre":"T","user":null,"User":{"name":"Léa"},"Salle":{"nom":"B"}})")
            << R"({"titre":"T","categoryIds":[]} user=Léa salle=B cats=[])";
        QTest::newRow("user wins over User")
            << QByteArray(R"({"titre":"T","user":{"nom":"A"},"User":{"nom":"B"}})")
            << R"({"titre":"T","categoryIds":[]} user=A salle=- cats=[])";
        QTest::newRow("repetitions as text")
            << QByteArray(R"({"titre":"T","repetitions":"10"})") << "!« repetitions »";
        QTest::newRow("id with a fraction") << QByteArray(R"({"id":1.5,"titre":"T"})") << "!« id »";
        QTest::newRow("no titre") << QByteArray(R"({"id":1})") << "!« titre » manque";
        QTest::newRow("user not an object") << QByteArray(R"({"titre":"T","user":"Martin"})") << "!« user »";
        // Both spellings are checked for their type, even when the first already supplies the
        // name. A wrong "User" therefore fails the record.
        QTest::newRow("User not an object though user is")
            << QByteArray(R"({"titre":"T","user":{"nom":"A"},"User":5})") << "!« User »";
        QTest::newRow("user name not text") << QByteArray(R"({"titre":"T","user":{"nom":5}})") << "!« nom »";
        QTest::newRow("salle name not text")
            << QByteArray(R"({"titre":"T","salle":{"nom":[]}})") << "!« nom »";
        QTest::newRow("category name not text")
            << QByteArray(R"({"titre":"T","categories":[{"id":1,"nom":2}]})") << "!« nom »";
    }
    void exercice()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        COMPARE_OUTCOME(
            cases::readText([&] { return showExercice(ExerciceDto::fromJson(json::parse(input))); }),
            expected);
    }

    void newExerciseWritesOnlyWhatIsSet()
    {
        ExerciceDto e;
        e.titre = "Gainage";
        e.categories = {ExerciseCategoryRef{5, "Core"}}; // read only
        e.userName = "Martin";
        // The ids sent come from categoryIds alone; filling categories does not add 5 to them. The
        // empty list is still written, unlike other unset fields, which are left out.
        QCOMPARE(json::dump(e.toJson()), R"({"titre":"Gainage","categoryIds":[]})");
        // The ids go out in the order given, without sorting.
        e.categoryIds = {5, 2};
        QCOMPARE(json::dump(e.toJson()), R"({"titre":"Gainage","categoryIds":[5,2]})");
    }

    void category_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // Plain literals: moc would read the "#" of a colour in a raw string as a directive.
        const char *complete = "{\"id\":2,\"societeId\":3,\"nom\":\"Cardio\",\"description\":\"Souffle\","
                               "\"couleur\":\"#FF8800\"}";
        // Input and expected output are the same text, so this row checks a full round trip, key
        // order included.
        QTest::newRow("complete") << QByteArray(complete) << QString(complete);
        // Category ids drop their fraction, 3.9 becoming 3, and a null description is left out
        // when written back.
        QTest::newRow("bare") << QByteArray(R"({"id":2.0,"societeId":3.9,"nom":"Cardio","description":null})")
                              << R"({"id":2,"societeId":3,"nom":"Cardio"})";
        QTest::newRow("no company") << QByteArray(R"({"id":2,"nom":"Cardio"})") << "!« societeId » manque";
        QTest::newRow("company as text")
            << QByteArray(R"({"societeId":"3","nom":"Cardio"})") << "!« societeId »";
        QTest::newRow("colour not text")
            << QByteArray(R"({"societeId":3,"nom":"Cardio","couleur":16744448})") << "!« couleur »";
    }
    void category()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // Reads the category and writes it straight back, so one text covers both directions.
        COMPARE_OUTCOME(cases::readText([&] {
                            return json::dump(ExerciceCategoryDto::fromJson(json::parse(input)).toJson());
                        }),
                        expected);
    }

    void operations_data()
    {
        // These four texts mirror the answers and the objects built in operations(). Changing a
        // title, company or category there means changing the sent texts here as well.
        const QByteArray exo = R"({"id":1,"titre":"Squat"})";
        const QByteArray cat = R"({"id":2,"societeId":3,"nom":"Cardio"})";
        const QString exoSent = R"({"titre":"Squat","societeId":3,"categoryIds":[4]})";
        const QString catSent = R"({"societeId":3,"nom":"Cardio"})";
        // The operation is a word, optionally followed by a space and a number, which the slot
        // uses as the id or company.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list all") << "list" << 200 << ("[" + exo + "]") << "GET /exercices"
                                  << "1";
        // The company is a query parameter here but part of the path in the catalogue row below;
        // they are two separate calls. An empty list gives an empty text.
        QTest::newRow("list of a company")
            << "list 3" << 200 << QByteArray("[]") << "GET /exercices?societeId=3"
            << "";
        QTest::newRow("catalogue of a company")
            << "bySociete 3" << 200 << QByteArray("[]") << "GET /exercices/societe/3"
            << "";
        QTest::newRow("catalogue refused")
            << "bySociete 3" << 403 << QByteArray() << "GET /exercices/societe/3"
            << "!Exception: Erreur 403";
        QTest::newRow("list not a list") << "list" << 200 << exo << "GET /exercices"
                                         << "!devrait être une liste";
        QTest::newRow("create") << "create" << 201 << exo << "POST /exercices " + exoSent << "1";
        QTest::newRow("create refused with message")
            << "create" << 400 << QByteArray(R"({"message":"Titre déjà pris"})")
            << "POST /exercices " + exoSent << "!Exception: Titre déjà pris";
        // Exercise creation takes its error text from "message" and ignores "error". Category
        // creation does the opposite, as its rows further down show.
        QTest::newRow("create refused with error only")
            << "create" << 400 << QByteArray(R"({"error":"x"})") << "POST /exercices " + exoSent
            << "!Exception: Création échouée (400)";
        // The body of a refused creation is parsed in search of a message, so an empty one
        // surfaces as an invalid answer and the status 500 does not appear.
        QTest::newRow("create refused, empty body")
            << "create" << 500 << QByteArray() << "POST /exercices " + exoSent
            << "!Réponse invalide du serveur : corps vide";
        QTest::newRow("update") << "update 1" << 200 << exo << "PUT /exercices/1 " + exoSent << "1";
        // An empty body does no harm here: an unknown exercise is recognised by its 404 status,
        // not by reading the answer.
        QTest::newRow("update unknown") << "update 1" << 404 << QByteArray() << "PUT /exercices/1 " + exoSent
                                        << "!Exception: Exercice non trouvé";
        QTest::newRow("remove") << "remove 1" << 204 << QByteArray() << "DELETE /exercices/1"
                                << "ok";
        QTest::newRow("remove refused") << "remove 1" << 500 << QByteArray() << "DELETE /exercices/1"
                                        << "!Exception: Suppression échouée (500)";
        QTest::newRow("categories") << "catList 3" << 200 << ("[" + cat + "]")
                                    << "GET /exercice-categories?societeId=3"
                                    << "2";
        QTest::newRow("category create")
            << "catCreate" << 201 << cat << "POST /exercice-categories " + catSent << "2";
        QTest::newRow("category create refused with error")
            << "catCreate" << 409 << QByteArray(R"({"error":"Catégorie existante"})")
            << "POST /exercice-categories " + catSent << "!Exception: Catégorie existante";
        QTest::newRow("category create refused with message only")
            << "catCreate" << 409 << QByteArray(R"({"message":"x"})")
            << "POST /exercice-categories " + catSent << "!Exception: Création échouée (409)";
        // As with the empty body above, an HTML error page fails in the JSON parser before the
        // status can be reported.
        QTest::newRow("category create refused, html")
            << "catCreate" << 502 << QByteArray("<html>502</html>") << "POST /exercice-categories " + catSent
            << "!Réponse invalide du serveur : JSON illisible";
        // An edit sends null for emptied fields so that the server is told to clear them. toJson,
        // used for creation, leaves unset fields out instead.
        QTest::newRow("category update clears empty fields")
            << "catUpdate 2" << 200 << cat
            << R"(PUT /exercice-categories/2 {"nom":"Cardio","description":null,"couleur":null})"
            << "2";
        QTest::newRow("category update unknown")
            << "catUpdate 2" << 404 << QByteArray()
            << R"(PUT /exercice-categories/2 {"nom":"Cardio","description":null,"couleur":null})"
            << "!Exception: Catégorie introuvable";
        QTest::newRow("category remove")
            << "catRemove 2" << 204 << QByteArray() << "DELETE /exercice-categories/2"
            << "ok";
        QTest::newRow("category remove unknown")
            << "catRemove 2" << 404 << QByteArray() << "DELETE /exercice-categories/2"
            << "!Exception: Catégorie introuvable";
    }
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, request);
        QFETCH(QString, expected);
        TestEnv env;
        // The answer has to be queued before the call is made, since the service's request is
        // served from it.
        env.server->enqueue(FakeResponse::json(status, body));
        // Both objects are built for every row, though a row uses at most one. They must agree
        // with exoSent and catSent in the data function.
        ExerciceDto exo;
        exo.titre = "Squat";
        exo.societeId = 3;
        exo.categoryIds = {4};
        ExerciceCategoryDto cat;
        cat.societeId = 3;
        cat.nom = "Cardio";
        // Reduces a returned record to its id, enough to show that the answer's body was read.
        const auto exoId = [](const ExerciceDto &e) { return cases::text(e.id); };
        const auto catId = [](const ExerciceCategoryDto &c) { return cases::text(c.id); };
        // "update 1" splits into "update" and arg 1, while a bare "list" leaves arg empty and so
        // asks for the unfiltered list.
        const QStringList w = op.split(u' ');
        const std::optional<int> arg = w.size() > 1 ? std::optional<int>(w[1].toInt()) : std::nullopt;
        ExercicesService exercices;
        ExerciceCategoriesService categories;
        QString got;
        if (w[0] == "list")
            got = cases::outcome(exercices.list(arg), [&](const auto &l) { return cases::each(l, exoId); });
        else if (w[0] == "bySociete")
            got = cases::outcome(exercices.listBySociete(*arg),
                                 [&](const auto &l) { return cases::each(l, exoId); });
        else if (w[0] == "create")
            got = cases::outcome(exercices.create(exo), exoId);
        else if (w[0] == "update")
            got = cases::outcome(exercices.update(*arg, exo), exoId);
        else if (w[0] == "remove")
            got = cases::outcome(exercices.remove(*arg));
        else if (w[0] == "catList")
            got = cases::outcome(categories.list(*arg), [&](const auto &l) { return cases::each(l, catId); });
        else if (w[0] == "catCreate")
            got = cases::outcome(categories.create(cat), catId);
        else if (w[0] == "catUpdate")
            got = cases::outcome(
                categories.update(*arg, ExerciceCategoriesService::editedFields("Cardio", "", "")), catId);
        else if (w[0] == "catRemove")
            got = cases::outcome(categories.remove(*arg));
        // Comes after the call, once the request has been made. It also runs for rows that expect
        // a failure, so a refused call must still have sent the right request.
        QCOMPARE(cases::onlyRequest(env), request);
        COMPARE_OUTCOME(got, expected);
    }
};

// Runs the slots under a QCoreApplication, with no need for a display. The moc file included next
// holds the meta-object code for the class above.
QTEST_GUILESS_MAIN(TestExercicesService)
#include "tst_exercices_service.moc"

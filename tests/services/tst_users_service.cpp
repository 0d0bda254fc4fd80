/*
 * Checks UserDto's JSON and the requests, results and failures of UsersService against a fake HTTP
 * server. The operations table drives most calls: operations() queues the row's answer, perform()
 * turns the operation name into a service call, and the outcome and the recorded request are
 * compared as text. An expected text starting with "!" is a failure, and "!~" asks for just a part
 * of the message. Avatar transfers differ from the JSON calls in headers, body and handling of
 * 401, so they have separate tests at the end.
 */
#include "service_table.h"
#include "services/users_service.h"

namespace {
// These three fields are the required ones: the rows of reading_data() show that a body lacking
// nom or email, or with a null typeuser, is refused. There is no id, which the list row relies on.
const QByteArray Minimal = R"({"nom":"Dupont","email":"d@x.be","typeuser":"Client"})";

// The password has to be set by hand, because fromJson() ignores motDePasse. The id 5 matches the
// one perform() puts in the path, so a request shows the same user in its address and its body.
UserDto withPassword()
{
    UserDto u = UserDto::fromJson(json::parse(Minimal));
    u.id = 5;
    u.motDePasse = QStringLiteral("s3cret");
    return u;
}

// The service is taken by value, so the temporary passed by operations() lives on in the coroutine
// while it waits. The ids are fixed, user 5 and company 4, and the rows' expected paths depend on
// them.
QCoro::Task<QString> perform(QString op, UsersService users)
{
    if (op == "list") co_return idsOf(co_await users.list());
    if (op == "listBySociete") co_return idsOf(co_await users.listBySociete(4));
    if (op == "listCoaches") co_return idsOf(co_await users.listCoaches());
    if (op == "listCoachesBySociete") co_return idsOf(co_await users.listCoachesBySociete(4));
    if (op == "getById") co_return jsonText(co_await users.getById(5));
    if (op == "create") co_return jsonText(co_await users.create(withPassword()));
    if (op == "update") co_return jsonText(co_await users.update(5, withPassword()));
    if (op == "remove") {
        co_await users.remove(5);
        co_return QStringLiteral("done");
    }
    if (op == "linkSociete") {
        // The company comes first here, but the user comes first in addSociete() and
        // removeSociete() below. Both pairs reach /users/5/societes/4, so swapped arguments would
        // show up in the request as /users/4/societes/5.
        co_await users.linkSociete(4, 5);
        co_return QStringLiteral("done");
    }
    if (op == "unlinkSociete") {
        co_await users.unlinkSociete(4, 5);
        co_return QStringLiteral("done");
    }
    if (op == "addSociete") {
        co_await users.addSociete(5, 4);
        co_return QStringLiteral("done");
    }
    if (op == "removeSociete") {
        co_await users.removeSociete(5, 4);
        co_return QStringLiteral("done");
    }
    if (op == "getSocietesForUser") co_return idsOf(co_await users.getSocietesForUser(5));
    // The plans come back as plain JSON and not as records, so they are dumped directly for
    // comparison.
    if (op == "getPlansForUser") co_return json::dump(co_await users.getPlansForUser(5));
    if (op == "deleteAvatar") {
        co_await users.deleteAvatar(5);
        co_return QStringLiteral("done");
    }
    if (op == "getAvatarBytes") {
        const auto bytes = co_await users.getAvatarBytes(5);
        // Hex keeps binary content comparable as text, zero bytes included. "none" stands for an
        // empty optional, which differs from a picture of zero length: that would give an empty
        // text.
        co_return bytes ? QString::fromLatin1(bytes->toHex()) : QStringLiteral("none");
    }
    if (op == "uploadAvatar") {
        // The length is given explicitly: \x89 is one byte and the three letters follow, which
        // makes 4.
        co_await users.uploadAvatarFromBytes(5, QByteArray("\x89PNG", 4));
        co_return QStringLiteral("done");
    }
    throw std::logic_error("unknown operation");
}
} // namespace

class TestUsersService : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // toJson of the record read, or "!~" + part of the error

        // The input lists its keys in exactly the reverse of the expected order, so the row proves
        // that toJson() sets the order itself. The \n inside the raw strings is JSON's
        // two-character escape, and it has to come back in that same form.
        QTest::newRow("every field, written back in order")
            << QByteArray(
                   R"({"codeJournal":"VEN","nombrePlanAchete":3,"fontcolor":"#000000","backcolor":"#FFFFFF",)"
                   R"("insleep":false,"typeuser":"Coach","emailPromoOk":true,"raisonSociale":"SRL","banqueNom":"B",)"
                   R"("bic":"GEBABEBB","iban":"BE00","colorFont":"#111111","color":"#222222","pays":"BE",)"
                   R"("localite":"Liège","codePostal":"4000","adresse":"Rue 1\nBoîte 2","numeroTva":"BE0",)"
                   R"("telephone":"04","gsm":"0470","email":"c@x.be","prenom":"Léa","nom":"Martin","id":7})")
            << QStringLiteral(
                   R"({"id":7,"nom":"Martin","prenom":"Léa","email":"c@x.be","gsm":"0470","telephone":"04",)"
                   R"("numeroTva":"BE0","adresse":"Rue 1\nBoîte 2","codePostal":"4000","localite":"Liège",)"
                   R"("pays":"BE","color":"#222222","colorFont":"#111111","iban":"BE00","bic":"GEBABEBB",)"
                   R"("banqueNom":"B","raisonSociale":"SRL","emailPromoOk":true,"typeuser":"Coach",)"
                   R"("insleep":false,"backcolor":"#FFFFFF","fontcolor":"#000000","codeJournal":"VEN",)"
                   R"("nombrePlanAchete":3})");
        QTest::newRow("no first name, none written")
            << Minimal << QStringLiteral(R"({"nom":"Dupont","email":"d@x.be","typeuser":"Client"})");
        // A null in an optional field reads as absent, and the key is then left out when writing
        // instead of being written as null.
        QTest::newRow("nulls are absent")
            << QByteArray(
                   R"({"id":null,"nom":"D","email":"e","typeuser":"Admin","prenom":null,"insleep":null})")
            << QStringLiteral(R"({"nom":"D","email":"e","typeuser":"Admin"})");
        // This count accepts decimals, unlike id, where 12.0 is refused further down. The next row
        // shows that the fraction is cut off and not rounded: 2.9 gives 2.
        QTest::newRow("plans bought 2.0 reads 2")
            << QByteArray(R"({"nom":"D","email":"e","typeuser":"Client","nombrePlanAchete":2.0})")
            << QStringLiteral(R"({"nom":"D","email":"e","typeuser":"Client","nombrePlanAchete":2})");
        QTest::newRow("plans bought 2.9 truncated")
            << QByteArray(R"({"nom":"D","email":"e","typeuser":"Client","nombrePlanAchete":2.9})")
            << QStringLiteral(R"({"nom":"D","email":"e","typeuser":"Client","nombrePlanAchete":2})");
        // A password sent by the server must not enter the record, or a later write could send it
        // back.
        QTest::newRow("a password from the server is ignored")
            << QByteArray(R"({"nom":"D","email":"e","typeuser":"Client","motDePasse":"hash"})")
            << QStringLiteral(R"({"nom":"D","email":"e","typeuser":"Client"})");
        // Unlike societeId in a course type, an id given as text is refused even when it is
        // numeric.
        QTest::newRow("id as text") << QByteArray(R"({"id":"12","nom":"D","email":"e","typeuser":"Client"})")
                                    << "!~« id » devrait être un entier, trouvé un texte";
        QTest::newRow("id as decimal")
            << QByteArray(R"({"id":12.0,"nom":"D","email":"e","typeuser":"Client"})") << "!~« id »";
        QTest::newRow("no name") << QByteArray(R"({"email":"e","typeuser":"Client"})") << "!~« nom » manque";
        QTest::newRow("no e-mail") << QByteArray(R"({"nom":"D","typeuser":"Client"})")
                                   << "!~« email » manque";
        // A null in a required field is reported as missing, with the same wording as an absent
        // key.
        QTest::newRow("null role") << QByteArray(R"({"nom":"D","email":"e","typeuser":null})")
                                   << "!~« typeuser » manque";
        QTest::newRow("phone as number")
            << QByteArray(R"({"nom":"D","email":"e","typeuser":"Client","gsm":470})") << "!~« gsm »";
        // Flags are not converted from numbers: 0 is an error and does not read as false.
        QTest::newRow("flag as 0/1") << QByteArray(
                                            R"({"nom":"D","email":"e","typeuser":"Client","insleep":0})")
                                     << "!~« insleep » devrait être un booléen";
        QTest::newRow("plans bought as text")
            << QByteArray(R"({"nom":"D","email":"e","typeuser":"Client","nombrePlanAchete":"2"})")
            << "!~« nombrePlanAchete »";
        QTest::newRow("not an object") << QByteArray(R"(["nom"])") << "!~devrait être un objet";
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // readBack() reads the body as a UserDto and yields either its JSON or the failure text,
        // so rows of both kinds go through the same comparison.
        verifyOutcome(readBack<UserDto>(body), expected);
    }

    void passwordIsWrittenOnlyWhenAsked()
    {
        UserDto u = withPassword();
        // A flag set to false still has to be written. Leaving it out would make it look the same
        // as a flag that was never set.
        u.emailPromoOk = false;
        QCOMPARE(json::dump(u.toJson()),
                 QStringLiteral(
                     R"({"id":5,"nom":"Dupont","email":"d@x.be","emailPromoOk":false,"typeuser":"Client"})"));
        QCOMPARE(json::dump(u.toJson(true)),
                 QStringLiteral(R"({"id":5,"nom":"Dupont","email":"d@x.be","emailPromoOk":false,)"
                                R"("typeuser":"Client","motDePasse":"s3cret"})"));
        // Asking for the password does not create an empty key: with no value in the record,
        // motDePasse stays out.
        u.motDePasse.reset();
        QVERIFY(!u.toJson(true).contains("motDePasse"));
    }

    void operations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Holds the method, the path with its query and, for calls that send JSON, a space and the
        // body.
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("expected");

        // The first user has no id and the second has 9, so idsOf() shows the pair as "[-,9]".
        const QByteArray two =
            "[" + Minimal + "," + QByteArray(R"({"id":9,"nom":"B","email":"b","typeuser":"Coach"})") + "]";
        // Equals what withPassword() writes without its password. It therefore serves as the
        // server's answer, as the expected result and, through sentWithout, as the body of an
        // update.
        const QByteArray one = R"({"id":5,"nom":"Dupont","email":"d@x.be","typeuser":"Client"})";
        const QString oneBack = QString::fromUtf8(one);
        const QString sentWithPassword = QStringLiteral(
            R"({"id":5,"nom":"Dupont","email":"d@x.be","typeuser":"Client","motDePasse":"s3cret"})");
        const QString sentWithout = QString::fromUtf8(one);

        QTest::newRow("list") << "list" << 200 << two << "GET /users"
                              << "[-,9]";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /users"
                                  << "!Exception: Erreur 500";
        // The answer has status 200, but its element lacks an e-mail, so the whole call fails with
        // a decoding message and no list is returned.
        QTest::newRow("list, one bad element")
            << "list" << 200 << QByteArray(R"([{"nom":"D"}])") << "GET /users"
            << "!~« email » manque";
        QTest::newRow("list, not an array") << "list" << 200 << one << "GET /users"
                                            << "!~devrait être une liste";
        QTest::newRow("by company") << "listBySociete" << 200 << QByteArray("[]") << "GET /users?societeId=4"
                                    << "[]";
        QTest::newRow("by company 403") << "listBySociete" << 403 << QByteArray() << "GET /users?societeId=4"
                                        << "!Exception: Erreur 403";
        QTest::newRow("coaches") << "listCoaches" << 200 << QByteArray("[]") << "GET /users?typeuser=Coach"
                                 << "[]";
        QTest::newRow("coaches by company")
            << "listCoachesBySociete" << 200 << QByteArray("[]") << "GET /users?typeuser=Coach&societeId=4"
            << "[]";
        QTest::newRow("coaches by company 500")
            << "listCoachesBySociete" << 500 << QByteArray() << "GET /users?typeuser=Coach&societeId=4"
            << "!Exception: Erreur 500";
        QTest::newRow("get") << "getById" << 200 << one << "GET /users/5" << oneBack;
        // The server's message "x" is ignored here: a 404 on a single user has fixed wording.
        QTest::newRow("get 404") << "getById" << 404 << QByteArray(R"({"message":"x"})") << "GET /users/5"
                                 << "!Exception: Utilisateur non trouvé";
        QTest::newRow("get 401") << "getById" << 401 << QByteArray() << "GET /users/5"
                                 << "!Exception: Erreur 401";
        // A success status is not enough. The body still has to parse, so a web page sent with 200
        // ends as a decoding failure.
        QTest::newRow("get, html body") << "getById" << 200 << QByteArray("<html>") << "GET /users/5"
                                        << "!~JSON illisible";

        QTest::newRow("create sends the password")
            << "create" << 201 << one << "POST /users " + sentWithPassword << oneBack;
        // create() prefers the server's own text when there is one. The three rows after this one
        // cover an empty body, a message that is not text and a body that is not an object; each
        // falls back to the general text with the status.
        QTest::newRow("create 409 with the server's text")
            << "create" << 409 << QByteArray(R"({"message":"E-mail déjà utilisé"})")
            << "POST /users " + sentWithPassword << "!Exception: E-mail déjà utilisé";
        QTest::newRow("create 500 empty")
            << "create" << 500 << QByteArray() << "POST /users " + sentWithPassword
            << "!Exception: Création échouée (500)";
        QTest::newRow("create 400, message not a text")
            << "create" << 400 << QByteArray(R"({"message":42})") << "POST /users " + sentWithPassword
            << "!Exception: Création échouée (400)";
        QTest::newRow("create 400, array body")
            << "create" << 400 << QByteArray(R"(["message"])") << "POST /users " + sentWithPassword
            << "!Exception: Création échouée (400)";
        // The body would decode perfectly well, but create() takes 201 as its success status, so
        // 200 is reported as a failure.
        QTest::newRow("create 200 is not created")
            << "create" << 200 << one << "POST /users " + sentWithPassword
            << "!Exception: Création échouée (200)";

        // The record passed to update() does hold a password, so its absence from the request
        // shows that the service leaves it out.
        QTest::newRow("update never sends the password")
            << "update" << 200 << one << "PUT /users/5 " + sentWithout << oneBack;
        QTest::newRow("update 404") << "update" << 404 << QByteArray() << "PUT /users/5 " + sentWithout
                                    << "!Exception: Utilisateur non trouvé";
        // Unlike create(), update() does not show the server's message: "x" is dropped in favour
        // of the general text.
        QTest::newRow("update 422") << "update" << 422 << QByteArray(R"({"message":"x"})")
                                    << "PUT /users/5 " + sentWithout
                                    << "!Exception: Mise à jour échouée (422)";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /users/5"
                                << "done";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /users/5"
                                    << "!Exception: Utilisateur non trouvé";
        // Removal is just as strict about its status: 200 is a failure although it is in the
        // success range.
        QTest::newRow("remove 200 is not 204") << "remove" << 200 << QByteArray() << "DELETE /users/5"
                                               << "!Exception: Suppression échouée (200)";

        QTest::newRow("link") << "linkSociete" << 204 << QByteArray() << "POST /users/5/societes/4"
                              << "done";
        QTest::newRow("link 404") << "linkSociete" << 404 << QByteArray() << "POST /users/5/societes/4"
                                  << "!Exception: Utilisateur ou société non trouvée";
        QTest::newRow("link 500") << "linkSociete" << 500 << QByteArray() << "POST /users/5/societes/4"
                                  << "!Exception: Lien utilisateur-société échoué (500)";
        QTest::newRow("unlink") << "unlinkSociete" << 204 << QByteArray() << "DELETE /users/5/societes/4"
                                << "done";
        QTest::newRow("unlink 404") << "unlinkSociete" << 404 << QByteArray() << "DELETE /users/5/societes/4"
                                    << "!Exception: Utilisateur ou société non trouvée";
        QTest::newRow("unlink 500") << "unlinkSociete" << 500 << QByteArray() << "DELETE /users/5/societes/4"
                                    << "!Exception: Délien utilisateur-société échoué (500)";
        QTest::newRow("add (coach form)") << "addSociete" << 204 << QByteArray() << "POST /users/5/societes/4"
                                          << "done";
        // Same request and status as "link 404", but another wording: addSociete() has no special
        // text for 404 and puts the status in the general one. removeSociete() differs from
        // unlinkSociete() in the same way.
        QTest::newRow("add 404 reads like any failure")
            << "addSociete" << 404 << QByteArray() << "POST /users/5/societes/4"
            << "!Exception: Lien échoué (404)";
        QTest::newRow("remove link 404")
            << "removeSociete" << 404 << QByteArray() << "DELETE /users/5/societes/4"
            << "!Exception: Délien échoué (404)";
        QTest::newRow("remove link") << "removeSociete" << 204 << QByteArray() << "DELETE /users/5/societes/4"
                                     << "done";

        QTest::newRow("companies of a user")
            << "getSocietesForUser" << 200 << QByteArray(R"([{"id":3,"nom":"A"},{"id":8,"nom":"B"}])")
            << "GET /users/5/societes"
            << "[3,8]";
        QTest::newRow("companies 500")
            << "getSocietesForUser" << 500 << QByteArray() << "GET /users/5/societes"
            << "!Exception: Erreur 500";
        // The nested 2.0 and the null must survive. Passing the plans through a typed record could
        // turn 2.0 into 2 or drop the null, as happens to a user's fields in reading_data().
        QTest::newRow("plans handed over unchanged")
            << "getPlansForUser" << 200
            << QByteArray(R"({"createdPlans":[{"id":1,"x":2.0}],"assigned":null})") << "GET /users/5/plans"
            << R"({"createdPlans":[{"id":1,"x":2.0}],"assigned":null})";
        QTest::newRow("plans not an object")
            << "getPlansForUser" << 200 << QByteArray("[]") << "GET /users/5/plans"
            << "!~devrait être un objet";
        QTest::newRow("plans 403") << "getPlansForUser" << 403 << QByteArray() << "GET /users/5/plans"
                                   << "!Exception: Erreur 403";

        QTest::newRow("delete avatar") << "deleteAvatar" << 204 << QByteArray() << "DELETE /users/5/avatar"
                                       << "done";
        QTest::newRow("delete avatar 404")
            << "deleteAvatar" << 404 << QByteArray() << "DELETE /users/5/avatar"
            << "!Exception: Utilisateur ou avatar non trouvé";
        QTest::newRow("delete avatar 500")
            << "deleteAvatar" << 500 << QByteArray() << "DELETE /users/5/avatar"
            << "!Exception: Suppression avatar échouée (500)";
        // The length 6 has to be given, because the data contains a zero byte at which a plain C
        // string would end. The bytes 89 50 4e 47 00 ff come back as the hex text below.
        QTest::newRow("avatar") << "getAvatarBytes" << 200 << QByteArray("\x89PNG\0\xff", 6)
                                << "GET /users/5/avatar"
                                << "89504e4700ff";
        // A user without a picture is an ordinary result: 404 gives an empty optional and no
        // exception. Other error statuses, as in the next two rows, do throw.
        QTest::newRow("no avatar") << "getAvatarBytes" << 404 << QByteArray() << "GET /users/5/avatar"
                                   << "none";
        QTest::newRow("avatar 500") << "getAvatarBytes" << 500 << QByteArray() << "GET /users/5/avatar"
                                    << "!Exception: Erreur récupération avatar (500)";
        QTest::newRow("avatar 401 is a plain failure")
            << "getAvatarBytes" << 401 << QByteArray() << "GET /users/5/avatar"
            << "!Exception: Erreur récupération avatar (401)";
        QTest::newRow("upload 413 with the server's text")
            << "uploadAvatar" << 413 << QByteArray(R"({"message":"Image trop lourde"})")
            << "POST /users/5/avatar"
            << "!Exception: Image trop lourde";
        // The body is not JSON, so looking for a message in it must not raise a decoding error.
        // The caller gets the upload failure with its status.
        QTest::newRow("upload 413 from a proxy")
            << "uploadAvatar" << 413 << QByteArray("<html>Too large</html>") << "POST /users/5/avatar"
            << "!Exception: Upload échoué (413)";
        QTest::newRow("upload 401") << "uploadAvatar" << 401 << QByteArray() << "POST /users/5/avatar"
                                    << "!Exception: Upload échoué (401)";
    }
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, seen);
        QFETCH(QString, expected);
        TestEnv env;
        // Counts how often the user is sent back to the login. Of the rows with 401, "get 401"
        // expects 1, while "avatar 401 is a plain failure" and "upload 401" expect 0.
        FakeNavigationHost nav;
        env.signIn(2, roles::Admin);
        env.server->enqueue(FakeResponse::json(status, body));
        // outcome() turns the task into text, either the value from perform() or a "!" followed by
        // the failure, so one comparison covers both kinds of row.
        verifyOutcome(outcome(perform(op, UsersService())), expected);
        // The multipart body is checked on its own below.
        if (op == "uploadAvatar")
            QCOMPARE(seenText(env.server->requests().at(0)).left(seen.size()), seen);
        else
            QCOMPARE(seenText(*env.server), seen);
        // The avatar transfers leave a 401 to the caller: the session stays.
        QCOMPARE(nav.loginResets, status == 401 && !op.contains("Avatar") ? 1 : 0);
    }

    void avatarTransfersCarryOnlyTheToken_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("no token") << false;
    }
    void avatarTransfersCarryOnlyTheToken()
    {
        QFETCH(bool, signedIn);
        TestEnv env;
        // The token is put straight into the secure store, without signIn(), so the row "no token"
        // differs from the other in this value alone.
        if (signedIn) env.fakes.secure->values.insert("auth_token", "tok.en.x");
        // Answers are used in the order they are queued: the 404 goes to the download and the 204
        // to the upload.
        env.server->enqueue(FakeResponse::json(404));
        env.server->enqueue(FakeResponse::json(204));
        UsersService users;
        QVERIFY(!run(users.getAvatarBytes(5)));
        run(users.uploadAvatarFromBytes(5, QByteArray("img")));
        for (const RecordedRequest &r : env.server->requests()) {
            // Without a token the header has to be empty. A bare "Bearer " would fail the
            // comparison.
            QCOMPARE(r.header("Authorization"), signedIn ? QByteArray("Bearer tok.en.x") : QByteArray());
            // Neither transfer may carry the JSON content type; for the upload it would hide the
            // multipart boundary from the server.
            QVERIFY(!r.header("Content-Type").contains("application/json"));
        }
    }

    void avatarUploadIsOneFilePart()
    {
        TestEnv env;
        env.server->enqueue(FakeResponse::json(204));
        // The data deliberately holds line breaks and a zero byte, so an upload that treated it as
        // text or as a C string would alter it or cut it short.
        static const char bytes[] = "\x89PNG\r\n\x1a\n\0\x01\x02 binary";
        const QByteArray picture(bytes, sizeof bytes - 1); // with its NUL byte, without the terminator
        run(UsersService().uploadAvatarFromBytes(5, picture));
        const RecordedRequest &r = env.server->requests().at(0);
        const QByteArray type = r.header("Content-Type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        // Cutting at the first '=' keeps any further '=' that belongs to the boundary. The quotes
        // that may surround it in the header are removed, because they do not appear in the body's
        // delimiter lines.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1).replace("\"", "");
        QCOMPARE(r.body.count("--" + boundary), 2); // one part, then the closing boundary
        // The field name and the file name are fixed by the service: the caller passes nothing but
        // the user id and the bytes.
        QVERIFY(r.body.contains("Content-Disposition: form-data; name=\"avatar\"; filename=\"avatar.png\""));
        QVERIFY(r.body.contains("Content-Type: application/octet-stream"));
        // The bytes go out unchanged, between the part's head and the closing boundary.
        QVERIFY(r.body.contains("\r\n\r\n" + picture + "\r\n--" + boundary + "--"));
    }

    void avatarGoesToTheMainServerOnly()
    {
        // No fallback for the picture transfers: a refused connection is the caller's failure.
        TestEnv env;
        FakeHttpServer second;
        // The first address refuses connections and the second one works, so a client that moved
        // on to the next address would leave a request in `second`.
        buildconfig::overrideApiBaseUrls({FakeHttpServer::refusingUrl(), second.baseUrl()});
        const QString text = failureText(failureOf(UsersService().getAvatarBytes(5)));
        // The failure has to describe the refused connection itself, which shows that the error of
        // the first address reaches the caller.
        QVERIFY2(text.startsWith(QStringLiteral("Connexion refusée")), qPrintable(text));
        QCOMPARE(second.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUsersService)
#include "tst_users_service.moc"

/*
 * Checks company reading, the CRUD calls, the ordering and role rules of the company lists, and
 * the logo transfers of SocietesService. Most tests queue an answer on a fake server, run one call
 * and compare both the outcome and the request the server recorded. State outside the service
 * shapes several results: the signed-in role, the stored active company and the list of API
 * addresses. A test must therefore set these up after creating its TestEnv and before making the
 * call.
 */
#include "service_table.h"
#include "services/societes_service.h"

namespace {
// Builds a list body from ids alone: {3, 5} gives two objects named Club 3 and Club 5, and an
// empty list gives []. The single arg(id) fills both %1 markers.
QByteArray companies(std::initializer_list<int> ids)
{
    QByteArray out = "[";
    for (int id : ids) {
        // A size above 1 means something already follows the opening bracket, so the comma goes
        // before each object except the first.
        if (out.size() > 1) out += ',';
        out += QStringLiteral("{\"id\":%1,\"nom\":\"Club %1\"}").arg(id).toUtf8();
    }
    return out + "]";
}

const QByteArray One = R"({"id":3,"nom":"Zen Club"})";

// Runs the call named by a row and reduces its result to text. The service is held by value
// because callers pass a temporary, which must live in the coroutine frame across each suspension.
QCoro::Task<QString> perform(QString op, SocietesService societes)
{
    // Only the name is set, so create and update send a body with the single key nom.
    SocieteDto dto;
    dto.nom = QStringLiteral("Zen Club");
    if (op == "list") co_return idsOf(co_await societes.list());
    if (op == "mineList") co_return idsOf(co_await societes.mineList());
    if (op == "getById") co_return jsonText(co_await societes.getById(3));
    if (op == "create") co_return jsonText(co_await societes.create(dto));
    if (op == "update") co_return jsonText(co_await societes.update(3, dto));
    if (op == "remove") {
        co_await societes.remove(3);
        co_return QStringLiteral("done");
    }
    // Reached only by a misspelt op in a row; the exception is carried by the task and fails that
    // row instead of passing silently.
    throw std::logic_error("unknown operation");
}
} // namespace

class TestSocietesService : public QObject
{
    Q_OBJECT
private slots:
    void activeCompanyComesFirst_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QVariant>("active"); // invalid: none stored
        QTest::addColumn<QString>("expected");
        // The active company moves to the front and the others keep their order: with 7 active,
        // 3,5,7,9 becomes 7,3,5,9. It is a move and not a sort or a swap, since a swap would give
        // 7,5,3,9.
        QTest::newRow("list, active third") << "list" << QVariant(7) << "[7,3,5,9]";
        QTest::newRow("list, active last") << "list" << QVariant(9) << "[9,3,5,7]";
        // Earlier rows saved an id and nothing here removes it, so this row holds only as long as
        // a new TestEnv starts without a stored company.
        QTest::newRow("list, none stored") << "list" << QVariant() << "[3,5,7,9]";
        QTest::newRow("list, active already first") << "list" << QVariant(3) << "[3,5,7,9]";
        // An active id that the server did not return changes nothing; no entry is invented for
        // it.
        QTest::newRow("list, active not listed") << "list" << QVariant(11) << "[3,5,7,9]";
        QTest::newRow("mine, active second") << "mineList" << QVariant(5) << "[5,3,7,9]";
    }
    void activeCompanyComesFirst()
    {
        QFETCH(QString, op);
        QFETCH(QVariant, active);
        QFETCH(QString, expected);
        TestEnv env;
        env.signIn(1, roles::Admin);
        // An invalid QVariant skips the save altogether, which keeps "none stored" distinct from
        // storing 0.
        if (active.isValid()) ActiveSocieteStore::saveId(active.toInt());
        env.server->enqueue(FakeResponse::json(200, companies({3, 5, 7, 9})));
        QCOMPARE(outcome(perform(op, SocietesService())), expected);
    }

    void mineListAsksByRole_data()
    {
        QTest::addColumn<QString>("role"); // empty: signed out
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("admin") << "Admin" << 200 << "GET /societes/mine"
                               << "[3,5]";
        // The role picks the endpoint: SuperAdmin reads the full list, while the other roles and a
        // signed-out user read /societes/mine.
        QTest::newRow("super admin sees every company") << "SuperAdmin" << 200 << "GET /societes"
                                                        << "[3,5]";
        // A difference in case alone is enough to lose the full list.
        QTest::newRow("role compared exactly") << "superadmin" << 200 << "GET /societes/mine"
                                               << "[3,5]";
        QTest::newRow("no claims") << "" << 200 << "GET /societes/mine"
                                   << "[3,5]";
        // Someone attached to no company gets an empty list for a 404; a 500 on the same endpoint
        // still raises.
        QTest::newRow("no company: 404 is an empty list") << "Coach" << 404 << "GET /societes/mine"
                                                          << "[]";
        QTest::newRow("500") << "Coach" << 500 << "GET /societes/mine"
                             << "!Exception: Erreur 500";
        QTest::newRow("super admin 403") << "SuperAdmin" << 403 << "GET /societes"
                                         << "!Exception: Accès refusé";
        // The empty-list rule is the mine endpoint's; the full list keeps its error.
        QTest::newRow("super admin 404") << "SuperAdmin" << 404 << "GET /societes"
                                         << "!Exception: Erreur 404";
    }
    void mineListAsksByRole()
    {
        QFETCH(QString, role);
        QFETCH(int, status);
        QFETCH(QString, seen);
        QFETCH(QString, expected);
        TestEnv env;
        // An empty role leaves the session signed out, so the request is made without any claims
        // to read a role from.
        if (!role.isEmpty()) env.signIn(1, role);
        // Only a 200 carries companies; the error rows send an empty body, so their texts have to
        // come from the status.
        env.server->enqueue(FakeResponse::json(status, status == 200 ? companies({3, 5}) : QByteArray()));
        verifyOutcome(outcome(perform(QStringLiteral("mineList"), SocietesService())), expected);
        QCOMPARE(seenText(*env.server), seen);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name only") << QByteArray(R"({"nom":"Zen"})") << QStringLiteral(R"({"nom":"Zen"})");
        // The rate is a floating-point field, so a whole 21 is accepted and written back as 21.0.
        QTest::newRow("VAT rate 21 reads as a decimal")
            << QByteArray(R"({"nom":"Zen","tauxdetva":21})")
            << QStringLiteral(R"({"nom":"Zen","tauxdetva":21.0})");
        QTest::newRow("max coaches 3.5")
            << QByteArray(R"({"nom":"Zen","nbremaxcoach":3.5})") << "!~« nbremaxcoach »";
        // The coach limit must be written as an integer. Even 3.0 is refused, unlike the VAT rate,
        // which takes either form.
        QTest::newRow("max coaches 3.0")
            << QByteArray(R"({"nom":"Zen","nbremaxcoach":3.0})") << "!~« nbremaxcoach »";
        QTest::newRow("flag as text")
            << QByteArray(R"({"nom":"Zen","coachCRUDsalle":"true"})") << "!~« coachCRUDsalle »";
        QTest::newRow("no name") << QByteArray(R"({"id":3})") << "!~« nom » manque";
        // The input order is shuffled to show that output order is fixed: allowCoachBilling and
        // codeJournal come after fontcolor. The false flag is also written out, so false is not
        // treated as absent.
        QTest::newRow("billing keys written last")
            << QByteArray(
                   R"({"codeJournal":"VEN","allowCoachBilling":false,"fontcolor":"#000000","coachCRUDuser":true,)"
                   R"("iban":"BE00","nombremaxclient":50,"email":"z@x.be","nom":"Zen","id":3})")
            << QStringLiteral(
                   R"({"id":3,"nom":"Zen","email":"z@x.be","nombremaxclient":50,"iban":"BE00",)"
                   R"("coachCRUDuser":true,"fontcolor":"#000000","allowCoachBilling":false,"codeJournal":"VEN"})");
    }
    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        verifyOutcome(readBack<SocieteDto>(body), expected);
    }

    void operations_data()
    {
        operationColumns();
        const QString back = QString::fromUtf8(One);
        const QString sent = QStringLiteral(R"({"nom":"Zen Club"})");

        QTest::newRow("list 403") << "list" << 403 << QByteArray() << "GET /societes"
                                  << "!Exception: Accès refusé";
        QTest::newRow("list 500") << "list" << 500 << QByteArray() << "GET /societes"
                                  << "!Exception: Erreur 500";
        QTest::newRow("get") << "getById" << 200 << One << "GET /societes/3" << back;
        QTest::newRow("get 403") << "getById" << 403 << QByteArray() << "GET /societes/3"
                                 << "!Exception: Accès refusé";
        QTest::newRow("get 404") << "getById" << 404 << QByteArray() << "GET /societes/3"
                                 << "!Exception: Société non trouvée";
        QTest::newRow("get 500") << "getById" << 500 << QByteArray() << "GET /societes/3"
                                 << "!Exception: Erreur 500";
        QTest::newRow("create") << "create" << 201 << One << "POST /societes " + sent << back;
        // A 403 has its own fixed text, which wins over the server's "Réservé"; the 409 row below
        // shows that "message" is used for other refusals.
        QTest::newRow("create 403") << "create" << 403 << QByteArray(R"({"message":"Réservé"})")
                                    << "POST /societes " + sent << "!Exception: Accès refusé";
        QTest::newRow("create with the server's text")
            << "create" << 409 << QByteArray(R"({"message":"Nom déjà pris"})") << "POST /societes " + sent
            << "!Exception: Nom déjà pris";
        // A body that is not JSON must not cause a parse error of its own; the status text is used
        // instead.
        QTest::newRow("create 500") << "create" << 500 << QByteArray("oops") << "POST /societes " + sent
                                    << "!Exception: Création échouée (500)";
        QTest::newRow("update") << "update" << 200 << One << "PUT /societes/3 " + sent << back;
        QTest::newRow("update 403") << "update" << 403 << QByteArray() << "PUT /societes/3 " + sent
                                    << "!Exception: Accès refusé";
        QTest::newRow("update 404") << "update" << 404 << QByteArray() << "PUT /societes/3 " + sent
                                    << "!Exception: Société non trouvée";
        QTest::newRow("update 500") << "update" << 500 << QByteArray() << "PUT /societes/3 " + sent
                                    << "!Exception: Mise à jour échouée (500)";
        QTest::newRow("remove") << "remove" << 204 << QByteArray() << "DELETE /societes/3"
                                << "done";
        QTest::newRow("remove 403") << "remove" << 403 << QByteArray() << "DELETE /societes/3"
                                    << "!Exception: Accès refusé";
        QTest::newRow("remove 404") << "remove" << 404 << QByteArray() << "DELETE /societes/3"
                                    << "!Exception: Société non trouvée";
        QTest::newRow("remove 500") << "remove" << 500 << QByteArray() << "DELETE /societes/3"
                                    << "!Exception: Suppression échouée (500)";
    }
    void operations()
    {
        TestEnv env;
        // Signing in as Admin gives these rows a session; the role matters only to mineList, which
        // is tested separately.
        env.signIn(1, roles::Admin);
        checkOperationRow<SocietesService>(env, perform);
    }

    void logoDownload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // hex of the bytes, or "none"
        QTest::addColumn<int>("secondServerAsked");
        QTest::newRow("200") << 200 << "89504e47" << 0;
        QTest::newRow("no logo (404)") << 404 << "none" << 0;
        // Only this row reaches the second address. A 404 is a final answer that there is no logo,
        // and a 401 ends the session, so neither is asked again elsewhere.
        QTest::newRow("500: the next address is tried") << 500 << "none" << 1;
        QTest::newRow("401 ends the session") << 401 << "none" << 0;
    }
    void logoDownload()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(int, secondServerAsked);
        TestEnv env;
        // Must exist before the download, since it records the login reset and the notice that a
        // 401 triggers.
        FakeNavigationHost nav;
        FakeHttpServer second;
        // The order given here is the order in which the addresses are tried.
        buildconfig::overrideApiBaseUrls({env.server->baseUrl(), second.baseUrl()});
        env.signIn(1, roles::Admin);
        env.server->enqueue(
            FakeResponse::raw(status, "image/png", status == 200 ? QByteArray("\x89PNG") : QByteArray()));
        // Queued for every row but used only after a 500. As it fails too, that row ends with no
        // logo.
        second.enqueue(FakeResponse::json(500));
        const auto logo = run(SocietesService().getLogo(3));
        // An empty optional becomes "none"; otherwise the bytes are compared as lower-case hex, so
        // 0x89 followed by PNG reads 89504e47.
        QCOMPARE(logo ? QString::fromLatin1(logo->toHex()) : QStringLiteral("none"), expected);
        const RecordedRequest &r = env.server->requests().at(0);
        QCOMPARE(seenText(r), QStringLiteral("GET /societes/3/logo"));
        QVERIFY(r.header("Authorization").startsWith("Bearer "));
        // The download has no body, so it must not announce a content type.
        QVERIFY(!r.hasHeader("Content-Type"));
        QCOMPARE(second.requests().size(), secondServerAsked);
        QCOMPARE(nav.loginResets, status == 401 ? 1 : 0);
        if (status == 401) {
            QCOMPARE(nav.notices, QStringList{QStringLiteral("Session expirée. Veuillez vous reconnecter.")});
            // The token may be erased after the download has returned, so this keeps the event
            // loop running and checks again until it is gone or the wait times out.
            QTRY_VERIFY(!env.fakes.secure->values.contains("auth_token"));
        }
    }

    // With both addresses refusing the connection, the result is an empty optional and not an
    // exception, so a caller sees the same thing as for a company without a logo.
    void logoDownloadNeverRaises()
    {
        TestEnv env;
        buildconfig::overrideApiBaseUrls({FakeHttpServer::refusingUrl(), FakeHttpServer::refusingUrl()});
        QVERIFY(!run(SocietesService().getLogo(3)));
    }

    void logoUpload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("204") << 204 << "";
        QTest::newRow("too large") << 413 << "Exception: Upload échoué (413)";
        // An upload reports its failure even when the session ends, whereas a download with the
        // same status just returns nothing.
        QTest::newRow("401 ends the session and fails") << 401 << "Exception: Upload échoué (401)";
    }
    void logoUpload()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        TestEnv env;
        FakeNavigationHost nav;
        env.signIn(1, roles::Admin);
        env.server->enqueue(FakeResponse::json(status));
        // The explicit length is needed because the data holds a zero byte, where a plain C string
        // would stop. The bytes add up as 8 up to the second line feed, then 0 and 1, then the 5
        // of " logo", giving 15.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\0\x01 logo", 15);
        // An empty text means the upload raised nothing, which is what the 204 row expects.
        QCOMPARE(failureText(failureOf(SocietesService().uploadLogo(3, bytes))), expected);
        QCOMPARE(nav.loginResets, status == 401 ? 1 : 0);

        // What the server sees: one file part under "logo", the bytes unchanged.
        const RecordedRequest &r = env.server->requests().at(0);
        QCOMPARE(r.method + ' ' + r.target, QByteArray("POST /societes/3/logo"));
        QVERIFY(r.header("Authorization").startsWith("Bearer "));
        const QByteArray type = r.header("Content-Type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        // The boundary may be quoted in the header but is bare in the body, so the quotes are
        // removed before searching for it.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1).replace("\"", "");
        // One part needs two delimiters, one opening it and one closing the body; a second part
        // would make three.
        QCOMPARE(r.body.count("--" + boundary), 2);
        QVERIFY(r.body.contains("Content-Disposition: form-data; name=\"logo\"; filename=\"logo.png\""));
        QVERIFY(r.body.contains("Content-Type: application/octet-stream"));
        QVERIFY(r.body.contains("Content-Length: 15"));
        // Checks the bytes together with their surroundings: a blank line ends the part headers,
        // the data follows, and the closing delimiter comes directly after one line break. Any
        // re-encoding or added byte would break the match.
        QVERIFY(r.body.contains("\r\n\r\n" + bytes + "\r\n--" + boundary + "--"));
    }

    // A refused connection on the first address must not surface when the second one accepts the
    // file.
    void logoUploadTriesEachAddress()
    {
        TestEnv env;
        FakeHttpServer second;
        buildconfig::overrideApiBaseUrls({FakeHttpServer::refusingUrl(), second.baseUrl()});
        second.enqueue(FakeResponse::json(204));
        QCOMPARE(failureText(failureOf(SocietesService().uploadLogo(3, "x"))), QString());
        QCOMPARE(second.requests().size(), 1);

        // When every address fails, the last failure is the one raised.
        buildconfig::overrideApiBaseUrls({second.baseUrl(), FakeHttpServer::refusingUrl()});
        // Here the 500 comes first and the refusal second. A text starting with "Connexion
        // refusée" instead of naming status 500 shows that the earlier failure was replaced.
        second.enqueue(FakeResponse::json(500));
        const QString text = failureText(failureOf(SocietesService().uploadLogo(3, "x")));
        QVERIFY2(text.startsWith(QStringLiteral("Connexion refusée")), qPrintable(text));
    }
};

// Provides a core application without a GUI, whose event loop drives the network calls and the
// polling wait above.
QTEST_GUILESS_MAIN(TestSocietesService)
#include "tst_societes_service.moc"

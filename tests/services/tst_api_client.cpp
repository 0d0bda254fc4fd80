/*
 * Checks what ApiClient sends and how it reports answers and failures, using a fake HTTP server
 * that records the requests it gets. A test queues answers and sets time limits or base URLs
 * first, because run() and failureOf() carry the call to its end; it then compares the result with
 * what was recorded. JSON requests come first, with their headers, decoding, time limit, fallback
 * servers and the end of the session on a 401. Byte downloads and file uploads follow, where
 * TransferOptions adjusts those rules, and the last tests check error texts and query strings
 * without a server.
 */
#include "services/api_client.h"
#include "services/errors.h"
#include "services/rest_resource.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

using namespace std::chrono_literals;

// Keeps no members: each test that sends a request makes its own TestEnv, and reads
// requests().at(0) as the first request of that test.
class TestApiClient : public QObject
{
    Q_OBJECT
private slots:
    // No stored token and an empty stored token are separate cases, and both must lead to a
    // request without authorization.
    void headersFollowTheStoredToken_data()
    {
        QTest::addColumn<QVariant>("token"); // invalid: none stored
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no token") << QVariant() << QByteArray();
        QTest::newRow("empty token") << QVariant(QString()) << QByteArray();
        QTest::newRow("token") << QVariant(QStringLiteral("abc.def.ghi")) << QByteArray("Bearer abc.def.ghi");
    }
    void headersFollowTheStoredToken()
    {
        QFETCH(QVariant, token);
        QFETCH(QByteArray, authorization);
        TestEnv env;
        // An invalid QVariant leaves the key out of the store, whereas an empty string is stored
        // as such.
        if (token.isValid()) env.fakes.secure->values.insert("auth_token", token.toString());
        env.server->enqueue(FakeResponse::json(200, "[]"));
        const ApiResponse r = run(ApiClient().get("/salles?x=1"));
        QCOMPARE(r.status, 200);
        const RecordedRequest &seen = env.server->requests().at(0);
        QCOMPARE(seen.target, QByteArray("/salles?x=1"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        // Asked separately because header() also compares equal to an empty value when the header
        // is absent; a bare "Authorization:" line would pass the next check alone.
        QCOMPARE(seen.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(seen.header("Authorization"), authorization);
    }

    // Uses one client for both calls and stores the token between them. A client that remembered
    // the token from its construction or first request would send the second one without it.
    void tokenIsReadForEveryRequest()
    {
        TestEnv env;
        ApiClient client;
        env.server->enqueue(FakeResponse::json(200, "{}"));
        env.server->enqueue(FakeResponse::json(200, "{}"));
        run(client.get("/a"));
        env.fakes.secure->values.insert("auth_token", "new.token.value");
        run(client.get("/b"));
        QVERIFY(!env.server->requests().at(0).hasHeader("Authorization"));
        QCOMPARE(env.server->requests().at(1).header("Authorization"), QByteArray("Bearer new.token.value"));
    }

    void methodsAndBodies()
    {
        TestEnv env;
        ApiClient client;
        // One answer for each of the four calls below.
        for (int i = 0; i < 4; ++i)
            env.server->enqueue(FakeResponse::json(200, "{}"));
        run(client.post("/cours", QStringLiteral(R"({"nom":"Pilates é"})")));
        // A POST without a body argument must send an empty body, not "{}" or "null".
        run(client.post("/cours/1/cancel"));
        run(client.put("/cours/1", QStringLiteral("{}")));
        run(client.remove("/cours/1"));
        const auto &rs = env.server->requests();
        QCOMPARE(rs[0].method, QByteArray("POST"));
        // Compared as UTF-8 bytes, in which the é takes two.
        QCOMPARE(rs[0].body, QStringLiteral(R"({"nom":"Pilates é"})").toUtf8());
        QCOMPARE(rs[1].body, QByteArray());
        QCOMPARE(rs[2].method, QByteArray("PUT"));
        QCOMPARE(rs[3].method, QByteArray("DELETE"));
        QCOMPARE(rs[3].body, QByteArray());
        // The JSON Content-Type is sent even when there is no body.
        QCOMPARE(rs[3].header("Content-Type"), QByteArray("application/json"));
    }

    // The text is made from the bytes only when asked for, and is then the
    // text of the declared character set; the bytes are kept for the quick
    // reading of lists only when they are that text in well-formed UTF-8.
    void bodyIsDecodedByItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asUtf8");
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8")
                                     << QByteArray("\"\xc3\xa9\"") << QStringLiteral("\"é\"") << true;
        // The byte E9 is é in Latin-1 but not well-formed UTF-8, so only the text can be used.
        QTest::newRow("latin-1 named") << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("\xe9")
                                       << QStringLiteral("é") << false;
        QTest::newRow("latin-1 json")
            << QByteArray("application/json; charset=latin1") << QByteArray("[\"Li\xe8ge\"]")
            << QStringLiteral("[\"Liège\"]") << false;
        QTest::newRow("quoted charset") << QByteArray("text/plain; charset=\"utf-8\"")
                                        << QByteArray("\xc3\xa9") << QStringLiteral("é") << true;
        // The text loses the three bytes EF BB BF, so the received bytes are no longer exactly its
        // UTF-8 form and are not offered as such.
        QTest::newRow("byte order mark dropped from the text")
            << QByteArray("application/json") << QByteArray("\xEF\xBB\xBF[\"\xc3\xa9\"]")
            << QStringLiteral("[\"é\"]") << false;
        QTest::newRow("json without charset is utf-8")
            << QByteArray("application/json") << QByteArray("\"\xc3\xa9\"") << QStringLiteral("\"é\"")
            << true;
        // FF can never occur in UTF-8, and C3 announces a second byte that does not follow. Each
        // gives one replacement character.
        QTest::newRow("invalid utf-8 reads replaced")
            << QByteArray("application/json") << QByteArray("[\"a\xff\xc3\"]")
            << (QStringLiteral("[\"a") + QChar::ReplacementCharacter + QChar::ReplacementCharacter + "\"]")
            << false;
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end: five characters of two bytes make 10.
        QTest::newRow("utf-16 json") << QByteArray("application/json; charset=utf-16le")
                                     << QByteArray("[\0\"\0\xe9\0\"\0]\0", 10) << QStringLiteral("[\"é\"]")
                                     << false;
        // The same two bytes that read as é in the JSON rows are here two Latin-1 characters, C3
        // for Ã and A9 for ©.
        QTest::newRow("text without charset is latin-1")
            << QByteArray("text/html") << QByteArray("\xc3\xa9") << QStringLiteral("Ã©") << false;
        // A charset name that is not known must not make the answer fail.
        QTest::newRow("unknown charset reads as latin-1")
            << QByteArray("text/plain; charset=x-nonsense") << QByteArray("\xe9") << QStringLiteral("é")
            << false;
    }
    void bodyIsDecodedByItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, asUtf8);
        TestEnv env;
        env.server->enqueue(FakeResponse::raw(200, contentType, bytes));
        const ApiResponse r = run(ApiClient().get("/x"));
        // Asked before body(), so the bytes have to be available without the text having been
        // made. An empty result tells the caller to use the text.
        QCOMPARE(r.utf8(), asUtf8 ? bytes : QByteArray());
        QCOMPARE(r.body(), text);
        // Parsed from the bytes or from the text: the same value, or the same refusal.
        const auto parsed = [](const std::function<Json()> &parse) {
            // Turns a refusal into its message, so that a failed parse can be compared like a
            // value.
            try {
                return json::dump(parse());
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
        };
        // Rows such as a bare é are not JSON; for them both ways must fail with the same message.
        QCOMPARE(parsed([&] { return r.json(); }), parsed([&] { return json::parse(text); }));
        // Copied after the text has been made: the copy must give the same text, and the original
        // must keep its own.
        const ApiResponse copy = r;
        QCOMPARE(copy.body(), text);
        QCOMPARE(r.body(), text);
    }

    void timeoutBoundsTheWholeAttempt()
    {
        TestEnv env;
        buildconfig::overrideRequestTimeout(300ms);
        env.server->enqueue(FakeResponse::noAnswer());
        QElapsedTimer clock;
        clock.start();
        const auto failure = failureOf(ApiClient().get("/slow"));
        // Checked first because std::rethrow_exception must not be given a null pointer.
        QVERIFY(failure);
        // The lower bound leaves 50 ms for timer inaccuracy. The upper one is wide so that a slow
        // machine passes, yet it still catches a call that ignores the limit.
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Timeout);
        }
    }

    void slowBodyCountsAgainstTheBound()
    {
        // The deadline runs from connecting to the last byte, not between
        // bytes: the server is never silent for 300 ms, yet takes 1.2 s.
        TestEnv env;
        buildconfig::overrideRequestTimeout(300ms);
        // The body has 16 bytes, and 16 pauses of 75 ms make 1200 ms, four times the limit.
        env.server->enqueue(FakeResponse::trickle(200, R"({"message":"ok"})", 75));
        QVERIFY(failureOf(ApiClient().get("/slow")));
    }

    void secondBaseUrlIsTriedAfterTransportFailures_data()
    {
        QTest::addColumn<int>("firstFailure"); // 0 refused, 1 time-out, 2 closed, 3 body cut short
        QTest::newRow("refused") << 0;
        QTest::newRow("time-out") << 1;
        QTest::newRow("connection closed") << 2;
        QTest::newRow("body cut short after the status line") << 3;
    }
    // The first server fails in one of four ways before a complete answer exists, and the client
    // must then ask the second one exactly once.
    void secondBaseUrlIsTriedAfterTransportFailures()
    {
        QFETCH(int, firstFailure);
        TestEnv env;
        buildconfig::overrideRequestTimeout(300ms);
        FakeHttpServer second;
        // An error status on purpose: it is still an answer, so it must be handed back and not
        // count as one more failure.
        second.enqueue(FakeResponse::json(500, R"({"message":"boom"})"));
        // Kept for case 0; the other cases replace it below with the address of the server
        // prepared to fail.
        QString first = FakeHttpServer::refusingUrl();
        if (firstFailure == 1) env.server->enqueue(FakeResponse::noAnswer());
        if (firstFailure == 2) env.server->on("GET", "/societes", FakeResponse::closeConnection());
        // The status line says 200, so only the missing rest of the body shows that the attempt
        // failed.
        if (firstFailure == 3)
            env.server->on("GET", "/societes", FakeResponse::cutShort(200, "[{\"id\":", 400));
        if (firstFailure != 0) first = env.server->baseUrl();
        buildconfig::overrideApiBaseUrls({first, second.baseUrl()});
        const ApiResponse r = run(ApiClient().get("/societes"));
        QCOMPARE(r.status, 500);
        QCOMPARE(second.requests().size(), 1);
    }

    // A 404 is a complete answer. Going on to another server could hide it behind a different one,
    // so the second server must see no request.
    void answersAreNeverRetriedOnAnotherBase()
    {
        TestEnv env;
        FakeHttpServer second;
        env.server->enqueue(FakeResponse::json(404, R"({"message":"absent"})"));
        buildconfig::overrideApiBaseUrls({env.server->baseUrl(), second.baseUrl()});
        QCOMPARE(run(ApiClient().get("/salles/9")).status, 404);
        QCOMPARE(second.requests().size(), 0);
    }

    // When every base URL fails, the call has to raise the transport failure, since there is no
    // answer to return.
    void lastTransportFailureIsRaised()
    {
        TestEnv env;
        buildconfig::overrideApiBaseUrls({FakeHttpServer::refusingUrl(), FakeHttpServer::refusingUrl()});
        const QString text = failureText(failureOf(ApiClient().get("/x")));
        QVERIFY2(text.startsWith(QStringLiteral("Connexion refusée")), qPrintable(text));
    }

    void bodyCutShortIsATransportFailure()
    {
        // A status line already came, yet half an answer is no answer at all.
        TestEnv env;
        env.server->enqueue(FakeResponse::cutShort(200, "[{\"id\":", 400));
        const auto failure = failureOf(ApiClient().get("/salles"));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &e) {
            // Reported as a closed connection, so the caller sees neither a status of 200 nor a
            // parsing error about half a JSON text.
            QCOMPARE(e.kind(), TransportError::Kind::Closed);
            QVERIFY2(e.message().startsWith(QStringLiteral("Connexion fermée")), qPrintable(e.message()));
        }
    }

    void unauthorizedEndsTheSession()
    {
        TestEnv env;
        // Must exist before the request, as it records the notice and the return to the login page
        // that the 401 causes.
        FakeNavigationHost nav;
        env.signIn(3, "Admin");
        // Stored next to the token to show that ending the session removes the token and leaves
        // the remembered password.
        env.fakes.secure->values.insert("remember_password_secure", "secret");
        env.server->enqueue(FakeResponse::json(401, R"({"message":"Token expiré"})"));

        // The caller still sees the 401 and fails with its own generic message.
        struct Probe : RestService
        {
            // Runs as a coroutine on the probe object, which is a named local and so outlives the
            // task.
            QCoro::Task<> read()
            {
                const ApiResponse r = co_await api().get("/salles");
                expectOk(r, {200}, Refusal::read());
            }
        } probe;
        // A read refusal uses its generic text with the status; the server's own "Token expiré" is
        // not shown.
        QCOMPARE(failureText(failureOf(probe.read())), QStringLiteral("Exception: Erreur 401"));
        // Retried for a while because the token may be removed only after the call has returned.
        QTRY_VERIFY(!env.fakes.secure->values.contains("auth_token"));
        QVERIFY(env.fakes.secure->values.contains("remember_password_secure"));
        QCOMPARE(nav.notices, QStringList{QStringLiteral("Session expirée. Veuillez vous reconnecter.")});
        QCOMPARE(nav.loginResets, 1);
    }

    // No FakeNavigationHost is created, so there is nothing to show a notice or the login page.
    // The 401 must still come back as an ordinary answer.
    void sessionEndWithoutWindowIsHarmless()
    {
        TestEnv env;
        env.server->enqueue(FakeResponse::json(401, "{}"));
        QCOMPARE(run(ApiClient().get("/x")).status, 401);
    }

    // Byte downloads and file uploads: the same token rule as JSON requests,
    // but never a JSON Content-Type (a picture is not JSON).
    void transfersCarryOnlyTheToken_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QVariant>("token"); // invalid: none stored
        QTest::addColumn<QByteArray>("authorization");
        // Builds six rows, three token cases for each direction, named like "upload, no token".
        for (bool upload : {false, true}) {
            const char *kind = upload ? "upload" : "download";
            QTest::addRow("%s, no token", kind) << upload << QVariant() << QByteArray();
            QTest::addRow("%s, empty token", kind) << upload << QVariant(QString()) << QByteArray();
            QTest::addRow("%s, token", kind)
                << upload << QVariant(QStringLiteral("abc.def.ghi")) << QByteArray("Bearer abc.def.ghi");
        }
    }
    void transfersCarryOnlyTheToken()
    {
        QFETCH(bool, upload);
        QFETCH(QVariant, token);
        QFETCH(QByteArray, authorization);
        TestEnv env;
        if (token.isValid()) env.fakes.secure->values.insert("auth_token", token.toString());
        env.server->enqueue(FakeResponse::raw(200, "image/png", "\x89PNG"));
        const HttpAnswer answer =
            upload ? run(ApiClient().postMultipart("/x/1/logo", FilePart{"logo", "l.png", "img"}))
                   : run(ApiClient().getBytes("/x/1/logo"));
        // The byte 89 alone is not valid UTF-8, so a body passed through decoded text would come
        // back changed.
        QCOMPARE(answer.body, QByteArray("\x89PNG"));
        const RecordedRequest &seen = env.server->requests().at(0);
        QCOMPARE(seen.header("Authorization"), authorization);
        QCOMPARE(seen.hasHeader("Authorization"), !authorization.isEmpty());
        // Only the beginning is compared, since the boundary that follows is chosen by the client.
        if (upload)
            QVERIFY2(seen.header("Content-Type").startsWith("multipart/form-data; boundary="),
                     seen.header("Content-Type").constData());
        else
            QVERIFY(!seen.hasHeader("Content-Type"));
    }

    void fileReachesTheServerAsOnePart_data()
    {
        QTest::addColumn<bool>("declareLength");
        QTest::newRow("length declared") << true;
        QTest::newRow("length left out") << false;
    }
    void fileReachesTheServerAsOnePart()
    {
        QFETCH(bool, declareLength);
        TestEnv env;
        env.server->enqueue(FakeResponse::json(204));
        // Holds a line break, a zero byte, quotes and non-ASCII bytes, which would show up any
        // escaping, early end or text conversion.
        static const char raw[] = "\x89PNG\r\n\x1a\n\0\x01 \"é\"";
        // The size is passed because of the zero byte inside; the 1 taken off is the literal's own
        // terminator.
        const QByteArray bytes(raw, sizeof raw - 1);
        FilePart file{"avatar", QStringLiteral("avatar.png"), bytes};
        file.declareLength = declareLength;
        QCOMPARE(run(ApiClient().postMultipart("/users/5/avatar", file)).status, 204);

        const RecordedRequest &r = env.server->requests().at(0);
        QCOMPARE(r.method + ' ' + r.target, QByteArray("POST /users/5/avatar"));
        const QByteArray type = r.header("Content-Type");
        // Takes what follows the equals sign and drops the quotes, since a boundary may be written
        // either way: "abc" in quotes and plain abc both give abc.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1).replace("\"", "");
        QVERIFY(!boundary.isEmpty());
        QCOMPARE(r.body.count("--" + boundary), 2); // the part, then the closing boundary
        QVERIFY(r.body.contains("Content-Disposition: form-data; name=\"avatar\"; filename=\"avatar.png\""));
        QVERIFY(r.body.contains("Content-Type: application/octet-stream"));
        // Searched in the body, so this is the part's own length line and not the header of the
        // whole request.
        QCOMPARE(r.body.contains("Content-Length: " + QByteArray::number(bytes.size())), declareLength);
        // The blank line ends the part's headers. After it the file must stand byte for byte,
        // followed directly by the closing boundary.
        QVERIFY(r.body.contains("\r\n\r\n" + bytes + "\r\n--" + boundary + "--"));
    }

    void unauthorizedTransfer_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("endsSession");
        QTest::newRow("download") << false << true;
        QTest::newRow("upload") << true << true;
        QTest::newRow("download, left to the caller") << false << false;
        QTest::newRow("upload, left to the caller") << true << false;
    }
    // The option decides only whether the session ends; the 401 reaches the caller in both cases.
    void unauthorizedTransfer()
    {
        QFETCH(bool, upload);
        QFETCH(bool, endsSession);
        TestEnv env;
        FakeNavigationHost nav;
        env.signIn(3, "Admin");
        env.server->enqueue(FakeResponse::json(401));
        TransferOptions options;
        options.unauthorizedEndsSession = endsSession;
        // The caller still gets the 401 to judge for itself.
        const HttpAnswer answer =
            upload ? run(ApiClient().postMultipart("/societes/3/logo", FilePart{"logo", "logo.png", "x"},
                                                   options))
                   : run(ApiClient().getBytes("/societes/3/logo", options));
        QCOMPARE(answer.status, 401);
        QCOMPARE(nav.loginResets, endsSession ? 1 : 0);
        if (endsSession) {
            QCOMPARE(nav.notices, QStringList{QStringLiteral("Session expirée. Veuillez vous reconnecter.")});
            // The removal may finish after the call, hence the retry; notices and resets are
            // expected at once.
            QTRY_VERIFY(!env.fakes.secure->values.contains("auth_token"));
        } else {
            QVERIFY(nav.notices.isEmpty());
            // With the option off, the token must still be there for the caller to decide about.
            QVERIFY(env.fakes.secure->values.contains("auth_token"));
        }
    }

    // An empty list of final statuses makes each answer final. With a list, an answer outside it
    // sends the client to the next server, and the last server's answer is returned whatever its
    // status.
    void transferFallbacks_data()
    {
        QTest::addColumn<QString>("first"); // "refused" or the status the first server answers
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<bool>("tryFallbacks");
        QTest::addColumn<QList<int>>("finalStatuses");
        QTest::addColumn<QString>("outcome"); // the status handed back, or "refused"
        QTest::addColumn<int>("secondAsked");
        using L = QList<int>;
        QTest::newRow("every answer is final unless told") << "500" << 200 << true << L{} << "500" << 0;
        // 500 is not in the list, so the second server is asked and its 200 is returned.
        QTest::newRow("another status moves on") << "500" << 200 << true << L{200, 404} << "200" << 1;
        QTest::newRow("a final status stays") << "404" << 200 << true << L{200, 404} << "404" << 0;
        // Neither 500 nor 503 is final, but no server is left after the second, so its 503 is
        // returned and not raised.
        QTest::newRow("no final answer: the last one") << "500" << 503 << true << L{200} << "503" << 1;
        QTest::newRow("refused, then an answer") << "refused" << 413 << true << L{204} << "413" << 1;
        // The second server would answer 200, but must not be asked; the refusal is raised
        // instead.
        QTest::newRow("main server only") << "refused" << 200 << false << L{} << "refused" << 0;
    }
    void transferFallbacks()
    {
        QFETCH(QString, first);
        QFETCH(int, secondStatus);
        QFETCH(bool, tryFallbacks);
        QFETCH(QList<int>, finalStatuses);
        QFETCH(QString, outcome);
        QFETCH(int, secondAsked);
        TestEnv env;
        FakeHttpServer second;
        // Queued in each row, so that secondAsked alone tells whether the second server was used.
        second.enqueue(FakeResponse::json(secondStatus));
        if (first != "refused") env.server->enqueue(FakeResponse::json(first.toInt()));
        buildconfig::overrideApiBaseUrls(
            {first == "refused" ? FakeHttpServer::refusingUrl() : env.server->baseUrl(), second.baseUrl()});
        TransferOptions options;
        options.tryFallbacks = tryFallbacks;
        options.finalStatuses.assign(finalStatuses.begin(), finalStatuses.end());
        try {
            // An unexpected answer fails here, as no status equals "refused". An unexpected
            // refusal fails in the handler, where the outcome must be "refused".
            QCOMPARE(QString::number(run(ApiClient().getBytes("/logo", options)).status), outcome);
        } catch (const TransportError &e) {
            QCOMPARE(QStringLiteral("refused"), outcome);
            QCOMPARE(e.kind(), TransportError::Kind::Refused);
        }
        QCOMPARE(second.requests().size(), secondAsked);
    }

    void lastTransferFailureIsRaised()
    {
        // An error answer first, a transport failure last: the last one counts.
        TestEnv env;
        env.server->enqueue(FakeResponse::json(500));
        buildconfig::overrideApiBaseUrls({env.server->baseUrl(), FakeHttpServer::refusingUrl()});
        TransferOptions options;
        // Makes the 500 not final, so the client goes on to the refusing server. The earlier
        // answer is then dropped, not returned in place of the failure.
        options.finalStatuses = {204};
        const QString text =
            failureText(failureOf(ApiClient().postMultipart("/l", FilePart{"f", "f", "x"}, options)));
        QVERIFY2(text.startsWith(QStringLiteral("Connexion refusée")), qPrintable(text));
    }

    void transferBoundIsItsOwn()
    {
        // The transfer's bound, not the JSON one, decides when to give up.
        TestEnv env;
        // Far longer than the transfer's 200 ms, so a download that used the JSON limit would be
        // left waiting here.
        buildconfig::overrideRequestTimeout(std::chrono::minutes(5));
        env.server->enqueue(FakeResponse::noAnswer());
        TransferOptions options;
        options.timeout = 200ms;
        const auto failure = failureOf(ApiClient().getBytes("/slow", options));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Timeout);
        }
    }

    // The op column picks the Refusal built in the test; status and body are what the server is
    // supposed to have answered.
    void statusFailuresHaveTheirTexts_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("read") << "read" << 500 << QByteArray("{}") << "Erreur 500";
        // Creation shows the server's message when it is a text; otherwise it falls back to its
        // own words with the status.
        QTest::newRow("create with message")
            << "create" << 409 << QByteArray(R"({"message":"Déjà pris"})") << "Déjà pris";
        QTest::newRow("create message not text")
            << "create" << 400 << QByteArray(R"({"message":3})") << "Création échouée (400)";
        // A body that is not JSON must lead to the same fallback, not to a parsing error.
        QTest::newRow("create html") << "create" << 502 << QByteArray("<html>") << "Création échouée (502)";
        // Unlike creation, an update does not show the server's message.
        QTest::newRow("update") << "update" << 400 << QByteArray(R"({"message":"x"})")
                                << "Mise à jour échouée (400)";
        QTest::newRow("delete") << "delete" << 409 << QByteArray() << "Suppression échouée (409)";
        QTest::newRow("specific text wins") << "read" << 404 << QByteArray() << "Salle non trouvée";
        // A refusal the server words itself is still "Accès refusé" where 403 has its own text.
        QTest::newRow("403 text wins over the server's words")
            << "create" << 403 << QByteArray(R"({"message":"Interdit"})") << "Accès refusé";
        QTest::newRow("404 of an operation with its own words")
            << "link" << 404 << QByteArray() << "Salle non trouvée";
        QTest::newRow("other status of an operation with its own words")
            << "link" << 500 << QByteArray() << "Lien échoué (500)";
    }
    void statusFailuresHaveTheirTexts()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const QString notFound = QStringLiteral("Salle non trouvée");
        // with() sets the text for one status and leaves the others to the general rule. Any op
        // not named, here "link", takes the last branch, where %1 receives the status.
        const Refusal how = op == "read"     ? Refusal::read(notFound)
                            : op == "create" ? Refusal::create().with(403, QStringLiteral("Accès refusé"))
                            : op == "update" ? Refusal::update(notFound)
                            : op == "delete"
                                ? Refusal::remove(notFound)
                                : Refusal::saying(QStringLiteral("Lien échoué (%1)")).with(404, notFound);
        // Built by hand from a decoded text, so no server or event loop takes part.
        const ApiResponse r{status, {}, QString::fromUtf8(body)};
        try {
            expectOk(r, {200, 201}, how);
            // No row has status 200 or 201, so expectOk must throw in each of them.
            QFAIL("no failure");
        } catch (const ServiceError &e) {
            // The message and the notice are the bare text; only the display form puts "Exception:
            // " in front.
            QCOMPARE(e.message(), text);
            QCOMPARE(noticeText(e), text);
            QCOMPARE(displayText(e), "Exception: " + text);
        }
    }

    // queryString joins the pairs as they are, leaving the space in "x y", so a value that may
    // contain & or = has to go through escapeQueryValue first. An empty list gives no question
    // mark.
    void queryStrings()
    {
        QCOMPARE(queryString({}), QString());
        QCOMPARE(queryString({{"a", "1"}, {"b", "x y"}}), QStringLiteral("?a=1&b=x y"));
        // A space becomes %20 and not a plus sign, and é is escaped as its two UTF-8 bytes, C3 and
        // A9.
        QCOMPARE(escapeQueryValue(QStringLiteral("a&b=c é")), QStringLiteral("a%26b%3Dc%20%C3%A9"));
    }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"

// The HTTP layer: how requests are read off a connection (pure parser), and what a client
// sees on the wire: bodies refused before they are sent, pipelined answers in order, HEAD,
// malformed requests and clients too slow to finish theirs.
#include "core/http_parser.h"
#include "core/http_response.h"
#include "raw_http_client.h"
#include "server_test_support.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

// Everything the parser makes of the chunks, fed in turn: "METHOD target[ body]" per
// request, "continue" when the client waits for leave to send its body, "fail N".
QStringList parseAll(const QByteArrayList &chunks, qint64 bodyLimit)
{
    // The limit callback gets the request head and answers the body size allowed for it. Here it
    // gives the same number for each request, so a row's result depends on its bytes and limit
    // alone.
    RequestParser parser({}, [bodyLimit](const RequestHead &) { return bodyLimit; });
    QStringList out;
    // The count that feed() returns is not used here, so a chunk has to be one the parser can take
    // in a single call, or one that makes it fail. Longer inputs are fed piece by piece in
    // parserHoldsOneRequestAhead.
    for (const QByteArray &chunk : chunks) {
        parser.feed(chunk);
        // One chunk may hold several requests, or the end of one and the start of the next, so the
        // parser is asked again until it wants more bytes. Feeding the next chunk after the first
        // answer would leave finished requests waiting.
        while (true) {
            const RequestParser::Step step = parser.next();
            if (step == RequestParser::Step::NeedMore) break;
            if (step == RequestParser::Step::Failed) {
                // A failure always says why.
                out << QStringLiteral("fail %1%2")
                           .arg(parser.failure().status)
                           .arg(parser.failure().message.isEmpty() ? QStringLiteral(" without a message")
                                                                   : QString());
                // A failure is final for the connection, so the chunks after it are not fed and
                // "fail N" is the last entry of the list.
                return out;
            }
            // The request is not complete yet: the head has been read and the body is still to
            // come. Asking again gives NeedMore until the body arrives, so "continue" appears once
            // and before the request it belongs to.
            if (step == RequestParser::Step::Continue) {
                out << QStringLiteral("continue");
                continue;
            }
            // take() moves the finished request out, and next() can then go on to the one behind
            // it.
            const ParsedRequest req = parser.take();
            QString text = QString::fromLatin1(req.head.method + ' ' + req.head.target);
            // A request without a body gives no trailing space, so "GET /health" is compared as it
            // stands.
            if (!req.body.isEmpty()) text += u' ' + QString::fromLatin1(req.body);
            out << text;
        }
    }
    return out;
}

// Cuts the text into chunks of one byte, so that a chunk ends at each possible place: inside the
// method, between CR and LF, within the blank line and within the body.
QByteArrayList bytewise(const QByteArray &text)
{
    QByteArrayList out;
    for (const char c : text)
        out << QByteArray(1, c);
    return out;
}

// Builds a valid request with exactly `count` header lines. Host is the first of them, which is
// why the loop starts at 1: manyHeaders(100) gives Host and X-H1 to X-H99.
QByteArray manyHeaders(int count)
{
    QByteArray out = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 1; i < count; ++i)
        out += "X-H" + QByteArray::number(i) + ": v\r\n";
    return out + "\r\n";
}

} // namespace

// Two kinds of test share this class. The parser and serializer tests call the code directly with
// bytes and need no connection; the others talk to the server started in initTestCase, through a
// raw socket client where the exact bytes matter and through the request helpers where they do
// not. Each _data method fills the table for the test of the same name, which runs once per row.
class TestServerHttp : public QObject
{
    Q_OBJECT

private:
    // One server for the whole class: it is started once, and a test that brought it down would
    // fail the ones after it. Several tests ask for /health at their end for this reason.
    TestServer srv;

    // Builds the head of a POST that announces `length` bytes and stops there. With "Expect:
    // 100-continue" the client has said that it waits, so whatever comes back was decided from the
    // head alone. An empty token leaves the Authorization line out altogether.
    static QByteArray headOnlyPost(const QString &path, qint64 length, const QString &token = {})
    {
        const QByteArray auth =
            token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token.toLatin1() + "\r\n";
        return "POST " + path.toLatin1() + " HTTP/1.1\r\nHost: test\r\nContent-Type: application/json\r\n" +
               auth + "Content-Length: " + QByteArray::number(length) + "\r\nExpect: 100-continue\r\n\r\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be set before start(), which is when the server takes its configuration. Times of
        // 400 and 1500 ms keep slowClientsAreDisconnected well inside its waits of 10 seconds.
        srv.adjustConfig = [](ServerConfig &config) {
            config.headerTimeoutMs = 400;
            config.idleTimeoutMs = 1500;
        };
        const QString skip = srv.start();
        // start() returns the reason why it could not run, or an empty text on success. A skip in
        // initTestCase skips the whole class, the pure parser tests included.
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void parser_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<qint64>("bodyLimit");
        QTest::addColumn<QStringList>("expected");
        // Ten bytes let the short bodies below through ("hello" is 5) and put the edge within
        // reach: a length of 11 is refused.
        const qint64 limit = 10;
        QTest::newRow("simple") << QByteArrayList{"GET /health HTTP/1.1\r\nHost: x\r\n\r\n"} << limit
                                << QStringList{"GET /health"};
        // The query stays part of the target, as the parser does not split it off.
        QTest::newRow("one byte at a time")
            << bytewise("POST /a?x=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello") << limit
            << QStringList{"POST /a?x=1 hello"};
        // The two bytes "ok" touch the next request with no separator. Content-Length is what
        // tells the parser that "GET /b" starts a new request.
        QTest::newRow("pipelined") << QByteArrayList{"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                                     "2\r\n\r\nokGET /b HTTP/1.1\r\nHost: x\r\n\r\n"}
                                   << limit << QStringList{"POST /a ok", "GET /b"};
        QTest::newRow("body split after the head")
            << QByteArrayList{"PUT /a HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nab", "cd"} << limit
            << QStringList{"PUT /a abcd"};
        QTest::newRow("bare line feeds")
            << QByteArrayList{"GET / HTTP/1.0\nHost: x\n\n"} << limit << QStringList{"fail 400"};
        // The wrong ending sits between two headers, in a head that is otherwise well formed.
        // Reading a lone LF as a line end is dangerous when another program in front of the server
        // reads it differently, since the two would then disagree on the headers.
        QTest::newRow("one bare line feed among CR LF")
            << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\nX-A: a\r\n\r\n"} << limit
            << QStringList{"fail 400"};
        QTest::newRow("bare line feed ending the head")
            << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\n\n"} << limit << QStringList{"fail 400"};
        // Empty lines ahead of a request are skipped when they are CR LF, as a row below shows,
        // but a lone LF there is still an error.
        QTest::newRow("bare line feed before a request")
            << QByteArrayList{"\nGET / HTTP/1.1\r\nHost: x\r\n\r\n"} << limit << QStringList{"fail 400"};
        QTest::newRow("no Host") << QByteArrayList{"GET / HTTP/1.1\r\nX-A: a\r\n\r\n"} << limit
                                 << QStringList{"fail 400"};
        // Header names are compared without regard to case, so "Host" and "host" count as the same
        // header given twice.
        QTest::newRow("Host twice") << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\nhost: y\r\n\r\n"} << limit
                                    << QStringList{"fail 400"};
        // Host became mandatory with HTTP/1.1, so its absence is no error in a 1.0 request.
        QTest::newRow("HTTP/1.0 without Host")
            << QByteArrayList{"GET / HTTP/1.0\r\n\r\n"} << limit << QStringList{"GET /"};
        QTest::newRow("empty lines before a request")
            << QByteArrayList{"\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n"} << limit << QStringList{"GET /"};
        // A repeated length with the same value leaves no doubt about where the body ends and is
        // accepted. The row with lengths 1 and 2 is refused, because the "b" of "ab" could belong
        // to the body or to the next request.
        QTest::newRow("same length twice")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nz"}
            << limit << QStringList{"POST / z"};
        // The chunks are split where a real client would pause: the parser must report "continue"
        // after the first and deliver the request after the second.
        QTest::newRow("waits for leave to send")
            << QByteArrayList{"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: "
                              "100-continue\r\n\r\n",
                              "abc"}
            << limit << QStringList{"continue", "POST /a abc"};
        // The length is one byte over the limit of 10 and the input holds no body at all, so the
        // failure can come from nothing but the announced number.
        QTest::newRow("body over the limit, refused before it comes")
            << QByteArrayList{"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n"} << limit
            << QStringList{"fail 413"};
        // This length still fits in a signed 64-bit integer, so it is a valid number that is too
        // large: 413. The next one does not fit, cannot be read as a number and gives 400. It must
        // not wrap round to a small value that would pass the limit.
        QTest::newRow("absurd length")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999999999\r\n\r\n"}
            << limit << QStringList{"fail 413"};
        QTest::newRow("length beyond any integer")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n"}
            << limit << QStringList{"fail 400"};
        QTest::newRow("negative length")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n"} << limit
            << QStringList{"fail 400"};
        // Reading the leading digits and stopping at the "e" would give a length of 1, and the
        // rest of the body would then be taken for another request.
        QTest::newRow("length with a unit")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1e3\r\n\r\n"} << limit
            << QStringList{"fail 400"};
        QTest::newRow("two different lengths")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: "
                              "2\r\n\r\nab"}
            << limit << QStringList{"fail 400"};
        // Chunked bodies are not read: the client is told that a length is required. The chunks
        // that follow the head must not come out as a request of their own.
        QTest::newRow("chunked body") << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                                                        "chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}
                                      << limit << QStringList{"fail 411"};
        // Adding a Content-Length does not help, since the two headers would give two different
        // ends for the same body.
        QTest::newRow("chunked with a length")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: "
                              "chunked\r\n\r\n"}
            << limit << QStringList{"fail 411"};
        // "100-continue" is the one expectation the parser is shown to accept; another value gives
        // 417 even when the request has no body.
        QTest::newRow("unknown expectation")
            << QByteArrayList{"POST / HTTP/1.1\r\nHost: x\r\nExpect: something\r\n\r\n"} << limit
            << QStringList{"fail 417"};
        QTest::newRow("no version") << QByteArrayList{"GET /\r\n\r\n"} << limit << QStringList{"fail 400"};
        // The request line is split at single spaces, so a second space is an error and is not
        // skipped.
        QTest::newRow("two spaces") << QByteArrayList{"GET  / HTTP/1.1\r\nHost: x\r\n\r\n"} << limit
                                    << QStringList{"fail 400"};
        // The hex escape stops after 01 because T is not a hex digit, so the method is G, E, the
        // control byte and T.
        QTest::newRow("control character in the method")
            << QByteArrayList{"GE\x01T / HTTP/1.1\r\nHost: x\r\n\r\n"} << limit << QStringList{"fail 400"};
        QTest::newRow("target not a path")
            << QByteArrayList{"GET health HTTP/1.1\r\nHost: x\r\n\r\n"} << limit << QStringList{"fail 400"};
        // The two bytes are the UTF-8 form of an accented letter. A target must carry such a
        // letter percent-encoded.
        QTest::newRow("byte beyond ASCII in the target")
            << QByteArrayList{"GET /caf\xc3\xa9 HTTP/1.1\r\nHost: x\r\n\r\n"} << limit
            << QStringList{"fail 400"};
        // The request has no Host either, yet the answer is 505: a version that is well formed but
        // not served is reported as such. The row after it names another protocol and is simply
        // malformed.
        QTest::newRow("other HTTP version")
            << QByteArrayList{"GET / HTTP/2.0\r\n\r\n"} << limit << QStringList{"fail 505"};
        QTest::newRow("not HTTP") << QByteArrayList{"GET / FTP/1.0\r\n\r\n"} << limit
                                  << QStringList{"fail 400"};
        // A valid Host line comes first, here and in the next rows, so that the 400 cannot be put
        // down to a missing Host.
        QTest::newRow("header without colon") << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\nHost x\r\n\r\n"}
                                              << limit << QStringList{"fail 400"};
        QTest::newRow("space before the colon")
            << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\nHost : x\r\n\r\n"} << limit
            << QStringList{"fail 400"};
        // The line starting with a space would continue the value above it in the old folded form,
        // which is refused and not joined.
        QTest::newRow("folded header") << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\nX-A: a\r\n b\r\n\r\n"}
                                       << limit << QStringList{"fail 400"};
        // The length is given because the text holds a NUL, at which the constructor taking a
        // plain C string would stop. It adds up as 16 for the request line, 9 for Host, 10 for X-A
        // and 2 for the blank line: 37.
        QTest::newRow("NUL in a value")
            << QByteArrayList{QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 37)} << limit
            << QStringList{"fail 400"};
        // The last line never ends, so the parser has to give up on the size of what it holds and
        // cannot wait for the line to be complete.
        QTest::newRow("head without end")
            << QByteArrayList{"GET / HTTP/1.1\r\nHost: x\r\nX-A: " + QByteArray(40000, 'a')} << limit
            << QStringList{"fail 431"};
        // With the next row this fixes the edge of the default limit, Host included: 101 headers
        // are refused and 100 accepted. Changing the default means changing both rows.
        QTest::newRow("too many headers")
            << QByteArrayList{manyHeaders(101)} << limit << QStringList{"fail 431"};
        QTest::newRow("many headers are fine")
            << QByteArrayList{manyHeaders(100)} << limit << QStringList{"GET /"};
    }

    void parser()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(qint64, bodyLimit);
        QFETCH(QStringList, expected);
        QCOMPARE(parseAll(chunks, bodyLimit), expected);
    }

    void keepAlive_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("1.1 by default") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true;
        QTest::newRow("1.1 asked to close")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << false;
        // Connection holds a list and its words are matched without regard to case, so "Close"
        // after "Upgrade" still closes.
        QTest::newRow("close among others")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: Upgrade, Close\r\n\r\n") << false;
        // The default is reversed between versions: 1.1 keeps the connection unless asked to
        // close, 1.0 closes it unless asked to keep.
        QTest::newRow("1.0 by default") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
        QTest::newRow("1.0 asked to keep")
            << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << true;
    }

    void keepAlive()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, keepAlive);
        // None of these requests has a body, so a limit of 0 does not get in the way.
        RequestParser parser({}, [](const RequestHead &) { return 0; });
        parser.feed(head);
        // The request must be ready before take() is called.
        QCOMPARE(parser.next(), RequestParser::Step::Ready);
        QCOMPARE(parser.take().head.keepAlive, keepAlive);
    }

    // Whatever arrives while earlier requests wait to be answered, the parser holds the
    // request it reads and one head after it, no more: the rest stays with the sender.
    void parserHoldsOneRequestAhead_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("bound");
        const QByteArray get = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray endless(1 << 20, 'a');
        // The bound is the head limit of 256 set in the test, plus one byte. The 2000 requests of
        // 33 bytes come to 66,000 bytes and the tail to a further 1,048,576, so a parser that took
        // in what it was offered would pass the bound at once.
        QTest::newRow("pipelined heads, then no line feed") << get.repeated(2000) + endless << qint64(257);
        // The first 100 bytes of the endless text are the announced body. What follows counts as
        // the next head, which gives 100 + 257.
        QTest::newRow("a body, then no line feed")
            << "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n" + endless << qint64(100 + 257);
        // Skipped lines produce no request and never complete a head, so they need the bound as
        // well: this is one MiB of CR LF pairs.
        QTest::newRow("empty lines") << QByteArray("\r\n").repeated(1 << 19) << qint64(257);
    }

    void parserHoldsOneRequestAhead()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, bound);
        // Small limits make the bound easy to pass by mistake. The body limit of 1000 lets the
        // 100-byte body of the second row through.
        RequestParser parser({.maxHeadBytes = 256, .maxHeaders = 8},
                             [](const RequestHead &) { return 1000; });
        // A view on `input`, moved forward by what the parser takes. The bytes are not copied, so
        // `input` must stay unchanged until the end.
        QByteArrayView rest(input);
        qint64 held = 0;
        // Fed as a connection that stops reading while requests wait: all it can take,
        // without taking the requests out.
        rest = rest.sliced(parser.feed(rest));
        held = parser.buffered();
        QVERIFY2(held <= bound, qPrintable(QString::number(held)));
        // Then served in turn: never more than the bound either.
        while (!rest.isEmpty()) {
            RequestParser::Step step = parser.next();
            // Finished requests are taken out first, which makes room in the parser; the next
            // feed() then has to accept something.
            while (step == RequestParser::Step::Ready) {
                parser.take();
                step = parser.next();
            }
            // The rows that end in endless text stop here, once the unfinished head has passed its
            // limit.
            if (step == RequestParser::Step::Failed) break;
            const qsizetype taken = parser.feed(rest);
            // With the requests taken out and no failure reported, refusing further bytes would
            // leave the connection stuck, and this loop would not end.
            QVERIFY(taken > 0);
            rest = rest.sliced(taken);
            QVERIFY2(parser.buffered() <= bound, qPrintable(QString::number(parser.buffered())));
        }
    }

    // Cut and altered requests: the parser answers something for each and holds no more
    // than its limits allow. Run under the address sanitizer, this finds overruns.
    void parserSurvivesMangledInput()
    {
        // The starting request passes through many of the parser's paths: a query with an escape,
        // a length, an expectation, a Connection header and a body.
        const QByteArray valid = "POST /cours/12?x=%20 HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\n"
                                 "Expect: 100-continue\r\nConnection: close\r\n\r\nabcd";
        // The seed is fixed, so each run makes the same 3000 inputs and a failure can be
        // reproduced.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 3000; ++round) {
            QByteArray input = valid;
            const int edits = 1 + int(random.bounded(6));
            for (int e = 0; e < edits; ++e) {
                // The input cannot become empty, which would leave no position to draw: it starts
                // at 106 bytes, and six edits remove at most 8 each, so 58 remain.
                const int at = int(random.bounded(input.size()));
                // One of three edits: overwrite a byte, remove up to 8, or insert up to 4 copies
                // of one byte. Removing past the end just cuts the text short.
                switch (random.bounded(3)) {
                case 0:
                    input[at] = char(random.bounded(256));
                    break;
                case 1:
                    input.remove(at, 1 + int(random.bounded(8)));
                    break;
                default:
                    input.insert(at, QByteArray(1 + int(random.bounded(4)), char(random.bounded(256))));
                }
            }
            RequestParser parser({.maxHeadBytes = 256, .maxHeaders = 8},
                                 [](const RequestHead &) { return 16; });
            qsizetype at = 0;
            while (at < input.size()) {
                // Pieces of 1 to 40 bytes make the cuts fall in other places than the edits. The
                // last piece is shortened to what is left.
                const qsizetype n = 1 + qsizetype(random.bounded(40));
                parser.feed(QByteArrayView(input).sliced(at, qMin(n, input.size() - at)));
                at += n;
                RequestParser::Step step;
                // As in parseAll, the parser is drained after each piece. Continue is not an end:
                // the parser goes on to wait for the body. The limit of 16 must hold for bodies
                // whose length was altered as well.
                do {
                    step = parser.next();
                    if (step == RequestParser::Step::Ready) QVERIFY(parser.take().body.size() <= 16);
                } while (step == RequestParser::Step::Ready || step == RequestParser::Step::Continue);
                if (step == RequestParser::Step::Failed) {
                    QVERIFY(parser.failure().status >= 400);
                    // Asking again after a failure must repeat it. A parser that recovered would
                    // read the middle of a refused request as a new one.
                    QCOMPARE(parser.next(), RequestParser::Step::Failed);
                    break;
                }
            }
        }
    }

    // The limit comes from the route: a JSON route refuses a body that the upload of an
    // image accepts, and the refusal comes before any byte of the body is sent. A body
    // beyond the JSON limit is waited for only with a token the server signed.
    void bodyLimitKnownBeforeTheBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("length");
        // Chooses the Authorization header: a fixture name is turned into a real token, "forged"
        // into a fixed text, and an empty value sends no header.
        QTest::addColumn<QString>("who"); // a fixture's token, "forged", or none
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString tooLarge = QStringLiteral("Corps de requête trop volumineux");
        const QString logo = QStringLiteral("/societes/1/logo");
        const QString avatar = QStringLiteral("/users/1/avatar");
        QTest::newRow("login over the JSON limit")
            << QStringLiteral("/auth/login") << qint64(2 << 20) << QString() << 413 << tooLarge;
        // 2 << 30 is 2,147,483,648, one more than a 32-bit int can hold, hence the cast before the
        // shift. A length kept in an int would turn negative here and could slip under the limit.
        QTest::newRow("2 GB on a JSON route")
            << QStringLiteral("/salles") << (qint64(2) << 30) << QStringLiteral("adminA") << 413 << tooLarge;
        // The size is judged before the missing route is reported, so the answer is 413 and not
        // 404.
        QTest::newRow("unknown path")
            << QStringLiteral("/nulle-part") << qint64(2 << 20) << QString() << 413 << tooLarge;
        // Status 100 is the interim answer that lets the client send its body. The same length was
        // refused on /auth/login, which shows that the limit depends on the route.
        QTest::newRow("logo within the upload limit")
            << logo << qint64(2 << 20) << QStringLiteral("adminA") << 100 << QString();
        QTest::newRow("avatar within the upload limit")
            << avatar << qint64(5300000) << QStringLiteral("clientA") << 100 << QString();
        QTest::newRow("2 GB logo") << logo << (qint64(2) << 30) << QStringLiteral("adminA") << 413
                                   << tooLarge;
        // The same length as the accepted avatar above: the missing token is the one difference.
        QTest::newRow("avatar without a token")
            << avatar << qint64(5300000) << QString() << 401 << QStringLiteral("Authentification requise");
        QTest::newRow("logo with a forged token")
            << logo << qint64(2 << 20) << QStringLiteral("forged") << 401
            << QStringLiteral("Jeton d'authentification invalide ou expiré");
    }

    void bodyLimitKnownBeforeTheBody()
    {
        QFETCH(QString, path);
        QFETCH(qint64, length);
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString token = who.isEmpty()      ? QString()
                              : who == u"forged" ? QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl")
                                                 : srv.token(who);
        RawHttpClient client(srv.port());
        QVERIFY(client.connected());
        client.send(headOnlyPost(path, length, token));
        // Nothing but the head has been sent, so an answer arriving at all proves that the server
        // did not wait for the body.
        QTRY_COMPARE(client.answers().size(), 1);
        const RawAnswer answer = client.answers().first();
        QCOMPARE(answer.status, status);
        // After a refusal the connection has to end: the client may still send the body it
        // announced, and those bytes would be read as the next request. After a 100 the connection
        // stays open for the body, which this test does not send.
        if (status >= 400) {
            const Json body = Json::parse(answer.body.toStdString());
            QCOMPARE(JSTR(body.at("message")), message);
            QCOMPARE(answer.header("connection"), QByteArray("close"));
            QTRY_VERIFY(client.closedByServer());
        }
    }

    // Also through the client library, which sends its body without waiting.
    void oversizedBodyFromTheClientLibrary()
    {
        // 3 << 20 is 3,145,728 bytes, sent while the server is already refusing them. The client
        // must still get to read the 413 and not just see a broken connection.
        const Reply r = srv.raw("POST", QStringLiteral("/auth/login"), {}, QByteArray(3 << 20, 'x'));
        QCOMPARE(r.status, 413);
        QCOMPARE(r.message(), QStringLiteral("Corps de requête trop volumineux"));
        QCOMPARE(srv.get(QStringLiteral("/health"), {}).status, 200); // and the next request is served
    }

    // Nesting deep enough to exhaust the parser's stack, under the size limit and before
    // any sign-in: refused with a message, and the server goes on serving.
    void deeplyNestedBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const int deep = 100000;
        const QByteArray arrays = QByteArray(deep, '[') + QByteArray(deep, ']');
        // The depth returns to that of the outer object before the body ends, so a check has to
        // keep the deepest level reached and not the last one.
        QTest::newRow("deep array, then a member") << "/auth/login"
                                                   << "{\"email\":" + arrays + ",\"motDePasse\":\"x\"}";
        QTest::newRow("deep objects")
            << "/auth/login" << QByteArray("{\"a\":").repeated(deep) + "1" + QByteArray(deep, '}');
        // The text ends with an escaped quote followed by the real closing one. A scan that
        // ignored the backslash would lose track of where the text stops, and might count the 5000
        // brackets as nesting.
        QTest::newRow("brackets inside a text do not count")
            << "/auth/login"
            << "{\"email\":\"" + QByteArray(5000, '[') + "\\\"\",\"motDePasse\":\"x\"}";
    }

    void deeplyNestedBodiesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const Reply r = srv.raw("POST", path, {}, body);
        // The expected outcome hangs on the row's name: a new row for an accepted body must also
        // start with "brackets".
        const bool nested = !QByteArray(QTest::currentDataTag()).startsWith("brackets");
        if (nested) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.message(), QStringLiteral("Corps de requête JSON trop imbriqué"));
        } else {
            // Read as the wrong credentials it is.
            QVERIFY2(r.status == 400 || r.status == 401, qPrintable(r.message()));
            QVERIFY(r.message() != QStringLiteral("Corps de requête JSON trop imbriqué"));
        }
        QCOMPARE(srv.get(QStringLiteral("/health"), {}).status, 200);
    }

    // An object of many members costs the JSON library a time that grows with their
    // square: refused before parsing, however the members are laid out.
    void wideBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        // Writes "k0":1,"k1":1 and so on, without the braces, so that the caller can place the
        // members at the top or inside another object. The names differ, so none of them replaces
        // another.
        const auto members = [](int count) {
            QByteArray out;
            for (int i = 0; i < count; ++i)
                out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
            return out;
        };
        QTest::newRow("20,000 members") << "{" + members(20000) + "}" << true;
        // The outer object has two members; the 300 are one level down. The count has to be kept
        // for each object and not just for the outermost.
        QTest::newRow("a wide object in a member")
            << "{\"email\":{" + members(300) + "},\"motDePasse\":\"x\"}" << true;
        // There are 4000 members in total but two per object, so this body is accepted. The empty
        // object at the end follows the last comma, which would otherwise make the JSON invalid.
        QTest::newRow("many small objects")
            << "{\"email\":[" + QByteArray("{\"a\":1,\"b\":2},").repeated(2000) + "{}],\"motDePasse\":\"x\"}"
            << false;
        QTest::newRow("colons inside a text")
            << "{\"email\":\"" + QByteArray(20000, ':') + "\",\"motDePasse\":\"x\"}" << false;
    }

    void wideBodiesAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        const Reply r = srv.raw("POST", QStringLiteral("/auth/login"), {}, body);
        const QString wide = QStringLiteral("Corps de requête JSON : trop de champs dans un objet");
        if (refused) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.message(), wide);
        } else {
            // Accepted means parsed and then judged as credentials: the statuses may be the same
            // as for a refusal, so it is the message that tells the two apart.
            QVERIFY2(r.status == 400 || r.status == 401, qPrintable(r.message()));
            QVERIFY(r.message() != wide);
        }
    }

    // A HEAD request refused before its handler ran gets the head of the answer only.
    void refusedHeadRequestsGetNoBody_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("bad path") << QByteArray("HEAD /sal%zzles HTTP/1.1\r\nHost: t\r\n\r\n") << 400;
        QTest::newRow("body too large")
            << QByteArray("HEAD /health HTTP/1.1\r\nHost: t\r\nContent-Length: 99999999\r\n\r\n") << 413;
    }

    void refusedHeadRequestsGetNoBody()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        RawHttpClient client(srv.port());
        QVERIFY(client.connected());
        client.send(request);
        QTRY_VERIFY(client.closedByServer());
        // The 0 is the position of the HEAD request, whose answer announces a length but carries
        // no body.
        QCOMPARE(client.answers({0}).size(), 1);
        QCOMPARE(client.answers({0}).first().status, status);
        QVERIFY(client.answers({0}).first().header("content-length").toInt() > 0);
        // The length is above zero and yet the last bytes received are the blank line that ends
        // the head, so the body was held back and not merely empty.
        QVERIFY2(client.received().endsWith("\r\n\r\n"), client.received().constData());
    }

    // A header value is written as the handler gave it: one holding a line break would
    // end the header there and let the rest read as headers, or as a further answer.
    void headerValuesNeverBreakALine_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain") << QByteArray("Retry-After") << QByteArray("60") << QByteArray("text/plain")
                               << true;
        QTest::newRow("CR LF in a value")
            << QByteArray("X-A") << QByteArray("a\r\nSet-Cookie: x=1") << QByteArray("text/plain") << false;
        QTest::newRow("LF alone") << QByteArray("X-A") << QByteArray("a\nb") << QByteArray("text/plain")
                                  << false;
        QTest::newRow("CR alone") << QByteArray("X-A") << QByteArray("a\rb") << QByteArray("text/plain")
                                  << false;
        QTest::newRow("in a name") << QByteArray("X-A\r\nX-B") << QByteArray("b") << QByteArray("text/plain")
                                   << false;
        // The content type becomes a header line like the others and needs the same check,
        // although it does not come through the header list.
        QTest::newRow("in the content type")
            << QByteArray("X-A") << QByteArray("b") << QByteArray("image/png\r\n\r\n<html>") << false;
    }

    void headerValuesNeverBreakALine()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, sent);
        Response res = Response::bytes("body", contentType);
        res.headers.append({name, value});
        // Serializing returns no value when a line break is found, so nothing of such an answer
        // can reach the connection. A plain value must come out byte for byte, with the body
        // straight after the blank line.
        const std::optional<QByteArray> out = serializeResponse(res, true, true);
        QCOMPARE(out.has_value(), sent);
        if (sent) {
            QVERIFY(out->startsWith("HTTP/1.1 200 OK\r\n"));
            QVERIFY(out->contains("\r\n" + name + ": " + value + "\r\n"));
            QVERIFY(out->endsWith("\r\n\r\nbody"));
        }
    }

    void pipelinedRequestsAnsweredInOrder()
    {
        RawHttpClient client(srv.port());
        QVERIFY(client.connected());
        const QByteArray login = R"({"email":"nobody@test.kelumo","motDePasse":"x"})";
        // The five requests leave in one write, so the later ones are there before the first is
        // answered. The last one asks to close, which gives the test an end to wait for.
        client.send(
            "GET /health HTTP/1.1\r\nHost: t\r\n\r\n"
            "HEAD /health HTTP/1.1\r\nHost: t\r\n\r\n"
            "POST /auth/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: " +
            QByteArray::number(login.size()) + "\r\n\r\n" + login +
            "GET /nulle-part HTTP/1.1\r\nHost: t\r\n\r\n"
            "GET /health/ HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
        // The 1 is the position of the HEAD request, as above. The long wait leaves time for the
        // login, which is not answered at once.
        QTRY_COMPARE_WITH_TIMEOUT(client.answers({1}).size(), 5, 20000);
        const QList<RawAnswer> answers = client.answers({1});
        QCOMPARE(answers.at(0).status, 200);
        QVERIFY(answers.at(0).body.contains("\"status\":\"ok\""));
        QCOMPARE(answers.at(0).header("content-type"), QByteArray("application/json"));
        QCOMPARE(answers.at(0).header("connection"), QByteArray("keep-alive"));
        QCOMPARE(answers.at(1).status, 200); // HEAD: the length of the answer, without it
        QCOMPARE(answers.at(1).header("content-length"), answers.at(0).header("content-length"));
        QCOMPARE(answers.at(2).status, 401); // the login, answered later, still comes third
        // An unknown path is an ordinary answer and does not end the connection: the request
        // behind it is still served. That one also shows that /health/ is served like /health.
        QCOMPARE(answers.at(3).status, 404);
        QCOMPARE(answers.at(4).status, 200);
        QCOMPARE(answers.at(4).header("connection"), QByteArray("close"));
        QTRY_VERIFY(client.closedByServer());
        // Nothing but these answers came back: the HEAD answer had no body.
        qsizetype total = 0;
        for (const RawAnswer &a : answers)
            total += a.body.size();
        // Five status lines in the raw bytes: no answer was sent twice and no further one was
        // added.
        QVERIFY(client.received().count("HTTP/1.1 ") == 5);
        QVERIFY(client.received().size() > total);
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
        // Host is missing here too, so the expected 411 also shows that the encoding is reported
        // ahead of it.
        QTest::newRow("chunked body")
            << QByteArray(
                   "POST /auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
            << 411;
        QTest::newRow("bad escape in the path")
            << QByteArray("GET /sal%zzles HTTP/1.1\r\nHost: t\r\n\r\n") << 400;
        QTest::newRow("headers too large")
            << QByteArray("GET /health HTTP/1.1\r\nCookie: " + QByteArray(64 * 1024, 'c') + "\r\n\r\n")
            << 431;
        QTest::newRow("bad length")
            << QByteArray("POST /auth/login HTTP/1.1\r\nHost: t\r\nContent-Length: abc\r\n\r\n") << 400;
    }

    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        RawHttpClient client(srv.port());
        QVERIFY(client.connected());
        client.send(request);
        QTRY_COMPARE(client.answers().size(), 1);
        QCOMPARE(client.answers().first().status, status);
        // Parsing without exceptions turns a body that is not JSON into a value that is no object,
        // so the next line fails as a test and does not throw. The message is looked up after the
        // object check for the same reason.
        const Json body = Json::parse(client.answers().first().body.toStdString(), nullptr, false);
        QVERIFY(body.is_object() && !body.at("message").get<std::string>().empty());
        QTRY_VERIFY(client.closedByServer());
    }

    void slowClientsAreDisconnected()
    {
        // The three connections are opened together so that their delays run side by side.
        RawHttpClient trickling(srv.port());
        RawHttpClient silent(srv.port());
        RawHttpClient stalled(srv.port());
        QVERIFY(trickling.connected() && silent.connected() && stalled.connected());
        trickling.send("GET /health HTTP/1.1\r\n");
        // This head is complete, so the time limit on headers no longer applies: 4 of the 10
        // announced bytes arrive and then nothing.
        stalled.send("POST /auth/login HTTP/1.1\r\nHost: t\r\nContent-Length: 10\r\n\r\n{\"em");
        // Headers not finished in time: refused with 408. Body stalled: the same.
        QTRY_COMPARE_WITH_TIMEOUT(trickling.answers().size(), 1, 10000);
        QCOMPARE(trickling.answers().first().status, 408);
        QTRY_VERIFY_WITH_TIMEOUT(trickling.closedByServer(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stalled.answers().size(), 1, 10000);
        QCOMPARE(stalled.answers().first().status, 408);
        // A connection that never asks anything is simply closed.
        QTRY_VERIFY_WITH_TIMEOUT(silent.closedByServer(), 10000);
        // No request was begun, so there is nothing to answer with a 408 and the connection ends
        // without a byte.
        QVERIFY(silent.received().isEmpty());
    }
};

// The sockets and timers need an event loop but no windows, so the test runs on a core
// application. The .moc file is included because the class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestServerHttp)
#include "tst_server_http.moc"

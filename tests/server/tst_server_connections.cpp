// What one client, or a crowd without accounts, can make a connection cost: the caps on
// open connections, the deadlines that trickled bytes do not extend, and the input held
// while answers wait for a client that does not read them. Each test runs its own server
// with small limits, so that nothing waits for the defaults.
#include "raw_http_client.h"
#include "server_test_support.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

const QByteArray kHealth = "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";

std::unique_ptr<TestServer> serverWith(const std::function<void(ServerConfig &)> &adjust, QString &skip)
{
    auto srv = std::make_unique<TestServer>();
    srv->adjustConfig = [adjust](ServerConfig &config) {
        config.headerTimeoutMs = 1000;
        config.idleTimeoutMs = 1000;
        config.bodyTimeoutMs = 2000;
        config.sendTimeoutMs = 1000;
        if (adjust) adjust(config);
    };
    skip = srv->start(false);
    return srv;
}

// A connection whose receive buffer is small and stays so (the system grows it only for
// a reader), so that answers not read back up on the server's side: -1 on failure.
int connectWithSmallReceiveBuffer(quint16 port)
{
#ifdef Q_OS_UNIX
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const int size = 16 * 1024;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(port);
    return -1;
#endif
}

} // namespace

class TestServerConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Beyond a cap a new connection gets 503 and is closed; those within keep being served.
    void connectionsBeyondTheCapsAreRefused_data()
    {
        QTest::addColumn<int>("maxTotal");
        QTest::addColumn<int>("maxPerAddress");
        QTest::addColumn<QStringList>("from");    // each client's address, connected in turn
        QTest::addColumn<QList<int>>("statuses"); // what each one's first request gets
        QTest::newRow("per address") << 10 << 2
                                     << QStringList{"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2"}
                                     << QList<int>{200, 200, 503, 200};
        QTest::newRow("in all") << 3 << 10 << QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}
                                << QList<int>{200, 200, 200, 503};
    }

    void connectionsBeyondTheCapsAreRefused()
    {
        QFETCH(int, maxTotal);
        QFETCH(int, maxPerAddress);
        QFETCH(QStringList, from);
        QFETCH(QList<int>, statuses);
        QString skip;
        const auto srv = serverWith(
            [&](ServerConfig &config) {
                config.maxConnections = maxTotal;
                config.maxConnectionsPerAddress = maxPerAddress;
                config.idleTimeoutMs = 60000; // the kept ones stay open throughout
            },
            skip);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (qsizetype i = 0; i < from.size(); ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(srv->port(), QHostAddress(from.at(i))));
            RawHttpClient &client = *clients.back();
            QVERIFY(client.connected());
            client.send(kHealth);
            QTRY_COMPARE(client.answers().size(), 1);
            QCOMPARE(client.answers().first().status, statuses.at(i));
            if (statuses.at(i) == 503) {
                QCOMPARE(client.answers().first().header("connection"), QByteArray("close"));
                QTRY_VERIFY(client.closedByServer());
            }
        }
        QCOMPARE(srv->server().connections().total(), int(statuses.count(200)));
        // A place given back is taken again.
        clients.front().reset();
        QTRY_COMPARE(srv->server().connections().total(), int(statuses.count(200)) - 1);
        RawHttpClient again(srv->port(), QHostAddress(from.front()));
        QVERIFY(again.connected());
        again.send(kHealth);
        QTRY_COMPARE(again.answers().size(), 1);
        QCOMPARE(again.answers().first().status, 200);
    }

    // Bytes that make no progress towards an answer do not keep a connection open: empty
    // lines are not activity, and a head or a body has a deadline however it trickles.
    void tricklingDoesNotKeepAConnection_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("drip"); // sent every 200 ms, within the idle delay
        QTest::addColumn<int>("status");      // 0: closed without an answer
        QTest::newRow("empty lines") << QByteArray() << QByteArray("\r\n") << 0;
        QTest::newRow("body a byte at a time")
            << QByteArray("POST /auth/login HTTP/1.1\r\nHost: t\r\nContent-Length: 1000\r\n\r\n")
            << QByteArray("x") << 408;
        QTest::newRow("head a byte at a time")
            << QByteArray("GET /health HTTP/1.1\r\n") << QByteArray("X") << 408;
    }

    void tricklingDoesNotKeepAConnection()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, drip);
        QFETCH(int, status);
        QString skip;
        const auto srv = serverWith({}, skip);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        RawHttpClient client(srv->port());
        QVERIFY(client.connected());
        client.send(start);
        QTimer dripping;
        connect(&dripping, &QTimer::timeout, this, [&] {
            if (!client.closedByServer()) client.send(drip);
        });
        dripping.start(200);
        QTRY_VERIFY_WITH_TIMEOUT(client.closedByServer(), 15000);
        if (status == 0) {
            QVERIFY(client.received().isEmpty());
        } else {
            QCOMPARE(client.answers().size(), 1);
            QCOMPARE(client.answers().first().status, status);
        }
        QTRY_COMPARE(srv->server().connections().total(), 0);
    }

    // Answers that back up behind a client that stops reading for a while, then reads
    // again: each arrives whole, once, in the order of the requests, whether it left at
    // once, in part, or from the server's buffer.
    void backedUpAnswersArriveWholeAndInOrder()
    {
        auto srv = std::make_unique<TestServer>();
        srv->adjustConfig = [](ServerConfig &config) { config.sendTimeoutMs = 30000; };
        const QString skip = srv->start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        const QByteArray list = "GET /users?societeId=" + QByteArray::number(srv->fx().societeA) +
                                " HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " +
                                srv->token(QStringLiteral("adminA")).toLatin1() + "\r\n\r\n";
        const QByteArray pair = list + kHealth;
        RawHttpClient reference(srv->port());
        QVERIFY(reference.connected());
        reference.send(pair);
        QTRY_COMPARE(reference.answers().size(), 2);
        const QByteArray expected = reference.received();
        QCOMPARE(reference.answers().first().status, 200);
        QVERIFY(reference.answers().first().body.size() > 500);

        const int fd = connectWithSmallReceiveBuffer(srv->port());
        if (fd < 0) QSKIP("no socket with a small receive buffer on this system");
        const int pairs = 8000; // beyond what the systems' buffers hold: some answers leave in parts
        const QByteArray requests = pair.repeated(pairs);
        QTcpSocket client;
        QVERIFY(client.setSocketDescriptor(fd));
        client.setReadBufferSize(4096);
        client.write(requests);
        // Not read for a while: the answers fill the client's and the server's buffers.
        QTest::qWait(300);
        client.setReadBufferSize(0);
        QByteArray received;
        connect(&client, &QTcpSocket::readyRead, this, [&] { received += client.readAll(); });
        received += client.readAll();
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= expected.size() * pairs, 60000);
        QCOMPARE(received.size(), expected.size() * pairs);
        QVERIFY(received == expected.repeated(pairs));
    }

    // A client that pipelines requests and never reads the answers: once they back up the
    // server reads no more of it, whatever it sends (here megabytes without a line feed),
    // and drops it when the answers stop leaving, without waiting for them to drain.
    void aClientThatDoesNotReadIsNotRead()
    {
        QString skip;
        const auto srv = serverWith({}, skip);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        QTcpSocket client;
        client.setReadBufferSize(4096); // takes nothing beyond this from the system
        const int fd = connectWithSmallReceiveBuffer(srv->port());
        if (fd < 0) QSKIP("no socket with a small receive buffer on this system");
        QVERIFY(client.setSocketDescriptor(fd));
        // Enough answers to fill both systems' buffers and then the server's own allowance.
        const QByteArray flood = kHealth.repeated(120000) + QByteArray(8 << 20, 'a');
        client.write(flood);
        // The parser's request, a head beyond it, and the socket's buffer: never more.
        const qint64 bound = 32 * 1024 + 1 + 64 * 1024;
        qint64 mostHeld = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this,
                [&] { mostHeld = qMax(mostHeld, srv->server().connections().heldInput()); });
        watch.start(5);
        QTRY_COMPARE(srv->server().connections().total(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(srv->server().connections().total(), 0, 120000);
        QVERIFY2(mostHeld <= bound, qPrintable(QString::number(mostHeld)));
    }
};

QTEST_GUILESS_MAIN(TestServerConnections)
#include "tst_server_connections.moc"

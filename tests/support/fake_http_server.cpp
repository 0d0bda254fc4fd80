/*
 * Runs a small HTTP server on the loopback interface that gives scripted answers, misbehaving ones
 * included, and records what it was asked. Bytes collect per socket in buffers_ until
 * onReadyRead() can cut out a whole request; it is recorded, listed in open_ and handed to
 * respond(), which gets its answer from responseFor() and writes it. answered() takes the request
 * off open_ again. An entry in buffers_ also means that the socket is still connected. Signals and
 * timers drive the exchange, so the thread's event loop must run.
 */
#include "fake_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

// Returns the first match, ignoring case. An absent header and one with an empty value both give
// an empty array; hasHeader() tells them apart.
QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Keeps the order of `requests` and compares the target exactly, so a query string must be part of
// `target`.
QList<QByteArray> bodiesOf(const QList<RecordedRequest> &requests, QByteArrayView method,
                           QByteArrayView target)
{
    QList<QByteArray> out;
    for (const RecordedRequest &r : requests)
        if (r.method == method && r.target == target) out << r.body;
    return out;
}

FakeResponse FakeResponse::json(int status, const QByteArray &body)
{
    return raw(status, "application/json; charset=utf-8", body);
}

FakeResponse FakeResponse::raw(int status, const QByteArray &contentType, const QByteArray &body)
{
    FakeResponse r;
    r.status = status;
    if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
    r.body = body;
    return r;
}

FakeResponse FakeResponse::noAnswer()
{
    FakeResponse r;
    r.mode = Mode::NoAnswer;
    return r;
}

FakeResponse FakeResponse::closeConnection()
{
    FakeResponse r;
    r.mode = Mode::Close;
    return r;
}

// `announcedLength` goes into Content-Length in place of the body's size. With 10 bytes of body
// and 100 announced, the client still expects 90 when the connection closes.
FakeResponse FakeResponse::cutShort(int status, const QByteArray &body, qsizetype announcedLength)
{
    FakeResponse r = raw(status, "application/octet-stream", body);
    r.mode = Mode::CutShort;
    r.announcedLength = announcedLength;
    return r;
}

// The head goes out at once, then one byte per interval: 5 bytes at 20 ms take about 100 ms.
FakeResponse FakeResponse::trickle(int status, const QByteArray &body, int intervalMs)
{
    FakeResponse r = json(status, body);
    r.mode = Mode::Trickle;
    r.byteIntervalMs = intervalMs;
    return r;
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, so several servers can run side by side; port()
    // reports the choice.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            // The empty entry marks the connection as live; onReadyRead() ignores sockets that
            // have none.
            buffers_[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.erase(socket);
                // What was still to be answered has nobody to go to.
                open_.erase(socket);
                // Deferred because the socket is still emitting its own signal here.
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer() = default;

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
quint16 FakeHttpServer::port() const { return server_->serverPort(); }

void FakeHttpServer::on(const QByteArray &method, const QByteArray &target, const FakeResponse &response)
{
    routes_[{method, target}] = response;
}

void FakeHttpServer::enqueue(const FakeResponse &response) { queue_.append(response); }

void FakeHttpServer::setHandler(std::function<FakeResponse(const RecordedRequest &)> handler)
{
    handler_ = std::move(handler);
}

QList<QByteArray> FakeHttpServer::targets() const
{
    QList<QByteArray> out;
    for (const auto &r : requests_) out << r.method + ' ' + r.target;
    return out;
}

// Lists the requests received but not yet fully answered, grouped by connection, plus a fixed text
// for each connection whose buffer holds an incomplete request.
QList<QByteArray> FakeHttpServer::openRequests() const
{
    QList<QByteArray> out;
    for (const auto &[socket, requests] : open_)
        out << requests;
    for (const auto &[socket, bytes] : buffers_)
        if (!bytes.isEmpty()) out << QByteArrayLiteral("(requête en cours de réception)");
    return out;
}

// Removes one occurrence only, so a second identical request on the same connection stays open.
// The entry may already be gone if the connection closed.
void FakeHttpServer::answered(QTcpSocket *socket, const QByteArray &request)
{
    const auto it = open_.find(socket);
    if (it != open_.end()) it->second.removeOne(request);
}

QString FakeHttpServer::refusingUrl()
{
#ifdef Q_OS_UNIX
    // A port bound but never listened on refuses every connection, and stays
    // ours for the whole run: no other test program can take it meanwhile.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        // Binding to port 0 makes the system pick one, and getsockname() reads it back.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("refusingUrl: no loopback port could be bound");
        return ntohs(address.sin_port);
    }();
#else
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
#endif
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // The bytes are worked on outside the map: answering may close the
    // socket, and its disconnected handler drops the map entry there and then.
    const auto entry = buffers_.find(socket);
    if (entry == buffers_.end()) return;
    QByteArray buffer = std::exchange(entry->second, {}) + socket->readAll();
    // One read may hold several requests or part of one, so whole requests are taken off the front
    // until the rest is incomplete.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) break;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        }
        // The 4 is the length of the \r\n\r\n that ends the head. With a 50-byte head and
        // Content-Length 10 the request needs 64 bytes; at 60 it waits for more. Without that
        // header, length stays 0 and the body is empty.
        if (buffer.size() < headEnd + 4 + length) break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        requests_.append(request);
        open_[socket].append(request.method + ' ' + request.target);
        // Emitted after recording and before answering, so a slot called directly finds the
        // request in the list while no answer has been chosen yet.
        emit requestReceived();
        respond(socket, request);
        // The answer closed the connection: what is left has nowhere to go.
        if (buffers_.find(socket) == buffers_.end()) return;
    }
    // Whatever arrived while answering came after these bytes.
    if (auto still = buffers_.find(socket); still != buffers_.end()) still->second.prepend(buffer);
}

// A handler, once set, decides alone. Otherwise a matching route wins and can answer repeatedly,
// then a queued answer is used up, and the 404 comes last.
FakeResponse FakeHttpServer::responseFor(const RecordedRequest &request)
{
    if (handler_) return handler_(request);
    auto it = routes_.find({request.method, request.target});
    if (it != routes_.end()) return it->second;
    if (!queue_.isEmpty()) return queue_.takeFirst();
    return FakeResponse::json(404, R"({"message":"Route inconnue du serveur de test"})");
}

void FakeHttpServer::respond(QTcpSocket *socket, const RecordedRequest &request)
{
    const FakeResponse response = responseFor(request);
    // Left open until the client gives up and closes the connection.
    if (response.mode == FakeResponse::Mode::NoAnswer) return;
    // The answer may go out later, when the socket or the server is already destroyed; these
    // pointers are null by then.
    QPointer<QTcpSocket> guard(socket);
    QPointer<FakeHttpServer> self(this);
    const QByteArray asked = request.method + ' ' + request.target;
    // The raw socket pointer serves only as a lookup key in open_ and is not dereferenced.
    const auto done = [self, socket, asked] {
        if (self) self->answered(socket, asked);
    };
    auto send = [guard, response, done] {
        if (!guard) return;
        if (response.mode == FakeResponse::Mode::Close) {
            done();
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto &[k, v] : response.headers)
            out += k + ": " + v + "\r\n";
        const bool cutShort = response.mode == FakeResponse::Mode::CutShort;
        const qsizetype length = cutShort ? response.announcedLength : response.body.size();
        out += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        if (response.mode == FakeResponse::Mode::Trickle) {
            guard->write(out);
            guard->flush();
            // The timer lives on the socket: a closed connection stops it.
            auto *drip = new QTimer(guard.data());
            // Shared because the count must outlive this call and carry over from tick to tick.
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(drip, &QTimer::timeout, guard.data(),
                             [guard, drip, sent, done, body = response.body] {
                                 // The tick after the last byte marks the request as answered, so
                                 // an empty body is done at the first tick.
                                 if (*sent >= body.size()) {
                                     drip->stop();
                                     done();
                                     return;
                                 }
                                 guard->write(body.mid((*sent)++, 1));
                                 guard->flush();
                             });
            drip->start(response.byteIntervalMs);
            return;
        }
        out += response.body;
        guard->write(out);
        guard->flush();
        done();
        // Closed once the bytes written are out, so the client sees the head
        // and part of the body before the end of the stream.
        if (cutShort) guard->disconnectFromHost();
    };
    // Without a delay the answer goes out inside onReadyRead(), which is why that method looks the
    // socket up again afterwards. With one, `this` as context drops the answer if the server is
    // destroyed first.
    if (response.delayMs > 0) QTimer::singleShot(response.delayMs, this, send);
    else send();
}

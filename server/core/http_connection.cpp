#include "core/http_connection.h"

#include "core/server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace kelumo::server {

namespace {

// Answers not yet taken by the client beyond which no further request is read.
constexpr qint64 kMaxPendingOutput = 1024 * 1024;
// How long unread input is drained after a refusal, so that closing does not reset the
// connection before the client has read the answer.
constexpr int kLingerMs = 2000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 417:
        return "Expectation Failed";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

QUrl urlOf(const QByteArray &target)
{
    // Always read as a path: "//x" is a path here, never a host.
    return QUrl::fromEncoded("http://kelumo" + target, QUrl::StrictMode);
}

} // namespace

std::optional<Request> requestFromHead(const RequestHead &head)
{
    const QUrl url = urlOf(head.target);
    if (!url.isValid() || url.host() != u"kelumo") return std::nullopt;
    Request req;
    req.method = head.method == "HEAD" ? QByteArray("GET") : head.method;
    req.path = url.path(QUrl::FullyDecoded);
    if (req.path.isEmpty() || !req.path.startsWith(u'/')) return std::nullopt;
    req.query = QUrlQuery(url);
    req.contentType = head.header("content-type");
    req.authorization = head.header("authorization");
    return req;
}

HttpConnection::HttpConnection(QTcpSocket *socket, Server &server, QObject *parent)
    : QObject(parent), socket_(socket), server_(server),
      parser_(RequestParser::Limits{}, [&server](const RequestHead &head) {
          const auto req = requestFromHead(head);
          return req ? server.bodyLimit(req->method, req->path) : server.config().maxJsonBody;
      })
{
    socket_->setParent(this);
    socket_->setReadBufferSize(64 * 1024);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readMore(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (phase_ == Phase::Closing) {
            closeAfterWriting();
        } else if (phase_ != Phase::Busy && socket_->bytesToWrite() < kMaxPendingOutput) {
            process();
        }
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        timer_.stop();
        phase_ = Phase::Closing;
        deleteLater();
    });
    enter(Phase::Idle);
    if (socket_->bytesAvailable() > 0) readMore();
}

void HttpConnection::enter(Phase phase)
{
    const ServerConfig &config = server_.config();
    const Phase before = phase_;
    phase_ = phase;
    switch (phase) {
    case Phase::Idle:
        timer_.start(config.idleTimeoutMs);
        break;
    case Phase::Head:
        // Counted from the first byte of the request: trickling bytes does not extend it.
        if (before != Phase::Head) timer_.start(config.headerTimeoutMs);
        break;
    case Phase::Body:
        timer_.start(config.idleTimeoutMs); // counted from the last bytes received
        break;
    case Phase::Busy:
        timer_.stop();
        break;
    case Phase::Closing:
        timer_.start(kLingerMs);
        break;
    }
}

void HttpConnection::readMore()
{
    if (phase_ == Phase::Closing) {
        socket_->readAll(); // drained and dropped
        return;
    }
    if (phase_ == Phase::Busy) return; // read once the answer is out
    parser_.feed(socket_->readAll());
    process();
}

void HttpConnection::process()
{
    while (phase_ != Phase::Busy && phase_ != Phase::Closing) {
        if (socket_->bytesToWrite() >= kMaxPendingOutput) return; // resumed by bytesWritten
        const RequestParser::Step step = parser_.next();
        if (step == RequestParser::Step::Failed) {
            refuse(parser_.headComplete() ? &parser_.head() : nullptr, parser_.failure().status,
                   parser_.failure().message);
            return;
        }
        if (step == RequestParser::Step::Continue) {
            socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            continue;
        }
        if (step == RequestParser::Step::NeedMore) {
            if (!parser_.midRequest())
                enter(Phase::Idle);
            else
                enter(parser_.headComplete() ? Phase::Body : Phase::Head);
            if (socket_->bytesAvailable() > 0) {
                parser_.feed(socket_->readAll());
                continue;
            }
            return;
        }
        ParsedRequest parsed = parser_.take();
        std::optional<Request> req = requestFromHead(parsed.head);
        if (!req) {
            refuse(&parsed.head, 400, QStringLiteral("Adresse de requête invalide"));
            return;
        }
        req->body = std::move(parsed.body);
        req->remoteAddress = socket_->peerAddress().toString();
        headOnly_ = parsed.head.method == "HEAD";
        const bool keepAlive = parsed.head.keepAlive;
        enter(Phase::Busy);
        QPointer<HttpConnection> self(this);
        serving_ = true;
        server_.serve(std::move(*req), [self, keepAlive](const Response &res) {
            if (!self) return; // the client left meanwhile
            self->answer(res, keepAlive);
            if (self->phase_ != Phase::Busy) return;
            self->enter(Phase::Idle);
            // A later answer resumes reading here; a quick one returns to the loop below.
            if (!self->serving_) self->readMore();
        });
        serving_ = false;
        if (phase_ == Phase::Busy) return; // answered later
    }
}

void HttpConnection::answer(const Response &res, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(res.status) + ' ' + reasonPhrase(res.status) + "\r\n";
    const bool bodyless = res.status == 204 || res.status == 304;
    if (!bodyless) {
        out += "Content-Type: " +
               (res.contentType.isEmpty() ? QByteArray("application/octet-stream") : res.contentType) +
               "\r\n";
        out += "Content-Length: " + QByteArray::number(res.body.size()) + "\r\n";
    }
    for (const auto &[name, value] : res.headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!bodyless && !headOnly_) out += res.body;
    socket_->write(out);
    if (!keepAlive) {
        enter(Phase::Closing);
        closeAfterWriting();
    }
}

void HttpConnection::refuse(const RequestHead *head, int status, const QString &message)
{
    Request req;
    if (head)
        if (auto fromHead = requestFromHead(*head)) req = std::move(*fromHead);
    req.remoteAddress = socket_->peerAddress().toString();
    headOnly_ = false;
    answer(server_.refuse(req, status, message), false);
}

// Once the answer is out, stop sending and drop whatever the client still sends until
// it closes or the delay ends: closing with unread input would reset the connection and
// could lose the answer on the client's side.
void HttpConnection::closeAfterWriting()
{
    if (socket_->bytesToWrite() > 0) return;
#ifdef Q_OS_UNIX
    if (socket_->socketDescriptor() >= 0) ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
#else
    socket_->disconnectFromHost();
#endif
    socket_->readAll();
}

void HttpConnection::timedOut()
{
    if (phase_ == Phase::Closing) {
        socket_->abort();
        deleteLater();
        return;
    }
    if (phase_ == Phase::Head || phase_ == Phase::Body) {
        refuse(nullptr, 408, QStringLiteral("Délai de réception de la requête dépassé"));
        return;
    }
    socket_->disconnectFromHost();
}

} // namespace kelumo::server

#include "core/http_connection.h"

#include "core/http_response.h"
#include "core/server.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#endif

namespace kelumo::server {

namespace {

// Answers not yet taken by the client beyond which no further request is read.
constexpr qint64 kMaxPendingOutput = 1024 * 1024;
// How long unread input is drained after a refusal, so that closing does not reset the
// connection before the client has read the answer.
constexpr int kLingerMs = 2000;

Q_LOGGING_CATEGORY(lcConnection, "kelumo.server.connection")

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

namespace {

// What a head may announce. A body beyond the JSON limit (an image) is accepted, and
// "100 Continue" sent for it, only when the request carries a token that the server
// signed: anyone else would have the server take megabytes only to refuse them.
RequestParser::BodyAllowance allowanceFor(const Server &server, const RequestHead &head)
{
    const qint64 json = server.config().maxJsonBody;
    const auto req = requestFromHead(head);
    if (!req) return json;
    const qint64 route = server.bodyLimit(req->method, req->path);
    if (route <= json) return route;
    const QByteArray auth = req->authorization.trimmed();
    if (auth.isEmpty()) return {json, {401, QStringLiteral("Authentification requise")}};
    if (!auth.startsWith("Bearer ") || !server.tokens().verify(QString::fromLatin1(auth.mid(7).trimmed())))
        return {json, {401, QStringLiteral("Jeton d'authentification invalide ou expiré")}};
    return route;
}

qint64 remaining(const QDeadlineTimer &deadline)
{
    return qMax<qint64>(0, deadline.remainingTime());
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, Server &server, QObject *parent)
    : QObject(parent), socket_(socket), server_(server),
      parser_(RequestParser::Limits{},
              [&server](const RequestHead &head) { return allowanceFor(server, head); })
{
    socket_->setParent(this);
    // Unread input stays in the system's buffer, which makes the client wait.
    socket_->setReadBufferSize(64 * 1024);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readMore(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (phase_ == Phase::Closing) {
            closeAfterWriting();
        } else if (phase_ == Phase::Sending) {
            if (socket_->bytesToWrite() < kMaxPendingOutput)
                process();
            else
                timer_.start(server_.config().sendTimeoutMs); // the client takes its answers
        }
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        timer_.stop();
        phase_ = Phase::Closing;
        deleteLater();
    });
    admitted_ = server_.connections().admit(this, socket_->peerAddress());
    if (!admitted_) {
        refuse(nullptr, 503, QStringLiteral("Serveur saturé : trop de connexions, réessayez plus tard"));
        return;
    }
    timer_.start(server_.config().idleTimeoutMs);
    if (socket_->bytesAvailable() > 0) readMore();
}

HttpConnection::~HttpConnection()
{
    if (admitted_) server_.connections().release(this);
}

qint64 HttpConnection::heldInput() const
{
    return parser_.buffered() + socket_->bytesAvailable();
}

void HttpConnection::readMore()
{
    if (phase_ == Phase::Closing) {
        socket_->readAll(); // drained and dropped
        return;
    }
    if (phase_ == Phase::Busy || phase_ == Phase::Sending) return; // read once the answers are out
    feedFromSocket();
    process();
}

void HttpConnection::feedFromSocket()
{
    const qsizetype room = parser_.room();
    if (room > 0) parser_.feed(socket_->read(room));
}

void HttpConnection::process()
{
    while (phase_ != Phase::Busy && phase_ != Phase::Closing) {
        if (socket_->bytesToWrite() >= kMaxPendingOutput) {
            // Resumed by bytesWritten; a client that takes nothing more is dropped.
            if (phase_ != Phase::Sending) timer_.start(server_.config().sendTimeoutMs);
            phase_ = Phase::Sending;
            return;
        }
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
            waitForInput();
            if (socket_->bytesAvailable() > 0 && parser_.room() > 0) {
                feedFromSocket();
                continue;
            }
            return;
        }
        ParsedRequest parsed = parser_.take();
        headDeadline_.reset();
        bodyDeadline_.reset();
        std::optional<Request> req = requestFromHead(parsed.head);
        if (!req) {
            refuse(&parsed.head, 400, QStringLiteral("Adresse de requête invalide"));
            return;
        }
        req->body = std::move(parsed.body);
        req->remoteAddress = socket_->peerAddress().toString();
        headOnly_ = parsed.head.method == "HEAD";
        const bool keepAlive = parsed.head.keepAlive;
        phase_ = Phase::Busy;
        timer_.stop();
        QPointer<HttpConnection> self(this);
        serving_ = true;
        server_.serve(std::move(*req), [self, keepAlive](const Response &res) {
            if (!self) return; // the client left meanwhile
            self->answer(res, keepAlive);
            if (self->phase_ == Phase::Busy) self->answered();
        });
        serving_ = false;
        if (phase_ == Phase::Busy) return; // answered later
    }
}

// Sets the timer for what the parser waits for. Bytes that make no request (empty lines)
// do not count as activity: they neither end the idle wait nor restart it.
void HttpConnection::waitForInput()
{
    const ServerConfig &config = server_.config();
    const Phase before = phase_;
    if (!parser_.midRequest()) {
        phase_ = Phase::Idle;
        if (before != Phase::Idle) timer_.start(config.idleTimeoutMs);
    } else if (!parser_.headComplete()) {
        if (!headDeadline_) headDeadline_ = QDeadlineTimer(config.headerTimeoutMs);
        phase_ = Phase::Head;
        timer_.start(remaining(*headDeadline_));
    } else {
        if (!bodyDeadline_) bodyDeadline_ = QDeadlineTimer(config.bodyTimeoutMs);
        phase_ = Phase::Body;
        // A stalled body ends sooner than the whole body's deadline.
        timer_.start(qMin<qint64>(config.idleTimeoutMs, remaining(*bodyDeadline_)));
    }
}

// An answer went out: the connection waits for the next request.
void HttpConnection::answered()
{
    phase_ = Phase::Idle;
    timer_.start(server_.config().idleTimeoutMs);
    // A later answer resumes reading here; a quick one returns to the loop in process().
    if (!serving_) readMore();
}

void HttpConnection::answer(const Response &res, bool keepAlive)
{
    std::optional<QByteArray> head = serializeHead(res, keepAlive);
    const Response *out = &res;
    Response replacement;
    if (!head) {
        // A handler's fault, never the client's: its answer is not sent as it is.
        qCCritical(lcConnection) << "en-tête de réponse contenant un saut de ligne, réponse remplacée"
                                 << res.status;
        keepAlive = false;
        replacement = Response::error(500, QStringLiteral("Erreur interne du serveur"));
        head = serializeHead(replacement, false);
        out = &replacement;
    }
    send(*head, sendsBody(*out, !headOnly_) ? out->body : QByteArray());
    if (!keepAlive) {
        phase_ = Phase::Closing;
        timer_.start(server_.config().sendTimeoutMs); // until the answer is out
        closeAfterWriting();
    }
}

// Straight to the descriptor when nothing waits in the socket's buffer: the head and the
// body leave in one system call, the body (often a kept answer of 100 KB and more) never
// copied on the way. What the system does not take at once goes through the socket's
// buffer, which then sends it in order.
void HttpConnection::send(const QByteArray &head, const QByteArray &body)
{
#ifdef Q_OS_UNIX
    const qintptr fd = socket_->socketDescriptor();
    if (fd >= 0 && socket_->bytesToWrite() == 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        iovec parts[2] = {{const_cast<char *>(head.constData()), size_t(head.size())},
                          {const_cast<char *>(body.constData()), size_t(body.size())}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = body.isEmpty() ? 1 : 2;
        ssize_t sent;
        do {
            sent = ::sendmsg(int(fd), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        // Full buffer or a failure: the socket's own write sends the rest or reports it.
        const qsizetype taken = sent < 0 ? 0 : qsizetype(sent);
        if (taken < head.size()) {
            socket_->write(head.constData() + taken, head.size() - taken);
            if (!body.isEmpty()) socket_->write(body);
        } else if (taken < head.size() + body.size()) {
            socket_->write(body.constData() + (taken - head.size()), body.size() - (taken - head.size()));
        }
        return;
    }
#endif
    socket_->write(head);
    if (!body.isEmpty()) socket_->write(body);
}

void HttpConnection::refuse(const RequestHead *head, int status, const QString &message)
{
    Request req;
    if (head)
        if (auto fromHead = requestFromHead(*head)) req = std::move(*fromHead);
    req.remoteAddress = socket_->peerAddress().toString();
    // The answer to a HEAD never has a body, refused or not.
    headOnly_ = head && head->method == "HEAD";
    answer(server_.refuse(req, status, message), false);
}

// Once the answer is out, stop sending and drop whatever the client still sends until
// it closes or the delay ends: closing with unread input would reset the connection and
// could lose the answer on the client's side. The delay counts from the moment the
// answer has left, not from when it was queued.
void HttpConnection::closeAfterWriting()
{
    if (lingering_) return;
    if (socket_->bytesToWrite() > 0) {
        timer_.start(server_.config().sendTimeoutMs); // some went out: wait for the rest
        return;
    }
    lingering_ = true;
#ifdef Q_OS_UNIX
    if (socket_->socketDescriptor() >= 0) ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
#else
    socket_->disconnectFromHost();
#endif
    socket_->readAll();
    timer_.start(kLingerMs);
}

void HttpConnection::timedOut()
{
    switch (phase_) {
    case Phase::Head:
    case Phase::Body:
        refuse(nullptr, 408, QStringLiteral("Délai de réception de la requête dépassé"));
        return;
    case Phase::Idle:
        if (socket_->bytesToWrite() == 0) {
            socket_->disconnectFromHost();
            return;
        }
        drop(); // a graceful close would wait for answers the client does not take
        return;
    case Phase::Busy:
        return;
    case Phase::Sending:
    case Phase::Closing:
        drop();
        return;
    }
}

void HttpConnection::drop()
{
    timer_.stop();
    phase_ = Phase::Closing;
    socket_->abort();
    deleteLater();
}

} // namespace kelumo::server

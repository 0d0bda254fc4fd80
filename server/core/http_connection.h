#pragma once

#include "core/http.h"
#include "core/http_parser.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace kelumo::server {

class Server;

// One client connection: reads its requests in turn, has the server answer each, and
// writes the answers back in the order the requests came (keep-alive and pipelining).
// While an answer is being prepared, or while answers wait for the client to take them,
// nothing more is read from the client: the socket's buffer fills and the client's
// sending stalls, so a client cannot make the server hold more than one request of it
// at a time. A client that goes quiet, sends a request too slowly, or stops taking its
// answers, is disconnected.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, Server &server, QObject *parent = nullptr);
    ~HttpConnection() override;

    // Bytes received from the client and not yet handled (tests check the bound).
    qint64 heldInput() const;

private:
    enum class Phase { Idle, Head, Body, Busy, Sending, Closing };

    void readMore();
    void feedFromSocket();
    void process();
    void waitForInput();
    void answered();
    void answer(const Response &res, bool keepAlive);
    void send(const QByteArray &head, const QByteArray &body);
    void refuse(const RequestHead *head, int status, const QString &message);
    void closeAfterWriting();
    void timedOut();
    void drop();

    QTcpSocket *socket_;
    Server &server_;
    RequestParser parser_;
    QTimer timer_;
    Phase phase_ = Phase::Idle;
    // Counted from the first byte of a request, and from the end of its head: trickling
    // bytes does not extend them.
    std::optional<QDeadlineTimer> headDeadline_;
    std::optional<QDeadlineTimer> bodyDeadline_;
    bool headOnly_ = false;  // the request being answered is a HEAD
    bool admitted_ = false;  // counted among the server's connections
    bool lingering_ = false; // the last answer is out: unread input is being drained
    bool serving_ = false;   // inside Server::serve: a quick answer continues the read loop
};

// The parts of a request that the route and its handler see, from its head.
// nullopt when the target is not a usable path.
std::optional<Request> requestFromHead(const RequestHead &head);

} // namespace kelumo::server

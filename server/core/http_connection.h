#pragma once

#include "core/http.h"
#include "core/http_parser.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace kelumo::server {

class Server;

// One client connection: reads its requests in turn, has the server answer each, and
// writes the answers back in the order the requests came (keep-alive and pipelining).
// While an answer is being prepared nothing more is read from the client, so a client
// cannot make the server hold more than one request of it at a time. A client that goes
// quiet, or sends its headers too slowly, is disconnected.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, Server &server, QObject *parent = nullptr);

private:
    enum class Phase { Idle, Head, Body, Busy, Closing };

    void readMore();
    void process();
    void answer(const Response &res, bool keepAlive);
    void refuse(const RequestHead *head, int status, const QString &message);
    void closeAfterWriting();
    void timedOut();
    void enter(Phase phase);

    QTcpSocket *socket_;
    Server &server_;
    RequestParser parser_;
    QTimer timer_;
    Phase phase_ = Phase::Idle;
    bool headOnly_ = false; // the request being answered is a HEAD
    bool serving_ = false;  // inside Server::serve: a quick answer continues the read loop
};

// The parts of a request that the route and its handler see, from its head.
// nullopt when the target is not a usable path.
std::optional<Request> requestFromHead(const RequestHead &head);

} // namespace kelumo::server

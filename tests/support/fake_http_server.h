#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;

using FakeHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server saw it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // path with query
    FakeHeaders headers;
    QByteArray body;

    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

// The bodies of the requests of one method to one target, in the order they came.
QList<QByteArray> bodiesOf(const QList<RecordedRequest> &requests, QByteArrayView method,
                           QByteArrayView target);

// What the fake server does with a request.
struct FakeResponse
{
    enum class Mode { Answer, NoAnswer, Close, CutShort, Trickle };
    int status = 200;
    FakeHeaders headers;
    QByteArray body;
    int delayMs = 0;
    Mode mode = Mode::Answer;
    // With CutShort: the Content-Length announced, more than the body sent.
    qsizetype announcedLength = 0;
    // With Trickle: the time between two bytes of the body.
    int byteIntervalMs = 0;

    static FakeResponse json(int status, const QByteArray &body = {});
    static FakeResponse raw(int status, const QByteArray &contentType, const QByteArray &body);
    static FakeResponse noAnswer();
    static FakeResponse closeConnection();
    // The status line and head announce `announcedLength` bytes, only `body`
    // follows, then the connection closes: an answer broken off mid-way.
    static FakeResponse cutShort(int status, const QByteArray &body, qsizetype announcedLength);
    // The head at once, then the body one byte every `intervalMs`: a server
    // that is never silent for long but takes its time as a whole.
    static FakeResponse trickle(int status, const QByteArray &body, int intervalMs);
};

// An HTTP/1.1 server on a loopback port that records each request and answers
// from the test's script: routes first, then queued answers, then 404.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    QString baseUrl() const;
    quint16 port() const;

    // Answers every request with this method and target.
    void on(const QByteArray &method, const QByteArray &target, const FakeResponse &response);
    // Answers the next request no route matches.
    void enqueue(const FakeResponse &response);
    // Decides every answer itself (routes and queue are then ignored).
    void setHandler(std::function<FakeResponse(const RecordedRequest &)> handler);

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<QByteArray> targets() const;
    void clearRequests() { requests_.clear(); }
    // The requests received and not answered yet ("METHOD target"): held back by a
    // delay, never answered, or still trickling out. A request whose bytes are still
    // arriving counts as well. Gives none once every answer has been written out.
    QList<QByteArray> openRequests() const;

    // An address where nothing listens: connections are refused.
    static QString refusingUrl();

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request);
    FakeResponse responseFor(const RecordedRequest &request);
    void answered(QTcpSocket *socket, const QByteArray &request);

    QTcpServer *server_;
    QList<RecordedRequest> requests_;
    std::map<QPair<QByteArray, QByteArray>, FakeResponse> routes_;
    QList<FakeResponse> queue_;
    std::function<FakeResponse(const RecordedRequest &)> handler_;
    std::map<QTcpSocket *, QByteArray> buffers_;
    // Per connection, the requests whose answer is not written out yet.
    std::map<QTcpSocket *, QList<QByteArray>> open_;
};

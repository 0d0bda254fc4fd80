#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace kelumo::server {

// The request line and headers of one HTTP/1.x request.
struct RequestHead
{
    QByteArray method;
    QByteArray target; // origin form: path and query, as sent
    int minorVersion = 1;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    qint64 contentLength = 0;
    bool keepAlive = true;
    bool expectsContinue = false; // "Expect: 100-continue"

    QByteArray header(QByteArrayView lowerName) const;
};

struct ParsedRequest
{
    RequestHead head;
    QByteArray body;
};

// Reads HTTP/1.x requests out of the bytes received on one connection, without any
// input/output of its own: feed() what arrived, then call next() until it needs more.
// The body of a request is kept only once its head is known and its length is within
// the limit that bodyLimit gives for that head, so an oversized body is refused before
// one byte of it is held. Lines end with CR LF only, and an HTTP/1.1 request names its
// Host once: a request that peers could read in two ways is refused.
class RequestParser
{
public:
    struct Limits
    {
        qsizetype maxHeadBytes = 32 * 1024;
        int maxHeaders = 100;
    };
    struct Failure
    {
        int status = 400;
        QString message;
    };
    // The largest body a head may announce, and the answer beyond it.
    struct BodyAllowance
    {
        BodyAllowance(qint64 limit = 0); // beyond it: 413
        BodyAllowance(qint64 limit, Failure beyond);
        qint64 limit;
        Failure beyond;
    };
    using BodyLimit = std::function<BodyAllowance(const RequestHead &)>;

    enum class Step {
        NeedMore, // nothing complete yet
        Continue, // head accepted and the client waits for "100 Continue" before the body
        Ready,    // a whole request: take() it
        Failed    // the stream cannot be read further: answer failure() and close
    };

    RequestParser(Limits limits, BodyLimit bodyLimit);

    // Takes the first bytes, at most room() of them, and returns how many it took: what
    // is held never goes beyond the request being read and one head after it, whatever
    // the client sends meanwhile. Give it the rest once next() has made room.
    qsizetype feed(QByteArrayView bytes);
    qsizetype room() const;
    qsizetype buffered() const { return buffer_.size(); }
    Step next();
    ParsedRequest take();
    const Failure &failure() const { return failure_; }
    // Whether part of a request has arrived (a head not yet complete, or a body).
    bool midRequest() const;
    bool headComplete() const { return haveHead_; }
    // The head of the request being read, once complete.
    const RequestHead &head() const { return current_.head; }

private:
    Step fail(int status, const QString &message);
    Step parseHead(qsizetype end);
    Step acceptHead();

    Limits limits_;
    BodyLimit bodyLimit_;
    QByteArray buffer_;
    qsizetype scanned_ = 0; // where the search for the end of the head resumes
    bool haveHead_ = false;
    bool continueSent_ = false;
    bool failed_ = false;
    ParsedRequest current_;
    Failure failure_;
};

} // namespace kelumo::server

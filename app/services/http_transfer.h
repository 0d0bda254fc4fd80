#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One HTTP answer, whatever its status.
struct HttpAnswer
{
    int status = 0;
    HeaderList headers;
    QByteArray body;

    // Value of a header (case-insensitive name), empty when absent.
    QByteArray header(QByteArrayView name) const;
};

// One file sent as the only part of a multipart/form-data body.
struct FilePart
{
    QByteArray field; // the form field's name
    QString fileName; // the name the server is told, whatever the content
    QByteArray content;
    QByteArray contentType = "application/octet-stream";
    // A Content-Length header on the part itself, for servers that want to
    // know the size before reading the bytes.
    bool declareLength = false;
};

// The form holding `file` alone.
QHttpMultiPart *formWithFile(const FilePart &file);

struct HttpRequest
{
    QByteArray method;
    QUrl url;
    HeaderList headers;
    std::optional<QByteArray> body;
    // Sent as multipart/form-data in place of `body`.
    std::optional<FilePart> file;
    // Zero means no bound of our own.
    std::chrono::milliseconds timeout{0};
    // When true the bound covers sending and the answer's head only; the body
    // is then read without limit.
    bool timeoutUntilHead = false;
};

// The process's one network access manager.
QNetworkAccessManager &networkAccess();

// Sends one request and waits for its whole answer. Raises TransportError when
// no whole HTTP answer came (refused, reset, unknown host, TLS, time-out,
// garbage, or a connection broken before the end of the body).
QCoro::Task<HttpAnswer> sendHttp(HttpRequest request);

// The body as text, in the character set its Content-Type names. JSON without
// a charset is UTF-8 by definition; other types default to ISO-8859-1.
QString decodeBody(const HttpAnswer &answer);
// The body's bytes when they are its text in well-formed UTF-8 (what
// decodeBody reads back unchanged); empty otherwise.
QByteArray utf8Body(const HttpAnswer &answer);

/*
 * Builds the bytes of an HTTP/1.1 answer from a Response. serializeHead() writes the status line
 * and headers or gives nullopt, and serializeResponse() appends the body when sendsBody() allows
 * it. The two agree on statuses 204 and 304: no content headers and no body.
 */
#include "core/http_response.h"

namespace kelumo::server {

namespace {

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
        // Only the text falls back, the number is sent as it is: 206 gives "206 OK" and 418 gives
        // "418 Error".
        return status < 400 ? "OK" : "Error";
    }
}

bool breaksLine(QByteArrayView value)
{
    return value.contains('\r') || value.contains('\n');
}

} // namespace

std::optional<QByteArray> serializeHead(const Response &res, bool keepAlive)
{
    const bool bodyless = res.status == 204 || res.status == 304;
    const QByteArray type =
        res.contentType.isEmpty() ? QByteArray("application/octet-stream") : res.contentType;
    // Checked only when the type is written: a 204 or 304 leaves it out.
    if (!bodyless && breaksLine(type)) return std::nullopt;
    QByteArray out;
    out.reserve(128 + type.size());
    out += "HTTP/1.1 ";
    out += QByteArray::number(res.status);
    out += ' ';
    out += reasonPhrase(res.status);
    out += "\r\n";
    if (!bodyless) {
        out += "Content-Type: ";
        out += type;
        out += "\r\nContent-Length: ";
        // Counts the body even if serializeResponse() is told to withhold it, as for HEAD, so the
        // announced length is that of the full answer.
        out += QByteArray::number(res.body.size());
        out += "\r\n";
    }
    for (const auto &[name, value] : res.headers) {
        // A line break in one header gives up the whole answer; what was already written to out is
        // dropped.
        if (breaksLine(name) || breaksLine(value)) return std::nullopt;
        out += name + ": " + value + "\r\n";
    }
    // Comes last because its second CR LF is the blank line that ends the head.
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
}

bool sendsBody(const Response &res, bool withBody)
{
    return withBody && res.status != 204 && res.status != 304;
}

std::optional<QByteArray> serializeResponse(const Response &res, bool keepAlive, bool withBody)
{
    std::optional<QByteArray> out = serializeHead(res, keepAlive);
    if (out && sendsBody(res, withBody)) *out += res.body;
    return out;
}

} // namespace kelumo::server

/*
 * Turns the bytes of a connection into HTTP/1.x requests, one at a time, through a buffer that
 * feed() fills and next() consumes. next() looks for the blank line ending the head, has
 * parseHead() check and copy it into current_, lets acceptHead() compare the announced length with
 * the allowance, then waits for the body. After Step::Ready, take() must come before the following
 * next(): haveHead_ stays set until then, and later bytes would be read as another body. fail() is
 * final: it empties the buffer and room() stays at 0.
 */
#include "core/http_parser.h"

namespace kelumo::server {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

// Visible characters only: no spaces, no control characters, nothing beyond ASCII.
bool isTarget(QByteArrayView text)
{
    if (text.isEmpty() || text.front() != '/') return false;
    for (const char c : text)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f) return false;
    return true;
}

bool hasToken(QByteArrayView list, QByteArrayView token)
{
    for (const QByteArray &part : list.toByteArray().split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

QByteArray RequestHead::header(QByteArrayView lowerName) const
{
    // The first of repeated headers wins, and lowerName must already be in lower case because the
    // comparison is exact. A missing header and an empty one both give an empty array.
    for (const auto &[name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

RequestParser::BodyAllowance::BodyAllowance(qint64 limit)
    : limit(limit), beyond{413, QStringLiteral("Corps de requête trop volumineux")}
{}

RequestParser::BodyAllowance::BodyAllowance(qint64 limit, Failure beyond)
    : limit(limit), beyond(std::move(beyond))
{}

RequestParser::RequestParser(Limits limits, BodyLimit bodyLimit)
    : limits_(limits), bodyLimit_(std::move(bodyLimit))
{}

qsizetype RequestParser::room() const
{
    if (failed_) return 0;
    // One byte past the head limit, so that a head without end is seen as too large.
    const qint64 capacity = (haveHead_ ? current_.head.contentLength : 0) + limits_.maxHeadBytes + 1;
    // With the default limits and a body of 1,000 bytes announced, the buffer may hold 1000 +
    // 32768 + 1 = 33769 bytes. The floor at zero covers take(), which lowers the capacity while
    // later bytes may already be held.
    return qsizetype(qMax<qint64>(0, capacity - buffer_.size()));
}

qsizetype RequestParser::feed(QByteArrayView bytes)
{
    const qsizetype taken = qMin(bytes.size(), room());
    buffer_.append(bytes.first(taken));
    return taken;
}

bool RequestParser::midRequest() const
{
    return haveHead_ || !buffer_.isEmpty();
}

ParsedRequest RequestParser::take()
{
    ParsedRequest out = std::move(current_);
    // Moving leaves plain fields such as contentLength as they were, so current_ is reset whole.
    // buffer_ is left alone: it may already hold the start of the next request.
    current_ = {};
    haveHead_ = false;
    continueSent_ = false;
    return out;
}

RequestParser::Step RequestParser::fail(int status, const QString &message)
{
    failed_ = true;
    failure_ = Failure{status, message};
    buffer_.clear();
    return Step::Failed;
}

RequestParser::Step RequestParser::next()
{
    if (failed_) return Step::Failed;
    if (!haveHead_) {
        // Empty lines before a request line are tolerated (some clients end a body with one).
        qsizetype skip = 0;
        while (skip + 1 < buffer_.size() && buffer_.at(skip) == '\r' && buffer_.at(skip + 1) == '\n')
            skip += 2;
        if (skip > 0) {
            buffer_.remove(0, skip);
            // scanned_ may point into the bytes just removed: a lone CR sets it to 1, then the LF
            // arrives and both are dropped.
            scanned_ = 0;
        }
        qsizetype end = -1;
        for (qsizetype i = scanned_; i < buffer_.size(); ++i) {
            if (buffer_.at(i) != '\n') continue;
            // A line feed alone ends a line for some readers and not for others.
            if (i == 0 || buffer_.at(i - 1) != '\r')
                return fail(400, QStringLiteral("Fin de ligne HTTP sans retour chariot"));
            // Matches CR LF CR LF: the line feed two places back had its own carriage return
            // checked when the loop passed it. end then counts the blank line too.
            if (i >= 3 && buffer_.at(i - 2) == '\n') {
                end = i + 1;
                break;
            }
        }
        if (end < 0) {
            scanned_ = buffer_.size();
            // With the default limit, 32,768 bytes without an end still wait; the extra byte
            // granted by room() makes 32,769, which is refused.
            if (buffer_.size() > limits_.maxHeadBytes)
                return fail(431, QStringLiteral("En-têtes de requête trop volumineux"));
            return Step::NeedMore;
        }
        if (end > limits_.maxHeadBytes)
            return fail(431, QStringLiteral("En-têtes de requête trop volumineux"));
        if (const Step step = parseHead(end); step != Step::Ready) return step;
        // Must follow parseHead(), which works on views into buffer_ and copies what it keeps.
        buffer_.remove(0, end);
        scanned_ = 0;
        // Set before acceptHead(), so that headComplete() and head() still describe a request
        // whose body is refused; a failure in parseHead() leaves headComplete() false.
        haveHead_ = true;
        if (const Step step = acceptHead(); step == Step::Failed) return step;
    }
    if (buffer_.size() < current_.head.contentLength) {
        // Returned once per request, and only while body bytes are missing: a client that sent the
        // whole body without waiting gets Ready directly.
        if (current_.head.expectsContinue && !continueSent_) {
            continueSent_ = true;
            return Step::Continue;
        }
        return Step::NeedMore;
    }
    current_.body = buffer_.left(current_.head.contentLength);
    buffer_.remove(0, current_.head.contentLength);
    return Step::Ready;
}

RequestParser::Step RequestParser::parseHead(qsizetype end)
{
    const QByteArrayView text(buffer_.constData(), end);
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype nl = text.indexOf('\n', start);
        if (nl < 0) nl = text.size();
        QByteArrayView line = text.sliced(start, nl - start);
        line.chop(1); // the carriage return, checked while looking for the end
        if (line.isEmpty()) break;
        lines << line;
        start = nl + 1;
    }
    if (lines.isEmpty()) return fail(400, QStringLiteral("Requête HTTP mal formée"));

    RequestHead head;
    const QList<QByteArray> parts = lines.first().toByteArray().split(' ');
    if (parts.size() != 3 || !isToken(parts.at(0)) || !isTarget(parts.at(1)))
        return fail(400, QStringLiteral("Ligne de requête HTTP mal formée"));
    if (parts.at(2) == "HTTP/1.1")
        head.minorVersion = 1;
    else if (parts.at(2) == "HTTP/1.0")
        head.minorVersion = 0;
    else if (parts.at(2).startsWith("HTTP/"))
        return fail(505, QStringLiteral("Version HTTP non prise en charge"));
    else
        return fail(400, QStringLiteral("Ligne de requête HTTP mal formée"));
    head.method = parts.at(0);
    head.target = parts.at(1);

    if (lines.size() - 1 > limits_.maxHeaders)
        return fail(431, QStringLiteral("En-têtes de requête trop nombreux"));
    bool haveLength = false;
    int hosts = 0;
    QByteArray connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A space before the colon, or a folded line starting with a space, fails isToken().
        if (colon <= 0 || !isToken(line.first(colon)))
            return fail(400, QStringLiteral("En-tête HTTP mal formé"));
        // The cast keeps bytes above 0x7f, such as UTF-8 text, from being negative and refused
        // where char is signed. A stray carriage return inside the line is caught here.
        for (const char c : line)
            if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
                return fail(400, QStringLiteral("En-tête HTTP mal formé"));
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
        if (name == "content-length") {
            // Eighteen digits stay below the 64-bit maximum of about 9.2 × 10^18, so toLongLong()
            // cannot overflow. Signs and lists such as "5, 5" fail the digit test.
            bool ok = value.size() <= 18 && !value.isEmpty();
            for (const char c : value)
                ok = ok && c >= '0' && c <= '9';
            if (!ok) return fail(400, QStringLiteral("En-tête Content-Length invalide"));
            const qint64 length = value.toLongLong();
            // Repeats pass when numerically equal: "5" and "05" do, "5" and "6" do not.
            if (haveLength && length != head.contentLength)
                return fail(400, QStringLiteral("En-tête Content-Length invalide"));
            haveLength = true;
            head.contentLength = length;
        } else if (name == "transfer-encoding") {
            return fail(411, QStringLiteral("Corps de requête sans longueur : Content-Length requis"));
        } else if (name == "host") {
            ++hosts;
        } else if (name == "connection") {
            // Repeated Connection headers become one list; the leading comma only adds an empty
            // element, which matches neither token sought below.
            connection += ',' + value;
        } else if (name == "expect") {
            if (value.compare("100-continue", Qt::CaseInsensitive) != 0)
                return fail(417, QStringLiteral("En-tête Expect non pris en charge"));
            head.expectsContinue = head.minorVersion == 1;
        }
        head.headers.append({name, value});
    }
    // HTTP/1.0 predates Host; a later request without one, or with two, has no single
    // authority that every reader on the way would agree on.
    if (hosts > 1 || (hosts == 0 && head.minorVersion == 1))
        return fail(400, QStringLiteral("En-tête Host manquant ou répété"));
    head.keepAlive =
        head.minorVersion == 1 ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");
    current_.head = std::move(head);
    return Step::Ready;
}

// NeedMore here means that the head is accepted: next() stops on Failed alone and goes on to the
// body.
RequestParser::Step RequestParser::acceptHead()
{
    // Without a body there is nothing to allow: most requests, and the route need not be
    // looked up for them.
    if (current_.head.contentLength == 0 && bodyLimit_) return Step::NeedMore;
    // Without a callback the default allowance is 0 bytes, so a request announcing a body gets
    // 413.
    const BodyAllowance allowance = bodyLimit_ ? bodyLimit_(current_.head) : BodyAllowance();
    if (current_.head.contentLength > allowance.limit)
        return fail(allowance.beyond.status, allowance.beyond.message);
    return Step::NeedMore;
}

} // namespace kelumo::server

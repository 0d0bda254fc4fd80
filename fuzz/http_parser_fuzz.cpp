// Feeds arbitrary bytes to the server's HTTP request parser three ways: as much at a
// time as it takes, one byte at a time, and in chunks whose sizes come from the first
// bytes of the input. How the bytes were cut must not change what comes out: the same
// requests (head and body) in the same order, then the same failure if any. Along the
// way the parser must never hold more than its request and one head after it, never
// keep a body over its limit, and never stop taking bytes while it waits for more.
// "100 Continue" depends on whether the body had arrived yet and is left out.
#include "core/http_parser.h"

#include <QByteArrayView>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kelumo::server;

namespace {

constexpr qsizetype kMaxHead = 512;

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The limit depends on the head alone, as the server's does on the route.
RequestParser::BodyAllowance allowance(const RequestHead &head)
{
    if (head.method == "PUT") return {20, {401, QStringLiteral("refusé")}};
    return head.method == "POST" ? 300 : 0;
}

QString describe(const ParsedRequest &req)
{
    QString out =
        QString::fromLatin1(req.head.method + ' ' + req.head.target) + QStringLiteral(" 1.%1 keep=%2 len=%3")
                                                                           .arg(req.head.minorVersion)
                                                                           .arg(req.head.keepAlive)
                                                                           .arg(req.head.contentLength);
    for (const auto &[name, value] : req.head.headers)
        out += u'|' + QString::fromLatin1(name + ':' + value);
    return out + u'#' + QString::fromLatin1(req.body.toHex());
}

// chunk(i) gives the size of the next piece to offer; 0 offers all that is left.
template <typename Chunk> QStringList run(QByteArrayView input, Chunk chunk)
{
    RequestParser parser({.maxHeadBytes = kMaxHead, .maxHeaders = 8}, allowance);
    QStringList out;
    qsizetype at = 0;
    for (int piece = 0; at < input.size(); ++piece) {
        const qsizetype size = chunk(piece) == 0 ? input.size() - at : qMin(chunk(piece), input.size() - at);
        QByteArrayView offered = input.sliced(at, size);
        while (!offered.isEmpty()) {
            const qsizetype taken = parser.feed(offered);
            if (taken < 0 || taken > offered.size()) fault("feed took more than it was given");
            offered = offered.sliced(taken);
            at += taken;
            if (parser.buffered() > kMaxHead + 1 + 300) fault("parser holds more than its bound");
            RequestParser::Step step;
            while ((step = parser.next()) == RequestParser::Step::Ready ||
                   step == RequestParser::Step::Continue) {
                if (step == RequestParser::Step::Continue) continue;
                const ParsedRequest req = parser.take();
                if (req.body.size() != req.head.contentLength) fault("body of the wrong length");
                if (req.head.contentLength > allowance(req.head).limit) fault("body over its limit");
                out << describe(req);
            }
            if (step == RequestParser::Step::Failed) {
                if (parser.failure().status < 400 || parser.failure().message.isEmpty())
                    fault("failure without a status or a message");
                if (parser.next() != RequestParser::Step::Failed) fault("went on after a failure");
                out << QStringLiteral("fail %1").arg(parser.failure().status);
                return out;
            }
            if (taken == 0 && !offered.isEmpty()) fault("waits for bytes it does not take");
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the chunk sizes; the rest is the stream.
    const std::uint8_t seedA = data[0], seedB = data[1];
    const QByteArrayView input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QStringList whole = run(input, [](int) { return qsizetype(0); });
    const QStringList bytewise = run(input, [](int) { return qsizetype(1); });
    const QStringList chunked =
        run(input, [&](int piece) { return qsizetype(1 + (seedA + piece * (seedB | 1)) % 97); });
    if (whole != bytewise || whole != chunked) {
        std::fprintf(stderr, "whole:\n%s\nbyte by byte:\n%s\nchunked:\n%s\n", qPrintable(whole.join(u'\n')),
                     qPrintable(bytewise.join(u'\n')), qPrintable(chunked.join(u'\n')));
        fault("the cut changed what the parser read");
    }
    return 0;
}

#pragma once

// A bare TCP client for the tests that need to see the HTTP exchange itself: answers
// sent before the body, pipelined requests, connections closed by the server.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTest>

namespace kelumo::server::test {

struct RawAnswer
{
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const
    {
        for (const auto &[name, value] : headers)
            if (name == lowerName) return value;
        return {};
    }
};

class RawHttpClient
{
public:
    // `from`: the local address to connect from (any of 127.0.0.0/8 on Linux), so that
    // the server sees several clients.
    explicit RawHttpClient(quint16 port, const QHostAddress &from = {})
    {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        if (!from.isNull()) socket_.bind(from);
        socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }

    bool connected()
    {
        return socket_.state() == QAbstractSocket::ConnectedState || socket_.waitForConnected(5000);
    }
    void send(const QByteArray &bytes)
    {
        socket_.write(bytes);
        socket_.flush();
    }
    bool closedByServer() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    const QByteArray &received() const { return received_; }

    // The complete answers received so far. `headOnly` lists the answers (by position)
    // that belong to HEAD requests and so carry no body.
    QList<RawAnswer> answers(const QList<int> &headOnly = {}) const
    {
        QList<RawAnswer> out;
        qsizetype at = 0;
        while (true) {
            const qsizetype end = received_.indexOf("\r\n\r\n", at);
            if (end < 0) break;
            const QList<QByteArray> lines = received_.mid(at, end - at).split('\n');
            RawAnswer answer;
            answer.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                answer.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
            }
            qsizetype next = end + 4;
            if (answer.status >= 200 && !headOnly.contains(out.size())) {
                const qsizetype length = answer.header("content-length").toLongLong();
                if (received_.size() < next + length) break;
                answer.body = received_.mid(next, length);
                next += length;
            }
            out << answer;
            at = next;
        }
        return out;
    }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

} // namespace kelumo::server::test

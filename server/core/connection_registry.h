#pragma once

#include <QHash>
#include <QHostAddress>

namespace kelumo::server {

class HttpConnection;

// The open client connections, counted in all and per remote address, so that one
// client, or a crowd of them, cannot take every descriptor the process has.
class ConnectionRegistry
{
public:
    ConnectionRegistry(int maxTotal, int maxPerAddress);

    // Counts the connection unless a cap is reached; false then, and it is not counted.
    bool admit(const HttpConnection *connection, const QHostAddress &from);
    void release(const HttpConnection *connection);

    int total() const { return int(open_.size()); }
    int from(const QHostAddress &address) const;
    // Bytes received and not yet handled, over all connections.
    qint64 heldInput() const;

private:
    int maxTotal_;
    int maxPerAddress_;
    QHash<const HttpConnection *, QString> open_;
    QHash<QString, int> perAddress_;
};

} // namespace kelumo::server

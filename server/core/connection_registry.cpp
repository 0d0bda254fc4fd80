/*
 * Keeps two tables in step: each admitted connection with its address key, and the number of
 * connections per key. admit() fills both and release() undoes exactly that, using the stored key.
 * The registry doesn't own the connections, yet heldInput() calls into them, so each must be
 * released before it is destroyed.
 */
#include "core/connection_registry.h"

#include "core/http_connection.h"

namespace kelumo::server {

namespace {

QString keyOf(const QHostAddress &address)
{
    // An IPv4 client seen through an IPv6 socket is the same client.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

ConnectionRegistry::ConnectionRegistry(int maxTotal, int maxPerAddress)
    : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress)
{}

bool ConnectionRegistry::admit(const HttpConnection *connection, const QHostAddress &from)
{
    const QString key = keyOf(from);
    // value() gives 0 for an unknown address without inserting an entry, so refusals leave no
    // trace.
    if (open_.size() >= maxTotal_ || perAddress_.value(key) >= maxPerAddress_) return false;
    open_.insert(connection, key);
    ++perAddress_[key];
    return true;
}

void ConnectionRegistry::release(const HttpConnection *connection)
{
    const auto it = open_.constFind(connection);
    // Makes releasing a refused or already released connection harmless.
    if (it == open_.cend()) return;
    const QString key = it.value();
    open_.erase(it);
    // Dropping the entry at zero keeps the table from growing with every address ever seen.
    if (--perAddress_[key] <= 0) perAddress_.remove(key);
}

int ConnectionRegistry::from(const QHostAddress &address) const
{
    return perAddress_.value(keyOf(address));
}

qint64 ConnectionRegistry::heldInput() const
{
    qint64 total = 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        total += it.key()->heldInput();
    return total;
}

} // namespace kelumo::server

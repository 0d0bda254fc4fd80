#pragma once

#include <QHostAddress>

namespace kelumo::server {

// A listening TCP socket bound with SO_REUSEPORT, so that several server processes can
// listen on the same address and port; the system spreads the connections among them.
// Returns the descriptor, or -1 (with a warning) when it cannot be opened.
qintptr openReusePortListener(const QHostAddress &address, quint16 port);

} // namespace kelumo::server

/*
 * Opens a listening socket in a fixed order: create, set options, bind, listen. Failures after
 * creation close the descriptor before returning -1; on success the caller receives it open and
 * has to close it.
 */
#include "core/listen_socket.h"

#include <QLoggingCategory>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kelumo::server {

Q_LOGGING_CATEGORY(lcListen, "kelumo.server.listen")

qintptr openReusePortListener(const QHostAddress &address, quint16 port)
{
#if defined(Q_OS_UNIX) && defined(SO_REUSEPORT)
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        qCWarning(lcListen) << "socket :" << std::strerror(errno);
        return -1;
    }
    // SO_REUSEADDR allows binding again while connections of an earlier process linger in
    // TIME_WAIT. Both options must be set before bind() to have effect.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        qCWarning(lcListen) << "SO_REUSEPORT :" << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    int bound = -1;
    if (v6) {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(port);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        // Qt gives the IPv6 address in network byte order, so it is copied as it is; the IPv4
        // address comes in host order and needs htonl().
        std::memcpy(&sa.sin6_addr, &ip, sizeof sa.sin6_addr);
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        // QHostAddress::Any does not report the IPv6 protocol, so it ends up here and listens on
        // all IPv4 addresses.
        sa.sin_addr.s_addr =
            htonl(address.isNull() || address == QHostAddress::Any ? INADDR_ANY : address.toIPv4Address());
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    }
    // listen() runs only if bind() succeeded. errno is logged before close(), which could
    // overwrite it.
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
        qCWarning(lcListen) << "écoute impossible :" << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(address);
    Q_UNUSED(port);
    qCWarning(lcListen) << "SO_REUSEPORT n'est pas disponible sur ce système";
    return -1;
#endif
}

} // namespace kelumo::server

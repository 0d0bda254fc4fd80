#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelumo::server {

struct ServerConfig
{
    quint16 port = 3000;
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    QString database; // SQLite file path or postgresql:// address
    QString dataDir;  // key file, demo password, default SQLite file
    QString secret;   // signing key given by the operator (KELUMO_SERVER_SECRET)
    QString keyFile;  // default: <dataDir>/token-signing.key
    qint64 tokenLifetimeSeconds = 12 * 3600;
    bool seedDemo = false;
    QString createSuperAdmin; // e-mail of a super-administrator to create, then exit
    qsizetype maxJsonBody = 1024 * 1024;
    int idleTimeoutMs = 60 * 1000;   // a connection with no request in progress, or a stalled body
    int headerTimeoutMs = 20 * 1000; // from the first byte of a request to the end of its headers
    int bodyTimeoutMs = 120 * 1000;  // from the end of the headers to the end of the body
    int sendTimeoutMs = 60 * 1000;   // answers waiting with none of them taken by the client
    // Open connections beyond which a new one is answered 503 and closed: in all (below
    // the process's descriptor limit, the database needs some), and per remote address.
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
    // Failed logins allowed per account and per remote address within the window.
    int loginFailuresPerAccount = 10;
    int loginFailuresPerAddress = 50;
    qint64 loginWindowSeconds = 15 * 60;
    bool reusePort = false; // share the listening address with other server processes

    QString effectiveKeyFile() const;
};

// Parses the command line (and the KELUMO_SERVER_SECRET variable). On --help or
// --version prints and returns nullopt with exitCode 0; on an error prints it and
// returns nullopt with exitCode 2.
std::optional<ServerConfig> parseCommandLine(const QStringList &arguments, int &exitCode);

} // namespace kelumo::server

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

    QString effectiveKeyFile() const;
};

// Parses the command line (and the KELUMO_SERVER_SECRET variable). On --help or
// --version prints and returns nullopt with exitCode 0; on an error prints it and
// returns nullopt with exitCode 2.
std::optional<ServerConfig> parseCommandLine(const QStringList &arguments, int &exitCode);

} // namespace kelumo::server

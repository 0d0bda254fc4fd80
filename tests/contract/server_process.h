#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

// The text of a file, empty when it cannot be read.
QString readText(const QString &path);

// One kelumo-server process with its own data directory (SQLite database, demo
// data, demo password) and a signing secret of its own, stopped with the object.
// The executable is KELUMO_SERVER_BINARY of the environment, or the one the
// build names.
class ServerProcess
{
public:
    ~ServerProcess() { stop(); }

    // Starts the server with demo data and waits until it listens. Gives what
    // went wrong, or an empty text.
    QString start();
    // Points the client's services at this server, with time limits that leave room
    // for a loaded machine (a sign-in hashes a password).
    void pointClientHere(std::chrono::seconds requestTimeout = std::chrono::seconds(15)) const;
    void stop();

    bool running() const { return proc_.state() == QProcess::Running; }
    QString stdoutText() const { return readText(outPath()); }
    QString stderrText() const { return readText(errPath()); }

    QString dataDir, baseUrl, database, password;

private:
    QString outPath() const { return dir_.filePath(QStringLiteral("server.out")); }
    QString errPath() const { return dir_.filePath(QStringLiteral("server.err")); }

    QTemporaryDir dir_;
    QProcess proc_;
};

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One kelumo-server process at a time on a fixed database and data directory:
// started, killed without warning, started again.
class ServerProcess
{
public:
    // The server's log goes to errorFile, every run appended.
    ServerProcess(QString program, QStringList arguments, const QString &errorFile);
    ~ServerProcess();

    // Starts the server and waits until it listens; the base address, empty on failure
    // (the reason is in lastError()).
    QString start();
    // SIGKILL, then waits for the process to be gone.
    void kill();
    // SIGTERM, then SIGKILL after a while.
    void stop();
    bool running() const;
    QString lastError() const { return error_; }

private:
    QString program_;
    QStringList arguments_;
    QProcess process_;
    QString error_;
};

/*
 * Drives one server child process through QProcess. start() launches it and reads its standard
 * output until an HTTP address appears, which it returns; kill() and stop() wait for the process
 * to end, so start() can then be called again on the same object. Standard error goes straight to
 * the log file.
 */
#include "server_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>

ServerProcess::ServerProcess(QString program, QStringList arguments, const QString &errorFile)
    : program_(std::move(program)), arguments_(std::move(arguments))
{
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(errorFile, QIODevice::Append);
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::running() const
{
    return process_.state() != QProcess::NotRunning;
}

QString ServerProcess::start()
{
    error_.clear();
    process_.start(program_, arguments_);
    if (!process_.waitForStarted(10000)) {
        error_ = process_.errorString();
        return {};
    }
    static const QRegularExpression listening(QStringLiteral("(http://[0-9.]+:[0-9]+)"));
    QByteArray out;
    // One deadline covers the whole loop, so other output printed before the address doesn't
    // extend the 60 seconds.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (!process_.waitForReadyRead(int(deadline.remainingTime()))) break;
        out += process_.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) return match.captured(1);
    }
    error_ = QStringLiteral("le serveur n'écoute pas (voir son journal) : ") + QString::fromUtf8(out);
    // A server that started but never listened must not stay on the database.
    kill();
    return {};
}

void ServerProcess::kill()
{
    if (!running()) return;
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
}

void ServerProcess::stop()
{
    if (!running()) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) kill();
}

/*
 * Runs the real server as a child process and makes it ready for a test. start() launches it on a
 * temporary directory, asks for port 0 and polls the output file until the server prints its
 * address; baseUrl, database and password are filled from that text. pointClientHere() hands
 * baseUrl to the client, so it belongs after a start() that gave an empty text.
 */
#include "server_process.h"

#include "services/build_config.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#ifndef KELUMO_SERVER_BINARY
#define KELUMO_SERVER_BINARY ""
#endif

using namespace std::chrono_literals;

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString ServerProcess::start()
{
    const QString binary = qEnvironmentVariable("KELUMO_SERVER_BINARY", QStringLiteral(KELUMO_SERVER_BINARY));
    if (binary.isEmpty() || !QFileInfo(binary).isExecutable())
        return QStringLiteral("kelumo-server introuvable : « %1 »").arg(binary);
    if (!dir_.isValid()) return QStringLiteral("dossier temporaire impossible : ") + dir_.errorString();
    dataDir = dir_.path();

    // A signing secret of our own: the server must not fall back on a key of the machine.
    QByteArray secret(48, Qt::Uninitialized);
    // 48 hexadecimal digits at 4 random bits each make 192 bits, and being plain ASCII they pass
    // through fromLatin1 unchanged.
    for (char &c : secret)
        c = "0123456789abcdef"[QRandomGenerator::global()->bounded(16)];
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELUMO_SERVER_SECRET"), QString::fromLatin1(secret));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    proc_.setProcessEnvironment(env);
    // Files rather than pipes: nobody has to drain them while the test runs.
    proc_.setStandardOutputFile(outPath());
    proc_.setStandardErrorFile(errPath());
    proc_.start(binary, {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--seed-demo")});
    if (!proc_.waitForStarted(10000))
        return QStringLiteral("démarrage de %1 impossible : %2").arg(binary, proc_.errorString());

    static const QRegularExpression listening(
        QStringLiteral("à l'écoute sur (http://[0-9.]+:[0-9]+) \\((.*)\\)"));
    static const QRegularExpression demoPassword(QStringLiteral("Mot de passe de démonstration .*: (\\S+)"));
    QDeadlineTimer deadline(60s);
    while (true) {
        // The whole file is read again on each turn, so a line caught half written does not match
        // yet and is found later.
        const QString out = stdoutText();
        if (const auto m = listening.match(out); m.hasMatch()) {
            baseUrl = m.captured(1);
            database = m.captured(2);
            // The password is looked for once, in the same text as the address, so the server has
            // to print it before that line.
            if (const auto p = demoPassword.match(out); p.hasMatch()) password = p.captured(1);
            break;
        }
        if (proc_.state() == QProcess::NotRunning)
            return QStringLiteral("le serveur s'est arrêté (code %1) :\n%2%3")
                .arg(proc_.exitCode())
                .arg(out, stderrText());
        if (deadline.hasExpired())
            return QStringLiteral("le serveur n'écoute toujours pas après 60 s :\n%1%2")
                .arg(out, stderrText());
        // Waiting through the event loop lets proc_ notice that its process has ended, which the
        // NotRunning check above relies on.
        QTest::qWait(20);
    }
    if (password.isEmpty()) return QStringLiteral("pas de mot de passe de démonstration :\n") + stdoutText();
    return {};
}

void ServerProcess::stop()
{
    // Makes a second call harmless: a test's cleanup calls stop(), and the destructor calls it
    // again.
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
}

void ServerProcess::pointClientHere(std::chrono::seconds requestTimeout) const
{
    buildconfig::overrideApiBaseUrls({baseUrl});
    buildconfig::overrideRequestTimeout(requestTimeout);
    buildconfig::overrideLoginTimeout(std::chrono::seconds(30));
}

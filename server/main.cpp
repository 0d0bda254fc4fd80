/*
 * Starts the server process: reads the options, opens the database through the server, runs the
 * one-off tasks asked for, then listens and enters the event loop. Creating a super-administrator
 * ends the process, while adding demo data goes on to serve. Both tasks need start() to have run,
 * since they use the database it opens. Failures caught here go to stderr and give exit code 1.
 */
#include "core/server.h"
#include "routes/routes.h"
#include "seed/demo_seed.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace kelumo::server;

int main(int argc, char *argv[])
{
    // Qt's own event loop rather than GLib's: the server arms and disarms a socket
    // notifier for nearly every answer, which GLib's loop pays with a wake-up write each
    // time, and polls nothing but its own sockets and timers.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    // The variable above must be set before this line, because the constructor creates the event
    // loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelumo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelumo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELUMO_SERVER_VERSION));

    int exitCode = 0;
    const auto config = parseCommandLine(QCoreApplication::arguments(), exitCode);
    // No configuration means there is nothing to run; the parser has chosen the exit code.
    if (!config) return exitCode;

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Declared after the application object, so it is destroyed before it, while Qt is still up.
    Server server(*config, registerAllRoutes);
    try {
        server.start();
    } catch (const std::exception &e) {
        err << "kelumo-server : démarrage impossible : " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }

    if (!config->createSuperAdmin.isEmpty()) {
        try {
            const QString password = createSuperAdmin(server.db(), config->createSuperAdmin);
            out << "Super-administrateur " << config->createSuperAdmin.trimmed().toLower() << " créé.\n"
                << "Mot de passe (affiché une seule fois) : " << password << "\n";
            // Returning destroys the stream, which flushes the password to stdout.
            return 0;
        } catch (const std::exception &e) {
            err << "kelumo-server : " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
    }

    if (config->seedDemo) {
        try {
            const SeedResult result = seedDemo(server.db(), config->dataDir);
            if (!result.seeded) {
                out << "La base contient déjà des données : aucune donnée de démonstration ajoutée.\n";
            } else {
                out << "Données de démonstration ajoutées. Comptes : "
                    << result.accounts.join(QStringLiteral(", ")) << "\n"
                    << "Mot de passe de démonstration (affiché une seule fois, gardé dans "
                    << result.passwordFile << ") : " << result.password << "\n";
            }
            // Flushed now because exec() below does not return while the server runs, and the
            // password would wait in the buffer.
            out.flush();
        } catch (const std::exception &e) {
            err << "kelumo-server : échec des données de démonstration : " << QString::fromUtf8(e.what())
                << "\n";
            return 1;
        }
    }

    const quint16 port = server.listen();
    if (port == 0) {
        err << "kelumo-server : impossible d'écouter sur " << config->bind.toString() << ":" << config->port
            << "\n";
        return 1;
    }
    // Prints the port returned by listen(), not the configured one: with port 0 the system picks a
    // free one.
    out << "kelumo-server à l'écoute sur http://" << config->bind.toString() << ":" << port << " ("
        << server.db().spec().describe() << ")\n";
    out.flush();
    return QCoreApplication::exec();
}

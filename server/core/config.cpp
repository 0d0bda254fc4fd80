/*
 * Turns the server's command line and one environment variable into a filled ServerConfig. Parsing
 * runs in stages: the options are declared with their default texts, the syntax is checked, help
 * and version are answered, numbers and the listening address are validated, then the paths and
 * flags are copied. A refused value ends the run with a message on stderr and exit code 2, so a
 * returned config has passed every check made here. Paths and the database text are not examined
 * at this stage; opening them is left to their users.
 */
#include "core/config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

namespace kelumo::server {

QString ServerConfig::effectiveKeyFile() const
{
    // Worked out at each call rather than stored, so it follows the current dataDir. An empty
    // keyFile means the option was not given.
    return keyFile.isEmpty() ? QDir(dataDir).filePath(QStringLiteral("token-signing.key")) : keyFile;
}

std::optional<ServerConfig> parseCommandLine(const QStringList &arguments, int &exitCode)
{
    // The options are named objects because their values are looked up through them further down.
    // The default texts given here, not the initialisers of ServerConfig, are what a parsed
    // configuration receives, so a default changed in one place must be changed in the other and
    // in the help text.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serveur REST de référence de Kelumo.\n\n"
        "Base de données (--db) :\n"
        "  - un chemin de fichier SQLite (par défaut : kelumo.sqlite dans le dossier de données) ;\n"
        "  - ou une adresse PostgreSQL : postgresql://utilisateur:motdepasse@hôte:port/base\n"
        "    (le préfixe postgres:// est aussi accepté ; ?schema=nom pour travailler dans un schéma).\n"
        "    Plusieurs processus du serveur peuvent partager la même base PostgreSQL.\n\n"
        "Clé de signature des jetons : la variable d'environnement KELUMO_SERVER_SECRET (32 caractères\n"
        "au moins) si elle est définie, sinon le fichier --key-file, créé au premier démarrage avec des\n"
        "droits réservés au propriétaire (0600)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port d'écoute (3000 par défaut, 0 : libre)."),
                                  QStringLiteral("port"), QStringLiteral("3000"));
    const QCommandLineOption bind(QStringLiteral("bind"),
                                  QStringLiteral("Adresse d'écoute (127.0.0.1 par défaut)."),
                                  QStringLiteral("adresse"), QStringLiteral("127.0.0.1"));
    // No default text here, nor for the data folder, the key file or the super-administrator:
    // value() is then empty when the option is absent, and the fallback is chosen at the end of
    // the function.
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Fichier SQLite ou adresse PostgreSQL."),
                                QStringLiteral("base"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Dossier de données (clé, mot de passe de démonstration, base SQLite)."),
        QStringLiteral("dossier"));
    const QCommandLineOption keyFile(QStringLiteral("key-file"),
                                     QStringLiteral("Fichier de la clé de signature des jetons."),
                                     QStringLiteral("fichier"));
    const QCommandLineOption lifetime(
        QStringLiteral("token-lifetime"),
        QStringLiteral("Durée de validité des jetons en minutes (720 par défaut)."),
        QStringLiteral("minutes"), QStringLiteral("720"));
    const QCommandLineOption seed(
        QStringLiteral("seed-demo"),
        QStringLiteral("Remplit une base vide avec des données de démonstration. Le mot de passe "
                       "de démonstration est tiré au hasard, affiché une fois et gardé dans "
                       "demo-password.txt (0600) du dossier de données."));
    const QCommandLineOption superAdmin(
        QStringLiteral("create-superadmin"),
        QStringLiteral("Crée un super-administrateur avec un mot de passe aléatoire "
                       "affiché une fois, puis s'arrête."),
        QStringLiteral("email"));
    const QCommandLineOption reusePort(
        QStringLiteral("reuse-port"),
        QStringLiteral("Partage l'adresse d'écoute (SO_REUSEPORT) avec d'autres processus du serveur "
                       "lancés de la même façon sur la même base PostgreSQL : le système répartit les "
                       "connexions entre eux."));
    const QCommandLineOption accountFailures(
        QStringLiteral("login-failures-account"),
        QStringLiteral("Échecs de connexion tolérés par compte dans la fenêtre (10 par défaut)."),
        QStringLiteral("nombre"), QStringLiteral("10"));
    const QCommandLineOption addressFailures(
        QStringLiteral("login-failures-address"),
        QStringLiteral("Échecs de connexion tolérés par adresse IP dans la fenêtre (50 par défaut)."),
        QStringLiteral("nombre"), QStringLiteral("50"));
    const QCommandLineOption loginWindow(
        QStringLiteral("login-window"),
        QStringLiteral("Fenêtre de comptage des échecs de connexion, en minutes (15 par défaut)."),
        QStringLiteral("minutes"), QStringLiteral("15"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connexions ouvertes au plus ; au-delà, une nouvelle connexion reçoit 503 "
                       "(512 par défaut, à garder sous la limite de descripteurs du processus)."),
        QStringLiteral("nombre"), QStringLiteral("512"));
    const QCommandLineOption maxPerAddress(
        QStringLiteral("max-connections-per-address"),
        QStringLiteral("Connexions ouvertes au plus depuis une même adresse IP (64 par défaut)."),
        QStringLiteral("nombre"), QStringLiteral("64"));
    const QCommandLineOption bodyTimeout(
        QStringLiteral("body-timeout"),
        QStringLiteral("Délai de réception d'un corps de requête entier, en secondes (120 par défaut)."),
        QStringLiteral("secondes"), QStringLiteral("120"));
    parser.addOptions({port, bind, db, dataDir, keyFile, lifetime, seed, superAdmin, reusePort,
                       accountFailures, addressFailures, loginWindow, maxConnections, maxPerAddress,
                       bodyTimeout});

    QTextStream err(stderr);
    // parse() only reports errors, where process() would print them and end the program itself;
    // this keeps the exit code in the caller's hands. An unknown option is refused here even when
    // --help is also given.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    // Answered before any value is checked, so "--help --port abc" still prints the help.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion(); // exits
    }

    ServerConfig config;
    bool ok = false;
    // toUInt() refuses text and negative numbers, but 70000 converts well; without the upper bound
    // the cast to quint16 would turn it into 4464. 0 is accepted and lets the system pick a free
    // port.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        err << "Port invalide : " << parser.value(port) << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    config.port = quint16(portValue);
    // setAddress() takes a numeric IPv4 or IPv6 address and resolves no names, so "localhost" is
    // refused.
    if (!config.bind.setAddress(parser.value(bind))) {
        err << "Adresse d'écoute invalide : " << parser.value(bind) << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    const qint64 minutes = parser.value(lifetime).toLongLong(&ok);
    // The ceiling is 90 days: 60 * 24 * 90 = 129600 minutes, the figure repeated in the message
    // below. The default of 720 minutes becomes 43200 seconds.
    if (!ok || minutes < 1 || minutes > 60 * 24 * 90) {
        err << "Durée de validité invalide (1 à 129600 minutes)\n";
        exitCode = 2;
        return std::nullopt;
    }
    config.tokenLifetimeSeconds = minutes * 60;
    // Reads a whole number from 1 to max, and prints a message and returns 0 otherwise. 0 can
    // serve as the failure mark because no accepted value equals it.
    const auto positive = [&](const QCommandLineOption &option, int max) {
        bool valid = false;
        const int value = parser.value(option).toInt(&valid);
        if (!valid || value < 1 || value > max) {
            err << "Valeur invalide pour --" << option.names().constFirst() << " (1 à " << max << ")\n";
            return 0;
        }
        return value;
    };
    // The results are tested together after the last call, so one run reports every wrong value
    // among these options instead of stopping at the first.
    config.loginFailuresPerAccount = positive(accountFailures, 1000000);
    config.loginFailuresPerAddress = positive(addressFailures, 1000000);
    // Multiplying keeps the failure mark, since 0 * 60 is still 0. The largest window, 1440
    // minutes, gives 86400 seconds.
    config.loginWindowSeconds = qint64(positive(loginWindow, 60 * 24)) * 60;
    config.maxConnections = positive(maxConnections, 1000000);
    config.maxConnectionsPerAddress = positive(maxPerAddress, 1000000);
    // The cap of 3600 seconds gives 3600000 milliseconds, well within an int.
    config.bodyTimeoutMs = positive(bodyTimeout, 3600) * 1000;
    if (config.loginFailuresPerAccount == 0 || config.loginFailuresPerAddress == 0 ||
        config.loginWindowSeconds == 0 || config.maxConnections == 0 ||
        config.maxConnectionsPerAddress == 0 || config.bodyTimeoutMs == 0) {
        exitCode = 2;
        return std::nullopt;
    }
    config.reusePort = parser.isSet(reusePort);
    // Must be settled before the database path, whose default lies inside this folder.
    config.dataDir = parser.isSet(dataDir)
                         ? parser.value(dataDir)
                         : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With "--data-dir data" and no --db, this gives data/kelumo.sqlite. A given --db is kept as
    // typed, be it a path or a PostgreSQL address.
    config.database =
        parser.isSet(db) ? parser.value(db) : QDir(config.dataDir).filePath(QStringLiteral("kelumo.sqlite"));
    // Left empty when not given; effectiveKeyFile() then supplies the path in the data folder.
    config.keyFile = parser.value(keyFile);
    config.secret = qEnvironmentVariable("KELUMO_SERVER_SECRET");
    config.seedDemo = parser.isSet(seed);
    // An empty text means that no creation was asked for.
    config.createSuperAdmin = parser.value(superAdmin);
    exitCode = 0;
    return config;
}

} // namespace kelumo::server

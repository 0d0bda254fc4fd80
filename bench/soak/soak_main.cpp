// kill -9 soak of kelumo-server. On a fresh database (SQLite, then PostgreSQL), fills a
// company with the benchmark seeder, starts the server, then runs concurrent writers —
// credit purchases, registrations, attendance validations, invoices from purchases —
// while killing the server with SIGKILL at random moments and starting it again on the
// same database. At the end it reads the database itself and checks the books: every
// acknowledged write is there, nothing is half-written, movements, registrations and
// invoices agree. Prints the counts; exits 1 on any anomaly. Run by hand, never by CI.
//
//   kelumo_soak [--backends "sqlite postgresql"] [--pg postgresql://user@host:port/db]
//               [--kills 50] [--seed N] [--writers 6] [--min-ms 150] [--max-ms 1200]
//               [--server PATH] [--seeder PATH] [--keep] [--backup]
//   kelumo_soak --check DB --societe N
//
// --backup: halfway through the kills, scripts/backup.sh copies the database while the
// writers go on; at the end the copy is restored into a fresh database and its books are
// checked too, with every write acknowledged before the backup began expected in it.
// --check: only checks the books of an existing database (a restored backup), writes nothing.
//
// PostgreSQL: --pg or KELUMO_TEST_PG (scripts/start-test-postgres.sh prints one); every
// run works in a schema of its own, dropped at the end unless --keep.
#include "books.h"
#include "core/database.h"
#include "server_process.h"
#include "writers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>
#include <random>

namespace {

// Flushed by hand before each long step, so that progress shows while the kills go on.
QTextStream out(stdout);

// Settings shared by every backend of the run. main() fills them and enforces what the code below
// relies on: at least one writer, minMs of at least 1 and maxMs above minMs.
struct Options
{
    QString server;
    QString seeder;
    QString pg;
    int kills = 50;
    quint32 seed = 0;
    int writers = 6;
    int minMs = 150;
    int maxMs = 1200;
    bool keep = false;
    bool backup = false;
};

// One request, waited for: for the setting-up only.
std::pair<int, QJsonDocument> call(QNetworkAccessManager &network, const QString &method, const QString &url,
                                   const QString &token, const QJsonObject &body = {})
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Any method other than GET is sent as a POST; a call without a body then posts an empty JSON
    // object.
    QNetworkReply *reply = method == u"GET"
                               ? network.get(request)
                               : network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // A local loop makes the call blocking. It is connected before it runs, so the end of the
    // request cannot be missed.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    // The reply is still alive here, since deleteLater() waits for an event loop. With no HTTP
    // answer the status is 0, which the callers' tests treat as a failure.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll())};
}

// Status 2 marks a run that could not be set up or was called wrongly, as opposed to 1 for
// anomalies in the books.
[[noreturn]] void die(const QString &message)
{
    QTextStream(stderr) << "kelumo_soak : " << message << "\n";
    std::exit(2);
}

// What the seeder made: the company's ids and the administrator's login. The course types and the
// tariff of the club are still missing at this point; runBackend() adds them through the server's
// API before the writers start.
struct Seeded
{
    Club club;
    QString adminEmail;
    QString password;
};

// Fills the database by running the seeder to its end, then reads the KEY=VALUE lines it printed.
// It runs before the server is started, so the server opens a database that is already filled.
Seeded seed(const Options &o, const QString &spec)
{
    QProcess p;
    p.start(o.seeder, {QStringLiteral("--db"), spec, QStringLiteral("--courses"), QStringLiteral("3000"),
                       QStringLiteral("--members"), QStringLiteral("60")});
    // waitForFinished() is false both when the seeder cannot start and when it takes more than
    // 300000 ms (5 minutes); in each case its error output goes into the message.
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        die(QStringLiteral("échec du remplissage : ") + QString::fromUtf8(p.readAllStandardError()));
    QMap<QString, QString> v;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        // Only lines with something before the '=' are kept, so blank lines and plain messages
        // from the seeder are ignored.
        if (eq > 0) v[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    Seeded s;
    s.club.societeId = v.value(QStringLiteral("SOCIETE_ID")).toLongLong();
    s.adminEmail = v.value(QStringLiteral("ADMIN_EMAIL"));
    s.password = v.value(QStringLiteral("PASSWORD"));
    const qint64 firstCours = v.value(QStringLiteral("FIRST_COURS")).toLongLong();
    const qint64 firstMember = v.value(QStringLiteral("FIRST_MEMBER")).toLongLong();
    // The seeder prints only the first id and the count, so ids are taken as consecutive: a first
    // id of 1 and a count of 3000 give courses 1 to 3000.
    for (qint64 i = 0; i < v.value(QStringLiteral("COURS_COUNT")).toLongLong(); ++i)
        s.club.courses.push_back(firstCours + i);
    for (qint64 i = 0; i < v.value(QStringLiteral("MEMBER_COUNT")).toLongLong(); ++i)
        s.club.members.push_back(firstMember + i);
    // Missing keys read as 0, so output that was cut short or changed its key names is caught here
    // and not as a run with nothing to write.
    if (s.club.societeId == 0 || s.club.courses.empty() || s.club.members.empty())
        die(QStringLiteral("sortie du remplissage incomplète"));
    return s;
}

// The outcome for one backend. The copy has its own counts and anomalies, which mean something
// only when copyChecked is set; main() treats an anomaly in either list as a failure of the
// backend.
struct Result
{
    int kills = 0;
    Tally tally;
    BookCounts books;
    QStringList anomalies;
    bool copyChecked = false; // --backup: the restored copy's books
    BookCounts copyBooks;
    QStringList copyAnomalies;
};

// Runs one script of the scripts directory and waits up to 10 minutes for it. On failure, error
// receives the script's name and its merged output; on success it is left untouched.
bool runScript(const QString &script, const QStringList &arguments, QString &error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KELUMO_SCRIPTS_DIR "/") + script, arguments);
    // The exit status is tested as well as the code, because the exit code means nothing after a
    // crash.
    const bool ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) error = script + QStringLiteral(" : ") + QString::fromUtf8(p.readAll()).trimmed();
    return ok;
}

// Where the copy of a PostgreSQL schema is restored: a database of its own on the same server.
QString copyDatabaseSpec(const QString &pg, const QString &database, const QString &schema)
{
    // Only the path and the schema change; the host, the user and the other parameters stay. A
    // path /test with the query schema=a&sslmode=require, given the database x_copie and the
    // schema x, becomes /x_copie with sslmode=require&schema=x.
    QUrl url(pg);
    url.setPath(u'/' + database);
    QUrlQuery query(url);
    // addQueryItem() appends without replacing, so an existing schema has to be removed first or
    // the address would carry two.
    query.removeAllQueryItems(QStringLiteral("schema"));
    query.addQueryItem(QStringLiteral("schema"), schema);
    url.setQuery(query);
    return url.toString();
}

// One complete soak on one backend: seed, start, log in, write while being killed, check the
// books, then restore and check the copy if asked. The order of the last steps matters: the server
// is dead before the books are read, and the schema is dropped only after both checks.
Result runBackend(const Options &o, const QString &backend)
{
    Result result;
    QTemporaryDir dir;
    // With --keep the directory survives the run, and with it the server log, the SQLite files and
    // the backup.
    dir.setAutoRemove(!o.keep);
    QString spec;
    QString schema;
    if (backend == u"sqlite") {
        spec = dir.filePath(QStringLiteral("kelumo.sqlite"));
    } else {
        if (o.pg.isEmpty()) die(QStringLiteral("PostgreSQL : --pg ou KELUMO_TEST_PG attendu"));
        // The timestamp keeps two runs with the same seed apart. The name uses only lower-case
        // letters, digits and underscores, so it can go unquoted into the SQL below. Even with a
        // 10-digit seed, a 13-digit timestamp and the _copie suffix it has 42 characters, under
        // PostgreSQL's limit of 63.
        schema = QStringLiteral("kelumo_soak_%1_%2").arg(o.seed).arg(QDateTime::currentMSecsSinceEpoch());
        // The address may already carry parameters, in which case the schema is joined with '&'
        // and not with a second '?'.
        spec = o.pg + (o.pg.contains(u'?') ? u'&' : u'?') + QStringLiteral("schema=") + schema;
    }
    // For PostgreSQL the schema is printed in place of the address, which keeps any password in
    // the address out of the output.
    out << "== " << backend << " : " << (schema.isEmpty() ? spec : schema) << "\n";
    out.flush();
    Seeded seeded = seed(o, spec);

    // Port 0 lets the system choose a free port at each start, so the address can change after
    // every kill and must be taken again from start(). The database and the data directory stay
    // the same, which is what makes each restart a recovery.
    ServerProcess server(o.server,
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
                          QStringLiteral("127.0.0.1"), QStringLiteral("--data-dir"),
                          dir.filePath(QStringLiteral("data")), QStringLiteral("--db"), spec},
                         dir.filePath(QStringLiteral("server.log")));
    QString base = server.start();
    if (base.isEmpty()) die(server.lastError());

    QNetworkAccessManager network;
    const auto [loginStatus, login] =
        call(network, QStringLiteral("POST"), base + QStringLiteral("/auth/login"), {},
             QJsonObject{{QStringLiteral("email"), seeded.adminEmail},
                         {QStringLiteral("motDePasse"), seeded.password}});
    // Obtained once and used until the end, across every restart: the run relies on a session
    // outliving the server process that opened it.
    const QString token = login.object().value(QStringLiteral("token")).toString();
    if (loginStatus != 200 || token.isEmpty()) die(QStringLiteral("connexion refusée (%1)").arg(loginStatus));
    const auto [typesStatus, types] =
        call(network, QStringLiteral("GET"),
             base + QStringLiteral("/typecours?societeId=%1").arg(seeded.club.societeId), token);
    // A refused request gives no array, so the list stays empty and the test below stops the run
    // with the status.
    for (const QJsonValue &t : types.array())
        seeded.club.courseTypes.push_back(t[QStringLiteral("id")].toInteger());
    if (seeded.club.courseTypes.empty()) die(QStringLiteral("aucun type de cours (%1)").arg(typesStatus));
    // Filled in before the request, whose body reads them back, so the writers and the server
    // agree on the price and the credits.
    seeded.club.tarifCredits = 10;
    seeded.club.tarifPrice = 89.9;
    const auto [tarifStatus, tarif] =
        call(network, QStringLiteral("POST"), base + QStringLiteral("/tarifs"), token,
             QJsonObject{{QStringLiteral("societeId"), seeded.club.societeId},
                         {QStringLiteral("typeCoursId"), seeded.club.courseTypes.front()},
                         {QStringLiteral("nom"), QStringLiteral("Carte de 10 cours")},
                         {QStringLiteral("prix"), seeded.club.tarifPrice},
                         {QStringLiteral("nombreCours"), seeded.club.tarifCredits}});
    seeded.club.tarifId = tarif.object().value(QStringLiteral("id")).toInteger();
    if (tarifStatus != 201 || seeded.club.tarifId <= 0)
        die(QStringLiteral("tarif refusé (%1)").arg(tarifStatus));

    // The delays between kills are drawn from this generator, so the seed governs them as well as
    // the writers it is handed to.
    std::mt19937 random(o.seed);
    Writers writers(seeded.club, token, random, o.writers);
    QEventLoop loop;
    // --backup: the copy is taken while the writers run; what was acknowledged before it
    // began must be in it.
    QProcess backup;
    backup.setProcessChannelMode(QProcess::MergedChannels);
    // A copy of the ledger at the moment the backup starts; the writers' own ledger keeps growing
    // after that.
    Ledger ledgerAtBackup;
    const QString backupFile = dir.filePath(QStringLiteral("kelumo.backup"));
    QTimer killer;
    killer.setSingleShot(true);
    // Draws the wait before the next kill, from minMs up to but not including maxMs. With 150 and
    // 1200 the remainder is taken by 1050: a draw of 2500 leaves 400, so the kill comes after 550
    // ms. The max(1, ...) rules out a remainder by zero.
    const auto armKiller = [&] {
        killer.start(o.minMs + int(random() % quint32(std::max(1, o.maxMs - o.minMs))));
    };
    // One full cycle: the writers are told, the server is killed and started again, and the
    // writers resume on the new address. The timer is single-shot and is armed again only at the
    // end of the cycle, so a kill never falls on a server that is still being started.
    QObject::connect(&killer, &QTimer::timeout, [&] {
        writers.serverDown();
        server.kill();
        ++result.kills;
        if (result.kills % 10 == 0) {
            out << "  " << result.kills << " arrêts, " << writers.tally().acknowledged
                << " écritures confirmées\n";
            out.flush();
        }
        // The new process has picked its own port, so the old address must not be used again.
        base = server.start();
        // A server that no longer starts after a kill is a finding and not a set-up error: it is
        // recorded and the loop ends, and the books are still checked afterwards.
        if (base.isEmpty()) {
            result.anomalies << QStringLiteral("redémarrage impossible après l'arrêt %1 : %2")
                                    .arg(result.kills)
                                    .arg(server.lastError());
            loop.quit();
            return;
        }
        writers.serverUp(base);
        // The equality makes the backup start once. With 50 kills it follows the 25th; with a
        // single kill, 1 / 2 gives 0 and max() brings it back to the first.
        if (o.backup && result.kills == std::max(1, o.kills / 2)) {
            // Must be taken before the script starts. Taken later, it could hold writes
            // acknowledged after the backup had read the database, and the copy would be blamed
            // for not having them.
            ledgerAtBackup = writers.ledger();
            backup.start(QStringLiteral(KELUMO_SCRIPTS_DIR "/backup.sh"), {spec, backupFile});
            out << "  sauvegarde lancée (" << ledgerAtBackup.purchases.size() << " achats confirmés avant)\n";
            out.flush();
        }
        // After the last kill the timer is not armed again; the server gets one more second of
        // writes, and the loop ends when stop() calls back.
        if (result.kills < o.kills) {
            armKiller();
        } else {
            // A last stretch on a healthy server, then the writers finish what is out.
            QTimer::singleShot(1000, &loop, [&] { writers.stop([&] { loop.quit(); }); });
        }
    });
    // Both calls are needed before exec(): the first gives the writers an address, and the second
    // starts the chain of kills whose last link ends the loop.
    writers.serverUp(base);
    armKiller();
    loop.exec();

    // The member count the server reports is worked out from the memberships.
    if (server.running()) {
        const auto [status, societe] =
            call(network, QStringLiteral("GET"),
                 base + QStringLiteral("/societes/%1").arg(seeded.club.societeId), token);
        // The default of -1 tells a missing field from a real count of 0. The writers work with
        // the seeded members, so the count expected is still the number seeded.
        const qint64 reported = societe.object().value(QStringLiteral("nbreclientactuel")).toInteger(-1);
        if (status != 200 || reported != qint64(seeded.club.members.size()))
            result.anomalies << QStringLiteral("société : %1 membres annoncés (statut %2) pour %3")
                                    .arg(reported)
                                    .arg(status)
                                    .arg(seeded.club.members.size());
    }
    // The end comes without warning too.
    server.kill();

    result.tally = writers.tally();
    result.anomalies += writers.anomalies();
    // Reads the database directly now that no server is left to change it. It is compared with the
    // final ledger, and its findings are added to those the writers made while running.
    result.books = checkBooks(spec, seeded.club.societeId, writers.ledger(), result.anomalies);

    QString copyDatabase;
    if (o.backup) {
        result.copyChecked = true;
        QString error;
        // The backup may have ended long ago or still be running, as the kills do not wait for it;
        // up to 10 more minutes are allowed before its result is read.
        if (backup.state() != QProcess::NotRunning) backup.waitForFinished(600000);
        if (backup.exitStatus() != QProcess::NormalExit || backup.exitCode() != 0) {
            result.copyAnomalies << QStringLiteral("sauvegarde en échec : ") +
                                        QString::fromUtf8(backup.readAll()).trimmed();
        } else {
            // For SQLite the copy is simply a second file next to the original. PostgreSQL needs a
            // separate database, because the restored copy keeps the schema name of the source and
            // would clash with it in the same one.
            QString copySpec = dir.filePath(QStringLiteral("restored.sqlite"));
            if (!schema.isEmpty()) {
                copyDatabase = schema + QStringLiteral("_copie");
                // Connects with the plain address, without the run's schema. PostgreSQL refuses
                // CREATE DATABASE inside a transaction, so this must stay a statement of its own.
                try {
                    kelumo::server::Database db(kelumo::server::DatabaseSpec::parse(o.pg));
                    db.open();
                    db.run(QStringLiteral("CREATE DATABASE %1").arg(copyDatabase));
                } catch (const std::exception &e) {
                    result.copyAnomalies << QStringLiteral("base de la copie non créée : %1").arg(e.what());
                }
                copySpec = copyDatabaseSpec(o.pg, copyDatabase, schema);
            }
            // The copy is checked against the ledger taken when the backup started. A purchase
            // acknowledged before that must be in it; one acknowledged while the backup ran may or
            // may not be, and is not asked for.
            if (!runScript(QStringLiteral("restore.sh"), {backupFile, copySpec}, error))
                result.copyAnomalies << error;
            else
                result.copyBooks =
                    checkBooks(copySpec, seeded.club.societeId, ledgerAtBackup, result.copyAnomalies);
        }
    }

    if (!schema.isEmpty() && !o.keep) {
        // Cleaning up comes after both checks, which still need the data. A failure here only
        // prints a warning: it says nothing about the books, so it does not count as an anomaly.
        try {
            kelumo::server::Database db(kelumo::server::DatabaseSpec::parse(o.pg));
            db.open();
            // CASCADE is needed because the schema still holds all the tables of the run.
            db.run(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
            if (!copyDatabase.isEmpty())
                db.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copyDatabase));
        } catch (const std::exception &e) {
            QTextStream(stderr) << "kelumo_soak : schéma " << schema << " non supprimé : " << e.what()
                                << "\n";
        }
    }
    if (o.keep) out << "  fichiers gardés dans " << dir.path() << "\n";
    return result;
}

// Used for the live database, the restored copy and --check alike, so the three outputs can be
// compared line by line.
void printBooks(const BookCounts &b)
{
    out << "  en base : mouvements " << b.movements << " (achats " << b.purchases << ", débits " << b.debits
        << "), inscriptions " << b.registrations << ", cours validés " << b.validatedCourses << ", factures "
        << b.invoices << " (" << b.invoiceLines << " lignes)\n";
}

// Prints the total, the first 40 and how many were left out: for 55 anomalies, 40 lines and then
// "15 autres".
void printAnomalies(const QStringList &anomalies)
{
    out << "  anomalies " << anomalies.size() << "\n";
    for (const QString &a : anomalies.mid(0, 40))
        out << "    - " << a << "\n";
    if (anomalies.size() > 40) out << "    … " << anomalies.size() - 40 << " autres\n";
}

void print(const QString &backend, const Result &r)
{
    const Tally &t = r.tally;
    const BookCounts &b = r.books;
    out << backend << " : " << r.kills << " arrêts par SIGKILL\n"
        << "  écritures envoyées " << t.sent << ", confirmées " << t.acknowledged << " (achats "
        << t.purchases << ", inscriptions " << t.registrations << ", validations " << t.validations
        << ", factures " << t.invoices << "), refusées (409) " << t.refused << ", sans réponse (arrêt) "
        << t.lostInKill << "\n";
    printBooks(b);
    printAnomalies(r.anomalies);
    // Without --backup the copy's counts are all at their defaults; printing them would look like
    // an empty database.
    if (r.copyChecked) {
        out << backend << " (copie sauvegardée pendant les écritures, restaurée) :\n";
        printBooks(r.copyBooks);
        printAnomalies(r.copyAnomalies);
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Endurance de kelumo-server aux arrêts brutaux (kill -9)."));
    parser.addHelpOption();
    const QCommandLineOption backendsOpt(QStringLiteral("backends"),
                                         QStringLiteral("sqlite et/ou postgresql."), QStringLiteral("liste"),
                                         QStringLiteral("sqlite postgresql"));
    // The environment variable is only the default, so --pg wins over it. Both may be empty: this
    // is refused only when the PostgreSQL backend is actually run.
    const QCommandLineOption pgOpt(QStringLiteral("pg"),
                                   QStringLiteral("Adresse PostgreSQL (KELUMO_TEST_PG)."),
                                   QStringLiteral("adresse"), qEnvironmentVariable("KELUMO_TEST_PG"));
    const QCommandLineOption killsOpt(QStringLiteral("kills"), QStringLiteral("Arrêts par base."),
                                      QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Graine du hasard."),
                                     QStringLiteral("n"));
    const QCommandLineOption writersOpt(QStringLiteral("writers"), QStringLiteral("Écrivains simultanés."),
                                        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption minOpt(QStringLiteral("min-ms"), QStringLiteral("Délai minimal avant un arrêt."),
                                    QStringLiteral("ms"), QStringLiteral("150"));
    const QCommandLineOption maxOpt(QStringLiteral("max-ms"), QStringLiteral("Délai maximal avant un arrêt."),
                                    QStringLiteral("ms"), QStringLiteral("1200"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Chemin de kelumo-server."),
                                       QStringLiteral("chemin"), QStringLiteral(KELUMO_SERVER_PATH));
    const QCommandLineOption seederOpt(QStringLiteral("seeder"),
                                       QStringLiteral("Chemin de kelumo_bench_seed."),
                                       QStringLiteral("chemin"), QStringLiteral(KELUMO_SEED_PATH));
    const QCommandLineOption keepOpt(QStringLiteral("keep"),
                                     QStringLiteral("Garde les bases et les fichiers."));
    const QCommandLineOption backupOpt(
        QStringLiteral("backup"),
        QStringLiteral("Sauvegarde la base pendant les écritures, la restaure et vérifie la copie."));
    const QCommandLineOption checkOpt(QStringLiteral("check"),
                                      QStringLiteral("Vérifie seulement les comptes de cette base."),
                                      QStringLiteral("base"));
    const QCommandLineOption societeOpt(QStringLiteral("societe"),
                                        QStringLiteral("Société vérifiée (--check)."), QStringLiteral("id"));
    parser.addOptions({backendsOpt, pgOpt, killsOpt, seedOpt, writersOpt, minOpt, maxOpt, serverOpt,
                       seederOpt, keepOpt, backupOpt, checkOpt, societeOpt});
    parser.process(app);

    // Handled before the soak options are read: this mode starts no server and creates no schema,
    // and it ends here with the same 0 or 1 as a full run.
    if (parser.isSet(checkOpt)) {
        const qint64 societeId = parser.value(societeOpt).toLongLong();
        // An option that is missing or not a number reads as 0 and is refused here, as a check on
        // company 0 would have nothing to look at.
        if (societeId <= 0) die(QStringLiteral("--societe attendu avec --check"));
        QStringList anomalies;
        out << "kelumo_soak : vérification de " << parser.value(checkOpt) << "\n";
        // The empty ledger means that no particular write is expected; what remains is whether the
        // books agree among themselves.
        printBooks(checkBooks(parser.value(checkOpt), societeId, Ledger{}, anomalies));
        printAnomalies(anomalies);
        out.flush();
        return anomalies.isEmpty() ? 0 : 1;
    }

    Options o;
    o.server = parser.value(serverOpt);
    o.seeder = parser.value(seederOpt);
    o.pg = parser.value(pgOpt);
    o.kills = parser.value(killsOpt).toInt();
    // The seed is printed at the start, so a failing run can be repeated with the same draws. It
    // also forms part of the PostgreSQL schema name.
    o.seed =
        parser.isSet(seedOpt) ? parser.value(seedOpt).toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
    o.writers = std::max(1, parser.value(writersOpt).toInt());
    o.minMs = std::max(1, parser.value(minOpt).toInt());
    // Keeps the range at least 1 ms wide even when the options contradict each other: --min-ms
    // 2000 with --max-ms 1200 gives 2001, and every wait is then 2000 ms.
    o.maxMs = std::max(o.minMs + 1, parser.value(maxOpt).toInt());
    o.keep = parser.isSet(keepOpt);
    o.backup = parser.isSet(backupOpt);
    const QStringList backends = parser.value(backendsOpt).split(u' ', Qt::SkipEmptyParts);
    // All names are checked before the first backend runs, so a typing error in the second does
    // not surface only after a long soak of the first.
    for (const QString &b : backends)
        if (b != u"sqlite" && b != u"postgresql") die(QStringLiteral("base inconnue : ") + b);

    out << "kelumo_soak : graine " << o.seed << ", " << o.kills << " arrêts par base, " << o.writers
        << " écrivains\n";
    out.flush();
    int failed = 0;
    QList<std::pair<QString, Result>> results;
    // The backends run one after the other, each with its own directory, server and generator
    // started from the same seed.
    for (const QString &b : backends)
        results.append({b, runBackend(o, b)});
    out << "\n";
    // The reports are printed together after the last backend, below the progress lines. A backend
    // with anomalies in both its database and its copy counts once, and a single failed backend is
    // enough for status 1.
    for (const auto &[b, r] : results) {
        print(b, r);
        if (!r.anomalies.isEmpty() || !r.copyAnomalies.isEmpty()) ++failed;
    }
    return failed == 0 ? 0 : 1;
}

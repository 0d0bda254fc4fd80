// The writers of the kill -9 soak, sent through a proxy in front of several server
// processes (bench/server/failover.sh): credit purchases, registrations, attendance
// validations and invoices, each acknowledged write kept in the ledger. At the chosen
// moment it kills one server process with SIGKILL and carries on through the proxy,
// which must hand the next requests to the processes still running. At the end it
// reads the database itself and checks the books like the soak: every acknowledged
// write is there, nothing is half-written. Prints key=value lines for the script;
// exits 1 on any anomaly.
//
//   kelumo_failover_writers --base http://proxy --db postgresql://... --seed-env seed.env
//                           [--course-offset 500] [--member-offset 2000] [--writers 6]
//                           [--duration-ms 40000] [--kill-pid PID --kill-after-ms 20000]
//                           [--seed N]
//
// seed.env is what kelumo_bench_seed printed. The writers take the courses and the
// members from the offsets on, leaving the first ones to the other load of the run.
#include "books.h"
#include "writers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <random>

#include <sys/types.h>

namespace {

// Lines stay in this stream's buffer until flush() or the end of the process, so each line the
// script needs while the run is still going is followed by an explicit flush.
QTextStream failoverOut(stdout);

// Status 2 means the run could not be set up or the kill could not be carried out; status 1 is
// kept for anomalies found in the books, so the caller can tell the two apart.
[[noreturn]] void failoverDie(const QString &message)
{
    QTextStream(stderr) << "kelumo_failover_writers : " << message << "\n";
    std::exit(2);
}

// One request, waited for: for the setting-up only.
std::pair<int, QJsonDocument> failoverCall(QNetworkAccessManager &network, const QString &url,
                                           const QString &token, const QJsonObject *body = nullptr)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The body pointer chooses the verb: null sends a GET, anything else a POST with the object as
    // compact JSON.
    QNetworkReply *reply = body ? network.post(request, QJsonDocument(*body).toJson(QJsonDocument::Compact))
                                : network.get(request);
    // The reply only finishes once an event loop runs, so a local loop turns the asynchronous call
    // into a blocking one. The connection is made before exec(), so the signal cannot be missed.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // deleteLater() only queues the deletion for a later pass of an event loop; the reply can
    // still be read in the return statement below.
    reply->deleteLater();
    // Without any HTTP answer the attribute is invalid and toInt() gives 0, and a body that is not
    // JSON gives a null document. Callers therefore detect a network failure with the same status,
    // token or id tests as a refusal.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll())};
}

// Splits each line at its first '=': "SOCIETE_ID=7" has it at index 10, giving the key
// "SOCIETE_ID" and the value "7". A value may itself contain '='. A key that appears twice keeps
// its last value.
QMap<QString, QString> readSeedEnv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) failoverDie(QStringLiteral("%1 illisible").arg(path));
    QMap<QString, QString> v;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        // Strictly greater than 0, so lines without '=' (index -1) and lines with an empty key
        // (index 0) are skipped.
        if (eq > 0) v[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return v;
}

void put(const char *key, qint64 value)
{
    failoverOut << key << '=' << value << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Écrivains de l'endurance envoyés à travers un mandataire, avec un arrêt brutal."));
    parser.addHelpOption();
    const QCommandLineOption baseOpt(QStringLiteral("base"), QStringLiteral("Adresse du mandataire."),
                                     QStringLiteral("url"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Base vérifiée à la fin."),
                                   QStringLiteral("base"));
    const QCommandLineOption envOpt(QStringLiteral("seed-env"),
                                    QStringLiteral("Sortie de kelumo_bench_seed."),
                                    QStringLiteral("fichier"));
    const QCommandLineOption courseOpt(QStringLiteral("course-offset"),
                                       QStringLiteral("Premier cours pris par les écrivains."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption memberOpt(QStringLiteral("member-offset"),
                                       QStringLiteral("Premier membre pris par les écrivains."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption writersOpt(QStringLiteral("writers"), QStringLiteral("Écrivains simultanés."),
                                        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption durationOpt(QStringLiteral("duration-ms"),
                                         QStringLiteral("Durée des écritures."), QStringLiteral("ms"),
                                         QStringLiteral("40000"));
    const QCommandLineOption pidOpt(QStringLiteral("kill-pid"),
                                    QStringLiteral("Processus arrêté par SIGKILL."), QStringLiteral("pid"));
    const QCommandLineOption killOpt(QStringLiteral("kill-after-ms"), QStringLiteral("Moment de l'arrêt."),
                                     QStringLiteral("ms"), QStringLiteral("20000"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Graine du hasard."),
                                     QStringLiteral("n"));
    parser.addOptions(
        {baseOpt, dbOpt, envOpt, courseOpt, memberOpt, writersOpt, durationOpt, pidOpt, killOpt, seedOpt});
    parser.process(app);
    if (!parser.isSet(baseOpt) || !parser.isSet(dbOpt) || !parser.isSet(envOpt))
        failoverDie(QStringLiteral("--base, --db et --seed-env attendus"));

    const QString base = parser.value(baseOpt);
    const QMap<QString, QString> seeded = readSeedEnv(parser.value(envOpt));
    Club club;
    // A missing or non-numeric entry becomes 0 here, which the test after the two loops turns into
    // a clean stop.
    club.societeId = seeded.value(QStringLiteral("SOCIETE_ID")).toLongLong();
    const qint64 firstCours = seeded.value(QStringLiteral("FIRST_COURS")).toLongLong();
    const qint64 firstMember = seeded.value(QStringLiteral("FIRST_MEMBER")).toLongLong();
    // Ids are taken as consecutive from FIRST_COURS. With a first id of 1, a count of 3000 and an
    // offset of 500, i runs from 500 to 2999 and the writers get courses 501 to 3000. An offset at
    // or past the count leaves the list empty.
    for (qint64 i = parser.value(courseOpt).toLongLong();
         i < seeded.value(QStringLiteral("COURS_COUNT")).toLongLong(); ++i)
        club.courses.push_back(firstCours + i);
    for (qint64 i = parser.value(memberOpt).toLongLong();
         i < seeded.value(QStringLiteral("MEMBER_COUNT")).toLongLong(); ++i)
        club.members.push_back(firstMember + i);
    // Catches an incomplete seed.env as well as offsets that leave nothing to write on, before any
    // request is sent.
    if (club.societeId == 0 || club.courses.empty() || club.members.empty())
        failoverDie(QStringLiteral("pas de cours ou de membres pour les écrivains"));

    QNetworkAccessManager network;
    const QJsonObject credentials{{QStringLiteral("email"), seeded.value(QStringLiteral("ADMIN_EMAIL"))},
                                  {QStringLiteral("motDePasse"), seeded.value(QStringLiteral("PASSWORD"))}};
    // The login goes through the proxy like everything else. The token obtained here serves the
    // whole run, so the processes still running after the kill have to accept it too.
    const auto [loginStatus, login] =
        failoverCall(network, base + QStringLiteral("/auth/login"), {}, &credentials);
    const QString token = login.object().value(QStringLiteral("token")).toString();
    if (loginStatus != 200 || token.isEmpty())
        failoverDie(QStringLiteral("connexion refusée (%1)").arg(loginStatus));
    const auto [typesStatus, types] =
        failoverCall(network, base + QStringLiteral("/typecours?societeId=%1").arg(club.societeId), token);
    // An error answer holds no JSON array, so the loop adds nothing and the emptiness test below
    // reports it with the HTTP status.
    for (const QJsonValue &t : types.array())
        club.courseTypes.push_back(t[QStringLiteral("id")].toInteger());
    if (club.courseTypes.empty()) failoverDie(QStringLiteral("aucun type de cours (%1)").arg(typesStatus));
    // Set before the body is built, because the body reads both values back: the writers and the
    // server then work from the same price and the same number of credits.
    club.tarifCredits = 10;
    club.tarifPrice = 89.9;
    const QJsonObject tarifBody{{QStringLiteral("societeId"), club.societeId},
                                {QStringLiteral("typeCoursId"), club.courseTypes.front()},
                                {QStringLiteral("nom"), QStringLiteral("Carte de 10 cours")},
                                {QStringLiteral("prix"), club.tarifPrice},
                                {QStringLiteral("nombreCours"), club.tarifCredits}};
    const auto [tarifStatus, tarif] =
        failoverCall(network, base + QStringLiteral("/tarifs"), token, &tarifBody);
    club.tarifId = tarif.object().value(QStringLiteral("id")).toInteger();
    // Both conditions matter: the purchases need a tariff that was created by this call and whose
    // id is known.
    if (tarifStatus != 201 || club.tarifId <= 0)
        failoverDie(QStringLiteral("tarif refusé (%1)").arg(tarifStatus));

    // Without --seed the low 32 bits of the clock are used. The value is printed as SEED below, so
    // the same random draws can be asked for again, although network timing still varies.
    const quint32 seed =
        parser.isSet(seedOpt) ? parser.value(seedOpt).toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
    std::mt19937 random(seed);
    // Zero, a negative count or text that is not a number all end up as one writer.
    Writers writers(club, token, random, std::max(1, parser.value(writersOpt).toInt()));
    QEventLoop loop;
    // Without --kill-pid this is 0 and no kill is armed. The strict test below also matters for
    // safety: kill() given 0 or a negative number signals whole groups of processes instead of
    // one.
    const qint64 killPid = parser.value(pidOpt).toLongLong();
    if (killPid > 0) {
        // The writers are told before the signal goes out, so that they know of the stop before
        // the first connection breaks. They are then resumed on the same base address, since the
        // proxy stays up and only one process behind it has gone. By default this falls at 20000
        // ms, halfway through the 40000 ms of writes.
        QTimer::singleShot(parser.value(killOpt).toInt(), &loop, [&] {
            // Requests out now may be lost; the proxy gets every later one elsewhere.
            writers.serverDown();
            // Read just before the signal, so the printed moment is never later than the kill
            // itself. It uses the same clock as START_MS, so the two can be subtracted.
            const qint64 at = QDateTime::currentMSecsSinceEpoch();
            // A process that is already gone or belongs to another user ends the run with status
            // 2: without a real kill the result would prove nothing about failover.
            if (::kill(pid_t(killPid), SIGKILL) != 0)
                failoverDie(QStringLiteral("arrêt de %1 impossible").arg(killPid));
            writers.serverUp(base);
            put("KILL_AT_MS", at);
            // Pushed out at once, since the rest of the output only comes after the writes and the
            // book check.
            failoverOut.flush();
        });
    }
    // Reaching the duration does not quit the loop directly: stop() is given the quit as a
    // callback, so the loop ends only when the writers report that they are done.
    QTimer::singleShot(parser.value(durationOpt).toInt(), &loop, [&] { writers.stop([&] { loop.quit(); }); });
    put("SEED", seed);
    put("START_MS", QDateTime::currentMSecsSinceEpoch());
    failoverOut.flush();
    // Gives the writers their address once both timers are armed; the loop then carries the
    // requests and the timers until the callback of stop() quits it.
    writers.serverUp(base);
    loop.exec();

    QStringList anomalies = writers.anomalies();
    // The books are read straight from the database, not through the proxy, and only after the
    // writers have stopped. The list already holding the writers' own anomalies is passed on, so
    // both kinds count in the exit status.
    const BookCounts books = checkBooks(parser.value(dbOpt), club.societeId, writers.ledger(), anomalies);
    const Tally &t = writers.tally();
    put("SENT", t.sent);
    put("ACKNOWLEDGED", t.acknowledged);
    put("PURCHASES", t.purchases);
    put("REGISTRATIONS", t.registrations);
    put("VALIDATIONS", t.validations);
    put("INVOICES", t.invoices);
    put("REFUSED", t.refused);
    put("LOST_IN_KILL", t.lostInKill);
    put("BOOK_MOVEMENTS", books.movements);
    put("BOOK_REGISTRATIONS", books.registrations);
    put("BOOK_INVOICES", books.invoices);
    // The full count is printed, but at most 40 details: 55 anomalies give ANOMALIES=55 followed
    // by 40 ANOMALY lines.
    put("ANOMALIES", anomalies.size());
    for (const QString &a : anomalies.mid(0, 40))
        failoverOut << "ANOMALY=" << a << '\n';
    failoverOut.flush();
    return anomalies.isEmpty() ? 0 : 1;
}

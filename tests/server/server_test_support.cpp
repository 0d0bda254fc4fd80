/*
 * Runs the server under test in two ways and gives both the same Reply to check. PeerServer builds
 * a Request in memory and hands it straight to the server, with no socket, while TestServer
 * listens on a loopback port and is reached over real HTTP. TestServer::start() has to come first:
 * it picks the database, opens the port and can seed two companies with their users, rooms and
 * courses. The request helpers then go through raw(), and tokens are kept by account name.
 */
#include "server_test_support.h"

#include "core/json_body.h"
#include "core/passwords.h"
#include "routes/routes.h"

#include <QDate>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

namespace kelumo::server::test {

PeerServer::PeerServer(const ServerConfig &config) : server(config, registerAllRoutes)
{
    server.start();
}

Reply PeerServer::call(const QByteArray &method, const QString &path, const QString &token, const Json &body)
{
    Request req;
    req.method = method;
    const qsizetype q = path.indexOf(u'?');
    // Without a '?' q is -1, and left(-1) returns the whole path.
    req.path = path.left(q);
    if (q >= 0) req.query = QUrlQuery(path.mid(q + 1));
    // Only a null Json means no body; an empty object is still sent as "{}".
    if (!body.is_null()) {
        req.body = QByteArray::fromStdString(body.dump());
        req.contentType = "application/json";
    }
    req.authorization = "Bearer " + token.toLatin1();
    // No socket supplies the peer's address here, so it is filled in by hand.
    req.remoteAddress = QStringLiteral("127.0.0.1");
    const Response res = server.handle(req);
    Reply out;
    out.status = res.status;
    out.body = res.body;
    // With exceptions turned off, a body that isn't JSON, or an empty one, parses to a discarded
    // value. It is turned into null so that tests can inspect json without a special case.
    out.json = Json::parse(res.body.constBegin(), res.body.constEnd(), nullptr, false);
    if (out.json.is_discarded()) out.json = nullptr;
    return out;
}

QString Reply::message() const
{
    // The order matters: on a const Json, operator[] with a missing key is undefined, so
    // contains() must be asked first.
    if (json.is_object() && json.contains("message") && json["message"].is_string())
        return QString::fromStdString(json["message"].get<std::string>());
    return {};
}

TestServer::TestServer() = default;

// Drops the PostgreSQL schema while server_ and its connection still exist, since members are
// destroyed after this body. Errors are swallowed because an exception leaving a destructor would
// end the test program.
TestServer::~TestServer()
{
    if (server_ && !pgSchema_.isEmpty()) {
        try {
            server_->db().run(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(pgSchema_));
        } catch (...) {
        }
    }
}

// Returns an empty string once the server is listening, or the reason why the PostgreSQL variant
// can't run, in which case no server exists. A port that can't be opened throws instead.
QString TestServer::start(bool withFixture)
{
    ServerConfig config;
    // Port 0 lets the system choose a free one; listen() returns the number that raw() then puts
    // in its URLs.
    config.port = 0;
    config.bind = QHostAddress(QHostAddress::LocalHost);
    config.dataDir = dir_.path();
    config.tokenLifetimeSeconds = 3600;
    if (qEnvironmentVariable("KELUMO_TEST_BACKEND") == u"pg") {
        pgUrl_ = qEnvironmentVariable("KELUMO_TEST_PG");
        if (pgUrl_.isEmpty())
            return QStringLiteral("KELUMO_TEST_PG n'est pas défini : variante PostgreSQL ignorée");
        // A random schema name for each start keeps runs that share one database out of each
        // other's tables.
        pgSchema_ = QStringLiteral("kelumo_test_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        // The schema goes in as a query parameter: after '&' when the URL already has a '?',
        // otherwise after a '?' of its own.
        config.database =
            pgUrl_ + (pgUrl_.contains(u'?') ? u'&' : u'?') + QStringLiteral("schema=") + pgSchema_;
    } else {
        config.database = dir_.filePath(QStringLiteral("test.sqlite"));
    }
    // Runs after the defaults and before the server is built, so a test can override what is set
    // above.
    if (adjustConfig) adjustConfig(config);
    server_ = std::make_unique<Server>(config, registerAllRoutes);
    server_->start();
    port_ = server_->listen();
    if (port_ == 0) throw std::runtime_error("no port");
    if (withFixture) seedFixture();
    return {};
}

// Sends one request and waits in a local event loop until the reply has finished, which makes the
// asynchronous network call look synchronous to the tests.
Reply TestServer::raw(const QByteArray &method, const QString &path, const QString &token,
                      const QByteArray &body, const QByteArray &contentType)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
    if (!contentType.isEmpty()) request.setRawHeader("Content-Type", contentType);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = nam_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 30 seconds. With no HTTP answer the status attribute is missing, so
    // toInt() gives a status of 0, as it does when the connection fails.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.json = Json::parse(out.body.constBegin(), out.body.constEnd(), nullptr, false);
    if (out.json.is_discarded()) out.json = nullptr;
    reply->deleteLater();
    return out;
}

Reply TestServer::request(const QByteArray &method, const QString &path, const QString &token,
                          const Json &body)
{
    return raw(method, path, token, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
}

// Writes the multipart body by hand with a single part. For the field "logo" the part is named
// logo with the file name logo.png, whatever the content. The content must not contain the
// boundary, and the line break before the closing boundary is not part of it.
Reply TestServer::upload(const QString &path, const QString &token, const QByteArray &field,
                         const QByteArray &content)
{
    const QByteArray boundary = "kelumoTestBoundary42";
    QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                      "\"; filename=\"" + field + ".png\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                      content + "\r\n--" + boundary + "--\r\n";
    return raw("POST", path, token, body, "multipart/form-data; boundary=" + boundary);
}

// Returns an empty string when the answer isn't a 200 with a token, so a refused login can be
// tested without an exception.
QString TestServer::login(const QString &email, const QString &password)
{
    const Reply r = post(QStringLiteral("/auth/login"), {},
                         obj({{"email", email.toStdString()}, {"motDePasse", password.toStdString()}}));
    if (r.status != 200 || !r.json.is_object() || !r.json.contains("token")) return {};
    return QString::fromStdString(r.json["token"].get<std::string>());
}

QString TestServer::token(const QString &who)
{
    if (!tokens_.contains(who)) tokens_.insert(who, login(who + QStringLiteral("@test.kelumo")));
    return tokens_.value(who);
}

qint64 TestServer::addUser(const QString &email, const QString &role, const QList<qint64> &societes)
{
    // Hashing a password is slow, so it is done once per test program; the users made here all
    // share kPassword.
    static const QString hash = hashPassword(kPassword);
    const qint64 id = db().insert(
        QStringLiteral("INSERT INTO users (nom, prenom, email, typeuser, password_hash, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {email.section(u'@', 0, 0), QStringLiteral("Test"), email, role, hash, nowLocalIso()});
    // One link row per company; an empty list leaves the user without a company, as for the super
    // admin.
    for (const qint64 s : societes)
        db().run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"), {id, s});
    return id;
}

qint64 TestServer::addCours(qint64 societeId, const QString &date, std::optional<qint64> places,
                            std::optional<qint64> coach)
{
    // Any company other than A gets company B's course type, so the fixture's types must already
    // be there.
    const qint64 type = societeId == fx_.societeA ? fx_.typeA : fx_.typeB;
    // The parameters follow the placeholders: company, type, coach, date, places. The name, the
    // course count and the hours from 9 to 10 are fixed in the SQL.
    return db().insert(
        QStringLiteral("INSERT INTO cours (societe_id, nom, typecours_id, nbre_cours, coach_id, date_cours, "
                       "heure_debut, heure_fin, nbre_place) VALUES (?, 'Yoga', ?, 1, ?, ?, '09:00:00', "
                       "'10:00:00', ?) RETURNING id"),
        {societeId, type, nullable(coach), date, nullable(places)});
}

// Fills the database in order of dependence: companies before the users, rooms and course types
// that refer to them, types before prices and courses, and the coach before the course he gives.
// The ids are kept in fx_ for the tests.
void TestServer::seedFixture()
{
    Database &d = db();
    fx_.societeA =
        d.insert(QStringLiteral("INSERT INTO societes (nom, tauxdetva, code_journal, created_at) VALUES "
                                "('Société A', 21, 'VEN', ?) RETURNING id"),
                 {nowLocalIso()});
    fx_.societeB = d.insert(
        QStringLiteral("INSERT INTO societes (nom, created_at) VALUES ('Société B', ?) RETURNING id"),
        {nowLocalIso()});
    fx_.superAdmin = addUser(QStringLiteral("super@test.kelumo"), QStringLiteral("SuperAdmin"), {});
    fx_.adminA =
        addUser(QStringLiteral("adminA@test.kelumo").toLower(), QStringLiteral("Admin"), {fx_.societeA});
    fx_.coachA =
        addUser(QStringLiteral("coachA@test.kelumo").toLower(), QStringLiteral("Coach"), {fx_.societeA});
    fx_.clientA =
        addUser(QStringLiteral("clientA@test.kelumo").toLower(), QStringLiteral("Client"), {fx_.societeA});
    fx_.clientA2 =
        addUser(QStringLiteral("clientA2@test.kelumo").toLower(), QStringLiteral("Client"), {fx_.societeA});
    fx_.adminB =
        addUser(QStringLiteral("adminB@test.kelumo").toLower(), QStringLiteral("Admin"), {fx_.societeB});
    fx_.clientB =
        addUser(QStringLiteral("clientB@test.kelumo").toLower(), QStringLiteral("Client"), {fx_.societeB});
    // The one client linked to both companies, for tests that cross from one to the other.
    fx_.clientAB = addUser(QStringLiteral("clientAB@test.kelumo").toLower(), QStringLiteral("Client"),
                           {fx_.societeA, fx_.societeB});
    fx_.salleA =
        d.insert(QStringLiteral("INSERT INTO salles (societe_id, nom) VALUES (?, 'Salle A') RETURNING id"),
                 {fx_.societeA});
    fx_.salleB =
        d.insert(QStringLiteral("INSERT INTO salles (societe_id, nom) VALUES (?, 'Salle B') RETURNING id"),
                 {fx_.societeB});
    fx_.typeA =
        d.insert(QStringLiteral("INSERT INTO typecours (societe_id, nom) VALUES (?, 'Yoga') RETURNING id"),
                 {fx_.societeA});
    fx_.typeB =
        d.insert(QStringLiteral("INSERT INTO typecours (societe_id, nom) VALUES (?, 'Boxe') RETURNING id"),
                 {fx_.societeB});
    fx_.tarifA = d.insert(
        QStringLiteral("INSERT INTO tarifs (societe_id, typecours_id, nom, prix, nombre_cours) VALUES "
                       "(?, ?, 'Carte 10', 80, 10) RETURNING id"),
        {fx_.societeA, fx_.typeA});
    d.insert(QStringLiteral("INSERT INTO tarifs (societe_id, typecours_id, nom, prix, nombre_cours) VALUES "
                            "(?, ?, 'Carte 5', 45, 5) RETURNING id"),
             {fx_.societeB, fx_.typeB});
    // Counted from today's date, so the courses lie ahead on whatever day the tests run.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    fx_.coursA = addCours(fx_.societeA, tomorrow, 10, fx_.coachA);
    fx_.coursB = addCours(fx_.societeB, tomorrow, 10);
}

} // namespace kelumo::server::test

#include "core/server.h"

#include "core/audit.h"
#include "core/json_body.h"
#include "core/secrets.h"
#include "routes/routes.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QTcpSocket>

namespace kelumo::server {

Q_LOGGING_CATEGORY(lcHttp, "kelumo.server.http")

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}

QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

} // namespace

class HttpFrontend : public QAbstractHttpServer
{
public:
    explicit HttpFrontend(Server &server) : server_(server) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        Request req;
        req.method = methodName(request.method());
        req.path = request.url().path(QUrl::FullyDecoded);
        req.query = request.query();
        req.body = request.body();
        req.contentType = header(request, "content-type");
        req.remoteAddress = request.remoteAddress().toString();
        req.authorization = header(request, "authorization");
        const Response res = server_.handle(req);
        QHttpServerResponse response(res.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                               : res.contentType,
                                     res.body, QHttpServerResponder::StatusCode(res.status));
        response.write(makeResponder(request, socket));
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const Response res = Response::error(404, QStringLiteral("Ressource introuvable"));
        QHttpServerResponse response(res.contentType, res.body, QHttpServerResponder::StatusCode::NotFound);
        response.write(makeResponder(request, socket));
    }

private:
    Server &server_;
};

Server::Server(ServerConfig config) : config_(std::move(config)) {}

Server::~Server() = default;

void Server::start()
{
    DatabaseSpec spec;
    try {
        spec = DatabaseSpec::parse(config_.database);
    } catch (const std::invalid_argument &e) {
        throw std::runtime_error(std::string("option --db : ") + e.what());
    }
    db_ = std::make_unique<Database>(spec);
    db_->open();
    db_->migrate();
    tokens_ = std::make_unique<TokenService>(loadSigningKey(config_.secret, config_.effectiveKeyFile()),
                                             config_.tokenLifetimeSeconds);
    app_ = std::make_unique<App>(App{*db_, *tokens_, config_});
    registerAllRoutes(router_, *app_);
}

quint16 Server::listen()
{
    http_ = std::make_unique<HttpFrontend>(*this);
    return http_->listen(config_.bind, config_.port);
}

Response Server::handle(Request &req)
{
    if (req.path.size() > 1 && req.path.endsWith(u'/')) req.path.chop(1);
    Response res;
    const Router::Match match = router_.match(req.method, req.path);
    try {
        if (!match.handler) {
            if (match.pathKnown) fail(405, QStringLiteral("Méthode non autorisée pour cette ressource"));
            notFound(QStringLiteral("Ressource introuvable"));
        }
        const qsizetype limit = match.options.maxBody > 0 ? match.options.maxBody : config_.maxJsonBody;
        if (req.body.size() > limit) fail(413, QStringLiteral("Corps de requête trop volumineux"));
        req.params = match.params;
        if (match.options.authenticated) {
            // One read of the change counter serves the session check and the answer cache.
            const qint64 version = db_->dataVersion();
            authenticate(req, version);
            res = req.method == "GET" ? cachedAnswer(*match.handler, req, version) : (*match.handler)(req);
        } else {
            res = (*match.handler)(req);
        }
    } catch (const HttpError &e) {
        res = Response::error(e.status(), e.message());
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::Unique) {
            res = Response::error(409, QStringLiteral("Conflit : cette valeur existe déjà"));
        } else if (e.kind() == DbError::Kind::ForeignKey) {
            res = Response::error(409, QStringLiteral("Opération impossible : des données liées existent"));
        } else {
            qCWarning(lcHttp) << "erreur de base de données" << req.method << req.path << e.what();
            res = Response::error(500, QStringLiteral("Erreur interne du serveur"));
        }
    } catch (const std::exception &e) {
        qCWarning(lcHttp) << "erreur interne" << req.method << req.path << e.what();
        res = Response::error(500, QStringLiteral("Erreur interne du serveur"));
    }
    if (db_ && db_->inTransaction()) db_->rollback();

    // Activity log: successful changes as the handler described them, the login and its
    // failures, and every refused change or refused access.
    if (db_) {
        if (res.status < 400) {
            if (req.audit) writeAudit(*db_, req, res.status, *req.audit);
        } else if (req.audit && req.audit->action == u"LOGIN_FAILED") {
            writeAudit(*db_, req, res.status, *req.audit);
        } else if (req.method != "GET" || res.status == 403) {
            if (res.status != 401) writeAudit(*db_, req, res.status, auditFromPath(req));
        }
    }
    return res;
}

// Reads by a signed-in user are answered from the cache while the data has not
// changed since.
Response Server::cachedAnswer(const Handler &handler, Request &req, qint64 version)
{
    const QString key = AnswerCache::keyFor(req);
    if (auto kept = answers_.find(key, version)) return *kept;
    Response res = handler(req);
    if (res.status == 200) answers_.store(key, version, res);
    return res;
}

void Server::authenticate(Request &req, qint64 version)
{
    const QByteArray auth = req.authorization.trimmed();
    if (auth.isEmpty()) fail(401, QStringLiteral("Authentification requise"));
    if (!auth.startsWith("Bearer ")) fail(401, QStringLiteral("Jeton d'authentification invalide"));
    const auto claims = tokens_->verify(QString::fromLatin1(auth.mid(7).trimmed()));
    if (!claims) fail(401, QStringLiteral("Jeton d'authentification invalide ou expiré"));
    // The account as of this data version: a removed account, a changed role or a new
    // password is a change, and reads the row again.
    if (const auto known = actors_.constFind(claims->id);
        known != actors_.cend() && known->version == version) {
        if (known->tokenVersion != claims->version)
            fail(401, QStringLiteral("Session terminée : reconnectez-vous"));
        req.actor = known->actor;
        return;
    }
    const auto row = db_->one(
        QStringLiteral("SELECT id, email, typeuser, nom, prenom, token_version FROM users WHERE id = ?"),
        {claims->id});
    if (!row) fail(401, QStringLiteral("Compte introuvable"));
    const qint64 tokenVersion = intOf(*row, "token_version");
    const auto role = roleFromText(textOf(*row, "typeuser"));
    if (!role) fail(401, QStringLiteral("Rôle inconnu"));
    Actor actor;
    actor.id = intOf(*row, "id");
    actor.email = textOf(*row, "email");
    actor.role = *role;
    actor.nom = textOf(*row, "nom");
    actor.prenom = textOf(*row, "prenom");
    if (actors_.size() >= 10000) actors_.clear();
    actors_.insert(claims->id, KnownActor{version, tokenVersion, actor});
    // Sessions opened before the password or the role last changed are over.
    if (tokenVersion != claims->version) fail(401, QStringLiteral("Session terminée : reconnectez-vous"));
    req.actor = actor;
}

} // namespace kelumo::server

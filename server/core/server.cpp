#include "core/server.h"

#include "core/audit.h"
#include "core/json_body.h"
#include "core/secrets.h"

#include "core/http_connection.h"
#include "core/listen_socket.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

namespace kelumo::server {

Q_LOGGING_CATEGORY(lcHttp, "kelumo.server.http")

Server::Server(ServerConfig config, RouteSetup routes)
    : config_(std::move(config)), routes_(std::move(routes)),
      clock_([] { return QDateTime::currentDateTime(); }),
      connections_(config_.maxConnections, config_.maxConnectionsPerAddress)
{
    workers_.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

Server::~Server()
{
    workers_.waitForDone();
    listener_.reset();
}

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
    logins_ = std::make_unique<LoginThrottle>(*db_,
                                              LoginThrottle::Rules{config_.loginFailuresPerAccount,
                                                                   config_.loginFailuresPerAddress,
                                                                   config_.loginWindowSeconds},
                                              [this] { return clock_(); });
    app_ = std::make_unique<App>(App{*db_, *tokens_, config_, *logins_});
    routes_(router_, *app_);
}

quint16 Server::listen()
{
    listener_ = std::make_unique<QTcpServer>();
    if (config_.reusePort) {
        // Shared with the other processes started on the same address.
        const qintptr fd = openReusePortListener(config_.bind, config_.port);
        if (fd < 0 || !listener_->setSocketDescriptor(fd)) return 0;
    } else if (!listener_->listen(config_.bind, config_.port)) {
        return 0;
    }
    QObject::connect(listener_.get(), &QTcpServer::newConnection, listener_.get(), [this] {
        while (QTcpSocket *socket = listener_->nextPendingConnection())
            new HttpConnection(socket, *this, listener_.get());
    });
    return listener_->serverPort();
}

qint64 Server::bodyLimit(const QByteArray &method, const QString &path) const
{
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
    const Router::Match match = router_.match(method, trimmed);
    return match.handler && match.options.maxBody > 0 ? match.options.maxBody : config_.maxJsonBody;
}

Response Server::handle(Request &req)
{
    Response res = guarded(req, [&] { return route(req); });
    if (req.offload) {
        const auto work = std::exchange(req.offload, {});
        res = guarded(req, [&] { return work()(req); });
    }
    record(req, res);
    return res;
}

// On PostgreSQL, where each statement is a round trip to another process, the session
// of a request is checked in one statement with those of the requests that came in
// meanwhile: they were all sent before it runs, so it sees every write acknowledged
// before any of them.
void Server::serve(Request request, std::function<void(const Response &)> done)
{
    auto req = std::make_shared<Request>(std::move(request));
    std::optional<PendingCheck> waiting;
    const Response res = guarded(*req, [&] {
        const Router::Match match = matchRoute(*req);
        if (!match.options.authenticated || !db_ || !db_->isPostgres()) return routeMatched(*req, match);
        waiting = PendingCheck{req, match, verifiedClaims(*req), {}};
        return Response{};
    });
    if (!waiting) {
        deliver(req, res, std::move(done));
        return;
    }
    waiting->done = std::move(done);
    pending_.push_back(std::move(*waiting));
    if (checkQueued_) return;
    checkQueued_ = true;
    QMetaObject::invokeMethod(
        &home_, [this] { checkPending(); }, Qt::QueuedConnection);
}

void Server::checkPending()
{
    checkQueued_ = false;
    std::vector<PendingCheck> batch = std::exchange(pending_, {});
    QStringList ids;
    for (const PendingCheck &p : batch)
        ids << QString::number(p.claims.id);
    QHash<qint64, Row> accounts;
    std::exception_ptr error;
    try {
        for (const Row &row :
             db_->all(QStringLiteral("SELECT %1 AS data_version, id, email, typeuser, nom, "
                                     "prenom, token_version, (SELECT %2 FROM user_societes "
                                     "WHERE user_id = users.id) AS societes, %3 AS own_counters, "
                                     "%4 AS all_counters FROM users WHERE id = ANY(CAST(? AS "
                                     "BIGINT[]))")
                          .arg(db_->dataVersionExpression(), db_->commaList(QStringLiteral("societe_id")),
                               ownCountersExpression(*db_), allCountersExpression(*db_)),
                      {u'{' + ids.join(u',') + u'}'}))
            accounts.insert(intOf(row, "id"), row);
    } catch (...) {
        error = std::current_exception();
    }
    for (PendingCheck &p : batch) {
        const Response res = guarded(*p.req, [&] {
            if (error) std::rethrow_exception(error);
            Request &req = *p.req;
            const auto found = accounts.constFind(p.claims.id);
            openSession(req, p.claims, found == accounts.cend() ? std::nullopt : std::optional<Row>(*found));
            std::optional<AnswerReads> reads;
            if (req.method == "GET" && p.match.options.reads) reads = p.match.options.reads(req);
            const QByteArray sum =
                reads ? QByteArray::number(sumOfCounters(*reads, textOf(*found, "own_counters"),
                                                         textOf(*found, "all_counters")))
                      : QByteArray();
            return routed(req, p.match, versionOf(req, reads, *found, sum));
        });
        deliver(p.req, res, std::move(p.done));
    }
}

// Sends the answer, once the slow part of a handler, if any, has run on a worker.
void Server::deliver(const std::shared_ptr<Request> &req, const Response &res,
                     std::function<void(const Response &)> done)
{
    if (!req->offload) {
        record(*req, res);
        done(res);
        return;
    }
    auto work = std::exchange(req->offload, {});
    workers_.start([this, req, work = std::move(work), done = std::move(done)] {
        // Worker thread: `work` touches neither the request nor the database.
        std::function<Response(Request &)> finish;
        std::exception_ptr error;
        try {
            finish = work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &home_,
            [this, req, finish = std::move(finish), error, done] {
                const Response res = guarded(*req, [&] {
                    if (error) std::rethrow_exception(error);
                    return finish(*req);
                });
                record(*req, res);
                done(res);
            },
            Qt::QueuedConnection);
    });
}

Response Server::refuse(Request &req, int status, const QString &message)
{
    const Response res = Response::error(status, message);
    record(req, res);
    return res;
}

// The route of a request, its path parameters set; throws 404, 405 or 413.
Router::Match Server::matchRoute(Request &req) const
{
    if (req.path.size() > 1 && req.path.endsWith(u'/')) req.path.chop(1);
    Router::Match match = router_.match(req.method, req.path);
    if (!match.handler) {
        if (match.pathKnown) fail(405, QStringLiteral("Méthode non autorisée pour cette ressource"));
        notFound(QStringLiteral("Ressource introuvable"));
    }
    const qsizetype limit = match.options.maxBody > 0 ? match.options.maxBody : config_.maxJsonBody;
    if (req.body.size() > limit) fail(413, QStringLiteral("Corps de requête trop volumineux"));
    req.params = match.params;
    return match;
}

Response Server::route(Request &req)
{
    return routeMatched(req, matchRoute(req));
}

Response Server::routeMatched(Request &req, const Router::Match &match)
{
    if (!match.options.authenticated) return (*match.handler)(req);
    std::optional<AnswerReads> reads;
    if (req.method == "GET" && match.options.reads) reads = match.options.reads(req);
    return routed(req, match, authenticate(req, reads));
}

// A signed-in request, once its session is open.
Response Server::routed(Request &req, const Router::Match &match, const DataVersion &version)
{
    return req.method == "GET" ? cachedAnswer(*match.handler, req, version) : (*match.handler)(req);
}

// Runs one step of a request and turns what it throws into an answer; a transaction
// left open by a failure is rolled back, one the step committed is ended with its
// activity-log row.
Response Server::guarded(Request &req, const std::function<Response()> &step)
{
    Response res;
    if (db_) db_->holdCommits(true);
    try {
        res = step();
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
    if (!db_) return res;
    db_->holdCommits(false);
    if (db_->inTransaction()) db_->rollback();
    if (db_->hasHeldCommit()) res = commitHeld(req, std::move(res));
    return res;
}

// The step's change and its entry in the activity log commit together. A change whose
// entry cannot be written is not kept, and the answer says so. A step that committed
// and then failed keeps its answer; the commit is then attempted as it would have been
// without holding it.
Response Server::commitHeld(Request &req, Response res)
{
    const bool logNow = res.status < 400 && req.audit && !req.offload;
    try {
        if (logNow) insertAudit(*db_, req, res.status, *req.audit);
        db_->commitHeldTransaction();
        if (logNow) req.audit.reset();
    } catch (const std::exception &e) {
        db_->rollback();
        if (res.status >= 400) return res;
        qCWarning(lcHttp) << "modification annulée, journal ou validation en échec" << req.method << req.path
                          << e.what();
        req.audit.reset();
        return Response::error(500, QStringLiteral("Erreur interne du serveur"));
    }
    return res;
}

// Activity log: successful changes as the handler described them, the login and its
// failures, and the changes or accesses refused to a signed-in user. Refusals of
// anonymous requests (unknown paths, oversized or malformed requests) are not kept: anyone
// could fill the log with them.
void Server::record(Request &req, const Response &res)
{
    if (!db_) return;
    if (res.status < 400) {
        if (req.audit) writeAudit(*db_, req, res.status, *req.audit);
        return;
    }
    if (req.audit && req.audit->action == u"LOGIN_FAILED") {
        writeAudit(*db_, req, res.status, *req.audit);
        return;
    }
    if (res.status == 401 || res.status == 429 || (req.method == "GET" && res.status != 403)) return;
    if (!req.actor && !req.authorization.isEmpty()) {
        // Refused before the session was checked (unknown path, body too large): whose?
        try {
            authenticate(req);
        } catch (const std::exception &) {
            req.actor.reset();
        }
    }
    if (req.actor) writeAudit(*db_, req, res.status, auditFromPath(req));
}

// Reads by a signed-in user are answered from the cache while the data has not
// changed since.
Response Server::cachedAnswer(const Handler &handler, Request &req, const DataVersion &version)
{
    const QString key = AnswerCache::keyFor(req);
    const QDate today = this->today();
    if (auto kept = answers_.find(key, version, today)) return *kept;
    Response res = handler(req);
    if (res.status == 200) answers_.store(key, version, today, res);
    return res;
}

// The local date, for kept answers.
QDate Server::today()
{
    if (clockSet_) return clock_().date();
    return today_.at(QDateTime::currentMSecsSinceEpoch());
}

// The account is read on every request, so that a removed account, a changed role or
// a new password ends its sessions at once; the same statement gives the data version
// the request's reads start from: the counters of the tables the route reads when it
// names them, else the version of the whole database.
DataVersion Server::authenticate(Request &req, const std::optional<AnswerReads> &reads)
{
    const TokenClaims claims = verifiedClaims(req);
    const auto row = db_->one(sessionStatement(reads), {claims.id});
    openSession(req, claims, row);
    return versionOf(req, reads, *row, textOf(*row, "reads_version").toLatin1());
}

// The statement that reads the account with the version of a route's reads. A handful
// of distinct texts, each written out once: a request only names its reads.
const QString &Server::sessionStatement(const std::optional<AnswerReads> &reads)
{
    QByteArray key;
    if (reads)
        for (const TableRead &read : *reads) {
            key += read.table;
            key += char('0' + int(read.scope));
            key += ',';
        }
    else
        key = "-";
    if (const auto known = sessionStatements_.constFind(key); known != sessionStatements_.cend())
        return *known;
    // Read along: the companies the account belongs to, which nearly every request checks.
    const QString companies = QStringLiteral("SELECT %1 FROM user_societes WHERE user_id = users.id")
                                  .arg(db_->commaList(QStringLiteral("societe_id")));
    return *sessionStatements_.insert(
        key, QStringLiteral("SELECT %1 AS data_version, id, email, typeuser, nom, prenom, "
                            "token_version, (%2) AS societes, %3 AS reads_version FROM users "
                            "WHERE id = ?")
                 .arg(db_->dataVersionExpression(), companies,
                      reads ? readsVersionExpression(*reads) : QStringLiteral("NULL")));
}

TokenClaims Server::verifiedClaims(const Request &req) const
{
    const QByteArray auth = req.authorization.trimmed();
    if (auth.isEmpty()) fail(401, QStringLiteral("Authentification requise"));
    if (!auth.startsWith("Bearer ")) fail(401, QStringLiteral("Jeton d'authentification invalide"));
    const auto claims = tokens_->verify(QString::fromLatin1(auth.mid(7).trimmed()));
    if (!claims) fail(401, QStringLiteral("Jeton d'authentification invalide ou expiré"));
    return *claims;
}

// The signed-in user, from his account as just read; 401 when the token no longer
// opens it.
void Server::openSession(Request &req, const TokenClaims &claims, const std::optional<Row> &row)
{
    if (!row) fail(401, QStringLiteral("Compte introuvable"));
    // Sessions opened before the password or the role last changed are over.
    if (intOf(*row, "token_version") != claims.version)
        fail(401, QStringLiteral("Session terminée : reconnectez-vous"));
    const auto role = roleFromText(textOf(*row, "typeuser"));
    if (!role) fail(401, QStringLiteral("Rôle inconnu"));
    Actor actor;
    actor.id = intOf(*row, "id");
    actor.email = textOf(*row, "email");
    actor.role = *role;
    actor.nom = textOf(*row, "nom");
    actor.prenom = textOf(*row, "prenom");
    actor.companies.emplace();
    if (!actor.isSuper())
        for (const QString &id : textOf(*row, "societes").split(u',', Qt::SkipEmptyParts))
            actor.companies->insert(id.toLongLong());
    req.actor = actor;
}

// What a kept answer to this request is valid for: the sum of the counters its route
// reads, with the reader's companies; else the whole database's version.
DataVersion Server::versionOf(const Request &req, const std::optional<AnswerReads> &reads, const Row &row,
                              const QByteArray &readsSum) const
{
    const Actor &actor = *req.actor;
    // A super-administrator reads every company, not those of his links: his answers
    // keep to the whole database's version.
    if (!reads || actor.isSuper()) return textOf(row, "data_version").toLatin1();
    // The companies are part of it: a new or removed link changes what the filters read.
    QList<qint64> companyIds = actor.companies->values();
    std::sort(companyIds.begin(), companyIds.end());
    QByteArray version = "r";
    for (const qint64 id : companyIds)
        version += QByteArray::number(id) + ',';
    return version + ':' + readsSum;
}

} // namespace kelumo::server

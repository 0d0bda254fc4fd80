#pragma once

#include "core/answer_cache.h"
#include "core/config.h"
#include "core/connection_registry.h"
#include "core/database.h"
#include "core/local_day.h"
#include "core/login_throttle.h"
#include "core/router.h"
#include "core/tokens.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;

namespace kelumo::server {

// Everything the route handlers share.
struct App
{
    Database &db;
    const TokenService &tokens;
    const ServerConfig &config;
    LoginThrottle &logins;
};

// Adds the routes once the server's App exists. The HTTP core knows no route: the
// executable, or a test, says which ones it serves.
using RouteSetup = std::function<void(Router &router, App &app)>;

// The whole server: database, signing key, routes and the HTTP listener. Runs on the
// thread that creates it; the tests create one in-process. Only slow work that touches
// no database (password hashing) runs on worker threads.
class Server
{
public:
    Server(ServerConfig config, RouteSetup routes);
    ~Server();

    // Opens the database, applies the migrations, loads the signing key and adds the
    // routes. Throws std::exception with a French message.
    void start();
    // Listens on config.bind and config.port (0: a free port); returns the port, 0 on
    // failure.
    quint16 listen();

    Database &db() { return *db_; }
    const TokenService &tokens() const { return *tokens_; }
    const ServerConfig &config() const { return config_; }
    // The open client connections (the tests read their counts).
    ConnectionRegistry &connections() { return connections_; }
    // The kept answers (the tests read how many were served from memory).
    const AnswerCache &answers() const { return answers_; }

    // One request without the network, for tests: the slow part of a handler, if any,
    // runs here on the calling thread.
    Response handle(Request &req);
    // One request from the network: `done` gets the answer, at once or later on this
    // thread once the handler's slow part has run on a worker.
    void serve(Request req, std::function<void(const Response &)> done);
    // An answer to a request refused before its handler ran (oversized, malformed). Kept
    // in the activity log only when the request carries a valid session.
    Response refuse(Request &req, int status, const QString &message);
    // The largest body accepted for this route, known from the request line alone.
    qint64 bodyLimit(const QByteArray &method, const QString &path) const;

    // Tests only: replaces the clock that decides "today" for kept answers and the
    // windows of the login throttle.
    void setClock(Clock clock)
    {
        clock_ = std::move(clock);
        clockSet_ = true;
    }
    QDateTime now() const { return clock_(); }

private:
    Response route(Request &req);
    Router::Match matchRoute(Request &req) const;
    Response routeMatched(Request &req, const Router::Match &match);
    Response routed(Request &req, const Router::Match &match, const DataVersion &version);
    void deliver(const std::shared_ptr<Request> &req, const Response &res,
                 std::function<void(const Response &)> done);
    // Sessions checked together: the requests that came in while the server was busy.
    struct PendingCheck
    {
        std::shared_ptr<Request> req;
        Router::Match match;
        TokenClaims claims;
        std::function<void(const Response &)> done;
    };
    void checkPending();
    TokenClaims verifiedClaims(const Request &req) const;
    void openSession(Request &req, const TokenClaims &claims, const std::optional<Row> &row);
    DataVersion versionOf(const Request &req, const std::optional<AnswerReads> &reads, const Row &row,
                          const QByteArray &readsSum) const;
    Response guarded(Request &req, const std::function<Response()> &step);
    Response commitHeld(Request &req, Response res);
    void record(Request &req, const Response &res);
    DataVersion authenticate(Request &req, const std::optional<AnswerReads> &reads = std::nullopt);
    Response cachedAnswer(const Handler &handler, Request &req, const DataVersion &version);
    const QString &sessionStatement(const std::optional<AnswerReads> &reads);
    QDate today();
    ServerConfig config_;
    RouteSetup routes_;
    Clock clock_;
    bool clockSet_ = false;
    LocalDay today_; // of the last kept answer
    std::unique_ptr<Database> db_;
    std::unique_ptr<TokenService> tokens_;
    std::unique_ptr<LoginThrottle> logins_;
    std::unique_ptr<App> app_;
    Router router_;
    AnswerCache answers_;
    QObject home_; // receives the results of the workers, on the server's thread
    QThreadPool workers_;
    QHash<QByteArray, QString> sessionStatements_; // by the reads they sum
    std::vector<PendingCheck> pending_;
    bool checkQueued_ = false;
    ConnectionRegistry connections_; // outlives the connections, which the listener owns
    std::unique_ptr<QTcpServer> listener_;
};

} // namespace kelumo::server

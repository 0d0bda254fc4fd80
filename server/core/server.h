#pragma once

#include "core/answer_cache.h"
#include "core/config.h"
#include "core/database.h"
#include "core/router.h"
#include "core/tokens.h"

#include <QObject>

#include <memory>

namespace kelumo::server {

class HttpFrontend;

// Everything the route handlers share.
struct App
{
    Database &db;
    const TokenService &tokens;
    const ServerConfig &config;
};

// The whole server: database, signing key, routes and the HTTP listener. Runs on the
// thread that creates it; the tests create one in-process.
class Server
{
public:
    explicit Server(ServerConfig config);
    ~Server();

    // Opens the database, applies the migrations and loads the signing key. Throws
    // std::exception with a French message.
    void start();
    // Listens on config.port (0: a free port); returns the port, 0 on failure.
    quint16 listen();

    Database &db() { return *db_; }
    const TokenService &tokens() const { return *tokens_; }
    const ServerConfig &config() const { return config_; }

    // One request without the network, for the frontend and for tests.
    Response handle(Request &req);

private:
    void authenticate(Request &req, qint64 version);
    Response cachedAnswer(const Handler &handler, Request &req, qint64 version);
    ServerConfig config_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<TokenService> tokens_;
    std::unique_ptr<App> app_;
    Router router_;
    AnswerCache answers_;
    struct KnownActor
    {
        qint64 version;      // data version the row was read at
        qint64 tokenVersion; // the account's session version at that time
        Actor actor;
    };
    QHash<qint64, KnownActor> actors_;
    std::unique_ptr<HttpFrontend> http_;
};

} // namespace kelumo::server

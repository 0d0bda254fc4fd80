#pragma once

#include "core/change_counters.h"
#include "core/http.h"

#include <QStringList>

#include <functional>

namespace kelumo::server {

using Handler = std::function<Response(Request &)>;

struct RouteOptions
{
    bool authenticated = true;
    qsizetype maxBody = 0; // 0: the server's JSON limit
    // For a GET: the counted tables its answer reads, so that a kept answer outlives the
    // changes to anything else. Unset: kept against the version of the whole database.
    ReadsOf reads;
};

// Paths are written like "/cours/{id}/cancel": a {…} segment matches a positive
// decimal id only, so "/cours/available" never reaches "/cours/{id}".
class Router
{
public:
    void add(const char *method, const QString &pattern, Handler handler, RouteOptions options = {});

    struct Match
    {
        const Handler *handler = nullptr;
        RouteOptions options;
        std::vector<qint64> params;
        bool pathKnown = false; // some route has this path, with another method
    };
    Match match(const QByteArray &method, const QString &path) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        Handler handler;
        RouteOptions options;
    };
    std::vector<Route> routes_;
};

} // namespace kelumo::server

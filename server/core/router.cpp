/*
 * Cuts each pattern at '/' once, when it is added, then cuts a request path the same way and scans
 * the routes in the order they were added until path and method both fit.
 */
#include "core/router.h"

namespace kelumo::server {

void Router::add(const char *method, const QString &pattern, Handler handler, RouteOptions options)
{
    routes_.push_back(
        Route{QByteArray(method), pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler), options});
}

Router::Match Router::match(const QByteArray &method, const QString &path) const
{
    Match result;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const Route &route : routes_) {
        if (route.segments.size() != parts.size()) continue;
        std::vector<qint64> params;
        bool ok = true;
        for (qsizetype i = 0; i < parts.size() && ok; ++i) {
            const QString &seg = route.segments.at(i);
            if (seg.startsWith(u'{')) {
                const auto id = parseId(parts.at(i));
                if (id)
                    params.push_back(*id);
                else
                    ok = false;
            } else {
                ok = seg == parts.at(i);
            }
        }
        if (!ok) continue;
        // Set before the method is compared and kept while the scan goes on, so route() can answer
        // 405 instead of "not found" when only the method differs.
        result.pathKnown = true;
        if (route.method != method) continue;
        // Points into routes_, so a later add() may leave it dangling.
        result.handler = &route.handler;
        result.options = route.options;
        result.params = std::move(params);
        return result;
    }
    return result;
}

} // namespace kelumo::server

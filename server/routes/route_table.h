#pragma once

#include "core/router.h"

#include <initializer_list>

namespace kelumo::server {

// One route of a resource: its method, its path and the named function that answers
// it, handed what it works with (the database for most resources, the whole App for
// signing in).
template <typename Context> struct Route
{
    const char *method;
    const char *path;
    Response (*handler)(Context &context, Request &req);
    RouteOptions options = {};
};

// Adds a resource's routes, read as one table.
template <typename Context>
void addRoutes(Router &router, Context &context, std::initializer_list<Route<Context>> routes)
{
    for (const Route<Context> &route : routes)
        router.add(
            route.method, QString::fromLatin1(route.path),
            [&context, handler = route.handler](Request &req) { return handler(context, req); },
            route.options);
}

} // namespace kelumo::server

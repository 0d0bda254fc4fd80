/*
 * Wraps a JSON value in a successful answer, with status 200 or 201.
 */
#pragma once

#include "core/http.h"

namespace kelumo::server {

inline Response ok(const Json &value)
{
    return Response::json(200, value);
}
inline Response created(const Json &value)
{
    return Response::json(201, value);
}

} // namespace kelumo::server

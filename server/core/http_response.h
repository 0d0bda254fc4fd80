#pragma once

#include "core/http.h"

#include <QByteArray>

#include <optional>

namespace kelumo::server {

// An answer as it goes on the wire: status line, headers, then the body unless
// withBody is false (HEAD). nullopt when a header value holds a carriage return or a
// line feed, which would end the header there and let the rest pass for headers or a
// further answer of the server's own.
std::optional<QByteArray> serializeResponse(const Response &res, bool keepAlive, bool withBody);
// The status line and headers alone, checked the same way; the body, when sent
// (sendsBody), follows them unchanged.
std::optional<QByteArray> serializeHead(const Response &res, bool keepAlive);
bool sendsBody(const Response &res, bool withBody);

} // namespace kelumo::server

#pragma once

#include "fake_http_server.h"

#include <optional>

// The credit data of the gallery's member 102 in the studio's company: course
// types, prices, movements and their ledger. Nothing for other requests.
std::optional<FakeResponse> billingGalleryAnswer(const RecordedRequest &r);

#pragma once

#include "fake_http_server.h"

#include <optional>

class QWidget;
class Screen;

// The members' course offer of the gallery's studio: a dozen courses in
// every state a member meets, their participants and exercises. Nothing
// for the other requests.
std::optional<FakeResponse> coursOfferAnswer(const RecordedRequest &request);

// Clicks, once the offer has loaded, the named button of the screen's
// first card (its participants, its exercises) so that the dialog shows.
void clickOfferCardButton(QWidget *window, const char *button);
// Scrolls the offer to its last card once it has loaded.
void scrollOfferToEnd(QWidget *window);

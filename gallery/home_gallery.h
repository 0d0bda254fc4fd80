#pragma once

#include "gallery.h"

#include "fake_http_server.h"

#include <functional>
#include <optional>

class FakeHttpServer;
class FakeSecureStore;
class Screen;

// Where the home screens of the gallery get their data and their session.
void setHomeGalleryBackend(FakeHttpServer *server, FakeSecureStore *secure);

// The home screen of each role, a module menu, the settings and the connection
// screens, on a studio's fixture data served by the fake server.
QList<GalleryEntry> homeGalleryEntries();

// Answers of another gallery file, asked before the studio's own (the course
// screens answer the course paths with fuller records).
using GalleryAnswers = std::function<std::optional<FakeResponse>(const RecordedRequest &)>;
void addGalleryAnswers(GalleryAnswers answers);
// A screen pushed over the signed-in home screen of a role.
QWidget *galleryOverHome(const QString &role, const std::function<Screen *()> &screen);

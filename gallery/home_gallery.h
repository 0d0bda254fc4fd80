#pragma once

#include "gallery.h"

class FakeHttpServer;
class FakeSecureStore;

// Where the home screens of the gallery get their data and their session.
void setHomeGalleryBackend(FakeHttpServer *server, FakeSecureStore *secure);

// The home screen of each role, a module menu, the settings and the connection
// screens, on a studio's fixture data served by the fake server.
QList<GalleryEntry> homeGalleryEntries();

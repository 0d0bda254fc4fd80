#pragma once

#include "gallery.h"

// The course list, the course form (new, saved, locked) and its repetition
// dialog, over the studio's home screen.
QList<GalleryEntry> coursGalleryEntries();

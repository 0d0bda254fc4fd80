#pragma once

#include "gallery.h"

// The course calendar of a studio's room, in week and in month view, with
// coach colours, a validated course, a cancelled one and two that clash.
QList<GalleryEntry> coursCalendarGalleryEntries();

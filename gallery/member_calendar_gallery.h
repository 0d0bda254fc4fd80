#pragma once

#include "gallery.h"

// The member's calendar of the gallery's studio this week, in the week and
// the month views, with an entry's details open, and placing a plan.
QList<GalleryEntry> memberCalendarGalleryEntries();

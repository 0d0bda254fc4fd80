#pragma once

#include "gallery.h"

// The staff invoice list, the member's invoices, an invoice's detail and the
// invoice parameter dialog, over the studio's home screen.
QList<GalleryEntry> invoicesGalleryEntries();

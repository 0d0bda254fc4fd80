#pragma once

#include "gallery.h"

// The PDF preview of an invoice, as staff and members open it.
QList<GalleryEntry> pdfGalleryEntries();

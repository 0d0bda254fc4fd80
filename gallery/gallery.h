#pragma once

#include "services/colors.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

// One screen of the gallery: a name for its files and what builds it. The
// widget is shown at each size; dialogs it opens are drawn over it.
struct GalleryEntry
{
    QString name;
    std::function<QWidget *()> factory;
    // Time given to the screen to load (fake server answers, timers) before the picture.
    int settleMs = 150;
};

struct GalleryTheme
{
    QString name;
    ColorScheme scheme;
};

// Every screen the gallery renders. Add new screens to gallery.cpp.
QList<GalleryEntry> galleryEntries();
QList<GalleryTheme> galleryThemes();
QList<QSize> gallerySizes();

// Applies the theme to the whole application, as the main window does.
void applyGalleryTheme(const GalleryTheme &theme);
// The name of the theme last applied.
QString currentGalleryTheme();
// Shows the widget at the size, lets it settle and takes its picture with any
// dialog it opened drawn over a dimmed copy.
QImage renderEntry(const GalleryEntry &entry, const QSize &size);

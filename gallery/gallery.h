#pragma once

#include "services/colors.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class FakeHttpServer;
class QWidget;

// One screen of the gallery: a name for its files and what builds it. The
// widget is shown at each size; dialogs it opens are drawn over it. Each shot
// waits until its window is quiet: no request open at the fake server or in
// the client, no busy indicator running, for a short while in a row
// (waitUntilQuiet). A window still busy after ten seconds fails the run.
struct GalleryEntry
{
    QString name;
    std::function<QWidget *()> factory;
    // No longer waited: the shot waits until the window is quiet. Kept so that
    // declarations giving it still build.
    int settleMs = 150;
    // What a user does once the window is quiet (opens a dialog, picks an entry),
    // before the picture; the shot then waits until it is quiet again.
    std::function<void(QWidget *)> then = {};
    // The picture shows a loading state on purpose: its spinners are not waited for.
    bool showsBusy = false;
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
// The fake server the gallery's screens talk to; its open requests keep a shot waiting.
void setGalleryServer(FakeHttpServer *server);

// Shows the widget at the size, waits until it is quiet and takes its picture
// with any dialog it opened drawn over a dimmed copy. `shot` names the picture
// in messages. Gives a null image when the window did not settle, with what
// was still busy in `failure`.
QImage renderEntry(const GalleryEntry &entry, const QSize &size, const QString &shot, QString *failure);

// Waits until the window is quiet (see GalleryEntry); `spinnersAllowed` waits
// for the requests only. False after ten seconds, with what was still busy in
// `busy`.
bool waitUntilQuiet(QWidget *window, bool spinnersAllowed, QString *busy);
// For a factory that must see something load before it goes on (a list's rows
// before a click): waits until `ready` holds. After ten seconds the shot being
// built fails, with `what` in the message.
bool galleryWaitFor(const std::function<bool()> &ready, const QString &what);

// screen_gallery OUTPUT_DIR [NAME...]
//
// Renders the registered screens (all, or those named) in every gallery theme
// at 1280x720 and 1920x1080 into OUTPUT_DIR/<name>_<theme>_<w>x<h>.png.
// Data comes from fakes: no server and no stored session are needed.

#include "fake_http_server.h"
#include "fake_platform.h"
#include "gallery.h"
#include "home_gallery.h"
#include "main_app.h"
#include "services/build_config.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("screen_gallery"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        err << "usage: screen_gallery OUTPUT_DIR [SCREEN...]\n";
        err << "screens:";
        for (const GalleryEntry &e : galleryEntries())
            err << ' ' << e.name;
        err << '\n';
        return 2;
    }
    const QString outputDir = args.takeFirst();
    if (!QDir().mkpath(outputDir)) {
        err << "cannot create the folder " << outputDir << '\n';
        return 1;
    }

    MainApp::installLocale();
    // Kept for the whole run: screens reach the platform through these fakes.
    FakePlatform fakes = FakePlatform::install();
    FakeHttpServer server;
    buildconfig::overrideApiBaseUrls({server.baseUrl()});
    // No update offers in the pictures: the manifest address answers 404.
    fakes.prefs->values[QStringLiteral("update_manifest_url")] =
        server.baseUrl() + QStringLiteral("/manifest.json");
    setHomeGalleryBackend(&server, fakes.secure);
    setGalleryServer(&server);

    QList<GalleryEntry> entries = galleryEntries();
    if (!args.isEmpty()) {
        QList<GalleryEntry> chosen;
        for (const QString &name : args) {
            const auto it =
                std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.name == name; });
            if (it == entries.end()) {
                err << "unknown screen: " << name << '\n';
                return 2;
            }
            chosen.append(*it);
        }
        entries = chosen;
    }

    int written = 0;
    for (const GalleryTheme &theme : galleryThemes()) {
        applyGalleryTheme(theme);
        for (const GalleryEntry &entry : entries) {
            for (const QSize &size : gallerySizes()) {
                const QString shot = QStringLiteral("%1_%2_%3x%4")
                                         .arg(entry.name, theme.name)
                                         .arg(size.width())
                                         .arg(size.height());
                QString failure;
                const QImage image = renderEntry(entry, size, shot, &failure);
                if (image.isNull()) {
                    // A picture of a screen still loading is no picture of it.
                    err << "screen_gallery: " << failure << '\n';
                    return 1;
                }
                const QString file = QDir(outputDir).filePath(shot + QStringLiteral(".png"));
                if (!image.save(file)) {
                    err << "cannot write " << file << '\n';
                    return 1;
                }
                out << file << '\n';
                ++written;
            }
        }
    }
    out << written << " images\n";
    return 0;
}

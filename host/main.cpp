#include "first_paint_report.h"
#include "main_app.h"
#include "platform/bind_desktop_platform.h"
#include "services/build_config.h"

#include <QApplication>
#include <QMainWindow>

#ifdef Q_OS_WIN
#include "windows_shell.h"
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    windowsshell::attachConsole();
#endif
    QApplication application(argc, argv);
#ifdef Q_OS_WIN
    // Made after the QApplication: Qt's Windows platform plugin has initialised
    // OLE on this thread by now, so this only makes sure the thread is a
    // single-threaded apartment and initialises COM only if Qt did not.
    const win32::ComApartment com;
#endif
    QApplication::setOrganizationName(QStringLiteral("Kelumo"));
    QApplication::setApplicationName(QStringLiteral("kelumo"));
    QApplication::setApplicationVersion(buildconfig::version());

    bindDesktopPlatform();
#ifdef Q_OS_WIN
    windowsshell::bindResourceVersion();
#endif
    MainApp::installLocale();

    const FirstPaintReport firstPaintReport;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kelumo"));
    window.setCentralWidget(new MainApp());
    window.setGeometry(10, 10, 1280, 720);
#ifdef Q_OS_WIN
    // The native window exists from here on, so the title bar takes the
    // user's theme before it is first seen.
    if (!window.winId() || !window.windowHandle()) return win32::reportViewFailure();
    windowsshell::followTitleBarTheme(window);
    windowsshell::showOnFirstFrame(window);
#else
    // The X11 window is mapped on show(); Qt creates it without a background
    // of its own, so the server draws nothing into it before the first frame.
    window.show();
#endif
    return application.exec();
}

#include "main_app.h"
#include "platform/bind_desktop_platform.h"
#include "services/build_config.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelumo"));
    QApplication::setApplicationName(QStringLiteral("kelumo"));
    QApplication::setApplicationVersion(buildconfig::version());

    bindDesktopPlatform();
    MainApp::installLocale();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("kelumo"));
    window.setCentralWidget(new MainApp());
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return application.exec();
}

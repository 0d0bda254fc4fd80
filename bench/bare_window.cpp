// The floor of the start-up benchmark: a Qt Widgets window with nothing of
// Kelumo in it, built like the client (same compiler, flags and Qt), showing
// the window the client shows (title, geometry) with one painted widget.
//
// Writes "first-paint" on the error stream once that widget's first frame is
// painted, then "rss-kib N" half a second later, and keeps running until
// it is killed: bench_startup measures it beside the client.
#include "first_paint_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelumo"));
    QApplication::setApplicationName(QStringLiteral("bare-window"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    auto *label = new QLabel(QStringLiteral("Bonjour"));
    label->setObjectName(QStringLiteral("bare.label"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.setGeometry(10, 10, 1280, 720);
    FirstPaintProbe probe(QStringLiteral("bare.label"));
    window.show();
    return application.exec();
}

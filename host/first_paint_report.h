#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

// With KELUMO_REPORT_FIRST_PAINT set in the environment, writes the line
// "first-paint" on the error stream once the first frame of the sign-in card
// is on the window (bench/bench_startup times it). Without it, does nothing.
class FirstPaintReport : public QObject
{
public:
    FirstPaintReport()
    {
        if (qEnvironmentVariableIsSet("KELUMO_REPORT_FIRST_PAINT")) qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("login.submit")) {
            qApp->removeEventFilter(this);
            // The frame is flushed to the window right after its paint events.
            QTimer::singleShot(0, [] {
                std::fputs("first-paint\n", stderr);
                std::fflush(stderr);
            });
        }
        return false;
    }
};

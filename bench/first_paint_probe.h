#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>

// Resident set size of this process in KiB (VmRSS of /proc/self/status), -1
// when it cannot be read.
inline long residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Watches paint events for the widget of the given object name; once its
// first frame has been painted and flushed, writes "first-paint" on the
// error stream, and "rss-kib N" half a second later.
class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(QString objectName) : name_(std::move(objectName))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == name_) {
            qApp->removeEventFilter(this);
            // The backing store is flushed right after the paint events of a
            // frame; a zero timer runs once the frame is on the window.
            QTimer::singleShot(0, [] {
                std::fputs("first-paint\n", stderr);
                std::fflush(stderr);
            });
            QTimer::singleShot(500, [] {
                std::fprintf(stderr, "rss-kib %ld\n", residentKib());
                std::fflush(stderr);
            });
        }
        return false;
    }

private:
    QString name_;
};

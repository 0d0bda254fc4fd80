// The calendar grid with thousands of appointments: a full paint of a week
// of one room holding 2,000 and 5,000 (many overlapping), of a month holding
// 10,000, and the repaint of one drag step (the ghost following the
// pointer). Printed as ratios to one frame at 60 Hz (16 ms): the median of
// several paints, and the slowest.
#include "calendar/calendar_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double FrameMs = 16.0;
constexpr int Rounds = 15;

std::vector<CalendarAppointment> appointments(int count, const QDate &first, int days)
{
    static const char *names[] = {"Yoga du matin", "Pilates",    "Boxe anglaise",
                                  "Zumba",         "Stretching", "Aquagym"};
    QRandomGenerator random(42);
    std::vector<CalendarAppointment> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(random.bounded(days));
        const QDateTime start(day, QTime(6 + random.bounded(15), 15 * random.bounded(4)));
        CalendarAppointment appointment;
        appointment.id = i + 1;
        appointment.start = start;
        appointment.end = start.addSecs(60 * (30 + 15 * random.bounded(7)));
        appointment.subject = QString::fromUtf8(names[i % 6]) + QStringLiteral(" %1").arg(i + 1);
        appointment.background = QColor::fromHsv((i * 37) % 360, 120, 220);
        appointment.foreground = Qt::black;
        out.push_back(appointment);
    }
    return out;
}

// Paints the grid's surface `Rounds` times; gives the median and the slowest, in ms.
std::pair<double, double> timePaints(CalendarGrid *grid, bool invalidate)
{
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<CalendarAppointment> copy(grid->appointments());
        QElapsedTimer timer;
        timer.start();
        if (invalidate) // the list handed again, as after a reload, and laid out anew
            grid->setAppointments(std::move(copy));
        grid->viewport()->render(&image);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void report(const char *what, std::pair<double, double> ms)
{
    std::printf("%-44s median %7.2f ms = %5.2f frame   slowest %7.2f ms = %5.2f frame\n", what, ms.first,
                ms.first / FrameMs, ms.second, ms.second / FrameMs);
}

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDate monday(2025, 3, 3);
    CalendarView view;
    CalendarSettings settings;
    settings.slotMinutes = 15;
    settings.slotHeight = 40;
    view.setSettings(settings);
    view.setDate(monday);
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();

    for (int count : {2000, 5000}) {
        view.setView(CalendarViewKind::Week);
        view.setAppointments(appointments(count, monday, 7));
        const QByteArray label =
            QByteArray("week, ") + QByteArray::number(count) + " appointments, full paint";
        report(label.constData(), timePaints(view.grid(), true));
    }

    // One drag step: the press is taken, the pointer moves a slot down; the
    // repaint shows the ghost and the appointment left behind.
    {
        CalendarGrid *grid = view.grid();
        QWidget *surface = grid->viewport();
        const QRect box = grid->appointmentRect(grid->appointments().front().id);
        sendMouse(surface, QEvent::MouseButtonPress, box.center(), Qt::LeftButton);
        QImage image(surface->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round) {
            sendMouse(surface, QEvent::MouseMove, box.center() + QPoint(0, 20 + 10 * round), Qt::LeftButton);
            QElapsedTimer timer;
            timer.start();
            surface->render(&image);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        sendMouse(surface, QEvent::MouseButtonRelease, box.center() + QPoint(0, 20), Qt::NoButton);
        std::sort(times.begin(), times.end());
        report("week, 5000 appointments, drag step repaint", {times[times.size() / 2], times.back()});
    }

    view.setView(CalendarViewKind::Month);
    view.setAppointments(appointments(10000, QDate(2025, 2, 24), 42));
    report("month, 10000 appointments, full paint", timePaints(view.grid(), true));
    view.setView(CalendarViewKind::TimelineWeek);
    view.setAppointments(appointments(5000, monday, 7));
    report("timeline week, 5000 appointments, full paint", timePaints(view.grid(), true));
    return 0;
}

/*
 * Turns an arc by advancing an angle on a timer and repainting. It starts running on construction,
 * and stopping it also hides it.
 */
#include "widgets/busy_indicator.h"

#include <QPainter>

BusyIndicator::BusyIndicator(QWidget *parent, int diameter) : QWidget(parent), diameter_(diameter)
{
    setFixedSize(diameter, diameter);
    // Clicks pass through to whatever lies beneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 30 steps of 12 degrees make a turn, about half a second at 16 ms each.
        angle_ = (angle_ + 12) % 360;
        update();
    });
    timer_.setInterval(16);
    setRunning(true);
}

void BusyIndicator::setRunning(bool running)
{
    if (running) timer_.start();
    else timer_.stop();
    setVisible(running);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pen = std::max(2, diameter_ / 10);
    const QColor c = color_.isValid() ? color_ : palette().color(QPalette::Highlight);
    p.setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts sixteenths of a degree anticlockwise; the minus sign makes the arc turn clockwise.
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

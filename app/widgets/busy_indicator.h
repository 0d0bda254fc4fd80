/*
 * Declares a spinner whose timer is its only running flag: isRunning() asks the timer, so the two
 * cannot disagree.
 */
#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate spinner: an arc turning while the widget is running.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 32);
    void setRunning(bool running);
    bool isRunning() const { return timer_.isActive(); }
    void setColor(const QColor &c) { color_ = c; update(); }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer timer_;
    // In degrees, kept from 0 to 359 by the timer's callback.
    int angle_ = 0;
    int diameter_;
    // While invalid, the palette's Highlight is used.
    QColor color_;
};

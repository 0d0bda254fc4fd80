/*
 * Paints a checkable button as a rounded track with a round thumb, in colours from the palette,
 * while QAbstractButton handles input and holds the checked state.
 */
#include "widgets/toggle_switch.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QColor accent = pal.color(QPalette::Highlight);
    // The inset leaves room for the 1.5-pixel outline, half of which falls outside the track.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(isChecked() ? Qt::NoPen : QPen(pal.color(QPalette::Mid), 1.5));
    p.setBrush(isChecked() ? accent : pal.color(QPalette::Base));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 24 the track is 22 high and runs from x = 1 to 43. Checked, the thumb is 16 wide
    // and starts at 24; unchecked, it is 12 wide and starts at 6.
    const qreal d = track.height() - (isChecked() ? 6 : 10);
    const qreal x = isChecked() ? track.right() - d - 3 : track.left() + 5;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Mid));
    p.drawEllipse(QRectF(x, track.center().y() - d / 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

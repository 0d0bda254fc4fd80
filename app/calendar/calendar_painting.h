#pragma once

#include "calendar/calendar_types.h"

#include <QIcon>
#include <QStringList>
#include <functional>

class QFontMetrics;
class QPainter;

// How one appointment looks: what a screen's drawing callback decides (its
// colours, a struck-through name, a mark in a corner) before handing it to
// drawCalendarAppointment, which lays the box and the text out alike for
// every screen.
struct CalendarAppointmentLook
{
    QColor background, foreground, border; // an invalid border draws none
    QString text;
    bool struckThrough = false;
    double opacity = 1.0;
    QIcon topLeftIcon, topRightIcon;
    int maxLines = 3;
};

// The drawing callback: paints `appointment` into `cell.rect`. The painter is
// clipped to the grid, not to the cell.
using CalendarAppointmentPainter =
    std::function<void(QPainter &, const CalendarAppointment &, const CalendarCell &)>;
// The text shown 400 ms after the pointer stops on an appointment; empty, none.
using CalendarTooltipProvider = std::function<QString(const CalendarAppointment &)>;

// The look of an appointment in its own colours (the fallbacks when invalid).
CalendarAppointmentLook defaultAppointmentLook(const CalendarAppointment &appointment,
                                               const QColor &fallbackBackground,
                                               const QColor &fallbackForeground);
void drawCalendarAppointment(QPainter &painter, const CalendarCell &cell,
                             const CalendarAppointmentLook &look);

// `text` broken at spaces into at most `maxLines` lines of `width` pixels,
// the last one cut with an ellipsis when the text goes on.
QStringList calendarTextLines(const QString &text, const QFontMetrics &metrics, int width, int maxLines);

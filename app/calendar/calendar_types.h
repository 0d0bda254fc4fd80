#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

// The views a calendar offers, in the order of its view menu.
enum class CalendarViewKind {
    Day,
    Week,
    WorkWeek,
    Month,
    TimelineDay,
    TimelineWeek,
    TimelineWorkWeek,
};

// One entry of the calendar. The calendar knows nothing of what it stands
// for: the screen keeps its own records and finds them again by `id`.
struct CalendarAppointment
{
    QVariant id;
    QDateTime start, end;
    QString subject;
    QColor background, foreground; // invalid: the calendar's own colours
    bool allDay = false;
};

// How the grid is cut and labelled. The defaults are a week from Monday,
// Saturday and Sunday off, half-hour slots of 40 px, working hours 8 to 18.
struct CalendarSettings
{
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
    QList<Qt::DayOfWeek> nonWorkingDays{Qt::Saturday, Qt::Sunday};
    int slotMinutes = 30;  // length of a time slot
    int slotHeight = 40;   // its height in the day views, its width in the timelines
    int startHour = 0;     // first hour shown
    int endHour = 24;      // hour the grid stops at
    int workStartHour = 8; // scrolled to when the calendar opens
    int workEndHour = 18;
    QString timeLabelFormat = QStringLiteral("HH:mm");
    QString dayHeaderFormat = QStringLiteral("ddd d");  // above each day column
    QString monthHeaderFormat = QStringLiteral("dddd"); // above each month column
    QString agendaDateFormat = QStringLiteral("dddd d MMMM yyyy");
    bool showDatePicker = true;
    bool allowDragAndDrop = true;
    bool allowResize = true;
    bool showMonthAgenda = true;
};

// What a drag, a resize, a keyboard move or an undo changes: the new times
// and the times before, so that the screen may refuse and reload.
struct CalendarChange
{
    enum class Kind { Move, Resize };
    enum class Origin { Mouse, Keyboard, Undo };
    QVariant id;
    QDateTime oldStart, oldEnd, newStart, newEnd;
    Kind kind = Kind::Move;
    Origin origin = Origin::Mouse;
};

// Where and how one appointment is drawn, handed to the drawing callback.
struct CalendarCell
{
    QRectF rect;
    bool selected = false;
    bool ghost = false;   // the shadow that follows a drag or a resize
    bool compact = false; // a one-line bar (month view, all-day strip)
};

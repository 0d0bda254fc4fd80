#pragma once

#include "calendar/calendar_painting.h"
#include "calendar/calendar_types.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QTimer>
#include <vector>

// The painted grid of a calendar: every view, every appointment and the
// drag ghost are drawn by this one widget, so that a week of thousands of
// appointments costs one paint, not thousands of widgets. It keeps its own
// copy of the appointments, moved in place when the user drops one; the
// screen that refuses the move puts it back by handing the list again.
class CalendarGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CalendarGrid(QWidget *parent = nullptr);

    void setSettings(const CalendarSettings &settings);
    const CalendarSettings &settings() const { return settings_; }
    void setView(CalendarViewKind view);
    CalendarViewKind view() const { return view_; }
    void setDate(const QDate &date);
    QDate date() const { return date_; }
    const QList<QDate> &visibleDays() const { return days_; }

    void setAppointments(std::vector<CalendarAppointment> appointments);
    const std::vector<CalendarAppointment> &appointments() const { return appointments_; }
    const CalendarAppointment *appointment(const QVariant &id) const;
    // Moves an appointment in place (an accepted change shown at once).
    void updateAppointment(const QVariant &id, const QDateTime &start, const QDateTime &end);

    void setAppointmentPainter(CalendarAppointmentPainter painter)
    {
        painter_ = std::move(painter);
        viewport()->update();
    }
    void setTooltipProvider(CalendarTooltipProvider provider) { tooltip_ = std::move(provider); }

    // The selection the keyboard moves: an appointment, or else a slot.
    QVariant selectedId() const { return selectedId_; }
    QDateTime selectedSlot() const { return selectedSlot_; }
    QDate selectedDay() const { return selectedDay_; }
    // What a screen reader says of the selection.
    QString selectionDescription() const;
    void selectAppointment(const QVariant &id);
    void selectSlot(const QDateTime &slot);
    // Where on the viewport a moment of a visible day lies: inside that
    // minute of its day column in the day views, of the first lane in the
    // timelines, the day's cell centre in the month. For tests and for the
    // screen's own pointers.
    QPoint pointAt(const QDateTime &time) const;
    // The rectangle of an appointment on the viewport (its first piece).
    QRect appointmentRect(const QVariant &id) const;
    // Scrolls the day views to the working hours.
    void scrollToWorkingHours();

    // Sends the previous times of the last move or resize back through the
    // path the move went (dragEnded or resizeEnded); false when none is left.
    bool undo();
    bool canUndo() const { return !undo_.empty(); }
    // Takes a change the screen refused (or the server did) off the undo
    // steps, when it is the last one: there is nothing to send back.
    void forgetChange(const CalendarChange &change);

    static constexpr int TooltipDelayMs = 400;
    static constexpr int LongPressMs = 600;

signals:
    void appointmentTapped(const CalendarAppointment &appointment);
    void slotTapped(const QDateTime &slot);
    void dayTapped(const QDate &day);
    void appointmentLongPressed(const CalendarAppointment &appointment);
    void dragEnded(const CalendarChange &change);
    void resizeEnded(const CalendarChange &change);
    void removeRequested(const CalendarAppointment &appointment);
    void selectionChanged();
    // The keyboard walked past the visible days: the view follows.
    void dateRequested(const QDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Item
    {
        int index = -1; // into appointments_
        QRectF rect;    // on the content (scrolled) or on the viewport (fixed)
        bool fixed = false;
        bool compact = false;
        QDate day;
    };
    struct More
    {
        QRectF rect;
        QDate day;
        int count = 0;
    };
    enum class Mode { Idle, Pressed, Dragging, Resizing };

    // Geometry of the current view.
    int gutterWidth() const;
    int headerHeight() const;
    int allDayHeight() const;
    QRectF bodyRect() const; // the scrolled part, on the viewport
    double pixelsPerMinute() const;
    int shownMinutes() const;
    double dayExtent() const; // a day's width (columns) or length (timelines)
    QPointF contentOffset() const;
    QRectF monthCell(int dayIndex) const;
    int dayIndexAt(const QPoint &pos) const;
    QDateTime timeAt(const QPoint &pos) const; // minute precision; invalid off the grid
    QRectF rangeRect(int dayIndex, double fromMinute, double toMinute, int column, int columns) const;
    QRectF toViewport(const Item &item) const;

    void relayout();
    void layoutTimed();
    void layoutMonth();
    void updateScrollBars();
    const Item *itemAt(const QPoint &pos) const;

    void paintHeader(QPainter &painter) const;
    void paintTimeBody(QPainter &painter, const QRect &exposed) const;
    void paintTimelineBody(QPainter &painter, const QRect &exposed) const;
    void paintMonth(QPainter &painter) const;
    void paintItems(QPainter &painter, const QRect &exposed) const;
    void paintSelection(QPainter &painter) const;
    void paintGhost(QPainter &painter) const;
    void paintOne(QPainter &painter, const CalendarAppointment &appointment, const CalendarCell &cell) const;

    // Interaction.
    void beginChange(const Item &item, bool resize);
    void trackChange(const QPoint &pos, bool autoScroll = true);
    void finishChange();
    void commitChange(CalendarChange change);
    void moveSelection(int key);
    bool focusNextPrevChild(bool next) override;
    void keyboardChange(int key, bool resize);
    void announceSelection();
    void showTooltip();

    CalendarSettings settings_;
    CalendarViewKind view_ = CalendarViewKind::Week;
    QDate date_ = QDate::currentDate();
    QList<QDate> days_;
    std::vector<CalendarAppointment> appointments_;
    std::vector<Item> items_;
    std::vector<More> more_;
    int allDayLanes_ = 0;
    bool dirty_ = true;
    bool scrolledOnce_ = false;
    CalendarAppointmentPainter painter_;
    CalendarTooltipProvider tooltip_;

    QVariant selectedId_;
    QDateTime selectedSlot_;
    QDate selectedDay_;

    Mode mode_ = Mode::Idle;
    int pressIndex_ = -1;
    QPoint pressPos_;
    QDateTime pressTime_;
    QDateTime ghostStart_, ghostEnd_;
    bool longPressed_ = false;
    bool pressOnEdge_ = false;
    QTimer longPress_;
    QTimer tooltipTimer_;
    int hoverIndex_ = -1;
    QPoint hoverPos_;
    std::vector<CalendarChange> undo_;
};

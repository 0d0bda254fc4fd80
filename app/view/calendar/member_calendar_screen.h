#pragma once

#include "calendar/calendar_types.h"
#include "services/calendar_service.h"
#include "widgets/screen.h"

#include <memory>
#include <optional>
#include <vector>

class BusyIndicator;
class CalendarView;
class EmptyState;
class QAction;
class QStackedWidget;
class StatusBanner;
struct MemberCalendarCaches;

// "Mon calendrier": the signed-in member's courses and scheduled plans. A
// click on an entry shows its details; the member moves and stretches the
// plans he scheduled himself. Opened with a plan, a click on a free slot
// schedules that plan there for one hour (as often as he clicks).
class MemberCalendarScreen : public Screen
{
    Q_OBJECT
public:
    explicit MemberCalendarScreen(std::optional<int> planId = std::nullopt, QWidget *parent = nullptr);
    ~MemberCalendarScreen() override;

    // After a change, the calendar loads again this long after its next redraw.
    static constexpr int DeferredReloadMs = 150;

    CalendarView *calendar() const { return calendar_; }
    const std::vector<CalendarEvent> &events() const { return events_; }
    bool isLoading() const { return loading_; }
    std::optional<int> placingPlanId() const { return planId_; }

protected:
    QCoro::Task<> opened() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> fillCaches();
    void redraw();
    void showState();
    // Loads again 150 ms after the next redraw, if the screen still shows then.
    void deferredLoad();

    QCoro::Task<> place(QDateTime slot);
    QCoro::Task<> showDetails(CalendarAppointment appointment);
    QCoro::Task<> changePlan(CalendarChange change);
    QCoro::Task<> exportIcs();

    std::optional<int> planId_;
    QAction *export_;
    QStackedWidget *pages_;
    BusyIndicator *busy_;
    EmptyState *empty_;
    QWidget *calendarPage_;
    StatusBanner *placing_ = nullptr;
    CalendarView *calendar_;

    std::vector<CalendarEvent> events_;
    std::unique_ptr<MemberCalendarCaches> caches_;
    bool loaded_ = false;
    bool loading_ = false;
    bool loadAgain_ = false;
    bool reloadAwaitsPaint_ = false;
    bool reloadPending_ = false;
    bool detailsOpen_ = false;
    bool exporting_ = false;
    int working_ = 0; // placements and updates under way
};

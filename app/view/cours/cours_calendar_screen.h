#pragma once

#include "services/cours_service.h"
#include "services/salles_service.h"
#include "services/session.h"
#include "view/cours/cours_calendar_rules.h"
#include "widgets/screen.h"

#include <QDateTime>
#include <QList>
#include <map>
#include <optional>
#include <vector>

class ChoiceList;
class Chip;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SalleCalendar;
struct CalendarChange;

// "Cours par salle": a company's courses as a week calendar, one tab per
// room. A click on a free slot creates a course there, a click on a course
// opens it, a drag (or the keyboard) moves or stretches it, a long press (or
// Delete) cancels it; Ctrl+Z sends a move back. Slot length and slot height
// are the user's settings, changed here. Cancelled and validated courses
// cannot be moved, and a validated one cannot be cancelled.
class CoursCalendarScreen : public Screen
{
    Q_OBJECT
public:
    explicit CoursCalendarScreen(QWidget *parent = nullptr);

    static constexpr int MinSlotHeight = 20;
    static constexpr int MaxSlotHeight = 240;
    static constexpr int SlotHeightStep = 10;
    // The slot lengths the settings menu offers, in minutes.
    static QList<int> slotChoices();

    int slotMinutes() const { return slot_; }
    int slotHeight() const { return height_; }
    bool showsCancelled() const { return showCancelled_; }
    std::optional<int> societeId() const { return societeId_; }
    // The calendar of the room whose tab is chosen; none without rooms.
    SalleCalendar *visibleCalendar() const;
    QList<SalleCalendar *> calendars() const { return calendars_; }
    // The menu of slot lengths behind "Paramètres calendrier".
    QMenu *slotMenu() const { return slotMenu_; }

protected:
    QCoro::Task<> opened() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RoomCourses
    {
        std::vector<CoursDto> courses;
        std::map<int, int> participants;
        int generation = 0;
    };

    QCoro::Task<> loadSalles();
    QCoro::Task<> loadCoaches();
    QCoro::Task<> loadVisible();
    QCoro::Task<> chooseSociete(int societeId);
    void buildTabs();
    void showTab(int index);
    void showCourses(SalleCalendar *calendar);

    QCoro::Task<> openCours(CoursDto cours);
    QCoro::Task<> createAt(int salleId, int societeId, QDateTime start);
    QCoro::Task<> askCancel(CoursDto cours);
    QCoro::Task<> change(SalleCalendar *calendar, CoursDto cours, CalendarChange change);
    QCoro::Task<> move(SalleCalendar *calendar, CalendarChange change, CoursDto cours, QDateTime start,
                       QDateTime end);
    QCoro::Task<> createNext();
    QCoro::Task<> exportIcs();

    void working(bool started);
    void zoom(int step);
    void chooseSlot(int minutes);
    void toggleCancelled();
    void refreshActions();
    void fillSlotMenu();
    void placeSettingsButton();

    Session session_;
    std::vector<SocieteDto> societes_;
    std::optional<int> societeId_;
    std::vector<SalleDto> salles_;
    std::map<int, RoomCourses> rooms_; // by room id
    std::map<int, cours_calendar::CoachStyling> coaches_;
    int slot_ = 15;
    int height_ = 60;
    bool showCancelled_ = false;
    int visible_ = -1;
    int working_ = 0;

    ChoiceList *societe_;
    QWidget *tabsRow_;
    QHBoxLayout *tabsLayout_;
    QButtonGroup *tabGroup_;
    QStackedWidget *pages_;
    QLabel *empty_;
    QPushButton *settingsButton_;
    QMenu *slotMenu_;
    QList<SalleCalendar *> calendars_;
    QAction *cancelledAction_, *zoomOutAction_, *zoomInAction_, *newAction_, *exportAction_;
};

/*
 * Runs the member's calendar screen: it loads the events, draws them, and handles placing, moving,
 * details and export. load fetches the events, fillCaches then the people, plans, courses and
 * rooms they refer to, and redraw turns both into appointments for the calendar view. The actions
 * are coroutines sharing events_ and caches_, and a load may replace events_ while one of them
 * waits, so what is needed after a co_await is copied or looked up again. Page, busy mark and
 * export button follow from the flags in showState, which is called again after they change.
 */
#include "view/calendar/member_calendar_screen.h"

#include "calendar/calendar_view.h"
#include "calendar/ics_export.h"
#include "calendar/ics_writer.h"
#include "services/cours_service.h"
#include "services/errors.h"
#include "services/plan_assignments_service.h"
#include "services/plans_service.h"
#include "services/salles_service.h"
#include "services/session.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "services/wire_time.h"
#include "view/calendar/member_calendar_events.h"
#include "view/calendar/member_event_details.h"
#include "widgets/busy_dialog.h"
#include "widgets/busy_indicator.h"
#include "widgets/empty_state.h"
#include "widgets/icons.h"
#include "widgets/status_banner.h"

#include <QAction>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

namespace {

// Serves as the screen's title and is also handed to the writer and the saver of the export.
const QString kCalendarName = QStringLiteral("Mon calendrier");

// The secondary reads of a load: a failure only leaves a name or a colour out.
// People are read as a member may read them: the server keeps their contact
// details from him, which a whole user record would require.
QCoro::Task<std::optional<PersonName>> memberCalendarUser(int id)
{
    try {
        // The co_await has to stand inside the try: handing the task on unawaited would let its
        // failure pass this catch and break off the whole of fillCaches.
        co_return co_await UsersService().personById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// A plan that could not be read is not cached, so the next load asks for it again.
QCoro::Task<std::optional<PlanDto>> memberCalendarPlan(int id)
{
    try {
        co_return co_await PlansService().getById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Only the room and coach ids of the course are kept by fillCaches, not the record itself.
QCoro::Task<std::optional<CoursDto>> memberCalendarCours(int id)
{
    try {
        co_return co_await CoursService().getById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Without its room an entry falls back on another colour and is exported without a location.
QCoro::Task<std::optional<SalleDto>> memberCalendarSalle(int id)
{
    try {
        co_return co_await SallesService().getById(id);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

CalendarSettings memberCalendarSettings()
{
    CalendarSettings s;
    s.startHour = 0;
    s.endHour = 24;
    s.timeLabelFormat = QStringLiteral("HH:mm");
    // Half-hour slots over 24 hours make 48 rows, which at a height of 20 each gives a day 960
    // high.
    s.slotMinutes = 30;
    s.slotHeight = 20;
    s.nonWorkingDays = {Qt::Saturday, Qt::Sunday};
    s.showDatePicker = true;
    s.showMonthAgenda = true;
    // Dragging and stretching are on for all entries; whether a change is accepted is decided
    // afterwards in changePlan.
    s.allowDragAndDrop = true;
    s.allowResize = true;
    return s;
}

// What a plan looks like once moved: the calendar shows it there until the
// next load, whatever the server answers meanwhile.
void movePlanEvent(CalendarEvent &event, const QString &date, const std::optional<QString> &start,
                   const std::optional<QString> &end)
{
    // The day is written to the field and to the raw object, so that readers of either see the
    // same. planTimesOf looks at the field first.
    event.date = date;
    event.raw["datePlanUser"] = date.toStdString();
    // The times change together or not at all. For a whole-day plan both are absent and the event
    // keeps having no start, which is what makes it a whole-day entry.
    if (start && end) {
        event.start = *start;
        event.end = *end;
        event.raw["heureDebut"] = start->toStdString();
        event.raw["heureFin"] = end->toStdString();
    }
}

} // namespace

MemberCalendarScreen::MemberCalendarScreen(std::optional<int> planId, QWidget *parent)
    : Screen(kCalendarName, parent), planId_(planId), caches_(std::make_unique<MemberCalendarCaches>())
{
    setObjectName(QStringLiteral("memberCalendar"));

    export_ = new QAction(icons::themed(Icon::FileDownload, palette().color(QPalette::WindowText)),
                          QStringLiteral("Exporter (ICS)"), this);
    export_->setObjectName(QStringLiteral("memberCalendar.export"));
    export_->setToolTip(QStringLiteral("Exporter (ICS)"));
    connect(export_, &QAction::triggered, this, [this] { run(exportIcs()); });
    addTitleAction(export_);

    pages_ = new QStackedWidget(this);
    auto *busyPage = new QWidget(pages_);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busy_ = new BusyIndicator(busyPage, 40);
    busy_->setObjectName(QStringLiteral("memberCalendar.busy"));
    busy_->setAccessibleName(QStringLiteral("Chargement"));
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    // This page has to be added first, because showState selects it by index 0.
    pages_->addWidget(busyPage);

    empty_ = new EmptyState(QStringLiteral("Aucun événement"), Icon::Calendar,
                            QStringLiteral("memberCalendar.empty"), pages_);
    pages_->addWidget(empty_);

    calendarPage_ = new QWidget(pages_);
    auto *calendarLayout = new QVBoxLayout(calendarPage_);
    calendarLayout->setContentsMargins(12, 8, 12, 12);
    calendarLayout->setSpacing(8);
    // Without a plan to place there is no banner and placing_ stays null.
    if (planId_) {
        placing_ = new StatusBanner(QStringLiteral("memberCalendar.placing"), calendarPage_);
        placing_->setStatus(
            StatusBanner::Tone::Info, Icon::Route,
            QStringLiteral("Cliquez sur un créneau libre pour y placer le parcours (1 heure)"));
        calendarLayout->addWidget(placing_);
    }
    calendar_ = new CalendarView(calendarPage_);
    calendar_->setObjectName(QStringLiteral("memberCalendar.calendar"));
    calendar_->setSettings(memberCalendarSettings());
    calendar_->setView(CalendarViewKind::Week);
    calendarLayout->addWidget(calendar_, 1);
    pages_->addWidget(calendarPage_);
    setBody(pages_);

    connect(calendar_, &CalendarView::slotTapped, this, [this](const QDateTime &slot) {
        if (planId_) run(place(slot));
    });
    connect(calendar_, &CalendarView::appointmentTapped, this,
            [this](const CalendarAppointment &appointment) { run(showDetails(appointment)); });
    // Moving and stretching share one handler, which tells them apart by the kind in the change.
    connect(calendar_, &CalendarView::dragEnded, this,
            [this](const CalendarChange &change) { run(changePlan(change)); });
    connect(calendar_, &CalendarView::resizeEnded, this,
            [this](const CalendarChange &change) { run(changePlan(change)); });
    // The fallback colour follows the company's theme.
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] { redraw(); });
    // Nothing is loading yet, so this shows the empty page, or the calendar when a plan is to be
    // placed, until the first load starts.
    showState();
}

// Defined here because the header only declares MemberCalendarCaches, and the unique_ptr needs the
// complete type to delete it.
MemberCalendarScreen::~MemberCalendarScreen() = default;

QCoro::Task<> MemberCalendarScreen::opened()
{
    co_await load();
}

QCoro::Task<> MemberCalendarScreen::load()
{
    // A reload asked for while one runs comes after it, not beside it.
    if (loading_) {
        // One flag stands for any number of requests made during a load, so a single further load
        // follows them.
        loadAgain_ = true;
        co_return;
    }
    // Set before the first co_await, so that a second call arriving while this one waits sees it.
    loading_ = true;
    showState();
    try {
        // Read into a local first: if the read fails, events_ still holds the previous list and
        // the calendar keeps showing it.
        std::vector<CalendarEvent> events = co_await CalendarService().mine();
        events_ = std::move(events);
        co_await fillCaches();
        // Stays true once a load has succeeded. Until then each attempt shows the waiting page;
        // later ones leave the calendar in view.
        loaded_ = true;
    } catch (const std::exception &e) {
        notify(QStringLiteral("Erreur: ") + displayText(e));
    }
    loading_ = false;
    redraw();
    showState();
    // loading_ is already false here, otherwise the new load would only set the flag again and
    // return. The flag is cleared before the start so that requests made during the new load are
    // noted afresh.
    if (loadAgain_) {
        loadAgain_ = false;
        run(load());
    }
}

QCoro::Task<> MemberCalendarScreen::fillCaches()
{
    // Sets, so that a plan scheduled ten times is read once.
    std::set<int> assigners, plans, courses;
    for (const CalendarEvent &event : events_) {
        if (event.isPlan()) {
            if (const std::optional<int> by = event.assignedBy()) assigners.insert(*by);
            if (const std::optional<int> plan = event.planId()) plans.insert(*plan);
        } else if (event.type == QLatin1String("cours") && event.id) {
            courses.insert(*event.id);
        }
    }

    // The reads of one step start together; each settles by itself.
    std::vector<std::pair<int, QCoro::Task<std::optional<PersonName>>>> userReads;
    for (const int id : assigners)
        if (!caches_->users.contains(id)) userReads.emplace_back(id, memberCalendarUser(id));
    std::vector<std::pair<int, QCoro::Task<std::optional<PlanDto>>>> planReads;
    for (const int id : plans)
        if (!caches_->plans.contains(id)) planReads.emplace_back(id, memberCalendarPlan(id));
    // Unlike people and plans, courses are read on each load even when known, so a newly assigned
    // room or coach replaces the cached one.
    std::vector<std::pair<int, QCoro::Task<std::optional<CoursDto>>>> coursReads;
    for (const int id : courses)
        coursReads.emplace_back(id, memberCalendarCours(id));

    for (auto &[id, read] : userReads)
        if (std::optional<PersonName> user = co_await read) caches_->users[id] = std::move(*user);
    for (auto &[id, read] : planReads)
        if (std::optional<PlanDto> plan = co_await read) caches_->plans[id] = std::move(*plan);
    // Rooms need a second step because their ids are known only once plans and courses have
    // arrived. The loop runs over all plan ids, not just those read now, so that plans cached by
    // an earlier load contribute their room too.
    std::set<int> salles;
    for (const int id : plans)
        if (const auto it = caches_->plans.find(id); it != caches_->plans.end() && it->second.salleId)
            salles.insert(*it->second.salleId);
    for (auto &[id, read] : coursReads) {
        const std::optional<CoursDto> cours = co_await read;
        // A course that could not be read keeps the room and coach an earlier load found for it.
        if (!cours) continue;
        if (cours->salleId) {
            caches_->coursSalle[id] = *cours->salleId;
            salles.insert(*cours->salleId);
        }
        if (cours->coachId) caches_->coursCoach[id] = *cours->coachId;
    }

    std::vector<std::pair<int, QCoro::Task<std::optional<SalleDto>>>> salleReads;
    for (const int id : salles)
        if (!caches_->salles.contains(id)) salleReads.emplace_back(id, memberCalendarSalle(id));
    for (auto &[id, read] : salleReads)
        if (std::optional<SalleDto> salle = co_await read) caches_->salles[id] = std::move(*salle);
}

void MemberCalendarScreen::redraw()
{
    // The theme colour is fetched at each redraw, which is how a theme change reaches entries
    // without a colour of their own.
    calendar_->setAppointments(
        memberAppointments(events_, *caches_, ThemeController::instance().scheme().primaryContainer));
    showState();
}

void MemberCalendarScreen::showState()
{
    // working_ is a count, not a flag: with two updates under way, the end of the first must not
    // clear the busy mark.
    setBusy(loading_ || working_ > 0);
    export_->setEnabled(!exporting_);
    const bool waiting = loading_ && !loaded_;
    busy_->setRunning(waiting);
    if (waiting) {
        pages_->setCurrentIndex(0);
    } else if (events_.empty() && !planId_) {
        // A member placing a plan needs the slots even in an empty calendar.
        pages_->setCurrentWidget(empty_);
    } else {
        pages_->setCurrentWidget(calendarPage_);
    }
}

// Two flags carry the request: reloadPending_ lasts until the timer fires and merges further
// requests into this one, reloadAwaitsPaint_ lasts only until the next paint.
void MemberCalendarScreen::deferredLoad()
{
    if (reloadPending_) return;
    reloadPending_ = true;
    reloadAwaitsPaint_ = true;
    // Makes sure that a paint comes. A hidden screen is not painted, so its timer does not start
    // until it is shown again.
    update();
}

void MemberCalendarScreen::paintEvent(QPaintEvent *event)
{
    Screen::paintEvent(event);
    if (!reloadAwaitsPaint_) return;
    // Cleared at once, so that later paints within the delay do not start a second timer.
    reloadAwaitsPaint_ = false;
    // With the screen as its context the timer is dropped when the screen is destroyed.
    QTimer::singleShot(DeferredReloadMs, this, [this] {
        // Released before the check: even if this reload is skipped because the screen is hidden,
        // a later request gets through.
        reloadPending_ = false;
        if (!isClosed() && isVisible()) run(load());
    });
}

// The slot is taken by value, since the signal's argument may be gone when the coroutine resumes
// after a wait.
QCoro::Task<> MemberCalendarScreen::place(QDateTime slot)
{
    if (!planId_) co_return;
    const int planId = *planId_;
    const Session session = co_await Session::readOrNone();
    if (!session.isSignedIn()) {
        notify(QStringLiteral("Connectez-vous pour planifier"));
        co_return;
    }
    PlanAssignmentDto assignment;
    assignment.planId = planId;
    assignment.userId = session.userId();
    assignment.datePlanUser = slot.date();
    assignment.heureDebut = QTime(slot.time().hour(), slot.time().minute());
    // QTime wraps at midnight: a slot at 23:30 ends at 00:30, an end before its start, which
    // endAfter puts on the next day when the plan is read back.
    assignment.heureFin = assignment.heureDebut->addSecs(3600);
    // Raised only after the early return and lowered below the try, so success and failure both
    // bring the count back.
    ++working_;
    showState();
    try {
        co_await PlanAssignmentsService().create(std::move(assignment));
        notify(QStringLiteral("Parcours ajouté au calendrier"));
        // Nothing is added locally: the new entry appears with the reload, which brings it as the
        // server stored it.
        deferredLoad();
    } catch (const std::exception &e) {
        notify(QStringLiteral("Erreur planification: ") + displayText(e));
    }
    --working_;
    showState();
}

QCoro::Task<> MemberCalendarScreen::showDetails(CalendarAppointment appointment)
{
    // One set of details at a time: the busy dialog holds the window meanwhile.
    if (detailsOpen_) co_return;
    detailsOpen_ = true;
    // A copy, because the details are gathered across a co_await during which a load may replace
    // events_.
    CalendarEvent event;
    if (const CalendarEvent *found = memberEventForKey(events_, appointment.id)) {
        event = *found;
    } else {
        event.type = QStringLiteral("unknown");
        event.title = appointment.subject;
    }
    auto *busy = new BusyDialog(this, QStringLiteral("memberCalendar.loadingDetails"),
                                QStringLiteral("Chargement des détails…"));
    busy->start();
    std::optional<MemberEventDetails> details;
    try {
        details = co_await gatherMemberEventDetails(event);
    } catch (const std::exception &e) {
        // This path returns early, so it has to remove the busy dialog and release detailsOpen_
        // itself; left set, the flag would block all later details.
        busy->stop();
        delete busy;
        detailsOpen_ = false;
        notify(QStringLiteral("Erreur chargement: ") + displayText(e));
        co_return;
    }
    busy->stop();
    delete busy;
    auto *dialog = new MemberEventDetailsDialog(this, *details);
    co_await awaitAnswer(dialog);
    delete dialog;
    // Released only once the dialog is answered and deleted, so clicks made meanwhile open no
    // second one.
    detailsOpen_ = false;
}

QCoro::Task<> MemberCalendarScreen::changePlan(CalendarChange change)
{
    const bool resize = change.kind == CalendarChange::Kind::Resize;
    const CalendarEvent *found = memberEventForKey(events_, change.id);
    // Without an id there is nothing to address the update to. This and the refusals below ask for
    // a reload, which draws the entry again from the server's data.
    if (!found || !found->id) {
        deferredLoad();
        co_return;
    }
    // Copied before the wait for the session, since `found` points into events_.
    const CalendarEvent event = *found;
    const Session session = co_await Session::readOrNone();
    if (!session.isSignedIn()) {
        notify(QStringLiteral("Connectez-vous"));
        deferredLoad();
        co_return;
    }
    const bool cours = event.type == QLatin1String("cours");
    // A client may change only what he assigned himself; the other roles pass this check whoever
    // assigned the entry.
    const bool allowed = !session.is(Role::Client) || event.assignedBy() == session.userId();
    if (!allowed) {
        notify(resize ? QStringLiteral(
                            "Impossible de modifier la durée d'un parcours assigné par un coach ou un "
                            "administrateur")
                      : QStringLiteral("Impossible de déplacer un parcours assigné par un coach ou un "
                                       "administrateur"));
        deferredLoad();
        co_return;
    }
    if (cours) {
        // Courses are moved by staff in the course calendar; here only plans are.
        notify(QStringLiteral("Un cours ne se déplace pas depuis ce calendrier"));
        deferredLoad();
        co_return;
    }

    const QDateTime start = change.newStart.toLocalTime();
    const QDateTime end = change.newEnd.toLocalTime();
    // Whether the entry takes a whole day is read from the drawn appointment, before
    // updateAppointment changes it below.
    const CalendarAppointment *shown = nullptr;
    for (const CalendarAppointment &a : calendar_->appointments())
        if (a.id == change.id) shown = &a;
    // A plan of a whole day moves to another day and stays a whole day.
    const bool allDay = shown && shown->allDay;
    PlanAssignmentDto assignment;
    assignment.planId = event.planId().value_or(0);
    assignment.userId = session.userId();
    assignment.datePlanUser = start.date();
    std::optional<QString> startText, endText;
    // Moved to 09:30 until 10:30, a timed plan gets exactly these two times. For a whole-day plan
    // the times stay unset, so movePlanEvent changes nothing but its day.
    if (!allDay) {
        assignment.heureDebut = QTime(start.time().hour(), start.time().minute());
        assignment.heureFin = QTime(end.time().hour(), end.time().minute());
        startText = wire::fmtTime(*assignment.heureDebut);
        endText = wire::fmtTime(*assignment.heureFin);
    }
    // The change is shown before the server answers, in the view and in events_ alike. Were only
    // the view changed, a redraw in between, say for a new theme, would put the entry back at its
    // old place.
    calendar_->updateAppointment(change.id, change.newStart, change.newEnd);
    // Searched again by key, because the list may have been replaced during the wait for the
    // session.
    for (size_t i = 0; i < events_.size(); ++i)
        if (memberAppointmentKey(events_[i], i) == change.id)
            movePlanEvent(events_[i], wire::fmtDate(start.date()), startText, endText);
    ++working_;
    showState();
    try {
        // Success needs no reload, as the screen already shows the new times; a failure reloads to
        // take them back.
        co_await PlanAssignmentsService().update(*event.id, std::move(assignment));
        notify(QStringLiteral("Parcours mis à jour"));
    } catch (const std::exception &e) {
        notify(QStringLiteral("Erreur en sauvegardant: ") + displayText(e));
        deferredLoad();
    }
    --working_;
    showState();
}

QCoro::Task<> MemberCalendarScreen::exportIcs()
{
    if (exporting_) co_return;
    exporting_ = true;
    showState();
    // The visible days are noted before any wait, so paging through the calendar meanwhile does
    // not alter what is exported.
    const QDate from = calendar_->firstVisibleDay();
    const QDate to = calendar_->lastVisibleDay();
    // The coaches named in the file, read once.
    std::set<int> coaches;
    for (const CalendarEvent &event : events_)
        if (const std::optional<int> coach = memberCoachOf(event, *caches_))
            if (!caches_->users.contains(*coach)) coaches.insert(*coach);
    // The ids were gathered beforehand because events_ may change during these waits. A coach who
    // cannot be read is merely not named in the file.
    for (const int id : coaches)
        if (std::optional<PersonName> coach = co_await memberCalendarUser(id))
            caches_->users[id] = std::move(*coach);

    const QByteArray bytes = writeIcs(memberIcsEvents(events_, *caches_, from, to), kCalendarName);
    try {
        // Named, not temporaries of the co_await: GCC 12 destroys those twice.
        const QString filter = QStringLiteral("Calendriers iCalendar (*.ics)");
        const std::optional<QString> saved = co_await saveIcs(bytes, kCalendarName, from, to, filter);
        // No name back means no file to announce, so the export ends without a message.
        if (saved) notify(QStringLiteral("Calendrier exporté: ") + *saved);
    } catch (const IcsSaveError &e) {
        // This error brings its own message for the user, so it is caught ahead of the general
        // case, which goes through displayText.
        notify(QStringLiteral("Échec de l'export: ") + e.message());
    } catch (const std::exception &e) {
        notify(QStringLiteral("Échec de l'export: ") + displayText(e));
    }
    // Reached after success and after both kinds of failure, so the export button comes back in
    // each case.
    exporting_ = false;
    showState();
}

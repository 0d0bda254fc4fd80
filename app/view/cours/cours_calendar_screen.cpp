/*
 * Shows the courses of one room at a time in a calendar and turns taps, drags and title actions
 * into server requests. Opening reads the session and settings, loads rooms and then coaches,
 * builds one tab and one SalleCalendar per room, and then asks for the courses of the visible room
 * alone. Each answer is kept per room in rooms_, from which tab switches, the cancelled toggle and
 * the export work without a request. A successful create, edit, cancel or move ends in
 * loadVisible, which drops answers overtaken by a newer load. The requests are coroutines, so tabs
 * and company can change at every co_await.
 */
#include "view/cours/cours_calendar_screen.h"

#include "calendar/ics_export.h"
#include "calendar/ics_writer.h"
#include "services/app_settings.h"
#include "services/errors.h"
#include "services/users_service.h"
#include "services/wire_time.h"
#include "view/cours/cours_form_screen.h"
#include "view/cours/salle_calendar.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/chip.h"
#include "widgets/choice_list.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

using namespace cours_calendar;

namespace {

// The owner becomes the action's QObject parent and frees it. The icon gets the palette colour
// read at this moment; refreshActions reads it again, but for the cancelled toggle alone.
QAction *calendarScreenAction(QWidget *owner, Icon icon, const QString &text, const char *name)
{
    auto *action =
        new QAction(icons::themed(icon, owner->palette().color(QPalette::WindowText)), text, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    return action;
}

// Every room, the fallback when the company's cannot be read; none when
// even that fails.
QCoro::Task<std::vector<SalleDto>> allSalles()
{
    try {
        co_return co_await SallesService().list();
    } catch (const std::exception &) {
        co_return std::vector<SalleDto>{};
    }
}

} // namespace

QList<int> CoursCalendarScreen::slotChoices()
{
    // fillSlotMenu ticks the entry equal to slot_, so a stored length that is not in this list
    // leaves the menu without a tick.
    return {10, 15, 20, 30, 45, 60};
}

// Builds the fixed frame once: title actions, company choice and tab row, page stack with its
// empty label, floating settings button. No request is made here. Rooms arrive with opened(), so
// until then the stack holds just the empty label, and refreshActions leaves "Nouveau cours" and
// the export disabled.
CoursCalendarScreen::CoursCalendarScreen(QWidget *parent) : Screen(QStringLiteral("Cours par salle"), parent)
{
    setObjectName(QStringLiteral("coursCalendar"));

    cancelledAction_ = calendarScreenAction(this, Icon::EyeOff, QStringLiteral("Afficher cours annulés"),
                                            "coursCalendar.cancelled");
    zoomOutAction_ =
        calendarScreenAction(this, Icon::ZoomOut, QStringLiteral("Dézoomer"), "coursCalendar.zoomOut");
    zoomInAction_ =
        calendarScreenAction(this, Icon::ZoomIn, QStringLiteral("Zoomer"), "coursCalendar.zoomIn");
    newAction_ = calendarScreenAction(this, Icon::Add, QStringLiteral("Nouveau cours"), "coursCalendar.new");
    exportAction_ = calendarScreenAction(this, Icon::FileDownload, QStringLiteral("Exporter (ICS)"),
                                         "coursCalendar.export");
    for (QAction *a : {cancelledAction_, zoomOutAction_, zoomInAction_, newAction_, exportAction_})
        addTitleAction(a);
    connect(cancelledAction_, &QAction::triggered, this, &CoursCalendarScreen::toggleCancelled);
    connect(zoomOutAction_, &QAction::triggered, this, [this] { zoom(-SlotHeightStep); });
    connect(zoomInAction_, &QAction::triggered, this, [this] { zoom(SlotHeightStep); });
    connect(newAction_, &QAction::triggered, this, [this] { run(createNext()); });
    connect(exportAction_, &QAction::triggered, this, [this] { run(exportIcs()); });

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The company choice and the room tabs, under the title bar.
    tabsRow_ = new QWidget(body);
    auto *row = new QHBoxLayout(tabsRow_);
    row->setContentsMargins(12, 8, 12, 4);
    row->setSpacing(10);
    societe_ = new ChoiceList(QStringLiteral("coursCalendar.societe"), tabsRow_);
    societe_->setPlaceholderText(QStringLiteral("Société"));
    setInputLabel(societe_, QStringLiteral("Société"));
    // Hidden until loadSalles has found more than one company to choose between.
    societe_->hide();
    connect(societe_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        // An invalid QVariant converts to 0, which would ask for the rooms of a company 0.
        if (value.isValid()) run(chooseSociete(value.toInt()));
    });
    row->addWidget(societe_);
    auto *tabsScroll = new QScrollArea(tabsRow_);
    tabsScroll->setObjectName(QStringLiteral("coursCalendar.tabs"));
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setFrameShape(QFrame::NoFrame);
    tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->setFixedHeight(48);
    auto *tabs = new QWidget(tabsScroll);
    tabsLayout_ = new QHBoxLayout(tabs);
    tabsLayout_->setContentsMargins(0, 0, 0, 0);
    tabsLayout_->setSpacing(8);
    // The stretch packs the chips to the left. buildTabs inserts chips by index in front of it, so
    // it remains the last item.
    tabsLayout_->addStretch(1);
    tabsScroll->setWidget(tabs);
    row->addWidget(tabsScroll, 1);
    tabGroup_ = new QButtonGroup(this);
    tabGroup_->setExclusive(true);
    // idClicked comes from a click and not from setChecked, so showTab can check a chip itself
    // without starting a load. The id is the calendar's position in calendars_, as given in
    // buildTabs.
    connect(tabGroup_, &QButtonGroup::idClicked, this, [this](int index) {
        // showTab has to come first: loadVisible takes its room from the visible_ set there.
        showTab(index);
        run(loadVisible());
    });
    column->addWidget(tabsRow_);

    pages_ = new QStackedWidget(body);
    empty_ = new QLabel(pages_);
    empty_->setObjectName(QStringLiteral("coursCalendar.empty"));
    empty_->setAlignment(Qt::AlignCenter);
    setStyleRole(empty_, StyleRole::StateText);
    pages_->addWidget(empty_);
    column->addWidget(pages_, 1);

    settingsButton_ = new QPushButton(body);
    settingsButton_->setObjectName(QStringLiteral("coursCalendar.settings"));
    settingsButton_->setIcon(icons::themed(Icon::Settings, palette().color(QPalette::ButtonText), 20));
    settingsButton_->setToolTip(QStringLiteral("Paramètres calendrier"));
    setLiteralText(settingsButton_, QStringLiteral("Paramètres calendrier"));
    slotMenu_ = new QMenu(settingsButton_);
    slotMenu_->setObjectName(QStringLiteral("coursCalendar.slotMenu"));
    // Popped up rather than run: the menu's own loop would hold the requests' answers.
    connect(settingsButton_, &QPushButton::clicked, this, [this] {
        fillSlotMenu();
        // Measured after the refill, since the entries decide the size. The menu's right edge
        // meets the button's and its bottom rests on the button's top: a button 120 wide and a
        // menu of 160 by 200 give the point (-40, -200) in the button's coordinates.
        const QSize size = slotMenu_->sizeHint();
        slotMenu_->popup(
            settingsButton_->mapToGlobal(QPoint(settingsButton_->width() - size.width(), -size.height())));
    });
    // Filled once ahead of any click so that slotMenu() has its entries from the start. The tick
    // stands on the default slot_ until the next refill.
    fillSlotMenu();
    // The settings button is in no layout, so the screen watches its body and places the button
    // again whenever the body is resized or shown.
    body->installEventFilter(this);

    setBody(body);
    refreshActions();
}

// Every working(true) needs one working(false) on each way out, or the busy bar stays on. Two
// overlapping loads count 1, 2, 1, 0, and the bar goes at 0. The lower bound keeps a surplus end
// from pushing the count to -1, where the next load would bring it to 0 and show no bar.
void CoursCalendarScreen::working(bool started)
{
    // Loads overlap (a tab pressed while the company's rooms arrive): the
    // busy bar stays until the last one has ended.
    working_ = std::max(0, working_ + (started ? 1 : -1));
    setBusy(working_ > 0);
}

// Null while visible_ is -1 or past the list: before the first buildTabs, without rooms, and while
// buildTabs is replacing the calendars. Callers have to test for it.
SalleCalendar *CoursCalendarScreen::visibleCalendar() const
{
    return visible_ >= 0 && visible_ < calendars_.size() ? calendars_.at(visible_) : nullptr;
}

// Only looks on: the event goes to the base class in each case, so nothing is swallowed.
bool CoursCalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeSettingsButton();
    return Screen::eventFilter(watched, event);
}

void CoursCalendarScreen::placeSettingsButton()
{
    // Floats over the bottom right of the calendar, clear of the scroll bar.
    QWidget *host = body();
    if (!host) return;
    // The size must be settled before the position that depends on it. In a body of 800 by 600 a
    // button of 200 by 36 lands at (572, 544).
    settingsButton_->adjustSize();
    settingsButton_->move(host->width() - settingsButton_->width() - 28,
                          host->height() - settingsButton_->height() - 20);
    // The button is a sibling of pages_, so raising it keeps it painted above the calendar.
    settingsButton_->raise();
}

// The order matters. slot_ and height_ must be read before buildTabs hands them to the calendars,
// and loadCoaches needs the rooms and company that loadSalles sets. Both loads catch their own
// request failures, so working(false) is reached. loadVisible keeps its own busy count.
QCoro::Task<> CoursCalendarScreen::opened()
{
    working(true);
    try {
        session_ = co_await Session::read();
    } catch (const std::exception &) {
        session_ = Session();
    }
    slot_ = AppSettings::getCalendarSlotMinutes();
    height_ = AppSettings::getCalendarTimeIntervalHeight();
    co_await loadSalles();
    co_await loadCoaches();
    buildTabs();
    working(false);
    co_await loadVisible();
}

// Sets societes_, salles_ and societeId_ together. A super-administrator gets every room the
// service lists. Others get the rooms of the first company in their own list, or the general room
// list when they have no company. Where the rooms come from the general list, the company is that
// of the first room, or none without rooms.
QCoro::Task<> CoursCalendarScreen::loadSalles()
{
    const auto firstRoomsCompany = [this] {
        societeId_ = salles_.empty() ? std::nullopt : std::optional<int>(salles_.front().societeId);
    };
    // C++ does not allow co_await inside a catch handler, so the handler just notes the failure
    // and the fallback request runs after it.
    bool failed = false;
    try {
        if (session_.is(Role::SuperAdmin)) {
            salles_ = co_await SallesService().list();
            firstRoomsCompany();
        } else {
            societes_ = co_await SocietesService().mineList();
            // The id is dereferenced without a test further down, so companies lacking one go
            // first.
            std::erase_if(societes_, [](const SocieteDto &s) { return !s.id; });
            if (societes_.empty()) {
                salles_ = co_await SallesService().list();
                firstRoomsCompany();
            } else {
                societeId_ = *societes_.front().id;
                salles_ = co_await SallesService().listBySociete(*societeId_);
            }
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        // societes_ may already be filled if it was the room request that failed. The choice then
        // still offers those companies, while societeId_ follows the first room found.
        salles_ = co_await allSalles();
        firstRoomsCompany();
    }
    QList<Choice> choices;
    for (const SocieteDto &s : societes_)
        choices.append({*s.id, s.nom});
    societe_->setChoices(choices);
    if (societeId_) societe_->setValue(*societeId_);
    // With a single company there is nothing to choose. showTab reads this visibility when it
    // decides whether the row stays without rooms.
    societe_->setVisible(societes_.size() > 1);
}

// Reads societeId_ and salles_, so both must be set before the call. The new map is built apart
// and replaces coaches_ in one step; without a company, or after a failure, it is empty. Calendars
// that exist get it here, later ones take it from coaches_ in buildTabs.
QCoro::Task<> CoursCalendarScreen::loadCoaches()
{
    std::map<int, CoachStyling> coaches;
    // Rooms of several companies (a super-administrator's): every coach he may see.
    const bool severalCompanies = std::any_of(salles_.begin(), salles_.end(), [this](const SalleDto &s) {
        return s.societeId != salles_.front().societeId;
    });
    if (societeId_) {
        try {
            std::vector<UserDto> found;
            if (severalCompanies)
                found = co_await UsersService().listCoaches();
            else
                found = co_await UsersService().listCoachesBySociete(*societeId_);
            for (const UserDto &coach : found)
                if (coach.id) coaches[*coach.id] = coachStyling(coach);
        } catch (const std::exception &) {
            coaches.clear(); // uncoloured courses rather than no calendar
        }
    }
    coaches_ = std::move(coaches);
    for (SalleCalendar *calendar : calendars_)
        calendar->setCoaches(coaches_);
}

// Unlike opened(), this builds the tabs before the coaches are loaded. The new calendars start
// with the former coaches_ and get the new map from loadCoaches, which reads the societeId_ set on
// the first line.
QCoro::Task<> CoursCalendarScreen::chooseSociete(int societeId)
{
    societeId_ = societeId;
    working(true);
    bool failed = false;
    try {
        salles_ = co_await SallesService().listBySociete(societeId);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) salles_ = co_await allSalles();
    buildTabs();
    co_await loadCoaches();
    working(false);
    co_await loadVisible();
}

// Replaces all tabs and calendars by new ones made from salles_. The period is read before
// anything is taken down, and visible_ then goes to -1 so that visibleCalendar cannot return a
// calendar that is being removed. rooms_ is emptied as well, so each room starts without courses
// until its own load.
void CoursCalendarScreen::buildTabs()
{
    // Another company's rooms open on the period the user was looking at.
    std::optional<std::pair<CalendarViewKind, QDate>> period;
    if (SalleCalendar *shown = visibleCalendar()) period = {shown->view()->view(), shown->view()->date()};
    visible_ = -1;
    // Chips leave the group at once, which frees the ids from 0 for the new ones. deleteLater
    // waits for the event loop, so a handler still running for a chip or calendar does not lose it
    // midway.
    for (QAbstractButton *chip : tabGroup_->buttons()) {
        tabGroup_->removeButton(chip);
        chip->deleteLater();
    }
    for (SalleCalendar *calendar : calendars_) {
        pages_->removeWidget(calendar);
        calendar->deleteLater();
    }
    calendars_.clear();
    rooms_.clear();
    // Counts the tabs made, not the entries of salles_: rooms with the ids 4, none and 7 give tabs
    // 0 and 1. The same number is the chip's place in the row, its button id and the calendar's
    // place in calendars_, and showTab relies on the three agreeing.
    int index = 0;
    for (const SalleDto &salle : salles_) {
        // Without an id a room's courses cannot be asked for (the filter would
        // be left out and every course shown as its own).
        if (!salle.id) continue;
        // From here on a calendar's room has an id, which is why the rest of the screen
        // dereferences salle().id without asking.
        auto *calendar = new SalleCalendar(salle, pages_);
        calendar->setSlots(slot_, height_);
        calendar->setCoaches(coaches_);
        if (period) {
            calendar->view()->setView(period->first);
            calendar->view()->setDate(period->second);
        }
        pages_->addWidget(calendar);
        calendars_.append(calendar);
        connect(calendar, &SalleCalendar::coursTapped, this,
                [this](const CoursDto &cours) { run(openCours(cours)); });
        // The calendar can be captured as a bare pointer because it is also the sender: its
        // connections end with it.
        connect(calendar, &SalleCalendar::slotTapped, this, [this, calendar](const QDateTime &start) {
            run(createAt(*calendar->salle().id, calendar->salle().societeId, start));
        });
        connect(calendar, &SalleCalendar::cancelAsked, this,
                [this](const CoursDto &cours) { run(askCancel(cours)); });
        connect(calendar, &SalleCalendar::changeAsked, this,
                [this, calendar](const CoursDto &cours, const CalendarChange &c) {
                    run(change(calendar, cours, c));
                });

        auto *chip = new Chip(salle.nom, QStringLiteral("coursCalendar.tab.%1").arg(*salle.id));
        chip->setInteractive(true);
        chip->setColor(calendarColor(salle.backcolor)); // none: the theme's own chip
        tabsLayout_->insertWidget(index, chip);
        tabGroup_->addButton(chip, index);
        ++index;
    }
    setLiteralText(empty_, QStringLiteral("Aucune salle"));
    // visible_ is still -1, so showTab finds no former calendar to copy a period from; the loop
    // above has already set it.
    showTab(calendars_.isEmpty() ? -1 : 0);
    refreshActions();
}

// Switches pages and redraws from rooms_, without a request; a caller that wants fresh courses
// follows it with loadVisible. An index without a calendar, such as -1, shows the empty label.
void CoursCalendarScreen::showTab(int index)
{
    // The next room opens on the period and the view the user was looking at.
    SalleCalendar *before = visibleCalendar();
    // Changed between the two calls of visibleCalendar, so before is the room being left and after
    // the one being opened. Pressing the tab already shown yields the same calendar twice and
    // copies nothing.
    visible_ = index;
    if (SalleCalendar *after = visibleCalendar(); before && after && before != after) {
        after->view()->setView(before->view()->view());
        after->view()->setDate(before->view()->date());
    }
    if (QAbstractButton *chip = tabGroup_->button(index)) chip->setChecked(true);
    if (SalleCalendar *calendar = visibleCalendar()) {
        pages_->setCurrentWidget(calendar);
        // A room shows the courses last loaded for it until its own load ends.
        showCourses(calendar);
    } else {
        pages_->setCurrentWidget(empty_);
    }
    // isVisibleTo tells whether the choice would show if the row did. isVisible would be false as
    // long as the row is hidden, and the row could not come back. A company without rooms thus
    // keeps the choice that leads to another one.
    tabsRow_->setVisible(!calendars_.isEmpty() || societe_->isVisibleTo(tabsRow_));
    placeSettingsButton();
}

// Cancelled courses are erased from a copy, so toggleCancelled can bring them back without a
// request and exportIcs still finds them in rooms_.
void CoursCalendarScreen::showCourses(SalleCalendar *calendar)
{
    const auto found = rooms_.find(*calendar->salle().id);
    if (found == rooms_.end()) {
        calendar->setCourses({}, {});
        return;
    }
    std::vector<CoursDto> shown = found->second.courses;
    if (!showCancelled_) std::erase_if(shown, [](const CoursDto &c) { return c.canceled; });
    calendar->setCourses(shown, found->second.participants);
}

// The calendar and the room id are fixed before the first wait, because the user may change tabs
// meanwhile. The answer is stored under its own room and drawn on its own calendar, visible or
// not. The QPointer turns null if buildTabs has deleted that calendar by then.
QCoro::Task<> CoursCalendarScreen::loadVisible()
{
    QPointer<SalleCalendar> calendar = visibleCalendar();
    if (!calendar) co_return;
    const int salleId = *calendar->salle().id;
    // Two loads of one room may end in any order: only the last one counts.
    const int generation = ++rooms_[salleId].generation;
    working(true);
    std::vector<CoursDto> courses;
    std::map<int, int> participants;
    bool loaded = false;
    try {
        CoursFilter filter;
        // The room's own company: a super-administrator's tabs span several.
        filter.societeId = calendar->salle().societeId;
        filter.salleId = salleId;
        courses = co_await CoursService().list(filter);
        loaded = true;
        std::vector<int> ids;
        for (const CoursDto &c : courses)
            if (c.id) ids.push_back(*c.id);
        try {
            participants = co_await CoursService().countParticipants(ids);
        } catch (const std::exception &) {
            participants.clear(); // every course then counts no participant
        }
    } catch (const std::exception &e) {
        // rooms_ is left alone after a failed list, so the room keeps the courses it had.
        notify(noticeText(e));
    }
    // Placed ahead of the early returns so that the busy count comes down on each of them.
    working(false);
    if (!loaded || !calendar) co_return; // its company was left meanwhile
    RoomCourses &room = rooms_[salleId];
    if (room.generation != generation) co_return;
    room.courses = std::move(courses);
    room.participants = std::move(participants);
    showCourses(calendar);
}

// Takes the course by value: the coroutine goes on after the signal that lent the reference has
// returned. The form passes true to finish once it has stored the course, and the room is then
// loaded again.
QCoro::Task<> CoursCalendarScreen::openCours(CoursDto cours)
{
    if (cours.canceled || !navigator()) co_return;
    const QVariant result = co_await navigator()->push(new CoursFormScreen(cours));
    if (result == QVariant(true)) co_await loadVisible();
}

// Proposes a course of one slot: 09:30 with a slot of 45 minutes opens the form on 09:30 to 10:15.
QCoro::Task<> CoursCalendarScreen::createAt(int salleId, int societeId, QDateTime start)
{
    if (!navigator()) co_return;
    // The room's own company: another company's form would drop the room.
    const QVariant result = co_await navigator()->push(
        CoursFormScreen::forSlot(societeId, salleId, start, start.addSecs(qint64(slot_) * 60)));
    if (result == QVariant(true)) co_await loadVisible();
}

// The search gets the visible calendar's placed courses, the present moment and the slot length.
// Its result goes through createAt, just like a tapped slot.
QCoro::Task<> CoursCalendarScreen::createNext()
{
    SalleCalendar *calendar = visibleCalendar();
    if (!calendar) co_return;
    const QDateTime start = nextFreeSlot(calendar->placed(), QDateTime::currentDateTime(), slot_);
    co_await createAt(*calendar->salle().id, calendar->salle().societeId, start);
}

// Validation is tested before cancellation, so a validated course is refused with a reason, while
// one merely cancelled, or without an id, ends in silence.
QCoro::Task<> CoursCalendarScreen::askCancel(CoursDto cours)
{
    if (cours.attendanceValidated) {
        notify(QStringLiteral("Cours validé — annulation non autorisée"));
        co_return;
    }
    if (cours.canceled || !cours.id) co_return;
    const bool yes = co_await confirm(this, QStringLiteral("Annuler le cours ?"),
                                      QStringLiteral("Voulez-vous annuler \"%1\" ?").arg(cours.nom),
                                      QStringLiteral("Oui, annuler"), QStringLiteral("Non"));
    if (!yes) co_return;
    try {
        co_await CoursService().cancel(*cours.id);
        // loadVisible reports a failed reload itself, so the notice below speaks for the
        // cancellation alone.
        co_await loadVisible();
        notify(QStringLiteral("Cours annulé"));
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

// Refuses or accepts what the user has already done on the grid. A refusal reloads the room, which
// shows the course at its stored times again. The bare calendar pointer is used before the first
// wait here; move needs it after one and therefore holds a QPointer.
QCoro::Task<> CoursCalendarScreen::change(SalleCalendar *calendar, CoursDto cours, CalendarChange change)
{
    QString refusal;
    if (cours.canceled)
        refusal = QStringLiteral("Cours annulé — déplacement non autorisé");
    else if (cours.attendanceValidated)
        refusal = QStringLiteral("Cours validé — déplacement non autorisé");
    if (!refusal.isEmpty()) {
        notify(refusal);
        // A refused move is no step for Ctrl+Z to take back.
        calendar->view()->grid()->forgetChange(change);
        co_await loadVisible();
        co_return;
    }
    QDateTime start, end;
    // A stretch snaps both ends the grid reports. A move passes on the new start alone and lets
    // movedTimes derive both times from the course.
    if (change.kind == CalendarChange::Kind::Resize) {
        start = snap(change.newStart.toLocalTime(), slot_);
        end = snap(change.newEnd.toLocalTime(), slot_);
    } else {
        std::tie(start, end) = movedTimes(cours, change.newStart, slot_);
    }
    co_await move(calendar, change, std::move(cours), start, end);
}

QCoro::Task<> CoursCalendarScreen::move(SalleCalendar *shown, CalendarChange change, CoursDto cours,
                                        QDateTime start, QDateTime end)
{
    QPointer<SalleCalendar> calendar = shown;
    if (!cours.id) {
        co_await loadVisible();
        co_return;
    }
    // The update takes a whole course, so it starts from a full copy. The date comes from the
    // start alone; the end contributes just its time.
    CoursDto moved = cours;
    moved.dateCours = wire::fmtDate(start);
    moved.heureDebut = wire::fmtTime(start);
    moved.heureFin = wire::fmtTime(end);
    moved.societeId = calendar ? calendar->salle().societeId : cours.societeId;
    moved.attendanceValidated = false;
    moved.canceled = false;
    // Carries the outcome past the handler, since the reload that restores the calendar needs a
    // co_await.
    bool saved = false;
    try {
        co_await CoursService().update(*cours.id, moved);
        saved = true;
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    if (!saved) {
        // The calendar shows the course where it was dropped: put it back
        // where the server still has it.
        if (calendar) calendar->view()->grid()->forgetChange(change);
        co_await loadVisible();
        co_return;
    }
    co_await loadVisible();
    notify(QStringLiteral("Cours déplacé"));
}

// The height stays between MinSlotHeight and MaxSlotHeight: 235 plus a step of 10 gives 240, and
// further steps up change nothing. Hidden tabs get it too, so switching rooms keeps the zoom.
void CoursCalendarScreen::zoom(int step)
{
    height_ = std::clamp(height_ + step, MinSlotHeight, MaxSlotHeight);
    AppSettings::setCalendarTimeIntervalHeight(height_);
    for (SalleCalendar *calendar : calendars_)
        calendar->setSlots(slot_, height_);
    refreshActions();
}

// Stored courses keep their times. The new length shapes the grids, the snapping of later moves
// and the length createAt proposes. The tick in the menu follows at its next refill.
void CoursCalendarScreen::chooseSlot(int minutes)
{
    slot_ = minutes;
    for (SalleCalendar *calendar : calendars_)
        calendar->setSlots(slot_, height_);
    AppSettings::setCalendarSlotMinutes(minutes);
}

void CoursCalendarScreen::fillSlotMenu()
{
    // clear() deletes the actions the menu owns, and their connections with them, so refilling at
    // each click does not pile up entries.
    slotMenu_->clear();
    for (int minutes : slotChoices()) {
        QString text = QStringLiteral("Créneau: %1 min").arg(minutes);
        if (minutes == slot_) text += QStringLiteral(" ✓");
        QAction *entry = slotMenu_->addAction(text);
        entry->setObjectName(QStringLiteral("coursCalendar.slot.%1").arg(minutes));
        connect(entry, &QAction::triggered, this, [this, minutes] { chooseSlot(minutes); });
    }
}

// Hidden tabs are redrawn as well, since the flag belongs to the whole screen. rooms_ keeps the
// courses unfiltered, so no request is needed.
void CoursCalendarScreen::toggleCancelled()
{
    showCancelled_ = !showCancelled_;
    for (SalleCalendar *calendar : calendars_)
        showCourses(calendar);
    refreshActions();
}

// The text names what a press will do, while the icon shows the present state: with cancelled
// courses hidden, "Afficher cours annulés" stands beside EyeOff. Without rooms there is nothing to
// create in or export.
void CoursCalendarScreen::refreshActions()
{
    const QString cancelledText =
        showCancelled_ ? QStringLiteral("Masquer cours annulés") : QStringLiteral("Afficher cours annulés");
    cancelledAction_->setText(cancelledText);
    cancelledAction_->setToolTip(cancelledText);
    cancelledAction_->setIcon(
        icons::themed(showCancelled_ ? Icon::Eye : Icon::EyeOff, palette().color(QPalette::WindowText)));
    const bool rooms = !calendars_.isEmpty();
    newAction_->setEnabled(rooms);
    exportAction_->setEnabled(rooms);
}

// Exports what memory holds for the visible room, limited to the days on screen, without loading
// again. Everything needed is copied before the wait for saveIcs, so the tabs may be rebuilt
// meanwhile. A room without an entry in rooms_ is passed on as an empty list.
QCoro::Task<> CoursCalendarScreen::exportIcs()
{
    SalleCalendar *calendar = visibleCalendar();
    if (!calendar) co_return;
    const QDate from = calendar->view()->firstVisibleDay(), to = calendar->view()->lastVisibleDay();
    const QString salleName = calendar->salle().nom;
    const auto room = rooms_.find(*calendar->salle().id);
    // Cancelled courses go too, marked so: a calendar that imported them
    // before learns that they are off.
    const std::vector<PlacedCours> placed =
        room != rooms_.end() ? placeCourses(room->second.courses) : std::vector<PlacedCours>{};
    const std::map<int, int> participants =
        room != rooms_.end() ? room->second.participants : std::map<int, int>{};
    const QByteArray bytes = writeIcs(icsEvents(placed, salleName, coaches_, participants, from, to),
                                      QStringLiteral("Cours – ") + salleName);
    try {
        // Named, not temporaries of the co_await: GCC 12 destroys those twice.
        const QString filter = QStringLiteral("Calendriers (*.ics)");
        const std::optional<QString> saved = co_await saveIcs(bytes, salleName, from, to, filter);
        if (saved) notify(QStringLiteral("Calendrier exporté: ") + *saved);
    } catch (const IcsSaveError &e) {
        notify(QStringLiteral("Échec de l’export: ") + e.message());
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

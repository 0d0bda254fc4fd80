/*
 * Builds the calendar's bar, grid and agenda and keeps the three in step. The grid holds the state
 * (view, date, settings, appointments), and this class reads it back rather than keeping a copy. A
 * change goes to the grid first, then the title and the agenda are rebuilt from it, and last the
 * screen is told if the view or the period moved. The grid's own signals are passed on as they
 * are, except a date request, which takes the same path as the bar's buttons, and a new selection,
 * which rebuilds the agenda.
 */
#include "calendar/calendar_view.h"

#include "calendar/calendar_layout.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/date_picker.h"
#include "widgets/icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Kept in the order of the enum: the constructor uses an enum value as a row number of the menu.
constexpr CalendarViewKind kCalendarViews[] = {
    CalendarViewKind::Day,
    CalendarViewKind::Week,
    CalendarViewKind::WorkWeek,
    CalendarViewKind::Month,
    CalendarViewKind::TimelineDay,
    CalendarViewKind::TimelineWeek,
    CalendarViewKind::TimelineWorkWeek,
};

// The dates are written in French whatever the system's language, to agree with the fixed French
// labels.
QLocale calendarViewLocale()
{
    return QLocale(QLocale::French, QLocale::France);
}

QToolButton *calendarIconButton(Icon icon, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icons::themed(icon, parent->palette().color(QPalette::WindowText), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    nameAfterToolTip(button);
    return button;
}
} // namespace

QString CalendarView::viewName(CalendarViewKind view)
{
    switch (view) {
    case CalendarViewKind::Day:
        return QStringLiteral("Jour");
    case CalendarViewKind::Week:
        return QStringLiteral("Semaine");
    case CalendarViewKind::WorkWeek:
        return QStringLiteral("Semaine de travail");
    case CalendarViewKind::Month:
        return QStringLiteral("Mois");
    case CalendarViewKind::TimelineDay:
        return QStringLiteral("Chronologie jour");
    case CalendarViewKind::TimelineWeek:
        return QStringLiteral("Chronologie semaine");
    case CalendarViewKind::TimelineWorkWeek:
        return QStringLiteral("Chronologie semaine de travail");
    }
    return {};
}

CalendarView::CalendarView(QWidget *parent) : QWidget(parent), grid_(new CalendarGrid(this))
{
    setObjectName(QStringLiteral("calendar"));
    today_ = new QPushButton(this);
    today_->setObjectName(QStringLiteral("calendar.today"));
    setLiteralText(today_, QStringLiteral("Aujourd’hui"));
    previous_ = calendarIconButton(Icon::ChevronLeft, QStringLiteral("calendar.previous"),
                                   QStringLiteral("Précédent"), this);
    next_ = calendarIconButton(Icon::ChevronRight, QStringLiteral("calendar.next"), QStringLiteral("Suivant"),
                               this);
    picker_ = calendarIconButton(Icon::Calendar, QStringLiteral("calendar.datePicker"),
                                 QStringLiteral("Choisir une date"), this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("calendar.title"));
    setStyleRole(title_, StyleRole::SectionTitle);
    views_ = new QComboBox(this);
    views_->setObjectName(QStringLiteral("calendar.view"));
    views_->setAccessibleName(QStringLiteral("Affichage"));
    for (CalendarViewKind view : kCalendarViews)
        views_->addItem(viewName(view), int(view));
    // The row equals the enum value, Week being 1 in both. This sets the menu only and leaves the
    // grid's view alone.
    views_->setCurrentIndex(int(CalendarViewKind::Week));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(today_);
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addWidget(title_, 1);
    bar->addWidget(picker_);
    bar->addWidget(views_);

    agendaPanel_ = new QWidget(this);
    agendaTitle_ = new QLabel(agendaPanel_);
    agendaTitle_->setObjectName(QStringLiteral("calendar.agendaTitle"));
    setStyleRole(agendaTitle_, StyleRole::FieldLabel);
    agenda_ = new QListWidget(agendaPanel_);
    agenda_->setObjectName(QStringLiteral("calendar.agenda"));
    agenda_->setAccessibleName(QStringLiteral("Agenda du jour"));
    agenda_->setMaximumHeight(140);
    auto *agendaLayout = new QVBoxLayout(agendaPanel_);
    agendaLayout->setContentsMargins(0, 0, 0, 0);
    agendaLayout->addWidget(agendaTitle_);
    agendaLayout->addWidget(agenda_);
    agendaPanel_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    layout->addWidget(agendaPanel_);

    connect(today_, &QPushButton::clicked, this, &CalendarView::goToday);
    connect(previous_, &QToolButton::clicked, this, &CalendarView::goPrevious);
    connect(next_, &QToolButton::clicked, this, &CalendarView::goNext);
    connect(picker_, &QToolButton::clicked, this, [this] { pickDay(); });
    // activated is sent only when the user chooses a row, not when setView moves the menu by code,
    // so the two do not call each other. The view is read from the row's data, not from its
    // position.
    connect(views_, &QComboBox::activated, this,
            [this](int index) { setView(CalendarViewKind(views_->itemData(index).toInt())); });
    connect(grid_, &CalendarGrid::appointmentTapped, this, &CalendarView::appointmentTapped);
    connect(grid_, &CalendarGrid::slotTapped, this, &CalendarView::slotTapped);
    connect(grid_, &CalendarGrid::dayTapped, this, &CalendarView::dayTapped);
    connect(grid_, &CalendarGrid::appointmentLongPressed, this, &CalendarView::appointmentLongPressed);
    connect(grid_, &CalendarGrid::dragEnded, this, &CalendarView::dragEnded);
    connect(grid_, &CalendarGrid::resizeEnded, this, &CalendarView::resizeEnded);
    connect(grid_, &CalendarGrid::removeRequested, this, &CalendarView::removeRequested);
    // Goes through setDate rather than straight back to the grid, so that the title, the agenda
    // and visibleRangeChanged follow.
    connect(grid_, &CalendarGrid::dateRequested, this, &CalendarView::setDate);
    connect(grid_, &CalendarGrid::selectionChanged, this, &CalendarView::refreshAgenda);
    // The row holds only an id, so the appointment is looked up when the row is activated, and
    // nothing is sent if it is not found. A copy is emitted because a receiver may call
    // setAppointments, which could leave the found pointer dangling.
    connect(agenda_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (const CalendarAppointment *found = grid_->appointment(item->data(Qt::UserRole)))
            emit appointmentTapped(CalendarAppointment(*found));
    });
    // Giving focus to the calendar gives it to the grid, which then receives the keys.
    setFocusProxy(grid_);
    refreshTitle();
}

void CalendarView::setSettings(const CalendarSettings &settings)
{
    grid_->setSettings(settings);
    picker_->setVisible(settings.showDatePicker);
    refreshTitle();
    refreshAgenda();
}

void CalendarView::setView(CalendarViewKind view)
{
    // Compared before the grid is changed, since view() reads from the grid. Choosing the current
    // view again refreshes the labels but emits nothing.
    const bool changed = view != grid_->view();
    grid_->setView(view);
    views_->setCurrentIndex(views_->findData(int(view)));
    refreshTitle();
    refreshAgenda();
    if (changed) {
        emit viewChanged(view);
        emit visibleRangeChanged(firstVisibleDay(), lastVisibleDay());
    }
}

void CalendarView::setDate(const QDate &date)
{
    // An invalid date leaves the calendar where it is.
    if (!date.isValid()) return;
    // The signal depends on the days shown, not on the date. In a week view from Monday, going
    // from Tuesday to Thursday keeps the same first day, so a screen that loads by period does not
    // reload.
    const QDate before = firstVisibleDay();
    grid_->setDate(date);
    refreshTitle();
    refreshAgenda();
    if (firstVisibleDay() != before) emit visibleRangeChanged(firstVisibleDay(), lastVisibleDay());
}

void CalendarView::setAppointments(std::vector<CalendarAppointment> appointments)
{
    grid_->setAppointments(std::move(appointments));
    // Must come after the grid has the new list, because the agenda is read from it.
    refreshAgenda();
}

void CalendarView::updateAppointment(const QVariant &id, const QDateTime &start, const QDateTime &end)
{
    grid_->updateAppointment(id, start, end);
    refreshAgenda();
}

void CalendarView::setAppointmentPainter(CalendarAppointmentPainter painter)
{
    grid_->setAppointmentPainter(std::move(painter));
}

void CalendarView::setTooltipProvider(CalendarTooltipProvider provider)
{
    grid_->setTooltipProvider(std::move(provider));
}

void CalendarView::goToday()
{
    setDate(QDate::currentDate());
}
void CalendarView::goPrevious()
{
    // The length of a page follows the current view; setDate then does the refresh and the
    // signals.
    setDate(calendar_layout::step(view(), date(), -1));
}
void CalendarView::goNext()
{
    setDate(calendar_layout::step(view(), date(), 1));
}

void CalendarView::refreshTitle()
{
    const QLocale locale = calendarViewLocale();
    const QDate anchor = date();
    QString text;
    if (view() == CalendarViewKind::Month) {
        text = locale.toString(anchor, QStringLiteral("MMMM yyyy"));
    } else if (view() == CalendarViewKind::Day || view() == CalendarViewKind::TimelineDay) {
        text = locale.toString(anchor, QStringLiteral("dddd d MMMM yyyy"));
    } else {
        const QDate first = firstVisibleDay(), last = lastVisibleDay();
        // Says each part of the date once where it can: "7 – 13 juillet 2025" within a month, "30
        // juin – 6 juillet 2025" across two, "29 décembre 2025 – 4 janvier 2026" across two years.
        text = first.month() == last.month()
                   ? QString::number(first.day()) + QStringLiteral(" – ") +
                         locale.toString(last, QStringLiteral("d MMMM yyyy"))
                   : locale.toString(first, first.year() == last.year() ? QStringLiteral("d MMMM")
                                                                        : QStringLiteral("d MMMM yyyy")) +
                         QStringLiteral(" – ") + locale.toString(last, QStringLiteral("d MMMM yyyy"));
    }
    // French day and month names start in lower case, so the first letter is raised; a title that
    // starts with a digit is unchanged.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    title_->setText(text);
    title_->setAccessibleName(text);
}

void CalendarView::refreshAgenda()
{
    const bool shown = view() == CalendarViewKind::Month && settings().showMonthAgenda;
    agendaPanel_->setVisible(shown);
    if (!shown) return;
    // Until a day is selected in the grid, the agenda shows the calendar's own date.
    const QDate day = grid_->selectedDay().isValid() ? grid_->selectedDay() : date();
    QString heading = calendarViewLocale().toString(day, settings().agendaDateFormat);
    if (!heading.isEmpty()) heading[0] = heading[0].toUpper();
    agendaTitle_->setText(heading);
    // These pointers lead into the grid's list and are used only within this call; the rows keep
    // the id instead.
    std::vector<const CalendarAppointment *> entries;
    for (const CalendarAppointment &appointment : appointments())
        if (appointment.start.isValid() && calendar_layout::coversDay(appointment, day))
            entries.push_back(&appointment);
    // All-day entries come first, then the others by start. The sort is stable, so entries with
    // the same start keep the order of the screen's list.
    std::stable_sort(entries.begin(), entries.end(), [](const auto *a, const auto *b) {
        return a->allDay != b->allDay ? a->allDay : a->start < b->start;
    });
    agenda_->clear();
    const QString format = settings().timeLabelFormat;
    for (const CalendarAppointment *entry : entries) {
        // The times are the appointment's own, not cut to the day: one running from 22:00 to 02:00
        // reads the same on both days.
        const QString when = entry->allDay ? QStringLiteral("Toute la journée")
                                           : entry->start.time().toString(format) + QStringLiteral(" – ") +
                                                 entry->end.time().toString(format);
        // Building the item with the list as parent adds it at the end and gives the list its
        // ownership; clear() deletes it at the next refresh.
        auto *item = new QListWidgetItem(when + QStringLiteral("   ") + entry->subject, agenda_);
        item->setData(Qt::UserRole, entry->id);
    }
    if (entries.empty()) new QListWidgetItem(QStringLiteral("Aucun rendez-vous"), agenda_);
}

void CalendarView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Z from the bar's buttons too, not only from the grid.
    if (event->matches(QKeySequence::Undo)) {
        grid_->undo();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> CalendarView::pickDay()
{
    // A second click while a date is being chosen does nothing.
    if (picking_) co_return;
    // The calendar may be destroyed while the user chooses. The guard is local to the coroutine,
    // so it can be tested after the wait before a member is touched.
    QPointer self(this);
    picking_ = true;
    const std::optional<QDate> taken = co_await pickDate(this, date());
    if (!self) co_return;
    // Cleared before setDate, whose signals run the screen's code.
    picking_ = false;
    if (taken) setDate(*taken);
}

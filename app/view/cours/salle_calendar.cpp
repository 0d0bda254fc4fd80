/*
 * Shows one room's courses as a week calendar, paints each course itself and turns gestures into
 * signals that carry the course. Courses and coaches arrive through separate setters, in either
 * order, and each setter rebuilds the appointments given to the view. The view knows only
 * appointments, so painting, tooltips and gestures first look the course up in placed_ and do
 * nothing when it is not found. A drag, resize or removal is only announced: placed_ changes
 * through setCourses alone.
 */
#include "view/cours/salle_calendar.h"

#include "calendar/calendar_painting.h"
#include "services/theme_controller.h"
#include "widgets/app_style.h"
#include "widgets/icons.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace cours_calendar;

namespace {

constexpr int kSalleIconSize = 12;

// Mixes each channel linearly: amount 0 gives the base, 1 the tint, and 0.2 turns a base channel
// of 1.0 with a tint of 0 into 0.8. Alpha is not mixed, so the result is opaque.
QColor blended(const QColor &base, const QColor &tint, double amount)
{
    return QColor::fromRgbF(float(base.redF() * (1 - amount) + tint.redF() * amount),
                            float(base.greenF() * (1 - amount) + tint.greenF() * amount),
                            float(base.blueF() * (1 - amount) + tint.blueF() * amount));
}

} // namespace

// The argument is moved into salle_, so the body must read the member and not the parameter.
SalleCalendar::SalleCalendar(SalleDto salle, QWidget *parent)
    : QWidget(parent), salle_(std::move(salle)), view_(new CalendarView(this))
{
    setObjectName(QStringLiteral("coursCalendar.salle.%1").arg(salle_.id.value_or(0)));
    const ColorScheme scheme = ThemeController::instance().scheme();
    roomBackground_ = calendarColor(salle_.backcolor).value_or(scheme.primaryContainer);
    roomForeground_ = calendarColor(salle_.fontcolor).value_or(scheme.onPrimaryContainer);
    // The room's colour, light, behind its hours: which room is shown reads at a glance.
    QPalette tinted = view_->grid()->palette();
    tinted.setColor(QPalette::Base, blended(tinted.color(QPalette::Base), roomBackground_, 0.2));
    view_->grid()->setPalette(tinted);
    view_->grid()->setAccessibleName(QStringLiteral("Calendrier de la salle ") + salle_.nom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(view_);

    view_->setView(CalendarViewKind::Week);
    view_->setAppointmentPainter(
        [this](QPainter &painter, const CalendarAppointment &appointment, const CalendarCell &cell) {
            paintCours(painter, appointment, cell);
        });
    view_->setTooltipProvider([this](const CalendarAppointment &appointment) {
        const PlacedCours *placed = coursOf(appointment);
        return placed ? tooltipOf(*placed) : QString();
    });
    setSlots(slotMinutes_, slotHeight_);

    connect(view_, &CalendarView::appointmentTapped, this, [this](const CalendarAppointment &a) {
        if (const PlacedCours *placed = coursOf(a)) emit coursTapped(placed->cours);
    });
    connect(view_, &CalendarView::slotTapped, this, &SalleCalendar::slotTapped);
    const auto askCancel = [this](const CalendarAppointment &a) {
        if (const PlacedCours *placed = coursOf(a)) emit cancelAsked(placed->cours);
    };
    connect(view_, &CalendarView::appointmentLongPressed, this, askCancel);
    connect(view_, &CalendarView::removeRequested, this, askCancel);
    const auto askChange = [this](const CalendarChange &change) {
        if (const PlacedCours *placed = coursOfChange(change)) emit changeAsked(placed->cours, change);
    };
    connect(view_, &CalendarView::dragEnded, this, askChange);
    connect(view_, &CalendarView::resizeEnded, this, askChange);
}

void SalleCalendar::setCourses(const std::vector<CoursDto> &courses, std::map<int, int> participants)
{
    // clashing_ runs parallel to placed_: paintCours uses a course's position in one as the index
    // into the other, so both must be replaced together, before refresh.
    placed_ = placeCourses(courses);
    participants_ = std::move(participants);
    // Worked out once here rather than for every course at every paint.
    clashing_ = clashingCourses(placed_);
    refresh();
}

void SalleCalendar::setCoaches(std::map<int, CoachStyling> coaches)
{
    coaches_ = std::move(coaches);
    refresh();
}

void SalleCalendar::setSlots(int minutes, int height)
{
    slotMinutes_ = minutes;
    slotHeight_ = height;
    CalendarSettings settings;
    settings.firstDayOfWeek = Qt::Sunday;
    settings.nonWorkingDays = {Qt::Saturday, Qt::Sunday};
    settings.slotMinutes = minutes;
    settings.slotHeight = height;
    settings.startHour = 0;
    settings.endHour = 24;
    settings.timeLabelFormat = QStringLiteral("HH:mm");
    settings.dayHeaderFormat = QStringLiteral("ddd d");
    settings.showDatePicker = false;
    settings.allowDragAndDrop = true;
    settings.allowResize = true;
    // A zoom keeps the hour at the top of the grid where it was.
    QScrollBar *bar = view_->grid()->verticalScrollBar();
    // The old slot size has to be read before setSettings replaces it. With 30-minute slots 40
    // high, a bar at 240 means minute 180, or 03:00; going to 15-minute slots of the same height
    // puts the bar at 480. This works because the grid starts at hour 0.
    const int oldHeight = view_->grid()->settings().slotHeight;
    const int oldMinutes = view_->grid()->settings().slotMinutes;
    const double minuteAtTop = oldHeight > 0 ? double(bar->value()) * oldMinutes / oldHeight : 0;
    view_->setSettings(settings);
    // Set after the new settings, since a scroll bar clamps its value to its current range. The
    // max avoids a division by zero.
    bar->setValue(int(minuteAtTop * height / std::max(minutes, 1)));
}

void SalleCalendar::refresh()
{
    std::vector<CalendarAppointment> appointments;
    appointments.reserve(placed_.size());
    // The id, name and times given here are what coursOf later uses to find the course again.
    for (const PlacedCours &p : placed_)
        appointments.push_back({p.id, p.start, p.end, p.cours.nom, {}, {}, false});
    view_->setAppointments(std::move(appointments));
}

// The result points into placed_, so it must not be kept across a call to setCourses.
const PlacedCours *SalleCalendar::coursOf(const CalendarAppointment &appointment) const
{
    return findCours(placed_, appointment.id, appointment.subject, appointment.start, appointment.end);
}

const PlacedCours *SalleCalendar::coursOfChange(const CalendarChange &change) const
{
    // The name is taken from the grid's appointment, and is empty if the grid no longer has it.
    // The old times are used because placed_ still holds the course where it was before the
    // gesture.
    const CalendarAppointment *shown = view_->grid()->appointment(change.id);
    return findCours(placed_, change.id, shown ? shown->subject : QString(), change.oldStart, change.oldEnd);
}

int SalleCalendar::participantsOf(const CoursDto &cours) const
{
    // A course without an id counts 0 participants, like one absent from the map.
    if (!cours.id) return 0;
    const auto found = participants_.find(*cours.id);
    return found != participants_.end() ? found->second : 0;
}

QString SalleCalendar::tooltipOf(const PlacedCours &placed) const
{
    QString coach;
    // With no coach, or one missing from coaches_, the name passed on stays empty.
    if (placed.cours.coachId)
        if (const auto found = coaches_.find(*placed.cours.coachId); found != coaches_.end())
            coach = found->second.name;
    return tooltipText(placed, coach, participantsOf(placed.cours), clashesOf(placed, placed_));
}

void SalleCalendar::paintCours(QPainter &painter, const CalendarAppointment &appointment,
                               const CalendarCell &cell) const
{
    const PlacedCours *placed = coursOf(appointment);
    if (!placed) return;
    const CoursDto &cours = placed->cours;
    // The room's colours are the fallback, separately for each one: a coach with a background but
    // no foreground is drawn on his own background with the room's text colour.
    QColor background = roomBackground_, foreground = roomForeground_;
    if (cours.coachId)
        if (const auto found = coaches_.find(*cours.coachId); found != coaches_.end()) {
            background = found->second.background.value_or(roomBackground_);
            foreground = found->second.foreground.value_or(roomForeground_);
        }
    CalendarAppointmentLook look;
    look.text = cours.nom;
    look.maxLines = 3;
    // Cancellation wins over everything else: such a course shows neither the coach's colours, the
    // lock nor the clash warning.
    if (cours.canceled) {
        look.background = dangerColor();
        look.foreground = Qt::white;
        look.text += QStringLiteral(" (annulé)");
        look.struckThrough = true;
        look.topLeftIcon = icons::themed(Icon::Cancel, Qt::white, kSalleIconSize);
    } else {
        look.background = background;
        look.foreground = foreground;
        if (cours.attendanceValidated) {
            // The factor applies to the colour's own alpha, so an opaque background ends at 0.65
            // and a translucent one gets fainter still.
            look.background.setAlphaF(look.background.alphaF() * 0.65f);
            look.border = QColor(0x33, 0x33, 0x33);
            look.topRightIcon = icons::themed(Icon::Lock, foreground, kSalleIconSize);
        }
        // Comes after the validated case so that the caution border replaces the grey one; the
        // lock stays visible, as the two icons use opposite corners. The pointer difference gives
        // the course's index in placed_, and so in clashing_.
        if (clashing_.at(size_t(placed - placed_.data()))) {
            look.border = CautionColor;
            look.topLeftIcon = icons::themed(Icon::Warning, foreground, kSalleIconSize);
        }
    }
    drawCalendarAppointment(painter, cell, look);
}

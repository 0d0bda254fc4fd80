/*
 * Collects what a member may see about one calendar entry and shows it in a dialog.
 * gatherMemberEventDetails starts from the entry's own values, then lets a course reader or a plan
 * reader fill the same MemberEventDetails through a reference. Two plain functions turn the result
 * into lines of text, and the dialog lays those lines out. The dialog reads nothing itself, so the
 * gathering has to be awaited before it is built.
 */
#include "view/calendar/member_event_details.h"

#include "services/cours_exercices_service.h"
#include "services/cours_service.h"
#include "services/plans_service.h"
#include "services/salles_service.h"
#include "services/users_service.h"
#include "view/calendar/member_calendar_events.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Beyond this many exercises the list scrolls.
constexpr int MaxUnscrolledExercises = 12;

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// A room's name; "-" when it cannot be read.
QCoro::Task<QString> detailsSalleName(int salleId)
{
    // The temporary service lives until the end of the full expression, so it is still there when
    // the awaited read resumes.
    try {
        const SalleDto salle = co_await SallesService().getById(salleId);
        // Trimming comes first, so a name made of spaces also ends up as "-".
        co_return orDash(salle.nom.trimmed());
    } catch (const std::exception &) {
        co_return QStringLiteral("-");
    }
}

// A coach's name; "-" when it cannot be read.
QCoro::Task<QString> detailsCoachName(int userId)
{
    try {
        // As a member may read him: without the contact details a user record requires.
        const PersonName coach = co_await UsersService().personById(userId);
        co_return orDash(memberPersonName(coach));
    } catch (const std::exception &) {
        co_return QStringLiteral("-");
    }
}

// Both reads come before the first write to details. There is no catch here, so a failure of
// either one passes through the co_await to the caller; a room or coach that fails just gives "-".
QCoro::Task<> gatherCours(int coursId, MemberEventDetails &details)
{
    const CoursDto cours = co_await CoursService().getById(coursId);
    const std::vector<CoursExerciceDto> lines = co_await CoursExercicesService().list(coursId);
    if (cours.salleId) details.salle = co_await detailsSalleName(*cours.salleId);
    if (cours.coachId) details.coach = co_await detailsCoachName(*cours.coachId);
    for (const CoursExerciceDto &line : lines)
        details.exercises << line.titre;
    // The course's own day and times replace those of the entry where they are present. With an
    // entry start of 09:00 and no heureDebut, 09:00 stays.
    if (cours.dateCours) details.date = *cours.dateCours;
    if (cours.heureDebut) details.start = *cours.heureDebut;
    if (cours.heureFin) details.end = *cours.heureFin;
}

QCoro::Task<> gatherPlan(int planId, MemberEventDetails &details)
{
    try {
        const PlanDto plan = co_await PlansService().getById(planId);
        if (plan.niveau) details.niveau = QString::number(*plan.niveau);
        if (plan.salleId) details.salle = co_await detailsSalleName(*plan.salleId);
        if (plan.coachId) details.coach = co_await detailsCoachName(*plan.coachId);
        // The exercise lines are read last, so a failure here still leaves the level, room and
        // coach filled in.
        const std::vector<PlanExerciceDto> lines = co_await PlansExercicesService().list(planId);
        for (const PlanExerciceDto &line : lines)
            details.exercises << line.titre;
    } catch (const std::exception &) {
        // What was read so far stays; the plan's own times come from the entry.
    }
}

QLabel *detailLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    setLiteralText(label, text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The entry is taken by value: the coroutine's frame then holds its own copy, which stays valid
// across each suspension whatever the caller does with its own.
QCoro::Task<MemberEventDetails> gatherMemberEventDetails(CalendarEvent event)
{
    MemberEventDetails details;
    details.title = event.title;
    details.date = event.date.value_or(QString());
    details.start = event.start.value_or(QString());
    details.end = event.end.value_or(QString());
    // A course entry without an id cannot be looked up; it keeps its title, day and times, and "-"
    // for the rest.
    if (event.type == QLatin1String("cours") && event.id) {
        co_await gatherCours(*event.id, details);
    } else if (event.isPlan() && event.raw.is_object()) {
        // Without a plan id the room, coach, level and exercises keep their defaults, but the
        // times below are still set.
        if (const std::optional<int> planId = event.planId()) co_await gatherPlan(*planId, details);
        // gatherPlan never writes the day or the times, so these hold even when the plan could not
        // be read.
        const PlanTimes times = planTimesOf(event);
        details.date = times.date;
        details.start = times.start;
        details.end = times.end;
    }
    co_return details;
}

QStringList memberDetailLines(const MemberEventDetails &details)
{
    // The room, coach and level need no orDash: they start as "-" and are replaced by a name that
    // went through it or by a number.
    return {QStringLiteral("Date: ") + orDash(details.date),
            QStringLiteral("Heure début: ") + formatTimeHHMM(details.start),
            QStringLiteral("Heure fin: ") + formatTimeHHMM(details.end),
            QStringLiteral("Salle: ") + details.salle,
            QStringLiteral("Coach: ") + details.coach,
            QStringLiteral("Niveau: ") + details.niveau};
}

QStringList memberExerciseLines(const MemberEventDetails &details)
{
    // The result is never empty, so the dialog has at least one line to show under its heading.
    if (details.exercises.isEmpty()) return {QStringLiteral("-")};
    QStringList lines;
    for (const QString &title : details.exercises)
        lines << QStringLiteral("• ") + title;
    return lines;
}

MemberEventDetailsDialog::MemberEventDetailsDialog(QWidget *parent, const MemberEventDetails &details)
    : KitDialog(parent, QStringLiteral("memberCalendar.details"), details.title)
{
    setMinimumWidth(360);
    // The index makes the object names: line0 is the date, line5 the level.
    int index = 0;
    for (const QString &line : memberDetailLines(details))
        body()->addWidget(
            detailLabel(this, QStringLiteral("memberCalendar.details.line%1").arg(index++), line));
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("memberCalendar.details.divider"));
    divider->setFrameShape(QFrame::HLine);
    setStyleRole(divider, StyleRole::Divider);
    body()->addWidget(divider);
    auto *heading = detailLabel(this, QStringLiteral("memberCalendar.details.exercisesTitle"),
                                QStringLiteral("Exercices:"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body()->addWidget(heading);
    // A long plan scrolls inside the dialog instead of stretching it off the screen.
    const QStringList exercises = memberExerciseLines(details);
    QVBoxLayout *lines = body();
    // Twelve exercises still go straight into the dialog's body; a thirteenth moves them all into
    // the scroll area.
    if (exercises.size() > MaxUnscrolledExercises) {
        auto *list = new QWidget();
        // From here lines points to the inner layout, so the loop below fills either place without
        // knowing which.
        lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("memberCalendar.details.exercises"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The list follows the width of the viewport, so long titles wrap; with the horizontal bar
        // off they could not be reached otherwise.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the list, which was created without a parent.
        scroll->setWidget(list);
        scroll->setFixedHeight(320);
        body()->addWidget(scroll);
    }
    index = 0;
    // Labels belong to the widget their layout is installed on, with the dialog as fallback when
    // the layout reports none.
    for (const QString &line : exercises)
        lines->addWidget(detailLabel(lines->parentWidget() ? lines->parentWidget() : this,
                                     QStringLiteral("memberCalendar.details.exercise%1").arg(index++), line));
    addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole, QStringLiteral("close"), true);
}

/*
 * Edits one course, new or stored, and sends it whole on saving. Company, room, type, coach and
 * times live in optional members: the widgets' signals write them, the loaders and showDateTimes
 * put them back into the widgets, and draft() reads them. Name, places and remarks are read from
 * their fields. The constructor fills in what is already known, then opened() fetches the
 * companies and the lists of the chosen one. Participants, plan import and repetition act on the
 * stored course, so they first ask savedId() for its id.
 */
#include "view/cours/cours_form_screen.h"

#include "services/app_settings.h"
#include "services/cours_exercices_service.h"
#include "services/coursparticipants_service.h"
#include "services/errors.h"
#include "services/salles_service.h"
#include "services/session.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "services/wire_time.h"
#include "view/cours/cours_attendance_screen.h"
#include "view/cours/cours_participants_screen.h"
#include "view/cours/cours_repeat_dialog.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/choice_dialog.h"
#include "widgets/choice_list.h"
#include "widgets/date_picker.h"
#include "widgets/field_text.h"
#include "widgets/navigation_stack.h"
#include "widgets/time_picker.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString LockedText = QStringLiteral("Présences validées — le cours n'est plus modifiable.");

// Blank and unreadable text both give none, so a bad preset opens the form without a time instead
// of failing. The result is in local time, which the fields and the slot rounding work in.
std::optional<QDateTime> parsedLocal(const QString &text)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    const auto parsed = wire::parseDateTime(text.trimmed());
    if (!parsed) return std::nullopt;
    return parsed->toLocalTime();
}

QString coachName(const UserDto &u)
{
    // Trimming drops the joining space when there is no first name.
    return (u.prenom.value_or(QString()) + u' ' + u.nom).trimmed();
}

// An absent id is never offered. Without that test two empty optionals would compare equal, and an
// entry lacking an id would match a choice nobody made.
template <typename T> bool offers(const std::vector<T> &list, const std::optional<int> &id)
{
    return id && std::any_of(list.begin(), list.end(), [&](const T &t) { return t.id == id; });
}

// The lists take an invalid QVariant for "nothing chosen"; a plain 0 would name an entry with the
// id 0.
QVariant valueOf(const std::optional<int> &id)
{
    return id ? QVariant(*id) : QVariant();
}

// Inverse of valueOf: just an invalid value means none, and a valid 0 stays the id 0.
std::optional<int> idOf(const QVariant &value)
{
    return value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
}

// Made without a parent; the layout it is added to hands it over to the widget.
QPushButton *rowButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton();
    button->setObjectName(name);
    setLiteralText(button, text);
    return button;
}

} // namespace

// The base class is initialised before cours_, so the title can still test the parameter. After
// that the parameter has been moved from, and the body has to ask cours_. With a course given, the
// company, room, start and end arguments are ignored.
CoursFormScreen::CoursFormScreen(std::optional<CoursDto> cours, std::optional<int> societeId,
                                 std::optional<int> salleId, const QString &start, const QString &end,
                                 QWidget *parent)
    : FormScreen(cours ? QStringLiteral("Modifier le cours") : QStringLiteral("Nouveau cours"),
                 QStringLiteral("coursForm"), parent),
      cours_(std::move(cours))
{
    if (cours_) {
        locked_ = cours_->attendanceValidated;
        societeId_ = cours_->societeId;
        salleId_ = cours_->salleId;
        typeId_ = cours_->typeCoursId;
        coachId_ = cours_->coachId;
        // A course has a single date, so both times are put on the same day.
        start_ = wire::combine(cours_->dateCours, cours_->heureDebut, wire::CourseFormRules);
        end_ = wire::combine(cours_->dateCours, cours_->heureFin, wire::CourseFormRules);
    } else {
        societeId_ = societeId;
        salleId_ = salleId;
        start_ = parsedLocal(start);
        end_ = parsedLocal(end);
    }

    nom_ = addTextField(QStringLiteral("nom"), QStringLiteral("Nom du cours"),
                        required(QStringLiteral("Nom requis")), QStringLiteral("event"));
    societe_ = new ChoiceList(fieldName(QStringLiteral("societe")));
    // An empty text from the check means the field is valid; any other text is the message.
    addField(QStringLiteral("societe"), QStringLiteral("Société"), societe_,
             [this] { return societe_->hasValue() ? QString() : QStringLiteral("Sélection requise"); });
    connect(societe_, &ChoiceList::valueChosen, this, &CoursFormScreen::chooseSociete);

    salle_ = addChoice(QStringLiteral("salle"), QStringLiteral("Salle"));
    salle_->setNoneEntry(QStringLiteral("Aucune salle"));
    // A choice goes straight into its member, and draft() reads the member instead of the list.
    // The room of an edited course is therefore still sent when the room list could not be loaded.
    connect(salle_, &ChoiceList::valueChosen, this, [this](const QVariant &v) { salleId_ = idOf(v); });
    type_ = addChoice(QStringLiteral("type"), QStringLiteral("Type de cours"));
    type_->setNoneEntry(QStringLiteral("Aucun type"));
    connect(type_, &ChoiceList::valueChosen, this, [this](const QVariant &v) { typeId_ = idOf(v); });
    coach_ = addChoice(QStringLiteral("coach"), QStringLiteral("Coach"));
    coach_->setNoneEntry(QStringLiteral("Aucun coach"));
    connect(coach_, &ChoiceList::valueChosen, this, [this](const QVariant &v) { coachId_ = idOf(v); });

    date_ = new DateField(QStringLiteral("Date du cours"), fieldName(QStringLiteral("date")));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const int year = QDate::currentDate().year();
    // Runs from the first day of last year to the first day of the year after next: opened during
    // 2024, from 2023-01-01 to 2026-01-01.
    date_->setRange(QDate(year - 1, 1, 1), QDate(year + 2, 1, 1));
    addField(QStringLiteral("date"), QStringLiteral("Date"), date_);
    connect(date_, &DateField::datePicked, this, &CoursFormScreen::chooseDate);
    startTime_ = new TimeField(QStringLiteral("Heure début"), fieldName(QStringLiteral("heureDebut")));
    endTime_ = new TimeField(QStringLiteral("Heure fin"), fieldName(QStringLiteral("heureFin")));
    addPair(QStringLiteral("heureDebut"), QStringLiteral("Heure début"), startTime_,
            QStringLiteral("heureFin"), QStringLiteral("Heure fin"), endTime_);
    connect(startTime_, &TimeField::timePicked, this, &CoursFormScreen::chooseStartTime);
    connect(endTime_, &TimeField::timePicked, this, &CoursFormScreen::chooseEndTime);
    // Without an end the picker proposes one slot after the current minute,
    // within the hour: decided when it opens, not when the form did.
    connect(endTime_, &QPushButton::pressed, this, [this] {
        const QTime now = QTime::currentTime();
        // The remainder keeps the minute below 60, as QTime accepts no more. With slots of 15
        // minutes, 10:20 proposes 10:35 and 10:50 proposes 10:05.
        endTime_->setDefaultTime(QTime(now.hour(), (now.minute() + slot()) % 60));
    });

    places_ = addTextField(QStringLiteral("nbrePlace"), QStringLiteral("Nombre de places"));
    places_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(places_, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    remarquesCoach_ = addTextArea(QStringLiteral("remarquesCoach"), QStringLiteral("Remarques coach"), 3);
    remarquesClient_ = addTextArea(QStringLiteral("remarquesClient"), QStringLiteral("Remarques client"), 3);

    auto *below = new QWidget();
    auto *column = new QVBoxLayout(below);
    column->setContentsMargins(0, 8, 0, 0);
    summary_ = new QLabel();
    summary_->setObjectName(fieldName(QStringLiteral("summary")));
    setStyleRole(summary_, StyleRole::SectionTitle);
    column->addWidget(summary_);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    participants_ =
        rowButton(QStringLiteral("Gérer les participants"), fieldName(QStringLiteral("participants")));
    import_ = rowButton(QStringLiteral("Importer depuis plan"), fieldName(QStringLiteral("import")));
    exercises_ = rowButton(QStringLiteral("Exercices"), fieldName(QStringLiteral("exercises")));
    repeat_ = rowButton(QStringLiteral("Répéter"), fieldName(QStringLiteral("repeat")));
    for (QPushButton *b : {participants_, import_, exercises_, repeat_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);
    addWide(below);
    connect(participants_, &QPushButton::clicked, this, [this] { run(openParticipants()); });
    connect(import_, &QPushButton::clicked, this, [this] { run(importPlan()); });
    connect(exercises_, &QPushButton::clicked, this, [this] {
        // The exercise programme of a saved course opens from its own screen,
        // which this build does not have yet: the button shows for new courses only.
        if (!savedId()) notify(QStringLiteral("Enregistrez d’abord le cours pour gérer les exercices."));
    });
    connect(repeat_, &QPushButton::clicked, this, [this] { run(repeat()); });

    if (cours_) {
        attendance_ = new QAction(icons::themed(Icon::CheckCircle, palette().color(QPalette::WindowText)),
                                  QStringLiteral("Présences"), this);
        attendance_->setObjectName(QStringLiteral("coursForm.attendance"));
        attendance_->setToolTip(QStringLiteral("Présences"));
        connect(attendance_, &QAction::triggered, this, [this] { run(openAttendance()); });
        addTitleAction(attendance_);
        nom_->setText(cours_->nom);
        // Setting the text triggers refreshSummary through textChanged, which writes into
        // summary_, so that label has to exist by now.
        places_->setText(fieldtext::shown(cours_->nbrePlace));
        remarquesCoach_->setPlainText(cours_->remarquesCoach.value_or(QString()));
        remarquesClient_->setPlainText(cours_->remarquesClient.value_or(QString()));
    }
    // The setters above cover an existing course only. These three calls bring times, summary and
    // buttons in line for a new one as well.
    showDateTimes();
    refreshSummary();
    refreshButtons();
    if (locked_) {
        setReadOnly(true, LockedText, LockedText);
        setBannerIcon(Icon::Lock);
    }
    setSaveHandler([this] { return store(); });
}

// The times travel as text, which the constructor reads back through parsedLocal. The form has no
// parent, so the caller must hand it to an owner, as the calendar screen does when it pushes it.
CoursFormScreen *CoursFormScreen::forSlot(std::optional<int> societeId, std::optional<int> salleId,
                                          const QDateTime &start, const QDateTime &end)
{
    return new CoursFormScreen(std::nullopt, societeId, salleId, wire::fmtDateTime(start),
                               wire::fmtDateTime(end));
}

// Asks for a company besides the id because openParticipants and importPlan dereference societeId_
// right after a successful call. Clearing the company therefore makes even a stored course count
// as unsaved here.
std::optional<int> CoursFormScreen::savedId() const
{
    if (!cours_ || !cours_->id || !societeId_) return std::nullopt;
    return cours_->id;
}

// Drops the seconds, then rounds on the minute within the hour. With slots of 15 minutes, 10:07:40
// gives 10:00 down and 10:15 up, 10:50 up carries over to 11:00, and 10:30:59 stays 10:30 both
// ways. slot() is a divisor and must not be 0.
QDateTime CoursFormScreen::roundToSlot(const QDateTime &t, bool up) const
{
    const int s = slot();
    const QDateTime minute(t.date(), QTime(t.time().hour(), t.time().minute()));
    const int m = minute.time().minute();
    if (m % s == 0) return minute;
    const QDateTime down = minute.addSecs(-60 * (m % s));
    return up ? down.addSecs(60 * s) : down;
}

// Without a start the day begins at 10:00. The kept time is rounded down to the slot: with 15
// minutes, a course from 09:10 to 11:00 becomes 09:00 to 09:15 on the new day.
void CoursFormScreen::chooseDate(const QDate &date)
{
    const QTime at = start_ ? start_->time() : QTime(10, 0);
    start_ = roundToSlot(QDateTime(date, at), false);
    // A new day is a new course of one slot, whatever it lasted.
    end_ = start_->addSecs(60 * slot());
    showDateTimes();
}

// The end stays as long as it lies after the start, so a later start shortens the course. From
// 10:00 to 11:00 with slots of 15 minutes, picking 10:20 gives 10:15 to 11:00, while picking 11:30
// gives 11:30 to 11:45.
void CoursFormScreen::chooseStartTime(const QTime &time)
{
    const QDate day = start_ ? start_->date() : QDate::currentDate();
    start_ = roundToSlot(QDateTime(day, time), false);
    if (!end_ || *end_ <= *start_) end_ = start_->addSecs(60 * slot());
    showDateTimes();
}

// Mirrors chooseStartTime, but rounds up so that the picked minute still belongs to the course.
// From 10:00 to 11:00 with slots of 15 minutes, picking 10:20 ends it at 10:30. Picking 09:40
// gives an end of 09:45 and pulls the start back to 09:30.
void CoursFormScreen::chooseEndTime(const QTime &time)
{
    const QDate day = start_ ? start_->date() : QDate::currentDate();
    end_ = roundToSlot(QDateTime(day, time), true);
    if (!start_ || *end_ <= *start_) start_ = end_->addSecs(-60 * slot());
    showDateTimes();
}

// Copies the members into the widgets, which is how a rounded or pushed time becomes visible. The
// date field follows the start alone, and an unset value goes over as an invalid QDate or QTime.
void CoursFormScreen::showDateTimes()
{
    date_->setDate(start_ ? start_->date() : QDate());
    startTime_->setTime(start_ ? start_->time() : QTime());
    endTime_->setTime(end_ ? end_->time() : QTime());
}

// The second number appears while the field holds a whole number: 8 approved and "12" read
// "Participants: 8 / 12", and an empty field leaves "Participants: 8".
void CoursFormScreen::refreshSummary()
{
    QString text = QStringLiteral("Participants: %1").arg(approved_);
    if (const auto places = fieldtext::wholeNumber(places_->text()))
        text += QStringLiteral(" / %1").arg(*places);
    setLiteralText(summary_, text);
}

void CoursFormScreen::refreshButtons()
{
    // Looks at the course's own id and not at the company, so the buttons do not come and go with
    // the company choice. The functions behind them ask savedId() again.
    const bool saved = cours_ && cours_->id;
    // Nothing under the summary changes a validated course.
    for (QPushButton *b : {participants_, import_, exercises_, repeat_})
        b->setEnabled(!locked_);
    exercises_->setVisible(!saved);
    repeat_->setVisible(saved && !locked_);
}

CoursDto CoursFormScreen::draft() const
{
    CoursDto c;
    // The form has no field for these values. The update sends the whole course, so they are
    // carried over or they would go out unset.
    if (cours_) {
        c.id = cours_->id;
        c.nbreCours = cours_->nbreCours;
        c.inscriptionDebut = cours_->inscriptionDebut;
        c.inscriptionFin = cours_->inscriptionFin;
    }
    c.nom = nom_->text().trimmed();
    c.typeCoursId = typeId_;
    c.coachId = coachId_;
    c.salleId = salleId_;
    // The start supplies the date as well as its time; the end supplies its time alone.
    if (start_) {
        c.dateCours = wire::fmtDate(*start_);
        c.heureDebut = wire::fmtTime(*start_);
    }
    if (end_) c.heureFin = wire::fmtTime(*end_);
    c.nbrePlace = fieldtext::wholeNumber(places_->text());
    c.remarquesCoach = fieldtext::trimmedOrNone(remarquesCoach_->toPlainText());
    c.remarquesClient = fieldtext::trimmedOrNone(remarquesClient_->toPlainText());
    // store() refuses to go on without a company, so the 0 is not what it sends.
    c.societeId = societeId_.value_or(0);
    // Saving from the form reopens a course: the server keeps both flags its own.
    c.attendanceValidated = false;
    c.canceled = false;
    return c;
}

QCoro::Task<> CoursFormScreen::opened()
{
    // Read ahead of the first wait, so that times picked while the lists are loading already round
    // to the user's slot.
    slot_ = AppSettings::getCalendarSlotMinutes();
    std::vector<SocieteDto> list;
    try {
        const Session session = co_await Session::read();
        if (session.is(Role::SuperAdmin))
            list = co_await SocietesService().list();
        else
            list = co_await SocietesService().mineList();
    } catch (const std::exception &) {
        // No company to choose; saving then asks for one.
    }
    // After a failure the list is empty and the choice offers nothing. A company that came with
    // the course or the slot remains in societeId_ all the same, and its rooms, types and coaches
    // are still loaded.
    societes_ = std::move(list);
    QList<Choice> choices;
    for (const SocieteDto &s : societes_)
        if (s.id) choices.append({*s.id, s.nom});
    societe_->setChoices(choices);
    // A company given by the course or the slot wins; just a form without one starts on the first
    // company offered.
    if (!societeId_ && !choices.isEmpty()) societeId_ = choices.front().value.toInt();
    societe_->setValue(valueOf(societeId_));
    if (societeId_) co_await loadChoices(*societeId_);
    co_await loadApproved();
}

// Room, type and coach belong to a company, so members and lists are cleared together. This has to
// happen before the load: a loader whose request fails leaves its id alone, and the former
// company's id would then be sent with the new company.
void CoursFormScreen::chooseSociete(const QVariant &value)
{
    societeId_ = idOf(value);
    salleId_.reset();
    typeId_.reset();
    coachId_.reset();
    for (ChoiceList *c : {salle_, type_, coach_})
        c->setValue(QVariant());
    if (societeId_) run(loadChoices(*societeId_));
}

QCoro::Task<> CoursFormScreen::loadChoices(int societeId)
{
    // Marks the answers of this round. If another company is chosen while round 1 is waiting,
    // generation_ becomes 2, and the late lists of round 1 return without touching the form.
    const int generation = ++generation_;
    // Started together, awaited together; each failure is its own list's.
    QCoro::Task<> salles = loadSalles(societeId, generation);
    QCoro::Task<> types = loadTypes(societeId, generation);
    QCoro::Task<> coaches = loadCoaches(societeId, generation);
    // A QCoro::Task starts when its function is called, so all three requests are already under
    // way and the order of the waits does not matter. The loaders catch their own failures, so one
    // of them does not end the wait for the others.
    co_await salles;
    co_await types;
    co_await coaches;
}

// The pattern of all three loaders: fetch, drop a late answer, build the choices, forget a
// selected id the list lacks, then fill the widget and select again.
QCoro::Task<> CoursFormScreen::loadSalles(int societeId, int generation)
{
    try {
        const std::vector<SalleDto> list = co_await SallesService().listBySociete(societeId);
        if (generation != generation_) co_return;
        QList<Choice> choices;
        for (const SalleDto &s : list)
            if (s.id) choices.append({*s.id, s.nom});
        // Reached after a successful answer for the current round, which is the one moment when a
        // missing id means the room is no longer offered. After a failed request the id is kept,
        // so an edited course does not lose its room.
        if (!offers(list, salleId_)) salleId_.reset();
        salle_->setChoices(choices);
        salle_->setValue(valueOf(salleId_));
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

// Follows loadSalles step by step; a failure leaves both the list and typeId_ as they were.
QCoro::Task<> CoursFormScreen::loadTypes(int societeId, int generation)
{
    try {
        const std::vector<TypeCoursDto> list = co_await TypeCoursService().list(societeId);
        if (generation != generation_) co_return;
        QList<Choice> choices;
        for (const TypeCoursDto &t : list)
            if (t.id) choices.append({*t.id, t.nom});
        if (!offers(list, typeId_)) typeId_.reset();
        type_->setChoices(choices);
        type_->setValue(valueOf(typeId_));
    } catch (const std::exception &) {
    }
}

QCoro::Task<> CoursFormScreen::loadCoaches(int societeId, int generation)
{
    try {
        std::vector<UserDto> users = co_await UsersService().listBySociete(societeId);
        if (generation != generation_) co_return;
        // The request returns users of other kinds too. They are removed before offers() looks, so
        // a selected user who belongs to the company but is no coach is dropped from coachId_ as
        // well.
        std::erase_if(users, [](const UserDto &u) { return u.typeuser != QLatin1String("Coach"); });
        QList<Choice> choices;
        for (const UserDto &u : users)
            if (u.id) choices.append({*u.id, coachName(u)});
        if (!offers(users, coachId_)) coachId_.reset();
        coach_->setChoices(choices);
        coach_->setValue(valueOf(coachId_));
    } catch (const std::exception &) {
    }
}

// Needs the course id but no company, hence no savedId(). It runs at opening and again after the
// participants screen, where registrations may have changed.
QCoro::Task<> CoursFormScreen::loadApproved()
{
    if (!cours_ || !cours_->id) co_return;
    try {
        const auto list = co_await CoursParticipantsService().list(*cours_->id, registration::Approved);
        approved_ = int(list.size());
        refreshSummary();
    } catch (const std::exception &) {
        // The summary keeps the count it had.
    }
}

// Returning without finish leaves the form open with its input. A failed request is not caught
// here and reaches whoever awaits the task, so finish(true) is reached once the server has
// accepted the course. The calendar screen loads its room again on that true.
QCoro::Task<> CoursFormScreen::store()
{
    if (!societeId_) {
        notify(QStringLiteral("Sélectionnez une société"));
        co_return;
    }
    if (!start_ || !end_) {
        notify(QStringLiteral("Choisissez date/heure"));
        co_return;
    }
    const CoursDto sent = draft();
    // The id that draft() carried over decides between changing the stored course and creating
    // one.
    if (sent.id)
        co_await CoursService().update(*sent.id, sent);
    else
        co_await CoursService().create(sent);
    finish(true);
}

// The button also shows for a new course and then explains itself with a notice. societeId_ can be
// dereferenced below because savedId() returns nothing without a company.
QCoro::Task<> CoursFormScreen::openParticipants()
{
    const auto id = savedId();
    if (!id) {
        notify(QStringLiteral("Enregistrez d’abord le cours pour gérer les participants."));
        co_return;
    }
    if (!navigator()) co_return;
    co_await navigator()->push(new CoursParticipantsScreen(*societeId_, *id));
    co_await loadApproved();
}

QCoro::Task<> CoursFormScreen::openAttendance()
{
    // Checks the id and the company itself; if either is missing, the press ends without a notice.
    const auto id = cours_ ? cours_->id : std::nullopt;
    if (!id || !societeId_ || !navigator()) co_return;
    co_await navigator()->push(new CoursAttendanceScreen(*societeId_, *id));
}

// Its two halves last differently. The plan's values go into the form and wait for saving, whereas
// the exercises are created on the server at once, under the stored course, and remain even if the
// form is left unsaved.
QCoro::Task<> CoursFormScreen::importPlan()
{
    const auto id = savedId();
    if (!id) {
        notify(QStringLiteral("Enregistrez d’abord le cours pour importer depuis un plan."));
        co_return;
    }
    // Copied because the company in the form may change during the waits; the exercises must go
    // under the company whose plans were listed.
    const int societeId = *societeId_;
    try {
        const std::vector<PlanDto> plans = co_await PlansService().list(societeId);
        if (plans.empty()) {
            notify(QStringLiteral("Aucun plan disponible pour cette société."));
            co_return;
        }
        QList<Choice> choices;
        // The position serves as the value, so a plan without an id can be picked too; at() turns
        // it back into the plan.
        for (size_t i = 0; i < plans.size(); ++i)
            choices.append({int(i), plans[i].nom});
        const std::optional<QVariant> picked =
            co_await chooseFromList(this, QStringLiteral("Choisir un plan"), choices);
        if (!picked) co_return;
        const PlanDto plan = plans.at(size_t(picked->toInt()));

        // The plan fills the form; saving it is the user's decision.
        nom_->setText(plan.nom);
        if (plan.typeCoursId) typeId_ = plan.typeCoursId;
        // The coach is taken over even when the plan names none, which clears the form's choice.
        // Type and room are replaced just where the plan has one.
        coachId_ = plan.coachId;
        if (plan.salleId) salleId_ = plan.salleId;
        // A plan may name what its company no longer offers (a coach who left):
        // the form keeps only what it shows.
        const auto offer = [](ChoiceList *choice, std::optional<int> &id) {
            choice->setValue(valueOf(id));
            // An empty list says nothing about what the company offers, as its load may have
            // failed, so the id is kept. A filled list that cannot show the id drops it.
            if (id && !choice->hasValue() && !choice->choices().isEmpty()) id.reset();
        };
        offer(type_, typeId_);
        offer(coach_, coachId_);
        offer(salle_, salleId_);
        if (plan.maxParticipants) places_->setText(QString::number(*plan.maxParticipants));

        // A plan without an id has no lines to ask for, but its values are already in the form.
        if (!plan.id) co_return;
        const std::vector<PlanExerciceDto> lines = co_await PlansExercicesService().list(*plan.id);
        int created = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const PlanExerciceDto &line = lines[i];
            CoursExerciceDto copy;
            copy.societeId = societeId;
            copy.coursId = *id;
            // Numbered from 0 by the position in the plan. If the second of three lines fails, the
            // copies carry 0 and 2.
            copy.ordre = int(i);
            copy.exerciceId = line.exerciceId;
            copy.titre = line.titre;
            copy.description = line.description;
            copy.dureeMinutes = line.dureeMinutes;
            copy.pauseMinutes = line.pauseMinutes;
            copy.repetitions = line.repetitions;
            copy.series = line.series;
            copy.videoUrl = line.videoUrl;
            // Each line has its own try, so one failure is reported and the next line still goes
            // out. Five lines with one failure report 4 imported.
            try {
                co_await CoursExercicesService().create(copy);
                ++created;
            } catch (const std::exception &e) {
                notify(QStringLiteral("Erreur import exercice: ") + noticeText(e));
            }
        }
        if (created > 0)
            notify(QStringLiteral("Importé %1 exercices depuis \"%2\"").arg(created).arg(plan.nom));
    } catch (const std::exception &e) {
        notify(QStringLiteral("Erreur import plan: ") + noticeText(e));
    }
}

// Sends the id and the chosen rhythm, not the form's content, so the server repeats the course as
// stored and unsaved edits have no part in it. The date given to the dialog does come from the
// form.
QCoro::Task<> CoursFormScreen::repeat()
{
    const auto id = savedId();
    if (!id || locked_) co_return;
    const std::optional<CoursRepeatChoice> choice =
        co_await askCoursRepeat(this, start_ ? start_->date() : QDate());
    if (!choice) co_return;
    try {
        const CoursRepeatResult result =
            co_await CoursService().repeat(*id, choice->everyWeeks, choice->until);
        // The report appears even when no course was created, while coursesAdded is emitted for at
        // least one new course. The form stays open afterwards, so the signal is how others learn
        // of the additions.
        notify(repeatReport(result));
        if (!result.created.empty()) emit coursesAdded();
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

/*
 * Lets staff mark who came to a course and who is charged for being absent, then validate the
 * whole list. opened() loads the course, its approved registrations and the users; each later step
 * changes those members and calls refresh(), which rebuilds the rows from them. A click on a row
 * runs change(), which sends the marks and stores the server's answer in place of the old
 * registration. working_ and the course's validated flag together decide what can be edited, and
 * setWorking() brackets the loads and the requests.
 */
#include "view/cours/cours_attendance_screen.h"

#include "services/errors.h"
#include "view/cours/registration_names.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/status_banner.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// No value counts as present; no charge unless stated.
bool presentOf(const CoursParticipantDto &r)
{
    return r.present.value_or(true);
}
bool chargedOf(const CoursParticipantDto &r)
{
    return r.decompte.value_or(false);
}

} // namespace

CoursAttendanceScreen::CoursAttendanceScreen(int societeId, int coursId, QWidget *parent)
    : Screen(QStringLiteral("Présences"), parent), societeId_(societeId), coursId_(coursId)
{
    setObjectName(QStringLiteral("attendance"));
    validate_ = new QAction(icons::themed(Icon::Verified, palette().color(QPalette::WindowText)),
                            QStringLiteral("Valider"), this);
    validate_->setObjectName(QStringLiteral("attendance.validate"));
    validate_->setToolTip(QStringLiteral("Valider"));
    connect(validate_, &QAction::triggered, this, [this] { run(validateAttendance()); });
    addTitleAction(validate_)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    stack_ = new QStackedWidget();
    auto *busyPage = new QWidget(stack_);
    auto *busyLayout = new QVBoxLayout(busyPage);
    auto *spinner = new BusyIndicator(busyPage, 40);
    spinner->setObjectName(QStringLiteral("attendance.busy"));
    spinner->setRunning(true);
    busyLayout->addStretch(1);
    busyLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    // One part of the free height above and two below: with 300 pixels to spare the spinner sits
    // 100 from the top.
    busyLayout->addStretch(2);

    auto *scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    auto *column = new QWidget();
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    locked_ = new StatusBanner(QStringLiteral("attendance.locked"), column);
    locked_->setStatus(
        StatusBanner::Tone::Caution, Icon::Lock,
        QStringLiteral("Présences déjà validées — ce cours est verrouillé et non modifiable."));
    locked_->hide();
    v->addWidget(locked_);
    auto *card = new QFrame(column);
    setStyleRole(card, StyleRole::Card);
    rows_ = new QVBoxLayout(card);
    rows_->setContentsMargins(18, 8, 18, 8);
    rows_->setSpacing(0);
    empty_ = new QLabel(card);
    empty_->setObjectName(QStringLiteral("attendance.empty"));
    setStyleRole(empty_, StyleRole::Muted);
    setLiteralText(empty_, QStringLiteral("Aucun participant"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(48);
    // This label stays at index 0 of the rows for the life of the screen; refresh() removes what
    // follows it and relies on that position.
    rows_->addWidget(empty_);
    v->addWidget(card);
    v->addStretch(1);
    // On a wide window the marks stay near the names they belong to.
    column->setMaximumWidth(1000);
    auto *centred = new QWidget(scroll);
    auto *centre = new QHBoxLayout(centred);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(column);
    scroll->setWidget(centred);
    // The order matters: refresh() picks the pages by index, 0 for the spinner and 1 for the list.
    stack_->addWidget(busyPage);
    stack_->addWidget(scroll);
    setBody(stack_);
    // Comes last because it touches the action, the stack, the banner and the rows. With no course
    // loaded yet it leaves "Valider" disabled.
    refresh();
}

bool CoursAttendanceScreen::isLocked() const
{
    // False as well while no course is loaded, so code that needs a course has to test cours_ too.
    return cours_ && cours_->attendanceValidated;
}

CoursParticipantChange CoursAttendanceScreen::presenceChange(bool present)
{
    CoursParticipantChange c;
    c.present = present;
    // Marking present also clears the charge in the same request. Marking absent leaves decompte
    // unset, so the change says nothing about charging.
    if (present) c.decompte = false;
    return c;
}

QString CoursAttendanceScreen::stateText(const CoursParticipantDto &registration)
{
    // Presence wins over the charge: a registration with no presence value reads "Présent" even if
    // decompte is true. Absent with no decompte reads "Absent • Non facturé".
    if (presentOf(registration)) return QStringLiteral("Présent");
    return chargedOf(registration) ? QStringLiteral("Absent • Facturé")
                                   : QStringLiteral("Absent • Non facturé");
}

QCoro::Task<> CoursAttendanceScreen::opened()
{
    setWorking(true);
    try {
        co_await load();
    } catch (const std::exception &e) {
        // Rows from an earlier opening would otherwise stay on screen after a failed load.
        registrations_.clear();
        users_.clear();
        notify(noticeText(e));
    }
    // Reached after success and after failure alike, so the spinner does not stay up.
    setWorking(false);
}

QCoro::Task<> CoursAttendanceScreen::load()
{
    CoursDto cours = co_await CoursService().getById(coursId_);
    // Which course, beside the title: both screens are opened from one course form.
    setTitleDetail(cours.nom);
    // Moved from after its name has been used for the title.
    cours_ = std::move(cours);
    std::vector<CoursParticipantDto> registrations =
        co_await CoursParticipantsService().list(coursId_, registration::Approved);
    std::vector<UserDto> users = co_await UsersService().listBySociete(societeId_);
    // The members are replaced once both lists have arrived, so new registrations are not paired
    // with old users.
    registrations_ = std::move(registrations);
    users_.clear();
    // Keyed by id, so that row() can find a registration's member by clientId. Users without an id
    // are left out, and of two with the same id the first is kept.
    for (UserDto &u : users)
        if (u.id) users_.emplace(*u.id, std::move(u));
}

void CoursAttendanceScreen::setWorking(bool working)
{
    // Set before refresh(), which reads it to choose the page and to enable the marks.
    working_ = working;
    setBusy(working);
    refresh();
}

void CoursAttendanceScreen::refresh()
{
    validate_->setEnabled(!working_ && cours_ && !isLocked());
    stack_->setCurrentIndex(working_ ? 0 : 1);
    locked_->setVisible(isLocked());
    while (rows_->count() > 1) {
        // takeAt gives up the layout item but not the widget in it, which still belongs to the
        // card; the two are therefore freed separately.
        QLayoutItem *item = rows_->takeAt(1);
        if (QWidget *w = item->widget()) {
            // A row may hold the box whose click is being handled.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    empty_->setVisible(registrations_.empty());
    // Dividers go between rows, not before the first: three registrations give three rows and two
    // dividers, six items with the empty label.
    bool first = true;
    for (const CoursParticipantDto &r : registrations_) {
        if (!first) {
            auto *divider = new QFrame();
            setStyleRole(divider, StyleRole::Divider);
            rows_->addWidget(divider);
            divider->show();
        }
        first = false;
        QWidget *added = row(r);
        rows_->addWidget(added);
        // Shown after being added: until then the row has no parent, and show() would open it as a
        // window of its own.
        added->show();
    }
}

QWidget *CoursAttendanceScreen::row(const CoursParticipantDto &registration)
{
    const QString key = QString::number(registration.clientId);
    const auto user = users_.find(registration.clientId);
    // Without an id there is nothing to address the update to, so such a row can be read but not
    // changed.
    const bool editable = !isLocked() && !working_ && registration.id.has_value();
    const bool present = presentOf(registration);

    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("attendance.row.") + key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 10, 0, 10);
    h->setSpacing(12);
    auto *icon = new QLabel(row);
    icon->setPixmap(icons::themed(Icon::Person, palette().color(QPalette::Highlight), 24).pixmap(24, 24));
    h->addWidget(icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = new QLabel(row);
    name->setObjectName(QStringLiteral("attendance.name.") + key);
    // A member who is not among the loaded users is passed as null, together with the client id.
    const QString memberName =
        registrantName(user == users_.end() ? nullptr : &user->second, registration.clientId);
    setLiteralText(name, memberName);
    texts->addWidget(name);
    auto *state = new QLabel(row);
    state->setObjectName(QStringLiteral("attendance.state.") + key);
    setStyleRole(state, StyleRole::Muted);
    setLiteralText(state, stateText(registration));
    texts->addWidget(state);
    h->addLayout(texts, 1);

    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("attendance.present.") + key);
    box->setChecked(present);
    box->setEnabled(editable);
    auto *boxLabel = new QLabel(row);
    setLiteralText(boxLabel, QStringLiteral("Présent"));
    labelInput(boxLabel, box);
    // One box per row: each speaks whose presence it marks.
    box->setAccessibleName(QStringLiteral("Présent : ") + memberName);
    h->addWidget(boxLabel);
    h->addWidget(box);
    h->addSpacing(16);

    auto *charge = new ToggleSwitch(row);
    charge->setObjectName(QStringLiteral("attendance.decompte.") + key);
    charge->setChecked(chargedOf(registration));
    // Only an absent member may be charged.
    charge->setEnabled(editable && !present);
    auto *chargeLabel = new QLabel(row);
    setLiteralText(chargeLabel, QStringLiteral("Facturer si absent"));
    labelInput(chargeLabel, charge);
    charge->setAccessibleName(QStringLiteral("Facturer si absent : ") + memberName);
    h->addWidget(chargeLabel);
    h->addWidget(charge);

    // The box's clicked signal does not fire for the setChecked above, so building a row sends
    // nothing. The registration is captured by value, because the stored list may be replaced
    // while the request runs.
    connect(box, &QCheckBox::clicked, this,
            [this, registration](bool checked) { run(change(registration, presenceChange(checked))); });
    connect(charge, &ToggleSwitch::clicked, this, [this, registration](bool checked) {
        // The presence is left unset, which is how change() tells this switch from the presence
        // box.
        CoursParticipantChange c;
        c.decompte = checked;
        run(change(registration, c));
    });
    return row;
}

// Both arguments are taken by value: setWorking() rebuilds the rows during the request, so the row
// and the handler that started it may be gone before the answer arrives.
QCoro::Task<> CoursAttendanceScreen::change(CoursParticipantDto registration, CoursParticipantChange fields)
{
    if (isLocked() || !registration.id) {
        // The click has already flipped the mark on screen; rebuilding from registrations_ puts it
        // back.
        refresh();
        co_return;
    }
    // Charging is only for the absent: a present member's switch sends nothing.
    if (fields.decompte && !fields.present && presentOf(registration)) {
        refresh();
        co_return;
    }
    setWorking(true);
    try {
        const CoursParticipantDto answer =
            co_await CoursParticipantsService().update(*registration.id, fields);
        // The server's answer replaces the whole registration, not just the fields sent. After a
        // failure the list is untouched, and the rebuild below shows the former marks.
        for (CoursParticipantDto &r : registrations_)
            if (r.id == registration.id) r = answer;
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setWorking(false);
}

QCoro::Task<> CoursAttendanceScreen::validateAttendance()
{
    // A second trigger while a request is running ends here, so the validation is not sent twice.
    if (!cours_ || isLocked() || working_) co_return;
    setWorking(true);
    try {
        const int created = co_await CoursService().validateAttendance(coursId_);
        notify(QStringLiteral("Présences validées (%1 mouvements)").arg(created));
        // Locked from now on, should anything still be drawn before the screen goes.
        cours_->attendanceValidated = true;
        // Redraws with the lock in place before leaving; the return below keeps the final
        // setWorking(false) from running after finish().
        setWorking(false);
        finish(true);
        co_return;
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setWorking(false);
}

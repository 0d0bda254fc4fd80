/*
 * Shows one course a member can ask to join, with its day, times, room, coach, places and the
 * state of the member's own request. The functions in offer turn the course's data into text and a
 * reservation state without touching any widget. The constructor builds the card once, and
 * setCourse() can then fill it again and again, resetting texts, object names and visibility each
 * time. Clicks are passed on as signals; whether a request is under way comes back in through
 * setCourse().
 */
#include "view/cours/cours_available_card.h"

#include "services/coursparticipants_service.h"
#include "services/wire_time.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/chip.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace offer {

QString dateText(const std::optional<QString> &date)
{
    if (!date) return QStringLiteral("—");
    const auto read = wire::parseDateTime(*date);
    // Text that cannot be read as a date is shown as it came rather than hidden.
    if (!read) return *date;
    // The day as written: a date-time with a zone is not moved to another day.
    QDate day = QDate::fromString(date->left(10), QStringLiteral("yyyy-MM-dd"));
    // Used when the first ten characters are not in the form yyyy-MM-dd although the whole text
    // could be read.
    if (!day.isValid()) day = read->date();
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString timeText(const std::optional<QString> &time)
{
    if (!time || time->isEmpty()) return QStringLiteral("—");
    // A full date-time is converted to local time; a bare time is taken as written.
    if (time->contains(u'T')) {
        const auto read = wire::parseDateTime(*time);
        return read ? read->toLocalTime().time().toString(QStringLiteral("HH:mm")) : *time;
    }
    const QStringList pieces = time->split(u':');
    // Hours and minutes are padded and seconds dropped: "9:5" gives "09:05" and "09:30:00" gives
    // "09:30". A text without a colon is returned unchanged.
    if (pieces.size() < 2) return *time;
    return pieces[0].rightJustified(2, u'0') + u':' + pieces[1].rightJustified(2, u'0');
}

QString placesText(const AvailableCoursDto &cours)
{
    if (!cours.nbrePlace) return QStringLiteral("Places illimitées");
    // A missing count of remaining places reads as 0: with 10 places and no count the text is "0
    // restantes / 10".
    return QStringLiteral("%1 restantes / %2").arg(cours.placesRestantes.value_or(0)).arg(*cours.nbrePlace);
}

bool isFull(const AvailableCoursDto &cours)
{
    // A course without a number of places is never full. One with a number but no remaining count
    // is, in step with the 0 that placesText shows.
    return cours.nbrePlace && cours.placesRestantes.value_or(0) <= 0;
}

Reservation reservationOf(const AvailableCoursDto &cours)
{
    // A pending request counts as waiting from rank 1 on; with no rank, or rank 0, it is simply
    // pending.
    if (registration::isPending(cours.myStatus))
        return cours.myRangAttente && *cours.myRangAttente >= 1 ? Reservation::WaitingList
                                                                : Reservation::Pending;
    // Only a registration the server states approved: no status here means
    // no registration at all, not an old participant.
    if (cours.myStatus == registration::Approved) return Reservation::Approved;
    return Reservation::None;
}

QString reservationText(const AvailableCoursDto &cours)
{
    switch (reservationOf(cours)) {
    case Reservation::Pending:
        return QStringLiteral("Demande envoyée");
    case Reservation::WaitingList:
        // The rank can be dereferenced here because reservationOf answers WaitingList only when it
        // is present and at least 1.
        return QStringLiteral("Liste d’attente — rang %1").arg(*cours.myRangAttente);
    case Reservation::Approved:
        return QStringLiteral("Inscription confirmée");
    case Reservation::None:
        break;
    }
    return {};
}

} // namespace offer

namespace {

Icon reservationIcon(offer::Reservation r)
{
    switch (r) {
    case offer::Reservation::WaitingList:
        return Icon::Groups;
    case offer::Reservation::Approved:
        return Icon::CheckCircle;
    // Pending ends up here. So would None, but setCourse() asks for no icon in that case.
    default:
        return Icon::Hourglass;
    }
}

} // namespace

CoursAvailableCard::CoursAvailableCard(QWidget *parent) : QFrame(parent)
{
    setStyleRole(this, StyleRole::Card);
    // The height stays at what the content asks for, so spare room in a column does not stretch
    // the cards.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 16, 22, 16);
    column->setSpacing(8);

    nom_ = new QLabel(this);
    setStyleRole(nom_, StyleRole::CardTitle);
    // One line, elided: a wrapped label would have every card's height
    // depend on its width, which made each new card relayout the whole column.
    nom_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's own width decides where the name is cut, so its events are watched rather than
    // the card's.
    nom_->installEventFilter(this);
    column->addWidget(nom_);

    // A muted icon before a value.
    auto detail = [this](Icon icon, QHBoxLayout *row) {
        auto *mark = new QLabel(this);
        mark->setFixedSize(18, 18);
        // Only the pairing is stored here; paintIcons() draws the pixmap, now and after each
        // palette change.
        icons_.emplace_back(mark, icon);
        auto *text = new QLabel(this);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(mark);
        row->addWidget(text);
        row->addSpacing(18);
        return text;
    };
    auto *when = new QHBoxLayout();
    when->setSpacing(6);
    date_ = detail(Icon::Event, when);
    times_ = detail(Icon::Schedule, when);
    when->addStretch(1);
    column->addLayout(when);
    auto *where = new QHBoxLayout();
    where->setSpacing(6);
    salle_ = detail(Icon::Room, where);
    coach_ = detail(Icon::Person, where);
    places_ = detail(Icon::Groups, where);
    where->addStretch(1);
    column->addLayout(where);
    full_ = new QLabel(QStringLiteral("Complet : votre demande rejoindra la liste d’attente."), this);
    setStyleRole(full_, StyleRole::Hint);
    column->addWidget(full_);

    column->addSpacing(4);
    auto *actions = new QHBoxLayout();
    actions->setSpacing(10);
    status_ = new Chip(QString(), QString(), this);
    request_ = new QPushButton(this);
    request_->setProperty("kind", "primary");
    request_->setCursor(Qt::PointingHandCursor);
    sending_ = new BusyIndicator(this, 16);
    sending_->setRunning(false);
    participants_ = new QPushButton(this);
    setLiteralText(participants_, QStringLiteral("Voir les participants"));
    participants_->setCursor(Qt::PointingHandCursor);
    exercises_ = new QPushButton(this);
    setLiteralText(exercises_, QStringLiteral("Afficher les exercices"));
    exercises_->setCursor(Qt::PointingHandCursor);
    actions->addWidget(status_);
    actions->addWidget(request_);
    actions->addWidget(sending_);
    actions->addStretch(1);
    actions->addWidget(participants_);
    actions->addWidget(exercises_);
    column->addLayout(actions);

    connect(request_, &QPushButton::clicked, this, &CoursAvailableCard::requestClicked);
    connect(participants_, &QPushButton::clicked, this, &CoursAvailableCard::participantsClicked);
    connect(exercises_, &QPushButton::clicked, this, &CoursAvailableCard::exercisesClicked);
    // Needs the list of icon labels filled and the request button created, hence its place at the
    // end.
    paintIcons();
}

// The names carry the course's id, so a card reused for another course is renamed along with its
// parts.
void CoursAvailableCard::setCourse(const AvailableCoursDto &cours, bool requesting)
{
    const QString name = QStringLiteral("coursAvailable.card%1").arg(cours.id);
    setObjectName(name);
    nom_->setObjectName(name + QStringLiteral(".nom"));
    date_->setObjectName(name + QStringLiteral(".date"));
    times_->setObjectName(name + QStringLiteral(".times"));
    salle_->setObjectName(name + QStringLiteral(".salle"));
    coach_->setObjectName(name + QStringLiteral(".coach"));
    places_->setObjectName(name + QStringLiteral(".places"));
    full_->setObjectName(name + QStringLiteral(".full"));
    status_->setObjectName(name + QStringLiteral(".status"));
    request_->setObjectName(name + QStringLiteral(".request"));
    participants_->setObjectName(name + QStringLiteral(".participants"));
    exercises_->setObjectName(name + QStringLiteral(".exercices"));

    // Set before elideName(), which cuts from this text. The accessible name keeps the whole name
    // even when the label shows a shortened one.
    fullName_ = cours.nom;
    nom_->setAccessibleName(cours.nom);
    elideName();
    const QString date = offer::dateText(cours.dateCours);
    setLiteralText(date_, date);
    setLiteralText(times_, offer::timeText(cours.heureDebut) + QStringLiteral(" - ") +
                               offer::timeText(cours.heureFin));
    setLiteralText(salle_, cours.salleName());
    setLiteralText(coach_, cours.coachName());
    setLiteralText(places_, offer::placesText(cours));
    // A screen reader hears which course a card's buttons act on.
    setAccessibleName(cours.nom + QStringLiteral(", ") + date);
    for (QPushButton *b : {request_, participants_, exercises_})
        b->setAccessibleDescription(cours.nom + QStringLiteral(", ") + date);

    const offer::Reservation reservation = offer::reservationOf(cours);
    // Having no reservation is what allows a request: the button and the status chip therefore
    // exclude each other.
    const bool mayRequest = reservation == offer::Reservation::None;
    status_->setVisible(!mayRequest);
    if (!mayRequest) {
        setLiteralText(status_, offer::reservationText(cours));
        status_->setLeadingIcon(reservationIcon(reservation));
        // Has the layout ask for the chip's size again after its text and icon changed.
        status_->updateGeometry();
    }
    request_->setVisible(mayRequest);
    setLiteralText(request_, requesting ? QStringLiteral("Envoi...") : QStringLiteral("Demander"));
    // Disabled while the request is being sent, so a second click cannot emit the signal again.
    request_->setEnabled(!requesting);
    sending_->setRunning(mayRequest && requesting);
    // A full course can still be requested; the notice tells the member beforehand where the
    // request goes. Once a reservation exists, the chip says it instead.
    full_->setVisible(mayRequest && offer::isFull(cours));
}

bool CoursAvailableCard::eventFilter(QObject *watched, QEvent *event)
{
    // A font change alters how much of the name fits even when the width stays the same.
    if (watched == nom_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        elideName();
    // The event is passed on rather than swallowed, so the label still handles it.
    return QFrame::eventFilter(watched, event);
}

void CoursAvailableCard::elideName()
{
    // Cuts from the stored name, not from the label's text, so a wider card gets the missing
    // letters back.
    const QString shown = nom_->fontMetrics().elidedText(fullName_, Qt::ElideRight, nom_->width());
    nom_->setText(shown);
    // The tooltip is there just for a shortened name; otherwise it is cleared, which also removes
    // that of a former course.
    nom_->setToolTip(shown == fullName_ ? QString() : fullName_);
}

void CoursAvailableCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The icons are pixmaps drawn in a fixed colour and do not follow the palette, so a switch of
    // theme has to redraw them.
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

void CoursAvailableCard::paintIcons()
{
    const QColor muted = palette().color(QPalette::PlaceholderText);
    for (auto &[label, icon] : icons_)
        label->setPixmap(icons::themed(icon, muted, 18).pixmap(18, 18));
    // The request button is primary: its icon takes the colour of its text.
    request_->setIcon(icons::themed(Icon::Send, palette().color(QPalette::HighlightedText), 18));
}

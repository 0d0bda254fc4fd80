/*
 * Shows the courses a member can ask for as a list of cards and reacts to the cards' buttons.
 * load() reads the session and the offer, hands makeCard() to the lazy list, and showState() picks
 * the page to show from loading_, error_ and courses_. A request or a dialog starts from a card's
 * signal with the course's id and looks the course up again in courses_, since a reload can
 * replace that list whenever a coroutine is suspended. What the dialogs read from the server is
 * kept in caches_, so opening one again for the same course fills it without a new read.
 */
#include "view/cours/cours_available_screen.h"

#include "services/cours_exercices_service.h"
#include "services/coursparticipants_service.h"
#include "services/errors.h"
#include "services/users_service.h"
#include "view/cours/cours_available_card.h"
#include "view/cours/offer_detail_pane.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/chip.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"
#include "widgets/lazy_card_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// One line of the participant dialog.
struct ParticipantView
{
    int id = 0; // the registration's, the member's when the registration has none
    QString name;
    bool present = false;
};

// The check mark of a confirmed presence, green whatever the company's colours.
const QColor PresentColor = QColor(0x2E, 0x7D, 0x32);

// Trims both parts and drops blank ones, so a missing first name leaves no leading space. Two
// blank parts give an empty text, which participantName() relies on to fall back to the email.
QString joinedName(const std::optional<QString> &first, const QString &last)
{
    QStringList parts;
    if (first && !first->trimmed().isEmpty()) parts << first->trimmed();
    if (!last.trimmed().isEmpty()) parts << last.trimmed();
    return parts.join(u' ');
}

// Without a user, because the read failed, the registration's client number stands in: 12 gives
// "Client #12". A user whose names are both blank is shown by email.
QString participantName(const std::optional<UserDto> &user, int clientId)
{
    if (!user) return QStringLiteral("Client #%1").arg(clientId);
    const QString name = joinedName(user->prenom, user->nom);
    return name.isEmpty() ? user->email : name;
}

// The details of an exercise line joined with " · ", or its description
// when it gives neither duration, repetitions nor series.
QString exerciseDetails(const CoursExerciceDto &line)
{
    QStringList parts;
    // The finite test comes first because llround has no defined result for NaN or infinity.
    // Halves round away from zero: 12.5 minutes with 10 repetitions and 3 series reads "13 min ·
    // 10 répétitions · 3 séries".
    if (line.dureeMinutes && std::isfinite(*line.dureeMinutes))
        parts << QStringLiteral("%1 min").arg(std::llround(*line.dureeMinutes));
    if (line.repetitions) parts << QStringLiteral("%1 répétitions").arg(*line.repetitions);
    if (line.series) parts << QStringLiteral("%1 séries").arg(*line.series);
    if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
    // Reached only when no figure was given; an empty result tells fillExercises() to add no
    // second label.
    return line.description.value_or(QString());
}

// A dialog holding a detail pane and "Fermer".
std::pair<KitDialog *, OfferDetailPane *> detailDialog(QWidget *parent, const QString &key,
                                                       const QString &title, const QString &emptyText)
{
    // The key sets the object names of both widgets: "participants" names the dialog
    // "coursAvailable.participants" and its pane "coursAvailable.participants.pane".
    const QString name = QStringLiteral("coursAvailable.") + key;
    auto *dialog = new KitDialog(parent, name, title);
    auto *pane = new OfferDetailPane(name + QStringLiteral(".pane"), emptyText, dialog);
    dialog->body()->addWidget(pane);
    dialog->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole, QStringLiteral("close"), true);
    // The caller deletes the dialog once it is answered. The pane is built with the dialog as
    // parent, so code that outlives the dialog must hold the pane through a QPointer.
    return {dialog, pane};
}

} // namespace

// What the dialogs have read, kept for the life of the screen: load() leaves it in place, and only
// a successful request() drops an entry, that of its course's participants. Failed reads are not
// stored, so the next opening tries again.
struct CoursAvailableScreen::Caches
{
    std::map<int, std::vector<ParticipantView>> participants; // by course
    std::map<int, std::vector<CoursExerciceDto>> exercises;   // by course, in order
    std::map<int, UserDto> users;                             // by id
};

CoursAvailableScreen::CoursAvailableScreen(QWidget *parent)
    : Screen(QStringLiteral("Cours disponibles"), parent), caches_(std::make_unique<Caches>())
{
    setObjectName(QStringLiteral("coursAvailable"));
    refresh_ = new QAction(icons::themed(Icon::Refresh, palette().color(QPalette::WindowText)),
                           QStringLiteral("Actualiser"), this);
    refresh_->setObjectName(QStringLiteral("coursAvailable.refresh"));
    refresh_->setToolTip(QStringLiteral("Actualiser"));
    refresh_->setShortcut(QKeySequence::Refresh);
    // With this context the shortcut acts only while the focus is in this screen or one of its
    // children, which is also why the action is added to the screen itself on the next line.
    refresh_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh_);
    connect(refresh_, &QAction::triggered, this, [this] { run(load()); });
    addTitleAction(refresh_);

    pages_ = new QStackedWidget(this);
    auto *busyPage = new QWidget(pages_);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busy_ = new BusyIndicator(busyPage, 40);
    busy_->setObjectName(QStringLiteral("coursAvailable.busy"));
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    // Must stay the first page added: showState() selects it by index 0, the others by widget.
    pages_->addWidget(busyPage);

    errorState_ = new ErrorState(QString(), QStringLiteral("coursAvailable.error"), pages_);
    errorState_->setRetryVisible(true);
    connect(errorState_, &ErrorState::retryRequested, this, [this] { run(load()); });
    pages_->addWidget(errorState_);

    emptyState_ = new EmptyState(QStringLiteral("Aucun cours disponible pour le moment. Revenez plus tard !"),
                                 Icon::Smile, QStringLiteral("coursAvailable.empty"), pages_);
    pages_->addWidget(emptyState_);

    cards_ = new LazyCardList(QStringLiteral("coursAvailable.cards"), pages_);
    cards_->setMaximumCardWidth(880);
    pages_->addWidget(cards_);
    setBody(pages_);
    // Settles the first page before anything is loaded: with no course, no error and no load
    // running, this is the empty state until opened() starts the load.
    showState();
}

// Defaulted here rather than in the header because unique_ptr needs the complete Caches type to
// destroy it.
CoursAvailableScreen::~CoursAvailableScreen() = default;

QCoro::Task<> CoursAvailableScreen::opened()
{
    co_await load();
}

// Reads the session, then the offer, and replaces what is shown only when both succeed. On failure
// the former courses stay in courses_, but the error page covers them until a later load works.
QCoro::Task<> CoursAvailableScreen::load()
{
    // One load at a time: the title action is disabled meanwhile, F5 and
    // "Réessayer" are not always.
    if (loading_) co_return;
    loading_ = true;
    // Clearing the error before showState() brings the cards back during a retry when courses are
    // already held; otherwise the busy page shows.
    error_.clear();
    showState();
    try {
        Session session = co_await Session::readOrNone();
        std::vector<AvailableCoursDto> list = co_await CoursService().available();
        // Both members are assigned after the last co_await of the try block, so a failure in
        // either read leaves the old session and the old list together.
        session_ = std::move(session);
        courses_ = std::move(list);
        // Comes after courses_ is replaced, because the list calls makeCard() with indexes into
        // it, up to the count given here.
        cards_->reset(int(courses_.size()), [this](int index) { return makeCard(index); });
    } catch (const std::exception &e) {
        error_ = noticeText(e);
    }
    // Reached on success and on failure alike, since the catch block does not return; showState()
    // needs the flag down to leave the busy state and enable the action again.
    loading_ = false;
    showState();
}

// Derives the whole display from loading_, error_ and courses_, so it has to be called after a
// change to any of them. The order of the tests matters: a first load comes before an error, and
// an error before the empty state, so a failed first load is not shown as an empty offer.
void CoursAvailableScreen::showState()
{
    setBusy(loading_);
    refresh_->setEnabled(!loading_);
    // The large indicator runs only when there is nothing else to show; a reload over existing
    // cards keeps them visible and reports through setBusy() alone.
    busy_->setRunning(loading_ && courses_.empty());
    if (loading_ && courses_.empty()) {
        pages_->setCurrentIndex(0);
    } else if (!error_.isEmpty()) {
        errorState_->setText(error_);
        pages_->setCurrentWidget(errorState_);
    } else if (courses_.empty()) {
        pages_->setCurrentWidget(emptyState_);
    } else {
        pages_->setCurrentWidget(cards_);
    }
}

// Builds the card from the present state, including a request already under way, so a card built
// late needs no refreshCard() to catch up.
QWidget *CoursAvailableScreen::makeCard(int index)
{
    const AvailableCoursDto &cours = courses_[size_t(index)];
    // The handlers capture the id, not the index or the reference: after a reload the same index
    // may hold another course and the reference would dangle.
    const int id = cours.id;
    auto *card = new CoursAvailableCard();
    card->setCourse(cours, requesting_.contains(id));
    connect(card, &CoursAvailableCard::requestClicked, this, [this, id] { run(request(id)); });
    connect(card, &CoursAvailableCard::participantsClicked, this, [this, id] { run(showParticipants(id)); });
    connect(card, &CoursAvailableCard::exercisesClicked, this, [this, id] { run(showExercises(id)); });
    return card;
}

// The pointer leads into courses_ and is good only until load() replaces that list, so it must not
// be used after a co_await.
const AvailableCoursDto *CoursAvailableScreen::course(int coursId) const
{
    const auto it = std::find_if(courses_.begin(), courses_.end(),
                                 [coursId](const AvailableCoursDto &c) { return c.id == coursId; });
    return it == courses_.end() ? nullptr : &*it;
}

CoursAvailableCard *CoursAvailableScreen::cardOf(int coursId) const
{
    // A course's position in courses_ is also its card's position in the list, as load() resets
    // the list from that same vector.
    for (int i = 0; i < int(courses_.size()); ++i)
        if (courses_[size_t(i)].id == coursId) return qobject_cast<CoursAvailableCard *>(cards_->cardAt(i));
    return nullptr;
}

// Does nothing when the course has left the offer or its card is not built yet; makeCard() will
// read the same state when it builds it.
void CoursAvailableScreen::refreshCard(int coursId)
{
    if (const AvailableCoursDto *c = course(coursId))
        if (CoursAvailableCard *card = cardOf(coursId)) card->setCourse(*c, requesting_.contains(coursId));
}

QCoro::Task<> CoursAvailableScreen::request(int coursId)
{
    const AvailableCoursDto *found = course(coursId);
    // A second click while the first request is on its way ends here, so the course is not asked
    // for twice.
    if (!found || requesting_.contains(coursId)) co_return;
    // Copied because the co_awaits below let a reload replace courses_, which would leave the
    // pointer dangling.
    const AvailableCoursDto cours = *found;
    // The session held may be empty, from a load that found nobody signed in or none that
    // succeeded; it is read once more before refusing.
    if (!session_.isSignedIn()) session_ = co_await Session::readOrNone();
    if (!session_.isSignedIn()) {
        notify(QStringLiteral("Utilisateur non authentifié."));
        co_return;
    }
    // Marked before the card is refreshed, since refreshCard() passes this set's content on to the
    // card.
    requesting_.insert(coursId);
    refreshCard(coursId);
    try {
        CoursParticipantDto asked =
            CoursParticipantDto::memberRequest(cours.societeId, coursId, session_.userId());
        co_await CoursParticipantsService().create(std::move(asked));
        // The offer may have been read again meanwhile: the course is found anew.
        const auto it = std::find_if(courses_.begin(), courses_.end(),
                                     [coursId](const AvailableCoursDto &c) { return c.id == coursId; });
        // Shows the pending status without reading the offer again. Nothing is changed if the
        // course is gone from the list read meanwhile.
        if (it != courses_.end()) *it = it->withMyStatus(registration::Pending);
        // The next opening of the participants dialog reads the registrations again.
        caches_->participants.erase(coursId);
        notify(QStringLiteral("Demande de réservation envoyée."));
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    // Runs after success and failure alike, as the catch block only notifies. The mark goes before
    // the refresh, or the card would keep showing a request on its way.
    requesting_.erase(coursId);
    refreshCard(coursId);
}

// Turns a failed read into nullopt instead of throwing, so one unreadable member does not cost
// fillParticipants() its whole list. Two reads of the same id started together may both miss the
// cache; the later one simply overwrites the entry.
QCoro::Task<std::optional<UserDto>> CoursAvailableScreen::user(int id)
{
    if (const auto it = caches_->users.find(id); it != caches_->users.end()) co_return it->second;
    try {
        UserDto read = co_await UsersService().getById(id);
        caches_->users[id] = read;
        co_return read;
    } catch (const std::exception &) {
        // Not cached: a member the server would not show now may be shown later.
        co_return std::nullopt;
    }
}

QCoro::Task<> CoursAvailableScreen::showParticipants(int coursId)
{
    // Used only to build the title, before the first co_await, so a reload cannot invalidate it.
    const AvailableCoursDto *cours = course(coursId);
    if (!cours) co_return;
    auto [dialog, pane] =
        detailDialog(this, QStringLiteral("participants"), QStringLiteral("Participants – ") + cours->nom,
                     QStringLiteral("Aucun participant inscrit pour le moment."));
    QCoro::Task<int> answer = awaitAnswer(dialog);
    // Started beside the dialog rather than awaited, so closing it does not wait for the server.
    // The fill may therefore outlive the dialog, which is why it receives a QPointer.
    run(fillParticipants(coursId, QPointer<OfferDetailPane>(pane)));
    co_await answer;
    delete dialog;
}

// Reads and caches the lines first, then draws them if the pane still exists. A dialog closed
// early still leaves its lines in the cache for the next opening.
QCoro::Task<> CoursAvailableScreen::fillParticipants(int coursId, QPointer<OfferDetailPane> pane)
{
    auto cached = caches_->participants.find(coursId);
    if (cached == caches_->participants.end()) {
        try {
            const std::vector<CoursParticipantDto> registrations =
                co_await CoursParticipantsService().list(coursId, registration::Approved);
            // The members are read side by side; each read settles by itself.
            std::vector<QCoro::Task<std::optional<UserDto>>> reads;
            reads.reserve(registrations.size());
            // QCoro tasks start as soon as they are called, so this loop sets the reads going and
            // the loop below only collects them.
            for (const CoursParticipantDto &r : registrations)
                reads.push_back(user(r.clientId));
            std::vector<ParticipantView> lines;
            for (size_t i = 0; i < registrations.size(); ++i) {
                const CoursParticipantDto &r = registrations[i];
                // Awaited by index, whatever order the reads finish in, so each member stays
                // paired with his registration.
                const std::optional<UserDto> member = co_await reads[i];
                lines.push_back({r.id.value_or(r.clientId), participantName(member, r.clientId),
                                 r.present.value_or(false)});
            }
            // Names compare by character code, so capitals come before small letters and "Élodie"
            // after "Zoé". Equal names keep the server's order.
            std::stable_sort(
                lines.begin(), lines.end(),
                [](const ParticipantView &a, const ParticipantView &b) { return a.name < b.name; });
            // Replaces an entry another fill of the same course may have stored during the reads,
            // and gives an iterator to the lines just stored.
            cached = caches_->participants.insert_or_assign(coursId, std::move(lines)).first;
        } catch (const std::exception &e) {
            if (pane) pane->showError(QStringLiteral("Erreur: ") + noticeText(e));
            co_return;
        }
    }
    // There must be no co_await from here on: while suspended, the dialog could delete the pane,
    // or request() could erase the entry being drawn.
    if (!pane) co_return;
    const QColor muted = pane->palette().color(QPalette::PlaceholderText);
    for (const ParticipantView &p : cached->second) {
        QWidget *line = pane->addLine();
        // Ties the drawn line to its registration, as the visible texts carry no id.
        line->setProperty("registrationId", p.id);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 2, 4, 2);
        auto *mark = new QLabel(line);
        mark->setObjectName(line->objectName() + QStringLiteral(".mark"));
        mark->setPixmap(icons::themed(p.present ? Icon::CheckCircle : Icon::CircleOutline,
                                      p.present ? PresentColor : muted, 20)
                            .pixmap(20, 20));
        mark->setAccessibleName(p.present ? QStringLiteral("Présent") : QStringLiteral("Absent"));
        auto *name = new QLabel(line);
        name->setObjectName(line->objectName() + QStringLiteral(".name"));
        setLiteralText(name, p.name);
        row->addWidget(mark);
        row->addWidget(name, 1);
        if (p.present) {
            auto *confirmed = new QLabel(line);
            confirmed->setObjectName(line->objectName() + QStringLiteral(".present"));
            setLiteralText(confirmed, QStringLiteral("Présent confirmé"));
            setStyleRole(confirmed, StyleRole::Hint);
            row->addWidget(confirmed);
        }
    }
    pane->showLines();
}

QCoro::Task<> CoursAvailableScreen::showExercises(int coursId)
{
    const AvailableCoursDto *cours = course(coursId);
    if (!cours) co_return;
    auto [dialog, pane] =
        detailDialog(this, QStringLiteral("exercices"), QStringLiteral("Exercices – ") + cours->nom,
                     QStringLiteral("Aucun exercice défini pour ce cours."));
    QCoro::Task<int> answer = awaitAnswer(dialog);
    // Runs beside the dialog as in showParticipants(), with the same need for a QPointer.
    run(fillExercises(coursId, QPointer<OfferDetailPane>(pane)));
    co_await answer;
    delete dialog;
}

QCoro::Task<> CoursAvailableScreen::fillExercises(int coursId, QPointer<OfferDetailPane> pane)
{
    auto cached = caches_->exercises.find(coursId);
    if (cached == caches_->exercises.end()) {
        try {
            std::vector<CoursExerciceDto> lines = co_await CoursExercicesService().list(coursId);
            // Sorted once before caching, so later openings draw the stored order directly; lines
            // of equal rank keep the server's order.
            std::stable_sort(
                lines.begin(), lines.end(),
                [](const CoursExerciceDto &a, const CoursExerciceDto &b) { return a.ordre < b.ordre; });
            cached = caches_->exercises.insert_or_assign(coursId, std::move(lines)).first;
        } catch (const std::exception &e) {
            if (pane) pane->showError(QStringLiteral("Erreur: ") + noticeText(e));
            co_return;
        }
    }
    // As in fillParticipants(), the pane is checked after the last co_await and stays valid for
    // the drawing below.
    if (!pane) co_return;
    // Badges count the lines drawn rather than showing their stored rank: ranks 10, 20 and 20
    // appear as 1, 2 and 3.
    int position = 1;
    for (const CoursExerciceDto &e : cached->second) {
        QWidget *line = pane->addLine();
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(12);
        auto *badge =
            new Chip(QString::number(position++), line->objectName() + QStringLiteral(".position"), line);
        row->addWidget(badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *title = new QLabel(line);
        title->setObjectName(line->objectName() + QStringLiteral(".titre"));
        setLiteralText(title, e.titre);
        title->setWordWrap(true);
        texts->addWidget(title);
        const QString details = exerciseDetails(e);
        if (!details.isEmpty()) {
            auto *detail = new QLabel(line);
            detail->setObjectName(line->objectName() + QStringLiteral(".details"));
            setLiteralText(detail, details);
            detail->setWordWrap(true);
            setStyleRole(detail, StyleRole::Muted);
            texts->addWidget(detail);
        }
        row->addLayout(texts, 1);
    }
    pane->showLines();
}

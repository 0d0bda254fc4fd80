/*
 * Manages who takes part in one course: approved registrations in one pane, the company's other
 * clients in the second, those with a pending request first. Opening loads the clients, the
 * registrations and the course, and refresh() draws the banners and both panes from these three.
 * An addition, decision or removal turns the working state on, calls the service, applies the
 * result to the registrations held, reads them again if requests are pending, and turns the state
 * off, which redraws. Rows are thrown away and rebuilt each time, so their buttons keep copies of
 * what they act on.
 */
#include "view/cours/cours_participants_screen.h"

#include "services/errors.h"
#include "view/cours/registration_names.h"
#include "view/people/member_form_screen.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"
#include "widgets/status_banner.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

namespace {

// From this width the two panes stand side by side.
constexpr int SideBySideWidth = 900;
// How long the left button must stay down on a participant's row before the member's form opens.
constexpr int LongPressMs = 600;

// The pixmap is drawn once in the given colour; a later colour change shows only when the rows are
// rebuilt. The fixed size keeps the names of all rows aligned.
QLabel *iconLabel(Icon icon, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icons::themed(icon, color, 22).pixmap(22, 22));
    label->setFixedSize(24, 24);
    return label;
}

// Every row has the same buttons: each one speaks the member it acts on.
QPushButton *rowButton(const QString &text, const QString &name, const char *kind, const QString &member,
                       QWidget *parent)
{
    auto *button = new QPushButton(parent);
    setLiteralText(button, text);
    button->setAccessibleName(text + QStringLiteral(" : ") + member);
    button->setObjectName(name);
    // Without a kind the property is left unset, as for "Retirer" and "Ajouter".
    if (kind) button->setProperty("kind", kind);
    return button;
}

} // namespace

// One of the two lists: a header with its title, its search and a small busy
// indicator, then the rows, or a busy indicator in their place while busy.
struct CoursParticipantsScreen::Pane
{
    QFrame *card;
    QLabel *title;
    BusyIndicator *spinner;
    QLineEdit *search;
    QStackedWidget *stack;
    BusyIndicator *bigSpinner;
    QWidget *rows;
    // Its first item is the empty text and its last the stretch, with the rows in between. clear()
    // and addRow() count on these two positions, so nothing else may be added at either end.
    QVBoxLayout *rowsLayout;
    QLabel *empty;

    // `name` is the prefix of the object names: "participants.list" gives
    // "participants.list.search" for its search field. The parent owns the card, and the card owns
    // everything else built here.
    Pane(const QString &name, const QString &emptyText, const QString &searchLabel, QWidget *parent)
    {
        card = new QFrame(parent);
        card->setObjectName(name);
        setStyleRole(card, StyleRole::Card);
        auto *v = new QVBoxLayout(card);
        v->setContentsMargins(18, 14, 18, 14);
        v->setSpacing(10);
        auto *head = new QHBoxLayout();
        title = new QLabel(card);
        title->setObjectName(name + QStringLiteral(".title"));
        setStyleRole(title, StyleRole::SectionTitle);
        spinner = new BusyIndicator(card, 18);
        head->addWidget(title, 1);
        head->addWidget(spinner);
        v->addLayout(head);
        search = new QLineEdit(card);
        search->setObjectName(name + QStringLiteral(".search"));
        search->setPlaceholderText(QStringLiteral("Rechercher"));
        setInputLabel(search, searchLabel);
        addDecorativeIcon(search,
                          icons::themed(Icon::Search, card->palette().color(QPalette::PlaceholderText), 20));
        // Qt shows its clear button only while the field holds text.
        search->setClearButtonEnabled(true);
        // Comes after the clear button is enabled, since Qt creates that button only then.
        nameFieldButtons(search);
        v->addWidget(search);
        stack = new QStackedWidget(card);
        auto *busyPage = new QWidget(stack);
        auto *busyLayout = new QVBoxLayout(busyPage);
        bigSpinner = new BusyIndicator(busyPage, 32);
        // The stretches of 1 and 2 place the indicator above the middle: of 300 free pixels, 100
        // go above it and 200 below.
        busyLayout->addStretch(1);
        busyLayout->addWidget(bigSpinner, 0, Qt::AlignHCenter);
        busyLayout->addStretch(2);
        auto *scroll = new QScrollArea(stack);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Rows fit the pane's width: their texts wrap rather than push the buttons out.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows = new QWidget(scroll);
        rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 14, 0);
        rowsLayout->setSpacing(6);
        // Stands on the same page as the rows, so it is hidden with them while the pane is busy.
        empty = new QLabel(rows);
        empty->setObjectName(name + QStringLiteral(".empty"));
        setStyleRole(empty, StyleRole::Muted);
        setLiteralText(empty, emptyText);
        empty->setAlignment(Qt::AlignCenter);
        rowsLayout->addWidget(empty);
        rowsLayout->addStretch(1);
        scroll->setWidget(rows);
        // The order matters: setBusy() selects the pages by index, 0 for the busy one and 1 for
        // the rows.
        stack->addWidget(busyPage);
        stack->addWidget(scroll);
        v->addWidget(stack, 1);
    }

    void setBusy(bool busy)
    {
        spinner->setVisible(busy);
        spinner->setRunning(busy);
        bigSpinner->setRunning(busy);
        stack->setCurrentIndex(busy ? 0 : 1);
    }
    // Drops the rows shown, between the empty text and the closing stretch. A row
    // may hold the button whose click is being handled: it goes once that is done.
    void clear()
    {
        // Two items always remain, the empty text and the stretch. With two rows the count is 4:
        // index 1 is taken twice, the second row having moved up, and the loop stops at 2.
        while (rowsLayout->count() > 2) {
            QLayoutItem *item = rowsLayout->takeAt(1);
            if (QWidget *w = item->widget()) {
                // Deletion waits for the event loop, so the row is hidden now, or it would still
                // be seen beside the new ones. Hiding it also sends the Hide event on which
                // eventFilter() drops a long press in progress.
                w->hide();
                w->deleteLater();
            }
            // takeAt() gives the layout item to the caller. Deleting it leaves its widget alone,
            // which deleteLater() takes care of.
            delete item;
        }
    }
    // Shown at once, not at the next turn of the event loop as a layout would.
    void addRow(QWidget *row)
    {
        // The last index belongs to the stretch, so count - 1 inserts just before it and the rows
        // keep the order in which they are added.
        rowsLayout->insertWidget(rowsLayout->count() - 1, row);
        row->show();
    }
    // Lowercased because the fill methods look for it with a case-sensitive contains(). Blank
    // input gives an empty needle, which filters nothing.
    QString needle() const { return search->text().trimmed().toLower(); }
};

CoursParticipantsScreen::CoursParticipantsScreen(int societeId, int coursId, QWidget *parent)
    : Screen(QStringLiteral("Participants du cours"), parent), societeId_(societeId), coursId_(coursId)
{
    setObjectName(QStringLiteral("participants"));
    auto *body = new QWidget();
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    capacity_ = new StatusBanner(QStringLiteral("participants.capacity"), body);
    v->addWidget(capacity_);
    locked_ = new StatusBanner(QStringLiteral("participants.locked"), body);
    locked_->setStatus(
        StatusBanner::Tone::Caution, Icon::Lock,
        QStringLiteral("Présences déjà validées — ce cours est verrouillé et non modifiable."));
    locked_->hide();
    v->addWidget(locked_);
    panes_ = new QBoxLayout(QBoxLayout::LeftToRight);
    panes_->setSpacing(16);
    participantsPane_ =
        std::make_unique<Pane>(QStringLiteral("participants.list"), QStringLiteral("Aucun participant"),
                               QStringLiteral("Rechercher un participant"), body);
    membersPane_ = std::make_unique<Pane>(QStringLiteral("participants.members"),
                                          QStringLiteral("Aucun membre disponible"),
                                          QStringLiteral("Rechercher un membre"), body);
    panes_->addWidget(participantsPane_->card, 1);
    panes_->addWidget(membersPane_->card, 1);
    v->addLayout(panes_, 1);
    setBody(body);

    // Searching only rebuilds the rows of its own pane from the data already held; the service is
    // not called.
    connect(participantsPane_->search, &QLineEdit::textChanged, this, [this] { fillParticipants(); });
    connect(membersPane_->search, &QLineEdit::textChanged, this, [this] { fillMembers(); });
    longPress_.setSingleShot(true);
    longPress_.setInterval(LongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // Releasing the button, leaving the row or hiding it has already cleared this, and then
        // there is nothing to open.
        if (!pressedMember_) return;
        // The press kept only an id, so the member is looked up now: a pointer taken at the press
        // could have been left dangling by a change of members_.
        const UserDto *member = memberById(*pressedMember_);
        pressedMember_.reset();
        if (member) run(openMember(*member));
    });
    // Gives the titles and the banner their first texts before opened() has loaded anything: with
    // no course known, the banner reads "Inscrits: 0".
    refresh();
}

// The panes' widgets belong to the screen; only their descriptions go here.
CoursParticipantsScreen::~CoursParticipantsScreen() = default;

// Answers false as long as no course is loaded. There are no rows to act on then, since load()
// sets the lists and the course together and a failed opening clears all of them.
bool CoursParticipantsScreen::isLocked() const
{
    return cours_ && cours_->attendanceValidated;
}

QCoro::Task<> CoursParticipantsScreen::opened()
{
    setWorking(true);
    try {
        co_await load();
    } catch (const std::exception &e) {
        // All three go together, so that no list stays on screen without the course that tells
        // whether it is locked.
        members_.clear();
        registrations_.clear();
        cours_.reset();
        notify(noticeText(e));
    }
    // Reached after a failure too, as the handler above ends normally; otherwise the panes would
    // stay busy.
    setWorking(false);
}

QCoro::Task<> CoursParticipantsScreen::load()
{
    // The answers are kept in locals until all three have arrived. If one request throws, none of
    // the members has been touched.
    std::vector<UserDto> users = co_await UsersService().listBySociete(societeId_);
    std::vector<UserDto> members;
    std::copy_if(users.begin(), users.end(), std::back_inserter(members),
                 [](const UserDto &u) { return u.typeuser == QLatin1String("Client"); });
    // Asks for the pending and approved registrations in one comma-separated text. Rejected ones
    // are left out, so a member who was refused counts as available again.
    std::vector<CoursParticipantDto> registrations = co_await CoursParticipantsService().list(
        coursId_, registration::Pending + u',' + registration::Approved);
    CoursDto cours = co_await CoursService().getById(coursId_);
    members_ = std::move(members);
    registrations_ = std::move(registrations);
    // Which course, beside the title: both screens are opened from one course form.
    setTitleDetail(cours.nom);
    cours_ = std::move(cours);
}

void CoursParticipantsScreen::setWorking(bool working)
{
    // Set before refresh(), which reads it to show the busy indicators and to disable the row
    // buttons. As every call redraws, the actions need no refresh() of their own after changing
    // the lists.
    working_ = working;
    setBusy(working);
    refresh();
}

// Pending requests take no place: only approved registrations count against the capacity.
int CoursParticipantsScreen::inscrits() const
{
    return int(std::count_if(registrations_.begin(), registrations_.end(),
                             [](const CoursParticipantDto &r) { return r.isApproved(); }));
}

// An unknown course and a course without a number of places both give 0. refresh() and add() take
// anything below 1 to mean that there is no capacity to compare with.
int CoursParticipantsScreen::places() const
{
    return cours_ ? cours_->nbrePlace.value_or(0) : 0;
}

// The pointer leads into members_ and must not be kept across a change of it, nor across a
// co_await. A member without an id never matches, since an empty optional equals no number.
const UserDto *CoursParticipantsScreen::memberById(int id) const
{
    const auto it =
        std::find_if(members_.begin(), members_.end(), [id](const UserDto &m) { return m.id == id; });
    return it == members_.end() ? nullptr : &*it;
}

// Null when the member has no pending request. The pointer leads into registrations_, which the
// actions change or replace, so whoever needs the request later must copy it.
const CoursParticipantDto *CoursParticipantsScreen::pendingOf(int memberId) const
{
    const auto it = std::find_if(registrations_.begin(), registrations_.end(), [memberId](const auto &r) {
        return r.isPending() && r.clientId == memberId;
    });
    return it == registrations_.end() ? nullptr : &*it;
}

void CoursParticipantsScreen::refresh()
{
    const int count = inscrits();
    const int total = places();
    if (total < 1) {
        capacity_->setStatus(StatusBanner::Tone::Info, Icon::Info, QStringLiteral("Inscrits: %1").arg(count));
    } else {
        // Overbooking is allowed, so the difference can be negative: 10 places and 12 registered
        // show 0 left, with the banner in its error tone. At 10 of 10 it only cautions, and at 8
        // of 10 it shows 2 left as plain information.
        const int libres = std::clamp(total - count, 0, total);
        const QString text =
            QStringLiteral("Capacité: %1 • Inscrits: %2 • Restants: %3").arg(total).arg(count).arg(libres);
        if (count > total)
            capacity_->setStatus(StatusBanner::Tone::Error, Icon::ErrorOutline, text);
        else if (count == total)
            capacity_->setStatus(StatusBanner::Tone::Caution, Icon::Warning, text);
        else
            capacity_->setStatus(StatusBanner::Tone::Info, Icon::Info, text);
    }
    locked_->setVisible(isLocked());
    participantsPane_->title->setText(QStringLiteral("Participants (%1)").arg(count));
    membersPane_->title->setText(QStringLiteral("Membres disponibles"));
    participantsPane_->setBusy(working_);
    membersPane_->setBusy(working_);
    // The rows are rebuilt even while working. They are behind the busy indicator then, and their
    // buttons are disabled.
    fillParticipants();
    fillMembers();
}

void CoursParticipantsScreen::fillParticipants()
{
    Pane &pane = *participantsPane_;
    pane.clear();
    const QString needle = pane.needle();
    int shown = 0;
    for (const CoursParticipantDto &r : registrations_) {
        if (!r.isApproved()) continue;
        const UserDto *member = memberById(r.clientId);
        // A registrant who is not among the loaded clients has no text to search: the row shows
        // without a search and disappears with any.
        if (!needle.isEmpty() && (!member || !registrantSearchText(*member).contains(needle))) continue;
        pane.addRow(participantRow(r));
        ++shown;
    }
    // Counts the rows after filtering, so the empty text also appears when a search matches
    // nobody.
    pane.empty->setVisible(shown == 0);
}

void CoursParticipantsScreen::fillMembers()
{
    Pane &pane = *membersPane_;
    pane.clear();
    const QString needle = pane.needle();
    std::vector<const UserDto *> available;
    for (const UserDto &m : members_) {
        // A member without an id cannot be registered, and memberRow() reads the id without
        // testing it.
        if (!m.id) continue;
        // Only an approved registration removes a member from this pane; one with a pending
        // request stays, to be accepted or refused here.
        const bool participates =
            std::any_of(registrations_.begin(), registrations_.end(),
                        [&](const auto &r) { return r.isApproved() && r.clientId == *m.id; });
        if (participates) continue;
        // Unlike the participants' search, this one also looks in the e-mail address, which these
        // rows show.
        if (!needle.isEmpty() && !registrantSearchText(m).contains(needle) &&
            !m.email.toLower().contains(needle))
            continue;
        // Pointers avoid copying the members; members_ does not change before the rows below are
        // built.
        available.push_back(&m);
    }
    // Pending requests come first, then each group follows its search text. Members with equal
    // texts keep the order in which they were loaded.
    std::stable_sort(available.begin(), available.end(), [this](const UserDto *a, const UserDto *b) {
        const bool pa = pendingOf(*a->id) != nullptr, pb = pendingOf(*b->id) != nullptr;
        if (pa != pb) return pa;
        return registrantSearchText(*a) < registrantSearchText(*b);
    });
    for (const UserDto *m : available)
        pane.addRow(memberRow(*m));
    pane.empty->setVisible(available.empty());
}

QWidget *CoursParticipantsScreen::participantRow(const CoursParticipantDto &registration)
{
    const UserDto *member = memberById(registration.clientId);
    const QString key = QString::number(registration.clientId);
    // Created without a parent; addRow() puts it in the pane's layout, which gives it one.
    auto *row = new QFrame();
    row->setObjectName(QStringLiteral("participants.row.") + key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 4, 6);
    h->setSpacing(10);
    h->addWidget(iconLabel(Icon::Person, palette().color(QPalette::Highlight), row));
    auto *name = new QLabel(row);
    name->setObjectName(QStringLiteral("participants.name.") + key);
    const QString memberName = registrantName(member, registration.clientId);
    setLiteralText(name, memberName);
    h->addWidget(name, 1);
    auto *removeButton = rowButton(QStringLiteral("Retirer"), QStringLiteral("participants.remove.") + key,
                                   nullptr, memberName, row);
    // Without an id the registration cannot be named to the service. remove() tests the id and the
    // lock again when it runs.
    removeButton->setEnabled(!isLocked() && !working_ && registration.id.has_value());
    // The registration is captured by copy, because the entry it came from may be replaced or
    // erased while the row exists.
    connect(removeButton, &QPushButton::clicked, this, [this, registration] { run(remove(registration)); });
    h->addWidget(removeButton);
    // Only a row with a known member answers a long press, as there is no form to open for the
    // others. eventFilter() recognises the row by the "memberId" property.
    if (member) {
        row->setToolTip(QStringLiteral("Appui long : fiche du membre"));
        row->setProperty("memberId", registration.clientId);
        row->installEventFilter(this);
        // Lets a press on the name reach the row itself, where the event filter is installed.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return row;
}

// The member must have an id, which fillMembers() ensures. A pending request tints the row and
// replaces the single "Ajouter" button with the two answers to it.
QWidget *CoursParticipantsScreen::memberRow(const UserDto &member)
{
    const CoursParticipantDto *pending = pendingOf(*member.id);
    const QString key = QString::number(*member.id);
    auto *row = new QFrame();
    row->setObjectName(QStringLiteral("participants.member.") + key);
    if (pending) setStyleRole(row, StyleRole::TintedRow);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 4, 6);
    h->setSpacing(10);
    h->addWidget(iconLabel(pending ? Icon::Hourglass : Icon::Person,
                           pending ? CautionColor : palette().color(QPalette::Highlight), row),
                 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = new QLabel(row);
    name->setObjectName(QStringLiteral("participants.memberName.") + key);
    const QString memberName = registrantName(&member, *member.id);
    setLiteralText(name, memberName);
    name->setWordWrap(true);
    texts->addWidget(name);
    auto *email = new QLabel(row);
    setStyleRole(email, StyleRole::Muted);
    setLiteralText(email, member.email);
    email->setWordWrap(true);
    texts->addWidget(email);
    if (pending) {
        auto *state = new QLabel(row);
        state->setObjectName(QStringLiteral("participants.pending.") + key);
        setStyleRole(state, StyleRole::Hint);
        state->setWordWrap(true);
        QString text = QStringLiteral("Demande en attente");
        // The rank is optional. With rank 2 the text reads "Demande en attente • liste d’attente,
        // rang 2"; without one it stops after the first part.
        if (pending->rangAttente)
            text += QStringLiteral(" • liste d’attente, rang %1").arg(*pending->rangAttente);
        setLiteralText(state, text);
        texts->addWidget(state);
    }
    h->addLayout(texts, 1);
    const bool enabled = !isLocked() && !working_;
    if (pending) {
        // `pending` leads into registrations_, which may have changed by the time of a click, so
        // the buttons capture this copy instead.
        const CoursParticipantDto request = *pending;
        auto *approve = rowButton(QStringLiteral("Valider la demande"),
                                  QStringLiteral("participants.approve.") + key, "success", memberName, row);
        approve->setEnabled(enabled && request.id.has_value());
        connect(approve, &QPushButton::clicked, this,
                [this, request] { run(decide(request, registration::Approved)); });
        auto *refuse = rowButton(QStringLiteral("Refuser"), QStringLiteral("participants.refuse.") + key,
                                 "danger", memberName, row);
        refuse->setEnabled(enabled && request.id.has_value());
        connect(refuse, &QPushButton::clicked, this,
                [this, request] { run(decide(request, registration::Rejected)); });
        h->addWidget(approve, 0, Qt::AlignVCenter);
        h->addWidget(refuse, 0, Qt::AlignVCenter);
    } else {
        auto *addButton = rowButton(QStringLiteral("Ajouter"), QStringLiteral("participants.add.") + key,
                                    nullptr, memberName, row);
        addButton->setEnabled(enabled);
        // Capturing the reference by value copies the member, so the click does not depend on
        // members_.
        connect(addButton, &QPushButton::clicked, this, [this, member] { run(add(member)); });
        h->addWidget(addButton, 0, Qt::AlignVCenter);
    }
    return row;
}

// Takes the member by value: a coroutine can outlive its caller's objects, here the row whose
// button started it.
QCoro::Task<> CoursParticipantsScreen::add(UserDto member)
{
    if (!member.id || isLocked()) co_return;
    const int id = *member.id;
    // The row may be older than the list, so an existing participation is looked for again before
    // another one is created.
    const bool participates = std::any_of(registrations_.begin(), registrations_.end(),
                                          [id](const auto &r) { return r.isApproved() && r.clientId == id; });
    if (participates) co_return;
    // A member who already asked gets that request approved, rather than a second registration
    // beside it.
    if (const CoursParticipantDto *pending = pendingOf(id)) {
        co_await decide(*pending, registration::Approved);
        co_return;
    }
    // A full course only gives a warning and the addition goes on: with 10 places and 10
    // registered, the member becomes the eleventh.
    if (places() >= 1 && inscrits() >= places())
        notify(QStringLiteral("Capacité atteinte — ajout quand même."));
    setWorking(true);
    try {
        CoursParticipantDto created = co_await CoursParticipantsService().create(
            CoursParticipantDto::staffAddition(societeId_, coursId_, id));
        // Keeps the service's answer rather than what was sent, so that the row has the id that
        // "Retirer" needs.
        registrations_.push_back(std::move(created));
        co_await refreshWaitingList();
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setWorking(false);
}

// Serves both answers to a request, as well as add() for a member who had already asked. The
// request is passed by value because refreshWaitingList() replaces the list it came from.
QCoro::Task<> CoursParticipantsScreen::decide(CoursParticipantDto request, QString status)
{
    if (!request.id || isLocked()) co_return;
    setWorking(true);
    try {
        CoursParticipantDto answer =
            co_await CoursParticipantsService().update(*request.id, CoursParticipantChange::toStatus(status));
        const int id = *request.id;
        // Goes by the status in the answer, not by the one asked for. A rejected registration
        // leaves the list, which makes the member available again; any other answer takes the
        // place of the entry with the same id.
        if (answer.isRejected()) {
            std::erase_if(registrations_, [id](const CoursParticipantDto &r) { return r.id == id; });
        } else {
            for (CoursParticipantDto &r : registrations_)
                if (r.id == id) r = answer;
        }
        co_await refreshWaitingList();
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setWorking(false);
}

QCoro::Task<> CoursParticipantsScreen::remove(CoursParticipantDto registration)
{
    if (!registration.id || isLocked()) co_return;
    setWorking(true);
    try {
        co_await CoursParticipantsService().remove(*registration.id);
        const int id = *registration.id;
        // Erased only after the service has done the removal: if that throws, the participant
        // stays in the list and a notice is shown.
        std::erase_if(registrations_, [id](const CoursParticipantDto &r) { return r.id == id; });
        co_await refreshWaitingList();
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setWorking(false);
}

QCoro::Task<> CoursParticipantsScreen::refreshWaitingList()
{
    // Without a pending request there is no rank that could have moved, so the request is saved.
    const bool anyPending = std::any_of(registrations_.begin(), registrations_.end(),
                                        [](const CoursParticipantDto &r) { return r.isPending(); });
    if (!anyPending) co_return;
    // The change itself is done: a failure here only leaves the waiting list as it was.
    try {
        // Replaces the whole list, approved entries included, so no pointer from pendingOf() may
        // be used after this. If the request throws, the assignment does not take place.
        registrations_ = co_await CoursParticipantsService().list(coursId_, registration::Pending + u',' +
                                                                                registration::Approved);
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
}

QCoro::Task<> CoursParticipantsScreen::openMember(UserDto member)
{
    if (!navigator()) co_return;
    const QVariant saved = co_await navigator()->push(new MemberFormScreen(member, societeId_));
    // Leaving the form without a saved member brings back no UserDto, and the list stays as it is.
    if (!saved.canConvert<UserDto>()) co_return;
    const UserDto user = saved.value<UserDto>();
    // Puts the saved member in place of the old one without loading again; the redraw then shows
    // the new name and sorts by it.
    for (UserDto &m : members_)
        if (m.id && m.id == user.id) m = user;
    refresh();
}

void CoursParticipantsScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // Uses the new width from the event: at 899 pixels the panes are stacked, at 900 they stand
    // side by side.
    panes_->setDirection(event->size().width() >= SideBySideWidth ? QBoxLayout::LeftToRight
                                                                  : QBoxLayout::TopToBottom);
}

bool CoursParticipantsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // An object without this property gives an invalid value, and its events go straight to the
    // base class.
    const QVariant memberId = watched->property("memberId");
    if (memberId.isValid()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only the left button starts the timer. Pressing again restarts it in full, with the
            // row now under the pointer.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                pressedMember_ = memberId.toInt();
                longPress_.start();
            }
            break;
        case QEvent::MouseButtonRelease:
        // Each of these ends the press. Hide matters when a redraw discards the row under the
        // pointer, since its release may then never arrive here.
        case QEvent::Leave:
        case QEvent::Hide:
            longPress_.stop();
            pressedMember_.reset();
            break;
        default:
            break;
        }
    }
    // Nothing is consumed here, so the row still receives its normal mouse events unless the base
    // class decides otherwise.
    return Screen::eventFilter(watched, event);
}

/*
 * Builds three role tabs for one company and keeps them in step with the server. Adding, by typed
 * address or by suggestion, goes through link(), while removal goes through unlink(); both end in
 * reloadLinked(), which sorts the server's answer into the pages by role. The busy counter wraps
 * this work, and its return to zero is what puts the fresh users into the tables. The suggestions
 * come from everyone_, less the users already linked, so they are rebuilt after either list
 * changes. Without a saved company there are no pages, and the loops over pages_ do nothing.
 */
#include "view/societes/societe_members_tab.h"

#include "services/errors.h"
#include "services/list_model.h"
#include "view/people/member_form_screen.h"
#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"
#include "widgets/confirm_dialog.h"
#include "widgets/data_table.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Prefix of the object names built below, for example "societeForm.members.admins.picker".
const QString Name = QStringLiteral("societeForm.members");
// Enough suggestions to choose from without hiding the list of linked users.
constexpr int SuggestionRowsShown = 6;

// A missing or empty first name gives the name alone, without a leading space: "Anna" and "Roy"
// give "Anna Roy", no first name gives "Roy".
QString displayName(const UserDto &u)
{
    const QString prenom = u.prenom.value_or(QString());
    return prenom.isEmpty() ? u.nom : prenom + u' ' + u.nom;
}

// The user as a suggestion reads: e-mail — first name and name.
QString suggestionText(const UserDto &u)
{
    return u.email + QStringLiteral(" — ") + u.prenom.value_or(QString()) + u' ' + u.nom;
}

// The user's record as sent to give him a role. The server replaces the
// whole record on an update, so everything loaded goes back with it: leaving
// the bank and invoicing data out would erase them.
UserDto withRole(UserDto u, const QString &role)
{
    // Works on its own copy, so the caller's user keeps his former role if the update is refused.
    // The password field is emptied so that the update carries no password value.
    u.typeuser = role;
    u.motDePasse.reset();
    return u;
}

} // namespace

// The widgets and state of one tab. The widgets and the model belong to their Qt parent, the tab's
// page; this struct just points at them.
struct SocieteMembersTab::RolePage
{
    Role role;
    QLineEdit *picker = nullptr;
    QListWidget *suggestions = nullptr;
    QPushButton *add = nullptr;
    QPushButton *create = nullptr;
    // Stays null outside the "Admins" tab, hence the test in showBusy().
    BusyIndicator *adding = nullptr;
    ListModel<UserDto> *model = nullptr;
    DataTable *table = nullptr;
    // The linked users of this role, kept apart from the model so that they can be put back after
    // the model has been marked as loading.
    std::vector<UserDto> users;
};

SocieteMembersTab::SocieteMembersTab(Screen *screen, std::optional<SocieteDto> societe, QWidget *parent)
    : QWidget(parent), screen_(screen), societe_(std::move(societe))
{
    setObjectName(Name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    // A company without an id cannot be linked to anybody: the tab shows a sentence and returns
    // before a page is built. pages_ then stays empty, which linked() and reloadLinked() check
    // for.
    if (!societe_ || !societe_->id) {
        auto *text = new QLabel(this);
        text->setObjectName(Name + QStringLiteral(".unsaved"));
        setLiteralText(text, QStringLiteral("Enregistrez la société pour pouvoir gérer ses membres."));
        text->setWordWrap(true);
        column->addWidget(text, 0, Qt::AlignTop);
        column->addStretch(1);
        return;
    }
    auto *tabs = new QTabWidget(this);
    // buildPage() finds the tab widget by this name, so it must be set before the first call.
    tabs->setObjectName(Name + QStringLiteral(".tabs"));
    tabs->setDocumentMode(true);
    column->addWidget(tabs);
    // The calls follow the order of the Page enum, because each page is appended to pages_ and
    // later read by its enum value: Admins is 0, Coachs 1, Membres 2. Swapping two calls would put
    // users under the wrong title.
    buildPage(Admins, QStringLiteral("Admins"), Role::Admin, QStringLiteral("admins"),
              QStringLiteral("Aucun administrateur lié"));
    buildPage(Coachs, QStringLiteral("Coachs"), Role::Coach, QStringLiteral("coachs"),
              QStringLiteral("Aucun coach lié"));
    buildPage(Membres, QStringLiteral("Membres"), Role::Client, QStringLiteral("membres"),
              QStringLiteral("Aucun membre lié"));
}

// Defined here because destroying the unique_ptrs needs the complete RolePage, which the header
// just declares.
SocieteMembersTab::~SocieteMembersTab() = default;

void SocieteMembersTab::buildPage(Page which, const QString &title, Role role, const QString &key,
                                  const QString &empty)
{
    auto page = std::make_unique<RolePage>();
    // The connections below capture this pointer. It stays valid when pages_ grows, since the
    // vector moves the unique_ptrs and not the pages they own.
    RolePage *p = page.get();
    p->role = role;
    const QString name = Name + u'.' + key;
    auto *tabs = findChild<QTabWidget *>(Name + QStringLiteral(".tabs"));
    auto *widget = new QWidget(tabs);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);

    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    p->picker = new QLineEdit(widget);
    p->picker->setObjectName(name + QStringLiteral(".picker"));
    p->picker->setPlaceholderText(QStringLiteral("Email utilisateur"));
    addDecorativeIcon(p->picker,
                      icons::themed(QStringLiteral("mail"), palette().color(QPalette::PlaceholderText), 20));
    p->picker->setClearButtonEnabled(true);
    p->picker->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *label = fieldLabel(QStringLiteral("Email utilisateur"), p->picker, widget);
    nameFieldButtons(p->picker);
    p->add = new QPushButton(icons::themed(QStringLiteral("add"), palette().color(QPalette::ButtonText)),
                             QString(), widget);
    setLiteralText(p->add, QStringLiteral("Ajouter"));
    p->add->setObjectName(name + QStringLiteral(".add"));
    p->create =
        new QPushButton(icons::themed(QStringLiteral("person-add"), palette().color(QPalette::ButtonText)),
                        QString(), widget);
    setLiteralText(p->create, QStringLiteral("Nouveau"));
    p->create->setObjectName(name + QStringLiteral(".new"));
    row->addWidget(p->picker, 1);
    if (which == Admins) {
        p->adding = new BusyIndicator(widget, 20);
        p->adding->setObjectName(name + QStringLiteral(".adding"));
        p->adding->hide();
        row->addWidget(p->adding);
    }
    row->addWidget(p->add);
    row->addWidget(p->create);
    column->addWidget(label);
    column->addLayout(row);

    // The suggestions sit under the field, in the page itself: reached with
    // the Down key, chosen with Enter or a click, closed with Escape.
    p->suggestions = new QListWidget(widget);
    p->suggestions->setObjectName(name + QStringLiteral(".suggestions"));
    p->suggestions->setAccessibleName(QStringLiteral("Suggestions"));
    p->suggestions->setUniformItemSizes(true);
    p->suggestions->hide();
    column->addWidget(p->suggestions);

    p->model = new ListModel<UserDto>(widget);
    ListModel<UserDto>::Column nom;
    nom.title = QStringLiteral("Nom");
    nom.text = [](const UserDto &u) { return QVariant(displayName(u)); };
    // Sorts on the same text as is shown, first name included, after sortText().
    nom.sortKey = [](const UserDto &u) { return QVariant(sortText(displayName(u))); };
    ListModel<UserDto>::Column email;
    email.title = QStringLiteral("Email");
    email.text = [](const UserDto &u) { return QVariant(u.email); };
    email.sortKey = [](const UserDto &u) { return QVariant(sortText(u.email)); };
    ListModel<UserDto>::Action retirer;
    retirer.name = QStringLiteral("remove");
    retirer.icon = QStringLiteral("link-off");
    retirer.text = QStringLiteral("Retirer");
    retirer.destructive = true;
    retirer.onDeleteKey = true;
    p->model->setColumns({nom, email}, {retirer});
    p->table = new DataTable(p->model, name + QStringLiteral(".table"), widget);
    p->table->setEmptyText(empty);
    p->model->setRows({});
    column->addWidget(p->table, 1);
    tabs->addTab(widget, title);

    connect(p->picker, &QLineEdit::textChanged, this, [this, p] { refreshSuggestions(*p); });
    connect(p->picker, &QLineEdit::returnPressed, this, [this, p] { screen_->run(addTyped(*p)); });
    connect(p->add, &QPushButton::clicked, this, [this, p] { screen_->run(addTyped(*p)); });
    connect(p->create, &QPushButton::clicked, this, [this] { screen_->run(openMember(std::nullopt)); });
    // The item carries the user's id and not a position in everyone_, which may have been replaced
    // since the item was made.
    connect(p->suggestions, &QListWidget::itemClicked, this,
            [this, p](QListWidgetItem *item) { choose(*p, item->data(Qt::UserRole).toInt()); });
    // Both widgets send their keys through eventFilter(), which moves the focus between field and
    // suggestions.
    p->picker->installEventFilter(this);
    p->suggestions->installEventFilter(this);
    connect(p->table, &DataTable::actionTriggered, this, [this, p](const QString &action, int sourceRow) {
        // unlink() and openMember() take the user by value: they wait for a dialog or another
        // screen, and a reload may replace the model's rows meanwhile.
        if (action == QStringLiteral("remove") && sourceRow >= 0)
            screen_->run(unlink(p->model->row(sourceRow)));
    });
    connect(p->table, &DataTable::rowActivated, this, [this, p](int sourceRow) {
        if (sourceRow >= 0) screen_->run(openMember(p->model->row(sourceRow)));
    });
    connect(p->table, &DataTable::refreshRequested, this, [this] { screen_->run(reloadLinked()); });
    pages_.push_back(std::move(page));
}

// Refers to the page's own vector, so its content changes with the next reload. Before a page
// exists, as for an unsaved company, a shared empty list is returned instead.
const std::vector<UserDto> &SocieteMembersTab::linked(Page page) const
{
    static const std::vector<UserDto> none;
    return size_t(page) < pages_.size() ? pages_[size_t(page)]->users : none;
}

// Returning true consumes the key; keys not handled here go on to the widget as usual.
bool SocieteMembersTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    for (const auto &p : pages_) {
        if (watched == p->picker) {
            // With the list closed or empty, Down is left to the field. Otherwise the first row
            // becomes current, so that Enter can choose at once.
            if (key == Qt::Key_Down && p->suggestions->isVisible() && p->suggestions->count() > 0) {
                p->suggestions->setFocus();
                p->suggestions->setCurrentRow(0);
                return true;
            }
            if (key == Qt::Key_Escape && p->suggestions->isVisible()) {
                p->suggestions->hide();
                return true;
            }
        } else if (watched == p->suggestions) {
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && p->suggestions->currentItem()) {
                choose(*p, p->suggestions->currentItem()->data(Qt::UserRole).toInt());
                return true;
            }
            // Up on the first row, or with no current row (-1), goes back to the field and leaves
            // the list open. Escape closes it as well.
            if (key == Qt::Key_Escape || (key == Qt::Key_Up && p->suggestions->currentRow() <= 0)) {
                if (key == Qt::Key_Escape) p->suggestions->hide();
                p->picker->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Looks through the three pages, so a user linked as coach is not suggested under "Admins" either.
// A user without an id equals no number and is skipped.
bool SocieteMembersTab::isLinked(int userId) const
{
    for (const auto &p : pages_)
        for (const UserDto &u : p->users)
            if (u.id == userId) return true;
    return false;
}

// Rebuilds one page's suggestions from its field. Runs on each change of the text and after either
// list is loaded, so it does not matter which load finishes first.
void SocieteMembersTab::refreshSuggestions(RolePage &page)
{
    // Spaces around the text and its case do not count: " ROY " searches for "roy".
    const QString needle = page.picker->text().trimmed().toLower();
    page.suggestions->clear();
    if (!needle.isEmpty()) {
        for (const UserDto &u : everyone_) {
            if (!u.id || isLinked(*u.id)) continue;
            // First name and name are joined before the search, so "anna r" finds Anna Roy.
            const QString fullName = u.prenom.value_or(QString()) + u' ' + u.nom;
            if (!u.email.toLower().contains(needle) && !fullName.toLower().contains(needle)) continue;
            auto *item = new QListWidgetItem(suggestionText(u), page.suggestions);
            item->setData(Qt::UserRole, *u.id);
        }
    }
    // Further matches stay in the list and are reached by scrolling. With 9 matches, rows of 20
    // pixels and a frame of 1, the height is 6 * 20 + 2 * 1 + 2 = 124.
    const int rows = std::min(page.suggestions->count(), SuggestionRowsShown);
    // The row height is measured on row 0, which must exist.
    if (rows > 0) {
        const int rowHeight = page.suggestions->sizeHintForRow(0);
        page.suggestions->setFixedHeight(rows * rowHeight + 2 * page.suggestions->frameWidth() + 2);
    }
    page.suggestions->setVisible(rows > 0);
}

void SocieteMembersTab::choose(RolePage &page, int userId)
{
    // Disabling the list while busy is not enough on its own: this also covers a choice arriving
    // through the event filter.
    if (isBusy()) return;
    const auto it =
        std::find_if(everyone_.begin(), everyone_.end(), [&](const UserDto &u) { return u.id == userId; });
    if (it == everyone_.end()) return;
    // Copied because everyone_ may be replaced while the addition is under way.
    const UserDto user = *it;
    // Clearing the field fires textChanged, which empties and hides the suggestions. The clicked
    // item is gone from here on; its id was read before the call.
    page.picker->clear();
    page.picker->setFocus();
    screen_->run(addChosen(page, user));
}

// Counts instead of setting a flag, because operations nest: an addition takes busy_ to 1, the
// reload inside it to 2 and back to 1, and the end of the addition to 0. Each call needs its
// endBusy(), on failure too.
void SocieteMembersTab::beginBusy()
{
    ++busy_;
    showBusy();
}

void SocieteMembersTab::endBusy()
{
    busy_ = std::max(0, busy_ - 1);
    showBusy();
}

// Applies the counter to the pages. The tables get their rows back when it reaches zero, so
// page.users must be filled before the last endBusy(). The field itself stays enabled, so typing
// can go on.
void SocieteMembersTab::showBusy()
{
    const bool busy = isBusy();
    for (const auto &p : pages_) {
        p->add->setEnabled(!busy);
        p->suggestions->setEnabled(!busy);
        if (p->adding) {
            p->adding->setVisible(busy);
            p->adding->setRunning(busy);
        }
        if (busy)
            p->model->markLoading();
        else
            p->model->setRows(p->users);
    }
}

QCoro::Task<> SocieteMembersTab::load()
{
    if (!societe_ || !societe_->id) co_return;
    // Both start now and run side by side; each keeps its own failure.
    QCoro::Task<> linked = reloadLinked();
    QCoro::Task<> users = loadUsers();
    co_await linked;
    co_await users;
}

// Replaces everyone_ even after a failure, then with an empty list.
QCoro::Task<> SocieteMembersTab::loadUsers()
{
    std::vector<UserDto> all;
    try {
        all = co_await UsersService().list();
    } catch (const std::exception &) {
        // The picker then suggests nobody; "Ajouter" still asks the server.
    }
    everyone_ = std::move(all);
    for (const auto &p : pages_)
        refreshSuggestions(*p);
}

// Asks once for the company's users and divides them among the pages. Failures are handled here,
// so callers can await it without a try of their own.
QCoro::Task<> SocieteMembersTab::reloadLinked()
{
    if (!societe_ || !societe_->id || pages_.empty()) co_return;
    beginBusy();
    std::vector<UserDto> users;
    try {
        users = co_await UsersService().listBySociete(*societe_->id);
    } catch (const std::exception &) {
        // Nobody shown rather than an error: the lists are only a help here.
        users.clear();
    }
    // Cleared after the answer has arrived. Nothing is awaited from here to endBusy(), so no other
    // code sees a half-filled page.
    for (const auto &p : pages_)
        p->users.clear();
    for (UserDto &u : users) {
        // A role outside the four is in no list.
        switch (roleFromText(u.typeuser)) {
        // Super-administrators are listed with the administrators.
        case Role::SuperAdmin:
        case Role::Admin:
            pages_[Admins]->users.push_back(std::move(u));
            break;
        case Role::Coach:
            pages_[Coachs]->users.push_back(std::move(u));
            break;
        case Role::Client:
            pages_[Membres]->users.push_back(std::move(u));
            break;
        case Role::None:
            break;
        }
    }
    endBusy();
    for (const auto &p : pages_)
        refreshSuggestions(*p);
}

// Adds the user whose address is in the field, whether or not he is among the suggestions. The
// text stays in the field afterwards, so a mistyped address can be corrected.
QCoro::Task<> SocieteMembersTab::addTyped(RolePage &page)
{
    const QString typed = page.picker->text().trimmed();
    // Enter still arrives while "Ajouter" is disabled, so the busy test is what stops a second
    // request.
    if (typed.isEmpty() || !societe_ || !societe_->id || isBusy()) co_return;
    const Role role = page.role;
    beginBusy();
    try {
        // Found as the members list finds an address: a member of another club too.
        const UserDto user = co_await UsersService().accountByEmail(typed);
        co_await link(role, user);
    } catch (const std::exception &e) {
        screen_->notify(noticeText(e));
    }
    endBusy();
}

// The user is held by value, since a reference could outlive the caller's variable while the
// coroutine waits. The page may be a reference: it lives as long as the tab.
QCoro::Task<> SocieteMembersTab::addChosen(RolePage &page, UserDto user)
{
    if (!societe_ || !societe_->id || !user.id) co_return;
    beginBusy();
    try {
        co_await link(page.role, std::move(user));
    } catch (const std::exception &e) {
        screen_->notify(noticeText(e));
    }
    endBusy();
}

// Links first and gives the role second. A failed link throws to the caller, which shows it, and
// neither the role nor the reload is attempted.
QCoro::Task<> SocieteMembersTab::link(Role role, UserDto user)
{
    const int societeId = *societe_->id;
    const int userId = *user.id;
    UsersService service;
    co_await service.linkSociete(societeId, userId);
    // Linked as administrator or coach by staff: the user takes that role too.
    // A member stays what he was.
    QString refusal;
    if ((role == Role::Admin || role == Role::Coach) && session_.isManager()) {
        UserDto promoted = withRole(user, roleText(role));
        try {
            co_await service.update(userId, std::move(promoted));
        } catch (const std::exception &e) {
            // The link is made, the role is not: the user must not read "Membre ajouté"
            // and then find him in another list.
            refusal = noticeText(e);
        }
    }
    if (refusal.isEmpty())
        screen_->notify(QStringLiteral("Membre ajouté"));
    else
        screen_->notify(
            QStringLiteral("Utilisateur lié, mais rôle %1 refusé : %2").arg(roleText(role), refusal));
    // Reloads even after a refused role, because the link exists. The user appears under the role
    // the server holds for him, which need not be the tab he was added from.
    co_await reloadLinked();
}

QCoro::Task<> SocieteMembersTab::unlink(UserDto user)
{
    if (!societe_ || !societe_->id || !user.id) co_return;
    // Asked before beginBusy(), so the tables stay readable behind the question and a refusal
    // changes nothing.
    const bool confirmed = co_await confirm(this, QStringLiteral("Retirer le membre"),
                                            QStringLiteral("Retirer ") + user.email + QStringLiteral(" de ") +
                                                societe_->nom + QStringLiteral(" ?"),
                                            QStringLiteral("Retirer"));
    if (!confirmed) co_return;
    beginBusy();
    try {
        co_await UsersService().unlinkSociete(*societe_->id, *user.id);
        screen_->notify(QStringLiteral("Membre retiré"));
        co_await reloadLinked();
    } catch (const std::exception &e) {
        screen_->notify(noticeText(e));
    }
    endBusy();
}

QCoro::Task<> SocieteMembersTab::openMember(std::optional<UserDto> user)
{
    if (!screen_->navigator() || !societe_ || !societe_->id) co_return;
    const bool isNew = !user;
    // A new user is created for this company; an existing one is opened without it. Worked out
    // before the user is moved into the form.
    const std::optional<int> societeId = isNew ? societe_->id : std::nullopt;
    const QVariant result =
        co_await screen_->navigator()->push(new MemberFormScreen(std::move(user), societeId));
    // An invalid result means the form gave nothing back, so the lists are left as they are.
    if (result.isValid()) co_await reloadLinked();
}

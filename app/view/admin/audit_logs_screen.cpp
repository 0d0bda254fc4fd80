/*
 * Shows the activity log one page at a time, with an optional filter on one user. What is asked
 * for (page_, filter_) is kept apart from what the last answer brought (shownPage_, pageCount_,
 * entries_). Paging, filtering and refreshing all go through load(), which ends in showPage or
 * showError unless a newer load has started meanwhile. The users load alongside the first page and
 * may arrive before or after it, so the actors' names are filled in from either side.
 */
#include "view/admin/audit_logs_screen.h"

#include "services/errors.h"
#include "view/admin/audit_entry_row.h"
#include "view/admin/audit_texts.h"
#include "view/admin/audit_user_dialog.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/choice_list.h"
#include "widgets/empty_state.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Name = QStringLiteral("auditLogs");
// The open list of users stops there and scrolls.
constexpr int UserListMaxHeight = 350;

// The icon colour comes from the parent's palette, so the parent must not be null. The key becomes
// the last part of the object name.
QPushButton *pageButton(const QString &text, Icon icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(Name + u'.' + key);
    setLiteralText(button, text);
    button->setIcon(icons::themed(icon, parent->palette().color(QPalette::WindowText), 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

AuditLogsScreen::AuditLogsScreen(QWidget *parent) : Screen(QStringLiteral("Journal d’activité"), parent)
{
    setObjectName(Name);
    auto *refresh = new QAction(icons::themed(Icon::Refresh, palette().color(QPalette::WindowText)),
                                QStringLiteral("Actualiser"), this);
    refresh->setObjectName(Name + QStringLiteral(".refresh"));
    refresh->setToolTip(QStringLiteral("Actualiser"));
    refresh->setShortcut(QKeySequence::Refresh);
    // The shortcut answers only while the focus is in this screen or one of its children, which is
    // why the action is also added to the screen itself.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, [this] { run(load()); });
    addTitleAction(refresh);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(buildFilterBar());

    // The order in which pages are added matters, as they are later chosen by number: 0 loading, 1
    // error, 2 empty, 3 list. A page inserted between them shifts the numbers used in showLoading,
    // showError and showPage.
    content_ = new QStackedWidget(body);
    auto *loadingPage = new QWidget(content_);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    busy_ = new BusyIndicator(loadingPage, 36);
    loadingLayout->addWidget(busy_, 0, Qt::AlignCenter);
    content_->addWidget(loadingPage);
    error_ = new ErrorState(QString(), Name + QStringLiteral(".error"), content_);
    error_->setRetryVisible(false);
    content_->addWidget(error_);
    empty_ = new EmptyState(QString(), Icon::History, Name + QStringLiteral(".empty"), content_);
    content_->addWidget(empty_);
    auto *scroll = new QScrollArea(content_);
    scroll->setObjectName(Name + QStringLiteral(".list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listPage_ = new QWidget();
    list_ = new QVBoxLayout(listPage_);
    list_->setContentsMargins(0, 0, 4, 0);
    list_->setSpacing(8);
    // The stretch stays the last item and pushes the cards to the top; showPage inserts them in
    // front of it.
    list_->addStretch(1);
    scroll->setWidget(listPage_);
    content_->addWidget(scroll);
    column->addWidget(content_, 1);

    footer_ = buildFooter();
    column->addWidget(footer_);
    setBody(body);
    // Needs the stack, the busy indicator and the footer, so it follows all of them. No request
    // leaves from here; the first ones start in opened().
    showLoading();
}

QWidget *AuditLogsScreen::buildFilterBar()
{
    auto *bar = new QFrame();
    setStyleRole(bar, StyleRole::Card);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    userChoice_ = new ChoiceList(Name + QStringLiteral(".user"), bar);
    userChoice_->setNoneEntry(QStringLiteral("Tous les utilisateurs"));
    userChoice_->setPopupMaxHeight(UserListMaxHeight);
    userChoice_->setMinimumContentsLength(28);
    row->addWidget(fieldLabel(QStringLiteral("Filtrer par utilisateur"), userChoice_, bar));
    row->addWidget(userChoice_, 1);
    // An invalid value is the "Tous les utilisateurs" entry and becomes no filter.
    connect(userChoice_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        setFilter(value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt);
    });

    clearFilter_ = new QToolButton(bar);
    clearFilter_->setObjectName(Name + QStringLiteral(".clearUser"));
    clearFilter_->setToolTip(QStringLiteral("Tous les utilisateurs"));
    clearFilter_->setIcon(icons::themed(Icon::Close, palette().color(QPalette::WindowText)));
    clearFilter_->setCursor(Qt::PointingHandCursor);
    nameAfterToolTip(clearFilter_);
    connect(clearFilter_, &QToolButton::clicked, this, [this] { setFilter(std::nullopt); });
    row->addWidget(clearFilter_);

    searchUser_ = new QPushButton(bar);
    searchUser_->setObjectName(Name + QStringLiteral(".searchUser"));
    setLiteralText(searchUser_, QStringLiteral("Rechercher un utilisateur"));
    searchUser_->setIcon(icons::themed(Icon::Search, palette().color(QPalette::WindowText), 20));
    searchUser_->setCursor(Qt::PointingHandCursor);
    connect(searchUser_, &QPushButton::clicked, this, [this] { run(openUserSearch()); });
    row->addWidget(searchUser_);
    // Sets the state of the list and both buttons, so all three must exist by now.
    syncFilterBar();
    return bar;
}

QWidget *AuditLogsScreen::buildFooter()
{
    auto *footer = new QWidget();
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    total_ = new QLabel(footer);
    total_->setObjectName(Name + QStringLiteral(".total"));
    setStyleRole(total_, StyleRole::Muted);
    row->addWidget(total_);
    row->addStretch(1);
    previous_ =
        pageButton(QStringLiteral("Page précédente"), Icon::ChevronLeft, QStringLiteral("previous"), footer);
    pageLabel_ = new QLabel(footer);
    pageLabel_->setObjectName(Name + QStringLiteral(".pageLabel"));
    next_ = pageButton(QStringLiteral("Page suivante"), Icon::ChevronRight, QStringLiteral("next"), footer);
    next_->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(previous_);
    row->addWidget(pageLabel_);
    row->addWidget(next_);
    // Both buttons count from the page on screen, not from the page last asked for.
    connect(previous_, &QPushButton::clicked, this, [this] { goToPage(shownPage_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { goToPage(shownPage_ + 1); });
    return footer;
}

// The users are started without being awaited, so a slow or failing list of users does not hold
// back the entries.
QCoro::Task<> AuditLogsScreen::opened()
{
    // The users (for the filter and the names) and the first page at once.
    run(loadUsers());
    co_await load();
}

QCoro::Task<> AuditLogsScreen::loadUsers()
{
    // Stays empty when the request fails. The code after the try runs in both cases, so the filter
    // bar is enabled again even without users.
    std::vector<UserDto> users;
    try {
        std::vector<UserDto> all = co_await UsersService().list();
        users = audittext::filterUsers(std::move(all));
    } catch (const std::exception &) {
        // The filter then offers "Tous les utilisateurs" alone, and the
        // entries name their actors from what they carry.
    }
    users_ = std::move(users);
    usersLoading_ = false;
    QList<Choice> choices;
    // filterUsers has dropped the users without an id, which makes reading *u.id valid here.
    for (const UserDto &u : users_)
        choices.append({*u.id, audittext::userLabel(u)});
    userChoice_->setChoices(choices);
    syncFilterBar();
    // Cards drawn before the users arrived get their actor again. rows_[i] belongs to entries_[i];
    // when the users come first, both are empty and nothing happens.
    for (size_t i = 0; i < entries_.size() && i < size_t(rows_.size()); ++i)
        rows_[int(i)]->setActor(audittext::actor(entries_[i], users_));
}

QCoro::Task<> AuditLogsScreen::load()
{
    // Each load takes a number, and only the latest may touch the screen. If a filter is chosen
    // while load 1 is waiting, load 2 starts; when answer 1 comes, 1 differs from 2 and it is
    // dropped, whether it succeeded or failed. The loading page stays up until load 2 ends.
    const int load = ++pendingLoad_;
    const int page = page_;
    const std::optional<int> filter = filter_;
    showLoading();
    try {
        AuditPage answer = co_await AuditLogsService().page(page, filter);
        if (load != pendingLoad_) co_return;
        showPage(answer);
    } catch (const std::exception &e) {
        if (load != pendingLoad_) co_return;
        // The whole text, "Exception: " included.
        showError(QStringLiteral("Erreur de chargement : ") + displayText(e));
    }
}

void AuditLogsScreen::goToPage(int page)
{
    // The asked page moves at once, while shownPage_ waits for the answer. After a failure page_
    // keeps the asked number, so refreshing tries that same page again. There is no upper bound
    // here: showPage disables the next button on the last page.
    page_ = std::max(1, page);
    run(load());
}

void AuditLogsScreen::setFilter(std::optional<int> userId)
{
    // Choosing the filter already in force sends no request; the bar is merely brought back in
    // line with filter_.
    if (userId == filter_) {
        syncFilterBar();
        return;
    }
    filter_ = userId;
    // Page numbers belong to one filter: page 7 of the whole log may not exist for a single user.
    page_ = 1;
    syncFilterBar();
    run(load());
}

// Sets the bar from filter_ and usersLoading_ alone, so call it after changing either. Choosing a
// user waits for the list of users, and the clear button shows only while a filter is set.
void AuditLogsScreen::syncFilterBar()
{
    userChoice_->setValue(filter_ ? QVariant(*filter_) : QVariant());
    userChoice_->setEnabled(!usersLoading_);
    searchUser_->setEnabled(!usersLoading_);
    clearFilter_->setVisible(filter_.has_value());
}

QCoro::Task<> AuditLogsScreen::openUserSearch()
{
    if (usersLoading_) co_return;
    QCoro::Task<std::optional<std::optional<int>>> choosing = chooseAuditUser(this, users_, filter_);
    // Two levels of optional: the outer one is empty when nothing was chosen and the filter stays
    // as it is; the inner one is empty when the choice is all users.
    const std::optional<std::optional<int>> chosen = co_await std::move(choosing);
    if (chosen) setFilter(*chosen);
}

// Hiding the footer also keeps the page buttons out of reach until an answer is shown.
void AuditLogsScreen::showLoading()
{
    setBusy(true);
    busy_->setRunning(true);
    content_->setCurrentIndex(0);
    footer_->hide();
}

void AuditLogsScreen::showError(const QString &text)
{
    setBusy(false);
    busy_->setRunning(false);
    error_->setText(text);
    content_->setCurrentIndex(1);
    footer_->hide();
}

// Replaces the cards and entries_ together, keeping both in the same order as loadUsers relies on.
// Users not loaded yet are no obstacle: the actor is then named from the entry itself.
void AuditLogsScreen::showPage(const AuditPage &answer)
{
    setBusy(false);
    busy_->setRunning(false);
    // Deleting a card also takes it out of the layout, which leaves the stretch alone in the list.
    for (AuditEntryRow *row : std::as_const(rows_))
        delete row;
    rows_.clear();
    entries_ = answer.entries;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto *row = new AuditEntryRow(entries_[i], audittext::actor(entries_[i], users_),
                                      Name + QStringLiteral(".entry%1").arg(i), listPage_);
        // Inserts just before the stretch: with the stretch alone the count is 1 and the first
        // card goes to 0, the next one to 1, and so on.
        list_->insertWidget(list_->count() - 1, row);
        rows_.append(row);
    }
    if (auto *scroll = qobject_cast<QScrollArea *>(content_->widget(3)))
        scroll->verticalScrollBar()->setValue(0);

    // The number comes from the answer, not from page_, so label and buttons describe what is
    // really on screen. On page 3 of 3, previous is enabled and next is not.
    shownPage_ = answer.page;
    pageCount_ = answer.pageCount();
    total_->setText(QString::number(answer.total) + QStringLiteral(" événements"));
    pageLabel_->setText(QString::number(shownPage_) + QStringLiteral(" / ") + QString::number(pageCount_));
    previous_->setEnabled(shownPage_ >= 2);
    next_->setEnabled(shownPage_ < pageCount_);
    empty_->setText(filter_ ? QStringLiteral("Aucune activité enregistrée pour cet utilisateur")
                            : QStringLiteral("Aucune activité enregistrée"));
    content_->setCurrentIndex(entries_.empty() ? 2 : 3);
    footer_->show();
}

/*
 * Lists the members of the chosen company and lets the user link, unlink, edit or create one. The
 * constructor sets up columns, search, row actions and the loader, then starts open(), which reads
 * the session and the user's companies, fills the company choice and triggers the first load. From
 * then on the selected company drives everything: load(), linkByEmail(), unlink() and add() each
 * read it afresh and do nothing, or return an empty list, when there is none. Requests are
 * coroutines, so code that touches the screen after a wait first checks that it still exists.
 */
#include "view/people/members_screen.h"

#include "services/errors.h"
#include "view/people/member_form_screen.h"
#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Lives outside the class, so the text handed to keepSearchIn does not end with one screen and is
// shared by every instance.
QString searchText;
} // namespace

// An empty first name counts as none, so "Dupont" with an empty prenom gives "Dupont" without a
// trailing space.
QString MembersScreen::displayName(const UserDto &user)
{
    if (user.prenom && !user.prenom->isEmpty()) return user.nom + u' ' + *user.prenom;
    return user.nom;
}

MembersScreen::MembersScreen(QWidget *parent) : ListScreen(QStringLiteral("Membres"), QStringLiteral("members"), parent)
{
    setSearchHint(QStringLiteral("Recherche (email/nom/prénom/rôle)"));
    setEmptyText(QStringLiteral("Aucun membre"));
    addColumn(QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addColumn(QStringLiteral("Nom"), [](const UserDto &u) { return displayName(u); }, SortKey::LowerCase);
    addColumn(QStringLiteral("Rôle"), [](const UserDto &u) { return u.typeuser; }, SortKey::LowerCase);
    addRowAction(QStringLiteral("edit"), QStringLiteral("Modifier le membre"), QStringLiteral("edit"),
                 [this](UserDto u) { edit(std::move(u)); });
    addRowAction(QStringLiteral("unlink"), QStringLiteral("Retirer de la société"), QStringLiteral("link-off"),
                 [this](UserDto u) { unlink(u); }, {.destructive = true, .onDeleteKey = true});
    setRowOpener([this](UserDto u) { edit(std::move(u)); });
    setSearch([](const UserDto &u, const QString &needle) {
        return sortText(u.email).contains(needle) || sortText(displayName(u)).contains(needle) ||
               sortText(u.typeuser).contains(needle);
    });
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    model()->setErrorShowsDisplayText(true);
    keepSearchIn(searchText);
    setLoader([this] { return load(); });

    email_ = new QLineEdit();
    email_->setObjectName(QStringLiteral("members.email"));
    email_->setPlaceholderText(QStringLiteral("Email utilisateur à ajouter"));
    addDecorativeIcon(email_, icons::themed(QStringLiteral("mail"), palette().color(QPalette::PlaceholderText), 20));
    email_->setClearButtonEnabled(true);
    setInputLabel(email_, QStringLiteral("Email utilisateur à ajouter"));
    nameFieldButtons(email_);
    link_ = new QPushButton(QStringLiteral("Lier"));
    link_->setObjectName(QStringLiteral("members.link"));
    linking_ = new BusyIndicator(nullptr, 18);
    linking_->setObjectName(QStringLiteral("members.linking"));
    linking_->hide();
    addToSocieteRow(email_, 2);
    addToSocieteRow(linking_);
    addToSocieteRow(link_);
    connect(link_, &QPushButton::clicked, this, [this] { linkByEmail(); });
    connect(email_, &QLineEdit::returnPressed, this, [this] { linkByEmail(); });

    add_ = addTitleButton(QStringLiteral("Nouveau membre"), QStringLiteral("person-add"), QStringLiteral("add"),
                          [this] { add(); });
    // Stays disabled until open() has found a company with an id, since a new member is created
    // for a company.
    add_->setEnabled(false);
    connect(this, &ListScreenBase::societeChosen, this, [this] { reload(); });
    open();
}

QCoro::Task<> MembersScreen::open()
{
    // The screen may be closed while a request runs. The pointer then becomes null, and the
    // coroutine must stop before touching any member.
    QPointer self(this);
    // Marked here because the session and the companies are read before load() gets its turn.
    model()->markLoading();
    std::vector<SocieteDto> mine;
    Session session;
    try {
        session = co_await Session::read();
        mine = co_await SocietesService().mineList();
    } catch (const std::exception &e) {
        if (self) model()->markFailed(QStringLiteral("Erreur: ") + displayText(e));
        co_return;
    }
    if (!self) co_return;
    session_ = session;
    // The id is itself optional, so a non-empty list can still yield no company; the add button
    // then stays disabled.
    const std::optional<int> first = mine.empty() ? std::nullopt : mine.front().id;
    // With zero or one company there is nothing to choose between.
    setSocieteReadOnly(mine.size() < 2);
    setSocieteChoices(mine, first, true);
    add_->setEnabled(first.has_value());
    co_await reload();
}

QCoro::Task<std::vector<UserDto>> MembersScreen::load()
{
    const std::optional<int> societeId = selectedSocieteId();
    // A user without a company has no members to show.
    if (!societeId) co_return std::vector<UserDto>{};
    co_return co_await UsersService().listBySociete(*societeId);
}

void MembersScreen::setAdding(bool adding)
{
    adding_ = adding;
    link_->setEnabled(!adding);
    linking_->setVisible(adding);
    linking_->setRunning(adding);
}

QCoro::Task<> MembersScreen::linkByEmail()
{
    const QString email = email_->text().trimmed();
    const std::optional<int> societeId = selectedSocieteId();
    // Enter in the field also arrives here, and disabling the button does not stop it, so adding_
    // is what prevents a second request while one is running.
    if (adding_ || email.isEmpty() || !societeId) co_return;
    QPointer self(this);
    setAdding(true);
    try {
        UsersService users;
        const std::vector<UserDto> all = co_await users.findByEmail(email);
        std::optional<int> userId;
        for (const UserDto &u : all) {
            if (u.email.compare(email, Qt::CaseInsensitive) == 0) {
                userId = u.id;
                if (!userId) throw KelumoError(QStringLiteral("Utilisateur non trouvé"));
                break;
            }
        }
        if (!userId) throw KelumoError(QStringLiteral("Utilisateur non trouvé"));
        co_await users.linkSociete(*societeId, *userId);
        if (!self) co_return;
        notify(QStringLiteral("Membre ajouté"));
        email_->clear();
        // Released before the reload, so another address can be linked while the list is
        // refreshed. The return below then skips the release at the end, which serves the failure
        // path.
        setAdding(false);
        co_await reload();
        co_return;
    } catch (const std::exception &e) {
        if (!self) co_return;
        notify(noticeText(e));
    }
    setAdding(false);
}

void MembersScreen::unlink(const UserDto &member)
{
    const std::optional<int> societeId = selectedSocieteId();
    if (!societeId || !member.id) return;
    // Both ids are copied, because the removal runs after confirmation, when the member reference
    // and the selection may have changed.
    const int userId = *member.id;
    const int company = *societeId;
    // The company's name as the choice shows it, without its "(id:N)".
    QString name = selectedSocieteText();
    // Cuts at the last marker: "Studio (id:7)" has it at index 6 and gives "Studio". Without a
    // marker the index is -1, for which left() returns the whole text.
    name = name.left(name.lastIndexOf(QStringLiteral(" (id:"))).trimmed();
    confirmRemoval(QStringLiteral("Retirer le membre"),
                   QStringLiteral("Retirer %1 de %2 ?").arg(member.email, name),
                   [company, userId]() -> QCoro::Task<> { co_await UsersService().unlinkSociete(company, userId); },
                   QStringLiteral("Membre retiré"), QStringLiteral("Retirer"));
}

QCoro::Task<> MembersScreen::edit(UserDto member)
{
    co_await pushForm(new MemberFormScreen(member), Reload::WhenSaved);
}

QCoro::Task<> MembersScreen::add()
{
    const std::optional<int> societeId = selectedSocieteId();
    if (!societeId) co_return;
    co_await pushForm(new MemberFormScreen(std::nullopt, societeId), Reload::WhenSaved);
}

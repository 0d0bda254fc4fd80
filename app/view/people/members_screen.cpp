/*
 * Lists the members of the company selected in the scope and offers what can be done with them:
 * edit, unlink, buy credits, see the history, create a member, or link an existing account by its
 * e-mail. load() reads the session once, waits for the scope and enables the add button to match.
 * The actions read the scope again when they start, and those that need a company do nothing
 * without one.
 */
#include "view/people/members_screen.h"

#include "services/errors.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "view/people/member_form_screen.h"
#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

// Last name first, so sorting the name column orders by last name: "Martin" with first name "Anne"
// gives "Martin Anne". A missing or empty first name leaves no trailing space.
QString MembersScreen::displayName(const UserDto &user)
{
    if (user.prenom && !user.prenom->isEmpty()) return user.nom + u' ' + *user.prenom;
    return user.nom;
}

MembersScreen::MembersScreen(QWidget *parent)
    : ListScreen(QStringLiteral("Membres"), QStringLiteral("members"), parent)
{
    setSearchHint(QStringLiteral("Recherche (email/nom/prénom/rôle)"));
    setEmptyText(QStringLiteral("Aucun membre"));
    addColumn(
        QStringLiteral("Email"), [](const UserDto &u) { return u.email; }, SortKey::LowerCase);
    addColumn(
        QStringLiteral("Nom"), [](const UserDto &u) { return displayName(u); }, SortKey::LowerCase);
    addColumn(
        QStringLiteral("Rôle"), [](const UserDto &u) { return u.typeuser; }, SortKey::LowerCase);
    addRowAction(RowAction::edit([this](UserDto u) { return edit(std::move(u)); },
                                 QStringLiteral("Modifier le membre")));
    addRowAction(RowAction(
        QStringLiteral("unlink"), QStringLiteral("Retirer de la société"), Icon::LinkOff,
        [this](UserDto u) { return unlink(std::move(u)); }, RowAction::Removal));
    addRowAction(RowAction(QStringLiteral("purchase"), QStringLiteral("Achat de crédits"), Icon::ShoppingCart,
                           [this](UserDto u) { return purchaseCredits(std::move(u)); })
                     .visibleWhen([this](const UserDto &) {
                         // The session is empty until the first load has read it, so the purchase
                         // action stays hidden until then.
                         return session_ && (session_->is(Role::Coach) || session_->is(Role::Admin) ||
                                             session_->is(Role::SuperAdmin));
                     }));
    addRowAction(RowAction(QStringLiteral("history"), QStringLiteral("Historique des décomptes"),
                           Icon::Receipt, [this](UserDto u) { return history(std::move(u)); }));
    setRowOpener([this](UserDto u) { return edit(std::move(u)); });
    // Searches the composed name, so last name, space and first name typed together can match as
    // they appear in the row.
    setSearchTexts([](const UserDto &u) { return QStringList{u.email, displayName(u), u.typeuser}; });
    model()->setDescendingMode(ListModelBase::Descending::ReversedAscending);
    model()->setErrorShowsDisplayText(true);
    setLoader([this] { return load(); });

    email_ = new QLineEdit();
    email_->setObjectName(QStringLiteral("members.email"));
    email_->setPlaceholderText(QStringLiteral("Email utilisateur à ajouter"));
    addDecorativeIcon(email_, icons::themed(Icon::Mail, palette().color(QPalette::PlaceholderText), 20));
    email_->setClearButtonEnabled(true);
    setInputLabel(email_, QStringLiteral("Email utilisateur à ajouter"));
    nameFieldButtons(email_);
    link_ = new QPushButton(QStringLiteral("Lier"));
    link_->setObjectName(QStringLiteral("members.link"));
    linking_ = new BusyIndicator(nullptr, 18);
    linking_->setObjectName(QStringLiteral("members.linking"));
    linking_->hide();
    addToScopeRow(email_, 2);
    addToScopeRow(linking_);
    addToScopeRow(link_);
    connect(link_, &QPushButton::clicked, this, [this] { run(linkByEmail()); });
    // Enter still works while the button is disabled, so the guard against a second run sits in
    // linkByEmail().
    connect(email_, &QLineEdit::returnPressed, this, [this] { run(linkByEmail()); });

    add_ = addTitleButton(QStringLiteral("Nouveau membre"), Icon::PersonAdd, QStringLiteral("add"),
                          [this] { return add(); });
    // Stays off until load() has found out whether there is a company to add members to.
    add_->setEnabled(false);
}

QCoro::Task<std::vector<UserDto>> MembersScreen::load()
{
    // Read on the first load only; later reloads reuse the same session.
    if (!session_) session_ = co_await Session::readOrNone();
    co_await scope_.ready();
    const std::optional<int> societeId = scope_.societeId();
    // Set on every load and before the early return, so the button also goes off when the scope
    // has no company.
    add_->setEnabled(societeId.has_value());
    // A user without a company has no members to show.
    if (!societeId) co_return std::vector<UserDto>{};
    co_return co_await UsersService().listBySociete(*societeId);
}

// Keeps flag, button and indicator in step. Each run of linkByEmail() that turns this on must turn
// it off again, or further attempts are refused.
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
    // Copied before the first wait, so the account is linked to the company selected when the user
    // asked, even if the scope changes meanwhile.
    const std::optional<int> societeId = scope_.societeId();
    if (adding_ || email.isEmpty() || !societeId) co_return;
    // Set before anything is awaited, so a second Enter finds adding_ true and returns.
    setAdding(true);
    try {
        UsersService users;
        const UserDto account = co_await users.accountByEmail(email);
        co_await users.linkSociete(*societeId, *account.id);
        notify(QStringLiteral("Membre ajouté"));
        // Cleared only after a successful link; after a failure the address stays in the field to
        // be corrected.
        email_->clear();
        // Released before the reload, so the controls do not stay locked while the list is
        // fetched.
        setAdding(false);
        co_await reload();
        co_return;
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    setAdding(false);
}

QCoro::Task<> MembersScreen::unlink(UserDto member)
{
    const std::optional<SocieteDto> societe = scope_.societe();
    if (!societe || !societe->id || !member.id) co_return;
    // Plain copies for the removal callback: what gets unlinked is the pair named in the question,
    // whatever the scope shows by the time the user confirms.
    const int userId = *member.id;
    const int company = *societe->id;
    co_await confirmRemoval(
        QStringLiteral("Retirer le membre"),
        QStringLiteral("Retirer %1 de %2 ?").arg(member.email, societe->nom),
        [company, userId]() -> QCoro::Task<> { co_await UsersService().unlinkSociete(company, userId); },
        QStringLiteral("Membre retiré"), QStringLiteral("Retirer"));
}

// No company is passed on, as the form uses one only when it creates a member or links an account.
QCoro::Task<> MembersScreen::edit(UserDto member)
{
    co_await pushForm(new MemberFormScreen(member), Reload::WhenSaved);
}

QCoro::Task<> MembersScreen::add()
{
    const std::optional<int> societeId = scope_.societeId();
    if (!societeId) co_return;
    // The company goes to the form so that the new account can be linked to it on saving.
    co_await pushForm(new MemberFormScreen(std::nullopt, societeId), Reload::WhenSaved);
}

QCoro::Task<> MembersScreen::purchaseCredits(UserDto member)
{
    const std::optional<int> societeId = scope_.societeId();
    // Needs both a company to buy for and a navigator to push on; without either the click has no
    // effect.
    if (!societeId || !navigator()) co_return;
    co_await navigator()->push(new PurchaseCreditsScreen(*societeId, std::move(member)));
}

QCoro::Task<> MembersScreen::history(UserDto member)
{
    const std::optional<int> societeId = scope_.societeId();
    if (!societeId || !navigator()) co_return;
    co_await navigator()->push(
        new MemberDecomptesHistoryScreen(*societeId, std::move(member), invoiceParamsDialog()));
}

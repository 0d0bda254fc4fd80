/*
 * Builds the member form, decides what the signed-in user may change in it, and saves the result.
 * The constructor binds the fields and applies the permissions once without a session; opened()
 * then reads the session, applies them again and starts loading the picture and the balances.
 * Saving splits on whether the member has an id: an existing one is updated, while a new one is
 * created, or its address turns out to have an account already, which the user may link to the
 * company instead. The picture is sent only once the member has been saved, since the upload needs
 * his id.
 */
#include "view/people/member_form_screen.h"

#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/typecours_service.h"
#include "services/when_all.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/chip.h"
#include "widgets/confirm_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/picture_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

namespace {

// The pages of the balances tab.
enum BalancePage { NoMember, Loading, NoType, Cards };

// An empty role equals neither value, so a new user does not count as staff.
bool isStaff(std::optional<Role> role)
{
    return role == Role::Admin || role == Role::SuperAdmin;
}

} // namespace

// An absent role stands for a new user and decides differently per case: for an Admin it differs
// from SuperAdmin, so creating is allowed, whereas Coach and Client need a role that is present
// and not staff, so they cannot create anyone.
bool MemberFormScreen::mayEdit(Role current, std::optional<Role> member)
{
    switch (current) {
    case Role::SuperAdmin:
        return true;
    case Role::Admin:
        return member != Role::SuperAdmin;
    case Role::Coach:
    case Role::Client:
        return member && !isStaff(member);
    case Role::None:
        // Without a role of his own the current user gets the refusal below, whoever the member
        // is.
        break;
    }
    return false;
}

// An Admin may choose the role of a new user, as an absent role differs from SuperAdmin. Coach and
// Client are refused even where mayEdit() lets them change the other fields.
bool MemberFormScreen::mayChangeRole(Role current, std::optional<Role> member)
{
    if (current == Role::SuperAdmin) return true;
    return current == Role::Admin && member != Role::SuperAdmin;
}

QStringList MemberFormScreen::roleChoices(Role current, const QString &memberRole)
{
    QStringList roles;
    // Only an Admin has SuperAdmin left out of the list; every other current role gets all four
    // texts.
    for (Role r : {Role::SuperAdmin, Role::Admin, Role::Coach, Role::Client})
        if (current != Role::Admin || r != Role::SuperAdmin) roles << roleText(r);
    // Keeps a role that is not on offer displayable. An Admin viewing a SuperAdmin gets Admin,
    // Coach, Client and then SuperAdmin at the end. The comparison is by exact text, so a stored
    // role spelt differently is added as an entry of its own.
    if (!memberRole.isEmpty() && !roles.contains(memberRole)) roles << memberRole;
    return roles;
}

// The member is moved into the base class, so everything from the body on reads him through
// edited() or memberId(), not through the parameter.
MemberFormScreen::MemberFormScreen(std::optional<UserDto> member, std::optional<int> societeId,
                                   QWidget *parent)
    : RecordForm(member ? QStringLiteral("Modifier membre") : QStringLiteral("Nouveau membre"),
                 QStringLiteral("memberForm"), std::move(member), parent),
      societeId_(societeId)
{
    avatar_ = new PictureField(fieldName(QStringLiteral("avatar")), QStringLiteral("Choisir photo"),
                               QStringLiteral("Supprimer"), 72);
    connect(avatar_, &PictureField::notice, this, &Screen::notify);
    connect(this, &FormScreen::savingChanged, avatar_, &PictureField::setBusy);
    // Only a member with an id can have a stored picture to delete, so a new one gets no remover.
    // The id is captured by value because the callback outlives the constructor.
    if (const std::optional<int> id = memberId())
        avatar_->setRemover([this, id] { return held(removeAvatar(*id)); });
    addWide(avatar_);
    bindText(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"),
             &UserDto::codeJournal);
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &UserDto::nom,
             required(QStringLiteral("Nom requis")), QStringLiteral("person"));
    bindText(QStringLiteral("prenom"), QStringLiteral("Prénom"), &UserDto::prenom);
    bindText(QStringLiteral("email"), QStringLiteral("Email"), &UserDto::email,
             email(QStringLiteral("Email requis"), QStringLiteral("Email invalide")), QStringLiteral("mail"));
    // Bound without choices: applyPermissions() supplies them, as they depend on who is signed in.
    role_ = bindChoice(QStringLiteral("role"), QStringLiteral("Rôle"), &UserDto::typeuser);
    bindPair(QStringLiteral("gsm"), QStringLiteral("GSM"), &UserDto::gsm, QStringLiteral("telephone"),
             QStringLiteral("Téléphone"), &UserDto::telephone);
    bindText(QStringLiteral("numeroTva"), QStringLiteral("Numéro TVA"), &UserDto::numeroTva);
    bindTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), &UserDto::adresse);
    bindText(QStringLiteral("codePostal"), QStringLiteral("Code postal"), &UserDto::codePostal);
    bindText(QStringLiteral("localite"), QStringLiteral("Localité"), &UserDto::localite);
    bindText(QStringLiteral("pays"), QStringLiteral("Pays"), &UserDto::pays);
    bindPair(QStringLiteral("iban"), QStringLiteral("IBAN"), &UserDto::iban, QStringLiteral("bic"),
             QStringLiteral("BIC"), &UserDto::bic);
    bindPair(QStringLiteral("banqueNom"), QStringLiteral("Nom de la banque"), &UserDto::banqueNom,
             QStringLiteral("raisonSociale"), QStringLiteral("Raison sociale"), &UserDto::raisonSociale);
    bindColor(QStringLiteral("color"), QStringLiteral("Couleur Thème"), &UserDto::color);
    bindColor(QStringLiteral("colorFont"), QStringLiteral("Couleur texte"), &UserDto::colorFont);
    bindColor(QStringLiteral("backcolor"), QStringLiteral("Fond (hex)"), &UserDto::backcolor);
    bindColor(QStringLiteral("fontcolor"), QStringLiteral("Police (hex)"), &UserDto::fontcolor);
    bindSwitch(QStringLiteral("emailPromoOk"), QStringLiteral("Email promotions OK"), &UserDto::emailPromoOk);
    insleep_ = bindSwitch(QStringLiteral("insleep"), QStringLiteral("Compte en veille"), &UserDto::insleep);
    // An existing member may leave the password empty, and store() then uses the update that
    // carries none. A new account cannot be saved without one.
    if (edited())
        bindPassword(QStringLiteral("password"), QStringLiteral("Nouveau mot de passe (optionnel)"),
                     &UserDto::motDePasse);
    else
        bindPassword(QStringLiteral("password"), QStringLiteral("Mot de passe"), &UserDto::motDePasse,
                     nonEmpty(QStringLiteral("Mot de passe requis")));

    pages(QStringLiteral("Profil"))->addTab(buildBalancesPage(), QStringLiteral("Soldes cours"));

    // The fields are filled before the permissions are applied, because applyPermissions() first
    // looks at the role the field holds and falls back on the record's role when it holds none.
    if (edited()) fill(*edited());
    // Until the claims arrive the form behaves as if nobody were signed in.
    applyPermissions();
    setSaveHandler([this] { return store(); });
}

// The pages are addressed by BalancePage, so they must be added in the order of that enum: unsaved
// notice 0, busy indicator 1, empty notice 2, cards 3. Adding or moving a page here means changing
// the enum too.
QWidget *MemberFormScreen::buildBalancesPage()
{
    balances_ = new QStackedWidget();
    balances_->setObjectName(QStringLiteral("memberForm.balances"));
    balances_->addWidget(new EmptyState(QStringLiteral("Enregistrez le membre pour voir les soldes."),
                                        QStringLiteral("info"),
                                        QStringLiteral("memberForm.balances.unsaved")));
    auto *busy = new BusyIndicator();
    busy->setRunning(true);
    auto *busyPage = new QWidget();
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    balances_->addWidget(busyPage);
    balances_->addWidget(new EmptyState(QStringLiteral("Aucun type de cours."), QStringLiteral("category"),
                                        QStringLiteral("memberForm.balances.empty")));
    auto *cards = new QWidget();
    // Caps the cards at 880 pixels so that name and amount do not drift far apart in a wide
    // window.
    cards->setMaximumWidth(880);
    balanceCards_ = new QVBoxLayout(cards);
    balanceCards_->setContentsMargins(0, 0, 0, 0);
    balanceCards_->setSpacing(10);
    // The stretch stays the last item and pushes the cards to the top; loadBalances() counts on it
    // when it inserts them.
    balanceCards_->addStretch(1);
    auto *holder = new QWidget();
    auto *centred = new QHBoxLayout(holder);
    centred->setContentsMargins(24, 20, 24, 20);
    centred->addWidget(cards);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    balances_->addWidget(scroll);
    // A member without an id stays on the notice, since opened() starts no loading for him.
    balances_->setCurrentIndex(memberId() ? Loading : NoMember);
    return balances_;
}

// Runs once from the constructor and again when the session is known, so it must give a correct
// form from any earlier state: it sets each control both ways instead of only switching things
// off.
void MemberFormScreen::applyPermissions()
{
    const Role current = session_.role();
    // Empty for a new member, which mayEdit() and mayChangeRole() treat as a case of its own, not
    // as a member without rights.
    const std::optional<Role> memberRole =
        edited() ? std::optional<Role>(roleFromText(edited()->typeuser)) : std::nullopt;
    editable_ = mayEdit(current, memberRole);
    const bool roleChangeable = editable_ && mayChangeRole(current, memberRole);

    // The chosen role survives the choices being rebuilt once the claims arrive.
    const QString chosen = role_->hasValue() ? role_->value().toString()
                                             : (edited() ? edited()->typeuser : roleText(Role::Client));
    QList<Choice> choices;
    for (const QString &r : roleChoices(current, chosen))
        choices.append({r, r});
    // The choices go in before the value, so that the value is selected from the new list. It is
    // there to be found because roleChoices() appends the chosen role when it is not among those
    // offered.
    role_->setChoices(choices);
    role_->setValue(chosen);

    setReadOnly(!editable_, QStringLiteral("Vous ne pouvez pas modifier ce membre avec vos droits actuels."),
                QStringLiteral("Vous n’avez pas les droits pour modifier ce membre."));
    // Role and sleep flag have narrower rules than the rest of the form, so they are set after
    // setReadOnly() to have the last word. An Admin editing a Coach can change both the role and
    // the other fields, while a Coach editing a Client finds the role locked.
    role_->setEnabled(roleChangeable);
    setFieldHint(role_, roleChangeable ? QString() : QStringLiteral("Modification non autorisée"));
    insleep_->setEnabled(editable_ && session_.isManager());
    avatar_->setEditable(editable_);
}

QCoro::Task<> MemberFormScreen::opened()
{
    Session session = co_await Session::readOrNone();
    // Stored before applyPermissions(), which reads the role from session_.
    session_ = std::move(session);
    applyPermissions();
    if (const std::optional<int> id = memberId()) {
        // Side by side; each leaves its part as it is when it fails.
        run(loadAvatar(*id));
        run(loadBalances(*id));
    }
}

// No stored picture and a failed request end alike: the field keeps what it shows, without a
// notice.
QCoro::Task<> MemberFormScreen::loadAvatar(int id)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await UsersService().getAvatarBytes(id);
    } catch (const std::exception &) {
        // The placeholder stays.
        co_return;
    }
    // A picture picked meanwhile is the one the user wants.
    if (bytes && !avatar_->picked()) avatar_->setLoaded(std::move(bytes));
}

// A balance is not fetched as such: it is the sum of the member's movements per course type.
// Quantities of 10 and -2 for one type make 8.
QCoro::Task<> MemberFormScreen::loadBalances(int id)
{
    std::vector<TypeCoursDto> types;
    std::vector<DecompteDto> movements;
    try {
        TypeCoursService typeService;
        DecomptesService decomptes;
        // Both lists are needed before a card can be built, so they are requested together, and a
        // failure of either one ends in the catch below.
        auto both = co_await whenAll(typeService.list(), decomptes.list(id));
        types = std::move(std::get<0>(both));
        movements = std::move(std::get<1>(both));
    } catch (const std::exception &) {
        balances_->setCurrentIndex(NoType);
        co_return;
    }
    std::map<int, long long> balance;
    // A movement without a course type belongs to no card and is left out of the sums.
    for (const DecompteDto &d : movements)
        if (d.typeCoursId) balance[*d.typeCoursId] += d.quantite;
    if (types.empty()) {
        balances_->setCurrentIndex(NoType);
        co_return;
    }
    for (const TypeCoursDto &t : types) {
        auto *card = new QFrame();
        setStyleRole(card, StyleRole::Card);
        card->setObjectName(QStringLiteral("memberForm.balance.%1").arg(t.id.value_or(0)));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 10, 16, 10);
        auto *name = new QLabel();
        name->setText(t.nom);
        // The name comes from the data, so it is shown literally; the label's automatic format
        // could take markup in it for rich text.
        name->setTextFormat(Qt::PlainText);
        // Looked up with count() first, so a type without movements, or without an id, shows 0 and
        // adds no entry to the map.
        const long long amount = t.id && balance.count(*t.id) ? balance[*t.id] : 0;
        auto *chip = new Chip(QString::number(amount), card->objectName() + QStringLiteral(".amount"));
        chip->setIconName(QStringLiteral("ticket"));
        // The chip shows a bare number; this tells a screen reader which course type it belongs
        // to.
        chip->setAccessibleName(QStringLiteral("Solde %1 : %2").arg(t.nom).arg(amount));
        row->addWidget(name, 1);
        row->addWidget(chip);
        // Inserts just before the closing stretch: the first card goes to index 0 with one item
        // present, the second to index 1 with two, so the cards keep the order of the types list.
        balanceCards_->insertWidget(balanceCards_->count() - 1, card);
    }
    balances_->setCurrentIndex(Cards);
}

// The result tells the picture field's remover whether the deletion went through. A failure is
// reported here and becomes false, so no service exception leaves this method.
QCoro::Task<bool> MemberFormScreen::removeAvatar(int id)
{
    try {
        co_await UsersService().deleteAvatar(id);
        co_return true;
    } catch (const std::exception &e) {
        notify(QStringLiteral("Échec suppression avatar: ") + noticeText(e));
    }
    co_return false;
}

QCoro::Task<> MemberFormScreen::store()
{
    // Not a coroutine: GCC 12 destroys a capturing lambda twice when it is a
    // temporary of an awaited call.
    if (!memberId()) return storeNew();
    return saveRecord([](UserDto u) -> QCoro::Task<UserDto> { co_return co_await UsersService().create(u); },
                      [](UserDto u) -> QCoro::Task<UserDto> {
                          // The id can be dereferenced because store() has already sent members
                          // without one to storeNew().
                          UsersService users;
                          // A new password typed for an existing user goes with the update.
                          if (u.motDePasse) co_return co_await users.updateWithPassword(*u.id, u);
                          co_return co_await users.update(*u.id, u);
                      },
                      {QStringLiteral("Membre créé"), QStringLiteral("Membre mis à jour")},
                      [this](UserDto saved) { return sendAvatar(saved); });
}

// Three outcomes: the address already has an account and nothing is created, the member is created
// and linked, or he is created but the link failed. An error thrown by createMember() is not
// caught here and skips finish(), so the form stays open.
QCoro::Task<> MemberFormScreen::storeNew()
{
    const UserDto typed = record();
    UsersService users;
    const NewMember made = co_await users.createMember(typed, societeId_);
    if (made.existing) {
        co_await offerLink(*made.existing);
        co_return;
    }
    // With no existing account reported, the created one is taken as present.
    const UserDto saved = *made.created;
    // Sent before finish(), while the form and its picture field are still in use.
    co_await sendAvatar(saved);
    if (made.linkFailure.isEmpty())
        notify(QStringLiteral("Membre créé"));
    else
        notify(QStringLiteral("Membre créé, mais pas lié à la société : ") + made.linkFailure);
    // Closed either way: the account exists, and saving again would only be refused.
    finish(QVariant::fromValue(saved));
}

QCoro::Task<> MemberFormScreen::offerLink(UserDto account)
{
    // What was typed here is not that account's data: none of it is sent, the account
    // is only linked to the company, as "Lier" in the members list does.
    const QString prenom = account.prenom.value_or(QString());
    const QString name = prenom.isEmpty() ? account.nom : prenom + u' ' + account.nom;
    // Both texts go into one arg() call, which replaces the markers in a single pass, so a percent
    // sign in the address cannot be mistaken for a marker.
    const QString question =
        QStringLiteral("L’adresse %1 a déjà un compte (%2). Lier ce compte à la société ? Ses données "
                       "restent les siennes : ce qui est saisi ici ne sera pas enregistré.")
            .arg(account.email, name);
    const bool wanted =
        co_await confirm(this, QStringLiteral("Compte existant"), question, QStringLiteral("Lier"));
    // The form may have been closed while the question was open, so this is checked after the
    // wait. Declining leaves the form open with everything typed still in it, for instance to
    // correct the address.
    if (!wanted || isClosed() || !societeId_ || !account.id) co_return;
    UsersService users;
    // If linking throws, neither the notice nor finish() is reached.
    co_await users.linkSociete(*societeId_, *account.id);
    notify(QStringLiteral("Membre ajouté"));
    finish(QVariant::fromValue(account));
}

// Does nothing unless a picture was picked in this form and its bytes are there, so a picture
// merely loaded from the service is not sent back. A failed upload is only notified, which lets
// the callers complete the save.
QCoro::Task<> MemberFormScreen::sendAvatar(UserDto saved)
{
    if (!saved.id || !avatar_->picked() || !avatar_->bytes()) co_return;
    try {
        co_await UsersService().uploadAvatarFromBytes(*saved.id, *avatar_->bytes());
    } catch (const std::exception &e) {
        // The member is saved; only his picture did not make it.
        notify(QStringLiteral("Échec upload avatar: ") + noticeText(e));
    }
}

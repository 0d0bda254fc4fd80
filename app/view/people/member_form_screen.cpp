/*
 * Builds the form for a member's profile, with a second tab for the balance per course type. What
 * can be changed depends on the signed-in user's role and the member's: the static functions hold
 * the rules and applyPermissions() puts them on the widgets, first in the constructor and again
 * once open() has read the session. For a member with an id, open() then loads picture and
 * balances independently of each other. Saving goes through record() and store(), which creates or
 * updates according to that id, sends a picked picture and hands the saved UserDto back.
 */
#include "view/people/member_form_screen.h"

#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/typecours_service.h"
#include "services/when_all.h"
#include "widgets/busy_indicator.h"
#include "widgets/chip.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/empty_state.h"
#include "widgets/picture_field.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool isStaffRole(const std::optional<QString> &role)
{
    return role && (*role == QLatin1String("Admin") || *role == QLatin1String("SuperAdmin"));
}

// The pages of the balances tab.
enum BalancePage { NoMember, Loading, NoType, Cards };

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

// No member role stands for a member being created. Admin and SuperAdmin may create; coaches and
// clients may not, as for them the role has to exist and be neither Admin nor SuperAdmin. An Admin
// may edit another Admin but not a SuperAdmin.
bool MemberFormScreen::mayEdit(Role current, const std::optional<QString> &member)
{
    switch (current) {
    case Role::SuperAdmin:
        return true;
    case Role::Admin:
        return !member || *member != QLatin1String("SuperAdmin");
    case Role::Coach:
    case Role::Client:
        return member && !isStaffRole(member);
    case Role::None:
        break;
    }
    return false;
}

// Agrees with mayEdit() for Admin and SuperAdmin and refuses everyone else, so a coach can edit a
// client without changing the role.
bool MemberFormScreen::mayChangeRole(Role current, const std::optional<QString> &member)
{
    if (current == Role::SuperAdmin) return true;
    return current == Role::Admin && (!member || *member != QLatin1String("SuperAdmin"));
}

QStringList MemberFormScreen::roleChoices(Role current, const QString &memberRole)
{
    // An Admin is not offered SuperAdmin. Other roles get the full list, and applyPermissions()
    // disables the control for those who may not use it.
    QStringList roles = current == Role::Admin
                            ? QStringList{QStringLiteral("Admin"), QStringLiteral("Coach"), QStringLiteral("Client")}
                            : QStringList{QStringLiteral("SuperAdmin"), QStringLiteral("Admin"),
                                          QStringLiteral("Coach"), QStringLiteral("Client")};
    // Keeps the member's present role in the list so that the control can show it. For an Admin
    // looking at a SuperAdmin the choices become Admin, Coach, Client, SuperAdmin.
    if (!memberRole.isEmpty() && !roles.contains(memberRole)) roles << memberRole;
    return roles;
}

MemberFormScreen::MemberFormScreen(std::optional<UserDto> member, std::optional<int> societeId, QWidget *parent)
    : FormScreen(member ? QStringLiteral("Modifier membre") : QStringLiteral("Nouveau membre"),
                 QStringLiteral("memberForm"), parent),
      member_(std::move(member)), societeId_(societeId)
{
    avatar_ = new PictureField(QStringLiteral("memberForm.avatar"), QStringLiteral("Choisir photo"),
                               QStringLiteral("Supprimer"), 72);
    connect(avatar_, &PictureField::notice, this, &Screen::notify);
    // removeAvatar() reads member_->id without a test and relies on this condition.
    if (member_ && member_->id) avatar_->setRemover([this] { return removeAvatar(); });
    addWide(avatar_);
    codeJournal_ = addTextField(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"));

    banner_ = new QLabel(QStringLiteral("Vous ne pouvez pas modifier ce membre avec vos droits actuels."));
    banner_->setObjectName(QStringLiteral("memberForm.banner"));
    banner_->setProperty("role", "warning");
    banner_->setWordWrap(true);
    banner_->setStyleSheet(QStringLiteral("background: #FFF3E0; color: #8A4B00; border: 1px solid #FFB74D;"
                                          "border-radius: 8px; padding: 10px 12px;"));
    banner_->hide();
    addWide(banner_);

    nom_ = addTextField(QStringLiteral("nom"), QStringLiteral("Nom"), required(QStringLiteral("Nom requis")),
                        QStringLiteral("person"));
    prenom_ = addTextField(QStringLiteral("prenom"), QStringLiteral("Prénom"));
    email_ = addTextField(QStringLiteral("email"), QStringLiteral("Email"),
                          email(QStringLiteral("Email requis"), QStringLiteral("Email invalide")),
                          QStringLiteral("mail"));
    role_ = addChoice(QStringLiteral("role"), QStringLiteral("Rôle"));

    std::tie(gsm_, telephone_) = addTextPair(QStringLiteral("gsm"), QStringLiteral("GSM"),
                                             QStringLiteral("telephone"), QStringLiteral("Téléphone"));
    numeroTva_ = addTextField(QStringLiteral("numeroTva"), QStringLiteral("Numéro TVA"));
    adresse_ = addTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"));
    codePostal_ = addTextField(QStringLiteral("codePostal"), QStringLiteral("Code postal"));
    localite_ = addTextField(QStringLiteral("localite"), QStringLiteral("Localité"));
    pays_ = addTextField(QStringLiteral("pays"), QStringLiteral("Pays"));
    std::tie(iban_, bic_) =
        addTextPair(QStringLiteral("iban"), QStringLiteral("IBAN"), QStringLiteral("bic"), QStringLiteral("BIC"));
    std::tie(banqueNom_, raisonSociale_) = addTextPair(QStringLiteral("banqueNom"), QStringLiteral("Nom de la banque"),
                                                       QStringLiteral("raisonSociale"), QStringLiteral("Raison sociale"));

    color_ = addColorField(QStringLiteral("color"), QStringLiteral("Couleur Thème"));
    colorFont_ = addColorField(QStringLiteral("colorFont"), QStringLiteral("Couleur texte"));
    backcolor_ = addColorField(QStringLiteral("backcolor"), QStringLiteral("Fond (hex)"));
    fontcolor_ = addColorField(QStringLiteral("fontcolor"), QStringLiteral("Police (hex)"));

    emailPromo_ = addSwitch(QStringLiteral("emailPromoOk"), QStringLiteral("Email promotions OK"));
    insleep_ = addSwitch(QStringLiteral("insleep"), QStringLiteral("Compte en veille"));

    if (member_)
        password_ = addPasswordField(QStringLiteral("password"), QStringLiteral("Nouveau mot de passe (optionnel)"));
    else
        password_ = addPasswordField(QStringLiteral("password"), QStringLiteral("Mot de passe"),
                                     nonEmpty(QStringLiteral("Mot de passe requis")));

    pages(QStringLiteral("Profil"))->addTab(buildBalancesPage(), QStringLiteral("Soldes cours"));

    if (member_) fill(*member_);
    // Until the claims arrive the form behaves as if nobody were signed in.
    applyPermissions();
    setSaveHandler([this] { return store(); });
    // Ties the picture's busy state to the form's, so store() need not set and release it on each
    // path.
    connect(this, &FormScreen::savingChanged, avatar_, &PictureField::setBusy);
    // Comes last: if the session is ready at once, open() runs on to applyPermissions() before the
    // constructor returns, and that needs the widgets in place.
    open();
}

// The pages are added in the order of BalancePage, whose values serve as indexes: NoMember 0,
// Loading 1, NoType 2, Cards 3. Changing one order means changing the other.
QWidget *MemberFormScreen::buildBalancesPage()
{
    balances_ = new QStackedWidget();
    balances_->setObjectName(QStringLiteral("memberForm.balances"));
    balances_->addWidget(new EmptyState(QStringLiteral("Enregistrez le membre pour voir les soldes."),
                                        QStringLiteral("info"), QStringLiteral("memberForm.balances.unsaved")));
    auto *busy = new BusyIndicator();
    busy->setRunning(true);
    auto *busyPage = new QWidget();
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    balances_->addWidget(busyPage);
    balances_->addWidget(new EmptyState(QStringLiteral("Aucun type de cours."), QStringLiteral("category"),
                                        QStringLiteral("memberForm.balances.empty")));
    auto *cards = new QWidget();
    cards->setMaximumWidth(880);
    balanceCards_ = new QVBoxLayout(cards);
    balanceCards_->setContentsMargins(0, 0, 0, 0);
    balanceCards_->setSpacing(10);
    // The stretch stays last and pushes the cards to the top; loadBalances() inserts before it.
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
    // Same condition as the one under which open() loads the balances, so an unsaved member is not
    // left on the Loading page.
    balances_->setCurrentIndex(member_ && member_->id ? Loading : NoMember);
    return balances_;
}

// Leaves out the role, which applyPermissions() sets, and the password, which is only sent when a
// new one is typed.
void MemberFormScreen::fill(const UserDto &m)
{
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    nom_->setText(m.nom);
    prenom_->setText(text(m.prenom));
    email_->setText(m.email);
    gsm_->setText(text(m.gsm));
    telephone_->setText(text(m.telephone));
    numeroTva_->setText(text(m.numeroTva));
    adresse_->setPlainText(text(m.adresse));
    codePostal_->setText(text(m.codePostal));
    localite_->setText(text(m.localite));
    pays_->setText(text(m.pays));
    iban_->setText(text(m.iban));
    bic_->setText(text(m.bic));
    banqueNom_->setText(text(m.banqueNom));
    raisonSociale_->setText(text(m.raisonSociale));
    codeJournal_->setText(text(m.codeJournal));
    color_->setText(text(m.color));
    colorFont_->setText(text(m.colorFont));
    backcolor_->setText(text(m.backcolor));
    fontcolor_->setText(text(m.fontcolor));
    emailPromo_->setChecked(m.emailPromoOk.value_or(false));
    insleep_->setChecked(m.insleep.value_or(false));
}

// Can be run again at will: it works everything out from session_, member_ and the role now
// chosen. The constructor's run uses the default session, and open() repeats it with the one it
// has read.
void MemberFormScreen::applyPermissions()
{
    const Role current = session_.role();
    const std::optional<QString> memberRole = member_ ? std::optional<QString>(member_->typeuser) : std::nullopt;
    editable_ = mayEdit(current, memberRole);
    const bool roleChangeable = editable_ && mayChangeRole(current, memberRole);

    // The chosen role survives the choices being rebuilt once the claims arrive.
    const QString chosen = role_->hasValue() ? role_->value().toString()
                                             : (member_ ? member_->typeuser : QStringLiteral("Client"));
    QList<Choice> choices;
    for (const QString &r : roleChoices(current, chosen)) choices.append({r, r});
    role_->setChoices(choices);
    role_->setValue(chosen);

    banner_->setVisible(!editable_);
    // Treats the fields alike, so it has to come before the stricter lines for role_ and insleep_;
    // afterwards it would enable them again.
    for (QWidget *field : fieldWidgets()) field->setEnabled(editable_);
    role_->setEnabled(roleChangeable);
    setFieldHint(role_, roleChangeable ? QString() : QStringLiteral("Modification non autorisée"));
    insleep_->setEnabled(editable_ && session_.isManager());
    avatar_->setEditable(editable_);
    // A save in progress keeps the action off even if the permissions are applied again meanwhile.
    saveAction()->setEnabled(editable_ && !isSaving());
}

QCoro::Task<> MemberFormScreen::open()
{
    QPointer self(this);
    const Session session = co_await Session::readOrNone();
    if (!self) co_return;
    session_ = session;
    applyPermissions();
    // A member not saved yet has neither picture nor movements to load, and his balances tab keeps
    // the NoMember page.
    if (!member_ || !member_->id) co_return;
    // Both run side by side; each checks the screen is still there.
    loadAvatar();
    loadBalances();
}

QCoro::Task<> MemberFormScreen::loadAvatar()
{
    QPointer self(this);
    std::optional<QByteArray> bytes;
    try {
        // The temporary service lives until the end of the full expression, so it is still there
        // when the request completes. open() has already checked the id.
        bytes = co_await UsersService().getAvatarBytes(*member_->id);
    } catch (const std::exception &) {
        // The placeholder stays.
        co_return;
    }
    // A picture picked meanwhile is the one the user wants.
    if (self && bytes && !avatar_->picked()) avatar_->setLoaded(std::move(bytes));
}

QCoro::Task<> MemberFormScreen::loadBalances()
{
    QPointer self(this);
    const int memberId = *member_->id;
    std::vector<TypeCoursDto> types;
    std::vector<DecompteDto> movements;
    try {
        TypeCoursService typeService;
        DecomptesService decomptes;
        // Both requests run at the same time and the results come in argument order: types first,
        // movements second. If one fails, neither is used.
        auto both = co_await whenAll(typeService.list(), decomptes.list(memberId));
        types = std::move(std::get<0>(both));
        movements = std::move(std::get<1>(both));
    } catch (const std::exception &) {
        if (self) balances_->setCurrentIndex(NoType);
        co_return;
    }
    if (!self) co_return;
    // Movements of 10, -1 and -1 for one type leave 8. Those without a course type enter no
    // balance.
    std::map<int, long long> balance;
    for (const DecompteDto &d : movements)
        if (d.typeCoursId) balance[*d.typeCoursId] += d.quantite;
    if (types.empty()) {
        balances_->setCurrentIndex(NoType);
        co_return;
    }
    for (const TypeCoursDto &t : types) {
        auto *card = new QFrame();
        card->setProperty("role", "card");
        card->setObjectName(QStringLiteral("memberForm.balance.%1").arg(t.id.value_or(0)));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 10, 16, 10);
        auto *name = new QLabel();
        name->setText(t.nom);
        name->setTextFormat(Qt::PlainText);
        // The count() test gives 0 for a type without movements and keeps operator[] from adding
        // an entry; a type without an id gets 0 as well.
        const long long amount = t.id && balance.count(*t.id) ? balance[*t.id] : 0;
        auto *chip = new Chip(QString::number(amount), card->objectName() + QStringLiteral(".amount"));
        chip->setIconName(QStringLiteral("ticket"));
        chip->setAccessibleName(QStringLiteral("Solde %1 : %2").arg(t.nom).arg(amount));
        row->addWidget(name, 1);
        row->addWidget(chip);
        // The last item is the stretch, so with two cards present count() is 3 and the new card
        // goes in at 2, after them and above the stretch.
        balanceCards_->insertWidget(balanceCards_->count() - 1, card);
    }
    balances_->setCurrentIndex(Cards);
}

QCoro::Task<bool> MemberFormScreen::removeAvatar()
{
    QPointer self(this);
    try {
        co_await UsersService().deleteAvatar(*member_->id);
        co_return true;
    } catch (const std::exception &e) {
        if (self) notify(QStringLiteral("Échec suppression avatar: ") + noticeText(e));
    }
    co_return false;
}

// Starts from an empty UserDto, so a member not set here goes out at its default. The id comes
// along only for a saved member and is what store() uses to choose between creation and update.
UserDto MemberFormScreen::record() const
{
    UserDto dto;
    if (member_) dto.id = member_->id;
    dto.nom = nom_->text().trimmed();
    dto.email = email_->text().trimmed();
    dto.prenom = trimmedOrNone(prenom_->text());
    dto.gsm = trimmedOrNone(gsm_->text());
    dto.telephone = trimmedOrNone(telephone_->text());
    dto.numeroTva = trimmedOrNone(numeroTva_->text());
    dto.adresse = trimmedOrNone(adresse_->toPlainText());
    dto.codePostal = trimmedOrNone(codePostal_->text());
    dto.localite = trimmedOrNone(localite_->text());
    dto.pays = trimmedOrNone(pays_->text());
    dto.color = trimmedOrNone(color_->text());
    dto.colorFont = trimmedOrNone(colorFont_->text());
    dto.iban = trimmedOrNone(iban_->text());
    dto.bic = trimmedOrNone(bic_->text());
    dto.banqueNom = trimmedOrNone(banqueNom_->text());
    dto.raisonSociale = trimmedOrNone(raisonSociale_->text());
    dto.codeJournal = trimmedOrNone(codeJournal_->text());
    dto.backcolor = trimmedOrNone(backcolor_->text());
    dto.fontcolor = trimmedOrNone(fontcolor_->text());
    dto.typeuser = role_->value().toString();
    dto.emailPromoOk = emailPromo_->isChecked();
    dto.insleep = insleep_->isChecked();
    // Passwords are taken as typed: spaces may be part of them.
    if (!password_->text().isEmpty()) dto.motDePasse = password_->text();
    return dto;
}

// A failed create or update is not caught here: the exception leaves through the task and finish()
// is not reached. Only the upload has its own handler, since the member is saved by then.
QCoro::Task<> MemberFormScreen::store()
{
    QPointer self(this);
    if (!editable_) {
        notify(QStringLiteral("Vous n’avez pas les droits pour modifier ce membre."));
        co_return;
    }
    // The record and the picture are copied before the first wait. The requests use these locals,
    // so the upload still runs if the screen has been closed meanwhile.
    const UserDto dto = record();
    const std::optional<QByteArray> picked =
        avatar_->picked() ? avatar_->bytes() : std::optional<QByteArray>();
    UsersService users;
    UserDto saved;
    if (!dto.id) {
        saved = co_await users.create(dto, societeId_);
    } else if (dto.motDePasse) {
        // A new password typed for an existing user goes with the update.
        saved = co_await users.updateWithPassword(*dto.id, dto);
    } else {
        saved = co_await users.update(*dto.id, dto);
    }
    // Falls back on the id that was sent if the answer carries none; without either, the upload is
    // skipped.
    const std::optional<int> savedId = saved.id ? saved.id : dto.id;
    if (picked && savedId) {
        try {
            co_await users.uploadAvatarFromBytes(*savedId, *picked);
        } catch (const std::exception &e) {
            if (self) notify(QStringLiteral("Échec upload avatar: ") + noticeText(e));
        }
    }
    if (!self) co_return;
    notify(dto.id ? QStringLiteral("Membre mis à jour") : QStringLiteral("Membre créé"));
    // The caller gets the record as the server returned it, not the one read from the fields.
    finish(QVariant::fromValue(saved));
}

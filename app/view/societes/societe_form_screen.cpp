/*
 * Edits one company record, new or existing, through a form whose widgets hold the working state.
 * The constructor builds the fields, copies a given record into them with fill(), and queues
 * open(), which reads the session and then loads the plans, the logo and the members. On save,
 * store() wraps storeRecord(): record() turns the widgets back into a SocieteDto, the server
 * creates or updates it, and the logo follows as a separate upload. Coroutines test a QPointer
 * after a wait before they use the screen again.
 */
#include "view/societes/societe_form_screen.h"

#include "services/colors.h"
#include "services/errors.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "view/societes/societe_members_tab.h"
#include "widgets/accessibility.h"
#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/picture_field.h"
#include "widgets/toggle_switch.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString Name = QStringLiteral("societeForm");
// Used twice, to add the section and to find its label again in buildLimits(); both must see the
// same text.
const QString LimitsTitle = QStringLiteral("Limites (SuperAdmin)");

// A text as the record holds it: trimmed, none when nothing is left.
std::optional<QString> textOf(const QString &typed)
{
    const QString text = typed.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A limit typed as a decimal integer; anything else is no limit rather than a refusal.
std::optional<int> limitOf(const QString &typed)
{
    bool ok = false;
    // " 25 " gives 25 and "0" stays a real limit of 0, while "", "12a" and "3000000000", which
    // does not fit an int, give none.
    const int value = typed.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Counterpart of limitOf(): an absent limit becomes an empty field, which reads back as absent, so
// it is not confused with 0.
QString limitText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

// Without a record the form creates a company, with one it edits it. The base class is initialised
// before societe_, so the title is chosen before the argument is moved from.
SocieteFormScreen::SocieteFormScreen(std::optional<SocieteDto> societe, QWidget *parent)
    : FormScreen(societe ? QStringLiteral("Modifier société") : QStringLiteral("Nouvelle société"), Name,
                 parent),
      societe_(std::move(societe))
{
    // The logo, with the server's rules for it under the buttons.
    auto *logoBox = new QWidget();
    auto *logoColumn = new QVBoxLayout(logoBox);
    logoColumn->setContentsMargins(0, 4, 0, 8);
    logoColumn->setSpacing(6);
    logo_ = new PictureField(Name + QStringLiteral(".logo"), QStringLiteral("Choisir un logo"),
                             QStringLiteral("Retirer"), 72, logoBox);
    logo_->setRounded(true);
    // Only a company the server knows has a logo there to remove.
    logo_->setRemoveOffered([this] { return societe_ && societe_->id.has_value(); });
    logo_->setRemover([this] { return removeLogo(); });
    connect(logo_, &PictureField::notice, this, [this](const QString &text) { notify(text); });
    auto *formats = new QLabel(logoBox);
    formats->setObjectName(Name + QStringLiteral(".logoFormats"));
    setLiteralText(formats, QStringLiteral("Formats acceptés: PNG, JPEG, WEBP, GIF — taille max 5MB "
                                           "(redimensionné en 600x600 côté serveur)"));
    formats->setWordWrap(true);
    formats->setProperty("role", "hint");
    formats->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    logoColumn->addWidget(logo_);
    logoColumn->addWidget(formats);
    addWide(logoBox);

    nom_ = addTextField(QStringLiteral("nom"), QStringLiteral("Nom"), required(QStringLiteral("Nom requis")),
                        QStringLiteral("business"));

    backcolor_ = colorField(QStringLiteral("backcolor"));
    buttoncolor_ = colorField(QStringLiteral("buttoncolor"));
    addPair(QStringLiteral("backcolor"), QStringLiteral("Couleur de fond"), backcolor_,
            QStringLiteral("buttoncolor"), QStringLiteral("Couleur des boutons"), buttoncolor_);
    fontcolor_ = colorField(QStringLiteral("fontcolor"));
    addField(QStringLiteral("fontcolor"), QStringLiteral("Couleur de la police"), fontcolor_);

    email_ = addTextField(QStringLiteral("email"), QStringLiteral("Email"), {}, QStringLiteral("mail"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    numTva_ = addTextField(QStringLiteral("numTva"), QStringLiteral("Num TVA"));
    adresse_ = addTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), 2);
    std::tie(codePostal_, localite_) = addTextPair(QStringLiteral("codePostal"), QStringLiteral("Code postal"),
                                                   QStringLiteral("localite"), QStringLiteral("Localité"));
    codePostal_->setInputMethodHints(Qt::ImhPreferNumbers);
    pays_ = addTextField(QStringLiteral("pays"), QStringLiteral("Pays"));
    siteWeb_ = addTextField(QStringLiteral("siteWeb"), QStringLiteral("Site web"));
    siteWeb_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    raisonsociale_ = addTextField(QStringLiteral("raisonsociale"), QStringLiteral("Raison sociale"));
    std::tie(iban_, bic_) =
        addTextPair(QStringLiteral("iban"), QStringLiteral("IBAN"), QStringLiteral("bic"), QStringLiteral("BIC"));
    nombanque_ = addTextField(QStringLiteral("nombanque"), QStringLiteral("Nom banque"));

    allowCoachBilling_ = addSwitch(QStringLiteral("allowCoachBilling"),
                                   QStringLiteral("Autoriser facturation au nom du coach"));
    setFieldHint(
        allowCoachBilling_,
        QStringLiteral("Si activé, les factures pourront être émises au nom du coach en plus de la société"));

    texteinvite_ = addTextArea(QStringLiteral("texteinvite"), QStringLiteral("Texte d'invitation"), 2);
    codeJournal_ = addTextField(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"));

    // Has to precede setLimitsVisible() and fill(), which both use the widgets it creates.
    buildLimits();
    // Shown once the claims say the user is the super-administrator.
    setLimitsVisible(false);

    if (societe_) fill(*societe_);

    members_ = new SocieteMembersTab(this, societe_);
    pages(QStringLiteral("Infos"))->addTab(members_, QStringLiteral("Membres"));

    setSaveHandler([this] { return store(); });
    // Queued, so open() starts from the event loop after the constructor has ended; if the screen
    // is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        this, [this] { open(); }, Qt::QueuedConnection);
}

// Shared set-up of the three colour fields. The key completes the object name, so "backcolor"
// gives "societeForm.backcolor".
ColorField *SocieteFormScreen::colorField(const QString &key)
{
    auto *field = new ColorField(Name + u'.' + key);
    // An empty or unreadable text opens the picker on the standard blue.
    field->setReader([](const QString &text) { return parseHexColor(text); });
    field->setFallbackColor(DefaultPrimary);
    field->setDialogTitle(QStringLiteral("Choisir une couleur"));
    field->setPickerToolTip(QStringLiteral("Nuancier"));
    return field;
}

void SocieteFormScreen::buildLimits()
{
    addSection(LimitsTitle);
    // The title label is found by its role and text among the children, so that setLimitsVisible()
    // can hide it with the fields; were none to match, limitsTitle_ would not be set here.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->property("role").toString() == QStringLiteral("sectionTitle") &&
            label->text() == LimitsTitle)
            limitsTitle_ = label;
    plan_ = addChoice(QStringLiteral("plan"), QStringLiteral("Plan d’abonnement"));
    connect(plan_, &ChoiceList::valueChanged, this, &SocieteFormScreen::applyPlan);
    std::tie(maxClients_, maxExercices_) =
        addTextPair(QStringLiteral("nombremaxclient"), QStringLiteral("Nombre max de clients"),
                    QStringLiteral("nbremaxerciceutilisateur"), QStringLiteral("Nombre max d'exercices utilisateurs"));
    std::tie(maxCoachs_, maxSalles_) =
        addTextPair(QStringLiteral("nbremaxcoach"), QStringLiteral("Nombre max de coachs"),
                    QStringLiteral("nbremaxsalle"), QStringLiteral("Nombre max de salles"));
    for (QLineEdit *limit : {maxClients_, maxExercices_, maxCoachs_, maxSalles_})
        limit->setInputMethodHints(Qt::ImhDigitsOnly);
}

void SocieteFormScreen::setLimitsVisible(bool visible)
{
    // Hidden, the limits still hold the company's values: they go back unchanged.
    if (limitsTitle_)
        if (auto *form = qobject_cast<QFormLayout *>(limitsTitle_->parentWidget()->layout()))
            form->setRowVisible(limitsTitle_, visible);
    setFieldVisible(plan_, visible);
    // This call and the next name the first field of a pair made by addTextPair(); maxExercices_
    // and maxSalles_ are the second ones.
    setFieldVisible(maxClients_, visible);
    setFieldVisible(maxCoachs_, visible);
}

// Mirror of record(): absent texts show as empty fields, and textOf() turns those back into absent
// ones on save. A field added to the form needs a line in both methods, or its value is lost on
// one of the two ways.
void SocieteFormScreen::fill(const SocieteDto &s)
{
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    nom_->setText(s.nom);
    backcolor_->setText(text(s.backcolor));
    buttoncolor_->setText(text(s.buttoncolor));
    fontcolor_->setText(text(s.fontcolor));
    email_->setText(text(s.email));
    numTva_->setText(text(s.numTva));
    adresse_->setPlainText(text(s.adresse));
    codePostal_->setText(text(s.codePostal));
    localite_->setText(text(s.localite));
    pays_->setText(text(s.pays));
    siteWeb_->setText(text(s.siteWeb));
    raisonsociale_->setText(text(s.raisonsociale));
    iban_->setText(text(s.iban));
    bic_->setText(text(s.bic));
    nombanque_->setText(text(s.nombanque));
    // The switch has two states, so an absent flag shows as off and is saved as false.
    allowCoachBilling_->setChecked(s.allowCoachBilling.value_or(false));
    texteinvite_->setPlainText(text(s.texteinvite));
    codeJournal_->setText(text(s.codeJournal));
    maxClients_->setText(limitText(s.nombremaxclient));
    maxExercices_->setText(limitText(s.nbremaxerciceutilisateur));
    maxCoachs_->setText(limitText(s.nbremaxcoach));
    maxSalles_->setText(limitText(s.nbremaxsalle));
}

// The value of the choice is an index into plans_. The plan is no part of record(); picking one
// just overwrites limits. For a plan with 50 clients and no coach limit, maxClients_ becomes "50"
// and maxCoachs_ keeps its text.
void SocieteFormScreen::applyPlan(const QVariant &choice)
{
    if (!choice.isValid()) return;
    const int index = choice.toInt();
    if (index < 0 || size_t(index) >= plans_.size()) return;
    // A limit the plan does not set keeps what the form holds.
    const SubscriptionPlanDto &plan = plans_[size_t(index)];
    if (plan.maxClients) maxClients_->setText(QString::number(*plan.maxClients));
    if (plan.maxExerciseUsers) maxExercices_->setText(QString::number(*plan.maxExerciseUsers));
    if (plan.maxCoachs) maxCoachs_->setText(QString::number(*plan.maxCoachs));
    if (plan.maxSalles) maxSalles_->setText(QString::number(*plan.maxSalles));
}

SocieteDto SocieteFormScreen::record() const
{
    SocieteDto s;
    // The id is carried over from the record the screen was opened with; storeRecord() updates
    // when it is there and creates when it is not.
    if (societe_) s.id = societe_->id;
    s.nom = nom_->text().trimmed();
    s.email = textOf(email_->text());
    s.numTva = textOf(numTva_->text());
    s.adresse = textOf(adresse_->toPlainText());
    s.localite = textOf(localite_->text());
    s.codePostal = textOf(codePostal_->text());
    s.pays = textOf(pays_->text());
    s.siteWeb = textOf(siteWeb_->text());
    s.raisonsociale = textOf(raisonsociale_->text());
    s.nombremaxclient = limitOf(maxClients_->text());
    s.nbremaxerciceutilisateur = limitOf(maxExercices_->text());
    s.nbremaxcoach = limitOf(maxCoachs_->text());
    s.nbremaxsalle = limitOf(maxSalles_->text());
    s.nombanque = textOf(nombanque_->text());
    s.iban = textOf(iban_->text());
    s.bic = textOf(bic_->text());
    s.texteinvite = textOf(texteinvite_->toPlainText());
    s.allowCoachBilling = allowCoachBilling_->isChecked();
    s.codeJournal = textOf(codeJournal_->text());
    s.backcolor = textOf(backcolor_->text());
    s.buttoncolor = textOf(buttoncolor_->text());
    s.fontcolor = textOf(fontcolor_->text());
    return s;
}

QCoro::Task<> SocieteFormScreen::open()
{
    QPointer self(this);
    const Session session = co_await Session::readOrNone();
    if (!self) co_return;
    // Has to be set before the loads start: loadPlans() tests session_ for the role, and
    // storeRecord() later reads it to decide on the link.
    session_ = session;
    members_->setSession(session_);
    setLimitsVisible(session_.is(Role::SuperAdmin));
    // The loads run side by side; each leaves its part empty when it fails.
    QCoro::Task<> plans = loadPlans();
    QCoro::Task<> logo = loadLogo();
    QCoro::Task<> members = members_->load();
    // QCoro starts a coroutine at the call, so all three are already under way and these lines
    // only wait for the rest. No member is used after this point, which is why self is not tested
    // between them.
    co_await plans;
    co_await logo;
    co_await members;
}

QCoro::Task<> SocieteFormScreen::loadPlans()
{
    // Only the super-administrator sees the plans.
    if (!session_.is(Role::SuperAdmin)) co_return;
    QPointer self(this);
    std::vector<SubscriptionPlanDto> plans;
    // The service lives in the coroutine's frame, not in the screen, so it outlasts the wait even
    // when the screen is closed.
    SubscriptionPlansService service;
    try {
        plans = co_await service.list();
    } catch (const std::exception &) {
        // The choice stays empty; the limits can still be typed.
    }
    if (!self) co_return;
    plans_ = std::move(plans);
    QList<Choice> choices;
    // The value of a choice is the plan's position, the index applyPlan() expects: with two plans
    // the values are 0 and 1. plans_ must not be reordered without rebuilding the choices.
    for (size_t i = 0; i < plans_.size(); ++i)
        choices.append(Choice{int(i), plans_[i].nom});
    plan_->setChoices(choices);
    // No plan is preselected, and applyPlan() ignores the invalid value, so loading the list
    // leaves the limits as they were.
    plan_->setValue(QVariant());
}

QCoro::Task<> SocieteFormScreen::loadLogo()
{
    if (!societe_ || !societe_->id) co_return;
    QPointer self(this);
    SocietesService service;
    std::optional<QByteArray> bytes = co_await service.getLogo(*societe_->id);
    // A picture picked meanwhile wins over the one the server had.
    if (!self || !bytes || logo_->picked()) co_return;
    logo_->setLoaded(std::move(bytes));
}

QCoro::Task<bool> SocieteFormScreen::removeLogo()
{
    if (!societe_ || !societe_->id) co_return false;
    QPointer self(this);
    SocietesService service;
    const bool removed = co_await service.removeLogo(*societe_->id);
    // With the screen gone the outcome is still returned, but there is nothing left to show a
    // notice on.
    if (!self) co_return removed;
    notify(removed ? QStringLiteral("Logo retiré") : QStringLiteral("Échec suppression du logo"));
    co_return removed;
}

QCoro::Task<> SocieteFormScreen::store()
{
    QPointer self(this);
    logo_->setBusy(true);
    // The exception is kept until the logo field is released again, then thrown on. Rethrowing
    // straight from the catch would skip that and leave the field busy.
    std::exception_ptr failure;
    try {
        co_await storeRecord();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) logo_->setBusy(false);
    // The frame shows the failure and keeps the form as typed.
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SocieteFormScreen::storeRecord()
{
    QPointer self(this);
    // Read once, before the first wait, so what is typed during the save does not enter this
    // record.
    const SocieteDto dto = record();
    SocietesService societes;
    SocieteDto saved;
    if (dto.id) {
        const int id = *dto.id;
        saved = co_await societes.update(id, dto);
        if (!self) co_return;
        notify(QStringLiteral("Société mise à jour"));
        co_await sendLogo(id);
    } else {
        saved = co_await societes.create(dto);
        if (!self) co_return;
        // An administrator creating a company runs it: he is linked to it.
        if (session_.is(Role::Admin) && saved.id) {
            UsersService users;
            try {
                co_await users.linkSociete(*saved.id, session_.userId());
            } catch (const std::exception &) {
                // The company exists; the link can be made from its members.
            }
            if (!self) co_return;
        }
        // The upload needs the id the server has just given; without one it is skipped.
        if (saved.id) co_await sendLogo(*saved.id);
    }
    if (!self) co_return;
    // The window's companies and theme follow the change; nobody waits for them.
    ThemeController::instance().load();
    if (!dto.id) notify(QStringLiteral("Société créée"));
    // The server's version of the record is passed on, not the one that was typed.
    finish(QVariant::fromValue(saved));
}

// A failed upload is reported and swallowed, since the record is already stored by then;
// storeRecord() goes on to finish().
QCoro::Task<> SocieteFormScreen::sendLogo(int id)
{
    // The logo shown is sent on every save, the one loaded from the server included.
    const std::optional<QByteArray> bytes = logo_->bytes();
    // An empty picture sends nothing. It does not delete the server's logo either; that goes
    // through removeLogo().
    if (!bytes) co_return;
    QPointer self(this);
    SocietesService service;
    try {
        co_await service.uploadLogo(id, *bytes);
    } catch (const std::exception &e) {
        if (self) notify(QStringLiteral("Échec upload logo: ") + noticeText(e));
    }
}

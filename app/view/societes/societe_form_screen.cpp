/*
 * Builds the company form, fills it from the record being edited and stores it. The constructor
 * creates and binds the fields, then fills them; opened() reads the session afterwards and starts
 * the loading of plans, logo and members. That session also decides whether the limits are seen
 * and whether a new company is linked to its creator. On saving, store() hands saveRecord() a
 * create step, an update step and a closing step that sends the logo and has the theme reloaded.
 */
#include "view/societes/societe_form_screen.h"

#include "services/colors.h"
#include "services/errors.h"
#include "services/theme_controller.h"
#include "services/users_service.h"
#include "view/societes/societe_members_tab.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/picture_field.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Passed to the base as the form's name and used as prefix of the object names made here, such as
// "societeForm.logo".
const QString Name = QStringLiteral("societeForm");
} // namespace

// An optional that was moved from still says it holds a value, so the title is right whichever
// argument is evaluated first. After this the record is read through edited(), no longer through
// the parameter.
SocieteFormScreen::SocieteFormScreen(std::optional<SocieteDto> societe, QWidget *parent)
    : RecordForm(societe ? QStringLiteral("Modifier société") : QStringLiteral("Nouvelle société"), Name,
                 std::move(societe), parent)
{
    // What the form does not show is not sent back.
    dropUnboundMembers();
    buildLogo();
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &SocieteDto::nom,
             required(QStringLiteral("Nom requis")), QStringLiteral("business"));

    // colorField() only makes the widget: addPair() or addField() places it, and bind() ties it to
    // its member of the record.
    ColorField *backcolor = colorField(QStringLiteral("backcolor"));
    ColorField *buttoncolor = colorField(QStringLiteral("buttoncolor"));
    addPair(QStringLiteral("backcolor"), QStringLiteral("Couleur de fond"), backcolor,
            QStringLiteral("buttoncolor"), QStringLiteral("Couleur des boutons"), buttoncolor);
    ColorField *fontcolor = colorField(QStringLiteral("fontcolor"));
    addField(QStringLiteral("fontcolor"), QStringLiteral("Couleur de la police"), fontcolor);
    bind(backcolor, &SocieteDto::backcolor);
    bind(buttoncolor, &SocieteDto::buttoncolor);
    bind(fontcolor, &SocieteDto::fontcolor);

    bindText(QStringLiteral("email"), QStringLiteral("Email"), &SocieteDto::email, {}, QStringLiteral("mail"))
        ->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    bindText(QStringLiteral("numTva"), QStringLiteral("Num TVA"), &SocieteDto::numTva);
    bindTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), &SocieteDto::adresse);
    // The first of the pair is the postal code. Its hint prefers digits without excluding letters,
    // which some countries' codes contain.
    bindPair(QStringLiteral("codePostal"), QStringLiteral("Code postal"), &SocieteDto::codePostal,
             QStringLiteral("localite"), QStringLiteral("Localité"), &SocieteDto::localite)
        .first->setInputMethodHints(Qt::ImhPreferNumbers);
    bindText(QStringLiteral("pays"), QStringLiteral("Pays"), &SocieteDto::pays);
    bindText(QStringLiteral("siteWeb"), QStringLiteral("Site web"), &SocieteDto::siteWeb)
        ->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    bindText(QStringLiteral("raisonsociale"), QStringLiteral("Raison sociale"), &SocieteDto::raisonsociale);
    bindPair(QStringLiteral("iban"), QStringLiteral("IBAN"), &SocieteDto::iban, QStringLiteral("bic"),
             QStringLiteral("BIC"), &SocieteDto::bic);
    bindText(QStringLiteral("nombanque"), QStringLiteral("Nom banque"), &SocieteDto::nombanque);
    setFieldHint(
        bindSwitch(QStringLiteral("allowCoachBilling"),
                   QStringLiteral("Autoriser facturation au nom du coach"), &SocieteDto::allowCoachBilling),
        QStringLiteral("Si activé, les factures pourront être émises au nom du coach en plus de la société"));
    bindTextArea(QStringLiteral("texteinvite"), QStringLiteral("Texte d'invitation"),
                 &SocieteDto::texteinvite);
    bindText(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"),
             &SocieteDto::codeJournal);

    // The limits are built for everybody, before the role is known, so that opened() only has to
    // show or hide them.
    buildLimits();
    // Shown once the claims say the user is the super-administrator.
    setLimitsVisible(false);

    // Comes after the bindings, so that each bound field exists when the record is written into
    // the form. A new company has nothing to fill in.
    if (edited()) fill(*edited());

    members_ = new SocieteMembersTab(this, edited());
    pages(QStringLiteral("Infos"))->addTab(members_, QStringLiteral("Membres"));

    connect(this, &FormScreen::savingChanged, logo_, &PictureField::setBusy);
    setSaveHandler([this] { return store(); });
}

// The logo is not bound to a member of the record: loadLogo() fetches it, removeLogo() deletes it
// and sendLogoAndTheme() uploads it, each with a request of its own.
void SocieteFormScreen::buildLogo()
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
    logo_->setRemoveOffered([this] { return societeId().has_value(); });
    // A new company has no id yet and gets no remover.
    if (const std::optional<int> id = societeId())
        logo_->setRemover([this, id] { return held(removeLogo(*id)); });
    connect(logo_, &PictureField::notice, this, &Screen::notify);
    auto *formats = new QLabel(logoBox);
    formats->setObjectName(Name + QStringLiteral(".logoFormats"));
    setLiteralText(formats, QStringLiteral("Formats acceptés: PNG, JPEG, WEBP, GIF — taille max 5MB "
                                           "(redimensionné en 600x600 côté serveur)"));
    formats->setWordWrap(true);
    setStyleRole(formats, StyleRole::Hint);
    logoColumn->addWidget(logo_);
    logoColumn->addWidget(formats);
    addWide(logoBox);
}

ColorField *SocieteFormScreen::colorField(const QString &key)
{
    auto *field = new ColorField(fieldName(key));
    // An empty or unreadable text opens the picker on the standard blue.
    field->setReader([](const QString &text) { return parseHexColor(text); });
    field->setFallbackColor(DefaultPrimary);
    field->setDialogTitle(QStringLiteral("Choisir une couleur"));
    field->setPickerToolTip(QStringLiteral("Nuancier"));
    return field;
}

void SocieteFormScreen::buildLimits()
{
    limitsTitle_ = addSection(QStringLiteral("Limites (SuperAdmin)"));
    // The plan itself is not bound to the record; picking one only writes limits into the four
    // fields through applyPlan().
    plan_ = addChoice(QStringLiteral("plan"), QStringLiteral("Plan d’abonnement"));
    connect(plan_, &ChoiceList::valueChanged, this, &SocieteFormScreen::applyPlan);
    // A limit that does not read as a whole number is no limit rather than a refusal.
    std::tie(maxClients_, maxExercices_) = bindPair(
        QStringLiteral("nombremaxclient"), QStringLiteral("Nombre max de clients"),
        &SocieteDto::nombremaxclient, QStringLiteral("nbremaxerciceutilisateur"),
        QStringLiteral("Nombre max d'exercices utilisateurs"), &SocieteDto::nbremaxerciceutilisateur);
    std::tie(maxCoachs_, maxSalles_) = bindPair(
        QStringLiteral("nbremaxcoach"), QStringLiteral("Nombre max de coachs"), &SocieteDto::nbremaxcoach,
        QStringLiteral("nbremaxsalle"), QStringLiteral("Nombre max de salles"), &SocieteDto::nbremaxsalle);
    for (QLineEdit *limit : {maxClients_, maxExercices_, maxCoachs_, maxSalles_})
        limit->setInputMethodHints(Qt::ImhDigitsOnly);
}

// The casts give the list one element type, which the loop needs to deduce it. Each pair of limits
// is named by its first field only: maxExercices_ and maxSalles_ were made in the same bindPair()
// calls as maxClients_ and maxCoachs_.
void SocieteFormScreen::setLimitsVisible(bool visible)
{
    // Hidden, the limits still hold the company's values: they go back unchanged.
    for (QWidget *part : {static_cast<QWidget *>(limitsTitle_), static_cast<QWidget *>(plan_),
                          static_cast<QWidget *>(maxClients_), static_cast<QWidget *>(maxCoachs_)})
        setFieldVisible(part, visible);
}

// The value of a choice is a position in plans_, as loadPlans() numbers them. With three plans, 0
// to 2 are accepted and 3 is ignored.
void SocieteFormScreen::applyPlan(const QVariant &choice)
{
    // Clearing the choice, as loadPlans() does at its end, must leave the limits alone.
    if (!choice.isValid()) return;
    const int index = choice.toInt();
    if (index < 0 || size_t(index) >= plans_.size()) return;
    // A limit the plan does not set keeps what the form holds.
    const SubscriptionPlanDto &plan = plans_[size_t(index)];
    // A plan with 50 clients and no number of rooms writes "50" into maxClients_ and leaves
    // maxSalles_ as it was.
    if (plan.maxClients) maxClients_->setText(QString::number(*plan.maxClients));
    if (plan.maxExerciseUsers) maxExercices_->setText(QString::number(*plan.maxExerciseUsers));
    if (plan.maxCoachs) maxCoachs_->setText(QString::number(*plan.maxCoachs));
    if (plan.maxSalles) maxSalles_->setText(QString::number(*plan.maxSalles));
}

QCoro::Task<> SocieteFormScreen::opened()
{
    // The session comes first: the members tab, the visibility of the limits and loadPlans() below
    // depend on it.
    session_ = co_await Session::readOrNone();
    members_->setSession(session_);
    setLimitsVisible(session_.is(Role::SuperAdmin));
    // Side by side; each leaves its part empty when it fails.
    run(loadPlans());
    if (const std::optional<int> id = societeId()) run(loadLogo(*id));
    run(members_->load());
}

QCoro::Task<> SocieteFormScreen::loadPlans()
{
    // Only the super-administrator sees the plans.
    if (!session_.is(Role::SuperAdmin)) co_return;
    try {
        plans_ = co_await SubscriptionPlansService().list();
    } catch (const std::exception &) {
        // The choice stays empty; the limits can still be typed.
        plans_.clear();
    }
    QList<Choice> choices;
    // Numbers the plans by position, so plans_ must stay as it is for as long as these choices are
    // offered.
    for (size_t i = 0; i < plans_.size(); ++i)
        choices.append(Choice{int(i), plans_[i].nom});
    plan_->setChoices(choices);
    // No plan is preselected, and applyPlan() ignores the invalid value, so the company's own
    // limits survive the loading.
    plan_->setValue(QVariant());
}

QCoro::Task<> SocieteFormScreen::loadLogo(int id)
{
    std::optional<QByteArray> bytes = co_await SocietesService().getLogo(id);
    // A picture picked meanwhile wins over the one the server had.
    if (bytes && !logo_->picked()) logo_->setLoaded(std::move(bytes));
}

QCoro::Task<bool> SocieteFormScreen::removeLogo(int id)
{
    const bool removed = co_await SocietesService().removeLogo(id);
    // The answer is told to the user and also returned, for the remover set in buildLogo().
    notify(removed ? QStringLiteral("Logo retiré") : QStringLiteral("Échec suppression du logo"));
    co_return removed;
}

QCoro::Task<> SocieteFormScreen::store()
{
    // A copy for the create step, which then does not depend on session_ while it waits. The
    // capture lives in the lambda and not in the coroutine's frame, so the lambda has to outlive
    // the task it returns; the record is taken by value and lives in the frame.
    const Session session = session_;
    return saveRecord(
        [session](SocieteDto s) -> QCoro::Task<SocieteDto> {
            const SocieteDto created = co_await SocietesService().create(s);
            // An administrator creating a company runs it: he is linked to it.
            if (session.is(Role::Admin) && created.id) {
                // An exception leaving this step would make the creation look failed although the
                // company is already stored.
                try {
                    co_await UsersService().linkSociete(*created.id, session.userId());
                } catch (const std::exception &) {
                    // The company exists; the link can be made from its members.
                }
            }
            co_return created;
        },
        [](SocieteDto s) -> QCoro::Task<SocieteDto> {
            // The id is read without a test: this step counts on an edited record having one.
            co_return co_await SocietesService().update(*s.id, s);
        },
        {QStringLiteral("Société créée"), QStringLiteral("Société mise à jour")},
        [this](SocieteDto saved) { return sendLogoAndTheme(saved); });
}

QCoro::Task<> SocieteFormScreen::sendLogoAndTheme(SocieteDto saved)
{
    // The logo shown is sent on every save, the one loaded from the server included.
    const std::optional<QByteArray> bytes = logo_->bytes();
    // Runs on the saved record because a new company has its id only from the server's answer.
    // Without a picture nothing is sent; removing a logo is the business of removeLogo().
    if (saved.id && bytes) {
        try {
            co_await SocietesService().uploadLogo(*saved.id, *bytes);
        } catch (const std::exception &e) {
            // The company is stored by now, so a failed upload is only reported, and the theme is
            // still reloaded below.
            notify(QStringLiteral("Échec upload logo: ") + noticeText(e));
        }
    }
    // The window's companies and theme follow the change; nobody waits for them.
    ThemeController::instance().load();
}

/*
 * Edits or creates a coach account. The constructor ties UserDto members to form fields and adds
 * three parts of its own: calendar colours with a live preview, a picture and the linked
 * companies. opened() loads the picture and the companies side by side. On save, store() writes
 * the record first, because linkAndSendPicture() needs the saved id to link the companies and
 * upload the picture. selected_ holds the ticked company ids, and selectionKnown_ says whether
 * they are reliable enough to be saved.
 */
#include "view/people/coach_form_screen.h"

#include "services/colors.h"
#include "services/errors.h"
#include "services/session.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/color_preview.h"
#include "widgets/picture_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

std::optional<QColor> CoachFormScreen::readCalendarColor(const QString &text)
{
    return parseLooseHexColor(text);
}

// Testing `coach` next to std::move(coach) works in either order of evaluation: a moved-from
// optional still reports that it holds a value.
CoachFormScreen::CoachFormScreen(std::optional<UserDto> coach, QWidget *parent)
    : RecordForm(coach ? QStringLiteral("Modifier coach") : QStringLiteral("Nouveau coach"),
                 QStringLiteral("coachForm"), std::move(coach), parent)
{
    // What the form does not show (a member's plan count) is not the coach form's to send.
    dropUnboundMembers();
    // Nothing to show, so the read half is empty; the write half sets the coach role on the record
    // whatever it held before.
    bind([](const UserDto &) {}, [](UserDto &u) { u.typeuser = roleText(Role::Coach); });
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &UserDto::nom, required(QStringLiteral("Requis")),
             QStringLiteral("person"));
    bindText(QStringLiteral("prenom"), QStringLiteral("Prénom"), &UserDto::prenom);
    bindText(QStringLiteral("email"), QStringLiteral("Email"), &UserDto::email,
             required(QStringLiteral("Requis")), QStringLiteral("mail"));
    // Trimmed like any text: a coach's first password is typed by staff.
    if (!edited())
        bind(addPasswordField(QStringLiteral("motDePasse"), QStringLiteral("Mot de passe (optionnel)")),
             &UserDto::motDePasse);
    bindPair(QStringLiteral("gsm"), QStringLiteral("GSM"), &UserDto::gsm, QStringLiteral("telephone"),
             QStringLiteral("Téléphone"), &UserDto::telephone);
    bindText(QStringLiteral("numeroTva"), QStringLiteral("Numéro TVA"), &UserDto::numeroTva);
    bindTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), &UserDto::adresse);
    bindPair(QStringLiteral("codePostal"), QStringLiteral("Code postal"), &UserDto::codePostal,
             QStringLiteral("localite"), QStringLiteral("Localité"), &UserDto::localite);
    bindText(QStringLiteral("pays"), QStringLiteral("Pays"), &UserDto::pays);
    bindPair(QStringLiteral("iban"), QStringLiteral("IBAN"), &UserDto::iban, QStringLiteral("bic"),
             QStringLiteral("BIC"), &UserDto::bic);
    bindText(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"),
             &UserDto::codeJournal);
    bindPair(QStringLiteral("banqueNom"), QStringLiteral("Nom de la banque"), &UserDto::banqueNom,
             QStringLiteral("raisonSociale"), QStringLiteral("Raison sociale"), &UserDto::raisonSociale);
    bindPair(QStringLiteral("color"), QStringLiteral("Couleur (thème)"), &UserDto::color,
             QStringLiteral("colorFont"), QStringLiteral("Couleur texte (thème)"), &UserDto::colorFont);

    // Built by hand rather than with bindPair(), because these fields need a reader, a fallback
    // and a picker; they are then placed as a pair and bound one by one. They are distinct from
    // the theme colours above.
    backcolor_ = calendarColorField(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"),
                                    QStringLiteral("Couleur de fond (coach)"), DefaultPrimary);
    fontcolor_ = calendarColorField(QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"),
                                    QStringLiteral("Couleur texte (coach)"), Qt::white);
    addPair(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"), backcolor_,
            QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"), fontcolor_);
    bind(backcolor_, &UserDto::backcolor);
    bind(fontcolor_, &UserDto::fontcolor);
    // The coach's courses as the calendars will draw them.
    preview_ = new ColorPreview(QStringLiteral("Aperçu texte"), fieldName(QStringLiteral("preview")));
    addWide(preview_);
    connect(backcolor_, &ColorField::textChanged, this, &CoachFormScreen::refreshPreview);
    connect(fontcolor_, &ColorField::textChanged, this, &CoachFormScreen::refreshPreview);

    bindSwitch(QStringLiteral("emailPromoOk"), QStringLiteral("OK pour emails promotionnels"),
               &UserDto::emailPromoOk);
    bindSwitch(QStringLiteral("insleep"), QStringLiteral("Compte en sommeil"), &UserDto::insleep);

    avatar_ = new PictureField(fieldName(QStringLiteral("avatar")), QStringLiteral("Choisir logo/photo"),
                               QStringLiteral("Supprimer"));
    addWide(avatar_);
    connect(avatar_, &PictureField::notice, this, &Screen::notify);
    connect(this, &FormScreen::savingChanged, avatar_, &PictureField::setBusy);
    // A coach not saved yet has nothing on the server: the picture simply goes.
    if (const std::optional<int> id = coachId())
        avatar_->setRemover([this, id] { return held(removeAvatar(*id)); });

    societesBox_ = new QWidget();
    societesBox_->setObjectName(fieldName(QStringLiteral("societes")));
    societesList_ = new QVBoxLayout(societesBox_);
    societesList_->setContentsMargins(0, 0, 0, 0);
    societesList_->setSpacing(4);
    auto *heading = new QLabel();
    setLiteralText(heading, QStringLiteral("Sociétés du coach"));
    setStyleRole(heading, StyleRole::SectionTitle);
    societesList_->addWidget(heading);
    societesBox_->hide();
    addWide(societesBox_);

    // Comes after the bindings, since filling goes through them.
    if (edited()) fill(*edited());
    // Called outright because a new coach changes no colour field, so no signal would give the
    // preview its first colours.
    refreshPreview();
    setSaveHandler([this] { return store(); });
}

ColorField *CoachFormScreen::calendarColorField(const QString &key, const QString &label,
                                                const QString &dialogTitle, const QColor &fallback)
{
    auto *field = new ColorField(fieldName(key));
    field->setReader([](const QString &text) { return readCalendarColor(text); });
    field->setFallbackColor(fallback);
    field->setDialogTitle(dialogTitle);
    field->setPickerToolTip(QStringLiteral("Sélecteur"));
    field->setPickerTintedByColor(true);
    field->setPlaceholderText(label);
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, &FormScreen::save);
    return field;
}

void CoachFormScreen::refreshPreview()
{
    preview_->setColors(backcolor_->color(), fontcolor_->color());
}

void CoachFormScreen::showSocietes(const std::vector<SocieteDto> &societes)
{
    // Clears the boxes of an earlier call; the heading is a QLabel and stays. findChildren()
    // returns a list of its own, so deleting while looping does not disturb the loop.
    for (QCheckBox *old : societesBox_->findChildren<QCheckBox *>())
        delete old;
    for (const SocieteDto &s : societes) {
        auto *box = new QCheckBox(societesBox_);
        setLiteralText(box, s.nom);
        if (s.id) {
            const int id = *s.id;
            box->setObjectName(fieldName(QStringLiteral("societe.%1").arg(id)));
            box->setChecked(std::find(selected_.begin(), selected_.end(), id) != selected_.end());
            // Connected after setChecked(), so the initial ticks do not come back through this
            // slot. With selected_ {3, 8}, ticking 5 gives {3, 8, 5} and unticking 3 then gives
            // {8, 5}; the lookup keeps an id from being added twice.
            connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
                const auto at = std::find(selected_.begin(), selected_.end(), id);
                if (ticked && at == selected_.end())
                    selected_.push_back(id);
                else if (!ticked && at != selected_.end())
                    selected_.erase(at);
            });
        } else {
            // Without an id it cannot be linked.
            box->setEnabled(false);
        }
        societesList_->addWidget(box);
    }
    societesBox_->setVisible(!societes.empty());
}

QCoro::Task<> CoachFormScreen::opened()
{
    // A task of its own: the companies do not wait for the picture. A new coach has none to load.
    if (const std::optional<int> id = coachId()) run(loadAvatar(*id));
    co_await loadSocietes();
}

QCoro::Task<> CoachFormScreen::loadAvatar(int coachId)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await UsersService().getAvatarBytes(coachId);
    } catch (const std::exception &) {
        // No picture then: the placeholder stays.
        co_return;
    }
    // A picture picked meanwhile wins over the stored one.
    if (!avatar_->picked()) avatar_->setLoaded(std::move(bytes));
}

QCoro::Task<> CoachFormScreen::loadSocietes()
{
    std::vector<SocieteDto> offered;
    // C++ forbids co_await inside a catch block, so the handler only notes the failure and the
    // second request is made below.
    bool allFailed = false;
    try {
        offered = co_await SocietesService().list();
    } catch (const std::exception &) {
        // Not allowed to see every company: offer the user's own.
        allFailed = true;
    }
    try {
        if (allFailed) offered = co_await SocietesService().mineList();
        if (const std::optional<int> id = coachId()) {
            // Fetched before selected_ is cleared, so a failure leaves it untouched. Linked
            // companies that are not among those offered get no box but keep their id in
            // selected_, so saving does not unlink them.
            const std::vector<SocieteDto> current = co_await UsersService().getSocietesForUser(*id);
            selected_.clear();
            for (const SocieteDto &s : current)
                if (s.id) selected_.push_back(*s.id);
        }
    } catch (const std::exception &e) {
        // An existing coach may have links that were not read, and syncing a wrong selection would
        // remove them; linkAndSendPicture() skips the sync in that case. A new coach has no links
        // to lose.
        if (coachId()) selectionKnown_ = false;
        notify(QStringLiteral("Erreur chargement sociétés: ") + noticeText(e));
    }
    // Ticks that cannot be saved are not offered.
    if (!selectionKnown_) offered.clear();
    showSocietes(offered);
}

// Turns a failure into a notice and false, so the picture field's remover gets an answer rather
// than an exception.
QCoro::Task<bool> CoachFormScreen::removeAvatar(int coachId)
{
    try {
        co_await UsersService().deleteAvatar(coachId);
        co_return true;
    } catch (const std::exception &e) {
        notify(QStringLiteral("Échec suppression avatar: ") + noticeText(e));
    }
    co_return false;
}

QCoro::Task<> CoachFormScreen::store()
{
    // Takes the two ways to save, create for a new coach and update for one with an id, and a
    // follow-up that receives the saved record; a new coach has an id only by then.
    QCoro::Task<> saving = saveRecord(
        [](UserDto u) -> QCoro::Task<UserDto> { co_return co_await UsersService().create(u); },
        [](UserDto u) -> QCoro::Task<UserDto> { co_return co_await UsersService().update(*u.id, u); }, {},
        [this](UserDto saved) { return linkAndSendPicture(saved); });
    try {
        co_await std::move(saving);
    } catch (const std::exception &e) {
        notify(failureNotice(e));
    }
}

QCoro::Task<> CoachFormScreen::linkAndSendPicture(UserDto saved)
{
    if (!saved.id) co_return;
    if (selectionKnown_) co_await syncSocietes(*saved.id, selected_);
    // Only a newly picked picture is sent; one that loadAvatar() put in the field is already on
    // the server.
    if (!avatar_->picked() || !avatar_->bytes()) co_return;
    try {
        co_await UsersService().uploadAvatarFromBytes(*saved.id, *avatar_->bytes());
    } catch (const std::exception &e) {
        // The coach is saved; only his picture did not make it.
        notify(QStringLiteral("Échec upload avatar: ") + noticeText(e));
    }
}

// Sends only the differences: with current links {2, 5} and wanted {5, 9}, it adds 9, then removes
// 2, and leaves 5 alone. An empty `wanted` removes them all. `wanted` is a copy, because a tick
// changing selected_ during a co_await would upset the loops.
QCoro::Task<> CoachFormScreen::syncSocietes(int userId, std::vector<int> wanted)
{
    UsersService users;
    const std::vector<SocieteDto> current = co_await users.getSocietesForUser(userId);
    std::set<int> currentIds;
    for (const SocieteDto &s : current)
        if (s.id) currentIds.insert(*s.id);
    // Additions come first: a coach moved from one company to another is not left without any in
    // between, and a failed addition raises before anything is removed.
    for (const int id : wanted)
        if (!currentIds.count(id)) co_await users.addSociete(userId, id);
    for (const int id : currentIds)
        if (std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            co_await users.removeSociete(userId, id);
}

/*
 * Builds the form that creates or edits a coach, fills it from a UserDto and writes it back
 * through the users service. Plain one-line optional fields sit in texts_ beside the UserDto
 * member they stand for, so fill() and record() walk the same list in opposite directions. Once
 * the form is built, open() fetches the picture and the companies; store() later saves the record,
 * the company links and the picture, in that order. savedId_ joins these steps: it decides between
 * create and update and is set as soon as the server has given an id.
 */
#include "view/people/coach_form_screen.h"

#include "services/colors.h"
#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/color_field.h"
#include "widgets/picture_field.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace {

const QString Name = QStringLiteral("coachForm");

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

std::optional<QColor> CoachFormScreen::readCalendarColor(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    digits = digits.trimmed();
    // A lone "#" is no colour either, not a see-through blue.
    if (digits.isEmpty()) return std::nullopt;
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) return std::nullopt;
    bool ok = false;
    // The "FF" lands in the alpha byte only when six digits follow: "1E88E5" gives FF1E88E5,
    // opaque. With eight, "80FF0000" gives FF80FF0000 and the mask below cuts the leading FF off,
    // leaving alpha 80. With three, "F00" gives FFF00, which is alpha 00, red 0F, green FF, blue
    // 00.
    const qulonglong value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    // Sixteen hexadecimal digits fill the 64 bits and the prefix takes two, so fifteen digits or
    // more overflow and read as no colour.
    if (!ok) return std::nullopt;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
}

// The base picks the title while coach still holds its value; coach_ then takes it over, and
// savedId_ reads coach_, which the class declares first. A coach handed in without an id gets the
// editing title and filled fields, yet saving creates a record.
CoachFormScreen::CoachFormScreen(std::optional<UserDto> coach, QWidget *parent)
    : FormScreen(coach ? QStringLiteral("Modifier coach") : QStringLiteral("Nouveau coach"), Name, parent),
      coach_(std::move(coach)), savedId_(coach_ ? coach_->id : std::nullopt)
{
    nom_ = addTextField(QStringLiteral("nom"), QStringLiteral("Nom"), required(QStringLiteral("Requis")),
                        QStringLiteral("person"));
    addText(QStringLiteral("prenom"), QStringLiteral("Prénom"), &UserDto::prenom);
    email_ = addTextField(QStringLiteral("email"), QStringLiteral("Email"), required(QStringLiteral("Requis")),
                          QStringLiteral("mail"));
    // Left null for an existing coach; record() tests the pointer before it reads a password.
    if (!coach_) password_ = addPasswordField(QStringLiteral("motDePasse"), QStringLiteral("Mot de passe (optionnel)"));
    addFieldPair(QStringLiteral("gsm"), QStringLiteral("GSM"), &UserDto::gsm, QStringLiteral("telephone"),
                QStringLiteral("Téléphone"), &UserDto::telephone);
    addText(QStringLiteral("numeroTva"), QStringLiteral("Numéro TVA"), &UserDto::numeroTva);
    adresse_ = addTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), 2);
    addFieldPair(QStringLiteral("codePostal"), QStringLiteral("Code postal"), &UserDto::codePostal,
                QStringLiteral("localite"), QStringLiteral("Localité"), &UserDto::localite);
    addText(QStringLiteral("pays"), QStringLiteral("Pays"), &UserDto::pays);
    addFieldPair(QStringLiteral("iban"), QStringLiteral("IBAN"), &UserDto::iban, QStringLiteral("bic"),
                QStringLiteral("BIC"), &UserDto::bic);
    addText(QStringLiteral("codeJournal"), QStringLiteral("Code journal (facturation)"), &UserDto::codeJournal);
    addFieldPair(QStringLiteral("banqueNom"), QStringLiteral("Nom de la banque"), &UserDto::banqueNom,
                QStringLiteral("raisonSociale"), QStringLiteral("Raison sociale"), &UserDto::raisonSociale);
    addFieldPair(QStringLiteral("color"), QStringLiteral("Couleur (thème)"), &UserDto::color,
                QStringLiteral("colorFont"), QStringLiteral("Couleur texte (thème)"), &UserDto::colorFont);

    backcolor_ = calendarColorField(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"),
                                    QStringLiteral("Couleur de fond (coach)"), DefaultPrimary);
    fontcolor_ = calendarColorField(QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"),
                                    QStringLiteral("Couleur texte (coach)"), Qt::white);
    addPair(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"), backcolor_,
            QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"), fontcolor_);

    // The coach's courses as the calendars will draw them.
    preview_ = new QLabel();
    preview_->setObjectName(Name + QStringLiteral(".preview"));
    setLiteralText(preview_, QStringLiteral("Aperçu texte"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumHeight(44);
    addWide(preview_);
    connect(backcolor_, &ColorField::textChanged, this, &CoachFormScreen::refreshPreview);
    connect(fontcolor_, &ColorField::textChanged, this, &CoachFormScreen::refreshPreview);

    emailPromoOk_ = addSwitch(QStringLiteral("emailPromoOk"), QStringLiteral("OK pour emails promotionnels"));
    insleep_ = addSwitch(QStringLiteral("insleep"), QStringLiteral("Compte en sommeil"));

    avatar_ = new PictureField(Name + QStringLiteral(".avatar"), QStringLiteral("Choisir logo/photo"),
                               QStringLiteral("Supprimer"));
    addWide(avatar_);
    connect(avatar_, &PictureField::notice, this, &Screen::notify);
    // A coach not saved yet has nothing on the server: the picture simply goes.
    if (savedId_) avatar_->setRemover([this] { return removeAvatar(); });

    societesBox_ = new QWidget();
    societesBox_->setObjectName(Name + QStringLiteral(".societes"));
    societesList_ = new QVBoxLayout(societesBox_);
    societesList_->setContentsMargins(0, 0, 0, 0);
    societesList_->setSpacing(4);
    auto *heading = new QLabel();
    setLiteralText(heading, QStringLiteral("Sociétés du coach"));
    heading->setProperty("role", "sectionTitle");
    heading->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 12px;"));
    societesList_->addWidget(heading);
    societesBox_->hide();
    addWide(societesBox_);

    if (coach_) fill(*coach_);
    refreshPreview();
    setSaveHandler([this] { return store(); });
    // Once on the stack, so that what it has to say reaches the window's notices.
    QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
}

// Ties the field to its UserDto member through a pointer to member, so that fill() and record()
// handle it without a line of their own. A new optional one-line text only needs a call to this or
// to addFieldPair().
QLineEdit *CoachFormScreen::addText(const QString &key, const QString &label, std::optional<QString> UserDto::*member)
{
    QLineEdit *edit = addTextField(key, label);
    texts_.push_back({edit, member});
    return edit;
}

void CoachFormScreen::addFieldPair(const QString &firstKey, const QString &firstLabel,
                                  std::optional<QString> UserDto::*first, const QString &secondKey,
                                  const QString &secondLabel, std::optional<QString> UserDto::*second)
{
    const auto [a, b] = FormScreen::addTextPair(firstKey, firstLabel, secondKey, secondLabel);
    texts_.push_back({a, first});
    texts_.push_back({b, second});
}

// Only builds the field; the constructor puts it in the form. It is not made by one of the form's
// add functions, so its object name and the Return key are set up here.
ColorField *CoachFormScreen::calendarColorField(const QString &key, const QString &label, const QString &dialogTitle,
                                                const QColor &fallback)
{
    auto *field = new ColorField(Name + u'.' + key);
    field->setReader([](const QString &text) { return readCalendarColor(text); });
    field->setFallbackColor(fallback);
    field->setDialogTitle(dialogTitle);
    field->setPickerToolTip(QStringLiteral("Sélecteur"));
    field->setPickerTintedByColor(true);
    field->setPlaceholderText(label);
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
    return field;
}

// Reverse of record(): unset texts show as empty fields and unset flags as off. An unset flag
// therefore goes back as false on the next save, while an empty text goes back as unset.
void CoachFormScreen::fill(const UserDto &coach)
{
    nom_->setText(coach.nom);
    email_->setText(coach.email);
    for (const TextField &t : texts_) t.edit->setText((coach.*t.member).value_or(QString()));
    adresse_->setPlainText(coach.adresse.value_or(QString()));
    backcolor_->setText(coach.backcolor.value_or(QString()));
    fontcolor_->setText(coach.fontcolor.value_or(QString()));
    emailPromoOk_->setChecked(coach.emailPromoOk.value_or(false));
    insleep_->setChecked(coach.insleep.value_or(false));
}

void CoachFormScreen::changeEvent(QEvent *event)
{
    FormScreen::changeEvent(event);
    // The preview falls back on the theme's colours: follow a change of theme.
    if (event->type() == QEvent::PaletteChange) refreshPreview();
}

void CoachFormScreen::refreshPreview()
{
    // A palette change can reach changeEvent() while the constructor is still adding fields.
    // preview_ is created after both colour fields, so once it exists they do too.
    if (!preview_) return;
    const std::optional<QColor> back = backcolor_->color();
    const std::optional<QColor> ink = fontcolor_->color();
    preview_->setVisible(back || ink);
    if (!back && !ink) return;
    const QColor background = back.value_or(palette().color(QPalette::Window));
    const QColor text = ink.value_or(palette().color(QPalette::WindowText));
    preview_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; "
                                           "padding: 10px 14px; font-weight: 600; }")
                                .arg(css(background), css(text)));
}

// Rebuilds the tick boxes from scratch and ticks them from selected_, which has to be filled
// before this call. The heading is a label, so it survives the removal.
void CoachFormScreen::showSocietes(const std::vector<SocieteDto> &societes)
{
    for (QCheckBox *old : societesBox_->findChildren<QCheckBox *>()) delete old;
    for (const SocieteDto &s : societes) {
        auto *box = new QCheckBox(societesBox_);
        setLiteralText(box, s.nom);
        if (s.id) {
            const int id = *s.id;
            box->setObjectName(Name + QStringLiteral(".societe.%1").arg(id));
            // Ticked before toggled is connected, so restoring the stored state does not run the
            // handler below.
            box->setChecked(std::find(selected_.begin(), selected_.end(), id) != selected_.end());
            connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
                // The search keeps an id from being entered twice. With 4 and 7 ticked, unticking
                // 4 and ticking it again leaves 7, 4.
                const auto at = std::find(selected_.begin(), selected_.end(), id);
                if (ticked && at == selected_.end()) selected_.push_back(id);
                else if (!ticked && at != selected_.end()) selected_.erase(at);
            });
        } else {
            // Without an id it cannot be linked.
            box->setEnabled(false);
        }
        societesList_->addWidget(box);
    }
    societesBox_->setVisible(!societes.empty());
}

QCoro::Task<> CoachFormScreen::open()
{
    // Not awaited: the task starts at once and runs alongside the loading of the companies, so a
    // slow picture does not hold up the list.
    if (savedId_) loadAvatar(*savedId_);
    co_await loadSocietes();
}

QCoro::Task<> CoachFormScreen::loadAvatar(int coachId)
{
    QPointer self(this);
    std::optional<QByteArray> bytes;
    try {
        UsersService users;
        bytes = co_await users.getAvatarBytes(coachId);
    } catch (const std::exception &) {
        // No picture then: the placeholder stays.
        co_return;
    }
    // A picture picked meanwhile wins over the stored one.
    if (self && !avatar_->picked()) avatar_->setLoaded(std::move(bytes));
}

QCoro::Task<> CoachFormScreen::loadSocietes()
{
    QPointer self(this);
    std::vector<SocieteDto> offered;
    bool allFailed = false;
    try {
        SocietesService societes;
        offered = co_await societes.list();
    } catch (const std::exception &) {
        // Not allowed to see every company: offer the user's own.
        allFailed = true;
    }
    if (!self) co_return;
    try {
        // The second request stands here because C++ does not allow co_await inside a catch block;
        // the flag carries the failure out of it.
        if (allFailed) {
            SocietesService societes;
            offered = co_await societes.mineList();
            if (!self) co_return;
        }
        if (savedId_) {
            UsersService users;
            const std::vector<SocieteDto> current = co_await users.getSocietesForUser(*savedId_);
            if (!self) co_return;
            selected_.clear();
            for (const SocieteDto &s : current)
                if (s.id) selected_.push_back(*s.id);
        }
    } catch (const std::exception &e) {
        if (!self) co_return;
        // Also reached when the user's own list fails, since the coach's links are then left
        // unread. A new coach stays at true: he has no links that a save could undo.
        if (savedId_) selectionKnown_ = false;
        notify(QStringLiteral("Erreur chargement sociétés: ") + noticeText(e));
    }
    // Ticks that cannot be saved are not offered.
    if (!selectionKnown_) offered.clear();
    showSocietes(offered);
}

QCoro::Task<bool> CoachFormScreen::removeAvatar()
{
    QPointer self(this);
    if (!savedId_) co_return true;
    try {
        UsersService users;
        co_await users.deleteAvatar(*savedId_);
        co_return true;
    } catch (const std::exception &e) {
        if (self) notify(QStringLiteral("Échec suppression avatar: ") + noticeText(e));
    }
    co_return false;
}

// Builds a fresh UserDto from the widgets and does not start from coach_, so a member with no
// field here goes out at its default. A new field outside texts_ has to be added both here and in
// fill().
UserDto CoachFormScreen::record() const
{
    UserDto dto;
    dto.nom = nom_->text().trimmed();
    dto.email = email_->text().trimmed();
    for (const TextField &t : texts_) dto.*t.member = trimmedOrNone(t.edit->text());
    dto.adresse = trimmedOrNone(adresse_->toPlainText());
    dto.backcolor = trimmedOrNone(backcolor_->text());
    dto.fontcolor = trimmedOrNone(fontcolor_->text());
    dto.typeuser = QStringLiteral("Coach");
    dto.emailPromoOk = emailPromoOk_->isChecked();
    dto.insleep = insleep_->isChecked();
    // The password goes only with the creation. Once a first save has set savedId_, another try
    // sends an update without it.
    if (savedId_) dto.id = savedId_;
    else if (password_) dto.motDePasse = trimmedOrNone(password_->text());
    return dto;
}

// Keeps the form open when the record or the company links fail, and closes it when only the
// picture does. The picture field is busy meanwhile, so a path that leaves the form open has to
// release it.
QCoro::Task<> CoachFormScreen::store()
{
    QPointer self(this);
    const UserDto dto = record();
    avatar_->setBusy(true);
    try {
        UsersService users;
        std::optional<int> id;
        if (savedId_) {
            co_await users.update(*savedId_, dto);
            id = savedId_;
        } else {
            const UserDto created = co_await users.create(dto);
            id = created.id;
        }
        if (!self) co_return;
        if (id) {
            // Kept before the links are tried: should they fail, the next save updates this record
            // instead of creating a second coach.
            savedId_ = id;
            if (selectionKnown_) co_await syncSocietes(*id, selected_);
            if (!self) co_return;
            if (avatar_->picked() && avatar_->bytes()) {
                try {
                    // Has its own try so that a failure here does not reach the outer handler,
                    // which would keep the form open for a coach already saved.
                    co_await users.uploadAvatarFromBytes(*id, *avatar_->bytes());
                } catch (const std::exception &e) {
                    // The coach is saved; only his picture did not make it.
                    if (self) notify(QStringLiteral("Échec upload avatar: ") + noticeText(e));
                }
                if (!self) co_return;
            }
        }
        avatar_->setBusy(false);
        finish(QVariant(true));
    } catch (const std::exception &e) {
        if (!self) co_return;
        avatar_->setBusy(false);
        notify(QStringLiteral("Erreur: ") + noticeText(e));
    }
}

// Compares with the links the server holds now, not with those read at opening, so a retry after a
// partial failure only does what is left. With links 1 and 2, and 2 and 5 wanted, 5 is added, then
// 1 removed. Being static, it touches no member and needs no check on the screen.
QCoro::Task<> CoachFormScreen::syncSocietes(int userId, std::vector<int> wanted)
{
    UsersService users;
    const std::vector<SocieteDto> current = co_await users.getSocietesForUser(userId);
    std::set<int> currentIds;
    for (const SocieteDto &s : current)
        if (s.id) currentIds.insert(*s.id);
    for (const int id : wanted)
        if (!currentIds.count(id)) co_await users.addSociete(userId, id);
    for (const int id : currentIds)
        if (std::find(wanted.begin(), wanted.end(), id) == wanted.end()) co_await users.removeSociete(userId, id);
}

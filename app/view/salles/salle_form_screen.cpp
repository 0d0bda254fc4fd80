/*
 * Builds the room form in the constructor; opened() then reveals one of three company fields,
 * depending on the session's role. The company is held in selectedSocieteId_ and mirrored as text
 * in societeId_ by select(), while typing in that field clears the selection so that the text
 * counts. No bound field writes the company into the record: store() works it out and sets it just
 * before the request. The two colour fields feed both the record and the preview.
 */
#include "view/salles/salle_form_screen.h"

#include "services/colors.h"
#include "services/errors.h"
#include "services/session.h"
#include "services/societes_service.h"
#include "view/societe_choices.h"
#include "widgets/color_preview.h"

#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>

namespace {

const QString Name = QStringLiteral("salleForm");

struct Weekday
{
    const char *key;
    const char *label;
    std::optional<QString> SalleDto::*member;
};
// One row per day lets a single loop bind all the opening hours. The member pointer tells
// bindText() which string of the room to use, and the order here is the order in which the fields
// are added.
const Weekday Weekdays[] = {
    {"ouvertureLundi", "Lundi", &SalleDto::ouvertureLundi},
    {"ouvertureMardi", "Mardi", &SalleDto::ouvertureMardi},
    {"ouvertureMercredi", "Mercredi", &SalleDto::ouvertureMercredi},
    {"ouvertureJeudi", "Jeudi", &SalleDto::ouvertureJeudi},
    {"ouvertureVendredi", "Vendredi", &SalleDto::ouvertureVendredi},
    {"ouvertureSamedi", "Samedi", &SalleDto::ouvertureSamedi},
    {"ouvertureDimanche", "Dimanche", &SalleDto::ouvertureDimanche},
};

} // namespace

// An edited room's own company wins over the societeId argument, which only serves a new room. The
// initialiser reads edited() because `salle` has been given up to the base by then.
SalleFormScreen::SalleFormScreen(std::optional<SalleDto> salle, std::optional<int> societeId, QWidget *parent)
    : RecordForm(salle ? QStringLiteral("Modifier salle") : QStringLiteral("Nouvelle salle"), Name,
                 std::move(salle), parent),
      selectedSocieteId_(edited() ? std::optional<int>(edited()->societeId) : societeId)
{
    // Every member of a room is a field here; the company is set when saving.
    dropUnboundMembers();
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &SalleDto::nom,
             required(QStringLiteral("Nom requis")), QStringLiteral("room"));
    // Creates societeId_, which the end of this constructor writes to.
    buildSociete();

    QLineEdit *capacite = addTextField(QStringLiteral("capacite"), QStringLiteral("Capacité"));
    // Only a hint for on-screen keyboards: it does not stop other characters from being typed, so
    // the text still goes through fieldtext::read().
    capacite->setInputMethodHints(Qt::ImhDigitsOnly);
    // A room of unknown capacity shows 0, which then goes back as 0.
    bind([capacite](const SalleDto &s) { capacite->setText(QString::number(s.capacite.value_or(0))); },
         [capacite](SalleDto &s) { fieldtext::read(capacite->text(), s.capacite); });

    bindTextArea(QStringLiteral("adresse"), QStringLiteral("Adresse"), &SalleDto::adresse);
    bindPair(QStringLiteral("codePostal"), QStringLiteral("Code postal"), &SalleDto::codePostal,
             QStringLiteral("localite"), QStringLiteral("Localité"), &SalleDto::localite);
    bindText(QStringLiteral("pays"), QStringLiteral("Pays"), &SalleDto::pays);

    backcolor_ = colorField(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"),
                            QStringLiteral("Choisir la couleur de fond"), DefaultPrimary);
    fontcolor_ = colorField(QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"),
                            QStringLiteral("Choisir la couleur du texte"), Qt::white);
    addPair(QStringLiteral("backcolor"), QStringLiteral("Couleur fond (hex)"), backcolor_,
            QStringLiteral("fontcolor"), QStringLiteral("Couleur texte (hex)"), fontcolor_);
    bind(backcolor_, &SalleDto::backcolor);
    bind(fontcolor_, &SalleDto::fontcolor);
    // The room as the course calendar will draw it.
    preview_ = new ColorPreview(QStringLiteral("Aperçu texte"), fieldName(QStringLiteral("preview")));
    addWide(preview_);
    connect(backcolor_, &ColorField::textChanged, this, &SalleFormScreen::refreshPreview);
    connect(fontcolor_, &ColorField::textChanged, this, &SalleFormScreen::refreshPreview);

    addSection(QStringLiteral("Horaires (texte libre, ex: 08:00-18:00):"));
    for (const Weekday &day : Weekdays) {
        // QLatin1String suits these keys and labels because they are plain ASCII. An accented
        // label added to the table would need another conversion.
        QLineEdit *hours = bindText(QLatin1String(day.key), QLatin1String(day.label), day.member);
        hours->setPlaceholderText(QStringLiteral("08:00-18:00"));
    }
    bindInteger(QStringLiteral("responsableId"), QStringLiteral("Responsable (User ID)"),
                &SalleDto::responsableId);

    if (edited()) fill(*edited());
    // setText() does not emit textEdited, so writing the id here does not clear the selection it
    // comes from.
    if (selectedSocieteId_) societeId_->setText(QString::number(*selectedSocieteId_));
    // A new room is not filled, so no change of text can be relied on for the first drawing.
    refreshPreview();
    setSaveHandler([this] { return store(); });
}

// The role is known only after the session has been read, so all three company fields are created
// now, hidden, and opened() shows the one that applies.
void SalleFormScreen::buildSociete()
{
    // A thin bar while the companies load; then the one field that fits the role.
    loading_ = new QProgressBar();
    loading_->setObjectName(fieldName(QStringLiteral("societesLoading")));
    loading_->setAccessibleName(QStringLiteral("Chargement des sociétés"));
    // Equal bounds of 0 make the bar a busy indicator without a percentage.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedHeight(4);
    addWide(loading_);

    societeChoice_ = new ChoiceList(fieldName(QStringLiteral("societe")));
    addField(QStringLiteral("societe"), QStringLiteral("Société"), societeChoice_, [this] {
        return selectedSocieteId_ ? QString() : QStringLiteral("Veuillez choisir une société");
    });
    // An invalid value stands for no choice and clears the company, which the check above then
    // reports.
    connect(societeChoice_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        select(value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt);
    });

    societeName_ = addTextField(QStringLiteral("societeNom"), QStringLiteral("Société"));
    societeName_->setReadOnly(true);
    societeName_->setClearButtonEnabled(false);

    societeId_ = addTextField(QStringLiteral("societeId"), QStringLiteral("Société ID"));
    societeId_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Typed, the id is the company: no choice made earlier stands over it.
    connect(societeId_, &QLineEdit::textEdited, this, [this] { selectedSocieteId_.reset(); });

    // The casts give the braced list a single element type; three different pointer types would
    // not compile here.
    for (QWidget *field : {static_cast<QWidget *>(societeChoice_), static_cast<QWidget *>(societeName_),
                           static_cast<QWidget *>(societeId_)})
        setFieldVisible(field, false);
}

ColorField *SalleFormScreen::colorField(const QString &key, const QString &label, const QString &dialogTitle,
                                        const QColor &fallback)
{
    auto *field = new ColorField(fieldName(key));
    field->setReader([](const QString &text) { return parseLooseHexColor(text); });
    field->setFallbackColor(fallback);
    field->setDialogTitle(dialogTitle);
    field->setPickerToolTip(QStringLiteral("Sélecteur de couleur"));
    field->setPickerTintedByColor(true);
    field->setPlaceholderText(label);
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, &FormScreen::save);
    return field;
}

void SalleFormScreen::refreshPreview()
{
    preview_->setColors(backcolor_->color(), fontcolor_->color());
}

// Keeps the id and its text in step: 7 gives the text "7", and no company empties both.
void SalleFormScreen::select(std::optional<int> societeId)
{
    selectedSocieteId_ = societeId;
    societeId_->setText(societeId ? QString::number(*societeId) : QString());
}

// A super admin is offered the full list, an admin or coach their own companies, and other roles
// no list, only the id field. The choice waits for the requests because it also depends on how
// many companies came back.
QCoro::Task<> SalleFormScreen::opened()
{
    const Session session = co_await Session::readOrNone();
    const bool superAdmin = session.is(Role::SuperAdmin);
    const bool staff = session.is(Role::Admin) || session.is(Role::Coach);
    std::vector<SocieteDto> societes;
    try {
        if (superAdmin) {
            std::vector<SocieteDto> all = co_await SocietesService().list();
            societes = std::move(all);
        } else if (staff) {
            std::vector<SocieteDto> mine = co_await SocietesService().mineList();
            societes = std::move(mine);
        }
    } catch (const std::exception &) {
        // No company to offer then; saving asks for one.
    }
    // Staff start on their first company when none is set, while a super admin has to pick one.
    // This comes before the list is given its value below, so that the list shows the
    // preselection.
    if (staff && !selectedSocieteId_ && !societes.empty() && societes.front().id) select(societes.front().id);
    // Reached after a failed request too, since the exception ends in the catch block above.
    setFieldVisible(loading_, false);

    const QList<Choice> choices = societeChoices(societes);
    // A coach with two companies gets the list; with one, there is nothing to choose and the name
    // is shown read-only.
    if (superAdmin || (staff && societes.size() > 1)) {
        societeChoice_->setChoices(choices);
        societeChoice_->setValue(selectedSocieteId_ ? QVariant(*selectedSocieteId_) : QVariant());
        setFieldVisible(societeChoice_, true);
    } else if (staff) {
        societeName_->setText(societes.empty() ? QStringLiteral("Aucune société associée")
                                               : societeLabel(societes.front()));
        setFieldVisible(societeName_, true);
    } else {
        setFieldVisible(societeId_, true);
    }
}

QCoro::Task<> SalleFormScreen::store()
{
    // A selection wins over the text, which counts only when none is set, as after typing an id.
    // Text that yields no whole number leaves this empty.
    const std::optional<int> societeId =
        selectedSocieteId_ ? selectedSocieteId_ : fieldtext::wholeNumber(societeId_->text());
    // Thrown before saveRecord() is called, so neither a create nor an update is sent without a
    // company.
    if (!societeId) throw KelumoError(QStringLiteral("Veuillez sélectionner une société"));
    const int company = *societeId;
    QCoro::Task<> saving = saveRecord(
        [company](SalleDto s) -> QCoro::Task<SalleDto> {
            // Set on the record's own copy just before sending, replacing whatever company it
            // carried.
            s.societeId = company;
            co_return co_await SallesService().create(s);
        },
        [company](SalleDto s) -> QCoro::Task<SalleDto> {
            s.societeId = company;
            co_return co_await SallesService().update(*s.id, s);
        },
        {QStringLiteral("Salle créée"), QStringLiteral("Salle mise à jour")});
    co_await std::move(saving);
}

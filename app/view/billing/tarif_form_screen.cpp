/*
 * Builds a form that creates a price or edits an existing one, each field bound to a member of the
 * TarifDto. The constructor lays out and fills the fields; opened() then checks the session,
 * offers the companies and loads the course types of the selected one. Choosing another company
 * runs loadTypes() again, which settles the course type and, through followTypeName(), the
 * suggested name. societeId_ and typeId_ hold the selection while the type list is emptied and
 * refilled.
 */
#include "view/billing/tarif_form_screen.h"

#include "services/session.h"
#include "view/societe_choices.h"

#include <QLineEdit>

namespace {

// "12,5" is the same price as "12.5": a French keyboard types the comma.
std::optional<double> typedPrice(const QString &text)
{
    return fieldtext::decimalNumber(text);
}

// An empty result means the text is accepted. Zero passes, so a free price is allowed; "-1" does
// not.
QString priceRule(const QString &text)
{
    const std::optional<double> prix = typedPrice(text);
    if (!prix) return QStringLiteral("Prix invalide");
    if (*prix < 0) return QStringLiteral("Prix doit être >= 0");
    return {};
}

// At least one course is needed: "0" is refused, unlike a price of 0.
QString nombreRule(const QString &text)
{
    const std::optional<int> nombre = fieldtext::wholeNumber(text);
    return nombre && *nombre >= 1 ? QString() : QStringLiteral("Nombre invalide");
}

} // namespace

// `tarif` is moved into the base, so the members and the body read the record through edited(),
// which is usable because the base is constructed first.
TarifFormScreen::TarifFormScreen(std::optional<TarifDto> tarif, std::optional<int> societeId, QWidget *parent)
    : RecordForm(tarif ? QStringLiteral("Modifier un tarif") : QStringLiteral("Nouveau tarif"),
                 QStringLiteral("tarifForm"), std::move(tarif), parent),
      societeId_(edited() ? std::optional<int>(edited()->societeId) : societeId),
      typeId_(edited() ? std::optional<int>(edited()->typeCoursId) : std::nullopt)
{
    // Every member is a field; the course type's name joined in by the
    // server is not part of a price the form saves.
    dropUnboundMembers();
    // Offered once the claims say who may choose among which companies.
    societe_ = bindChoice(QStringLiteral("societe"), QStringLiteral("Société"), &TarifDto::societeId);
    setFieldVisible(societe_, false);
    nom_ = bindText(QStringLiteral("nom"), QStringLiteral("Nom du tarif"), &TarifDto::nom,
                    required(QStringLiteral("Nom requis")));
    setFieldHint(nom_, QStringLiteral("Nom affiché pour ce tarif"));
    type_ = bindChoice(QStringLiteral("typeCours"), QStringLiteral("Type de cours"), &TarifDto::typeCoursId);

    QLineEdit *prix = addTextField(QStringLiteral("prix"), QStringLiteral("Prix (€)"), priceRule);
    prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Text that does not parse leaves the record's price as it was.
    bind([prix](const TarifDto &t) { prix->setText(QString::number(t.prix, 'f', 2)); },
         [prix](TarifDto &t) { t.prix = typedPrice(prix->text()).value_or(t.prix); });
    QLineEdit *nombre =
        addTextField(QStringLiteral("nombreCours"), QStringLiteral("Nombre de cours"), nombreRule);
    nombre->setInputMethodHints(Qt::ImhDigitsOnly);
    bind([nombre](const TarifDto &t) { nombre->setText(QString::number(t.nombreCours)); },
         [nombre](TarifDto &t) { t.nombreCours = fieldtext::wholeNumber(nombre->text()).value_or(1); });

    if (edited())
        fill(*edited());
    else
        nombre->setText(QStringLiteral("1"));

    connect(societe_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        societeId_ = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
        run(loadTypes());
    });
    connect(type_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        typeId_ = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
        followTypeName();
    });
    setSaveHandler([this] { return store(); });
}

QCoro::Task<> TarifFormScreen::opened()
{
    Session session = co_await Session::readOrNone();
    if (!session.isManager()) {
        notify(QStringLiteral("Accès refusé"));
        finish();
        co_return;
    }
    // A super-administrator prices any company, an administrator his own.
    std::vector<SocieteDto> societes;
    if (session.is(Role::SuperAdmin))
        societes = co_await SocietesService().list();
    else
        societes = co_await SocietesService().mineList();
    societe_->setChoices(societeChoices(societes));
    // A company passed in, or that of the edited price, wins over the first in the list.
    if (!societeId_ && !societes.empty()) societeId_ = societes.front().id;
    societe_->setValue(societeId_ ? QVariant(*societeId_) : QVariant());
    setFieldVisible(societe_, true);
    co_await loadTypes();
}

QCoro::Task<> TarifFormScreen::loadTypes()
{
    // Numbers this load so that a late answer can be recognised. If company A starts load 1 and
    // company B load 2 before A's types arrive, load 1 resumes, sees 1 != 2 and leaves B's list
    // alone.
    const int load = ++typeLoads_;
    // The types of the company left behind are not offered meanwhile: a price
    // must not be saved with a course type of another company.
    types_.clear();
    type_->setChoices({});
    if (societeId_) {
        std::vector<TypeCoursDto> types = co_await TypeCoursService().list(societeId_);
        // A company chosen since has its own load under way.
        if (load != typeLoads_) co_return;
        types_ = std::move(types);
    }
    QList<Choice> choices;
    bool offered = false;
    for (const TypeCoursDto &t : types_) {
        if (!t.id) continue;
        choices.push_back({*t.id, t.nom});
        offered = offered || (typeId_ && *t.id == *typeId_);
    }
    // The selected type survives if the new list has it; otherwise the first one replaces it. With
    // typeId_ 7 and types 3 and 9 offered, it becomes 3; with none offered, it is cleared.
    if (!offered)
        typeId_ = choices.isEmpty() ? std::nullopt : std::optional<int>(choices.front().value.toInt());
    type_->setChoices(choices);
    type_->setValue(typeId_ ? QVariant(*typeId_) : QVariant());
    // Comes last because the name is looked up from typeId_ and types_, both settled above.
    followTypeName();
}

void TarifFormScreen::followTypeName()
{
    if (edited()) return;
    const QString typed = nom_->text();
    // Only a blank name or the one filled in last is replaced: "Yoga" suggested here gives way to
    // "Pilates", but a typed "Yoga matin" stays.
    if (!typed.trimmed().isEmpty() && typed != autoName_) return;
    QString name;
    for (const TypeCoursDto &t : types_)
        if (t.id && typeId_ && *t.id == *typeId_) name = t.nom;
    autoName_ = name;
    nom_->setText(name);
}

QCoro::Task<> TarifFormScreen::store()
{
    // The two choices were bound without a rule of their own, so a missing one is caught here.
    if (!societe_->hasValue() || !type_->hasValue()) {
        notify(QStringLiteral("Veuillez sélectionner société et type de cours"));
        co_return;
    }
    // Both lambdas take the record by value, which keeps it alive in their coroutine frame while
    // the service call is awaited. The second dereferences the id, so it needs a record that has
    // one.
    QCoro::Task<> saving = saveRecord(
        [](TarifDto t) -> QCoro::Task<TarifDto> { co_return co_await TarifsService().create(t); },
        [](TarifDto t) -> QCoro::Task<TarifDto> { co_return co_await TarifsService().update(*t.id, t); },
        {QStringLiteral("Tarif créé"), QStringLiteral("Tarif mis à jour")});
    co_await std::move(saving);
}

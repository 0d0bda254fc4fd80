#include "view/admin/subscription_plan_form_screen.h"

#include "services/errors.h"
#include "services/session.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

namespace {

// A limit left empty is no limit; anything else must be a whole number, so
// that a slip of the keyboard is not saved as "no limit".
QString limitRule(const QString &text)
{
    if (text.trimmed().isEmpty() || fieldtext::wholeNumber(text)) return {};
    return QStringLiteral("Nombre entier attendu");
}

// The monthly price may be left empty; "19,90" is read as 19.90, as the
// plans the server sends are.
QString priceRule(const QString &text)
{
    if (text.trimmed().isEmpty() || fieldtext::decimalNumber(text)) return {};
    return QStringLiteral("Prix invalide");
}

// The shortest text of the price that reads back the same, with at least one
// decimal: 30 shows "30.0", 19.9 "19.9".
QString priceText(const std::optional<double> &prix)
{
    if (!prix) return {};
    QString text = QString::number(*prix, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

} // namespace

SubscriptionPlanFormScreen::SubscriptionPlanFormScreen(std::optional<SubscriptionPlanDto> plan,
                                                       QWidget *parent)
    : RecordForm(plan ? QStringLiteral("Modifier plan") : QStringLiteral("Nouveau plan"),
                 QStringLiteral("planForm"), std::move(plan), parent)
{
    bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &SubscriptionPlanDto::nom,
             required(QStringLiteral("Requis")));
    bindTextArea(QStringLiteral("description"), QStringLiteral("Description"),
                 &SubscriptionPlanDto::description, 3);
    QLineEdit *prix =
        addTextField(QStringLiteral("prixMensuel"), QStringLiteral("Prix mensuel (€)"), priceRule);
    prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    bind([prix](const SubscriptionPlanDto &p) { prix->setText(priceText(p.prixMensuel)); },
         [prix](SubscriptionPlanDto &p) { fieldtext::read(prix->text(), p.prixMensuel); });
    const auto [clients, exerciseUsers] = bindPair(
        QStringLiteral("maxClients"), QStringLiteral("Max clients"), &SubscriptionPlanDto::maxClients,
        QStringLiteral("maxExerciseUsers"), QStringLiteral("Max utilisateurs d’exercices"),
        &SubscriptionPlanDto::maxExerciseUsers, limitRule, limitRule);
    const auto [coachs, salles] =
        bindPair(QStringLiteral("maxCoachs"), QStringLiteral("Max coachs"), &SubscriptionPlanDto::maxCoachs,
                 QStringLiteral("maxSalles"), QStringLiteral("Max salles"), &SubscriptionPlanDto::maxSalles,
                 limitRule, limitRule);
    for (QLineEdit *limit : {clients, exerciseUsers, coachs, salles})
        limit->setInputMethodHints(Qt::ImhDigitsOnly);
    pairedFields_ = {exerciseUsers, salles};
    bindSwitch(QStringLiteral("actif"), QStringLiteral("Actif"), &SubscriptionPlanDto::actif);
    // A new plan starts on offer (the record's default).
    fill(edited().value_or(SubscriptionPlanDto{}));
    setSaveHandler([this] { return store(); });
}

QCoro::Task<> SubscriptionPlanFormScreen::opened()
{
    // Shown, so the captions have the font they are drawn with.
    std::vector<QLabel *> captions;
    int width = 0;
    for (QLabel *label : findChildren<QLabel *>())
        if (std::find(pairedFields_.begin(), pairedFields_.end(), label->buddy()) != pairedFields_.end()) {
            captions.push_back(label);
            width = std::max(width, label->sizeHint().width());
        }
    for (QLabel *label : captions)
        label->setMinimumWidth(width);

    const Session session = co_await Session::readOrNone();
    if (session.role() != Role::SuperAdmin) {
        notify(QStringLiteral("Accès réservé au SuperAdmin"));
        finish();
    }
}

QCoro::Task<> SubscriptionPlanFormScreen::store()
{
    const SubscriptionPlanDto plan = record();
    try {
        if (edited())
            co_await SubscriptionPlansService().update(plan.id, plan);
        else
            co_await SubscriptionPlansService().create(plan);
    } catch (const std::exception &e) {
        // The server's answer in full: the super-administrator sees what it refused.
        notify(QStringLiteral("Erreur: ") + displayText(e));
        co_return;
    }
    finish(true);
}

#pragma once

#include "services/session.h"
#include "services/societes_service.h"
#include "services/subscription_plans_service.h"
#include "widgets/form_screen.h"

#include <optional>
#include <vector>

class ChoiceList;
class ColorField;
class PictureField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class SocieteMembersTab;
class ToggleSwitch;

// Creates or edits one company: identity, address, bank details, theme
// colours, logo and invoicing options in "Infos", the platform limits for the
// super-administrator, and the users linked to it in "Membres". Leaves with
// the saved company (QVariant holding a SocieteDto).
class SocieteFormScreen : public FormScreen
{
    Q_OBJECT
public:
    explicit SocieteFormScreen(std::optional<SocieteDto> societe = std::nullopt, QWidget *parent = nullptr);

    SocieteMembersTab *membersTab() const { return members_; }

private:
    ColorField *colorField(const QString &key);
    void buildLimits();
    void setLimitsVisible(bool visible);
    void fill(const SocieteDto &societe);
    void applyPlan(const QVariant &choice);
    SocieteDto record() const;

    QCoro::Task<> open();
    QCoro::Task<> loadPlans();
    QCoro::Task<> loadLogo();
    QCoro::Task<bool> removeLogo();
    QCoro::Task<> store();
    QCoro::Task<> storeRecord();
    QCoro::Task<> sendLogo(int id);

    std::optional<SocieteDto> societe_;
    Session session_;
    std::vector<SubscriptionPlanDto> plans_;

    PictureField *logo_;
    QLineEdit *nom_;
    ColorField *backcolor_, *buttoncolor_, *fontcolor_;
    QLineEdit *email_, *numTva_;
    QPlainTextEdit *adresse_;
    QLineEdit *codePostal_, *localite_, *pays_, *siteWeb_, *raisonsociale_, *iban_, *bic_, *nombanque_;
    ToggleSwitch *allowCoachBilling_;
    QPlainTextEdit *texteinvite_;
    QLineEdit *codeJournal_;
    QLabel *limitsTitle_ = nullptr;
    ChoiceList *plan_;
    QLineEdit *maxClients_, *maxExercices_, *maxCoachs_, *maxSalles_;
    SocieteMembersTab *members_;
};

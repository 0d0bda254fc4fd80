#pragma once

#include "services/session.h"
#include "services/societes_service.h"
#include "services/subscription_plans_service.h"
#include "widgets/record_form.h"

#include <optional>
#include <vector>

class PictureField;
class QLabel;
class SocieteMembersTab;

// Creates or edits one company: identity, address, bank details, theme
// colours, logo and invoicing options in "Infos", the platform limits for the
// super-administrator, and the users linked to it in "Membres". Leaves with
// the saved company (QVariant holding a SocieteDto).
class SocieteFormScreen : public RecordForm<SocieteDto>
{
    Q_OBJECT
public:
    explicit SocieteFormScreen(std::optional<SocieteDto> societe = std::nullopt, QWidget *parent = nullptr);

    SocieteMembersTab *membersTab() const { return members_; }

protected:
    QCoro::Task<> opened() override;

private:
    ColorField *colorField(const QString &key);
    void buildLogo();
    void buildLimits();
    void setLimitsVisible(bool visible);
    void applyPlan(const QVariant &choice);
    std::optional<int> societeId() const { return edited() ? edited()->id : std::nullopt; }

    QCoro::Task<> loadPlans();
    QCoro::Task<> loadLogo(int id);
    QCoro::Task<bool> removeLogo(int id);
    QCoro::Task<> store();
    QCoro::Task<> sendLogoAndTheme(SocieteDto saved);

    Session session_;
    std::vector<SubscriptionPlanDto> plans_;

    PictureField *logo_;
    QLabel *limitsTitle_;
    ChoiceList *plan_;
    QLineEdit *maxClients_, *maxExercices_, *maxCoachs_, *maxSalles_;
    SocieteMembersTab *members_;
};

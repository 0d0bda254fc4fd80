#pragma once

#include "services/subscription_plans_service.h"
#include "widgets/list_screen.h"

// The platform's subscription plans, for the super-administrator alone:
// listed with their state, searched by name, edited, removed and added.
class SubscriptionPlansListScreen : public ListScreen<SubscriptionPlanDto>
{
    Q_OBJECT
public:
    explicit SubscriptionPlansListScreen(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> openForm(std::optional<SubscriptionPlanDto> plan);
    QCoro::Task<> confirmRemove(SubscriptionPlanDto plan);
};

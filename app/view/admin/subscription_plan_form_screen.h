#pragma once

#include "services/subscription_plans_service.h"
#include "widgets/record_form.h"

#include <optional>

// Creates a subscription plan of the platform, or changes one: its name,
// description, monthly price, limits and whether it is on offer. For the
// super-administrator alone; leaves with true once saved.
class SubscriptionPlanFormScreen : public RecordForm<SubscriptionPlanDto>
{
    Q_OBJECT
public:
    explicit SubscriptionPlanFormScreen(std::optional<SubscriptionPlanDto> plan = std::nullopt,
                                        QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> store();
};

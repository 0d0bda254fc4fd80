#pragma once

#include "services/subscription_plans_service.h"
#include "widgets/record_form.h"

#include <optional>
#include <vector>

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

    // The captions inside the two rows of limits, given one width so that the
    // fields of both rows line up.
    std::vector<QWidget *> pairedFields_;
};

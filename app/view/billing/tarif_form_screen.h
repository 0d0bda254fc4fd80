#pragma once

#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "widgets/record_form.h"

#include <optional>
#include <vector>

class QLineEdit;

// Creates a price of a company, or changes one: its course type, name, price
// and number of courses. Leaves with the saved price.
class TarifFormScreen : public RecordForm<TarifDto>
{
    Q_OBJECT
public:
    // `societeId` is the company a new price starts in.
    explicit TarifFormScreen(std::optional<TarifDto> tarif = std::nullopt,
                             std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    // Offers the course types of the company chosen.
    QCoro::Task<> loadTypes();
    // A new price takes the name of its course type until the user names it.
    void followTypeName();
    QCoro::Task<> store();

    ChoiceList *societe_;
    ChoiceList *type_;
    QLineEdit *nom_;
    std::optional<int> societeId_;
    std::optional<int> typeId_;
    std::vector<TypeCoursDto> types_;
    // The name the form filled in by itself; the user has not typed one while the field holds it.
    QString autoName_;
    int typeLoads_ = 0;
};

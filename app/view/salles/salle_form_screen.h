#pragma once

#include "services/salles_service.h"
#include "widgets/record_form.h"

#include <QColor>
#include <optional>

class ColorPreview;
class QProgressBar;

// Creates or changes a room: name, company, capacity, address, the two
// colours the course calendar draws it with (previewed live), free-text
// opening hours for each weekday and the manager's user id.
class SalleFormScreen : public RecordForm<SalleDto>
{
    Q_OBJECT
public:
    // `societeId` preselects the company of a new room.
    explicit SalleFormScreen(std::optional<SalleDto> salle = std::nullopt,
                             std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    void buildSociete();
    ColorField *colorField(const QString &key, const QString &label, const QString &dialogTitle,
                           const QColor &fallback);
    void refreshPreview();
    void select(std::optional<int> societeId);
    QCoro::Task<> store();

    std::optional<int> selectedSocieteId_;
    QProgressBar *loading_ = nullptr;
    ChoiceList *societeChoice_ = nullptr;
    QLineEdit *societeName_ = nullptr;
    // The company id as text: typed by whoever has no company list, kept
    // in step with the choice otherwise.
    QLineEdit *societeId_ = nullptr;
    ColorField *backcolor_ = nullptr;
    ColorField *fontcolor_ = nullptr;
    ColorPreview *preview_ = nullptr;
};

#pragma once

#include "services/users_service.h"
#include "widgets/record_form.h"

#include <QColor>
#include <optional>
#include <vector>

class ColorPreview;
class PictureField;
class QVBoxLayout;

// Creates or edits a coach: identity, contact and bank data, invoicing
// journal, theme colours, the two colours the calendars draw his courses
// with (previewed live), flags, picture and the companies he works for.
// Leaves with the saved coach (QVariant holding a UserDto) after a save, with
// nothing otherwise.
class CoachFormScreen : public RecordForm<UserDto>
{
    Q_OBJECT
public:
    explicit CoachFormScreen(std::optional<UserDto> coach = std::nullopt, QWidget *parent = nullptr);

    // How a calendar colour text reads: every "#" dropped, "FF" put in front,
    // the lowest 32 bits of the hexadecimal number as alpha, red, green, blue
    // (so six digits are opaque and eight carry their own alpha). Empty or
    // non-hexadecimal text reads as no colour.
    static std::optional<QColor> readCalendarColor(const QString &text);

protected:
    QCoro::Task<> opened() override;

private:
    ColorField *calendarColorField(const QString &key, const QString &label, const QString &dialogTitle,
                                   const QColor &fallback);
    void refreshPreview();
    void showSocietes(const std::vector<SocieteDto> &societes);
    std::optional<int> coachId() const { return edited() ? edited()->id : std::nullopt; }

    QCoro::Task<> loadAvatar(int coachId);
    QCoro::Task<> loadSocietes();
    QCoro::Task<bool> removeAvatar(int coachId);
    QCoro::Task<> store();
    QCoro::Task<> linkAndSendPicture(UserDto saved);
    // Links the ticked companies the user lacks, then unlinks those not ticked;
    // the first refusal stops it.
    static QCoro::Task<> syncSocietes(int userId, std::vector<int> wanted);

    ColorField *backcolor_ = nullptr;
    ColorField *fontcolor_ = nullptr;
    ColorPreview *preview_ = nullptr;
    PictureField *avatar_ = nullptr;
    QWidget *societesBox_ = nullptr;
    QVBoxLayout *societesList_ = nullptr;
    // Ticked company ids, in the order they were ticked (the coach's own first).
    std::vector<int> selected_;
    // False when the coach's companies could not be read: saving then leaves
    // his links alone instead of unlinking what it did not see.
    bool selectionKnown_ = true;
};

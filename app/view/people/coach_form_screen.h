#pragma once

#include "services/users_service.h"
#include "widgets/form_screen.h"

#include <QColor>
#include <optional>
#include <vector>

class ColorField;
class PictureField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class ToggleSwitch;

// Creates or edits a coach: identity, contact and bank data, invoicing
// journal, theme colours, the two colours the calendars draw his courses
// with (previewed live), flags, picture and the companies he works for.
// Leaves with QVariant(true) after a save, with nothing otherwise.
class CoachFormScreen : public FormScreen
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
    void changeEvent(QEvent *event) override;

private:
    struct TextField
    {
        QLineEdit *edit;
        std::optional<QString> UserDto::*member;
    };

    QLineEdit *addText(const QString &key, const QString &label, std::optional<QString> UserDto::*member);
    void addFieldPair(const QString &firstKey, const QString &firstLabel, std::optional<QString> UserDto::*first,
                     const QString &secondKey, const QString &secondLabel,
                     std::optional<QString> UserDto::*second);
    ColorField *calendarColorField(const QString &key, const QString &label, const QString &dialogTitle,
                                   const QColor &fallback);
    void fill(const UserDto &coach);
    void refreshPreview();
    void showSocietes(const std::vector<SocieteDto> &societes);
    UserDto record() const;

    QCoro::Task<> open();
    QCoro::Task<> loadAvatar(int coachId);
    QCoro::Task<> loadSocietes();
    QCoro::Task<bool> removeAvatar();
    QCoro::Task<> store();
    // Links the ticked companies the user lacks, then unlinks those not ticked;
    // the first refusal stops it.
    static QCoro::Task<> syncSocietes(int userId, std::vector<int> wanted);

    std::optional<UserDto> coach_;
    // The id the next save updates: the coach's, or the one a save created
    // before failing further on (so that saving again does not create twice).
    std::optional<int> savedId_;
    QLineEdit *nom_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *password_ = nullptr;
    QPlainTextEdit *adresse_ = nullptr;
    std::vector<TextField> texts_;
    ColorField *backcolor_ = nullptr;
    ColorField *fontcolor_ = nullptr;
    QLabel *preview_ = nullptr;
    ToggleSwitch *emailPromoOk_ = nullptr;
    ToggleSwitch *insleep_ = nullptr;
    PictureField *avatar_ = nullptr;
    QWidget *societesBox_ = nullptr;
    QVBoxLayout *societesList_ = nullptr;
    // Ticked company ids, in the order they were ticked (the coach's own first).
    std::vector<int> selected_;
    // False when the coach's companies could not be read: saving then leaves
    // his links alone instead of unlinking what it did not see.
    bool selectionKnown_ = true;
};

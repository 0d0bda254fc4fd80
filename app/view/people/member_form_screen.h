#pragma once

#include "services/session.h"
#include "services/users_service.h"
#include "widgets/form_screen.h"

#include <map>
#include <optional>

class ChoiceList;
class ColorField;
class PictureField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

// Creates or edits one user: identity, contact, bank and invoicing data,
// colours, role, flags, password and picture, with the member's course-credit
// balances in a second tab. Also "Mon profil". Leaves with the saved user
// (QVariant holding a UserDto) after a save, with nothing otherwise.
class MemberFormScreen : public FormScreen
{
    Q_OBJECT
public:
    explicit MemberFormScreen(std::optional<UserDto> member = std::nullopt,
                              std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

    // Whether a user of role `current` may edit a user of role `member`
    // (none: a new user), and change his role.
    static bool mayEdit(Role current, const std::optional<QString> &member);
    static bool mayChangeRole(Role current, const std::optional<QString> &member);
    // The roles offered to a user of role `current`, with the member's own
    // role added at the end when it is not among them.
    static QStringList roleChoices(Role current, const QString &memberRole);

    bool isEditable() const { return editable_; }

private:
    QCoro::Task<> open();
    QCoro::Task<> loadAvatar();
    QCoro::Task<> loadBalances();
    QCoro::Task<bool> removeAvatar();
    QCoro::Task<> store();
    QWidget *buildBalancesPage();
    void applyPermissions();
    void fill(const UserDto &m);
    UserDto record() const;

    std::optional<UserDto> member_;
    std::optional<int> societeId_;
    Session session_;
    bool editable_ = false;

    PictureField *avatar_;
    QLineEdit *codeJournal_;
    QLabel *banner_;
    QLineEdit *nom_, *prenom_, *email_;
    ChoiceList *role_;
    QLineEdit *gsm_, *telephone_, *numeroTva_;
    QPlainTextEdit *adresse_;
    QLineEdit *codePostal_, *localite_, *pays_, *iban_, *bic_, *banqueNom_, *raisonSociale_;
    ColorField *color_, *colorFont_, *backcolor_, *fontcolor_;
    ToggleSwitch *emailPromo_, *insleep_;
    QLineEdit *password_;

    QStackedWidget *balances_;
    QVBoxLayout *balanceCards_;
};

#pragma once

#include "services/session.h"
#include "services/users_service.h"
#include "widgets/record_form.h"

#include <optional>

class PictureField;
class QStackedWidget;
class QVBoxLayout;

// Creates or edits one user: identity, contact, bank and invoicing data,
// colours, role, flags, password and picture, with the member's course-credit
// balances in a second tab. Also "Mon profil". Leaves with the saved user
// (QVariant holding a UserDto) after a save, with nothing otherwise.
class MemberFormScreen : public RecordForm<UserDto>
{
    Q_OBJECT
public:
    explicit MemberFormScreen(std::optional<UserDto> member = std::nullopt,
                              std::optional<int> societeId = std::nullopt, QWidget *parent = nullptr);

    // Whether a user of role `current` may edit a user of role `member`
    // (none: a new user), and change his role.
    static bool mayEdit(Role current, std::optional<Role> member);
    static bool mayChangeRole(Role current, std::optional<Role> member);
    // The roles offered to a user of role `current`, with the member's own
    // role added at the end when it is not among them.
    static QStringList roleChoices(Role current, const QString &memberRole);

    bool isEditable() const { return editable_; }

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> loadAvatar(int id);
    QCoro::Task<> loadBalances(int id);
    QCoro::Task<bool> removeAvatar(int id);
    QCoro::Task<> store();
    QCoro::Task<> storeNew();
    QCoro::Task<> offerLink(UserDto account);
    QCoro::Task<> sendAvatar(UserDto saved);
    QWidget *buildBalancesPage();
    void applyPermissions();
    std::optional<int> memberId() const { return edited() ? edited()->id : std::nullopt; }

    std::optional<int> societeId_;
    Session session_;
    bool editable_ = false;

    PictureField *avatar_;
    ChoiceList *role_;
    ToggleSwitch *insleep_;
    QStackedWidget *balances_;
    QVBoxLayout *balanceCards_;
};

#pragma once

#include "services/users_service.h"
#include "widgets/form_screen.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class BusyIndicator;
class ChoiceList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// Creates or edits one account: identity, role, password, and the companies
// it belongs to. For an existing account a company is linked or unlinked as
// soon as it is ticked; for a new one the ticked companies are linked once it
// is created. Leaves with nothing.
class UserFormScreen : public FormScreen
{
    Q_OBJECT
public:
    explicit UserFormScreen(std::optional<UserDto> user = std::nullopt, QWidget *parent = nullptr);

    // The roles offered, in this order.
    static const QStringList &roles();

private:
    struct Line
    {
        QCheckBox *box;
        BusyIndicator *busy;
    };

    bool isExisting() const { return user_ && user_->id; }
    bool isSelected(int id) const;
    void showSocietes(const std::vector<SocieteDto> &societes);
    void refreshLine(int id);
    void onTicked(int id, bool ticked);

    QCoro::Task<> open();
    QCoro::Task<> toggleLink(int societeId, bool link);
    QCoro::Task<> store();

    std::optional<UserDto> user_;
    QLineEdit *nom_ = nullptr;
    QLineEdit *prenom_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *password_ = nullptr;
    ChoiceList *role_ = nullptr;
    BusyIndicator *loading_ = nullptr;
    QLabel *empty_ = nullptr;
    QWidget *linesBox_ = nullptr;
    QVBoxLayout *lines_ = nullptr;
    std::map<int, Line> lineOf_;
    // Ticked company ids, in the order they were ticked.
    std::vector<int> selected_;
    // Companies whose link or unlink request is running.
    std::set<int> running_;
};

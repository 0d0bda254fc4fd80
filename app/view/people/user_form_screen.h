#pragma once

#include "services/users_service.h"
#include "widgets/record_form.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class BusyIndicator;
class QCheckBox;
class QLabel;
class QVBoxLayout;

// Creates or edits one account: identity, role, password, and the companies
// it belongs to. For an existing account a company is linked or unlinked as
// soon as it is ticked; for a new one the ticked companies are linked once it
// is created. Leaves with the saved account (QVariant holding a UserDto) after
// a save, with nothing otherwise.
class UserFormScreen : public RecordForm<UserDto>
{
    Q_OBJECT
public:
    explicit UserFormScreen(std::optional<UserDto> user = std::nullopt, QWidget *parent = nullptr);

    // The roles offered, in this order.
    static const QStringList &roles();

protected:
    QCoro::Task<> opened() override;

private:
    struct Line
    {
        QCheckBox *box;
        BusyIndicator *busy;
    };

    bool isExisting() const { return edited() && edited()->id; }
    bool isSelected(int id) const;
    void showSocietes(const std::vector<SocieteDto> &societes);
    void refreshLine(int id);
    void onTicked(int id, bool ticked);

    QCoro::Task<> toggleLink(int societeId, bool link);
    QCoro::Task<> store();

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

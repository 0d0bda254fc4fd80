#pragma once

#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

class ChoiceList;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QStackedWidget;
class SearchCard;

// Packs of course credits sold to one member: per course type, a price (a
// pack), a number of packs and the unit price; saving records one purchase
// movement per course type bought. No invoice is made here: invoices are
// made later from the member's credit history.
class PurchaseCreditsScreen : public Screen
{
    Q_OBJECT
public:
    PurchaseCreditsScreen(int societeId, UserDto member, QWidget *parent = nullptr);
    ~PurchaseCreditsScreen() override;

    // The grand total shown under the table.
    double grandTotal() const;

protected:
    QCoro::Task<> opened() override;

private:
    struct RowState;
    enum class SortColumn { None = -1, Type, Tarif, Quantite, Prix, Total };

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> showBalances();
    void setRows(const std::vector<TypeCoursDto> &types, const std::vector<TarifDto> &tarifs);
    void chooseTarif(RowState &row);
    void resetRows();
    void setBusyState(bool busy);
    void updateActions();
    void updateRow(RowState &row);
    void updateTotal();
    void layoutRows();
    void sortBy(SortColumn column);

    int societeId_;
    UserDto member_;
    std::vector<std::unique_ptr<RowState>> rows_;
    bool busy_ = true;
    SortColumn sortColumn_ = SortColumn::None;
    bool ascending_ = true;

    QAction *balances_;
    QAction *reset_;
    QAction *save_;
    QStackedWidget *pages_;
    QWidget *noTypes_;
    SearchCard *filter_;
    QWidget *table_;
    QGridLayout *grid_;
    std::vector<QToolButton *> headers_;
    QLabel *total_;
};

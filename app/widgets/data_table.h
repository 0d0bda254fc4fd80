#pragma once

#include "services/list_model.h"

#include <QWidget>
#include <optional>
#include <vector>

class BusyIndicator;
class EmptyState;
class ErrorState;
class QAction;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTableView;
class SortHeader;

// The table of a list: a view over a list model, with the model's states
// (loading, error, empty) in place of the rows.
//
// Nothing is a widget per row: the "Actions" column's buttons, the check
// marks, chips and the tint of every other row are painted. The painted
// buttons are reached without a mouse too: every row action is in the row's
// context menu (right click, Menu key), Enter opens the row, Delete asks for
// the row's removal where the screen offers one, F5 refreshes, Ctrl+C copies
// the selected rows as tab-separated text that pastes into a spreadsheet.
class DataTable : public QWidget
{
    Q_OBJECT
public:
    DataTable(ListModelBase *model, const QString &objectName, QWidget *parent = nullptr);
    ~DataTable() override;

    ListModelBase *model() const { return model_; }
    QTableView *view() const { return view_; }

    // Shown when no row is left (none loaded, or none passing the filter).
    void setEmptyText(const QString &text);
    QString emptyText() const;
    EmptyState *emptyState() const { return empty_; }
    ErrorState *errorState() const { return error_; }
    // Whether a click on a row (or Enter) opens it; "Ouvrir" heads its menu.
    void setRowsOpen(bool open) { rowsOpen_ = open; }

    // F5 triggers it; screens may also put it in their title bar.
    QAction *refreshAction() const { return refresh_; }
    QAction *copyAction() const { return copy_; }

    // Where the button of an action is painted on a visible row, in viewport
    // coordinates; empty when the row does not offer it.
    QRect actionRect(int visibleRow, const QString &name) const;
    // Whether a visible row is painted with the alternate tint.
    bool isRowTinted(int visibleRow) const { return visibleRow % 2 == 0; }
    // The menu of a visible row, as right click opens it (the caller owns it).
    QMenu *rowMenu(int visibleRow);
    // Visible rows selected, in display order.
    std::vector<int> selectedRows() const;
    // Copies the selected rows (or the current one) to the clipboard.
    void copySelection();

signals:
    // A row was clicked, or Enter pressed on it (record index in the model's source order).
    void rowActivated(int sourceRow);
    void actionTriggered(const QString &name, int sourceRow);
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void applyColumnWidths();
    // The action button under a viewport position, if any.
    struct ActionHit
    {
        const ListModelBase::ActionInfo *info;
        bool enabled;
        QRect rect;
    };
    std::optional<ActionHit> actionAt(const QPoint &viewportPos) const;
    void triggerAt(const QPoint &viewportPos);
    void openMenu(int visibleRow, const QPoint &globalPos);
    void updateTint();

    ListModelBase *model_;
    QTableView *view_;
    SortHeader *header_;
    QStackedWidget *pages_;
    EmptyState *empty_;
    ErrorState *error_;
    QWidget *loadingPage_;
    BusyIndicator *busy_;
    QAction *refresh_;
    QAction *copy_;
    bool rowsOpen_ = true;
};

#pragma once

#include "services/audit_logs_service.h"
#include "services/users_service.h"
#include "widgets/screen.h"

#include <optional>
#include <vector>

class AuditEntryRow;
class BusyIndicator;
class ChoiceList;
class EmptyState;
class ErrorState;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The server's activity log, 50 entries a page in the server's order,
// optionally for one user: each entry opens on its request and the fields it
// changed. The screen only reads.
class AuditLogsScreen : public Screen
{
    Q_OBJECT
public:
    explicit AuditLogsScreen(QWidget *parent = nullptr);

    // The page shown, or loading.
    int page() const { return page_; }
    std::optional<int> userFilter() const { return filter_; }
    // The entries on screen.
    QList<AuditEntryRow *> rows() const { return rows_; }

protected:
    QCoro::Task<> opened() override;

private:
    QWidget *buildFilterBar();
    QWidget *buildFooter();
    QCoro::Task<> loadUsers();
    QCoro::Task<> load();
    void goToPage(int page);
    // Another user (or none) to filter on: back to page 1. The same one does nothing.
    void setFilter(std::optional<int> userId);
    void syncFilterBar();
    QCoro::Task<> openUserSearch();
    void showPage(const AuditPage &page);
    void showError(const QString &text);
    void showLoading();

    int page_ = 1;
    std::optional<int> filter_;
    std::vector<UserDto> users_;
    bool usersLoading_ = true;
    // The load whose answer the screen waits for; older answers are dropped.
    int pendingLoad_ = 0;
    std::vector<AuditEntry> entries_;
    int shownPage_ = 1;
    int pageCount_ = 1;

    ChoiceList *userChoice_;
    QToolButton *clearFilter_;
    QPushButton *searchUser_;
    QStackedWidget *content_;
    BusyIndicator *busy_;
    ErrorState *error_;
    EmptyState *empty_;
    QWidget *listPage_;
    QVBoxLayout *list_;
    QList<AuditEntryRow *> rows_;
    QWidget *footer_;
    QLabel *total_;
    QLabel *pageLabel_;
    QPushButton *previous_;
    QPushButton *next_;
};

#pragma once

#include "services/session.h"
#include "services/societes_service.h"
#include "services/users_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class BusyIndicator;
class DataTable;
class QLineEdit;
class QListWidget;
class QPushButton;
class Screen;
template <typename Row> class ListModel;

// The users linked to a company, in three tabs by role ("Admins", "Coachs",
// "Membres"): a picker that suggests users of the platform as one types,
// "Ajouter" by e-mail, "Nouveau" for a user not yet known, and the list of
// the linked users with "Retirer". A company not yet saved has no members to
// manage; the tab says so.
class SocieteMembersTab : public QWidget
{
    Q_OBJECT
public:
    enum Page { Admins, Coachs, Membres };

    // `screen` is the form holding the tab: it opens the member form, shows
    // the notices and runs the tab's work, so that the tab (inside it) lives
    // as long as that work.
    SocieteMembersTab(Screen *screen, std::optional<SocieteDto> societe, QWidget *parent = nullptr);
    ~SocieteMembersTab() override;

    // Who is signed in decides whether an administrator or coach added here
    // is also given that role.
    void setSession(const Session &session) { session_ = session; }
    // The linked users and, for the picker, every user of the platform,
    // side by side. Failures leave empty lists, silently.
    QCoro::Task<> load();

    bool isBusy() const { return busy_ > 0; }
    const std::vector<UserDto> &linked(Page page) const;

private:
    struct RolePage;

    void buildPage(Page page, const QString &title, Role role, const QString &key, const QString &empty);
    QCoro::Task<> loadUsers();
    QCoro::Task<> reloadLinked();
    void beginBusy();
    void endBusy();
    void showBusy();
    bool isLinked(int userId) const;
    void refreshSuggestions(RolePage &page);
    void choose(RolePage &page, int userId);
    QCoro::Task<> addTyped(RolePage &page);
    QCoro::Task<> addChosen(RolePage &page, UserDto user);
    QCoro::Task<> link(Role role, UserDto user);
    QCoro::Task<> unlink(UserDto user);
    QCoro::Task<> openMember(std::optional<UserDto> user);
    bool eventFilter(QObject *watched, QEvent *event) override;

    Screen *screen_;
    std::optional<SocieteDto> societe_;
    Session session_;
    std::vector<std::unique_ptr<RolePage>> pages_;
    std::vector<UserDto> everyone_;
    int busy_ = 0;
};

#pragma once

#include "services/cours_service.h"
#include "services/coursparticipants_service.h"
#include "services/users_service.h"
#include "widgets/screen.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class StatusBanner;

// Who takes part in one course: the approved registrations on one side, the
// company's other members on the other, with the requests waiting for a
// decision first. Staff approve or refuse requests and add or remove members
// under the course's places; a validated course is shown but not changed.
class CoursParticipantsScreen : public Screen
{
    Q_OBJECT
public:
    CoursParticipantsScreen(int societeId, int coursId, QWidget *parent = nullptr);
    ~CoursParticipantsScreen() override;

    const std::vector<CoursParticipantDto> &registrations() const { return registrations_; }
    StatusBanner *capacityBanner() const { return capacity_; }
    // Whether the course's attendance is validated: nothing may change then.
    bool isLocked() const;

protected:
    QCoro::Task<> opened() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pane;

    QCoro::Task<> load();
    QCoro::Task<> add(UserDto member);
    QCoro::Task<> decide(CoursParticipantDto registration, QString status);
    QCoro::Task<> remove(CoursParticipantDto registration);
    QCoro::Task<> openMember(UserDto member);
    // The registrations again, when the server may have moved others meanwhile
    // (a waiting member given the place freed, the ranks of those still waiting).
    QCoro::Task<> refreshWaitingList();
    // Every request runs with the busy flag set, which hides the lists.
    void setWorking(bool working);

    int inscrits() const;
    int places() const;
    const UserDto *memberById(int id) const;
    const CoursParticipantDto *pendingOf(int memberId) const;

    void refresh();
    void fillParticipants();
    void fillMembers();
    QWidget *participantRow(const CoursParticipantDto &registration);
    QWidget *memberRow(const UserDto &member);

    int societeId_;
    int coursId_;
    std::vector<UserDto> members_;
    std::vector<CoursParticipantDto> registrations_;
    std::optional<CoursDto> cours_;
    bool working_ = false;

    StatusBanner *capacity_;
    StatusBanner *locked_;
    QBoxLayout *panes_;
    std::unique_ptr<Pane> participantsPane_;
    std::unique_ptr<Pane> membersPane_;
    // A long press on a participant opens his member form.
    QTimer longPress_;
    std::optional<int> pressedMember_;
};

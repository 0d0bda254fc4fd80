#pragma once

#include "services/cours_service.h"
#include "services/coursparticipants_service.h"
#include "services/users_service.h"
#include "widgets/screen.h"

#include <map>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class StatusBanner;

// Marks, on each approved registration of one course, whether the member came
// and whether an absent member is charged all the same; "Valider" then has the
// server record the credit movements and locks the course. Leaves with true
// after a validation.
class CoursAttendanceScreen : public Screen
{
    Q_OBJECT
public:
    CoursAttendanceScreen(int societeId, int coursId, QWidget *parent = nullptr);

    const std::vector<CoursParticipantDto> &registrations() const { return registrations_; }
    bool isLocked() const;
    QAction *validateAction() const { return validate_; }

    // The coupling of the two marks: a member marked present is never charged as absent.
    static CoursParticipantChange presenceChange(bool present);
    // "Présent", or "Absent" and whether the absence is charged.
    static QString stateText(const CoursParticipantDto &registration);

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> change(CoursParticipantDto registration, CoursParticipantChange fields);
    QCoro::Task<> validateAttendance();
    void setWorking(bool working);
    void refresh();
    QWidget *row(const CoursParticipantDto &registration);

    int societeId_;
    int coursId_;
    std::optional<CoursDto> cours_;
    std::vector<CoursParticipantDto> registrations_;
    std::map<int, UserDto> users_;
    bool working_ = false;

    QAction *validate_;
    QStackedWidget *stack_;
    StatusBanner *locked_;
    QVBoxLayout *rows_;
    QLabel *empty_;
};

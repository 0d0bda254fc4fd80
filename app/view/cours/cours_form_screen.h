#pragma once

#include "services/cours_service.h"
#include "services/plans_service.h"
#include "services/societes_service.h"
#include "widgets/form_screen.h"

#include <QDateTime>
#include <optional>
#include <vector>

class ChoiceList;
class DateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TimeField;

// Creates a course or changes one: its company, room, type and coach, its
// date and hours (rounded to the calendar's slot), its places and remarks.
// From a saved course it reaches the registrations, the attendance and the
// repetition of the course, and fills itself from a training plan. Leaves with
// true once saved; a validated course opens locked.
class CoursFormScreen : public FormScreen
{
    Q_OBJECT
public:
    // `cours` to edit, or none for a new course with what the caller chose
    // already: a company, a room, and the start and end as ISO-8601 texts
    // (the calendar passes them so; a text that is no date-time is ignored).
    explicit CoursFormScreen(std::optional<CoursDto> cours = std::nullopt,
                             std::optional<int> societeId = std::nullopt,
                             std::optional<int> salleId = std::nullopt, const QString &start = {},
                             const QString &end = {}, QWidget *parent = nullptr);

    // A new course in a room from `start` to `end`, as the calendar asks for
    // a range chosen on it. The company may be unknown (the first of the
    // user's is taken, and the room kept only when it is one of its rooms).
    static CoursFormScreen *forSlot(std::optional<int> societeId, std::optional<int> salleId,
                                    const QDateTime &start, const QDateTime &end);

    // The start and end as the form holds them.
    std::optional<QDateTime> start() const { return start_; }
    std::optional<QDateTime> end() const { return end_; }
    int slotMinutes() const { return slot_; }
    bool isLocked() const { return locked_; }
    // What "Enregistrer" sends, as the fields hold it.
    CoursDto draft() const;

    // The choices of a date, a start time or an end time, as the pickers
    // hand them over; each moves the other bound as the form's rules say.
    void chooseDate(const QDate &date);
    void chooseStartTime(const QTime &time);
    void chooseEndTime(const QTime &time);

signals:
    // Copies of the course were made (a repetition): the lists behind the
    // form have new rows, saved or not.
    void coursesAdded();

protected:
    QCoro::Task<> opened() override;

private:
    // Rounds to the slot: a time on a slot stays (without its seconds); any
    // other goes back to the slot before, or on to the next one when `up`.
    QDateTime roundToSlot(const QDateTime &t, bool up) const;
    int slot() const { return slot_ > 0 ? slot_ : 1; }
    void showDateTimes();
    void refreshSummary();
    void refreshButtons();

    QCoro::Task<> loadChoices(int societeId);
    QCoro::Task<> loadSalles(int societeId, int generation);
    QCoro::Task<> loadTypes(int societeId, int generation);
    QCoro::Task<> loadCoaches(int societeId, int generation);
    QCoro::Task<> loadApproved();
    void chooseSociete(const QVariant &value);

    QCoro::Task<> store();
    QCoro::Task<> openParticipants();
    QCoro::Task<> openAttendance();
    QCoro::Task<> importPlan();
    QCoro::Task<> repeat();

    // The saved course's id and company, when both are known: what the
    // buttons under the summary need.
    std::optional<int> savedId() const;

    std::optional<CoursDto> cours_;
    bool locked_ = false;
    int slot_ = 15;
    std::optional<QDateTime> start_, end_;
    // The selections, kept apart from the lists: a room chosen before its
    // company's rooms have arrived is still chosen once they are there.
    std::optional<int> societeId_, salleId_, typeId_, coachId_;
    std::vector<SocieteDto> societes_;
    int approved_ = 0;
    // Counts the loads of the choice lists: an answer for a company the user
    // has left meanwhile is dropped.
    int generation_ = 0;

    QLineEdit *nom_;
    ChoiceList *societe_, *salle_, *type_, *coach_;
    DateField *date_;
    TimeField *startTime_, *endTime_;
    QLineEdit *places_;
    QPlainTextEdit *remarquesCoach_, *remarquesClient_;
    QLabel *summary_;
    QPushButton *participants_, *import_, *exercises_, *repeat_;
    QAction *attendance_ = nullptr;
};

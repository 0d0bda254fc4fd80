#pragma once

#include "services/rest_resource.h"

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// One dated class of a course type, in one room, with one coach.
struct CoursDto
{
    std::optional<int> id;
    QString nom;
    std::optional<int> typeCoursId;
    int nbreCours = 1;
    std::optional<int> coachId, salleId;
    std::optional<QString> dateCours;  // YYYY-MM-DD
    std::optional<QString> heureDebut; // HH:MM:SS
    std::optional<QString> heureFin;   // HH:MM:SS
    // Carried through as the server sent them; the client never reads them.
    std::optional<QString> inscriptionDebut, inscriptionFin;
    std::optional<int> nbrePlace; // none: no limit of places
    std::optional<QString> remarquesCoach, remarquesClient;
    int societeId = 0;
    // A validated course is locked in every course screen.
    bool attendanceValidated = false;
    bool canceled = false;

    static CoursDto fromJson(const Json &j);
    Json toJson() const;
};

// A person named in the members' course offer.
struct CoursPersonRef
{
    int id = 0;
    std::optional<QString> nom, prenom;

    static CoursPersonRef fromJson(const Json &j);
    // First and last name, trimmed, empty ones left out; "Coach #" + id when both are empty.
    QString displayName() const;
};

// A room named in the members' course offer.
struct CoursSalleRef
{
    int id = 0;
    std::optional<QString> nom;

    static CoursSalleRef fromJson(const Json &j);
    // Its name, or "Salle #" + id when it has none.
    QString displayName() const;
};

// A course as offered to the signed-in member, with its places and his own
// registration status. Read only: the client never sends it back.
struct AvailableCoursDto
{
    int id = 0;
    int societeId = 0;
    QString nom = QStringLiteral("Cours");
    std::optional<QString> dateCours, heureDebut, heureFin;
    std::optional<int> typeCoursId, coachId, salleId;
    std::optional<int> nbrePlace; // none: unlimited
    int inscriptions = 0;
    std::optional<int> placesRestantes;
    std::optional<QString> myStatus; // "pending", "approved", "rejected"
    // The member's place on the waiting list of a full course (1 = first),
    // sent beside a pending request only.
    std::optional<int> myRangAttente;
    std::optional<CoursPersonRef> coach;
    std::optional<CoursSalleRef> salle;

    static AvailableCoursDto fromJson(const Json &j);

    // The coach's name; "Coach #" + coachId without a reference, "—" without either.
    QString coachName() const;
    // The room's name; "Salle #" + salleId without a reference, "—" without either.
    QString salleName() const;
    // The same course once the member has asked for a place; a waiting-list
    // rank belonged to the former request and is dropped.
    AvailableCoursDto withMyStatus(const QString &status) const;
};

// Filters of the course list; each is sent only when given.
struct CoursFilter
{
    std::optional<int> societeId;
    std::optional<int> coachId;
    std::optional<int> salleId;
    std::optional<QDate> date;
};

// What repeating a course made: the copies created, and the dates left out
// because the room already held a course at that time.
struct CoursRepeatResult
{
    std::vector<CoursDto> created;
    std::vector<QDate> skippedDates;

    static CoursRepeatResult fromJson(const Json &j);
};

class CoursService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<CoursDto>> list(CoursFilter filter = {});
    QCoro::Task<CoursDto> getById(int id);
    QCoro::Task<CoursDto> create(CoursDto dto);
    QCoro::Task<CoursDto> update(int id, CoursDto dto);
    QCoro::Task<> cancel(int id);
    QCoro::Task<> remove(int id);
    // The courses offered to the signed-in member.
    QCoro::Task<std::vector<AvailableCoursDto>> available();
    // Course id → number of participants; ids the server leaves out are absent.
    QCoro::Task<std::map<int, int>> countParticipants(std::vector<int> ids);
    // Locks the course; gives the number of credit movements the server created.
    QCoro::Task<int> validateAttendance(int id);
    // Copies the course every `everyWeeks` weeks up to `until` (included),
    // leaving out the dates where its room is taken; the server decides and
    // writes the copies in one go.
    QCoro::Task<CoursRepeatResult> repeat(int id, int everyWeeks, QDate until);
};

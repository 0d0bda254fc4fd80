#pragma once

#include "services/rest_resource.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Registration statuses and how every screen reads them.
namespace registration {
inline const QString Pending = QStringLiteral("pending");
inline const QString Approved = QStringLiteral("approved");
inline const QString Rejected = QStringLiteral("rejected");

// Exactly "approved", or no status at all: registrations made before requests
// existed carry none and are participants.
bool isApproved(const std::optional<QString> &status);
// "pending" in any letter case.
bool isPending(const std::optional<QString> &status);
// "rejected" in any letter case.
bool isRejected(const std::optional<QString> &status);
} // namespace registration

// One member's registration to one course.
struct CoursParticipantDto
{
    std::optional<int> id;
    int societeId = 0;
    int coursId = 0;
    int clientId = 0; // the member's user id
    std::optional<bool> prevuSms, prevuEmail;
    std::optional<bool> present;  // the member attended
    std::optional<bool> decompte; // a course credit is to be debited
    std::optional<QString> status;
    std::optional<QDateTime> requestedAt;
    std::optional<int> validatedBy; // user id
    // The place of a pending request on the waiting list of a full course (1 = next
    // served); none otherwise. Worked out by the server, never sent back.
    std::optional<int> rangAttente;

    static CoursParticipantDto fromJson(const Json &j);
    Json toJson() const;

    bool isApproved() const { return registration::isApproved(status); }
    bool isPending() const { return registration::isPending(status); }
    bool isRejected() const { return registration::isRejected(status); }
    bool isWaiting() const { return isPending() && rangAttente.has_value(); }

    // A member asking for a place: pending, not present.
    static CoursParticipantDto memberRequest(int societeId, int coursId, int clientId);
    // Staff adding a member directly: approved, nothing else set.
    static CoursParticipantDto staffAddition(int societeId, int coursId, int clientId);
};

// A partial update of a registration: only the fields given are sent.
struct CoursParticipantChange
{
    std::optional<bool> prevuSms, prevuEmail, present, decompte;
    std::optional<QString> status;

    Json toJson() const;

    static CoursParticipantChange toStatus(const QString &status);
    static CoursParticipantChange attendance(bool present, bool decompte);
};

class CoursParticipantsService : public RestResource
{
public:
    using RestResource::RestResource;

    // `status` may list several statuses separated by ",", e.g. "pending,approved".
    QCoro::Task<std::vector<CoursParticipantDto>> list(std::optional<int> coursId, QString status = {});
    QCoro::Task<CoursParticipantDto> create(CoursParticipantDto dto);
    QCoro::Task<CoursParticipantDto> update(int id, CoursParticipantChange fields);
    QCoro::Task<> remove(int id);
};

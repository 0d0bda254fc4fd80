#pragma once

#include "services/rest_service.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// One entry of the server's activity log: who did what to which record,
// through which request, and which fields changed.
struct AuditEntry
{
    std::optional<int> actorUserId;
    std::optional<QString> actorEmail;
    std::optional<QString> actorRole;
    std::optional<QString> actorNom;
    std::optional<QString> actorPrenom;
    QString action = QStringLiteral("UNKNOWN");
    QString entity = QStringLiteral("application");
    std::optional<QString> entityId;
    // Changed field → its {"from": …, "to": …} object, in the server's order.
    std::vector<std::pair<QString, Json>> changes;
    QString createdAt;
    std::optional<QString> requestMethod;
    std::optional<QString> requestPath;
    std::optional<int> statusCode;
    std::optional<QString> ipAddress;

    static AuditEntry fromJson(const Json &j);
};

// One page of the log.
struct AuditPage
{
    std::vector<AuditEntry> entries;
    int total = 0;
    int page = 1;
    int limit = 50;

    // Reads a page answer; `requestedPage` stands in when the server names none.
    static AuditPage fromJson(const Json &j, int requestedPage);
    // At least 1, whatever the server counted.
    int pageCount() const;
};

class AuditLogsService : public RestService
{
public:
    using RestService::RestService;

    static constexpr int PageSize = 50;

    // Page `page` (from 1) of the log, of one actor's entries when given.
    QCoro::Task<AuditPage> page(int page, std::optional<int> actorUserId = std::nullopt);
};

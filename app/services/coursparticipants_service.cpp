/*
 * Turns course registrations into JSON and back, decides how their status text is understood, and
 * sends the requests that list, create, change and delete them. A registration is read whole into
 * a CoursParticipantDto and written whole for a create, while a later change travels as a
 * CoursParticipantChange holding just the fields to alter. The service methods put together a
 * path, a body and the refusal texts, and leave most of the exchange to the helpers of
 * RestResource. update makes its own PUT: it sends a change but reads back a full registration.
 */
#include "services/coursparticipants_service.h"

#include "services/errors.h"
#include "services/wire_time.h"

#include <QStringList>

namespace {
const QString InscriptionNotFound = QStringLiteral("Inscription non trouvée");

QString inscriptionPath(int id)
{
    return QStringLiteral("/courssparticipants/%1").arg(id);
}
} // namespace

namespace registration {
bool isApproved(const std::optional<QString> &status)
{
    // The missing status is tested first, since reading an empty optional is undefined. The
    // comparison is case-sensitive, unlike the two below: "approved" passes, "Approved" and an
    // empty text do not.
    return !status || *status == Approved;
}
bool isPending(const std::optional<QString> &status)
{
    // No status gives false, so a registration without one is approved and not also pending.
    // "PENDING" is lowered first and matches.
    return status && status->toLower() == Pending;
}
bool isRejected(const std::optional<QString> &status)
{
    return status && status->toLower() == Rejected;
}
} // namespace registration

CoursParticipantDto CoursParticipantDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "l'inscription");
    CoursParticipantDto p;
    p.id = readOptTruncatedInt(j, "id");
    p.societeId = readTruncatedInt(j, "societeId");
    p.coursId = readTruncatedInt(j, "coursId");
    p.clientId = readTruncatedInt(j, "clientId");
    p.prevuSms = readOptBool(j, "prevuSms");
    p.prevuEmail = readOptBool(j, "prevuEmail");
    p.present = readOptBool(j, "present");
    p.decompte = readOptBool(j, "decompte");
    p.status = readOptString(j, "status");
    // Only informative: a text that is not a date-time is dropped, not fatal.
    p.requestedAt = readOptDateTime(j, "requestedAt");
    p.validatedBy = readOptInt(j, "validatedBy");
    p.rangAttente = readOptInt(j, "rangAttente");
    return p;
}

Json CoursParticipantDto::toJson() const
{
    using json::put;
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "societeId", societeId);
    put(j, "coursId", coursId);
    put(j, "clientId", clientId);
    putOpt(j, "prevuSms", prevuSms);
    putOpt(j, "prevuEmail", prevuEmail);
    putOpt(j, "present", present);
    putOpt(j, "decompte", decompte);
    putOpt(j, "status", status);
    // Formatted by hand because the value is a QDateTime and needs its wire text. When it is
    // unset, the key is left out.
    if (requestedAt) put(j, "requestedAt", wire::fmtDateTime(*requestedAt));
    putOpt(j, "validatedBy", validatedBy);
    return j;
}

CoursParticipantDto CoursParticipantDto::memberRequest(int societeId, int coursId, int clientId)
{
    CoursParticipantDto p;
    p.societeId = societeId;
    p.coursId = coursId;
    p.clientId = clientId;
    // An explicit false, so the key is sent. staffAddition leaves present unset, which keeps it
    // out of the JSON.
    p.present = false;
    p.status = registration::Pending;
    return p;
}

CoursParticipantDto CoursParticipantDto::staffAddition(int societeId, int coursId, int clientId)
{
    CoursParticipantDto p;
    p.societeId = societeId;
    p.coursId = coursId;
    p.clientId = clientId;
    p.status = registration::Approved;
    return p;
}

Json CoursParticipantChange::toJson() const
{
    using json::putOpt;
    // A false that was given still counts as given: attendance(true, false) yields
    // {"present":true,"decompte":false}, and a change with nothing set yields an empty object.
    Json j = Json::object();
    putOpt(j, "prevuSms", prevuSms);
    putOpt(j, "prevuEmail", prevuEmail);
    putOpt(j, "present", present);
    putOpt(j, "decompte", decompte);
    putOpt(j, "status", status);
    return j;
}

CoursParticipantChange CoursParticipantChange::toStatus(const QString &status)
{
    CoursParticipantChange c;
    c.status = status;
    return c;
}

CoursParticipantChange CoursParticipantChange::attendance(bool present, bool decompte)
{
    CoursParticipantChange c;
    c.present = present;
    c.decompte = decompte;
    return c;
}

QCoro::Task<std::vector<CoursParticipantDto>> CoursParticipantsService::list(std::optional<int> coursId,
                                                                             QString status)
{
    std::vector<std::pair<QString, QString>> query;
    // With no course and an empty status, the query stays empty and the list is unfiltered.
    if (coursId) query.emplace_back(QStringLiteral("coursId"), QString::number(*coursId));
    if (!status.isEmpty()) {
        // Each status is escaped on its own; the commas between them are the
        // server's list separator and stay as they are.
        QStringList values = status.split(u',');
        for (QString &v : values)
            v = escapeQueryValue(v);
        query.emplace_back(QStringLiteral("status"), values.join(u','));
    }
    return getList<CoursParticipantDto>(QStringLiteral("/courssparticipants") + queryString(query));
}

QCoro::Task<CoursParticipantDto> CoursParticipantsService::create(CoursParticipantDto dto)
{
    return postRecord(QStringLiteral("/courssparticipants"), std::move(dto), Refusal::create(), {201, 202});
}

QCoro::Task<CoursParticipantDto> CoursParticipantsService::update(int id, CoursParticipantChange fields)
{
    const ApiResponse r = co_await api().put(inscriptionPath(id), bodyOf(fields));
    // The status has to be checked before the body is decoded, because the body of a refusal is
    // not a registration.
    expectOk(r, {200}, Refusal::update(InscriptionNotFound));
    co_return readOne<CoursParticipantDto>(r);
}

QCoro::Task<> CoursParticipantsService::remove(int id)
{
    return deleteRecord(inscriptionPath(id), Refusal::remove(InscriptionNotFound));
}

// Feeds arbitrary bytes to the client's record readers and to the token claims
// decoding. The first byte picks the reader; the rest is the server's answer (or the
// token payload). A reader may refuse its input with a DecodeError; anything else
// escaping it, or any sanitizer report, is a fault.
#include "services/audit_logs_service.h"
#include "services/auth_service.h"
#include "services/calendar_service.h"
#include "services/cours_exercices_service.h"
#include "services/cours_service.h"
#include "services/coursparticipants_service.h"
#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/exercice_categories_service.h"
#include "services/exercices_service.h"
#include "services/invoices_service.h"
#include "services/json_read.h"
#include "services/plans_service.h"
#include "services/salles_service.h"
#include "services/societes_service.h"
#include "services/subscription_plans_service.h"
#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using Reader = void (*)(const Json &);

template <typename T> void one(const Json &j)
{
    (void)T::fromJson(j);
}

// Lists go through the shared list reader, as the services read them.
template <typename T> void list(const Json &j)
{
    (void)json::readList<T>(j);
}

void auditPage(const Json &j)
{
    (void)AuditPage::fromJson(j, 1);
}

const Reader kReaders[] = {
    one<AuditEntry>,
    auditPage,
    one<CalendarEvent>,
    one<CoursExerciceDto>,
    one<CoursDto>,
    one<CoursPersonRef>,
    one<CoursSalleRef>,
    one<AvailableCoursDto>,
    one<CoursParticipantDto>,
    one<DecompteDto>,
    one<ExerciceCategoryDto>,
    one<ExerciseCategoryRef>,
    one<ExerciceDto>,
    one<DocHeadDto>,
    one<DocDetDto>,
    one<PlanDto>,
    one<PlanExerciceDto>,
    one<SalleDto>,
    one<SocieteDto>,
    one<SubscriptionPlanDto>,
    one<TarifDto>,
    one<TypeCoursDto>,
    one<UserDto>,
    list<CoursDto>,
    list<UserDto>,
    list<DecompteDto>,
    list<DocHeadDto>,
    list<AvailableCoursDto>,
    list<CalendarEvent>,
    list<CoursParticipantDto>,
};
constexpr std::size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

// The claims decoding gets the rest as the token's payload, wrapped as a token.
void claims(const QByteArray &payload)
{
    const QByteArray token =
        "eyJhbGciOiJIUzI1NiJ9." +
        payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".c2ln";
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    (void)decodeClaims(QString::fromLatin1(token), now);
    // The same bytes as a raw token: any three dot-separated parts.
    (void)decodeClaims(QString::fromUtf8(payload), now);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const std::size_t pick = data[0] % (kReaderCount + 1);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (pick == kReaderCount) {
        claims(rest);
        return 0;
    }
    try {
        const Json j = json::parse(rest);
        kReaders[pick](j);
    } catch (const KelumoError &) {
        // Refused with a message: what a bad answer must give.
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reader %zu let an unexpected exception through: %s\n", pick, e.what());
        std::abort();
    }
    return 0;
}

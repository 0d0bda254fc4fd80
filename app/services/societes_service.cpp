/*
 * Reads and writes companies and their logos over REST. The record operations go through the
 * RestResource templates and raise a ServiceError when refused, most of them with a text of their
 * own for 403. Both lists pass through activeFirst, so the company the user works in leads
 * whichever endpoint answered. The logo calls set their own timeouts and the statuses that end the
 * search over server addresses; of these only the upload raises on a refusal, while download and
 * removal log it and return an empty or false result.
 */
#include "services/societes_service.h"

#include "services/errors.h"

#include <QLoggingCategory>
#include <chrono>

Q_LOGGING_CATEGORY(lcSocietes, "kelumo.societes")

using namespace std::chrono_literals;

namespace {
const QString SocieteNotFound = QStringLiteral("Société non trouvée");
const QString Forbidden = QStringLiteral("Accès refusé");
constexpr auto LogoDownloadTimeout = 12s;
constexpr auto LogoUploadTimeout = 20s;
constexpr auto LogoRemovalTimeout = 10s;

QString societePath(int id) { return QStringLiteral("/societes/%1").arg(id); }
QString logoPath(int id)
{
    return societePath(id) + QStringLiteral("/logo");
}
} // namespace

// Only nom goes through a reader for required values; the other fields may be absent, including
// the id. Limits and coach permissions therefore stay empty when the server omits them, which is
// not the same as 0 or false, and callers have to decide what empty means.
SocieteDto SocieteDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la société");
    SocieteDto s;
    s.id = readOptInt(j, "id");
    s.nom = readString(j, "nom");
    s.email = readOptString(j, "email");
    s.gsm = readOptString(j, "gsm");
    s.numTva = readOptString(j, "numTva");
    s.adresse = readOptString(j, "adresse");
    s.localite = readOptString(j, "localite");
    s.codePostal = readOptString(j, "codePostal");
    s.pays = readOptString(j, "pays");
    s.siteWeb = readOptString(j, "siteWeb");
    s.raisonsociale = readOptString(j, "raisonsociale");
    s.nombremaxclient = readOptInt(j, "nombremaxclient");
    s.nbreclientactuel = readOptInt(j, "nbreclientactuel");
    s.nbremaxerciceutilisateur = readOptInt(j, "nbremaxerciceutilisateur");
    s.nbremaxcoach = readOptInt(j, "nbremaxcoach");
    s.nbremaxsalle = readOptInt(j, "nbremaxsalle");
    s.tauxdetva = readOptDouble(j, "tauxdetva");
    s.codetva = readOptString(j, "codetva");
    s.nombanque = readOptString(j, "nombanque");
    s.iban = readOptString(j, "iban");
    s.bic = readOptString(j, "bic");
    s.texteinvite = readOptString(j, "texteinvite");
    s.notederappelaustart = readOptString(j, "notederappelaustart");
    s.allowCoachBilling = readOptBool(j, "allowCoachBilling");
    s.codeJournal = readOptString(j, "codeJournal");
    s.coachCRUDuser = readOptBool(j, "coachCRUDuser");
    s.coachcanviewtransaction = readOptBool(j, "coachcanviewtransaction");
    s.coachCRUDtransaction = readOptBool(j, "coachCRUDtransaction");
    s.coachcanviewsalle = readOptBool(j, "coachcanviewsalle");
    s.coachCRUDsalle = readOptBool(j, "coachCRUDsalle");
    s.backcolor = readOptString(j, "backcolor");
    s.buttoncolor = readOptString(j, "buttoncolor");
    s.fontcolor = readOptString(j, "fontcolor");
    return s;
}

// Writes the same keys that fromJson reads. A key the struct does not know is dropped on reading
// and so is missing from the body of a later update; add new fields on both sides.
Json SocieteDto::toJson() const
{
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    json::put(j, "nom", nom);
    putOpt(j, "email", email);
    putOpt(j, "gsm", gsm);
    putOpt(j, "numTva", numTva);
    putOpt(j, "adresse", adresse);
    putOpt(j, "localite", localite);
    putOpt(j, "codePostal", codePostal);
    putOpt(j, "pays", pays);
    putOpt(j, "siteWeb", siteWeb);
    putOpt(j, "raisonsociale", raisonsociale);
    putOpt(j, "nombremaxclient", nombremaxclient);
    putOpt(j, "nbreclientactuel", nbreclientactuel);
    putOpt(j, "nbremaxerciceutilisateur", nbremaxerciceutilisateur);
    putOpt(j, "nbremaxcoach", nbremaxcoach);
    putOpt(j, "nbremaxsalle", nbremaxsalle);
    putOpt(j, "tauxdetva", tauxdetva);
    putOpt(j, "codetva", codetva);
    putOpt(j, "nombanque", nombanque);
    putOpt(j, "iban", iban);
    putOpt(j, "bic", bic);
    putOpt(j, "texteinvite", texteinvite);
    putOpt(j, "notederappelaustart", notederappelaustart);
    putOpt(j, "coachCRUDuser", coachCRUDuser);
    putOpt(j, "coachcanviewtransaction", coachcanviewtransaction);
    putOpt(j, "coachCRUDtransaction", coachCRUDtransaction);
    putOpt(j, "coachcanviewsalle", coachcanviewsalle);
    putOpt(j, "coachCRUDsalle", coachCRUDsalle);
    putOpt(j, "backcolor", backcolor);
    putOpt(j, "buttoncolor", buttoncolor);
    putOpt(j, "fontcolor", fontcolor);
    putOpt(j, "allowCoachBilling", allowCoachBilling);
    putOpt(j, "codeJournal", codeJournal);
    return j;
}

// Moves the company whose id is in ActiveSocieteStore to the front and leaves the list as it came
// when no id is stored, when the id is not in the list or when it already leads. A record without
// an id never matches, since activeId is known to be set by then.
std::vector<SocieteDto> SocietesService::activeFirst(std::vector<SocieteDto> list)
{
    const auto activeId = ActiveSocieteStore::readId();
    if (!activeId) return list;
    auto it = std::find_if(list.begin(), list.end(), [&](const SocieteDto &s) { return s.id == activeId; });
    if (it == list.end() || it == list.begin()) return list;
    // Rotating, unlike swapping, keeps the others in the server's order: with 3 active, ids 5, 8,
    // 3, 9 become 3, 5, 8, 9. The end test above must come first, as it + 1 would step past the
    // end.
    std::rotate(list.begin(), it, it + 1);
    return list;
}

QCoro::Task<std::vector<SocieteDto>> SocietesService::list()
{
    const Refusal how = Refusal::read().with(403, Forbidden);
    co_return activeFirst(co_await getList<SocieteDto>(QStringLiteral("/societes"), how));
}

// A SuperAdmin gets every company that list returns; anyone else, including a user without claims,
// is sent to /societes/mine. An exception while reading the claims reaches the caller.
QCoro::Task<std::vector<SocieteDto>> SocietesService::mineList()
{
    const auto claims = co_await auth().getCurrentUserClaims();
    // No second activeFirst is needed, because list has already applied it.
    if (claims && claims->hasRole(roles::SuperAdmin)) co_return co_await list();
    const ApiResponse r = co_await api().get(QStringLiteral("/societes/mine"));
    // A user in no company yet: nothing to list, nothing wrong.
    if (r.status == 404) co_return std::vector<SocieteDto>{};
    expectOk(r, {200}, Refusal::read());
    co_return activeFirst(readMany<SocieteDto>(r));
}

QCoro::Task<SocieteDto> SocietesService::getById(int id)
{
    return getRecord<SocieteDto>(societePath(id), Refusal::read(SocieteNotFound).with(403, Forbidden));
}

// The 403 text wins over the server's message. For a body {"message":"x"}, a 403 reads "Accès
// refusé" and a 400 reads "x"; a 500 with a body that is not JSON reads "Création échouée (500)".
QCoro::Task<SocieteDto> SocietesService::create(SocieteDto dto)
{
    return postRecord(QStringLiteral("/societes"), std::move(dto), Refusal::create().with(403, Forbidden));
}

QCoro::Task<SocieteDto> SocietesService::update(int id, SocieteDto dto)
{
    return putRecord(societePath(id), std::move(dto), Refusal::update(SocieteNotFound).with(403, Forbidden));
}

QCoro::Task<> SocietesService::remove(int id)
{
    return deleteRecord(societePath(id), Refusal::remove(SocieteNotFound).with(403, Forbidden));
}

// No logo, a refusal and a failed transfer all come back as nullopt, and only the debug log tells
// them apart.
QCoro::Task<std::optional<QByteArray>> SocietesService::getLogo(int id)
{
    // Screens draw the logo when it comes and carry on without it otherwise:
    // nothing here may fail them, not even an unreadable token store.
    TransferOptions options;
    options.timeout = LogoDownloadTimeout;
    // Another address may hold the logo when one answers with an error.
    options.finalStatuses = {200, 401, 404};
    options.tokenOptional = true;
    try {
        const HttpAnswer answer = co_await api().getBytes(logoPath(id), std::move(options));
        // An empty body with a 200 still gives a set optional, so callers that draw the bytes
        // should test for emptiness as well.
        if (answer.status == 200) co_return answer.body;
        qCDebug(lcSocietes) << "logo" << id << "answered" << answer.status;
    } catch (const std::exception &e) {
        qCDebug(lcSocietes) << "logo" << id << "failed:" << e.what();
    }
    co_return std::nullopt;
}

// Success is a 204 and nothing else; any other final status, even a 200, raises. The bytes go out
// under a fixed file name, and their format is not checked here.
QCoro::Task<> SocietesService::uploadLogo(int id, QByteArray bytes)
{
    TransferOptions options;
    // A large picture may take its time to go out: only the wait for the
    // server's verdict is bounded, not the reading of it.
    options.timeout = LogoUploadTimeout;
    options.timeoutUntilHead = true;
    // Every refusal is worth another address; the last one's word is raised.
    options.finalStatuses = {204};
    FilePart logo{"logo", QStringLiteral("logo.png"), std::move(bytes)};
    logo.declareLength = true;
    const HttpAnswer answer = co_await api().postMultipart(logoPath(id), std::move(logo), std::move(options));
    // Without a server key or a "%2" in the pattern, the answer's body is not shown: a 413 reads
    // "Upload échoué (413)".
    if (answer.status != 204) refuse(answer, Refusal::saying(QStringLiteral("Upload échoué (%1)")));
}

// Returns true only for a 204. Refusals and exceptions derived from std::exception give false, so
// the caller must check the result to learn that the logo may still be there.
QCoro::Task<bool> SocietesService::removeLogo(int id)
{
    TransferOptions options;
    options.timeout = LogoRemovalTimeout;
    // Another address may still hold the logo when one refuses; after a 401
    // the session is over and no other address is worth asking.
    options.finalStatuses = {204, 401};
    try {
        // The co_await stays inside the try so that a timeout or connection error raised while
        // waiting ends as false too.
        const HttpAnswer answer = co_await api().removeRaw(logoPath(id), std::move(options));
        if (answer.status == 204) co_return true;
        qCDebug(lcSocietes) << "logo removal" << id << "answered" << answer.status;
    } catch (const std::exception &e) {
        qCDebug(lcSocietes) << "logo removal" << id << "failed:" << e.what();
    }
    co_return false;
}

#include "services/users_service.h"

#include "services/errors.h"

#include <QUrl>

namespace {
const QString UserNotFound = QStringLiteral("Utilisateur non trouvé");
const QString LinkNotFound = QStringLiteral("Utilisateur ou société non trouvée");

QString userPath(int id)
{
    return QStringLiteral("/users/%1").arg(id);
}
QString societeLink(int userId, int societeId)
{
    return QStringLiteral("/users/%1/societes/%2").arg(userId).arg(societeId);
}

QString avatarPath(int userId)
{
    return userPath(userId) + QStringLiteral("/avatar");
}

// The avatar transfers go to the main server only, with no bound of our own,
// and a 401 there is a failure of the picture, not the end of the session.
TransferOptions avatarTransfer()
{
    TransferOptions options;
    options.tryFallbacks = false;
    options.unauthorizedEndsSession = false;
    return options;
}
} // namespace

const std::vector<json::Field<UserDto>> &UserDto::jsonFields()
{
    // In the order the reader checks them: the first wrong one is the one told.
    static const std::vector<json::Field<UserDto>> fields{
        {"id", &UserDto::id},
        {"nom", &UserDto::nom},
        {"prenom", &UserDto::prenom},
        {"email", &UserDto::email},
        {"gsm", &UserDto::gsm},
        {"telephone", &UserDto::telephone},
        {"numeroTva", &UserDto::numeroTva},
        {"adresse", &UserDto::adresse},
        {"codePostal", &UserDto::codePostal},
        {"localite", &UserDto::localite},
        {"pays", &UserDto::pays},
        {"color", &UserDto::color},
        {"colorFont", &UserDto::colorFont},
        {"iban", &UserDto::iban},
        {"bic", &UserDto::bic},
        {"banqueNom", &UserDto::banqueNom},
        {"raisonSociale", &UserDto::raisonSociale},
        {"emailPromoOk", &UserDto::emailPromoOk},
        {"typeuser", &UserDto::typeuser},
        {"insleep", &UserDto::insleep},
        {"backcolor", &UserDto::backcolor},
        {"fontcolor", &UserDto::fontcolor},
        {"codeJournal", &UserDto::codeJournal},
        {"nombrePlanAchete", &UserDto::nombrePlanAchete, /*truncated=*/true},
    };
    return fields;
}

UserDto UserDto::fromJson(const Json &j)
{
    json::requireObject(j, "l'utilisateur");
    UserDto u;
    json::readFields(j, u, jsonFields());
    return u;
}

Json UserDto::toJson(bool includePassword) const
{
    using json::put;
    using json::putOpt;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "nom", nom);
    putOpt(j, "prenom", prenom);
    put(j, "email", email);
    putOpt(j, "gsm", gsm);
    putOpt(j, "telephone", telephone);
    putOpt(j, "numeroTva", numeroTva);
    putOpt(j, "adresse", adresse);
    putOpt(j, "codePostal", codePostal);
    putOpt(j, "localite", localite);
    putOpt(j, "pays", pays);
    putOpt(j, "color", color);
    putOpt(j, "colorFont", colorFont);
    putOpt(j, "iban", iban);
    putOpt(j, "bic", bic);
    putOpt(j, "banqueNom", banqueNom);
    putOpt(j, "raisonSociale", raisonSociale);
    putOpt(j, "emailPromoOk", emailPromoOk);
    put(j, "typeuser", typeuser);
    putOpt(j, "insleep", insleep);
    putOpt(j, "backcolor", backcolor);
    putOpt(j, "fontcolor", fontcolor);
    putOpt(j, "codeJournal", codeJournal);
    putOpt(j, "nombrePlanAchete", nombrePlanAchete);
    // The one place where the password enters the JSON. The flag defaults to false, so code that
    // calls toJson() without arguments cannot send it.
    if (includePassword) putOpt(j, "motDePasse", motDePasse);
    return j;
}

QCoro::Task<std::vector<UserDto>> UsersService::list()
{
    return getList<UserDto>(QStringLiteral("/users"));
}

QCoro::Task<std::vector<UserDto>> UsersService::listBySociete(int societeId)
{
    return getList<UserDto>(QStringLiteral("/users?societeId=%1").arg(societeId));
}

PersonName PersonName::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "la personne");
    PersonName p;
    p.id = readInt(j, "id");
    p.nom = readOptString(j, "nom").value_or(QString());
    p.prenom = readOptString(j, "prenom");
    p.backcolor = readOptString(j, "backcolor");
    return p;
}

QCoro::Task<std::vector<PersonName>> UsersService::namesBySociete(int societeId)
{
    return getList<PersonName>(QStringLiteral("/users?societeId=%1").arg(societeId));
}

// A plain function rather than a coroutine: the path is built before it returns, so the email
// reference is not kept by the pending task.
QCoro::Task<std::vector<UserDto>> UsersService::findByEmail(const QString &email)
{
    return getList<UserDto>(QStringLiteral("/users?email=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(email.trimmed().toLower())));
}

QCoro::Task<UserDto> UsersService::accountByEmail(const QString &email)
{
    const QString wanted = email.trimmed();
    const std::vector<UserDto> found = co_await findByEmail(wanted);
    for (const UserDto &u : found)
        if (u.id && u.email.compare(wanted, Qt::CaseInsensitive) == 0) co_return u;
    throw ServiceError(UserNotFound);
}

QCoro::Task<std::vector<UserDto>> UsersService::listCoaches()
{
    return getList<UserDto>(QStringLiteral("/users?typeuser=Coach"));
}

QCoro::Task<std::vector<UserDto>> UsersService::listCoachesBySociete(int societeId)
{
    return getList<UserDto>(QStringLiteral("/users?typeuser=Coach&societeId=%1").arg(societeId));
}

QCoro::Task<UserDto> UsersService::getById(int id)
{
    return getRecord<UserDto>(userPath(id), Refusal::read(UserNotFound));
}

QCoro::Task<PersonName> UsersService::personById(int id)
{
    return getRecord<PersonName>(userPath(id), Refusal::read(UserNotFound));
}

QCoro::Task<UserDto> UsersService::create(UserDto user)
{
    const ApiResponse r =
        co_await api().post(QStringLiteral("/users"), json::dump(user.toJson(/*includePassword=*/true)));
    expectOk(r, {201}, Refusal::create());
    co_return readOne<UserDto>(r);
}

QCoro::Task<NewMember> UsersService::createMember(UserDto user, std::optional<int> societeId)
{
    const ApiResponse r =
        co_await api().post(QStringLiteral("/users"), json::dump(user.toJson(/*includePassword=*/true)));
    NewMember out;
    if (r.status == 409 && societeId) {
        // The address is taken: by a member's account the caller may link, or by an
        // account he does not get to see, which leaves the server's refusal.
        std::optional<UserDto> account;
        try {
            account = co_await accountByEmail(user.email);
        } catch (const std::exception &) {
            // Nothing to offer: the server's refusal below says why.
        }
        if (account) {
            out.existing = std::move(account);
            co_return out;
        }
    }
    expectOk(r, {201}, Refusal::create());
    out.created = readOne<UserDto>(r);
    if (!societeId || !out.created->id) co_return out;
    try {
        co_await linkSociete(*societeId, *out.created->id);
    } catch (const std::exception &e) {
        out.linkFailure = noticeText(e);
    }
    co_return out;
}

QCoro::Task<UserDto> UsersService::update(int id, UserDto user)
{
    // The record's plain writer leaves the password out: an update never resends it.
    return putRecord(userPath(id), std::move(user), Refusal::update(UserNotFound));
}

QCoro::Task<UserDto> UsersService::updateWithPassword(int id, UserDto user)
{
    const ApiResponse r = co_await api().put(userPath(id), json::dump(user.toJson(/*includePassword=*/true)));
    expectOk(r, {200}, Refusal::update(UserNotFound));
    co_return readOne<UserDto>(r);
}

QCoro::Task<> UsersService::remove(int id)
{
    return deleteRecord(userPath(id), Refusal::remove(UserNotFound));
}

// Takes the company first, the reverse of addSociete and of societeLink: linkSociete(3, 42) posts
// to /users/42/societes/3. Check the order when replacing one method with the other.
QCoro::Task<> UsersService::linkSociete(int societeId, int userId)
{
    // Sent without a body, as the path already carries both ids. The expected 204 has no content
    // either, so nothing is parsed afterwards.
    const ApiResponse r = co_await api().post(societeLink(userId, societeId));
    expectOk(r, {204},
             Refusal::saying(QStringLiteral("Lien utilisateur-société échoué (%1)")).with(404, LinkNotFound));
}

// The company comes first here too, as in linkSociete, and the two ids are swapped back for the
// path.
QCoro::Task<> UsersService::unlinkSociete(int societeId, int userId)
{
    return deleteRecord(
        societeLink(userId, societeId),
        Refusal::saying(QStringLiteral("Délien utilisateur-société échoué (%1)")).with(404, LinkNotFound));
}

// Makes the same request as linkSociete, but with the user first and no separate text for a 404.
QCoro::Task<> UsersService::addSociete(int userId, int societeId)
{
    const ApiResponse r = co_await api().post(societeLink(userId, societeId));
    expectOk(r, {204}, Refusal::saying(QStringLiteral("Lien échoué (%1)")));
}

QCoro::Task<> UsersService::removeSociete(int userId, int societeId)
{
    return deleteRecord(societeLink(userId, societeId),
                        Refusal::saying(QStringLiteral("Délien échoué (%1)")));
}

QCoro::Task<std::vector<SocieteDto>> UsersService::getSocietesForUser(int userId)
{
    return getList<SocieteDto>(userPath(userId) + QStringLiteral("/societes"));
}

QCoro::Task<Json> UsersService::getPlansForUser(int userId)
{
    const ApiResponse r = co_await api().get(userPath(userId) + QStringLiteral("/plans"));
    expectOk(r, {200}, Refusal::read());
    Json j = r.json();
    json::requireObject(j, "la liste des parcours");
    // The screen copies parts of this answer around; keep that copying safe.
    json::requireDepthAtMost(j, 64, "la liste des parcours");
    co_return j;
}

QCoro::Task<std::optional<QByteArray>> UsersService::getAvatarBytes(int userId)
{
    const HttpAnswer answer = co_await api().getBytes(avatarPath(userId), avatarTransfer());
    // A 200 with an empty body gives an empty array, not nullopt. Callers that want to know
    // whether there are bytes to show must test both.
    if (answer.status == 200) co_return answer.body;
    if (answer.status == 404) co_return std::nullopt;
    // refuse has to leave by an exception: no co_return follows, and running off the end of a
    // coroutine that yields a value is undefined behaviour.
    refuse(answer, Refusal::saying(QStringLiteral("Erreur récupération avatar (%1)")));
}

QCoro::Task<> UsersService::uploadAvatarFromBytes(int userId, QByteArray bytes)
{
    // The bytes go as they are, whatever their format: the server sorts it out.
    FilePart picture{"avatar", QStringLiteral("avatar.png"), std::move(bytes)};
    const HttpAnswer answer =
        co_await api().postMultipart(avatarPath(userId), std::move(picture), avatarTransfer());
    // Only 204 counts as success; even a 200 is refused here.
    if (answer.status != 204)
        refuse(answer, Refusal::saying(QStringLiteral("Upload échoué (%1)"), "message"));
}

QCoro::Task<> UsersService::deleteAvatar(int userId)
{
    // Goes through deleteRecord without avatarTransfer(), so the options that the download and the
    // upload set for servers and for a 401 are not passed here.
    return deleteRecord(avatarPath(userId),
                        Refusal::saying(QStringLiteral("Suppression avatar échouée (%1)"))
                            .with(404, QStringLiteral("Utilisateur ou avatar non trouvé")));
}

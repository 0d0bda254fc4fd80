#pragma once

#include "services/json_fields.h"
#include "services/rest_resource.h"
#include "services/societes_service.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A person known to the server, whatever the role: super-administrator,
// administrator, coach or member, told apart by `typeuser`.
struct UserDto
{
    std::optional<int> id;
    QString nom;
    std::optional<QString> prenom;
    QString email;
    std::optional<QString> gsm, telephone, numeroTva, adresse, codePostal, localite, pays, color, colorFont,
        iban, bic, banqueNom, raisonSociale;
    std::optional<bool> emailPromoOk;
    QString typeuser;
    std::optional<bool> insleep;
    std::optional<QString> backcolor, fontcolor, codeJournal;
    std::optional<int> nombrePlanAchete;
    // Only ever set by a form creating a user; never read from the server.
    std::optional<QString> motDePasse;

    static UserDto fromJson(const Json &j);
    // The keys and how each is read: fromJson and the long lists read by them.
    static const std::vector<json::Field<UserDto>> &jsonFields();
    // The password goes out only when asked for, so that an update never resends it.
    Json toJson(bool includePassword = false) const;
};

// What adding a new member to a company gave.
struct NewMember
{
    // The account made; none when the address already opens one.
    std::optional<UserDto> created;
    // Why the company refused the account made (its notice text); empty once linked.
    QString linkFailure;
    // The account the address already opens, as the caller may find it: nothing was
    // created or changed, and it is not linked yet.
    std::optional<UserDto> existing;
};

// A person as any member of a company may see him: his name. Members get
// the company's people without their contact details, so a list read for
// names alone must not ask for an e-mail.
struct PersonName
{
    int id = 0;
    QString nom;
    std::optional<QString> prenom;
    std::optional<QString> backcolor; // the colour his entries take in calendars

    static PersonName fromJson(const Json &j);
};

class UsersService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<UserDto>> list();
    QCoro::Task<std::vector<UserDto>> listBySociete(int societeId);
    // The same request, read for the names only (what a member receives).
    QCoro::Task<std::vector<PersonName>> namesBySociete(int societeId);
    // The account of one exact e-mail address (at most one; letter case does not matter).
    // Staff who add people also find a member's account of another company, by name only.
    QCoro::Task<std::vector<UserDto>> findByEmail(const QString &email);
    // The account whose e-mail is `email` (trimmed, letter case aside), found as above:
    // how every screen that adds someone by address finds him. Fails with
    // "Utilisateur non trouvé" when there is none.
    QCoro::Task<UserDto> accountByEmail(const QString &email);
    QCoro::Task<std::vector<UserDto>> listCoaches();
    QCoro::Task<std::vector<UserDto>> listCoachesBySociete(int societeId);
    QCoro::Task<UserDto> getById(int id);
    // One person as a member may read him: his name and colour, no contact details.
    QCoro::Task<PersonName> personById(int id);
    QCoro::Task<UserDto> create(UserDto user);
    // A new member: `create`, then, with a company, `linkSociete` to it. When the address
    // is refused because it opens an account already, that account is looked up instead
    // and given back unchanged, for the caller to offer linking it. A failed creation
    // fails; a failed link is told in the result (the account exists by then).
    QCoro::Task<NewMember> createMember(UserDto user, std::optional<int> societeId);
    QCoro::Task<UserDto> update(int id, UserDto user);
    // An update that also sets the password the record carries (a form where
    // the user typed a new one); `update` itself never sends a password.
    QCoro::Task<UserDto> updateWithPassword(int id, UserDto user);
    QCoro::Task<> remove(int id);

    // Used by the member, user and company screens: a 404 has its own text.
    QCoro::Task<> linkSociete(int societeId, int userId);
    QCoro::Task<> unlinkSociete(int societeId, int userId);
    // Used by the coach form to synchronise a coach's companies: every failure reads alike.
    QCoro::Task<> addSociete(int userId, int societeId);
    QCoro::Task<> removeSociete(int userId, int societeId);

    QCoro::Task<std::vector<SocieteDto>> getSocietesForUser(int userId);
    // The answer object as it came; the member's plans screen reads it.
    QCoro::Task<Json> getPlansForUser(int userId);

    // The picture's bytes, or none when the user has none (404).
    QCoro::Task<std::optional<QByteArray>> getAvatarBytes(int userId);
    QCoro::Task<> uploadAvatarFromBytes(int userId, QByteArray bytes);
    QCoro::Task<> deleteAvatar(int userId);
};

/*
 * Turns log entries and users into the French texts the screens show. The functions keep no state
 * and work from their arguments alone. Missing data is met with fallbacks, such as a dash, another
 * field or the raw text, so callers need not check for it first. The small helpers at the top
 * settle how absent and empty texts are treated.
 */
#include "view/admin/audit_texts.h"

#include <QDateTime>
#include <algorithm>

namespace audittext {

namespace {

const QString Dash = QStringLiteral("—");

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// A present, non-empty text.
std::optional<QString> given(const std::optional<QString> &text)
{
    // An empty text counts as absent here, so that actor() goes on to its next source.
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A value of a change as the user reads it: structures as compact JSON,
// texts as they are, nothing as a dash.
QString valueText(const Json &change, const char *side)
{
    const auto it = change.find(side);
    // A side that is missing and one that is null read alike: a change holding only "to" with
    // "Lyon" gives "— → Lyon".
    if (it == change.end() || it->is_null()) return Dash;
    // Taken directly, because dumping a text as JSON would put quotes around it.
    if (it->is_string()) return QString::fromStdString(it->get_ref<const std::string &>());
    return json::dump(*it);
}

QString sortName(const UserDto &u)
{
    return (u.nom + u' ' + orEmpty(u.prenom)).trimmed().toLower();
}

} // namespace

// The match is exact, letter case included. An unknown action is shown under its raw name with the
// eye icon, so a new one still appears before it gets a line here.
ActionLook actionLook(const QString &action)
{
    if (action == u"READ") return {QStringLiteral("Consultation"), Icon::Eye};
    if (action == u"CREATE") return {QStringLiteral("Création"), Icon::AddCircle};
    if (action == u"UPDATE") return {QStringLiteral("Modification"), Icon::Edit};
    if (action == u"DELETE") return {QStringLiteral("Suppression"), Icon::Delete};
    if (action == u"FAILED_REQUEST") return {QStringLiteral("Échec de requête"), Icon::Warning};
    if (action == u"LOGIN") return {QStringLiteral("Connexion"), Icon::Login};
    if (action == u"LOGIN_FAILED") return {QStringLiteral("Connexion refusée"), Icon::Warning};
    return {action, Icon::Eye};
}

QString title(const AuditEntry &entry)
{
    QString out = actionLook(entry.action).label + QStringLiteral(" · ") + entry.entity;
    if (entry.entityId) out += QStringLiteral(" #") + *entry.entityId;
    return out;
}

QString actor(const AuditEntry &entry, const std::vector<UserDto> &users)
{
    const UserDto *found = nullptr;
    // Without this test an entry with no actor id would match the first user without one, since
    // two empty optionals compare equal.
    if (entry.actorUserId) {
        const auto it = std::find_if(users.begin(), users.end(),
                                     [&](const UserDto &u) { return u.id == entry.actorUserId; });
        if (it != users.end()) found = &*it;
    }
    // For the name, the user found comes before what the entry carries; for e-mail and role below
    // it is the other way round, and the user only fills what the entry lacks.
    const QString nom = found ? found->nom : orEmpty(entry.actorNom);
    const QString prenom = found && found->prenom ? *found->prenom : orEmpty(entry.actorPrenom);
    const QString name = (prenom + u' ' + nom).trimmed();
    std::optional<QString> email = given(entry.actorEmail);
    if (!email && found) email = given(found->email);
    std::optional<QString> role = given(entry.actorRole);
    if (!role && found) role = given(found->typeuser);

    // Falls back from name to e-mail, to id, to "Utilisateur inconnu"; the role is added to
    // whichever was used. Id 42 with no name or e-mail and the role "coach" gives "Utilisateur #42
    // (coach)".
    QString out;
    if (!name.isEmpty())
        out = email ? name + QStringLiteral(" (") + *email + u')' : name;
    else if (email)
        out = *email;
    else if (entry.actorUserId)
        out = QStringLiteral("Utilisateur #") + QString::number(*entry.actorUserId);
    else
        out = QStringLiteral("Utilisateur inconnu");
    if (role) out += QStringLiteral(" (") + *role + u')';
    return out;
}

QString date(const QString &createdAt)
{
    // A text with a zone is converted to local time below: "2025-03-05T18:30:00Z" shows as
    // "05/03/2025 19:30" one hour ahead of UTC. One without a zone is taken as local already. A
    // text that cannot be read is returned unchanged.
    QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    // The server may write a space between the day and the time.
    if (!at.isValid() && createdAt.size() > 10 && createdAt.at(10) == u' ')
        at = QDateTime::fromString(QString(createdAt).replace(10, 1, u'T'), Qt::ISODateWithMs);
    if (!at.isValid()) return createdAt;
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString request(const AuditEntry &entry)
{
    return orEmpty(entry.requestMethod) + u' ' + orEmpty(entry.requestPath) + QStringLiteral("  ·  HTTP ") +
           (entry.statusCode ? QString::number(*entry.statusCode) : Dash);
}

// One line per field, as "field : before → after". An empty list makes the card say that no field
// was modified.
QStringList changes(const AuditEntry &entry)
{
    QStringList out;
    for (const auto &[field, change] : entry.changes)
        out << field + QStringLiteral(" : ") + valueText(change, "from") + QStringLiteral(" → ") +
                   valueText(change, "to");
    return out;
}

std::vector<UserDto> filterUsers(std::vector<UserDto> users)
{
    // Callers read the id without testing it, so users lacking one must go.
    std::erase_if(users, [](const UserDto &u) { return !u.id; });
    // Sorts by nom then prenom, ignoring case; users with equal names keep the order they came in.
    std::stable_sort(users.begin(), users.end(),
                     [](const UserDto &a, const UserDto &b) { return sortName(a) < sortName(b); });
    return users;
}

QString userLabel(const UserDto &user)
{
    const QString name = (user.nom.toUpper() + u' ' + orEmpty(user.prenom)).trimmed();
    QString out = name.isEmpty() ? user.email : name + QStringLiteral(" (") + user.email + u')';
    if (!user.typeuser.isEmpty()) out += QStringLiteral(" [") + user.typeuser + u']';
    return out;
}

bool userMatches(const UserDto &user, const QString &search)
{
    // An empty or blank search matches everyone. Nom and prenom are searched as one text, so
    // "dupont an" finds Dupont Anne.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) return true;
    return (user.nom + u' ' + orEmpty(user.prenom)).toLower().contains(needle) ||
           user.email.toLower().contains(needle) || user.typeuser.toLower().contains(needle);
}

QString userInitial(const UserDto &user)
{
    const QString prenom = orEmpty(user.prenom);
    if (!prenom.isEmpty()) return prenom.left(1).toUpper();
    if (!user.nom.isEmpty()) return user.nom.left(1).toUpper();
    return QStringLiteral("?");
}

QString userName(const UserDto &user)
{
    // Prenom first, unlike userLabel, which leads with the nom in capitals; the e-mail stands in
    // when both are empty.
    const QString name = (orEmpty(user.prenom) + u' ' + user.nom).trimmed();
    return name.isEmpty() ? user.email : name;
}

QString userDetail(const UserDto &user)
{
    return user.email + QStringLiteral("  ·  ") + user.typeuser;
}

} // namespace audittext

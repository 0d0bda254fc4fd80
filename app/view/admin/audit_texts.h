#pragma once

#include "services/audit_logs_service.h"
#include "services/users_service.h"
#include "widgets/icons.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// How the activity log reads: the texts of its entries and of the users it
// can be filtered on. The screen and its dialog draw them.
namespace audittext {

struct ActionLook
{
    QString label;
    Icon icon;
};
// "Création" with a plus in a circle, …; an unknown action reads as itself.
ActionLook actionLook(const QString &action);

// The action's label, " · ", the entity and " #" + its id when there is one.
QString title(const AuditEntry &entry);
// Who acted: the name (from the loaded user of that id, else from the
// entry), the e-mail, the role; "Utilisateur #12" or "Utilisateur inconnu"
// when nothing names him.
QString actor(const AuditEntry &entry, const std::vector<UserDto> &users);
// The creation time in local time as 05/03/2025 14:07; a text that is not a
// date-time is given back as it came.
QString date(const QString &createdAt);
// "POST /cours/3  ·  HTTP 200", a missing status as "—".
QString request(const AuditEntry &entry);
// "field : from → to" for each changed field.
QStringList changes(const AuditEntry &entry);

// The users the filter offers: those with an id, by name and first name.
std::vector<UserDto> filterUsers(std::vector<UserDto> users);
// "DUPONT Marc (marc@x.be) [Coach]".
QString userLabel(const UserDto &user);
// Whether the dialog's search (trimmed, lower-cased) finds the user by
// name and first name, e-mail or role.
bool userMatches(const UserDto &user, const QString &search);
// The dialog's row: the initial in the circle, the name, the line under it.
QString userInitial(const UserDto &user);
QString userName(const UserDto &user);
QString userDetail(const UserDto &user);

} // namespace audittext

/*
 * Builds a member's display name and search text from the same two fields.
 */
#include "view/cours/registration_names.h"

QString registrantName(const UserDto *member, int clientId)
{
    if (!member) return QStringLiteral("Client %1").arg(clientId);
    const QString prenom = member->prenom.value_or(QString());
    return prenom.isEmpty() ? member->nom : prenom + u' ' + member->nom;
}

QString registrantSearchText(const UserDto &member)
{
    // Trimming removes the leading space left by an absent first name.
    return (member.prenom.value_or(QString()) + u' ' + member.nom).trimmed().toLower();
}

#pragma once

#include "services/users_service.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

class QWidget;

// The dialog "Filtrer par utilisateur": a search over the users (name,
// first name, e-mail, role) and the list of those it finds, led by "Tous les
// utilisateurs"; the current filter is shown selected. Gives the user chosen
// (none for "Tous les utilisateurs"), or nothing when closed with "Fermer".
// Named "auditUserDialog", with ".search", ".list", ".none" and ".close".
QCoro::Task<std::optional<std::optional<int>>> chooseAuditUser(QWidget *parent, std::vector<UserDto> users,
                                                               std::optional<int> current);

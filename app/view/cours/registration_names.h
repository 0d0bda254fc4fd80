#pragma once

#include "services/users_service.h"

#include <QString>

// How the registration screens name a member: first name and last name, the last
// name alone without a first name, "Client " + id for a member the company's users
// do not include.
QString registrantName(const UserDto *member, int clientId);

// The text a search is matched against: first name, a space and last name,
// trimmed and lower-cased.
QString registrantSearchText(const UserDto &member);

#pragma once

#include <QString>

namespace kelumo::server {

// argon2id in its encoded form ($argon2id$v=19$m=...,t=...,p=...$salt$hash), so the
// parameters travel with each hash and can be raised later without breaking old ones.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &encodedHash);
// Runs a verification against a fixed hash so that an unknown e-mail costs as much
// time as a wrong password.
void burnPasswordTime(const QString &password);
// A random password of the given length from an unambiguous alphabet.
QString randomPassword(int length = 16);

} // namespace kelumo::server

#pragma once

#include "core/database.h"

#include <QString>

namespace kelumo::server {

struct SeedResult
{
    bool seeded = false;  // false: the database already held data, nothing was added
    QString password;     // the demo password, when seeded
    QString passwordFile; // where it was kept
    QStringList accounts; // e-mail addresses to log in with
};

// Fills an empty database with two studios and their people, courses, credits, an
// invoice and training content. The password shared by the demo accounts is drawn at
// random and written to <dataDir>/demo-password.txt (0600).
SeedResult seedDemo(Database &db, const QString &dataDir);

// Creates a super-administrator with a random password (returned), unless the e-mail is
// taken. Throws std::runtime_error with a French message.
QString createSuperAdmin(Database &db, const QString &email);

} // namespace kelumo::server

#pragma once

#include <QByteArray>
#include <QString>

namespace kelumo::server {

// Writes a file readable and writable by its owner only (0600), creating or replacing it.
// Throws std::runtime_error on failure.
void writePrivateFile(const QString &path, const QByteArray &content);

// The token signing key: the given secret when not empty (from the environment or an
// option), else the content of keyFile, which is created with 64 random bytes (hex)
// and owner-only permissions the first time. A key file that other accounts may read or
// write is refused. Throws std::runtime_error with a French message on failure.
QByteArray loadSigningKey(const QString &secret, const QString &keyFile);

} // namespace kelumo::server

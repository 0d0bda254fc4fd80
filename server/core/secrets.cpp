#include "core/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

namespace kelumo::server {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

[[noreturn]] void failOn(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

void writeAll(QFile &file, const QByteArray &content)
{
    if (file.write(content) != content.size() || !file.flush())
        failOn(QStringLiteral("écriture incomplète de %1").arg(file.fileName()));
    file.close();
}

} // namespace

void writePrivateFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A new file is created owner-only by the system call itself; an existing one is
    // narrowed before any content is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        failOn(QStringLiteral("impossible d'écrire %1 : %2").arg(path, file.errorString()));
    if (!file.setPermissions(kOwnerOnly))
        failOn(QStringLiteral("impossible de restreindre les droits de %1").arg(path));
    writeAll(file, content);
}

QByteArray loadSigningKey(const QString &secret, const QString &keyFile)
{
    if (!secret.isEmpty()) {
        if (secret.size() < 32)
            throw std::runtime_error("la clé de signature doit compter au moins 32 caractères");
        return secret.toUtf8();
    }
    QFile file(keyFile);
    if (file.exists()) {
#ifdef Q_OS_UNIX
        // Whoever can read the key can sign in as anyone: a key others may read is not used.
        if (file.permissions() & kOthers)
            failOn(QStringLiteral("la clé de signature %1 est accessible à d'autres comptes que son "
                                  "propriétaire ; restreignez ses droits (chmod 600 %1) ou supprimez-la pour "
                                  "qu'une nouvelle soit créée (les sessions ouvertes prendront fin)")
                       .arg(keyFile));
#endif
        if (!file.open(QIODevice::ReadOnly)) failOn(QStringLiteral("impossible de lire %1").arg(keyFile));
        const QByteArray key = file.readAll().trimmed();
        if (key.size() < 32) failOn(QStringLiteral("clé trop courte dans %1").arg(keyFile));
        return key;
    }
    QByteArray random(64, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    const QByteArray key = random.toHex();
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    // Created owner-only by the call that creates it (no moment with wider rights), and
    // only if no other process created it meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        failOn(QStringLiteral("impossible de créer %1 : %2").arg(keyFile, file.errorString()));
    writeAll(file, key + '\n');
    return key;
}

} // namespace kelumo::server

#include "core/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

namespace kelumo::server {

void writePrivateFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Narrow the permissions before any content is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("impossible d'écrire %1 : %2").arg(path, file.errorString()).toStdString());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(
            QStringLiteral("impossible de restreindre les droits de %1").arg(path).toStdString());
    if (file.write(content) != content.size())
        throw std::runtime_error(QStringLiteral("écriture incomplète de %1").arg(path).toStdString());
    file.close();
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
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("impossible de lire %1").arg(keyFile).toStdString());
        const QByteArray key = file.readAll().trimmed();
        if (key.size() < 32)
            throw std::runtime_error(QStringLiteral("clé trop courte dans %1").arg(keyFile).toStdString());
        return key;
    }
    QByteArray random(64, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    const QByteArray key = random.toHex();
    writePrivateFile(keyFile, key + '\n');
    return key;
}

} // namespace kelumo::server

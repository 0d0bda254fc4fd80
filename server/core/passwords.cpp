/*
 * Hashes and checks passwords with argon2id, and makes random ones. hashPassword() produces the
 * encoded text from which verifyPassword() later reads back the salt and cost parameters, so
 * neither is stored apart. burnPasswordTime() goes through the same two functions, which keeps its
 * work in step with theirs.
 */
#include "core/passwords.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <argon2.h>

#include <stdexcept>

namespace kelumo::server {

namespace {

// OWASP's baseline for argon2id: 19 MiB, 2 passes, 1 lane.
constexpr uint32_t kTimeCost = 2;
constexpr uint32_t kMemoryKiB = 19 * 1024;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltLength = 16;
constexpr size_t kHashLength = 32;

} // namespace

QString hashPassword(const QString &password)
{
    const QByteArray pwd = password.toUtf8();
    // Filled as 32-bit words, so kSaltLength must stay a multiple of 4.
    QByteArray salt(kSaltLength, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    const size_t encodedLength =
        argon2_encodedlen(kTimeCost, kMemoryKiB, kLanes, kSaltLength, kHashLength, Argon2_id);
    QByteArray encoded(qsizetype(encodedLength), '\0');
    const int rc =
        argon2id_hash_encoded(kTimeCost, kMemoryKiB, kLanes, pwd.constData(), size_t(pwd.size()),
                              salt.constData(), kSaltLength, kHashLength, encoded.data(), encodedLength);
    if (rc != ARGON2_OK) throw std::runtime_error(argon2_error_message(rc));
    // The buffer ends with the zero byte that argon2_encodedlen() counts, and the conversion stops
    // there.
    return QString::fromLatin1(encoded.constData());
}

bool verifyPassword(const QString &password, const QString &encodedHash)
{
    if (!encodedHash.startsWith(u"$argon2id$")) return false;
    const QByteArray pwd = password.toUtf8();
    const QByteArray encoded = encodedHash.toLatin1();
    return argon2id_verify(encoded.constData(), pwd.constData(), size_t(pwd.size())) == ARGON2_OK;
}

void burnPasswordTime(const QString &password)
{
    // Built on the first call and kept, with the same cost constants as new hashes.
    static const QString dummy = hashPassword(QStringLiteral("kelumo-timing-equaliser"));
    (void)verifyPassword(password, dummy);
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Leaves out the closing zero: 57 characters, so bounded() gives 0 to 56.
    const int size = int(sizeof(alphabet)) - 1;
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]);
    return out;
}

} // namespace kelumo::server

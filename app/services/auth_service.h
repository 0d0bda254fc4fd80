#pragma once

#include <QDateTime>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

// Roles, as the token's "typeuser" claim spells them.
namespace roles {
inline const QString SuperAdmin = QStringLiteral("SuperAdmin");
inline const QString Admin = QStringLiteral("Admin");
inline const QString Coach = QStringLiteral("Coach");
inline const QString Client = QStringLiteral("Client");
} // namespace roles

// Identity of the signed-in user, read from the session token.
struct JwtClaims
{
    int id = 0;
    QString email;
    std::optional<QString> typeuser;
    std::optional<QDateTime> expiry; // local time

    bool hasRole(const QString &role) const { return typeuser && *typeuser == role; }
};

struct AuthResult
{
};

struct RememberedCredentials
{
    std::optional<QString> email;
    std::optional<QString> password;
    bool remember = false;
};

// Decodes the payload of a token. Every problem with the token reads as "no
// claims"; an expired token too (expiry before `now`).
std::optional<JwtClaims> decodeClaims(const QString &token, const QDateTime &now);

// Sign-in, the session token and the remembered login details. Holds no state:
// every call reads or writes the stores, so any number of instances may exist.
class AuthService
{
public:
    static inline const QString TokenKey = QStringLiteral("auth_token");
    static inline const QString RememberedPasswordKey = QStringLiteral("remember_password_secure");
    static inline const QString RememberFlagKey = QStringLiteral("remember_me_enabled");
    static inline const QString RememberedEmailKey = QStringLiteral("remember_email");

    QCoro::Task<AuthResult> login(QString email, QString motDePasse) const;
    QCoro::Task<> logout() const;
    QCoro::Task<std::optional<QString>> getStoredToken() const;
    QCoro::Task<std::optional<JwtClaims>> getCurrentUserClaims() const;
    QCoro::Task<RememberedCredentials> loadRememberedCredentials() const;
    QCoro::Task<> saveRememberedCredentials(QString email, QString password, bool remember) const;
};

// Remembers the company the user last worked in.
class ActiveSocieteStore
{
public:
    static inline const QString Key = QStringLiteral("kelumo.activeSocieteId");
    static std::optional<int> readId();
    static void saveId(int id);
};

/*
 * Answers the health check and signs users in. login reads the account, then leaves the password
 * check in req.offload; the function that check returns calls finishLogin, which notes the outcome
 * for the audit log and either refuses with 401 or issues a token. app.logins is shared by the
 * logins and is used in a fixed order: the wait is asked, the attempt is counted, and a success is
 * reported at the end.
 */
#include "routes/answers.h"
#include "routes/route_table.h"
#include "routes/routes.h"

#include "core/json_body.h"
#include "core/passwords.h"

namespace kelumo::server {

namespace {

Response tooManyLogins(qint64 waitSeconds)
{
    // Rounded up to whole minutes, and at least 1: 60 seconds gives 1, 61 gives 2. The Retry-After
    // header keeps the exact seconds.
    const qint64 minutes = qMax<qint64>(1, (waitSeconds + 59) / 60);
    Response res =
        Response::error(429, QStringLiteral("Trop de tentatives de connexion : réessayez dans %1 minute%2")
                                 .arg(minutes)
                                 .arg(minutes > 1 ? QStringLiteral("s") : QString()));
    res.headers.append({"Retry-After", QByteArray::number(waitSeconds)});
    return res;
}

// row is empty for an unknown e-mail. verified is then false too, since login has no hash to
// check, so row can be dereferenced once the failure branch has left through fail.
Response finishLogin(App &app, Request &req, const QString &email, bool verified,
                     const std::optional<Row> &row)
{
    if (!verified) {
        AuditNote failed;
        failed.action = QStringLiteral("LOGIN_FAILED");
        failed.entity = QStringLiteral("auth");
        failed.actorEmail = email;
        if (row) {
            failed.actorId = intOf(*row, "id");
            failed.actorRole = textOf(*row, "typeuser");
        }
        // Set before fail, which ends the function, so that a refused login leaves its note too.
        req.audit = failed;
        fail(401, QStringLiteral("E-mail ou mot de passe incorrect"));
    }
    app.logins.succeeded(email, req.remoteAddress);
    const qint64 id = intOf(*row, "id");
    const QString role = textOf(*row, "typeuser");
    const QString token = app.tokens.issue(id, textOf(*row, "email"), role, intOf(*row, "token_version"));

    AuditNote note;
    note.action = QStringLiteral("LOGIN");
    note.entity = QStringLiteral("auth");
    note.entityId = id;
    note.actorId = id;
    note.actorEmail = textOf(*row, "email");
    note.actorRole = role;
    req.audit = note;

    Json answer = Json::object();
    answer["token"] = utf8(token);
    answer["user"] = Json{{"id", id},
                          {"email", utf8(textOf(*row, "email"))},
                          {"typeuser", utf8(role)},
                          {"nom", utf8(textOf(*row, "nom"))},
                          {"prenom", utf8(textOf(*row, "prenom"))}};
    return ok(answer);
}

Response health(App &app, Request &)
{
    Json body = Json::object();
    body["status"] = "ok";
    body["database"] = app.db.isPostgres() ? "postgresql" : "sqlite";
    body["schemaVersion"] = app.db.schemaVersion();
    return ok(body);
}

// The password check runs on a worker thread so that other users are answered
// meanwhile; the database is read before and written after, on the server's thread.
Response login(App &app, Request &req)
{
    const Json body = req.jsonObject();
    const QString email = textField(body, "email", 320).trimmed().toLower();
    const QString password = textField(body, "motDePasse", 1024);
    if (email.isEmpty() || password.isEmpty())
        badRequest(QStringLiteral("E-mail et mot de passe obligatoires"));
    // A caller told to wait is turned away before the attempt is counted and before any password
    // work.
    if (const qint64 wait = app.logins.waitFor(email, req.remoteAddress)) return tooManyLogins(wait);
    // Counted before the check is offloaded: logins arriving while it runs come after this attempt
    // in the count.
    app.logins.attempt(email, req.remoteAddress);

    const auto row = app.db.one(
        QStringLiteral("SELECT id, email, typeuser, nom, prenom, password_hash, token_version FROM users "
                       "WHERE email = ?"),
        {email});
    const QString hash = row ? textOf(*row, "password_hash") : QString();
    // E-mail, password, hash and row are captured by value because the work can outlast this call;
    // app is held by reference and must outlive it.
    req.offload = [&app, email, password, hash, row] {
        // An unknown e-mail, or an account without a password, costs the same
        // time as a wrong password.
        bool verified = false;
        if (hash.startsWith(u"$argon2id$"))
            verified = verifyPassword(password, hash);
        else
            burnPasswordTime(password);
        return [&app, email, verified, row](Request &req) {
            return finishLogin(app, req, email, verified, row);
        };
    };
    return Response{};
}

} // namespace

void registerAuthRoutes(Router &router, App &app)
{
    addRoutes(router, app,
              {
                  {"GET", "/health", health, {.authenticated = false}},
                  {"POST", "/auth/login", login, {.authenticated = false}},
              });
}

} // namespace kelumo::server

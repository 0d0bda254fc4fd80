#pragma once

#include "services/api_client.h"
#include "services/json_read.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// What a request was for, which decides its generic failure text.
enum class RestOp {
    Read,   // "Erreur " + status
    Create, // the server's "message", else "Création échouée (" + status + ")"
    Update, // "Mise à jour échouée (" + status + ")"
    Delete, // "Suppression échouée (" + status + ")"
};

// A status with its own text ("Accès refusé" for 403, a not-found text for 404).
struct StatusText
{
    int status;
    QString text;
};

// The text under `key` ("message") of a JSON object body, if there is one.
std::optional<QString> serverMessage(const QString &body, const char *key = "message");
// The string under `key` of a JSON object, if there is one.
std::optional<QString> stringUnder(const Json &j, const char *key);

// Raises the failure of a request whose status is not a success.
[[noreturn]] void throwStatus(const ApiResponse &r, RestOp op, std::initializer_list<StatusText> texts = {});

// Returns when the status is one of `ok`, raises the failure otherwise.
void expectStatus(const ApiResponse &r, std::initializer_list<int> ok, RestOp op,
                  std::initializer_list<StatusText> texts = {});

// "?k1=v1&k2=v2" from the pairs given, or nothing when there are none. Values
// are taken as they are; escape them before when they need it.
QString queryString(const std::vector<std::pair<QString, QString>> &pairs);

// A value escaped for a query string.
QString escapeQueryValue(const QString &value);

// Base of the services: an AuthService and the ApiClient made from it on first use.
class RestService
{
public:
    explicit RestService(AuthService auth = {}) : auth_(auth) {}

protected:
    const ApiClient &api()
    {
        if (!api_) api_.emplace(auth_);
        return *api_;
    }
    const AuthService &auth() const { return auth_; }

    // Body → record(s), with the record's strict reader.
    template <typename T> static T readOne(const ApiResponse &r) { return T::fromJson(json::parse(r.body)); }
    template <typename T> static std::vector<T> readMany(const ApiResponse &r)
    {
        return json::readList<T>(json::parse(r.body));
    }
    template <typename T> static QString bodyOf(const T &record) { return json::dump(record.toJson()); }

private:
    AuthService auth_;
    std::optional<ApiClient> api_;
};

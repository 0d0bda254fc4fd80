#pragma once

#include "services/api_client.h"
#include "services/json_fields.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The text under `key` ("message") of a JSON object body, if there is one.
std::optional<QString> serverMessage(const QString &body, const char *key = "message");
// The string under `key` of a JSON object, if there is one.
std::optional<QString> stringUnder(const Json &j, const char *key);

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
    template <typename T> static T readOne(const ApiResponse &r) { return T::fromJson(r.json()); }
    template <typename T> static std::vector<T> readMany(const ApiResponse &r)
    {
        // A large list in UTF-8 is read from its bytes; its text is made only
        // when that reading gives up, to say what is wrong the common way.
        const QByteArray utf8 = r.utf8();
        if (!utf8.isEmpty())
            if (auto records = json::readListOfUtf8<T>(utf8)) return *std::move(records);
        return json::readList<T>(r.json());
    }
    template <typename T> static QString bodyOf(const T &record) { return json::dump(record.toJson()); }

private:
    AuthService auth_;
    std::optional<ApiClient> api_;
};

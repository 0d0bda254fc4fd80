#pragma once

#include "core/http.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kelumo::server {

// Strict readers for request bodies. Each throws a 400 naming the key and what was
// expected, so that a client sending a wrong type learns exactly what to fix.
QString keyLabel(const char *key);
bool has(const Json &body, const char *key); // present and not null

std::optional<qint64> optIntField(const Json &body, const char *key);
qint64 intField(const Json &body, const char *key);
std::optional<QString> optTextField(const Json &body, const char *key, int maxLength = 10000);
QString textField(const Json &body, const char *key, int maxLength = 10000);
std::optional<bool> optBoolField(const Json &body, const char *key);
std::optional<double> optRealField(const Json &body, const char *key);

// Converters used by the table mapping as well.
qint64 jsonToInt(const Json &value, const char *key);
QString jsonToText(const Json &value, const char *key, int maxLength = 10000);
bool jsonToBool(const Json &value, const char *key);
double jsonToReal(const Json &value, const char *key);
QString jsonToDate(const Json &value, const char *key);
QString jsonToTime(const Json &value, const char *key);
QString jsonToDateTime(const Json &value, const char *key);

std::string utf8(const QString &text);
QString fromUtf8(const std::string &text);
QString nowLocalIso(); // yyyy-MM-ddTHH:mm:ss, local time without zone
QString todayIso();

} // namespace kelumo::server

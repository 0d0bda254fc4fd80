/*
 * Serves the settings compiled in through the KELUMO_ macros and keeps the replaceable ones in
 * function-local statics. The override functions write those statics, so a change holds for the
 * whole process and is seen by the next getter call.
 */
#include "services/build_config.h"

#include "build_config_values.h"

#include <optional>

namespace buildconfig {

namespace {
// The optional tells "no override" from an override with an empty list, which apiBaseUrls returns
// as it is.
std::optional<QStringList> &baseUrlOverride()
{
    static std::optional<QStringList> v;
    return v;
}
std::chrono::milliseconds &timeoutValue()
{
    static std::chrono::milliseconds v{12000};
    return v;
}
std::chrono::milliseconds &loginTimeoutValue()
{
    static std::chrono::milliseconds v{30000};
    return v;
}
// Request paths such as "/auth/login" bring their own slash, so "/api//" is cut to "/api" to avoid
// doubling it.
QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
} // namespace

QString defaultApiBaseUrl() { return withoutTrailingSlash(QStringLiteral(KELUMO_DEFAULT_API_BASE_URL)); }

QStringList fallbackApiBaseUrls()
{
    QStringList out;
    // The fallbacks come as one text separated by semicolons; blank pieces are dropped.
    for (const QString &u : QStringLiteral(KELUMO_FALLBACK_API_BASE_URLS).split(u';', Qt::SkipEmptyParts))
        if (!u.trimmed().isEmpty()) out << withoutTrailingSlash(u.trimmed());
    return out;
}

QString defaultUpdateManifestUrl() { return QStringLiteral(KELUMO_DEFAULT_UPDATE_MANIFEST_URL); }
QString version() { return QStringLiteral(KELUMO_VERSION); }
QString buildNumber() { return QStringLiteral(KELUMO_BUILD_NUMBER); }

QStringList apiBaseUrls()
{
    if (baseUrlOverride()) return *baseUrlOverride();
    return QStringList{defaultApiBaseUrl()} + fallbackApiBaseUrls();
}

void overrideApiBaseUrls(const QStringList &urls)
{
    QStringList clean;
    for (const QString &u : urls) clean << withoutTrailingSlash(u);
    baseUrlOverride() = clean;
}

std::chrono::milliseconds requestTimeout() { return timeoutValue(); }
void overrideRequestTimeout(std::chrono::milliseconds timeout) { timeoutValue() = timeout; }
std::chrono::milliseconds loginTimeout() { return loginTimeoutValue(); }
void overrideLoginTimeout(std::chrono::milliseconds timeout) { loginTimeoutValue() = timeout; }

} // namespace buildconfig

/*
 * Picks strings out of JSON bodies without failing on an unexpected shape, and assembles query
 * strings for request paths.
 */
#include "services/rest_service.h"

#include "services/errors.h"

#include <QUrl>

std::optional<QString> stringUnder(const Json &j, const char *key)
{
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    // get_ref throws on any other type, so the string check has to come first.
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string &>());
}

std::optional<QString> serverMessage(const QString &body, const char *key)
{
    try {
        return stringUnder(json::parse(body), key);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QString queryString(const std::vector<std::pair<QString, QString>> &pairs)
{
    if (pairs.empty()) return {};
    QStringList parts;
    for (const auto &[k, v] : pairs)
        parts << k + u'=' + v;
    return u'?' + parts.join(u'&');
}

QString escapeQueryValue(const QString &value)
{
    // Percent-encoded text is plain ASCII, so Latin-1 loses nothing: "é&" becomes "%C3%A9%26".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

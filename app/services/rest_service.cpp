#include "services/rest_service.h"

#include "services/errors.h"
#include "services/rest_resource.h"

#include <QUrl>

std::optional<QString> stringUnder(const Json &j, const char *key)
{
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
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

void throwStatus(const ApiResponse &r, RestOp op, std::initializer_list<StatusText> texts)
{
    for (const StatusText &t : texts)
        if (t.status == r.status) throw ServiceError(t.text);
    switch (op) {
    case RestOp::Read:
        refuse(r, Refusal::read());
    case RestOp::Create:
        refuse(r, Refusal::create("message", false));
    case RestOp::Update:
        refuse(r, Refusal::update());
    case RestOp::Delete:
        refuse(r, Refusal::remove());
    }
    refuse(r, Refusal::read());
}

void expectStatus(const ApiResponse &r, std::initializer_list<int> ok, RestOp op,
                  std::initializer_list<StatusText> texts)
{
    for (int s : ok)
        if (s == r.status) return;
    throwStatus(r, op, texts);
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
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

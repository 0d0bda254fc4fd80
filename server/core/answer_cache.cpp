/*
 * Keeps answers in a cost-bounded QCache, where a lookup counts as a hit only if version and day
 * both match.
 */
#include "core/answer_cache.h"

namespace kelumo::server {

AnswerCache::AnswerCache(qsizetype maxBytes) : entries_(maxBytes) {}

std::optional<Response> AnswerCache::find(const QString &key, const DataVersion &version, QDate day) const
{
    const Entry *entry = entries_.object(key);
    // A stale entry stays until the next store under its key replaces it or room is needed.
    if (!entry || entry->version != version || entry->day != day) return std::nullopt;
    ++hits_;
    return entry->answer;
}

void AnswerCache::store(const QString &key, const DataVersion &version, QDate day, const Response &answer)
{
    // Cost in bytes; an answer larger than the whole cache is simply not kept.
    const qsizetype cost = answer.body.size() + key.size() * 2 + 64;
    entries_.insert(key, new Entry{version, day, answer}, cost);
}

QString AnswerCache::keyFor(const Request &req)
{
    // Requests without an actor share id 0.
    return QString::number(req.actor ? req.actor->id : 0) + u' ' + req.path + u'?' +
           req.query.toString(QUrl::FullyEncoded);
}

} // namespace kelumo::server

#pragma once

#include "core/database.h"
#include "core/http.h"

#include <QCache>
#include <QDate>
#include <QString>

#include <optional>

namespace kelumo::server {

// Successful answers to reads, each kept with the data version and the day it was
// computed at. An answer is served again only while the version of what it read (the
// counters of its tables, or else the whole database) is the same, so a change by this
// process or any other sharing the database is never hidden, and only on the same day, so answers about
// "today" (available courses, the calendar, the dashboards) never outlive midnight.
class AnswerCache
{
public:
    explicit AnswerCache(qsizetype maxBytes = 64 * 1024 * 1024);

    std::optional<Response> find(const QString &key, const DataVersion &version, QDate day) const;
    void store(const QString &key, const DataVersion &version, QDate day, const Response &answer);

    // Who asks and what: answers depend on the reader's rights.
    static QString keyFor(const Request &req);
    // Answers served from memory so far (the tests read it).
    qint64 hits() const { return hits_; }

private:
    struct Entry
    {
        DataVersion version;
        QDate day;
        Response answer;
    };
    mutable QCache<QString, Entry> entries_;
    mutable qint64 hits_ = 0;
};

} // namespace kelumo::server

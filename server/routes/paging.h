#pragma once

#include "core/http.h"

#include <QVariantList>

#include <algorithm>

namespace kelumo::server {

// Lists that grow with the data answer at most this many rows by default.
inline constexpr qint64 kListCap = 1000;

// A slice of a list, read from ?limit= and ?offset=: limit from 1 to `most` (a larger
// value is lowered to it), `byDefault` when absent; offset from 0.
struct Page
{
    qint64 limit = kListCap;
    qint64 offset = 0;
    // " LIMIT ? OFFSET ?", its two values appended to binds.
    QString sql(QVariantList &binds) const;
};

inline Page readPage(const Request &req, qint64 byDefault = kListCap, qint64 most = kListCap);

inline QString Page::sql(QVariantList &binds) const
{
    binds << limit << offset;
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

inline Page readPage(const Request &req, qint64 byDefault, qint64 most)
{
    Page page;
    page.limit = byDefault;
    if (const auto text = req.queryText(QStringLiteral("limit")); text && !text->isEmpty()) {
        const auto value = parseId(*text);
        if (!value || *value < 1)
            badRequest(QStringLiteral("Paramètre « limit » : entier positif attendu (%1 au plus)").arg(most));
        page.limit = std::min(*value, most);
    }
    if (const auto text = req.queryText(QStringLiteral("offset")); text && !text->isEmpty()) {
        const auto value = *text == u"0" ? std::optional<qint64>(0) : parseId(*text);
        if (!value) badRequest(QStringLiteral("Paramètre « offset » : entier positif ou nul attendu"));
        page.offset = *value;
    }
    return page;
}

} // namespace kelumo::server

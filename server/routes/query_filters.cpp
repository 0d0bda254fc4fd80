/*
 * Builds the WHERE part of a statement as text with "?" marks, and beside it the list of values to
 * bind. Text and list grow in step: a piece that adds a mark appends its value at once, so the
 * calls must run in the order in which the marks stand in the final statement.
 */
#include "routes/query_filters.h"

#include <QSet>
#include <QStringList>

namespace kelumo::server {

QString companyScope(Request &req, Access &access, QVariantList &binds)
{
    QString where = access.companyFilter(QStringLiteral("societe_id"), binds);
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    if (societeId && !access.memberOf(*societeId)) forbidden();
    addFilter(where, binds, QStringLiteral("societe_id"), societeId ? QVariant(*societeId) : QVariant());
    return where;
}

void addFilter(QString &where, QVariantList &binds, const QString &column, const QVariant &value)
{
    if (value.isNull()) return;
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += column + QStringLiteral(" = ?");
    binds << value;
}

QString whereClause(const QString &conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions;
}

QString idMarks(const QList<qint64> &ids, QVariantList &binds)
{
    QSet<qint64> seen;
    QStringList marks;
    for (const qint64 id : ids) {
        // Ids 4, 7, 4 give "?,?" and bind 4 and 7; an empty list gives an empty string.
        if (seen.contains(id)) continue;
        seen.insert(id);
        marks << QStringLiteral("?");
        binds << id;
    }
    return marks.join(u',');
}

} // namespace kelumo::server

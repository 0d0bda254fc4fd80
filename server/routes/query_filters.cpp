#include "routes/query_filters.h"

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

} // namespace kelumo::server

/*
 * Decides what an actor may do in a company. can() combines the super flag, which passes every
 * check, the linked companies and the role with its per-company coach switches; require() turns
 * its refusal into an error, and companyFilter() puts the membership rule into SQL. The company
 * set is loaded on first need and kept as long as the object, so links changed meanwhile go unseen
 * by can().
 */
#include "core/access.h"

namespace kelumo::server {

Access::Access(Database &db, const Actor &actor) : db_(db), actor_(actor), companies_(actor.companies) {}

const QSet<qint64> &Access::companies()
{
    // Already filled when the actor came with its companies; otherwise one query fills it, skipped
    // for a super actor.
    if (!companies_) {
        companies_.emplace();
        if (!actor_.isSuper())
            for (const Row &r : db_.all(
                     QStringLiteral("SELECT societe_id FROM user_societes WHERE user_id = ?"), {actor_.id}))
                companies_->insert(intOf(r, "societe_id"));
    }
    return *companies_;
}

bool Access::memberOf(qint64 societeId)
{
    return actor_.isSuper() || companies().contains(societeId);
}

bool Access::coachFlag(qint64 societeId, const char *column, bool whenUnset)
{
    // The column name is one of the constants passed by can() below.
    const auto row = db_.one(
        QStringLiteral("SELECT %1 AS flag FROM societes WHERE id = ?").arg(QString::fromLatin1(column)),
        {societeId});
    // An unknown company grants nothing, even for switches that default to on; whenUnset covers
    // only a NULL column.
    if (!row) return false;
    const QVariant v = row->value(QStringLiteral("flag"));
    if (v.isNull()) return whenUnset;
    return v.toLongLong() != 0;
}

bool Access::can(qint64 societeId, Perm perm)
{
    if (actor_.isSuper()) return true;
    // Membership is tested before the role, so an Admin has no rights in a company it is not
    // linked to.
    if (!companies().contains(societeId)) return false;
    const Role role = actor_.role;
    switch (perm) {
    case Perm::Read:
        return true;
    case Perm::ManageCompany:
    case Perm::ManageSettings:
        return role == Role::Admin;
    case Perm::ManageCourses:
        return role == Role::Admin || role == Role::Coach;
    case Perm::ManageUsers:
        return role == Role::Admin || (role == Role::Coach && coachFlag(societeId, "coach_crud_user", false));
    case Perm::ViewSalles:
        return role == Role::Admin || role == Role::Client ||
               (role == Role::Coach && coachFlag(societeId, "coachcanviewsalle", true));
    case Perm::ManageSalles:
        return role == Role::Admin ||
               (role == Role::Coach && coachFlag(societeId, "coach_crud_salle", false));
    case Perm::ViewTransactions:
        return role == Role::Admin ||
               (role == Role::Coach && coachFlag(societeId, "coachcanviewtransaction", true));
    case Perm::ManageTransactions:
        return role == Role::Admin ||
               (role == Role::Coach && coachFlag(societeId, "coach_crud_transaction", false));
    }
    return false;
}

void Access::require(qint64 societeId, Perm perm)
{
    if (!can(societeId, perm)) forbidden();
}

QString Access::companyFilter(const QString &column, QVariantList &binds) const
{
    // Nothing is added to binds here, so the caller must also leave out the AND or WHERE meant for
    // the fragment.
    if (actor_.isSuper()) return {};
    binds << actor_.id;
    return QStringLiteral("%1 IN (SELECT societe_id FROM user_societes WHERE user_id = ?)").arg(column);
}

} // namespace kelumo::server

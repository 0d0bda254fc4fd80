#pragma once

#include "core/database.h"
#include "core/http.h"

#include <QSet>

namespace kelumo::server {

// What a user may do inside one company.
enum class Perm {
    Read,               // any member of the company, clients included
    ManageCompany,      // the company record itself
    ManageSettings,     // course types and prices
    ManageCourses,      // courses, registrations, attendance, training content
    ManageUsers,        // coaches need "coachCRUDuser"
    ViewSalles,         // coaches need "coachcanviewsalle" (on unless switched off)
    ManageSalles,       // coaches need "coachCRUDsalle"
    ViewTransactions,   // coaches need "coachcanviewtransaction" (on unless switched off)
    ManageTransactions, // coaches need "coachCRUDtransaction"
};

class Access
{
public:
    Access(Database &db, const Actor &actor);

    const Actor &actor() const { return actor_; }
    bool isSuper() const { return actor_.isSuper(); }
    // Companies the actor is linked to (empty for a SuperAdmin, who sees them all).
    const QSet<qint64> &companies();
    bool memberOf(qint64 societeId);
    bool can(qint64 societeId, Perm perm);
    void require(qint64 societeId, Perm perm); // 403 "Accès refusé"

    // SQL fragment restricting a societe_id column to the actor's companies, with its
    // bound value appended to binds; empty for a SuperAdmin.
    QString companyFilter(const QString &column, QVariantList &binds) const;

private:
    bool coachFlag(qint64 societeId, const char *column, bool whenUnset);
    Database &db_;
    Actor actor_;
    std::optional<QSet<qint64>> companies_;
};

} // namespace kelumo::server

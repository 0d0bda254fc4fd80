#include "routes/answers.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"
#include "routes/shared_tables.h"
#include "routes/user_views.h"
#include "routes/waiting_list.h"

#include "core/images.h"
#include "core/json_body.h"
#include "core/json_writer.h"
#include "core/passwords.h"

#include <QDateTime>

namespace kelumo::server {

// Outside the unnamed namespace because the user views build their answers from the same
// definition.
const TableDef &usersTable()
{
    // password_hash, token_version and created_by are not listed here, so selectList() does not
    // fetch them; code that needs one names it in its own SQL. Adding one of them here would bring
    // it into the answers built from this table.
    static const TableDef table{"users",
                                "user",
                                {
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"prenom", "prenom", FieldType::Text, 0, 200},
                                    {"email", "email", FieldType::Text, Required, 320},
                                    {"gsm", "gsm", FieldType::Text, 0, 50},
                                    {"telephone", "telephone", FieldType::Text, 0, 50},
                                    {"numeroTva", "numero_tva", FieldType::Text, 0, 50},
                                    {"adresse", "adresse", FieldType::Text},
                                    {"codePostal", "code_postal", FieldType::Text, 0, 20},
                                    {"localite", "localite", FieldType::Text, 0, 200},
                                    {"pays", "pays", FieldType::Text, 0, 100},
                                    {"color", "color", FieldType::Text, 0, 20},
                                    {"colorFont", "color_font", FieldType::Text, 0, 20},
                                    {"iban", "iban", FieldType::Text, 0, 50},
                                    {"bic", "bic", FieldType::Text, 0, 20},
                                    {"banqueNom", "banque_nom", FieldType::Text, 0, 200},
                                    {"raisonSociale", "raison_sociale", FieldType::Text, 0, 200},
                                    {"emailPromoOk", "email_promo_ok", FieldType::Bool},
                                    {"typeuser", "typeuser", FieldType::Text, Required, 20},
                                    {"insleep", "insleep", FieldType::Bool},
                                    {"backcolor", "backcolor", FieldType::Text, 0, 20},
                                    {"fontcolor", "fontcolor", FieldType::Text, 0, 20},
                                    {"codeJournal", "code_journal", FieldType::Text, 0, 20},
                                    {"nombrePlanAchete", "nombre_plan_achete", FieldType::Int, ServerOnly},
                                }};
    return table;
}

namespace {

const QString kUsersNotFound = QStringLiteral("Utilisateur non trouvé");
const QString kEmailTaken = QStringLiteral("Un utilisateur avec cet e-mail existe déjà");
const QString kLinkNotFound = QStringLiteral("Utilisateur ou société non trouvée");
// Stored in place of a password hash: no password opens the account.
const QString kNoPassword = QStringLiteral("!");

// Joins the link table with itself on the company. With a in companies 1 and 2 and b in 2 and 3,
// the row for 2 matches and the answer is true; a user without links shares nothing, not even with
// himself.
bool sharesCompany(Database &db, qint64 a, qint64 b)
{
    return db
        .one(QStringLiteral(
                 "SELECT 1 AS x FROM user_societes a JOIN user_societes b ON a.societe_id = b.societe_id "
                 "WHERE a.user_id = ? AND b.user_id = ?"),
             {a, b})
        .has_value();
}

// A user without any company is visible to the staff member who created him, so that
// the creation can be followed by the link to a company.
bool orphanCreatedBy(Database &db, const Row &target, qint64 actorId)
{
    // Reads created_by from the row, so the target must come from loadUser, which selects it on
    // top of the table's columns. An account with no recorded creator matches nobody.
    return optInt(target, "created_by") == actorId &&
           db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM user_societes WHERE user_id = ?"),
                        {intOf(target, "id")}) == 0;
}

Row loadUser(Database &db, qint64 id, const QString &text = kUsersNotFound)
{
    auto row = db.one(
        QStringLiteral("SELECT %1, created_by FROM users WHERE id = ?").arg(usersTable().selectList()), {id});
    if (!row) notFound(text);
    return *row;
}

// Tells whether the actor may know that this user exists, which is less than the right to change
// him or to read the whole record; canManage and UserView settle those. The tests that need no
// query come first.
bool visible(Database &db, const Actor &actor, const Row &target)
{
    const qint64 id = intOf(target, "id");
    if (actor.isSuper() || actor.id == id) return true;
    if (sharesCompany(db, actor.id, id)) return true;
    return actor.isStaff() && orphanCreatedBy(db, target, actor.id);
}

// A user the caller may see; anyone else reads as absent (404 with the given text).
Row loadVisibleUser(Database &db, const Actor &actor, qint64 id, const QString &text = kUsersNotFound)
{
    Row row = loadUser(db, id, text);
    if (!visible(db, actor, row)) notFound(text);
    return row;
}

// How far the actor's right over a user must reach. What belongs to the user's own
// company life (name, phone, picture) needs one shared company where the actor manages
// users; what the account holds for the whole platform (role, password, e-mail, sleep
// flag) and its deletion need every company of the user.
enum class Reach { AnyCompany, EveryCompany };

// May the actor change or delete this user (not himself)?
bool canManage(Database &db, Access &access, const Row &target, Reach reach)
{
    const Actor &actor = access.actor();
    if (actor.isSuper()) return true;
    // A stored role that cannot be read is treated like a super-administrator's: nobody but a
    // super-administrator manages that account.
    const auto targetRole = roleFromText(textOf(target, "typeuser"));
    if (!targetRole || *targetRole == Role::SuperAdmin) return false;
    // A coach manages clients only, whatever rights he holds in the companies.
    if (actor.role == Role::Coach && *targetRole != Role::Client) return false;
    if (actor.role == Role::Client) return false;
    const auto companies = db.all(QStringLiteral("SELECT societe_id FROM user_societes WHERE user_id = ?"),
                                  {intOf(target, "id")});
    // A user of no company belongs to whoever created him, and to nobody else.
    if (companies.isEmpty()) return orphanCreatedBy(db, target, actor.id);
    // Take a user of companies 1 and 2, where the actor manages users in 1 only. AnyCompany
    // returns true at 1. EveryCompany passes 1 and returns false at 2.
    for (const Row &r : companies) {
        const bool allowed = access.can(intOf(r, "societe_id"), Perm::ManageUsers);
        if (reach == Reach::AnyCompany && allowed) return true;
        if (reach == Reach::EveryCompany && !allowed) return false;
    }
    // The loop ran to its end without deciding. For EveryCompany that means no company refused, so
    // the answer is yes; for AnyCompany it means none allowed, so no.
    return reach == Reach::EveryCompany;
}

// Limits which role the actor may hand out, while canManage looks at the role the target already
// has. A change of role needs both. An administrator may give Admin, Coach or Client.
void checkRoleAssignable(const Actor &actor, Role wanted)
{
    if (actor.isSuper()) return;
    if (wanted == Role::SuperAdmin)
        forbidden(QStringLiteral("Seul le super-administrateur peut attribuer ce rôle"));
    if (actor.role == Role::Coach && wanted != Role::Client)
        forbidden(QStringLiteral("Un coach ne peut créer que des clients"));
    if (actor.role == Role::Client) forbidden();
}

// Turns the text into a role or refuses the request, so later code can use the role without
// testing it.
Role readRole(const Values &values)
{
    const auto role = roleFromText(values.get("typeuser").toString());
    if (!role) badRequest(QStringLiteral("Champ « typeuser » : SuperAdmin, Admin, Coach ou Client attendu"));
    return *role;
}

// Trims and lowers the address, then writes it back into the values so that the stored form is the
// one searched for. The e-mail lookups here compare exact text and rely on it.
QString normaliseEmail(Values &values)
{
    const QString email = values.get("email").toString().trimmed().toLower();
    const qsizetype at = email.indexOf(u'@');
    // indexOf gives -1 without an at sign and 0 when it comes first, so one test covers both. The
    // second test refuses an address that ends with it, and the third one with a space inside.
    if (at <= 0 || at == email.size() - 1 || email.contains(u' '))
        badRequest(QStringLiteral("Adresse e-mail invalide"));
    values.set(usersTable(), "email", email);
    return email;
}

void checkPassword(const QString &password)
{
    // Counts UTF-16 units, as QString does: 7 is refused and 8 accepted.
    if (password.size() < 8) badRequest(QStringLiteral("Le mot de passe doit compter au moins 8 caractères"));
}

// Tests whether one more person of this role fits in the company. It must run before the new link
// or role is written, because it counts the people already there.
void checkCompanyLimit(Database &db, qint64 societeId, Role role)
{
    // The column name goes into the SQL text, which cannot take it as a bound value; it comes from
    // these two literals and not from the request. Other roles have no limit.
    const char *column = role == Role::Client  ? "nombremaxclient"
                         : role == Role::Coach ? "nbremaxcoach"
                                               : nullptr;
    if (!column) return;
    const auto row =
        db.one(QStringLiteral("SELECT %1 AS lim FROM societes WHERE id = ?").arg(QString::fromLatin1(column)),
               {societeId});
    // A null limit means no limit, while 0 lets nobody in.
    if (!row || row->value(QStringLiteral("lim")).isNull()) return;
    const qint64 limit = row->value(QStringLiteral("lim")).toLongLong();
    const qint64 count =
        db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM user_societes us JOIN users u ON u.id = us.user_id "
                                    "WHERE us.societe_id = ? AND u.typeuser = ?"),
                     {societeId, roleText(role)});
    // Equality refuses too: with a limit of 10 and 10 clients present, the newcomer would be the
    // eleventh. With 9 present he fits.
    if (count >= limit)
        conflict(role == Role::Client
                     ? QStringLiteral("Nombre maximum de clients atteint pour cette société")
                     : QStringLiteral("Nombre maximum de coachs atteint pour cette société"));
}

void linkAccount(Database &db, qint64 userId, qint64 societeId, Role role)
{
    if (db.one(QStringLiteral("SELECT 1 AS x FROM user_societes WHERE user_id = ? AND societe_id = ?"),
               {userId, societeId}))
        return;
    checkCompanyLimit(db, societeId, role);
    db.run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"),
           {userId, societeId});
}

// How long a member's account found by its address may be linked by the one who found it.
constexpr qint64 kLookupSeconds = 60 * 60;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Staff who found a member's account of another company by its exact address may link it
// to one of their companies: knowing the address is what opens that account to them, and
// an id alone never does.
void noteLookup(Database &db, qint64 actorId, qint64 userId)
{
    db.run(QStringLiteral("DELETE FROM member_lookups WHERE found_at < ?"), {nowSeconds() - kLookupSeconds});
    db.run(QStringLiteral("INSERT INTO member_lookups (actor_id, user_id, found_at) VALUES (?, ?, ?) "
                          "ON CONFLICT (actor_id, user_id) DO UPDATE SET found_at = excluded.found_at"),
           {actorId, userId, nowSeconds()});
}

bool foundByAddress(Database &db, const Actor &actor, const Row &user)
{
    if (!actor.isStaff() || roleFromText(textOf(user, "typeuser")) != Role::Client) return false;
    return db
        .one(QStringLiteral("SELECT 1 AS x FROM member_lookups WHERE actor_id = ? AND user_id = ? AND "
                            "found_at >= ?"),
             {actor.id, intOf(user, "id"), nowSeconds() - kLookupSeconds})
        .has_value();
}

// The account of one exact e-mail address. Whoever may reach it reads it as usual. Staff
// who may add people to one of their companies also learn of a member's account outside
// their companies, by its names only, so that they can link the member they were given
// the address of; staff accounts elsewhere stay unseen.
Json findByEmail(Database &db, Access &access, const QString &typed)
{
    const QString email = typed.trimmed().toLower();
    Json out = Json::array();
    if (email.isEmpty()) return out;
    const auto found = db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email});
    if (!found) return out;
    const Row user = loadUser(db, intOf(*found, "id"));
    if (visible(db, access.actor(), user)) {
        out.push_back(UserView(db, access)(user));
        return out;
    }
    if (roleFromText(textOf(user, "typeuser")) != Role::Client || !access.actor().isStaff()) return out;
    bool addsPeople = false;
    for (const qint64 societe : access.companies())
        addsPeople = addsPeople || access.can(societe, Perm::ManageUsers);
    if (!addsPeople) return out;
    noteLookup(db, access.actor().id, intOf(user, "id"));
    Json named = userNameJson(user);
    named["email"] = utf8(email);
    out.push_back(named);
    return out;
}

// Adds the coach and the company as nested objects. Each is left out when its row is not found,
// and the coach also when the plan has none. This costs up to two queries per plan.
Json planObject(Database &db, const Row &row)
{
    Json plan = rowToJson(plansTable(), row);
    if (const auto coachId = optInt(row, "coach_id")) {
        if (const auto coach =
                db.one(QStringLiteral("SELECT id, nom, prenom FROM users WHERE id = ?"), {*coachId}))
            plan["coach"] = Json{{"id", *coachId},
                                 {"nom", utf8(textOf(*coach, "nom"))},
                                 {"prenom", utf8(textOf(*coach, "prenom"))}};
    }
    if (const auto soc =
            db.one(QStringLiteral("SELECT id, nom FROM societes WHERE id = ?"), {intOf(row, "societe_id")}))
        plan["Societe"] = Json{{"id", intOf(*soc, "id")}, {"nom", utf8(textOf(*soc, "nom"))}};
    return plan;
}

// ---- accounts ----

Response listUsers(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    if (societeId && !access.memberOf(*societeId)) forbidden();
    std::optional<QString> role = req.queryText(QStringLiteral("typeuser"));
    if (role && role->isEmpty()) role.reset();
    if (role && !roleFromText(*role))
        badRequest(QStringLiteral("Paramètre « typeuser » : SuperAdmin, Admin, Coach ou Client attendu"));

    if (const auto email = req.queryText(QStringLiteral("email"))) return ok(findByEmail(db, access, *email));

    QString where;
    QVariantList binds;
    if (societeId) {
        where = QStringLiteral("id IN (SELECT user_id FROM user_societes WHERE societe_id = ?)");
        binds << *societeId;
    }
    if (!actor.isSuper()) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        if (actor.isStaff()) {
            where += QStringLiteral(
                "(id = ? OR id IN (SELECT b.user_id FROM user_societes a JOIN user_societes b "
                "ON a.societe_id = b.societe_id WHERE a.user_id = ?) OR (created_by = ? AND id NOT "
                "IN (SELECT user_id FROM user_societes)))");
            binds << actor.id << actor.id << actor.id;
        } else {
            // Members see themselves and the coaches of their companies.
            where += QStringLiteral(
                "(id = ? OR (typeuser = 'Coach' AND id IN (SELECT b.user_id FROM user_societes a "
                "JOIN user_societes b ON a.societe_id = b.societe_id WHERE a.user_id = ?)))");
            binds << actor.id << actor.id;
        }
    }
    addFilter(where, binds, QStringLiteral("typeuser"), role ? QVariant(*role) : QVariant());
    UserView view(db, access);
    JsonWriter out;
    out.beginArray();
    for (const Row &row : db.all(QStringLiteral("SELECT %1 FROM users%2 ORDER BY nom, prenom, id")
                                     .arg(usersTable().selectList(), whereClause(where)),
                                 binds))
        view.write(out, row);
    out.endArray();
    return okJson(out);
}

Response getUser(Database &db, Request &req)
{
    const Row row = loadVisibleUser(db, req.user(), req.param(0));
    Access access(db, req.user());
    return ok(UserView(db, access)(row));
}

// Where a new account may go: the company named, where the caller adds people, or
// without one, at least one company where he does.
void requireAddsPeople(Database &db, Access &access, std::optional<qint64> societeId)
{
    if (societeId) {
        access.require(*societeId, Perm::ManageUsers);
        requireCompanyExists(db, *societeId);
    } else if (!access.isSuper()) {
        bool any = false;
        for (const qint64 s : access.companies())
            any = any || access.can(s, Perm::ManageUsers);
        if (!any) forbidden();
    }
}

Response createUser(Database &db, Request &req)
{
    const TableDef &T = usersTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    const Json body = req.jsonObject();
    Values values = readValues(T, body, BodyMode::Create);
    const Role role = readRole(values);
    checkRoleAssignable(actor, role);
    // The right to add people to the company is settled before anything in the body is
    // checked against the data.
    const auto societeId = optIntField(body, "societeId");
    requireAddsPeople(db, access, societeId);
    const QString email = normaliseEmail(values);
    // A coach may be created before he chose a password: his account cannot sign in
    // until one is set.
    const auto given = optTextField(body, "motDePasse", 1024);
    const bool withoutPassword = role == Role::Coach && (!given || given->isEmpty());
    const QString password = withoutPassword ? QString() : textField(body, "motDePasse", 1024);
    if (!withoutPassword) checkPassword(password);
    const QString hash = withoutPassword ? kNoPassword : hashPassword(password);
    Transaction tx(db);
    // A creation creates: an address that opens an account already is refused, whatever
    // the account and wherever it belongs, so that nothing typed for it is taken for saved.
    // A member's account is linked to a company by its own request, once found by address.
    if (db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email})) conflict(kEmailTaken);
    const qint64 id =
        db.insert(QStringLiteral("INSERT INTO users (nom, email, typeuser, password_hash, created_by, "
                                 "created_at) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
                  {values.get("nom"), email, roleText(role), hash, actor.id, nowLocalIso()});
    updateRow(db, T, id, values);
    if (societeId) linkAccount(db, id, *societeId, role);
    const Json out = rowToJson(T, loadUser(db, id));
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id, diffJson(Json::object(), out));
    return created(out);
}

// What a full update changes of the account beyond its company life.
struct AccountChange
{
    std::optional<QString> password; // a new password, when one is given
    bool role = false;
    bool email = false;
    bool sleep = false;
    bool any() const { return password || role || email || sleep; }
};

AccountChange accountChange(const Json &body, const Values &values, const Row &row)
{
    AccountChange change;
    if (auto password = optTextField(body, "motDePasse", 1024); password && !password->isEmpty())
        change.password = std::move(password);
    change.role = values.get("typeuser").toString() != textOf(row, "typeuser");
    change.email = values.get("email").toString().trimmed().toLower() != textOf(row, "email").toLower();
    change.sleep = values.get("insleep").toBool() != boolOf(row, "insleep");
    return change;
}

// Who may change what, decided before the values are checked so that a refused caller
// learns nothing from the answers about the data of other companies.
void checkAccountRights(Database &db, Access &access, const Row &row, const Json &body,
                        const AccountChange &change)
{
    const Actor &actor = access.actor();
    const qint64 id = intOf(row, "id");
    const bool self = id == actor.id;
    if (!self && change.any() && !canManage(db, access, row, Reach::EveryCompany)) forbidden();
    if (!self && !actor.isSuper() && (change.password || change.email) &&
        roleFromText(textOf(row, "typeuser")) == Role::Admin)
        forbidden(QStringLiteral(
            "Seul le super-administrateur peut changer le mot de passe ou l'e-mail d'un administrateur"));
    if (change.role && self && !actor.isSuper())
        forbidden(QStringLiteral("Vous ne pouvez pas changer votre propre rôle"));
    if (self && (change.password || change.email)) {
        // The current password proves the person at the keyboard owns the session.
        // Clients that do not ask for it yet leave the key out (see the README).
        if (const auto current = optTextField(body, "motDePasseActuel", 1024)) {
            const auto stored = db.one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {id});
            if (!stored || !verifyPassword(*current, textOf(*stored, "password_hash")))
                forbidden(QStringLiteral("Mot de passe actuel incorrect"));
        }
    }
}

Response updateUser(Database &db, Request &req)
{
    const TableDef &T = usersTable();
    const Actor &actor = req.user();
    Access access(db, actor);
    const qint64 id = req.param(0);
    const Row row = loadVisibleUser(db, actor, id);
    const bool self = id == actor.id;
    if (!self && !canManage(db, access, row, Reach::AnyCompany)) forbidden();
    const Json body = req.jsonObject();
    Values values = readValues(T, body, BodyMode::Replace);
    UserView view(db, access);
    // Bank details the caller does not read stay as they are.
    if (!view.showsBank(row))
        for (const char *key : UserView::bankKeys())
            values.remove(key);
    const AccountChange change = accountChange(body, values, row);
    checkAccountRights(db, access, row, body, change);
    const Role role = readRole(values);
    if (change.role) checkRoleAssignable(actor, role);

    const QString email = normaliseEmail(values);
    if (change.password) checkPassword(*change.password);
    const Json before = rowToJson(T, row);
    const QString hash = change.password ? hashPassword(*change.password) : QString();
    Transaction tx(db);
    if (db.one(QStringLiteral("SELECT id FROM users WHERE email = ? AND id <> ?"), {email, id}))
        conflict(kEmailTaken);
    // A new role takes a place under each company's limit, as a new link does.
    if (change.role)
        for (const Row &r :
             db.all(QStringLiteral("SELECT societe_id FROM user_societes WHERE user_id = ?"), {id}))
            checkCompanyLimit(db, intOf(r, "societe_id"), role);
    updateRow(db, T, id, values);
    if (change.password)
        db.run(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), {hash, id});
    // Sessions opened before a new password or a new role end at once.
    if (change.password || change.role)
        db.run(QStringLiteral("UPDATE users SET token_version = token_version + 1 WHERE id = ?"), {id});
    const Row updated = loadUser(db, id);
    const Json after = rowToJson(T, updated);
    tx.commit();
    Json changes = diffJson(before, after);
    if (change.password) changes["motDePasse"] = Json{{"from", "***"}, {"to", "***"}};
    noteAudit(req, QStringLiteral("UPDATE"), T.entity, id, changes);
    return ok(view(updated));
}

Response deleteUser(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const qint64 id = req.param(0);
    const Row row = loadVisibleUser(db, actor, id);
    if (id == actor.id) forbidden(QStringLiteral("Vous ne pouvez pas supprimer votre propre compte"));
    if (!canManage(db, access, row, Reach::EveryCompany)) forbidden();
    // What the user bought or was charged is never deleted along with him. On PostgreSQL
    // the row lock keeps a movement from being added between the check and the delete;
    // SQLite's transaction already holds the write lock.
    Transaction tx(db);
    if (db.isPostgres()) db.one(QStringLiteral("SELECT id FROM users WHERE id = ? FOR UPDATE"), {id});
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM doc_heads WHERE client_id = ?"), {id}) > 0)
        conflict(QStringLiteral("Suppression impossible : l'utilisateur a des factures"));
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE client_id = ?"), {id}) > 0)
        conflict(QStringLiteral("Suppression impossible : cet utilisateur a des mouvements de crédits"));
    // The places he held go with him: in a full course, to the first waiting member.
    std::vector<Row> heldPlaces;
    for (const Row &p :
         db.all(QStringLiteral("SELECT cours_id FROM cours_participants WHERE client_id = ? AND "
                               "(status IS NULL OR status = 'approved') ORDER BY cours_id"),
                {id}))
        if (auto cours = lockCourse(db, intOf(p, "cours_id"))) heldPlaces.push_back(std::move(*cours));
    Response answer = deleteRecorded(req, db, usersTable(), id);
    for (const Row &cours : heldPlaces)
        promoteFirstWaiting(db, req, cours, 204);
    tx.commit();
    return answer;
}

// ---- companies of a user ----

Response listUserSocietes(Database &db, Request &req)
{
    const Actor &actor = req.user();
    loadVisibleUser(db, actor, req.param(0));
    Access access(db, actor);
    QVariantList binds{req.param(0)};
    QString sql = QStringLiteral("SELECT %1 FROM societes WHERE id IN (SELECT societe_id FROM "
                                 "user_societes WHERE user_id = ?)")
                      .arg(societesTable().selectList());
    if (!actor.isSuper() && actor.id != req.param(0))
        sql += QStringLiteral(" AND ") + access.companyFilter(QStringLiteral("id"), binds);
    Json out = Json::array();
    for (const Row &s : db.all(sql + QStringLiteral(" ORDER BY id"), binds))
        out.push_back(rowToJson(societesTable(), s));
    return ok(out);
}

// Adds the user to the company, or takes him out of it.
Response changeLink(Database &db, Request &req, bool add)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const qint64 userId = req.param(0);
    const qint64 societeId = req.param(1);
    const Row user = loadUser(db, userId, kLinkNotFound);
    if (!db.one(QStringLiteral("SELECT id FROM societes WHERE id = ?"), {societeId}) ||
        !access.memberOf(societeId))
        notFound(kLinkNotFound);
    if (!visible(db, actor, user) && !(add && foundByAddress(db, actor, user))) notFound(kLinkNotFound);
    access.require(societeId, Perm::ManageUsers);
    const auto role = roleFromText(textOf(user, "typeuser"));
    if (!actor.isSuper() && (!role || *role == Role::SuperAdmin)) forbidden();
    if (actor.role == Role::Coach && role != Role::Client) forbidden();
    Transaction tx(db);
    if (add)
        linkAccount(db, userId, societeId, role.value_or(Role::Client));
    else
        db.run(QStringLiteral("DELETE FROM user_societes WHERE user_id = ? AND societe_id = ?"),
               {userId, societeId});
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), "user", userId,
              Json{{"societes", add ? Json{{"from", nullptr}, {"to", societeId}}
                                    : Json{{"from", societeId}, {"to", nullptr}}}});
    return Response::noContent();
}

Response linkToSociete(Database &db, Request &req)
{
    return changeLink(db, req, true);
}

Response unlinkFromSociete(Database &db, Request &req)
{
    return changeLink(db, req, false);
}

// ---- plans of a user ----

Json userAssignmentJson(const Row &r)
{
    Json a = Json::object();
    a["id"] = intOf(r, "id");
    a["planId"] = intOf(r, "plan_id");
    a["userId"] = intOf(r, "user_id");
    if (const auto by = optInt(r, "assigned_by")) a["assignedBy"] = *by;
    for (const auto &[key, col] :
         {std::pair{"datePlanUser", "date_plan_user"}, std::pair{"heureDebut", "heure_debut"},
          std::pair{"heureFin", "heure_fin"}, std::pair{"notes", "notes"}})
        if (!r.value(QString::fromLatin1(col)).isNull()) a[key] = utf8(textOf(r, col));
    return a;
}

Response userPlans(Database &db, Request &req)
{
    const Actor &actor = req.user();
    const qint64 id = req.param(0);
    const Row user = loadVisibleUser(db, actor, id);
    if (id != actor.id && !actor.isStaff()) notFound(kUsersNotFound);
    // Someone else's plans are read only within the companies the reader shares with him.
    Access access(db, actor);
    const bool whole = actor.isSuper() || id == actor.id;
    const auto shared = [&](QString condition, QVariantList &binds) {
        if (!whole)
            condition +=
                QStringLiteral(" AND ") + access.companyFilter(QStringLiteral("p.societe_id"), binds);
        return condition;
    };
    const auto plans = [&](const QString &condition, QVariantList binds) {
        const QString where = shared(condition, binds);
        Json list = Json::array();
        for (const Row &r : db.all(QStringLiteral("SELECT %1 FROM plans p WHERE %2 ORDER BY p.id")
                                       .arg(plansTable().selectList(QStringLiteral("p")), where),
                                   binds))
            list.push_back(planObject(db, r));
        return list;
    };
    const Json created = plans(QStringLiteral("p.created_by = ? AND p.coach_id IS NULL"), {id});
    const Json assigned =
        plans(QStringLiteral("p.id IN (SELECT plan_id FROM plan_assignments WHERE user_id = ?)"), {id});
    const Json company = plans(
        QStringLiteral("p.societe_id IN (SELECT societe_id FROM user_societes WHERE user_id = ?) AND "
                       "(p.prive IS NULL OR p.prive = 0) AND (p.created_by IS NULL OR p.created_by <> ? OR "
                       "p.coach_id IS NOT NULL)"),
        {id, id});
    QVariantList binds{id};
    const QString visiblePlans = shared(QStringLiteral("1 = 1"), binds);
    Json assignments = Json::array();
    for (const Row &r :
         db.all(QStringLiteral("SELECT id, plan_id, user_id, assigned_by, date_plan_user, heure_debut, "
                               "heure_fin, notes FROM plan_assignments WHERE user_id = ? AND plan_id IN "
                               "(SELECT p.id FROM plans p WHERE %1) ORDER BY id")
                    .arg(visiblePlans),
                binds))
        assignments.push_back(userAssignmentJson(r));
    Json out = Json::object();
    out["createdPlans"] = created;
    out["assigned"] = assigned;
    out["companyPlans"] = company;
    out["assignments"] = assignments;
    out["createdAllowed"] = intOf(user, "nombre_plan_achete");
    return ok(out);
}

// ---- avatar ----

const QString kAvatarNotFound = QStringLiteral("Utilisateur ou avatar non trouvé");

Response getAvatar(Database &db, Request &req)
{
    loadVisibleUser(db, req.user(), req.param(0));
    const auto row = db.one(QStringLiteral("SELECT content_type, data FROM user_avatars WHERE user_id = ?"),
                            {req.param(0)});
    if (!row) notFound(QStringLiteral("Avatar non trouvé"));
    return Response::bytes(row->value(QStringLiteral("data")).toByteArray(),
                           textOf(*row, "content_type").toLatin1());
}

// The user whose picture the caller changes: himself, or someone he manages in one
// shared company.
void requireAvatarRight(Database &db, Access &access, const Row &user)
{
    if (intOf(user, "id") != access.actor().id && !canManage(db, access, user, Reach::AnyCompany))
        forbidden();
}

Response uploadAvatar(Database &db, Request &req)
{
    const qint64 id = req.param(0);
    {
        Access access(db, req.user());
        requireAvatarRight(db, access, loadVisibleUser(db, req.user(), id));
    }
    // Decoding and scaling a picture of a few megabytes takes long enough to hold up
    // every other request: it runs on a worker, and the picture is stored once it is
    // back, after the right is checked again (the user may have gone meanwhile).
    req.offload = [&db, id, picture = multipartFile(req.contentType, req.body, "avatar")] {
        StoredImage image = normaliseImage(picture);
        return [&db, id, image = std::move(image)](Request &req) {
            Access access(db, req.user());
            requireAvatarRight(db, access, loadVisibleUser(db, req.user(), id));
            Transaction tx(db);
            db.run(QStringLiteral("DELETE FROM user_avatars WHERE user_id = ?"), {id});
            db.run(QStringLiteral("INSERT INTO user_avatars (user_id, content_type, data) VALUES (?, ?, ?)"),
                   {id, QString::fromLatin1(image.contentType), image.data});
            tx.commit();
            noteAudit(req, QStringLiteral("UPDATE"), "user", id,
                      Json{{"avatar", Json{{"from", nullptr}, {"to", "image"}}}});
            return Response::noContent();
        };
    };
    return Response{};
}

Response deleteAvatar(Database &db, Request &req)
{
    const Actor &actor = req.user();
    Access access(db, actor);
    const qint64 id = req.param(0);
    requireAvatarRight(db, access, loadVisibleUser(db, actor, id, kAvatarNotFound));
    if (db.change(QStringLiteral("DELETE FROM user_avatars WHERE user_id = ?"), {id}) == 0)
        notFound(kAvatarNotFound);
    noteAudit(req, QStringLiteral("UPDATE"), "user", id,
              Json{{"avatar", Json{{"from", "image"}, {"to", nullptr}}}});
    return Response::noContent();
}

// The people list reads accounts and links of any company (the accounts a staff member
// created and has not linked yet) and, for the bank details, the companies' settings.
// A search by address also notes the lookup: never answered from memory.
std::optional<AnswerReads> usersListReads(const Request &req)
{
    if (req.query.hasQueryItem(QStringLiteral("email"))) return std::nullopt;
    return AnswerReads{{"users", ReadScope::Everywhere},
                       {"user_societes", ReadScope::Everywhere},
                       {"societes", ReadScope::Everywhere}};
}

} // namespace

void registerUsersRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/users", listUsers, {.reads = usersListReads}},
                  {"GET", "/users/{id}", getUser},
                  {"POST", "/users", createUser},
                  {"PUT", "/users/{id}", updateUser},
                  {"DELETE", "/users/{id}", deleteUser},
                  {"GET", "/users/{id}/societes", listUserSocietes},
                  {"POST", "/users/{id}/societes/{societeId}", linkToSociete},
                  {"DELETE", "/users/{id}/societes/{societeId}", unlinkFromSociete},
                  {"GET", "/users/{id}/plans", userPlans},
                  {"GET", "/users/{id}/avatar", getAvatar},
                  {"POST", "/users/{id}/avatar", uploadAvatar, {.maxBody = kMaxImageBytes + 64 * 1024}},
                  {"DELETE", "/users/{id}/avatar", deleteAvatar},
              });
}

} // namespace kelumo::server

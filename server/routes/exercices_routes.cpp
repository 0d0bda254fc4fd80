/*
 * Serves a catalogue of exercises and their categories over HTTP: handlers check the caller's
 * rights, read the body against a table definition, run the SQL and answer in JSON. An exercise
 * belongs to a company or, with a null societe_id, to the platform. The category links of an
 * exercise sit outside its table definition, so readCategoryIds validates them before the write
 * and saveCategories stores them in the same transaction as the row. Lists of exercises are built
 * by exercicesPage, single ones by exerciceJson, so a key added to one usually belongs in the
 * other.
 */
#include "routes/answers.h"
#include "routes/paging.h"
#include "routes/query_filters.h"
#include "routes/recorded_writes.h"
#include "routes/route_table.h"
#include "routes/routes.h"
#include "routes/row_checks.h"

#include "core/json_body.h"

namespace kelumo::server {

namespace {

// Maps JSON fields to columns for reading bodies, selecting and output. The company is not marked
// Required, because a platform exercise has none; createExercice decides who may omit it. userId
// is ServerOnly and is filled there from the caller.
const TableDef &exercicesTable()
{
    static const TableDef table{"exercices",
                                "exercice",
                                {
                                    {"titre", "titre", FieldType::Text, Required, 300},
                                    {"description", "description", FieldType::Text, 0, 10000},
                                    {"dureeMinutes", "duree_minutes", FieldType::Real},
                                    {"niveau", "niveau", FieldType::Int},
                                    {"repetitions", "repetitions", FieldType::Int},
                                    {"series", "series", FieldType::Int},
                                    {"pauseMinutes", "pause_minutes", FieldType::Real},
                                    {"videoUrl", "video_url", FieldType::Text, 0, 2000},
                                    {"societeId", "societe_id", FieldType::Int},
                                    {"userId", "user_id", FieldType::Int, ServerOnly},
                                    {"salleId", "salle_id", FieldType::Int},
                                }};
    return table;
}

// Unlike an exercise, a category must name its company, and that field is marked Immutable.
const TableDef &categoriesTable()
{
    static const TableDef table{"exercice_categories",
                                "exercice_category",
                                {
                                    {"societeId", "societe_id", FieldType::Int, Required | Immutable},
                                    {"nom", "nom", FieldType::Text, Required, 200},
                                    {"description", "description", FieldType::Text, 0, 5000},
                                    {"couleur", "couleur", FieldType::Text, 0, 20},
                                }};
    return table;
}

// Used both when the row is missing and when the caller may not read it, so the two answers carry
// the same text.
const QString kExercicesNotFound = QStringLiteral("Exercice non trouvé");
const QString kCategoryNotFound = QStringLiteral("Catégorie introuvable");

// Builds one exercise with its creator, room and categories, using a query for each part. The user
// and salle keys are left out when there is no id or no matching row, while the two category
// arrays are present even when empty. It reads the links from the database, so after a change it
// must run once saveCategories is done.
Json exerciceJson(Database &db, const Row &row)
{
    Json out = rowToJson(exercicesTable(), row);
    if (const auto userId = optInt(row, "user_id"))
        if (const auto u =
                db.one(QStringLiteral("SELECT nom, prenom, email FROM users WHERE id = ?"), {*userId}))
            out["user"] =
                Json{{"id", *userId}, {"nom", utf8(textOf(*u, "nom"))}, {"email", utf8(textOf(*u, "email"))}};
    if (const auto salleId = optInt(row, "salle_id"))
        if (const auto s = db.one(QStringLiteral("SELECT nom FROM salles WHERE id = ?"), {*salleId}))
            out["salle"] = Json{{"id", *salleId}, {"nom", utf8(textOf(*s, "nom"))}};
    // Both arrays are filled in the same loop, so the same index means the same category in each.
    Json categories = Json::array();
    Json ids = Json::array();
    for (const Row &c :
         db.all(QStringLiteral("SELECT c.id, c.nom FROM exercice_categories c JOIN exercice_category_links l "
                               "ON l.category_id = c.id WHERE l.exercice_id = ? ORDER BY c.nom, c.id"),
                {intOf(row, "id")})) {
        categories.push_back(Json{{"id", intOf(c, "id")}, {"nom", utf8(textOf(c, "nom"))}});
        ids.push_back(intOf(c, "id"));
    }
    out["categories"] = categories;
    out["categoryIds"] = ids;
    return out;
}

// The catalogue of a company; exercises without company belong to the platform and are
// shown to everybody.
bool canReadExercice(Access &access, const Row &row)
{
    const auto societeId = optInt(row, "societe_id");
    return !societeId || access.memberOf(*societeId);
}

// A platform exercise can be changed by a super user alone, although everybody can read it; one of
// a company needs the right to manage its courses.
bool canWriteExercice(Access &access, const Row &row)
{
    const auto societeId = optInt(row, "societe_id");
    if (!societeId) return access.isSuper();
    return access.can(*societeId, Perm::ManageCourses);
}

// Tells "not sent" from "sent empty": a missing or null categoryIds gives nullopt and the callers
// leave the links alone, while [] gives an empty vector and saveCategories then removes them all.
// Without a societeId a category only has to exist.
std::optional<std::vector<qint64>> readCategoryIds(Database &db, const Json &body,
                                                   std::optional<qint64> societeId)
{
    if (!body.contains("categoryIds") || body.at("categoryIds").is_null()) return std::nullopt;
    if (!body.at("categoryIds").is_array())
        badRequest(QStringLiteral("Champ « categoryIds » : liste d'identifiants attendue"));
    std::vector<qint64> ids;
    for (const Json &v : body.at("categoryIds")) {
        const qint64 id = jsonToInt(v, "categoryIds");
        // Repeated ids are dropped, so [4, 4, 9] becomes 4, 9 and saveCategories does not insert
        // the same link twice.
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        const auto c =
            db.one(QStringLiteral("SELECT societe_id FROM exercice_categories WHERE id = ?"), {id});
        if (!c || (societeId && intOf(*c, "societe_id") != *societeId))
            badRequest(QStringLiteral("Catégorie %1 inconnue dans cette société").arg(id));
        ids.push_back(id);
    }
    return ids;
}

// Checks that the table definition cannot express, shared by create and update. It counts on
// badRequest not returning, since *societeId is read right after the test for a missing company.
void checkExerciceValues(Database &db, const Values &values)
{
    const auto societeId = values.id("societeId");
    if (societeId) requireCompanyExists(db, *societeId);
    if (const auto salleId = values.id("salleId")) {
        if (!societeId) badRequest(QStringLiteral("Une salle demande une société"));
        requireSameCompany(db, "salles", *salleId, *societeId,
                           QStringLiteral("Salle inconnue dans cette société"));
    }
    // Null and 0 pass; -0.5 is refused.
    for (const char *key : {"dureeMinutes", "pauseMinutes"})
        if (const QVariant v = values.get(key); !v.isNull() && v.toDouble() < 0)
            badRequest(QStringLiteral("Champ %1 : durée positive attendue").arg(keyLabel(key)));
}

// Replaces the whole set of links: with 4 and 9 stored and ids 9 and 12, both old links go and 9
// and 12 are inserted. Call it inside a transaction, or a failed insert would leave the exercise
// without its former categories.
void saveCategories(Database &db, qint64 id, const std::vector<qint64> &ids)
{
    db.run(QStringLiteral("DELETE FROM exercice_category_links WHERE exercice_id = ?"), {id});
    for (const qint64 c : ids)
        db.run(QStringLiteral("INSERT INTO exercice_category_links (exercice_id, category_id) VALUES (?, ?)"),
               {id, c});
}

// One page of exercises in two queries: the rows with their creator and room, then the
// categories of all of them.
Json exercicesPage(Database &db, const QString &where, const QVariantList &binds, const Page &page)
{
    // The page's SQL is built twice, here and for the links below, and each time from a fresh copy
    // of the filter's values, so that what page.sql does to one list cannot disturb the other
    // query.
    QVariantList rowBinds = binds;
    // The id breaks ties between equal titles; without it the order could vary from one query to
    // the next, and with it the content of a page.
    const QString rows = QStringLiteral("SELECT %1 FROM exercices e%2 ORDER BY e.titre, e.id")
                             .arg(exercicesTable().selectList(QStringLiteral("e")), whereClause(where)) +
                         page.sql(rowBinds);
    Json out = Json::array();
    QHash<qint64, qsizetype> position;
    // The inner query picks the page before the joins, and LEFT JOIN keeps exercises without
    // creator or room. The order is stated again because SQL does not promise that a subquery's
    // order survives a join.
    for (const Row &row :
         db.all(QStringLiteral("SELECT r.*, u.nom AS user_nom, u.email AS user_email, s.nom AS salle_nom "
                               "FROM (%1) r LEFT JOIN users u ON u.id = r.user_id LEFT JOIN salles s ON "
                               "s.id = r.salle_id ORDER BY r.titre, r.id")
                    .arg(rows),
                rowBinds)) {
        Json e = rowToJson(exercicesTable(), row);
        // A null user_email is taken to mean that the join found no user, and the key is then left
        // out.
        if (const auto userId = optInt(row, "user_id"); userId && !row.isNull(QStringLiteral("user_email")))
            e["user"] = Json{{"id", *userId},
                             {"nom", utf8(textOf(row, "user_nom"))},
                             {"email", utf8(textOf(row, "user_email"))}};
        if (const auto salleId = optInt(row, "salle_id"); salleId && !row.isNull(QStringLiteral("salle_nom")))
            e["salle"] = Json{{"id", *salleId}, {"nom", utf8(textOf(row, "salle_nom"))}};
        e["categories"] = Json::array();
        e["categoryIds"] = Json::array();
        // Taken before the push, out.size() is the index this exercise is about to get. If the
        // page holds ids 12 and 7, the map is 12 to 0 and 7 to 1, and a link row for 7 is later
        // added to out[1].
        position.insert(intOf(row, "id"), out.size());
        out.push_back(std::move(e));
    }
    // An empty page has no links to look up, so the second query is spared.
    if (out.empty()) return out;
    // Same filter, order and paging as the first query, reduced to the ids. A change to one of the
    // two must be made in the other, or categories would be fetched for a different page.
    QVariantList linkBinds = binds;
    const QString ids =
        QStringLiteral("SELECT e.id FROM exercices e%1 ORDER BY e.titre, e.id").arg(whereClause(where)) +
        page.sql(linkBinds);
    for (const Row &c :
         db.all(QStringLiteral("SELECT l.exercice_id, c.id, c.nom FROM exercice_category_links l JOIN "
                               "exercice_categories c ON c.id = l.category_id WHERE l.exercice_id IN "
                               "(SELECT id FROM (%1) sel) ORDER BY c.nom, c.id")
                    .arg(ids),
                linkBinds)) {
        const auto at = position.constFind(intOf(c, "exercice_id"));
        // The two queries run one after the other, so a link may concern an exercise that the
        // first did not return; it is skipped.
        if (at == position.cend()) continue;
        Json &e = out[size_t(*at)];
        e["categories"].push_back(Json{{"id", intOf(c, "id")}, {"nom", utf8(textOf(c, "nom"))}});
        e["categoryIds"].push_back(intOf(c, "id"));
    }
    return out;
}

// An exercise the caller reads (404 otherwise, as if absent) and may change (403).
Row loadWritableExercice(Database &db, Access &access, qint64 id)
{
    // The read check comes before the write check: a 403 given first would reveal that the
    // exercise exists to someone who may not see it.
    const Row row = requireRow(db, exercicesTable(), id, kExercicesNotFound);
    if (!canReadExercice(access, row)) notFound(kExercicesNotFound);
    if (!canWriteExercice(access, row)) forbidden();
    return row;
}

Response listExercices(Database &db, Request &req)
{
    Access access(db, req.user());
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    if (societeId && !access.memberOf(*societeId)) forbidden();
    const Page page = readPage(req);
    // The platform's exercises (no company) and those of the reader's companies.
    QVariantList binds;
    QString where = access.companyFilter(QStringLiteral("e.societe_id"), binds);
    // The parentheses hold the OR together when the company filter is added next; otherwise that
    // condition would bind to one side only. An empty filter is left alone, since wrapping it
    // would produce broken SQL and there is nothing to widen.
    if (!where.isEmpty()) where = QStringLiteral("(e.societe_id IS NULL OR %1)").arg(where);
    addFilter(where, binds, QStringLiteral("e.societe_id"), societeId ? QVariant(*societeId) : QVariant());
    return ok(exercicesPage(db, where, binds, page));
}

Response listCompanyExercices(Database &db, Request &req)
{
    Access access(db, req.user());
    // Membership is tested before existence, so a caller refused here learns nothing about whether
    // the company exists.
    if (!access.memberOf(req.param(0))) forbidden();
    requireCompanyExists(db, req.param(0));
    const Page page = readPage(req);
    return ok(exercicesPage(db, QStringLiteral("e.societe_id = ?"), {req.param(0)}, page));
}

Response getExercice(Database &db, Request &req)
{
    Access access(db, req.user());
    const Row row = requireRow(db, exercicesTable(), req.param(0), kExercicesNotFound);
    if (!canReadExercice(access, row)) notFound(kExercicesNotFound);
    return ok(exerciceJson(db, row));
}

// Rights, values and categories are all checked before the transaction opens, so a refused body
// writes nothing.
Response createExercice(Database &db, Request &req)
{
    const TableDef &T = exercicesTable();
    Access access(db, req.user());
    // The raw body is kept beside the values because categoryIds is not a field of the table.
    const Json body = req.jsonObject();
    Values values = readValues(T, body, BodyMode::Create);
    const auto societeId = values.id("societeId");
    if (societeId)
        access.require(*societeId, Perm::ManageCourses);
    else if (!access.isSuper())
        badRequest(QStringLiteral("Champ « societeId » obligatoire"));
    checkExerciceValues(db, values);
    const auto categories = readCategoryIds(db, body, societeId);
    values.set(T, "userId", req.user().id);
    Transaction tx(db);
    const Row row = insertRow(db, T, values);
    const qint64 id = intOf(row, "id");
    if (categories) saveCategories(db, id, *categories);
    // Built after the links are saved and before the commit, so the answer shows exactly what this
    // transaction stored.
    const Json out = exerciceJson(db, row);
    tx.commit();
    // Noted after the commit, so a creation that fails leaves no audit entry. The diff starts from
    // an empty object.
    noteAudit(req, QStringLiteral("CREATE"), T.entity, id, diffJson(Json::object(), out));
    return created(out);
}

// Replaces the fields of an exercise, and its links if the body lists categories.
Response updateExercice(Database &db, Request &req)
{
    const TableDef &T = exercicesTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    const Row row = loadWritableExercice(db, access, id);
    const Json body = req.jsonObject();
    Values values = readValues(T, body, BodyMode::Replace);
    // For a caller who is not a super user, a body without company keeps the current one, so that
    // leaving the field out does not turn a company's exercise into a platform one.
    if (!values.id("societeId") && optInt(row, "societe_id") && !access.isSuper())
        values.set(T, "societeId", intOf(row, "societe_id"));
    // The right on the present company was checked on loading; this one concerns the company in
    // the new values, so moving an exercise from company 3 to company 5 takes the right in both.
    if (const auto s = values.id("societeId")) access.require(*s, Perm::ManageCourses);
    checkExerciceValues(db, values);
    const auto categories = readCategoryIds(db, body, values.id("societeId"));
    // Must be read before saveCategories, as exerciceJson takes the links from the database and
    // would otherwise report the new ones as old.
    const Json before = exerciceJson(db, row);
    Transaction tx(db);
    updateRow(db, T, id, values);
    if (categories) saveCategories(db, id, *categories);
    // The row loaded earlier still holds the old values, so it is fetched again.
    const Json after = exerciceJson(db, *findRow(db, T, id));
    tx.commit();
    noteAudit(req, QStringLiteral("UPDATE"), T.entity, id, diffJson(before, after));
    return ok(after);
}

Response deleteExercice(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Called for its checks alone; the returned row is not needed.
    loadWritableExercice(db, access, id);
    return deleteRecorded(req, db, exercicesTable(), id);
}

Response listCategories(Database &db, Request &req)
{
    const TableDef &C = categoriesTable();
    Access access(db, req.user());
    const auto societeId = req.queryId(QStringLiteral("societeId"));
    // Unlike the exercise list, this one has no default across companies: the caller must name
    // one.
    if (!societeId) badRequest(QStringLiteral("Paramètre « societeId » obligatoire"));
    if (!access.memberOf(*societeId)) forbidden();
    Json out = Json::array();
    for (const Row &row :
         db.all(QStringLiteral("SELECT %1 FROM exercice_categories WHERE societe_id = ? ORDER BY nom, id")
                    .arg(C.selectList()),
                {*societeId}))
        out.push_back(rowToJson(C, row));
    return ok(out);
}

Response createCategory(Database &db, Request &req)
{
    const TableDef &C = categoriesTable();
    Access access(db, req.user());
    Values values = readCompanyValues(db, access, C, req.jsonObject(), BodyMode::Create, Perm::ManageCourses);
    const qint64 societeId = values.get("societeId").toLongLong();
    // Trimmed before the lookup below, so that " Yoga " is compared, and stored, as "Yoga".
    values.set(C, "nom", values.get("nom").toString().trimmed());
    Transaction tx(db);
    // Names are compared without regard to case and within one company: "yoga" conflicts with
    // "Yoga" there, but not with the same name in another company.
    if (db.one(QStringLiteral(
                   "SELECT id FROM exercice_categories WHERE societe_id = ? AND LOWER(nom) = LOWER(?)"),
               {societeId, values.get("nom")}))
        conflict(QStringLiteral("Une catégorie porte déjà ce nom"));
    const Row row = insertRow(db, C, values);
    const qint64 id = intOf(row, "id");
    const Json out = rowToJson(C, row);
    tx.commit();
    noteAudit(req, QStringLiteral("CREATE"), C.entity, id, diffJson(Json::object(), out));
    return created(out);
}

Response updateCategory(Database &db, Request &req)
{
    const TableDef &C = categoriesTable();
    Access access(db, req.user());
    const qint64 id = req.param(0);
    // Loads the category and checks the right to manage courses; readChanges then needs the row to
    // read the body against the stored values.
    const Row row = loadOwned(db, access, C, id, kCategoryNotFound, Perm::ManageCourses);
    const Values values = readChanges(C, req.jsonObject(), row);
    const Json before = rowToJson(C, row);
    return updateRecorded(req, db, C, id, before, values);
}

Response deleteCategory(Database &db, Request &req)
{
    Access access(db, req.user());
    const qint64 id = req.param(0);
    loadOwned(db, access, categoriesTable(), id, kCategoryNotFound, Perm::ManageCourses);
    return deleteRecorded(req, db, categoriesTable(), id);
}

} // namespace

// The {id} in a path is what handlers read as req.param(0): a company for /exercices/societe/{id},
// an exercise or a category elsewhere.
void registerExercicesRoutes(Router &router, App &app)
{
    addRoutes(router, app.db,
              {
                  {"GET", "/exercices", listExercices},
                  {"GET", "/exercices/societe/{id}", listCompanyExercices},
                  {"GET", "/exercices/{id}", getExercice},
                  {"POST", "/exercices", createExercice},
                  {"PUT", "/exercices/{id}", updateExercice},
                  {"DELETE", "/exercices/{id}", deleteExercice},
                  {"GET", "/exercice-categories", listCategories},
                  {"POST", "/exercice-categories", createCategory},
                  {"PUT", "/exercice-categories/{id}", updateCategory},
                  {"DELETE", "/exercice-categories/{id}", deleteCategory},
              });
}

} // namespace kelumo::server

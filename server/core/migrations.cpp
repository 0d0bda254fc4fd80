// Versioned schema. A migration is applied once, in order, inside a transaction, and
// recorded in schema_migrations. The same text serves SQLite and PostgreSQL: the few
// types that differ are written as {PK}, {REF}, {REAL} and {BLOB}.
#include "core/change_counters.h"
#include "core/database.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace kelumo::server {

// Brings a database up to the schema this program expects, whether it is empty or was left at an
// earlier step. Database::migrate() creates the bookkeeping table, reads the highest recorded
// version through schemaVersion(), then walks kMigrations in array order and runs the entries
// above it. Each entry goes through dialect(), which fills in the column types of the engine in
// use, and is cut into statements that commit together with the row recording them. On PostgreSQL
// the walk runs under a session lock, released on success and on failure alike.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace {

struct Migration
{
    int version;
    const char *title;
    const char *sql;                       // statements separated by ";"
    void (*apply)(Database &db) = nullptr; // instead, statements built for the dialect
};

const Migration kMigrations[] = {
    {1, "schéma initial", R"SQL(
CREATE TABLE societes (
  id {PK},
  nom TEXT NOT NULL,
  email TEXT, gsm TEXT, num_tva TEXT, adresse TEXT, localite TEXT, code_postal TEXT, pays TEXT,
  site_web TEXT, raisonsociale TEXT,
  nombremaxclient INTEGER, nbreclientactuel INTEGER, nbremaxerciceutilisateur INTEGER,
  nbremaxcoach INTEGER, nbremaxsalle INTEGER,
  tauxdetva {REAL}, codetva TEXT, nombanque TEXT, iban TEXT, bic TEXT,
  texteinvite TEXT, notederappelaustart TEXT,
  allow_coach_billing INTEGER, code_journal TEXT,
  coach_crud_user INTEGER, coachcanviewtransaction INTEGER, coach_crud_transaction INTEGER,
  coachcanviewsalle INTEGER, coach_crud_salle INTEGER,
  backcolor TEXT, buttoncolor TEXT, fontcolor TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE societe_logos (
  societe_id {REF} PRIMARY KEY REFERENCES societes(id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  data {BLOB} NOT NULL
);
CREATE TABLE users (
  id {PK},
  nom TEXT NOT NULL, prenom TEXT,
  email TEXT NOT NULL,
  gsm TEXT, telephone TEXT, numero_tva TEXT, adresse TEXT, code_postal TEXT, localite TEXT, pays TEXT,
  color TEXT, color_font TEXT, iban TEXT, bic TEXT, banque_nom TEXT, raison_sociale TEXT,
  email_promo_ok INTEGER,
  typeuser TEXT NOT NULL,
  insleep INTEGER,
  backcolor TEXT, fontcolor TEXT, code_journal TEXT,
  nombre_plan_achete INTEGER NOT NULL DEFAULT 0,
  password_hash TEXT NOT NULL,
  created_by {REF},
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX users_email ON users(email);
CREATE TABLE user_avatars (
  user_id {REF} PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  data {BLOB} NOT NULL
);
CREATE TABLE user_societes (
  user_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  PRIMARY KEY (user_id, societe_id)
);
CREATE INDEX user_societes_societe ON user_societes(societe_id);
CREATE TABLE salles (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  nom TEXT NOT NULL,
  capacite INTEGER,
  ouverture_lundi TEXT, ouverture_mardi TEXT, ouverture_mercredi TEXT, ouverture_jeudi TEXT,
  ouverture_vendredi TEXT, ouverture_samedi TEXT, ouverture_dimanche TEXT,
  responsable_id {REF} REFERENCES users(id) ON DELETE SET NULL,
  adresse TEXT, code_postal TEXT, localite TEXT, pays TEXT,
  backcolor TEXT, fontcolor TEXT
);
CREATE INDEX salles_societe ON salles(societe_id);
CREATE TABLE typecours (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  nom TEXT NOT NULL
);
CREATE INDEX typecours_societe ON typecours(societe_id);
CREATE TABLE cours (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  nom TEXT NOT NULL,
  typecours_id {REF} REFERENCES typecours(id) ON DELETE SET NULL,
  nbre_cours INTEGER NOT NULL DEFAULT 1,
  coach_id {REF} REFERENCES users(id) ON DELETE SET NULL,
  salle_id {REF} REFERENCES salles(id) ON DELETE SET NULL,
  date_cours TEXT, heure_debut TEXT, heure_fin TEXT,
  inscription_debut TEXT, inscription_fin TEXT,
  nbre_place INTEGER,
  remarques_coach TEXT, remarques_client TEXT,
  attendance_validated INTEGER NOT NULL DEFAULT 0,
  canceled INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX cours_societe_date ON cours(societe_id, date_cours);
CREATE TABLE cours_participants (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  cours_id {REF} NOT NULL REFERENCES cours(id) ON DELETE CASCADE,
  client_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  prevu_sms INTEGER, prevu_email INTEGER, present INTEGER, decompte INTEGER,
  status TEXT,
  requested_at TEXT,
  validated_by {REF} REFERENCES users(id) ON DELETE SET NULL,
  UNIQUE (cours_id, client_id)
);
CREATE INDEX cours_participants_client ON cours_participants(client_id);
CREATE TABLE tarifs (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  typecours_id {REF} NOT NULL REFERENCES typecours(id) ON DELETE CASCADE,
  nom TEXT NOT NULL DEFAULT '',
  prix {REAL} NOT NULL,
  nombre_cours INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE decomptes (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  client_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  typecours_id {REF} REFERENCES typecours(id) ON DELETE SET NULL,
  cours_id {REF} REFERENCES cours(id) ON DELETE SET NULL,
  quantite INTEGER NOT NULL,
  date_heure TEXT NOT NULL,
  tarif_id {REF} REFERENCES tarifs(id) ON DELETE SET NULL,
  montant {REAL},
  invoiced INTEGER NOT NULL DEFAULT 0,
  created_by {REF}
);
CREATE INDEX decomptes_client ON decomptes(societe_id, client_id);
CREATE TABLE invoice_counters (
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  jnl TEXT NOT NULL,
  last_number INTEGER NOT NULL,
  PRIMARY KEY (societe_id, jnl)
);
CREATE TABLE doc_heads (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE RESTRICT,
  client_id {REF} NOT NULL REFERENCES users(id) ON DELETE RESTRICT,
  jnl TEXT NOT NULL,
  number INTEGER NOT NULL,
  issuer_user_id {REF}, issuer_is_coach INTEGER, issuer_name TEXT,
  facturant_id {REF}, facturant_type TEXT,
  thirdname TEXT, thirdaddr TEXT, thirdzip TEXT, thircity TEXT, thirdcount TEXT,
  date TEXT NOT NULL,
  base1 {REAL} NOT NULL DEFAULT 0, base2 {REAL} NOT NULL DEFAULT 0, base3 {REAL} NOT NULL DEFAULT 0,
  vatamt1 {REAL} NOT NULL DEFAULT 0, vatamt2 {REAL} NOT NULL DEFAULT 0, vatamt3 {REAL} NOT NULL DEFAULT 0,
  vatpc1 {REAL} NOT NULL DEFAULT 0, vatpc2 {REAL} NOT NULL DEFAULT 0, vatpc3 {REAL} NOT NULL DEFAULT 0,
  topay {REAL} NOT NULL DEFAULT 0,
  payed {REAL} NOT NULL DEFAULT 0,
  UNIQUE (societe_id, jnl, number)
);
CREATE INDEX doc_heads_client ON doc_heads(client_id);
CREATE TABLE doc_dets (
  id {PK},
  doc_head_id {REF} NOT NULL REFERENCES doc_heads(id) ON DELETE CASCADE,
  artid TEXT, artname TEXT, qty INTEGER,
  unitprice {REAL}, vatpc {REAL}, amount {REAL}, amtvatinc {REAL},
  decompte_id {REF} REFERENCES decomptes(id) ON DELETE SET NULL
);
CREATE INDEX doc_dets_head ON doc_dets(doc_head_id);
CREATE TABLE subscription_plans (
  id {PK},
  nom TEXT NOT NULL,
  description TEXT,
  max_clients INTEGER, max_exercise_users INTEGER, max_coachs INTEGER, max_salles INTEGER,
  actif INTEGER NOT NULL DEFAULT 1,
  prix_mensuel {REAL}
);
CREATE TABLE exercice_categories (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  nom TEXT NOT NULL,
  description TEXT,
  couleur TEXT
);
CREATE TABLE exercices (
  id {PK},
  titre TEXT NOT NULL,
  description TEXT,
  duree_minutes {REAL}, niveau INTEGER, repetitions INTEGER, series INTEGER,
  pause_minutes {REAL},
  video_url TEXT,
  societe_id {REF} REFERENCES societes(id) ON DELETE CASCADE,
  user_id {REF} REFERENCES users(id) ON DELETE SET NULL,
  salle_id {REF} REFERENCES salles(id) ON DELETE SET NULL
);
CREATE INDEX exercices_societe ON exercices(societe_id);
CREATE TABLE exercice_category_links (
  exercice_id {REF} NOT NULL REFERENCES exercices(id) ON DELETE CASCADE,
  category_id {REF} NOT NULL REFERENCES exercice_categories(id) ON DELETE CASCADE,
  PRIMARY KEY (exercice_id, category_id)
);
CREATE TABLE plans (
  id {PK},
  nom TEXT NOT NULL,
  niveau INTEGER,
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  coach_id {REF} REFERENCES users(id) ON DELETE SET NULL,
  salle_id {REF} REFERENCES salles(id) ON DELETE SET NULL,
  max_participants INTEGER,
  prive INTEGER,
  typecours_id {REF} REFERENCES typecours(id) ON DELETE SET NULL,
  created_by {REF} REFERENCES users(id) ON DELETE SET NULL
);
CREATE INDEX plans_societe ON plans(societe_id);
CREATE TABLE plan_exercices (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  plan_id {REF} NOT NULL REFERENCES plans(id) ON DELETE CASCADE,
  ordre INTEGER NOT NULL DEFAULT 0,
  exercice_id {REF} REFERENCES exercices(id) ON DELETE SET NULL,
  titre TEXT NOT NULL,
  description TEXT,
  duree_minutes {REAL}, pause_minutes {REAL},
  repetitions INTEGER, series INTEGER,
  video_url TEXT
);
CREATE INDEX plan_exercices_plan ON plan_exercices(plan_id, ordre);
CREATE TABLE plan_assignments (
  id {PK},
  plan_id {REF} NOT NULL REFERENCES plans(id) ON DELETE CASCADE,
  user_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  assigned_by {REF} REFERENCES users(id) ON DELETE SET NULL,
  date_plan_user TEXT, heure_debut TEXT, heure_fin TEXT,
  notes TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX plan_assignments_user ON plan_assignments(user_id);
CREATE TABLE cours_exercices (
  id {PK},
  societe_id {REF} NOT NULL REFERENCES societes(id) ON DELETE CASCADE,
  cours_id {REF} NOT NULL REFERENCES cours(id) ON DELETE CASCADE,
  ordre INTEGER NOT NULL DEFAULT 0,
  exercice_id {REF} REFERENCES exercices(id) ON DELETE SET NULL,
  titre TEXT NOT NULL,
  description TEXT,
  duree_minutes {REAL}, pause_minutes {REAL},
  repetitions INTEGER, series INTEGER,
  video_url TEXT
);
CREATE INDEX cours_exercices_cours ON cours_exercices(cours_id, ordre);
CREATE TABLE audit_logs (
  id {PK},
  actor_user_id {REF},
  actor_email TEXT, actor_role TEXT,
  action TEXT NOT NULL,
  entity TEXT NOT NULL,
  entity_id TEXT,
  changes TEXT,
  request_method TEXT, request_path TEXT,
  status_code INTEGER,
  ip_address TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX audit_logs_actor ON audit_logs(actor_user_id, id)
)SQL"},
    // One counter that every committed change moves on: lets any process tell whether
    // an answer it computed earlier may still be served.
    {2, "compteur de modifications", R"SQL(
CREATE TABLE data_version (
  id INTEGER PRIMARY KEY,
  n {REF} NOT NULL
);
INSERT INTO data_version (id, n) VALUES (1, 0)
)SQL"},
    // Every token names the version of its account; a new password or a new role moves
    // it on, and the sessions opened before stop at once.
    {3, "version des sessions", R"SQL(
ALTER TABLE users ADD COLUMN token_version {REF} NOT NULL DEFAULT 0
)SQL"},
    // The plans a member bought are the distinct plans someone else assigned to him; the
    // server keeps the count from now on, this sets it for the assignments made before.
    {4, "parcours achetés", R"SQL(
UPDATE users SET nombre_plan_achete = (SELECT COUNT(DISTINCT a.plan_id) FROM plan_assignments a
  WHERE a.user_id = users.id AND (a.assigned_by IS NULL OR a.assigned_by <> a.user_id))
)SQL"},
    // A course's taken places are counted from the index alone, without visiting the
    // registrations one by one wherever they lie in the table.
    {5, "places prises par cours", R"SQL(
CREATE INDEX cours_participants_places ON cours_participants (cours_id, status)
)SQL"},
    // Failed logins, counted by every server process sharing the database.
    {6, "tentatives de connexion", R"SQL(
CREATE TABLE login_failures (
  id {PK},
  kind TEXT NOT NULL,
  login_key TEXT NOT NULL,
  failed_at {REF} NOT NULL
);
CREATE INDEX login_failures_key ON login_failures (kind, login_key, failed_at);
CREATE INDEX login_failures_time ON login_failures (failed_at)
)SQL"},
    // A member's account of another company that a staff member found by its exact
    // address: what lets him link that account to his company, for a while.
    {7, "comptes trouvés par adresse", R"SQL(
CREATE TABLE member_lookups (
  actor_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  user_id {REF} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  found_at {REF} NOT NULL,
  PRIMARY KEY (actor_id, user_id)
)
)SQL"},
    // Found without reading the whole table: a movement's invoice line (a member's
    // credit ledger), a course's movements (the reference a course's deletion clears,
    // the check before it changes company), the few staff accounts among the members
    // (the coach lists).
    {8, "index des lignes de facture, des mouvements et des rôles", R"SQL(
CREATE INDEX doc_dets_decompte ON doc_dets (decompte_id);
CREATE INDEX decomptes_cours ON decomptes (cours_id);
CREATE INDEX users_typeuser ON users (typeuser)
)SQL"},
    // Counters of changes per table and company (and person), moved by triggers: a kept
    // answer stays valid through the changes it does not read.
    {9, "compteurs de modifications par table", nullptr, createChangeCounters},
    // A coach's courses without reading every course: his agenda and his course list.
    {10, "cours par coach", R"SQL(
CREATE INDEX IF NOT EXISTS cours_coach ON cours (coach_id, date_cours)
)SQL"},
    // A database that had the counters as version 8 (an earlier numbering) skipped the
    // indexes above; the others have them already.
    {11, "index des lignes de facture, des mouvements et des rôles (rattrapage)", R"SQL(
CREATE INDEX IF NOT EXISTS doc_dets_decompte ON doc_dets (decompte_id);
CREATE INDEX IF NOT EXISTS decomptes_cours ON decomptes (cours_id);
CREATE INDEX IF NOT EXISTS users_typeuser ON users (typeuser)
)SQL"},
};

// Replaces the four tokens wherever they stand in the text. For example "societe_id {REF} NOT
// NULL" becomes "societe_id BIGINT NOT NULL" on PostgreSQL and "societe_id INTEGER NOT NULL" on
// SQLite. A token spelled otherwise stays in the text and makes the statement fail. No replacement
// contains a semicolon, so the later split is unaffected.
QString dialect(const char *sql, bool postgres)
{
    QString text = QString::fromUtf8(sql);
    // The token brings its own PRIMARY KEY clause, so it suits generated ids alone. A key taken
    // from another table, such as user_avatars.user_id, is written {REF} PRIMARY KEY instead.
    text.replace(QStringLiteral("{PK}"), postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    // INTEGER is 32 bits wide on PostgreSQL but holds up to 64 on SQLite. A reference thus gets
    // the width of the BIGSERIAL id it points to, and the token also serves plain numbers given
    // the wider range, such as data_version.n and login_failures.failed_at.
    text.replace(QStringLiteral("{REF}"), postgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"));
    // REAL exists on PostgreSQL too but has only 4 bytes there; DOUBLE PRECISION matches the
    // 8-byte REAL of SQLite.
    text.replace(QStringLiteral("{REAL}"),
                 postgres ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"));
    text.replace(QStringLiteral("{BLOB}"), postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
    return text;
}

} // namespace

// COALESCE turns the NULL that MAX gives on an empty table into 0, below the first version, so a
// new database gets every entry. Only the highest number counts: a gap below it is not noticed.
int Database::schemaVersion()
{
    return int(scalarInt(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")));
}

void Database::migrate()
{
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                       "title TEXT NOT NULL, applied_at TEXT NOT NULL)"));
    // Several server processes may start together on one PostgreSQL: the advisory lock
    // lets exactly one of them apply what is missing while the others wait.
    if (isPostgres()) run(QStringLiteral("SELECT pg_advisory_lock(7342001)"));
    try {
        const int current = schemaVersion();
        for (const Migration &m : kMigrations) {
            if (m.version <= current) continue;
            Transaction tx(*this);
            if (m.apply) m.apply(*this);
            const QStringList statements =
                m.sql ? dialect(m.sql, isPostgres()).split(u';', Qt::SkipEmptyParts) : QStringList();
            for (const QString &statement : statements)
                if (!statement.trimmed().isEmpty()) run(statement);
            run(QStringLiteral("INSERT INTO schema_migrations (version, title, applied_at) VALUES (?, ?, ?)"),
                {m.version, QString::fromUtf8(m.title),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
            tx.commit();
            qCInfo(lcDb) << "migration appliquée :" << m.version << m.title;
        }
    } catch (...) {
        if (isPostgres()) run(QStringLiteral("SELECT pg_advisory_unlock(7342001)"));
        throw;
    }
    if (isPostgres()) run(QStringLiteral("SELECT pg_advisory_unlock(7342001)"));
    tracksChanges_ = !isPostgres();
}

} // namespace kelumo::server

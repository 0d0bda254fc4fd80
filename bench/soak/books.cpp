/*
 * Compares what a soak run left in the database with the ledger of acknowledged writes, then tests
 * the rows against each other. checkBooks opens one connection, runs SQLite's own checks when the
 * database isn't PostgreSQL, hands that connection and the anomaly list to four checkers in turn,
 * and ends by counting rows. The first checker starts from the ledger; the other three start from
 * the rows, so they also cover writes whose answer was lost in a kill. A checker adds a line per
 * fault and goes on, while an exception ends the reading and becomes a line itself.
 */
#include "books.h"

#include "core/database.h"

#include "core/row.h"

#include <cmath>
#include <exception>
#include <map>
#include <set>

using namespace kelumo::server;

namespace {

// Amounts are compared as whole cents because doubles that should be equal often differ in their
// last bits. Rounding to the nearest cent matters: 19.99 * 100.0 gives 1998.9999999999998, which
// truncation would turn into 1998 and llround turns into 1999.
qint64 cents(double euros)
{
    return qint64(std::llround(euros * 100.0));
}

double realOf(const Row &r, const char *column)
{
    return r.value(QString::fromLatin1(column)).toDouble();
}

// Goes from the ledger to the database and not the other way: a row the ledger doesn't know is no
// fault here, since a write can be committed just before a kill and its answer lost. Rows are
// found by the ids the server gave, so no company is needed.
void checkAcknowledged(Database &db, const Ledger &ledger, QStringList &anomalies)
{
    for (const auto &[id, p] : ledger.purchases) {
        const auto row =
            db.one(QStringLiteral("SELECT client_id, quantite, montant FROM decomptes WHERE id = ?"), {id});
        // The missing row must be tested first, because the next branch dereferences it.
        if (!row)
            anomalies << QStringLiteral("achat %1 confirmé mais absent").arg(id);
        else if (intOf(*row, "client_id") != p.clientId || intOf(*row, "quantite") != p.quantite ||
                 cents(realOf(*row, "montant")) != cents(p.montant))
            anomalies << QStringLiteral("achat %1 confirmé mais différent en base").arg(id);
    }
    // A NULL status counts as approved, the same rule checkAttendance uses to decide who is
    // debited. A row that exists with some other status is reported as absent.
    for (const auto &[course, member] : ledger.registrations)
        if (!db.one(
                QStringLiteral("SELECT id FROM cours_participants WHERE cours_id = ? AND client_id = ? AND "
                               "(status IS NULL OR status = 'approved')"),
                {course, member}))
            anomalies << QStringLiteral("inscription confirmée absente : cours %1, membre %2")
                             .arg(course)
                             .arg(member);
    for (const auto &[course, created] : ledger.validations) {
        const auto row =
            db.one(QStringLiteral("SELECT attendance_validated FROM cours WHERE id = ?"), {course});
        if (!row || !boolOf(*row, "attendance_validated"))
            anomalies << QStringLiteral("validation confirmée du cours %1 absente").arg(course);
        // Only negative quantities are counted, so a purchase can't stand in for a debit. If the
        // server announced 4 movements and 3 debits are found, the course is reported; 0 announced
        // and 0 found agree.
        const qint64 debits = db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE cours_id = ? AND quantite < 0"), {course});
        if (debits != created)
            anomalies << QStringLiteral("cours %1 : %2 mouvements annoncés, %3 en base")
                             .arg(course)
                             .arg(created)
                             .arg(debits);
    }
    for (const auto &[head, invoice] : ledger.invoices) {
        const auto row = db.one(QStringLiteral("SELECT number FROM doc_heads WHERE id = ?"), {head});
        if (!row) {
            anomalies << QStringLiteral("facture %1 confirmée mais absente").arg(head);
            // Without the head there is no number to compare, and checking its lines would only
            // report the same loss twice.
            continue;
        }
        if (intOf(*row, "number") != invoice.number)
            anomalies << QStringLiteral("facture %1 : numéro %2 annoncé, %3 en base")
                             .arg(head)
                             .arg(invoice.number)
                             .arg(intOf(*row, "number"));
        // Sets make the comparison independent of line order: movements 7 and 9 asked for match
        // lines read as 9, 7, but not a lone 7. A set also folds repeats, so a movement held by
        // two lines is left to the lines > 1 test in checkInvoices.
        std::set<qint64> lines;
        for (const Row &l :
             db.all(QStringLiteral("SELECT decompte_id FROM doc_dets WHERE doc_head_id = ?"), {head}))
            lines.insert(intOf(l, "decompte_id"));
        if (lines != std::set<qint64>(invoice.decompteIds.begin(), invoice.decompteIds.end()))
            anomalies
                << QStringLiteral("facture %1 : ses lignes ne sont pas les mouvements demandés").arg(head);
    }
}

// A validated course holds exactly one debit per approved registration of a member
// present (or charged although absent), of the course's credits; no other course holds
// any debit.
void checkAttendance(Database &db, qint64 societeId, QStringList &anomalies)
{
    for (const Row &c :
         db.all(QStringLiteral("SELECT id, nbre_cours, attendance_validated FROM cours WHERE societe_id = ?"),
                {societeId})) {
        const qint64 course = intOf(c, "id");
        // Stays empty for a course that isn't validated, so a single debit on such a course is
        // enough to make the final comparison fail.
        std::map<qint64, int> expected; // member -> debits expected
        if (boolOf(c, "attendance_validated")) {
            for (const Row &p :
                 db.all(QStringLiteral(
                            "SELECT client_id, present, decompte FROM cours_participants WHERE cours_id = ? "
                            "AND (status IS NULL OR status = 'approved')"),
                        {course})) {
                const QVariant present = p.value(QStringLiteral("present"));
                // Only an explicit 0 marks a member absent; NULL counts as present. With present =
                // 0 and decompte = 1 the member is still charged, with both at 0 not. The value is
                // set rather than added up, so a member is expected to be debited once per course.
                if (present.isNull() || present.toLongLong() != 0 || boolOf(p, "decompte"))
                    expected[intOf(p, "client_id")] = 1;
            }
        }
        // The price of one place has a floor of one credit: nbre_cours = 2 asks for debits of -2,
        // and nbre_cours = 0 still asks for -1.
        const qint64 credits = std::max<qint64>(1, intOf(c, "nbre_cours"));
        std::map<qint64, int> found;
        for (const Row &d :
             db.all(QStringLiteral(
                        "SELECT client_id, quantite FROM decomptes WHERE cours_id = ? AND quantite < 0"),
                    {course})) {
            // Counts debit rows, not credits. The size of each debit is tested separately just
            // below, so a wrong amount and a wrong number of debits give different messages.
            ++found[intOf(d, "client_id")];
            if (intOf(d, "quantite") != -credits)
                anomalies << QStringLiteral("cours %1 : débit de %2 crédits au lieu de %3")
                                 .arg(course)
                                 .arg(-intOf(d, "quantite"))
                                 .arg(credits);
        }
        // Map equality covers members and counts together: a member debited twice ({5: 2} against
        // {5: 1}), one never debited and one debited without reason all make the maps differ.
        if (found != expected)
            anomalies << QStringLiteral("cours %1 (%2) : %3 débits pour %4 inscriptions à débiter")
                             .arg(course)
                             .arg(boolOf(c, "attendance_validated") ? QStringLiteral("validé")
                                                                    : QStringLiteral("non validé"))
                             .arg(found.size())
                             .arg(expected.size());
    }
}

// A movement is marked invoiced exactly when one invoice line holds it; an invoice has
// lines, and its totals are the sums of its lines; numbers follow each other from 1 in
// each journal.
void checkInvoices(Database &db, qint64 societeId, QStringList &anomalies)
{
    // The line count comes from a subquery, so movements that no invoice holds are returned too,
    // with 0 lines.
    for (const Row &d :
         db.all(QStringLiteral("SELECT d.id, d.invoiced, d.quantite, d.created_by, "
                               "(SELECT COUNT(*) FROM doc_dets l WHERE l.decompte_id = d.id) AS lines "
                               "FROM decomptes d WHERE d.societe_id = ?"),
                {societeId})) {
        const qint64 id = intOf(d, "id");
        const qint64 lines = intOf(d, "lines");
        // The first half catches a flag without a line and a line without the flag, the two ways
        // an invoice could be half-written. A movement flagged and held by two lines passes that
        // half, so billing twice needs its own test.
        if (boolOf(d, "invoiced") != (lines > 0) || lines > 1)
            anomalies << QStringLiteral("mouvement %1 : facturé=%2 mais %3 ligne(s) de facture")
                             .arg(id)
                             .arg(int(boolOf(d, "invoiced")))
                             .arg(lines);
        // Only purchases, whose quantity is positive, may be invoiced.
        if (lines > 0 && intOf(d, "quantite") < 1)
            anomalies << QStringLiteral("mouvement %1 : un débit facturé").arg(id);
        if (d.value(QStringLiteral("created_by")).isNull())
            anomalies << QStringLiteral("mouvement %1 écrit à moitié (auteur manquant)").arg(id);
    }
    for (const Row &h :
         db.all(QStringLiteral(
                    "SELECT id, client_id, base1, base2, base3, vatamt1, vatamt2, vatamt3, topay FROM "
                    "doc_heads WHERE societe_id = ?"),
                {societeId})) {
        const qint64 head = intOf(h, "id");
        qint64 amount = 0, inc = 0, count = 0;
        // The LEFT JOIN keeps a line whose movement no longer exists; an inner join would drop it
        // from the count and the sums and hide the loss.
        for (const Row &l :
             db.all(QStringLiteral("SELECT l.amount, l.amtvatinc, d.client_id, d.societe_id FROM doc_dets l "
                                   "LEFT JOIN decomptes d ON d.id = l.decompte_id WHERE l.doc_head_id = ?"),
                    {head})) {
            ++count;
            // Each line is rounded to cents before it is added, so the sums are exact integers and
            // can be compared with ==.
            amount += cents(realOf(l, "amount"));
            inc += cents(realOf(l, "amtvatinc"));
            if (intOf(l, "client_id") != intOf(h, "client_id") || intOf(l, "societe_id") != societeId)
                anomalies << QStringLiteral("facture %1 : une ligne porte le mouvement d'un autre client")
                                 .arg(head);
        }
        // Needs its own test: with no lines and totals of zero, the sums below would agree.
        if (count == 0) anomalies << QStringLiteral("facture %1 sans lignes").arg(head);
        const qint64 bases =
            cents(realOf(h, "base1")) + cents(realOf(h, "base2")) + cents(realOf(h, "base3"));
        const qint64 vat =
            cents(realOf(h, "vatamt1")) + cents(realOf(h, "vatamt2")) + cents(realOf(h, "vatamt3"));
        // The VAT has no line column of its own to match, so it is checked through the total. A
        // single line with amount 84.81 and amtvatinc 89.90 asks for bases of 8481, VAT of 509 and
        // 8990 to pay.
        if (cents(realOf(h, "topay")) != inc || bases != amount || bases + vat != inc)
            anomalies << QStringLiteral(
                             "facture %1 : totaux (%2 HT, %3 TVA, %4 à payer) ≠ lignes (%5 HT, %6 TVAC)")
                             .arg(head)
                             .arg(bases)
                             .arg(vat)
                             .arg(cents(realOf(h, "topay")))
                             .arg(amount)
                             .arg(inc);
    }
    for (const Row &j :
         db.all(QStringLiteral("SELECT jnl, COUNT(*) AS n, COUNT(DISTINCT number) AS distinct_numbers, "
                               "MIN(number) AS low, MAX(number) AS high FROM doc_heads WHERE societe_id = ? "
                               "GROUP BY jnl"),
                {societeId})) {
        const QString jnl = textOf(j, "jnl");
        // Together these conditions mean that the numbers are exactly 1 to n. Numbers 1, 2, 4 fail
        // because the highest is 4 for 3 invoices; 1, 3, 3 have the right lowest and highest and
        // are caught only by the distinct count. A company without invoices yields no group, hence
        // nothing to test.
        if (intOf(j, "n") != intOf(j, "distinct_numbers") || intOf(j, "low") != 1 ||
            intOf(j, "high") != intOf(j, "n"))
            anomalies << QStringLiteral(
                             "journal %1 : %2 factures numérotées de %3 à %4 (%5 numéros distincts)")
                             .arg(jnl)
                             .arg(intOf(j, "n"))
                             .arg(intOf(j, "low"))
                             .arg(intOf(j, "high"))
                             .arg(intOf(j, "distinct_numbers"));
        const auto counter = db.one(
            QStringLiteral("SELECT last_number FROM invoice_counters WHERE societe_id = ? AND jnl = ?"),
            {societeId, jnl});
        // The counter must stand at the highest number in use: ahead of it, a number was spent
        // without an invoice; behind it, an invoice bears a number the counter doesn't know. A
        // missing counter is printed as -1.
        if (!counter || intOf(*counter, "last_number") != intOf(j, "high"))
            anomalies << QStringLiteral("journal %1 : compteur %2, dernier numéro %3")
                             .arg(jnl)
                             .arg(counter ? intOf(*counter, "last_number") : -1)
                             .arg(intOf(j, "high"));
    }
}

// Every change made through the server is in the activity log, acknowledged or not: a
// change and its entry commit together, so a kill can drop both, never one of them.
void checkActivityLog(Database &db, qint64 societeId, QStringList &anomalies)
{
    // One kind of change: the label printed in the anomaly and a query listing the rows that have
    // no log entry. Each query takes the company as its only parameter and returns the id as its
    // first column, which the loop below relies on.
    struct Made
    {
        const char *what;
        const char *sql;
    };
    // The log keeps entity_id as text, hence the casts. Debits have no query of their own here;
    // the course validation stands for them, looked up as an UPDATE of the course.
    const Made made[] = {
        {"achat", "SELECT d.id FROM decomptes d WHERE d.societe_id = ? AND d.quantite > 0 AND NOT EXISTS "
                  "(SELECT 1 FROM audit_logs a WHERE a.entity = 'decompte' AND a.action = 'CREATE' AND "
                  "a.entity_id = CAST(d.id AS TEXT))"},
        {"inscription",
         "SELECT p.id FROM cours_participants p WHERE p.societe_id = ? AND NOT EXISTS (SELECT 1 "
         "FROM audit_logs a WHERE a.entity = 'courssparticipant' AND a.action = 'CREATE' AND "
         "a.entity_id = CAST(p.id AS TEXT))"},
        {"facture", "SELECT h.id FROM doc_heads h WHERE h.societe_id = ? AND NOT EXISTS (SELECT 1 FROM "
                    "audit_logs a WHERE a.entity = 'invoice' AND a.action = 'CREATE' AND a.entity_id = "
                    "CAST(h.id AS TEXT))"},
        {"validation",
         "SELECT c.id FROM cours c WHERE c.societe_id = ? AND c.attendance_validated = 1 AND NOT "
         "EXISTS (SELECT 1 FROM audit_logs a WHERE a.entity = 'cours' AND a.action = 'UPDATE' "
         "AND a.entity_id = CAST(c.id AS TEXT))"},
    };
    for (const Made &m : made)
        for (const Row &r : db.all(QString::fromLatin1(m.sql), {societeId}))
            anomalies << QStringLiteral("%1 %2 sans son entrée au journal d'activité")
                             .arg(QLatin1String(m.what))
                             .arg(r.value(0).toLongLong());
}

} // namespace

// Adds to the caller's list without clearing it. If the database can't be opened or a query
// throws, the counts not yet read stay at 0 and the failure is added to the anomalies, so an
// unreadable database can't pass for a sound one.
BookCounts checkBooks(const QString &databaseSpec, qint64 societeId, const Ledger &ledger,
                      QStringList &anomalies)
{
    BookCounts counts;
    try {
        Database db(DatabaseSpec::parse(databaseSpec));
        db.open();
        if (!db.isPostgres()) {
            for (const char *pragma : {"PRAGMA integrity_check", "PRAGMA quick_check"}) {
                const auto row = db.one(QString::fromLatin1(pragma));
                const QString result = row ? row->value(0).toString() : QString();
                // A sound file answers with the single row "ok". No row at all becomes an empty
                // string and is reported as well.
                if (result != u"ok")
                    anomalies << QStringLiteral("%1 : %2").arg(QLatin1String(pragma), result);
            }
            // Returns one row per broken reference, the table name first, and no rows when all
            // references hold.
            for (const Row &r : db.all(QStringLiteral("PRAGMA foreign_key_check")))
                anomalies << QStringLiteral("clé étrangère rompue dans %1").arg(r.value(0).toString());
        }
        checkAcknowledged(db, ledger, anomalies);
        checkAttendance(db, societeId, anomalies);
        checkInvoices(db, societeId, anomalies);
        checkActivityLog(db, societeId, anomalies);
        const QVariantList s{societeId};
        // These counts are for the printed summary and judge nothing. They may exceed the
        // acknowledged writes, as they include those committed without an answer.
        counts.movements =
            db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE societe_id = ?"), s);
        counts.purchases = db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE societe_id = ? AND quantite > 0"), s);
        counts.debits = db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE societe_id = ? AND quantite < 0"), s);
        counts.registrations =
            db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM cours_participants WHERE societe_id = ?"), s);
        counts.validatedCourses = db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM cours WHERE societe_id = ? AND attendance_validated = 1"),
            s);
        counts.invoices =
            db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM doc_heads WHERE societe_id = ?"), s);
        // The company is taken from the invoice head each line belongs to.
        counts.invoiceLines = db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM doc_dets l JOIN doc_heads h ON h.id = l.doc_head_id "
                           "WHERE h.societe_id = ?"),
            s);
    } catch (const std::exception &e) {
        anomalies << QStringLiteral("lecture de la base impossible : %1").arg(QString::fromUtf8(e.what()));
    }
    return counts;
}

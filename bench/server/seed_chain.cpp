// Fills an empty kelumo database with a chain of studios: 50 companies, 100,000 members,
// 200 coaches, 200,000 courses over two years (the past year's validated), 2,000,000
// credit movements and 20,000 invoices with their lines, each written with its
// activity-log entry as the server would have. The books hold together: every debit is
// an attended course of an approved registration, every member bought his credits before
// using them, every invoiced purchase sits in exactly one invoice line, and the invoice
// numbers follow each other per company (the soak checker's `--check DB --societe N`
// finds nothing to report on any company).
//
//   kelumo_chain_seed --db <SQLite file | postgresql://...> [--seed N] [--societes 50]
//                     [--members 100000] [--coaches 200] [--courses 200000]
//                     [--movements 2000000] [--invoices 20000]
//
// Rows are generated in memory from a fixed random seed (same figures give the same
// database), then written in one transaction as multi-row prepared INSERTs; the activity
// log is derived from the written rows by INSERT ... SELECT. Every account shares one
// password, hashed once. Prints shell assignments (KEY=value) for chain.sh.
#include "billing/invoice_pricing.h"
#include "core/database.h"
#include "core/json_body.h"
#include "core/passwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTime>

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <random>
#include <vector>

using namespace kelumo::server;
namespace billing = kelumo::billing;

namespace {

const char *const kChainSurnames[] = {
    "Dubois",   "Lambert",  "Martin",   "Peeters", "Janssens", "Maes",    "Jacobs",  "Mertens", "Willems",
    "Claes",    "Goossens", "Wouters",  "De Smet", "Dupont",   "Leroy",   "Renard",  "Simon",   "Laurent",
    "Lejeune",  "Michel",   "Fontaine", "Hermans", "Denis",    "Collin",  "Lefèvre", "Marchal", "Henry",
    "Charlier", "Bertrand", "Gilson",   "Pirard",  "Lemaire",  "Collard", "Dumont",  "Thiry",   "Lecomte"};
const char *const kChainFirstNames[] = {"Emma",  "Louise", "Olivia",  "Lucas", "Noah",   "Arthur",  "Alice",
                                        "Jules", "Mila",   "Adam",    "Léa",   "Victor", "Nora",    "Louis",
                                        "Chloé", "Hugo",   "Elise",   "Liam",  "Zoé",    "Gabriel", "Inès",
                                        "Manon", "Théo",   "Camille", "Sarah", "Maxime"};
const char *const kChainTowns[] = {"Bruxelles",        "Liège", "Namur",  "Charleroi", "Mons",    "Wavre",
                                   "Louvain-la-Neuve", "Gand",  "Anvers", "Arlon",     "Tournai", "Nivelles",
                                   "Verviers",         "Huy",   "Dinant"};
const char *const kChainStreets[] = {"rue de la Station",     "avenue Louise",   "rue Haute",
                                     "chaussée de Namur",     "place du Marché", "rue des Tanneurs",
                                     "boulevard du Souverain"};
const char *const kChainCourseTypes[] = {"Yoga",       "Pilates",  "Boxe",    "Cross training", "Zumba",
                                         "Stretching", "Spinning", "Aquagym", "Body pump",      "Step"};

// The index wraps with the remainder, so a caller may pass a running number larger than the list:
// town 15 of a 15-town list is entry 0 again. The text is read as UTF-8 because the literals hold
// accented letters.
template <typename T, std::size_t N> QString chainPick(const T (&list)[N], qint64 i)
{
    return QString::fromUtf8(list[std::size_t(i) % N]);
}

// Splits a total over weights, the remainders going to the first ones.
std::vector<int> chainSplit(qint64 total, const std::vector<int> &weights, int atLeast)
{
    // The weights must be non-empty and have a positive sum, since the sum is a divisor here and
    // the size a divisor further down.
    qint64 sum = 0;
    for (int w : weights)
        sum += w;
    std::vector<int> parts(weights.size());
    qint64 given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // The share is rounded down, then raised to the minimum if it fell below it. The minimum
        // wins over the total: 3 split over {1, 5, 1} with at least 1 gives {1, 2, 1}, which adds
        // up to 4.
        parts[i] = std::max<int>(atLeast, int(total * weights[i] / sum));
        given += parts[i];
    }
    // Rounding down can leave a few units over, handed out one at a time from the front. Splitting
    // 10 over {1, 4, 2} first gives {1, 5, 2}, which is 8, and the last two units make it {2, 6,
    // 2}. The loop does nothing when the minimum already brought the sum to the total or beyond.
    for (std::size_t i = 0; given < total; i = (i + 1) % parts.size(), ++given)
        ++parts[i];
    return parts;
}

// Collects rows of one table and writes them as multi-row INSERTs of a fixed size, so
// that each full batch reuses the one statement prepared for it.
class ChainBulkInsert
{
public:
    // Databases limit how many values one statement may bind, so a batch is cut to at most 30000
    // of them but keeps at least one row. With 21 columns the limit would be 1428 rows, so the
    // default of 1000 stands; the cap starts to bite above 30 columns. The column list must not be
    // empty, because its size is a divisor.
    ChainBulkInsert(Database &db, const char *table, const QStringList &columns, int rowsPerStatement = 1000)
        : db_(db), table_(QString::fromLatin1(table)), columns_(columns),
          rowsPerStatement_(std::max(1, std::min<int>(rowsPerStatement, 30000 / int(columns.size()))))
    {
        pending_.reserve(rowsPerStatement_ * columns_.size());
        clock_.start();
    }
    // Rows still pending are dropped on destruction, so whoever fills a table has to call finish()
    // before the object goes out of scope.
    ~ChainBulkInsert() = default;

    // The values are appended flat, in the order of the column names given to the constructor. The
    // count is asserted in debug builds; in a release build one value too few would shift the
    // following rows of the batch by a column.
    void add(const QVariantList &row)
    {
        Q_ASSERT(row.size() == columns_.size());
        pending_ += row;
        if (++pendingRows_ == rowsPerStatement_) flush();
    }
    // Rows that refer to another table's pending rows write those first.
    void after(ChainBulkInsert &parent) { parent_ = &parent; }
    // Writes whatever is pending, a full batch or a shorter last one. The parent goes first, so
    // that the foreign keys of these rows find their target even when the parent's own batch is
    // not full yet.
    void flush()
    {
        if (pendingRows_ == 0) return;
        if (parent_) parent_->flush();
        // Three columns give "(?, ?, ?)", repeated once per pending row. Full batches therefore
        // produce the same SQL text each time, while the shorter last batch has a text of its own.
        const QString one = QStringLiteral("(?") + QStringLiteral(", ?").repeated(columns_.size() - 1) + u')';
        QStringList tuples(pendingRows_, one);
        db_.run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(table_, columns_.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
                pending_);
        written_ += pendingRows_;
        // The list and the row count are reset together: flush() builds the placeholders from the
        // count and binds the list, so the two must agree.
        pending_.clear();
        pendingRows_ = 0;
    }
    qint64 written() const { return written_; }
    // Writes the last rows and tells how long the table took.
    void finish()
    {
        flush();
        QTextStream(stderr) << "kelumo_chain_seed : " << table_ << " : " << written_ << " lignes en "
                            << QString::number(double(clock_.elapsed()) / 1000.0, 'f', 1) << " s\n";
    }

private:
    // The database is held by reference and has to outlive this object.
    Database &db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    // Values of the pending rows, one row after the other: its size is pendingRows_ times the
    // number of columns.
    QVariantList pending_;
    int pendingRows_ = 0;
    qint64 written_ = 0;
    // Not owned. The parent has to be declared before the child, so that it still exists whenever
    // the child flushes.
    ChainBulkInsert *parent_ = nullptr;
    // Runs from construction, so the time printed by finish() includes building the rows, and
    // tables filled side by side count the same seconds.
    QElapsedTimer clock_;
};

// One studio, built in memory before anything is written. Its id is its index in the company list
// plus one. rooms and capacities run in parallel, and so do types, typeCredits, tarifs and fans;
// courses and movements refer to them by position, so entries may not be reordered or removed once
// courses exist.
struct ChainCompany
{
    qint64 id = 0;
    // From 1 to 5. It sets the share of members, coaches, courses and invoices, and also the
    // number of rooms (weight + 1) and of course types (weight + 3).
    int weight = 1;
    QString nom;
    QString town;
    qint64 adminId = 0;
    std::vector<qint64> coaches;
    std::vector<qint64> rooms; // ids
    std::vector<int> capacities;
    std::vector<qint64> types;
    std::vector<int> typeCredits; // credits a course of that type uses
    // Per course type: the unit, 10-course card and 20-course card prices.
    std::vector<std::array<qint64, 3>> tarifs;
    std::vector<qint64> members;
    // A member stands at most once in the list of a type. The draw of attendees counts on it: it
    // looks for as many different members as the list is long, and a duplicate could keep it
    // looking for ever.
    std::vector<std::vector<qint64>> fans; // per type index: members who take that type
};

// The three price arrays share one index: 0 is the single session, 1 the 10-course card, 2 the
// 20-course card. Index 1, for example, gives 10 credits for 9500 cents. The inner arrays of
// ChainCompany::tarifs use the same order.
const qint64 kTarifCredits[3] = {1, 10, 20};
const qint64 kTarifCents[3] = {1200, 9500, 17000};
const char *const kTarifNames[3] = {"Séance à l'unité", "Carte 10 cours", "Carte 20 cours"};

// Ids are handed out from 1 without gaps, in the order of insertion, so the user with a given id
// sits at position id - 1. Several lookups below use this instead of a map.
struct ChainUser
{
    qint64 id;
    QString email;
    QString role;
    QString nom;
    QString prenom;
    int home; // company index, -1 for the super-administrator
};

// The id is the position in the course list plus one. Registrations and movements keep the
// position, and the id is looked up when their rows are written.
struct ChainCourse
{
    qint64 id;
    int company;
    int type; // index in the company
    QDate date;
    QTime start;
    int room; // index in the company
    qint64 coach;
    bool canceled;
    bool validated;
};

// A past registration has present at 0 or 1; an upcoming one keeps -1, written as NULL. charged is
// set for some absent members, who then lose their credits as if they had come. validatedBy is 0,
// written as NULL, while the request is pending.
struct ChainRegistration
{
    qint64 course; // index in courses
    qint64 member;
    QString status; // empty: NULL (approved before statuses existed)
    int present;    // -1 NULL, 0, 1
    bool charged;
    QString requestedAt;
    qint64 validatedBy;
};

// A line of the credit ledger, either a purchase or a debit. A purchase has a positive quantite, a
// tarif and no course; a debit has a negative quantite, a course and no tarif. The id stays 0
// until all movements have been sorted by time.
struct ChainMovement
{
    qint64 id = 0;
    int company = 0;
    qint64 member = 0;
    int type = 0;       // index in the company
    qint64 course = -1; // index in courses, -1 for a purchase
    qint64 quantite = 0;
    int tarif = -1; // 0..2 for a purchase
    QString dateHeure;
    qint64 createdBy = 0;
    bool invoiced = false;
};

// The fields have a fixed width and go from year to second, as in "2025-03-09T18:30:00", so
// comparing two such texts compares the moments. The sorts and the std::min on dates below depend
// on that.
QString chainTime(const QDate &d, const QTime &t)
{
    return d.toString(Qt::ISODate) + u'T' + t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Works in three stages: generate all rows in memory, write them in one transaction, then print
// what the load script needs. Returns 0 when the database is filled, 1 when it already has users
// or something throws, and 2 when the arguments are refused. Progress and errors go to the error
// stream, which keeps standard output down to the assignments.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Données d'une chaîne de salles pour le banc d'essai."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Fichier SQLite ou adresse PostgreSQL."),
                                      QStringLiteral("base"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Graine du tirage."),
                                        QStringLiteral("n"), QStringLiteral("20270101"));
    const QCommandLineOption societesOption(QStringLiteral("societes"), QStringLiteral("Sociétés."),
                                            QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption membersOption(QStringLiteral("members"), QStringLiteral("Membres."),
                                           QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption coachesOption(QStringLiteral("coaches"), QStringLiteral("Coachs."),
                                           QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption coursesOption(QStringLiteral("courses"), QStringLiteral("Cours sur deux ans."),
                                           QStringLiteral("n"), QStringLiteral("200000"));
    const QCommandLineOption movementsOption(QStringLiteral("movements"),
                                             QStringLiteral("Mouvements de crédits visés (environ)."),
                                             QStringLiteral("n"), QStringLiteral("2000000"));
    const QCommandLineOption invoicesOption(QStringLiteral("invoices"), QStringLiteral("Factures."),
                                            QStringLiteral("n"), QStringLiteral("20000"));
    parser.addOptions({dbOption, seedOption, societesOption, membersOption, coachesOption, coursesOption,
                       movementsOption, invoicesOption});
    // Handles --help and unknown options itself by ending the process, so the code below sees
    // parsed options.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const int societes = parser.value(societesOption).toInt();
    const qint64 members = parser.value(membersOption).toLongLong();
    const int coaches = parser.value(coachesOption).toInt();
    const qint64 courses = parser.value(coursesOption).toLongLong();
    const qint64 movements = parser.value(movementsOption).toLongLong();
    const qint64 invoices = parser.value(invoicesOption).toLongLong();
    // Text that is not a number converts to 0, so it is refused for the first four counts and
    // taken as 0 for movements and invoices. One coach per company is a real need: a course draws
    // its coach from the company's list, which may not be empty.
    if (!parser.isSet(dbOption) || societes < 1 || members < societes || coaches < societes ||
        courses < societes || movements < 0 || invoices < 0) {
        err << "kelumo_chain_seed : --db obligatoire ; au moins un membre, un coach et un cours par "
               "société\n";
        return 2;
    }

    try {
        QElapsedTimer clock;
        clock.start();
        // One generator feeds all the draws, so their order is part of the result: a draw added,
        // removed or moved changes everything drawn after it.
        std::mt19937_64 rng(parser.value(seedOption).toULongLong());
        const auto chance = [&rng](double p) {
            return std::uniform_real_distribution<double>(0, 1)(rng) < p;
        };
        // Gives 0 to n - 1. A bound of 0 or less is treated as 1 and gives 0, but still uses up
        // one draw.
        const auto below = [&rng](qint64 n) { return qint64(rng() % quint64(std::max<qint64>(1, n))); };

        Database db(DatabaseSpec::parse(parser.value(dbOption)));
        db.open();
        db.migrate();
        // The ids are numbered from 1 in memory and written as they are, so they would clash with
        // those of existing accounts. The query needs the users table, hence the migration before
        // it.
        if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM users")) > 0) {
            err << "kelumo_chain_seed : la base n'est pas vide\n";
            return 1;
        }

        const QString password = randomPassword(20);
        const QString hash = hashPassword(password);
        const QDate today = QDate::currentDate();
        // Courses are spread over 730 days from here, which puts the day of the run in the middle:
        // 365 days of past courses, then today and the days after it. The same seed on another day
        // therefore gives other dates.
        const QDate first = today.addDays(-365);
        const QString now = nowLocalIso();

        // --- companies, people, rooms, course types and prices --------------------
        std::vector<int> weights(static_cast<std::size_t>(societes));
        // The weights repeat as 1, 4, 2, 5, 3, which adds up to 15 for five companies.
        for (int i = 0; i < societes; ++i)
            weights[std::size_t(i)] = 1 + (i * 3) % 5; // studios from small to five times larger
        // With the default figures the weights add up to 150, and a company of weight 5 gets
        // 100000 * 5 / 150 = 3333 members. Rounding leaves 20 members over, one more for each of
        // the first 20 companies.
        const std::vector<int> memberSplit = chainSplit(members, weights, 1);
        const std::vector<int> coachSplit = chainSplit(coaches, weights, 1);
        const std::vector<int> courseSplit = chainSplit(courses, weights, 1);
        const std::vector<int> invoiceSplit = chainSplit(invoices, weights, 0);

        std::vector<ChainCompany> companies(static_cast<std::size_t>(societes));
        std::vector<ChainUser> users;
        users.reserve(std::size_t(members + coaches + societes + 1));
        // Ids are given here and not by the database, because the rows refer to each other long
        // before they are written.
        qint64 nextUser = 1, nextRoom = 1, nextType = 1, nextTarif = 1;
        // Has to be the first account: it gets id 1, which the users table below names as the
        // creator of the administrators. Administrators, coaches and members follow, in that
        // order.
        users.push_back({nextUser++, QStringLiteral("super@chain.kelumo.test"), QStringLiteral("SuperAdmin"),
                         QStringLiteral("Réseau"), QStringLiteral("Direction"), -1});
        for (int c = 0; c < societes; ++c) {
            ChainCompany &co = companies[std::size_t(c)];
            co.id = c + 1;
            co.weight = weights[std::size_t(c)];
            co.town = chainPick(kChainTowns, c);
            // The number goes up each time the 15 towns have been used: company 0 is "Bruxelles 1"
            // and company 15 is "Bruxelles 2".
            co.nom =
                QStringLiteral("Kelumo Fitness %1 %2").arg(co.town).arg(c / int(std::size(kChainTowns)) + 1);
            co.adminId = nextUser;
            users.push_back({nextUser++,
                             QStringLiteral("admin%1@chain.kelumo.test").arg(c + 1, 2, 10, QLatin1Char('0')),
                             QStringLiteral("Admin"), chainPick(kChainSurnames, c * 5 + 2),
                             chainPick(kChainFirstNames, c * 3 + 1), c});
            const int roomCount = 1 + co.weight;
            for (int r = 0; r < roomCount; ++r) {
                co.rooms.push_back(nextRoom++);
                co.capacities.push_back(15 + int((c * 7 + r * 5) % 5) * 5); // 15 to 35 places
            }
            // Gives 4 to 8 types. Below the 10 available names, so consecutive picks do not repeat
            // a name within a company.
            const int typeCount = 3 + co.weight;
            for (int t = 0; t < typeCount; ++t) {
                co.types.push_back(nextType++);
                // The name of type t in company c is entry c + t of the list, and it is not
                // stored. The writing code works it out again as co.id - 1 + t, so all these
                // places have to change together or the credits would no longer match the name.
                co.typeCredits.push_back(chainPick(kChainCourseTypes, c + t) == u"Cross training" ? 2 : 1);
                // Three consecutive ids in the order of kTarifCredits, so the index of a price
                // also finds its id.
                co.tarifs.push_back({nextTarif, nextTarif + 1, nextTarif + 2});
                nextTarif += 3;
            }
            co.fans.resize(std::size_t(typeCount));
        }
        qint64 coachNumber = 0;
        for (int c = 0; c < societes; ++c)
            for (int k = 0; k < coachSplit[std::size_t(c)]; ++k, ++coachNumber) {
                // coachNumber keeps counting from one company to the next, which makes the
                // addresses unique across the chain. The member loop does the same.
                companies[std::size_t(c)].coaches.push_back(nextUser);
                users.push_back({nextUser++,
                                 QStringLiteral("coach%1@chain.kelumo.test")
                                     .arg(coachNumber + 1, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("Coach"), chainPick(kChainSurnames, coachNumber * 7 + 3),
                                 chainPick(kChainFirstNames, coachNumber * 11 + 5), c});
            }
        qint64 memberNumber = 0;
        for (int c = 0; c < societes; ++c) {
            ChainCompany &co = companies[std::size_t(c)];
            for (int k = 0; k < memberSplit[std::size_t(c)]; ++k, ++memberNumber) {
                const qint64 id = nextUser++;
                co.members.push_back(id);
                users.push_back({id,
                                 QStringLiteral("membre%1@chain.kelumo.test")
                                     .arg(memberNumber + 1, 6, 10, QLatin1Char('0')),
                                 QStringLiteral("Client"), chainPick(kChainSurnames, below(1 << 20)),
                                 chainPick(kChainFirstNames, below(1 << 20)), c});
                // One or two favourite course types.
                const int fav = int(below(qint64(co.types.size())));
                co.fans[std::size_t(fav)].push_back(id);
                if (chance(0.4)) {
                    const int second = int(below(qint64(co.types.size())));
                    // A second draw that hits the first favourite is dropped, not repeated, which
                    // keeps the member single in the list. With 4 types, 0.4 * 3/4 = 30 % of the
                    // members end up with two favourites.
                    if (second != fav) co.fans[std::size_t(second)].push_back(id);
                }
            }
        }

        // --- courses over two years: the past year's held and validated --------------
        std::vector<ChainCourse> courseRows;
        courseRows.reserve(std::size_t(courses));
        for (int c = 0; c < societes; ++c) {
            const ChainCompany &co = companies[std::size_t(c)];
            const qint64 n = courseSplit[std::size_t(c)];
            const int rooms = int(co.rooms.size());
            int sameDay = 0;
            QDate previous;
            for (qint64 k = 0; k < n; ++k) {
                // Integer division spreads n courses evenly, and k below n keeps the offset at 729
                // or less. The dates do not go backwards, which the same-day count on the next
                // line needs. With n = 1460, courses 0 and 1 fall on the first day and 2 and 3 on
                // the second.
                const QDate date = first.addDays(k * 730 / n);
                // Restarts at 0 on a new date. The first course starts at 0 too, as previous is
                // still an invalid date that differs from a real one.
                sameDay = date == previous ? sameDay + 1 : 0;
                previous = date;
                // Rooms in turn, then the next hours: never two courses in one room at once.
                const int hour = 7 + ((sameDay / rooms) * 3 + date.day() % 3) % 14;
                const bool past = date < today;
                const bool canceled = chance(0.02);
                // The id is the position plus one because the size is read before the row is
                // added. A cancelled course is kept and written, but it is not validated and gets
                // no registrations.
                courseRows.push_back({qint64(courseRows.size()) + 1, c, int(below(qint64(co.types.size()))),
                                      date, QTime(hour, (sameDay % 2) * 30), sameDay % rooms,
                                      co.coaches[std::size_t(below(qint64(co.coaches.size())))], canceled,
                                      past && !canceled});
            }
        }

        // --- registrations and debits ----------------------------------------------
        qint64 heldCourses = 0;
        // Divides the wanted movements over the courses that can carry a debit. With the default
        // figures about 98000 courses are held, which gives 2000000 * 0.963 / 98000, or about 19.7
        // attendees per course. Without held courses the figure is 0, which avoids the division.
        for (const ChainCourse &k : courseRows)
            heldCourses += k.validated ? 1 : 0;
        // About one purchase for every ten debits: the debits' share of the movements.
        const double attendeesPerCourse =
            heldCourses > 0 ? double(movements) * 0.963 / double(heldCourses) : 0;
        std::vector<ChainRegistration> registrations;
        registrations.reserve(std::size_t(movements));
        std::vector<ChainMovement> moves;
        moves.reserve(std::size_t(movements + movements / 5));
        // Per member: what his registrations use, in time order (debits and places held).
        struct ChainNeed
        {
            QString when;
            int type;
            qint64 credits;
        };
        // Ordered by member id. The purchases below are drawn while walking this map, so a
        // container without a fixed order would tie the result of a seed to its internal layout.
        std::map<qint64, std::vector<ChainNeed>> needs;
        std::vector<qint64> chosen;
        for (qint64 ci = 0; ci < qint64(courseRows.size()); ++ci) {
            const ChainCourse &k = courseRows[std::size_t(ci)];
            if (k.canceled) continue;
            const ChainCompany &co = companies[std::size_t(k.company)];
            const std::vector<qint64> &pool = co.fans[std::size_t(k.type)];
            if (pool.empty()) continue;
            const int capacity = co.capacities[std::size_t(k.room)];
            const qint64 inDays = today.daysTo(k.date);
            qint64 wanted = 0;
            // A held course gets 60 to 140 % of the average. An upcoming one fills up as its day
            // comes near: a room of 25 places ten days ahead gives 25 * (0.9 - 0.4) = 12.5, times
            // 0.5 to 1, so 6 to 12 registrations. From 21 days ahead wanted stays 0.
            if (k.validated)
                wanted = qint64(std::llround(
                    attendeesPerCourse * (0.6 + 0.8 * std::uniform_real_distribution<double>(0, 1)(rng))));
            else if (inDays >= 0 && inDays < 21)
                wanted = qint64(std::llround(capacity * (0.9 - 0.04 * double(inDays)) *
                                             std::uniform_real_distribution<double>(0.5, 1.0)(rng)));
            // Keeps the course within its room, so the movements may come out below the figure
            // asked for. The limit to the pool size is also what lets the loop below end, since it
            // needs that many different members.
            wanted = std::min<qint64>({wanted, capacity, qint64(pool.size())});
            chosen.clear();
            // Draws again when a member was already chosen, so nobody is registered twice for a
            // course. The search through the list stays short because the room's capacity bounds
            // it.
            while (qint64(chosen.size()) < wanted) {
                const qint64 m = pool[std::size_t(below(qint64(pool.size())))];
                if (std::find(chosen.begin(), chosen.end(), m) == chosen.end()) chosen.push_back(m);
            }
            const qint64 credits = co.typeCredits[std::size_t(k.type)];
            const QTime end = k.start.addSecs(3600);
            for (const qint64 m : chosen) {
                ChainRegistration r;
                r.course = ci;
                r.member = m;
                // Asked for one to ten days before, and never later than yesterday.
                const QDate asked = std::min(k.date.addDays(-1 - below(10)), today.addDays(-1 - below(3)));
                r.requestedAt = chainTime(asked, QTime(8 + int(below(13)), int(below(60))));
                r.validatedBy = co.adminId;
                if (k.validated) {
                    r.status = chance(0.3) ? QString() : QStringLiteral("approved");
                    // One draw decides both fields, so they cannot contradict each other: below
                    // 0.92 the member was present, from 0.92 to 0.97 absent without charge, and
                    // from 0.97 absent and charged. About 95 % of the past registrations therefore
                    // lead to a debit.
                    const double p = std::uniform_real_distribution<double>(0, 1)(rng);
                    r.present = p < 0.92 ? 1 : 0;
                    r.charged = p >= 0.97; // absent, but cancelled too late
                    if (r.present == 1 || r.charged) {
                        // The debit is dated at the end of the course and signed by its coach,
                        // matching the attendance entry that the activity log derives from
                        // heure_fin and coach_id.
                        ChainMovement d;
                        d.company = k.company;
                        d.member = m;
                        d.type = k.type;
                        d.course = ci;
                        d.quantite = -credits;
                        d.dateHeure = chainTime(k.date, end);
                        d.createdBy = k.coach;
                        moves.push_back(d);
                        // Carries the same time and credits as the debit, so that the purchase
                        // stage can put enough credits in place before it.
                        needs[m].push_back({d.dateHeure, k.type, credits});
                    }
                } else {
                    // An upcoming course has no debit yet. An approved place still counts as a
                    // need, so the member gets credits for it that remain in his balance; a
                    // pending request reserves nothing and has nobody who validated it.
                    r.status = chance(0.85) ? QStringLiteral("approved") : QStringLiteral("pending");
                    r.present = -1;
                    r.charged = false;
                    if (r.status == u"approved")
                        needs[m].push_back({chainTime(k.date, end), k.type, credits});
                    else
                        r.validatedBy = 0;
                }
                registrations.push_back(r);
            }
        }

        // --- purchases: a card bought before the credits run out ---------------------
        std::vector<int> homeOf(static_cast<std::size_t>(nextUser), -1);
        // Indexed by user id, hence a size of nextUser: the ids go from 1 to nextUser - 1 and
        // entry 0 is not used.
        for (const ChainUser &u : users)
            homeOf[std::size_t(u.id)] = u.home;
        // Latest moment for a purchase. Upcoming courses need credits too, and without this limit
        // a card for a course in two weeks would be bought in the future. Past courses are not
        // touched by it, as their cards are dated before yesterday.
        const QString yesterday = chainTime(today.addDays(-1), QTime(18, 0));
        for (auto &[member, list] : needs) {
            // The needs were collected in course order, where rooms and hours of one day are
            // mixed, so they have to be put in time order before the balance is run through them.
            std::sort(list.begin(), list.end(),
                      [](const ChainNeed &a, const ChainNeed &b) { return a.when < b.when; });
            const int c = homeOf[std::size_t(member)];
            const ChainCompany &co = companies[std::size_t(c)];
            // Credits belong to one course type, so the balance is kept per type and a Yoga card
            // does not pay for a Pilates course.
            std::map<int, qint64> balance;
            for (const ChainNeed &need : list) {
                qint64 &left = balance[need.type];
                // Buys until the balance covers the need. With 1 credit left and a course of 2, a
                // 10-course card brings 11 and leaves 9 afterwards. A loop is needed because a
                // single session adds 1 credit, which may not be enough for a course of 2.
                while (left < need.credits) {
                    const double p = std::uniform_real_distribution<double>(0, 1)(rng);
                    // Index into the kTarif arrays: 65 % are 10-course cards, 25 % are 20-course
                    // cards and 10 % are single sessions.
                    const int tarif = p < 0.65 ? 1 : p < 0.9 ? 2 : 0;
                    ChainMovement buy;
                    buy.company = c;
                    buy.member = member;
                    buy.type = need.type;
                    buy.quantite = kTarifCredits[tarif];
                    buy.tarif = tarif;
                    // The purchase falls one to six days before the day of the course, between
                    // 9:00 and 18:59, so it comes before the debit whatever the hour of the
                    // course.
                    const QDate day =
                        QDate::fromString(need.when.left(10), Qt::ISODate).addDays(-1 - below(6));
                    buy.dateHeure = std::min(
                        chainTime(day, QTime(9 + int(below(10)), int(below(60)), int(below(60)))), yesterday);
                    buy.createdBy = co.adminId;
                    moves.push_back(buy);
                    left += buy.quantite;
                }
                left -= need.credits;
            }
        }
        needs.clear();
        // Ids in time order, as a server running for two years would have given them.
        std::stable_sort(moves.begin(), moves.end(), [](const ChainMovement &a, const ChainMovement &b) {
            // Equal times are common, since all debits of one course share its end and many
            // purchases share the limit set above. The stable sort leaves those in the order they
            // were generated.
            return a.dateHeure < b.dateHeure;
        });
        // From here on the order of moves is fixed: the ids follow it, and the invoice stage
        // stores positions in this list.
        for (std::size_t i = 0; i < moves.size(); ++i)
            moves[i].id = qint64(i) + 1;

        // --- invoices: a member's purchases, one to three per invoice ------------------
        struct ChainInvoice
        {
            int company;
            qint64 member;
            std::vector<std::size_t> lines; // indexes in moves
            QString date;
        };
        // Both lists are filled in the order of moves, so they are in time order. The invoice
        // stage uses this to gather a purchase and the ones after it.
        std::vector<std::vector<std::size_t>> purchasesOf(static_cast<std::size_t>(societes));
        std::map<qint64, std::vector<std::size_t>> memberPurchases;
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (moves[i].quantite > 0) {
                purchasesOf[std::size_t(moves[i].company)].push_back(i);
                memberPurchases[moves[i].member].push_back(i);
            }
        std::vector<ChainInvoice> invoiceRows;
        invoiceRows.reserve(std::size_t(invoices));
        for (int c = 0; c < societes; ++c) {
            std::vector<std::size_t> order = purchasesOf[std::size_t(c)];
            // The shuffle spreads the invoices over the company's purchases instead of its
            // earliest ones. When the purchases run out before the company's share is reached, it
            // simply gets fewer invoices.
            std::shuffle(order.begin(), order.end(), rng);
            std::vector<ChainInvoice> mine;
            for (std::size_t p : order) {
                if (qint64(mine.size()) >= invoiceSplit[std::size_t(c)]) break;
                if (moves[p].invoiced) continue;
                ChainInvoice inv{c, moves[p].member, {}, {}};
                const std::vector<std::size_t> &his = memberPurchases[moves[p].member];
                const qint64 wantedLines = 1 + below(3);
                auto at = std::find(his.begin(), his.end(), p);
                // Starts at the purchase drawn and moves on to later ones, stepping over those
                // already invoiced. With purchases 5, 9, 12 and 20, a draw of 9, two lines wanted
                // and 12 taken, the invoice holds 9 and 20. The flag keeps a purchase out of a
                // second invoice.
                for (; at != his.end() && qint64(inv.lines.size()) < wantedLines; ++at)
                    if (!moves[*at].invoiced) {
                        moves[*at].invoiced = true;
                        inv.lines.push_back(*at);
                    }
                // The purchase drawn was not invoiced yet, so there is at least one line and
                // back() is valid. The last line is the latest purchase, so the invoice is not
                // dated before anything it bills.
                inv.date = moves[inv.lines.back()].dateHeure;
                mine.push_back(std::move(inv));
            }
            // Invoice numbers are given later in the order of this list, so sorting by date within
            // the company makes the numbers rise with the dates.
            std::sort(mine.begin(), mine.end(),
                      [](const ChainInvoice &a, const ChainInvoice &b) { return a.date < b.date; });
            for (ChainInvoice &inv : mine)
                invoiceRows.push_back(std::move(inv));
        }
        const double generated = double(clock.elapsed()) / 1000.0;

        // --- writing -------------------------------------------------------------------
        Transaction tx(db);
        // Before any server has kept an answer there is nothing for the change counters to
        // invalidate: their triggers (deferred to the commit on PostgreSQL, millions of rows
        // queued) are off for the load and on again before the commit. The foreign keys
        // stay checked.
        QStringList countedTriggers;
        if (db.isPostgres()) {
            // The backslash makes the underscore literal in LIKE, where it would otherwise match
            // any character. The second argument puts "%1" back in the text: arg() with several
            // arguments replaces in one pass, so that placeholder survives for DISABLE now and
            // ENABLE later. PostgreSQL undoes ALTER TABLE with the transaction, so a load that is
            // not committed leaves the triggers as they were.
            for (const Row &t : db.all(QStringLiteral("SELECT tgname, tgrelid::regclass::text AS tbl FROM "
                                                      "pg_trigger WHERE tgname LIKE '%\\_counted'")))
                countedTriggers << QStringLiteral("ALTER TABLE %1 %2 TRIGGER %3")
                                       .arg(textOf(t, "tbl"), QStringLiteral("%1"), textOf(t, "tgname"));
            for (const QString &statement : countedTriggers)
                db.run(statement.arg(QStringLiteral("DISABLE")));
        }
        {
            // The tables are written from the referred to the referring, companies and users
            // first, because the foreign keys are checked during the load.
            ChainBulkInsert rows(db, "societes",
                                 {"id", "nom", "email", "gsm", "adresse", "localite", "code_postal", "pays",
                                  "tauxdetva", "code_journal", "nombremaxclient", "nbremaxcoach",
                                  "nbremaxsalle", "created_at"});
            for (const ChainCompany &co : companies)
                rows.add({co.id, co.nom, QStringLiteral("studio%1@chain.kelumo.test").arg(co.id),
                          QStringLiteral("+32 2 %1").arg(5000000 + co.id * 131),
                          chainPick(kChainStreets, co.id) + QStringLiteral(" 1"), co.town,
                          QString::number(1000 + co.id * 97 % 8000), QStringLiteral("Belgique"), 21.0,
                          QStringLiteral("VEN"), qint64(10000), qint64(50), qint64(20), now});
            rows.finish();
        }
        {
            ChainBulkInsert rows(db, "users",
                                 {"id", "nom", "prenom", "email", "gsm", "adresse", "code_postal", "localite",
                                  "pays", "email_promo_ok", "typeuser", "password_hash", "created_by",
                                  "created_at"});
            for (const ChainUser &u : users) {
                // The super-administrator and the administrators are created by account 1, coaches
                // and members by the administrator of their company. These creators come earlier
                // in the list than the accounts they created.
                const QVariant creator = u.home < 0 || u.role == u"Admin"
                                             ? QVariant(qint64(1))
                                             : QVariant(companies[std::size_t(u.home)].adminId);
                rows.add({u.id, u.nom, u.prenom, u.email,
                          QStringLiteral("+32 47%1 %2")
                              .arg(u.id % 10)
                              .arg(100000 + u.id % 900000, 6, 10, QLatin1Char('0')),
                          QStringLiteral("%1 %2").arg(chainPick(kChainStreets, u.id)).arg(1 + u.id % 180),
                          QString::number(1000 + (u.id * 37) % 8000),
                          u.home < 0 ? QStringLiteral("Bruxelles") : companies[std::size_t(u.home)].town,
                          QStringLiteral("Belgique"), qint64(u.id % 3 == 0 ? 1 : 0), u.role, hash, creator,
                          chainTime(first.addDays(-below(365)), QTime(10, 0))});
            }
            rows.finish();
        }
        {
            // Every account in its company; some coaches also teach in the next studio,
            // and some members also go to a second one.
            ChainBulkInsert rows(db, "user_societes", {"user_id", "societe_id"});
            for (const ChainUser &u : users) {
                if (u.home < 0) continue;
                rows.add({u.id, qint64(u.home + 1)});
                // The second company is the next one, and the last wraps round to the first: with
                // 50 companies, home 49 gives 50 % 50 + 1 = 1. With a single company the next one
                // would be the same, and the row would be written twice. The second company gets
                // no registrations from this, as members are drawn among the fans of their home
                // company.
                const bool second =
                    (u.role == u"Coach" && u.id % 5 == 0) || (u.role == u"Client" && u.id % 25 == 0);
                if (second && societes > 1) rows.add({u.id, qint64((u.home + 1) % societes + 1)});
            }
            rows.finish();
        }
        {
            ChainBulkInsert rooms(db, "salles",
                                  {"id", "societe_id", "nom", "capacite", "ouverture_lundi",
                                   "ouverture_samedi", "responsable_id", "localite"});
            ChainBulkInsert types(db, "typecours", {"id", "societe_id", "nom"});
            ChainBulkInsert tarifs(db, "tarifs",
                                   {"id", "societe_id", "typecours_id", "nom", "prix", "nombre_cours"});
            for (const ChainCompany &co : companies) {
                for (std::size_t r = 0; r < co.rooms.size(); ++r)
                    rooms.add({co.rooms[r], co.id, QStringLiteral("Salle %1").arg(r + 1),
                               qint64(co.capacities[r]), QStringLiteral("07:00-22:00"),
                               QStringLiteral("08:00-18:00"), co.adminId, co.town});
                for (std::size_t t = 0; t < co.types.size(); ++t) {
                    // co.id - 1 is the company index, so this is the name used when the type's
                    // credits were chosen.
                    const QString name = chainPick(kChainCourseTypes, qint64(co.id - 1 + qint64(t)));
                    types.add({co.types[t], co.id, name});
                    for (int k = 0; k < 3; ++k)
                        tarifs.add({co.tarifs[t][std::size_t(k)], co.id, co.types[t],
                                    QStringLiteral("%1 — %2").arg(QString::fromUtf8(kTarifNames[k]), name),
                                    billing::toEuros(kTarifCents[k]), kTarifCredits[k]});
                }
            }
            rooms.finish();
            types.finish();
            tarifs.finish();
        }
        {
            ChainBulkInsert rows(db, "cours",
                                 {"id", "societe_id", "nom", "typecours_id", "nbre_cours", "coach_id",
                                  "salle_id", "date_cours", "heure_debut", "heure_fin", "nbre_place",
                                  "remarques_client", "attendance_validated", "canceled"});
            for (const ChainCourse &k : courseRows) {
                const ChainCompany &co = companies[std::size_t(k.company)];
                // nbre_cours holds the credits that one course uses. The end is the start plus one
                // hour, the same hour that dates the debits, so both have to change together.
                rows.add({k.id, co.id,
                          QStringLiteral("%1 %2").arg(chainPick(kChainCourseTypes, co.id - 1 + k.type),
                                                      k.start.toString(QStringLiteral("HH'h'mm"))),
                          co.types[std::size_t(k.type)], qint64(co.typeCredits[std::size_t(k.type)]), k.coach,
                          co.rooms[std::size_t(k.room)], k.date.toString(Qt::ISODate),
                          k.start.toString(QStringLiteral("HH:mm:ss")),
                          k.start.addSecs(3600).toString(QStringLiteral("HH:mm:ss")),
                          qint64(co.capacities[std::size_t(k.room)]),
                          k.id % 4 == 0 ? QVariant(QStringLiteral("Prévoir une serviette et de l'eau."))
                                        : QVariant(),
                          qint64(k.validated ? 1 : 0), qint64(k.canceled ? 1 : 0)});
            }
            rows.finish();
        }
        {
            ChainBulkInsert rows(db, "cours_participants",
                                 {"id", "societe_id", "cours_id", "client_id", "prevu_email", "present",
                                  "decompte", "status", "requested_at", "validated_by"});
            qint64 id = 1;
            for (const ChainRegistration &r : registrations) {
                const ChainCourse &k = courseRows[std::size_t(r.course)];
                // The in-memory markers become NULL here: present at -1, an empty status and a
                // validatedBy of 0.
                rows.add({id++, qint64(k.company + 1), k.id, r.member, qint64(1),
                          r.present < 0 ? QVariant() : QVariant(qint64(r.present)), qint64(r.charged ? 1 : 0),
                          r.status.isEmpty() ? QVariant() : QVariant(r.status), r.requestedAt,
                          r.validatedBy ? QVariant(r.validatedBy) : QVariant()});
            }
            rows.finish();
        }
        {
            ChainBulkInsert rows(db, "decomptes",
                                 {"id", "societe_id", "client_id", "typecours_id", "cours_id", "quantite",
                                  "date_heure", "tarif_id", "montant", "invoiced", "created_by"});
            for (const ChainMovement &m : moves) {
                const ChainCompany &co = companies[std::size_t(m.company)];
                // Decides which columns stay NULL. The conditional expressions below evaluate just
                // the chosen side, so the course position of -1 in a purchase and the tarif of -1
                // in a debit are not used as indexes.
                const bool buy = m.tarif >= 0;
                rows.add({m.id, co.id, m.member, co.types[std::size_t(m.type)],
                          buy ? QVariant() : QVariant(courseRows[std::size_t(m.course)].id), m.quantite,
                          m.dateHeure,
                          buy ? QVariant(co.tarifs[std::size_t(m.type)][std::size_t(m.tarif)]) : QVariant(),
                          buy ? QVariant(billing::toEuros(kTarifCents[m.tarif])) : QVariant(),
                          qint64(m.invoiced ? 1 : 0), m.createdBy});
            }
            rows.finish();
        }
        {
            // Priced as the server prices an invoice of purchases: VAT included, 21 %.
            ChainBulkInsert heads(db, "doc_heads",
                                  {"id",           "societe_id",     "client_id",       "jnl",
                                   "number",       "issuer_user_id", "issuer_is_coach", "issuer_name",
                                   "facturant_id", "facturant_type", "thirdname",       "thirdaddr",
                                   "thirdzip",     "thircity",       "thirdcount",      "date",
                                   "base1",        "vatamt1",        "vatpc1",          "topay",
                                   "payed"});
            ChainBulkInsert lines(db, "doc_dets",
                                  {"id", "doc_head_id", "artid", "artname", "qty", "unitprice", "vatpc",
                                   "amount", "amtvatinc", "decompte_id"});
            // An invoice has one to three lines, so the batch of lines fills up no later than that
            // of the heads. At two lines per invoice it is full after 500 invoices, while their
            // heads are still pending, and the lines would refer to rows not yet written.
            lines.after(heads);
            ChainBulkInsert counters(db, "invoice_counters", {"societe_id", "jnl", "last_number"});
            // Last number given, per company index. It starts at 0, so the first invoice of a
            // company is number 1.
            std::vector<qint64> numbers(std::size_t(societes), 0);
            qint64 headId = 0, lineId = 0;
            for (const ChainInvoice &inv : invoiceRows) {
                const ChainCompany &co = companies[std::size_t(inv.company)];
                const ChainUser &client = users[std::size_t(inv.member - 1)];
                const ChainUser &admin = users[std::size_t(co.adminId - 1)];
                std::vector<billing::LineCharge> charges;
                for (std::size_t p : inv.lines) {
                    const ChainMovement &m = moves[p];
                    // Whole cards are billed as one card each.
                    charges.push_back({1, kTarifCents[m.tarif], 21.0});
                }
                // All lines carry the same rate of 21 %, so the first VAT slot stands for the
                // whole invoice and fills the single base and VAT columns of the head. Lines with
                // different rates would need more than this slot.
                const auto pricing = billing::priceInvoice(charges);
                const billing::VatSlot slot = pricing->vatSlots.front();
                const qint64 number = ++numbers[std::size_t(inv.company)];
                ++headId;
                // The seller is the company and the issuer its administrator. Every fifth invoice
                // is left unpaid, with 0 in payed, and the others are paid in full.
                heads.add({headId,
                           co.id,
                           inv.member,
                           QStringLiteral("VEN"),
                           number,
                           co.adminId,
                           qint64(0),
                           admin.prenom + u' ' + admin.nom,
                           co.id,
                           QStringLiteral("societe"),
                           client.prenom + u' ' + client.nom,
                           QStringLiteral("%1 %2")
                               .arg(chainPick(kChainStreets, client.id))
                               .arg(1 + client.id % 180),
                           QString::number(1000 + (client.id * 37) % 8000),
                           co.town,
                           QStringLiteral("Belgique"),
                           inv.date,
                           billing::toEuros(slot.baseCents),
                           billing::toEuros(slot.vatCents),
                           slot.rate,
                           billing::toEuros(pricing->totalCents),
                           headId % 5 == 0 ? 0.0 : billing::toEuros(pricing->totalCents)});
                for (std::size_t i = 0; i < inv.lines.size(); ++i) {
                    // Charges were added in the order of inv.lines, and line i of the pricing is
                    // read as the price of purchase i. The row keeps the id of the movement, which
                    // ties it to the one flagged as invoiced.
                    const ChainMovement &m = moves[inv.lines[i]];
                    const billing::PricedLine &l = pricing->lines[i];
                    lines.add(
                        {++lineId, headId,
                         QStringLiteral("TARIF-%1").arg(co.tarifs[std::size_t(m.type)][std::size_t(m.tarif)]),
                         QStringLiteral("%1 — %2 (%3 crédits)")
                             .arg(QString::fromUtf8(kTarifNames[m.tarif]),
                                  chainPick(kChainCourseTypes, co.id - 1 + m.type))
                             .arg(m.quantite),
                         l.quantity, billing::toEuros(l.unitPriceCents), l.vatRate,
                         billing::toEuros(l.baseCents), billing::toEuros(l.paidCents), m.id});
                }
            }
            heads.finish();
            lines.finish();
            // Stores the last number used, so that numbering can go on from there. Companies
            // without invoices get no row.
            for (int c = 0; c < societes; ++c)
                if (numbers[std::size_t(c)] > 0)
                    counters.add({qint64(c + 1), QStringLiteral("VEN"), numbers[std::size_t(c)]});
            counters.finish();
        }

        // The activity log the server would have written, in time order. Its times are
        // UTC in the server's own form; local times stand in for them here.
        db.run(QStringLiteral(
            "INSERT INTO audit_logs (actor_user_id, actor_email, actor_role, action, entity, entity_id, "
            "changes, "
            "request_method, request_path, status_code, ip_address, created_at) "
            "SELECT u.id, u.email, u.typeuser, e.action, e.entity, e.entity_id, NULL, e.method, e.path, "
            "e.status, "
            "'127.0.0.1', e.at FROM ("
            "SELECT p.client_id AS actor, 'CREATE' AS action, 'courssparticipant' AS entity, "
            "CAST(p.id AS TEXT) AS entity_id, 'POST' AS method, '/courssparticipants' AS path, 201 AS "
            "status, "
            "p.requested_at || '.000Z' AS at FROM cours_participants p "
            "UNION ALL SELECT d.created_by, 'CREATE', 'decompte', CAST(d.id AS TEXT), 'POST', '/decomptes', "
            "201, "
            "d.date_heure || '.000Z' FROM decomptes d WHERE d.quantite > 0 "
            "UNION ALL SELECT h.issuer_user_id, 'CREATE', 'invoice', CAST(h.id AS TEXT), 'POST', "
            "'/invoices/from-decomptes', 201, h.date || '.500Z' FROM doc_heads h "
            "UNION ALL SELECT c.coach_id, 'UPDATE', 'cours', CAST(c.id AS TEXT), 'POST', "
            "'/cours/' || CAST(c.id AS TEXT) || '/validate-attendance', 200, "
            "c.date_cours || 'T' || c.heure_fin || '.000Z' FROM cours c WHERE c.attendance_validated = 1"
            ") e JOIN users u ON u.id = e.actor ORDER BY e.at, e.entity, e.entity_id"));
        err << "kelumo_chain_seed : audit_logs : "
            << db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_logs")) << " lignes, "
            << QString::number(double(clock.elapsed()) / 1000.0, 'f', 1) << " s depuis le début\n";
        err.flush();
        // Inserting explicit ids does not move a PostgreSQL sequence, so without this the next
        // insert would ask for an id that is already taken. The list holds the tables written
        // above with ids of their own; COALESCE covers a table left empty.
        if (db.isPostgres())
            for (const char *table : {"societes", "users", "salles", "typecours", "tarifs", "cours",
                                      "cours_participants", "decomptes", "doc_heads", "doc_dets"})
                db.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                      "(SELECT COALESCE(MAX(id), 1) FROM %1))")
                           .arg(QLatin1String(table)));
        // The same statements with the other word filled in. On SQLite the list is empty and
        // nothing happens.
        for (const QString &statement : countedTriggers)
            db.run(statement.arg(QStringLiteral("ENABLE")));
        // Has to come before the statistics, because PostgreSQL refuses VACUUM inside a
        // transaction block.
        tx.commit();
        const double written = double(clock.elapsed()) / 1000.0;
        // Fresh statistics, as the database's own background work would gather soon after.
        db.run(db.isPostgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
        const double analysed = double(clock.elapsed()) / 1000.0;

        // What the load script signs in as: the largest studio, its busiest coach, and
        // its member with the most movements.
        int big = 0;
        // The strict comparison keeps the first of several equally large companies. With the
        // default figures, company indexes 3 and 8 both have 3334 members and index 3 is chosen.
        for (int c = 0; c < societes; ++c)
            if (memberSplit[std::size_t(c)] > memberSplit[std::size_t(big)]) big = c;
        const ChainCompany &co = companies[std::size_t(big)];
        std::map<qint64, qint64> coachCourses, memberMoves;
        // Counts all courses of the coach, cancelled and upcoming ones included. The member count
        // below likewise takes purchases and debits together.
        for (const ChainCourse &k : courseRows)
            if (k.company == big) ++coachCourses[k.coach];
        for (const ChainMovement &m : moves)
            if (m.company == big) ++memberMoves[m.member];
        const auto busiest = [](const std::map<qint64, qint64> &counts) {
            // On a tie the lowest id wins, as the map is ordered and max_element keeps the first
            // maximum. The result points into the map passed in, which has to stay alive and
            // unchanged while it is used.
            return std::max_element(counts.begin(), counts.end(),
                                    [](const auto &a, const auto &b) { return a.second < b.second; });
        };
        const auto coach = busiest(coachCourses);
        const auto member = busiest(memberMoves);
        // A course of that coach held last week, with its registrations.
        qint64 heldCourse = 0;
        // The courses of a company are in date order and a later match replaces an earlier one, so
        // this ends on the latest held course of the past seven days. It stays 0 when the coach
        // held none.
        for (const ChainCourse &k : courseRows)
            if (k.company == big && k.coach == coach->first && k.validated && today.daysTo(k.date) >= -7)
                heldCourse = k.id;
        const auto usersCount = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM users"));
        const auto auditCount = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_logs"));

        // Users are found at position id - 1. The clock readings are cumulative from the start, so
        // SEED_SECONDS includes the generation, while ANALYSE_SECONDS is a difference and covers
        // the statistics alone.
        out << "PASSWORD=" << password << "\n"
            << "SUPER_EMAIL=" << users.front().email << "\n"
            << "SOCIETE_ID=" << co.id << "\n"
            << "ADMIN_EMAIL=" << users[std::size_t(co.adminId - 1)].email << "\n"
            << "COACH_ID=" << coach->first << "\n"
            << "COACH_EMAIL=" << users[std::size_t(coach->first - 1)].email << "\n"
            << "COACH_COURSES=" << coach->second << "\n"
            << "MEMBER_ID=" << member->first << "\n"
            << "MEMBER_EMAIL=" << users[std::size_t(member->first - 1)].email << "\n"
            << "MEMBER_MOVEMENTS=" << member->second << "\n"
            << "HELD_COURSE=" << heldCourse << "\n"
            << "COMPANY_MEMBERS=" << co.members.size() << "\n"
            << "COMPANY_COURSES=" << courseSplit[std::size_t(big)] << "\n"
            << "USERS=" << usersCount << "\n"
            << "COURSES=" << courseRows.size() << "\n"
            << "REGISTRATIONS=" << registrations.size() << "\n"
            << "MOVEMENTS=" << moves.size() << "\n"
            << "PURCHASES="
            << std::count_if(moves.begin(), moves.end(),
                             [](const ChainMovement &m) { return m.quantite > 0; })
            << "\n"
            << "INVOICES=" << invoiceRows.size() << "\n"
            << "AUDIT_ROWS=" << auditCount << "\n"
            << "GENERATE_SECONDS=" << QString::number(generated, 'f', 1) << "\n"
            << "SEED_SECONDS=" << QString::number(written, 'f', 1) << "\n"
            << "ANALYSE_SECONDS=" << QString::number(analysed - written, 'f', 1) << "\n";
        return 0;
    } catch (const std::exception &e) {
        // Failures while opening, generating, writing or counting end up here as a message and
        // exit code 1, so the caller can tell them from refused arguments.
        err << "kelumo_chain_seed : " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

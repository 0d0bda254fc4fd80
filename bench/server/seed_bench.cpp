// Fills an empty kelumo database with the data the server benchmark measures: one
// company, its staff, a week holding 500 courses and 2,000 members. Writes straight
// through the server's own database layer (same schema, same migrations), which is far
// quicker than 2,000 account creations over HTTP, each paying for an argon2id hash.
//
//   kelumo_bench_seed --db <SQLite file | postgresql://...> [--courses N] [--members N]
//
// Prints shell assignments (KEY=value) describing what was created, for run.sh.
#include "core/database.h"
#include "core/json_body.h"
#include "core/passwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <QTime>

#include <exception>

using namespace kelumo::server;

namespace {

// The lengths of these lists, 24 surnames and 20 first names, matter to the mixing of member names
// in main.
const char *const kSurnames[] = {"Dubois",  "Lambert", "Martin",   "Peeters", "Janssens", "Maes",
                                 "Jacobs",  "Mertens", "Willems",  "Claes",   "Goossens", "Wouters",
                                 "De Smet", "Dupont",  "Leroy",    "Renard",  "Simon",    "Laurent",
                                 "Lejeune", "Michel",  "Fontaine", "Hermans", "Denis",    "Collin"};
const char *const kFirstNames[] = {"Emma",  "Louise", "Olivia", "Lucas", "Noah",   "Arthur", "Alice",
                                   "Jules", "Mila",   "Adam",   "Léa",   "Victor", "Nora",   "Louis",
                                   "Chloé", "Hugo",   "Elise",  "Liam",  "Zoé",    "Gabriel"};
const char *const kTowns[] = {"Bruxelles", "Liège", "Namur",           "Charleroi",
                              "Mons",      "Wavre", "Louvain-la-Neuve"};
const char *const kCourseNames[] = {"Yoga", "Pilates", "Boxe", "Cross training", "Zumba", "Stretching"};

// Wraps around the list, so callers can pass any index from 0 up: with six course names, index 7
// gives kCourseNames[1], "Pilates". The length N is deduced from the array, so a list can grow
// without a change here.
template <typename T, std::size_t N> QString pick(const T (&list)[N], int i)
{
    return QString::fromUtf8(list[std::size_t(i) % N]);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Données du banc d'essai du serveur kelumo."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Fichier SQLite ou adresse PostgreSQL."),
                                      QStringLiteral("base"));
    const QCommandLineOption coursesOption(QStringLiteral("courses"), QStringLiteral("Cours de la semaine."),
                                           QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption membersOption(QStringLiteral("members"),
                                           QStringLiteral("Membres de la société."), QStringLiteral("n"),
                                           QStringLiteral("2000"));
    parser.addOptions({dbOption, coursesOption, membersOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // toInt() gives 0 for text that is not a number, so "abc" is turned down by the same test as 0
    // or a negative count. Wrong arguments exit with 2, a refused or failed seeding with 1.
    const int courses = parser.value(coursesOption).toInt();
    const int members = parser.value(membersOption).toInt();
    if (!parser.isSet(dbOption) || courses < 1 || members < 1) {
        err << "kelumo_bench_seed : --db obligatoire, --courses et --members positifs\n";
        return 2;
    }

    try {
        Database db(DatabaseSpec::parse(parser.value(dbOption)));
        db.open();
        // Must run before the count below, which needs the users table to exist in a new database.
        db.migrate();
        // Only the users table is looked at. Existing accounts could clash with the fixed
        // addresses created below.
        if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM users")) > 0) {
            err << "kelumo_bench_seed : la base n'est pas vide\n";
            return 1;
        }

        // Every account shares one password: hashing it once keeps the seeding quick.
        const QString password = randomPassword(20);
        // The accounts store only this hash; the password itself is random on each run and is
        // known afterwards only from the PASSWORD line printed at the end.
        const QString hash = hashPassword(password);
        const QString now = nowLocalIso();
        // One transaction spans all the inserts, which spares a commit per row, and an exception
        // on the way jumps past the commit.
        Transaction tx(db);

        // The doubled quote is SQL's escape for a single one. RETURNING id supplies the new key
        // that every later row refers to.
        const qint64 societe = db.insert(
            QStringLiteral(
                "INSERT INTO societes (nom, email, localite, pays, tauxdetva, code_journal, created_at) "
                "VALUES ('Club du banc d''essai', 'contact@bench.kelumo.test', 'Namur', 'Belgique', "
                "21, 'VEN', ?) RETURNING id"),
            {now});

        // Inserts an account and its link to the company, and returns the new user id. The number
        // i only varies the filler: i = 101 gives phone "+32 470 100101", town kTowns[3], postal
        // code 1000 + 3737 = 4737 and no promotional mail, since 101 is not a multiple of 3.
        const auto addUser = [&](const QString &email, const QString &role, const QString &nom,
                                 const QString &prenom, int i) {
            const qint64 id = db.insert(
                QStringLiteral("INSERT INTO users (nom, prenom, email, gsm, localite, code_postal, pays, "
                               "email_promo_ok, typeuser, password_hash, created_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, 'Belgique', ?, ?, ?, ?) RETURNING id"),
                {nom, prenom, email, QStringLiteral("+32 470 %1").arg(100000 + i, 6, 10, QLatin1Char('0')),
                 pick(kTowns, i), QString::number(1000 + (i * 37) % 8000), qint64(i % 3 == 0 ? 1 : 0), role,
                 hash, now});
            // Comes second because the link needs the id that the insert above has just returned.
            db.run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"),
                   {id, societe});
            return id;
        };

        const QString adminEmail = QStringLiteral("admin@bench.kelumo.test");
        addUser(adminEmail, QStringLiteral("Admin"), QStringLiteral("Admin"), QStringLiteral("Banc"), 0);
        // Coaches pass 1 to 8 as their number, the administrator 0 and members 100 and up, so no
        // two accounts share a phone number.
        QList<qint64> coaches;
        for (int i = 0; i < 8; ++i)
            coaches << addUser(QStringLiteral("coach%1@bench.kelumo.test").arg(i + 1),
                               QStringLiteral("Coach"), pick(kSurnames, i * 5 + 3),
                               pick(kFirstNames, i * 3 + 1), i + 1);
        // Four rooms, for 20, 30, 40 and 50 people.
        QList<qint64> salles;
        for (int i = 0; i < 4; ++i)
            salles << db.insert(
                QStringLiteral("INSERT INTO salles (societe_id, nom, capacite) VALUES (?, ?, ?) "
                               "RETURNING id"),
                {societe, QStringLiteral("Salle %1").arg(i + 1), qint64(20 + 10 * i)});
        // Created in the order of kCourseNames, so types.at(i % types.size()) and
        // pick(kCourseNames, i) agree: a course named "Yoga" has the type "Yoga".
        QList<qint64> types;
        for (std::size_t i = 0; i < std::size(kCourseNames); ++i)
            types << db.insert(
                QStringLiteral("INSERT INTO typecours (societe_id, nom) VALUES (?, ?) RETURNING id"),
                {societe, QString::fromUtf8(kCourseNames[i])});

        // The week after today, Monday to Sunday, every course without a place limit so
        // that staff registrations always succeed.
        const QDate today = QDate::currentDate();
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so this adds 7 days on a Monday and
        // 1 on a Sunday: the result is always a Monday after today.
        const QDate monday = today.addDays(8 - today.dayOfWeek());
        qint64 firstCours = 0, lastCours = 0;
        for (int i = 0; i < courses; ++i) {
            // Seven courses in a row share a slot, one for each day of the week; courses 0 to 6
            // all start at 06:00, and course 7 opens slot 1 on Monday.
            const int slot = i / 7;
            // Slots are 15 minutes apart and wrap after 15 hours: slot 59 starts at 20:45 and slot
            // 60 at 06:00 again. The latest end is 21:45, so no course runs past midnight.
            const QTime start = QTime(6, 0).addSecs(60 * ((slot * 15) % (15 * 60)));
            // Day, type, coach and room each cycle at their own length (7, 6, 8 and 4), which
            // spreads the courses over all of them. The remark is set for one course in four and
            // is NULL for the others.
            const qint64 id = db.insert(
                QStringLiteral(
                    "INSERT INTO cours (societe_id, nom, typecours_id, nbre_cours, coach_id, salle_id, "
                    "date_cours, heure_debut, heure_fin, remarques_client) "
                    "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?) RETURNING id"),
                {societe, QStringLiteral("%1 %2").arg(pick(kCourseNames, i)).arg(slot + 1),
                 types.at(i % types.size()), coaches.at(i % coaches.size()), salles.at(i % salles.size()),
                 monday.addDays(i % 7).toString(Qt::ISODate), start.toString(QStringLiteral("HH:mm:ss")),
                 start.addSecs(3600).toString(QStringLiteral("HH:mm:ss")),
                 i % 4 == 0 ? QVariant(QStringLiteral("Prévoir une serviette et de l'eau.")) : QVariant()});
            // The loop runs at least once, as the arguments were checked, so both ids are set when
            // it ends.
            if (i == 0) firstCours = id;
            lastCours = id;
        }

        qint64 firstMember = 0, lastMember = 0;
        for (int i = 0; i < members; ++i) {
            // 7 shares no factor with 24, so each block of 24 members uses every surname once, and
            // i / 24 shifts the next block by one: member 24 gets index 169 % 24 = 1, "Lambert",
            // where member 0 got "Dubois". Without the shift the same pairs of names would return
            // every 120 members. The address is padded to five digits, from membre00001 on.
            const qint64 id = addUser(
                QStringLiteral("membre%1@bench.kelumo.test").arg(i + 1, 5, 10, QLatin1Char('0')),
                QStringLiteral("Client"), pick(kSurnames, i * 7 + i / 24), pick(kFirstNames, i), i + 100);
            if (i == 0) firstMember = id;
            lastMember = id;
        }
        // The data is stored before the ids are checked, so after a failed check another run needs
        // a fresh database.
        tx.commit();

        // Ids are contiguous in a fresh database; the load scripts rely on it.
        if (lastCours - firstCours + 1 != courses || lastMember - firstMember + 1 != members) {
            // A gap ends up here: members 10 to 2009 make 2009 - 10 + 1 = 2000 and pass, while a
            // last id of 2010 would make 2001. The first member's id is not 1, because the
            // administrator and the coaches come before.
            err << "kelumo_bench_seed : identifiants non contigus\n";
            return 1;
        }
        // Written only once everything has succeeded, and errors go to the other stream, so the
        // reader of the assignments never gets a partial set.
        out << "SOCIETE_ID=" << societe << "\n"
            << "ADMIN_EMAIL=" << adminEmail << "\n"
            << "PASSWORD=" << password << "\n"
            << "WEEK_START=" << monday.toString(Qt::ISODate) << "\n"
            << "FIRST_COURS=" << firstCours << "\n"
            << "COURS_COUNT=" << courses << "\n"
            << "FIRST_MEMBER=" << firstMember << "\n"
            << "MEMBER_COUNT=" << members << "\n";
        return 0;
    } catch (const std::exception &e) {
        // Reports any standard exception thrown since the database was opened, with nothing yet
        // written to standard output.
        err << "kelumo_bench_seed : " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

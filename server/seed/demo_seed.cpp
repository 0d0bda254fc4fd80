/*
 * Creates the first accounts of an installation: either one super administrator, or a whole demo
 * data set in an empty database. The demo is built in one transaction, from the studios outwards:
 * people, rooms, types and prices, then purchases, courses, an invoice, exercises and plans. Each
 * section stores the ids it gets in the `studios` array, and later sections pick from those lists
 * by position, so both the order of the sections and the order within the lists matter. Dates are
 * counted from the current day, while the random choices come from a generator with a fixed seed.
 * Both entry points hand the plain password back to the caller and store only its hash in the
 * database.
 */
#include "seed/demo_seed.h"

#include "billing/invoice_pricing.h"

#include "core/json_body.h"
#include "core/passwords.h"
#include "core/secrets.h"

#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QUrl>

#include <stdexcept>

namespace kelumo::server {

namespace {

// The names hold accented letters in plain char strings, so they have to be read with `fromUtf8`;
// `fromLatin1` would garble them.
struct Person
{
    const char *prenom;
    const char *nom;
};

// The position in this list decides the e-mail number, the address and the studios of a member.
// Inserting a name in the middle therefore shifts the data of all who follow, and a change of
// length must be carried over to the account range reported at the end of `seedDemo`.
const Person kMembers[] = {
    {"Emma", "Lambert"},     {"Lucas", "Dubois"},    {"Chloé", "Martin"},  {"Noah", "Peeters"},
    {"Léa", "Janssens"},     {"Hugo", "Lefèvre"},    {"Manon", "Claes"},   {"Louis", "Maes"},
    {"Camille", "Goossens"}, {"Nathan", "Wouters"},  {"Sarah", "Leroy"},   {"Arthur", "Mertens"},
    {"Julie", "Dupont"},     {"Tom", "Willems"},     {"Zoé", "Renard"},    {"Adam", "Jacobs"},
    {"Inès", "Simon"},       {"Victor", "Lemaire"},  {"Alice", "Hermans"}, {"Jules", "Denis"},
    {"Lina", "Michel"},      {"Gabriel", "Lejeune"}, {"Nina", "Fontaine"}, {"Théo", "Collard"},
    {"Eva", "Marchal"},      {"Mathis", "Henry"},    {"Jade", "Charlier"}, {"Romain", "Bertrand"},
    {"Clara", "Gilson"},     {"Maxime", "Pirard"},
};

// The statement has to end in `RETURNING id`, as those below do, since callers use the result as
// the key of the new row. Rows whose id nobody needs, such as links, can go through `db.run`
// instead.
qint64 insert(Database &db, const QString &sql, const QVariantList &binds)
{
    return db.insert(sql, binds);
}

// Takes a finished hash rather than a password, so that many accounts can share one hashing. The
// address is stored as given; pass it in lower case, because `createSuperAdmin` looks for
// duplicates in that form.
qint64 addUser(Database &db, const QString &hash, const QString &email, const QString &nom,
               const QString &prenom, const QString &role, const QVariant &backcolor = {},
               const QVariant &fontcolor = {})
{
    return insert(
        db,
        QStringLiteral(
            "INSERT INTO users (nom, prenom, email, typeuser, password_hash, backcolor, fontcolor, "
            "email_promo_ok, insleep, pays, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 'Belgique', ?) "
            "RETURNING id"),
        {nom, prenom, email, role, hash, backcolor, fontcolor, nowLocalIso()});
}

// One row per membership: a person who belongs to both studios needs two calls.
void linkToStudio(Database &db, qint64 userId, qint64 societeId)
{
    db.run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"),
           {userId, societeId});
}

QString ascii(QString text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // mark is then dropped as non-ASCII: "Lumière" becomes "lumiere". A letter that has no
    // decomposition, such as "ø", vanishes altogether. Spaces are ASCII and stay, so callers
    // building a host name remove them.
    text = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : text)
        if (c.unicode() < 128) out += c.toLower();
    return out;
}

} // namespace

QString createSuperAdmin(Database &db, const QString &email)
{
    const QString normalised = email.trimmed().toLower();
    if (!normalised.contains(u'@')) throw std::runtime_error("adresse e-mail invalide");
    if (db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {normalised}))
        throw std::runtime_error("un utilisateur avec cet e-mail existe déjà");
    // The caller must show or keep this value: the table receives only the hash, from which the
    // password cannot be read back.
    const QString password = randomPassword(20);
    db.insert(
        QStringLiteral(
            "INSERT INTO users (nom, email, typeuser, password_hash, created_at) VALUES (?, ?, 'SuperAdmin', "
            "?, ?) RETURNING id"),
        {QStringLiteral("Administrateur"), normalised, hashPassword(password), nowLocalIso()});
    return password;
}

SeedResult seedDemo(Database &db, const QString &dataDir)
{
    SeedResult result;
    // A single user or studio is enough to leave the database alone. It also makes a second run
    // after a successful one do nothing, and the result then goes back as it was constructed.
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM users")) > 0 ||
        db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM societes")) > 0)
        return result;

    // Not drawn from the seeded generator below, whose numbers anyone could reproduce from the
    // constant.
    const QString password = randomPassword(16);
    // One hash for every demo account keeps seeding quick; the accounts are demo only.
    const QString hash = hashPassword(password);
    // The order of the draws is part of the data: one more or one fewer shifts all that come after
    // it. None of the draws depends on the current date, so the choice of participants stays the
    // same whatever day the seeding runs; only the dates move.
    QRandomGenerator rng(20250305); // the same demo data on every machine
    const QString now = nowLocalIso();

    // All inserts from here on wait for the commit near the end, so an exception on the way leaves
    // before anything is committed.
    Transaction tx(db);

    // Studios
    struct Studio
    {
        qint64 id;
        // `tarifs10` runs parallel to `types`: the same index gives a course type and its
        // 10-course card. `exercices` keeps the order of the catalogue array further down, and
        // `categories` that of its own array. A member or coach of both studios appears in both
        // lists.
        QList<qint64> rooms, types, tarifs10, coaches, members, categories, exercices;
    } studios[2];
    // These arrays are all indexed by studio number, so a town and its postcode stay together only
    // as long as their order matches.
    const char *studioNames[2] = {"Studio Lumière", "Club Horizon"};
    const char *towns[2] = {"Bruxelles", "Liège"};
    const char *zips[2] = {"1000", "4000"};
    const char *buttonColours[2] = {"#3F51B5", "#00897B"};
    const char *backColours[2] = {"#F5F7FF", "#F1FAF8"};
    const char *fontColours[2] = {"#1A1A2E", "#102A26"};
    for (int s = 0; s < 2; ++s) {
        // The studios differ in what coaches may do: the first sets `coach_crud_transaction` and
        // not `allow_coach_billing`, the second the reverse, so both settings can be tried out.
        // The host names come from `ascii` with the space removed: "Studio Lumière" gives
        // studiolumiere.demo. The binds follow the order of the question marks, not of the
        // columns, as several columns have literal values.
        studios[s].id = insert(
            db,
            QStringLiteral("INSERT INTO societes (nom, email, gsm, num_tva, adresse, localite, code_postal, "
                           "pays, site_web, "
                           "raisonsociale, nombremaxclient, nbremaxerciceutilisateur, nbremaxcoach, "
                           "nbremaxsalle, tauxdetva, "
                           "codetva, nombanque, iban, bic, texteinvite, allow_coach_billing, code_journal, "
                           "coach_crud_user, "
                           "coachcanviewtransaction, coach_crud_transaction, coachcanviewsalle, "
                           "coach_crud_salle, backcolor, "
                           "buttoncolor, fontcolor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'Belgique', ?, "
                           "?, 200, 50, 10, 5, "
                           "21, 'TVA21', 'Banque Demo', ?, 'GEBABEBB', ?, ?, 'VEN', 1, 1, ?, 1, 0, ?, ?, ?, "
                           "?) RETURNING id"),
            {QString::fromUtf8(studioNames[s]),
             QStringLiteral("contact@%1.demo").arg(ascii(QString::fromUtf8(studioNames[s])).remove(u' ')),
             QStringLiteral("+32 470 00 00 0%1").arg(s + 1), QStringLiteral("BE0123.456.78%1").arg(s),
             QStringLiteral("Rue de la Forme %1").arg(10 + s), QString::fromUtf8(towns[s]),
             QString::fromUtf8(zips[s]),
             QStringLiteral("https://%1.demo").arg(ascii(QString::fromUtf8(studioNames[s])).remove(u' ')),
             QString::fromUtf8(studioNames[s]) + QStringLiteral(" SRL"),
             QStringLiteral("BE71 0961 2345 676%1").arg(s),
             QStringLiteral("Bienvenue chez %1 !").arg(QString::fromUtf8(studioNames[s])),
             qint64(s == 1 ? 1 : 0), qint64(s == 0 ? 1 : 0), QString::fromLatin1(backColours[s]),
             QString::fromLatin1(buttonColours[s]), QString::fromLatin1(fontColours[s]), now});
    }

    // People
    const qint64 superId =
        addUser(db, hash, QStringLiteral("superadmin@kelumo.demo"), QStringLiteral("Platforme"),
                QStringLiteral("Sophie"), QStringLiteral("SuperAdmin"));
    Q_UNUSED(superId);
    // The administrator, unlike the super administrator above, is linked to the studios, and to
    // both. His id is used again as the creator of the card purchases and the issuer of the
    // invoice.
    const qint64 adminId = addUser(db, hash, QStringLiteral("admin@kelumo.demo"), QStringLiteral("Vermeulen"),
                                   QStringLiteral("Marc"), QStringLiteral("Admin"));
    linkToStudio(db, adminId, studios[0].id);
    linkToStudio(db, adminId, studios[1].id);
    const struct
    {
        Person p;
        const char *back;
        const char *font;
        int studio; // 2: both
    } coaches[] = {{{"Julien", "Moreau"}, "#E53935", "#FFFFFF", 0},
                   {{"Laura", "Vincent"}, "#8E24AA", "#FFFFFF", 0},
                   {{"Karim", "Benali"}, "#FB8C00", "#000000", 1},
                   {{"Anaïs", "Roussel"}, "#43A047", "#FFFFFF", 2}};
    // Coaches are numbered from 1 in array order, which gives coach1 to coach4 and must agree with
    // the account list returned at the end.
    int coachNo = 1;
    for (const auto &c : coaches) {
        const qint64 id =
            addUser(db, hash, QStringLiteral("coach%1@kelumo.demo").arg(coachNo++),
                    QString::fromUtf8(c.p.nom), QString::fromUtf8(c.p.prenom), QStringLiteral("Coach"),
                    QString::fromLatin1(c.back), QString::fromLatin1(c.font));
        // The value 2 matches in both passes, so the fourth coach joins both lists. The first
        // studio ends up with coaches 1, 2 and 4, the second with 3 and 4; the rotations below
        // take the list size into account for that reason.
        for (int s = 0; s < 2; ++s)
            if (c.studio == s || c.studio == 2) {
                linkToStudio(db, id, studios[s].id);
                studios[s].coaches << id;
            }
    }
    int memberNo = 1;
    for (const Person &m : kMembers) {
        // Padded to two digits, so member 1 becomes membre01.
        const QString email = QStringLiteral("membre%1@kelumo.demo").arg(memberNo, 2, 10, QLatin1Char('0'));
        const qint64 id = addUser(db, hash, email, QString::fromUtf8(m.nom), QString::fromUtf8(m.prenom),
                                  QStringLiteral("Client"));
        // Contact details are added afterwards because `addUser` has no parameters for them.
        // Postcode and town use the same index and so always match: odd numbers live in Liège,
        // even ones in Bruxelles, whichever studio they belong to.
        db.run(QStringLiteral(
                   "UPDATE users SET gsm = ?, adresse = ?, code_postal = ?, localite = ? WHERE id = ?"),
               {QStringLiteral("+32 471 %1 %2").arg(10 + memberNo).arg(20 + memberNo),
                QStringLiteral("Avenue des Sports %1").arg(memberNo), QString::fromUtf8(zips[memberNo % 2]),
                QString::fromUtf8(towns[memberNo % 2]), id});
        // Most members belong to one studio; every fifth to both.
        const int home = memberNo <= 18 ? 0 : 1;
        // Members 1 to 18 have the first studio as home, 19 to 30 the second.
        linkToStudio(db, id, studios[home].id);
        studios[home].members << id;
        // Members 5, 10 and 15 also join the second studio, and 20, 25 and 30 the first, which
        // makes 21 and 15 members. Since the lists fill in member order, the second studio's list
        // starts with 5, 10 and 15, before its own home members.
        if (memberNo % 5 == 0) {
            linkToStudio(db, id, studios[1 - home].id);
            studios[1 - home].members << id;
        }
        ++memberNo;
    }

    // Rooms, course types, prices
    const char *roomNames[2][2] = {{"Salle Soleil", "Salle Lune"}, {"Grande salle", "Studio vélo"}};
    // Indexed by studio, then room, then background (0) and font (1).
    const char *roomColours[2][2][2] = {{{"#FFE082", "#3E2723"}, {"#B3E5FC", "#01579B"}},
                                        {{"#C8E6C9", "#1B5E20"}, {"#F8BBD0", "#880E4F"}}};
    const char *typeNames[2][3] = {{"Yoga", "Pilates", "HIIT"}, {"Spinning", "Boxe", "Stretching"}};
    for (int s = 0; s < 2; ++s) {
        // The courses take their room by slot number, so each studio needs at least as many rooms
        // as there are slots in a day. The capacities, 20 and 12, are above the 12 and 10 places
        // those courses offer, or equal at least for neither: the evening course leaves two seats
        // spare.
        for (int r = 0; r < 2; ++r)
            studios[s].rooms << insert(
                db,
                QStringLiteral(
                    "INSERT INTO salles (societe_id, nom, capacite, ouverture_lundi, ouverture_mardi, "
                    "ouverture_mercredi, ouverture_jeudi, ouverture_vendredi, ouverture_samedi, backcolor, "
                    "fontcolor, localite, pays) VALUES (?, ?, ?, '07:00-21:00', '07:00-21:00', "
                    "'07:00-21:00', "
                    "'07:00-21:00', '07:00-20:00', '09:00-13:00', ?, ?, ?, 'Belgique') RETURNING id"),
                {studios[s].id, QString::fromUtf8(roomNames[s][r]), qint64(r == 0 ? 20 : 12),
                 QString::fromLatin1(roomColours[s][r][0]), QString::fromLatin1(roomColours[s][r][1]),
                 QString::fromUtf8(towns[s])});
        for (int t = 0; t < 3; ++t) {
            const qint64 type = insert(
                db, QStringLiteral("INSERT INTO typecours (societe_id, nom) VALUES (?, ?) RETURNING id"),
                {studios[s].id, QString::fromUtf8(typeNames[s][t])});
            studios[s].types << type;
            // The cards cost 80, 85 and 90 by type. The purchases below repeat this formula for
            // the amount paid, so a change here has to be made there too.
            studios[s].tarifs10 << insert(
                db,
                QStringLiteral("INSERT INTO tarifs (societe_id, typecours_id, nom, prix, nombre_cours) "
                               "VALUES (?, ?, ?, ?, 10) RETURNING id"),
                {studios[s].id, type,
                 QStringLiteral("Carte 10 cours %1").arg(QString::fromUtf8(typeNames[s][t])),
                 80.0 + 5.0 * t});
            // The id of the single-course price is dropped, as no later section refers to it.
            insert(db,
                   QStringLiteral("INSERT INTO tarifs (societe_id, typecours_id, nom, prix, nombre_cours) "
                                  "VALUES (?, ?, ?, ?, 1) "
                                  "RETURNING id"),
                   {studios[s].id, type,
                    QStringLiteral("Cours à l'unité %1").arg(QString::fromUtf8(typeNames[s][t])), 9.5});
        }
    }

    // Credit purchases: every member buys a 10-course card of one type of his studio.
    const QDate today = QDate::currentDate();
    // The week of open courses: this one, or the coming one once this week's last
    // working day is over (a demo seeded on a weekend would offer nothing ahead).
    const QDate thisMonday = today.dayOfWeek() >= Qt::Saturday ? today.addDays(8 - today.dayOfWeek())
                                                                : today.addDays(1 - today.dayOfWeek());
    // On a Wednesday the open week starts two days back, on a Saturday two days ahead. In the
    // weekend case "last" week is thus the one just ending. Either way its Friday lies before
    // today, so the courses seeded as validated are all in the past.
    const QDate lastMonday = thisMonday.addDays(-7);
    QList<qint64> firstPurchases;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < studios[s].members.size(); ++i) {
            // The one index picks type, card and price together: the first member buys the first
            // type for 80, the second the next for 85, and the fourth starts over.
            const int t = i % 3;
            // A purchase is a positive quantity, where an attended course is booked as -1 in the
            // same table. It is dated the Friday before last week's Monday, so the credits come
            // before the first debit. Someone in both studios buys a card in each.
            const qint64 id =
                insert(db,
                       QStringLiteral(
                           "INSERT INTO decomptes (societe_id, client_id, typecours_id, quantite, "
                           "date_heure, tarif_id, "
                           "montant, invoiced, created_by) VALUES (?, ?, ?, 10, ?, ?, ?, 0, ?) RETURNING id"),
                       {studios[s].id, studios[s].members[i], studios[s].types[t],
                        lastMonday.addDays(-3).toString(Qt::ISODate) + QStringLiteral("T10:00:00"),
                        studios[s].tarifs10[t], 80.0 + 5.0 * t, adminId});
            // One purchase per studio, in studio order; the invoice relies on the first entry
            // being that of the first studio.
            if (i == 0) firstPurchases << id;
        }

    // Courses of last week (validated) and this week, with registrations.
    const struct
    {
        // The slot number also selects the room and the number of places, so a third slot would
        // need more than a line here.
        const char *start;
        const char *end;
    } slots[] = {{"09:00:00", "10:00:00"}, {"18:30:00", "19:30:00"}};
    for (int s = 0; s < 2; ++s) {
        for (int week = 0; week < 2; ++week) {
            const QDate monday = week == 0 ? lastMonday : thisMonday;
            for (int day = 0; day < 5; ++day) {
                for (int slot = 0; slot < 2; ++slot) {
                    // The type moves on by one each day and each slot: Monday offers type 0 then
                    // 1, Tuesday 1 then 2, Wednesday 2 then 0.
                    const int t = (day + slot) % 3;
                    const QDate date = monday.addDays(day);
                    // Not the same as `validated`: a course earlier in the current week is past,
                    // yet its attendance is still open. It gets no pending request, but no
                    // presence either.
                    const bool past = date < today;
                    const bool validated = week == 0;
                    const qint64 coach = studios[s].coaches[(day + slot) % studios[s].coaches.size()];
                    const qint64 room = studios[s].rooms[slot];
                    // More than the 8 registrations a course can get at most, so no seeded course
                    // is full. Its pending request awaits a decision by staff and has no rank in
                    // the waiting list.
                    const qint64 places = slot == 0 ? 12 : 10;
                    const qint64 cours = insert(
                        db,
                        QStringLiteral(
                            "INSERT INTO cours (societe_id, nom, typecours_id, nbre_cours, coach_id, "
                            "salle_id, "
                            "date_cours, heure_debut, heure_fin, nbre_place, remarques_client, "
                            "attendance_validated, canceled) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 0) "
                            "RETURNING id"),
                        {studios[s].id, QString::fromUtf8(typeNames[s][t]), studios[s].types[t], coach, room,
                         date.toString(Qt::ISODate), QString::fromLatin1(slots[slot].start),
                         QString::fromLatin1(slots[slot].end), places,
                         QStringLiteral("Apportez une bouteille d'eau."), qint64(validated ? 1 : 0)});
                    // Between 4 and 8, as the bound itself is never drawn.
                    const int count = 4 + int(rng.bounded(5));
                    // A copy, since each pick is taken out of it: that keeps a member from being
                    // registered twice for the same course, while the studio's own list stays
                    // whole.
                    QList<qint64> pool = studios[s].members;
                    for (int k = 0; k < count && !pool.isEmpty(); ++k) {
                        const qint64 member = pool.takeAt(int(rng.bounded(pool.size())));
                        // Only the last registration of a course held today or later stays
                        // pending; the others count as approved by the coach.
                        const bool pending = !validated && !past && k == count - 1;
                        // About eight in ten attend. Both draws are made for open courses too,
                        // where the outcome is not stored, so that the sequence of numbers does
                        // not depend on the week.
                        const bool present = rng.bounded(10) < 8;
                        // The second draw happens only for an absentee, because `&&` stops early;
                        // about half of them are charged all the same.
                        const bool charged = !present && rng.bounded(2) == 0;
                        // Presence and charge stay NULL until a course is validated, which is
                        // different from 0, absent or not charged. All requests of a course carry
                        // the same time, the Saturday before its week, so their order rests on the
                        // id.
                        insert(
                            db,
                            QStringLiteral(
                                "INSERT INTO cours_participants (societe_id, cours_id, client_id, present, "
                                "decompte, status, requested_at, validated_by) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                "?) "
                                "RETURNING id"),
                            {studios[s].id, cours, member,
                             validated ? QVariant(qint64(present ? 1 : 0)) : QVariant(),
                             validated ? QVariant(qint64(charged ? 1 : 0)) : QVariant(),
                             pending ? QStringLiteral("pending") : QStringLiteral("approved"),
                             monday.addDays(-2).toString(Qt::ISODate) + QStringLiteral("T12:00:00"),
                             pending ? QVariant() : QVariant(coach)});
                        // One credit goes for each attendance or charged absence, dated at the end
                        // of the course and tied to it by `cours_id`. An absence that is not
                        // charged leaves no entry.
                        if (validated && (present || charged))
                            insert(
                                db,
                                QStringLiteral(
                                    "INSERT INTO decomptes (societe_id, client_id, typecours_id, cours_id, "
                                    "quantite, date_heure, invoiced, created_by) VALUES (?, ?, ?, ?, -1, ?, "
                                    "0, ?) "
                                    "RETURNING id"),
                                {studios[s].id, member, studios[s].types[t], cours,
                                 date.toString(Qt::ISODate) + QLatin1Char('T') +
                                     QString::fromLatin1(slots[slot].end),
                                 coach});
                    }
                }
            }
        }
    }

    // One invoice, made from the first member's purchase of the first studio.
    {
        const qint64 decompteId = firstPurchases.first();
        // Dereferenced without a test because the purchase was inserted above in this same
        // transaction; the same goes for its client.
        const auto d = *db.one(
            QStringLiteral("SELECT client_id, montant, tarif_id FROM decomptes WHERE id = ?"), {decompteId});
        const auto client =
            *db.one(QStringLiteral(
                        "SELECT nom, prenom, adresse, code_postal, localite, pays FROM users WHERE id = ?"),
                    {d.value(QStringLiteral("client_id"))});
        // Priced by the rules of the invoices the server makes: the amount paid includes 21 % VAT.
        const billing::InvoicePricing pricing = *billing::priceInvoice(
            {{1, billing::toCents(d.value(QStringLiteral("montant")).toDouble()), 21}});
        // A single line went in, so the front one is the whole invoice. For the 80.00 card, that
        // is roughly 66.12 before VAT and 13.88 of VAT.
        const billing::PricedLine &line = pricing.lines.front();
        // Name and address are copied in as text, so the invoice keeps them when the user's own
        // row changes. The number 1 is fixed here and has to agree with the counter written below.
        const qint64 head = insert(
            db,
            QStringLiteral(
                "INSERT INTO doc_heads (societe_id, client_id, jnl, number, issuer_user_id, issuer_is_coach, "
                "issuer_name, facturant_id, facturant_type, thirdname, thirdaddr, thirdzip, thircity, "
                "thirdcount, "
                "date, base1, vatamt1, vatpc1, topay, payed) VALUES (?, ?, 'VEN', 1, ?, 0, 'Marc Vermeulen', "
                "?, "
                "'societe', ?, ?, ?, ?, ?, ?, ?, ?, 21, ?, 0) RETURNING id"),
            {studios[0].id, d.value(QStringLiteral("client_id")), adminId, studios[0].id,
             (client.value(QStringLiteral("prenom")).toString() + u' ' +
              client.value(QStringLiteral("nom")).toString()),
             client.value(QStringLiteral("adresse")), client.value(QStringLiteral("code_postal")),
             client.value(QStringLiteral("localite")), client.value(QStringLiteral("pays")), now,
             billing::toEuros(line.baseCents), billing::toEuros(line.vatCents()),
             billing::toEuros(pricing.totalCents)});
        // The article name is literal text, right only because the first member's card is of the
        // first type, Yoga. `decompte_id` ties the line to the purchase it bills.
        insert(db,
               QStringLiteral("INSERT INTO doc_dets (doc_head_id, artid, artname, qty, unitprice, vatpc, "
                              "amount, amtvatinc, "
                              "decompte_id) VALUES (?, ?, 'Carte 10 cours Yoga (10 crédits)', 1, ?, 21, ?, "
                              "?, ?) RETURNING id"),
               {head, QStringLiteral("TARIF-%1").arg(d.value(QStringLiteral("tarif_id")).toLongLong()),
                billing::toEuros(line.unitPriceCents), billing::toEuros(line.baseCents),
                billing::toEuros(line.paidCents), decompteId});
        // The purchase was inserted with 0; without this it would look unbilled although an
        // invoice line points to it.
        db.run(QStringLiteral("UPDATE decomptes SET invoiced = 1 WHERE id = ?"), {decompteId});
        // Records number 1 as used in this journal, in step with the invoice above. Only the first
        // studio gets a counter row, as only it has an invoice.
        db.run(QStringLiteral(
                   "INSERT INTO invoice_counters (societe_id, jnl, last_number) VALUES (?, 'VEN', 1)"),
               {studios[0].id});
    }

    // Exercise catalogue
    const struct
    {
        const char *nom;
        const char *couleur;
    } categories[] = {{"Cardio", "#FFE53935"},
                      {"Renforcement", "#FF1E88E5"},
                      {"Souplesse", "#FF43A047"},
                      {"Gainage", "#FFFB8C00"}};
    // `category` is a position in `categories` above. A `reps` of 0 means an exercise held or done
    // for time, and is stored as NULL. The plans and course programmes pick from this array by
    // position and count on its ten entries.
    const struct
    {
        const char *titre;
        const char *description;
        double duree;
        int reps;
        int series;
        int category;
    } exercices[] = {
        {"Squats", "Pieds largeur d'épaules, descendre en gardant le dos droit.", 3, 15, 3, 1},
        {"Pompes", "Corps gainé, descendre la poitrine près du sol.", 3, 12, 3, 1},
        {"Fentes alternées", "Grand pas en avant, genou arrière vers le sol.", 4, 10, 3, 1},
        {"Planche", "Sur les avant-bras, corps aligné.", 1, 0, 3, 3},
        {"Mountain climbers", "Ramener les genoux vers la poitrine, rythme soutenu.", 1.5, 30, 3, 0},
        {"Burpees", "Squat, planche, pompe, saut.", 2, 10, 3, 0},
        {"Étirement des ischios", "Jambe tendue, buste vers l'avant.", 1, 0, 2, 2},
        {"Chat-vache", "À quatre pattes, alterner dos rond et dos creux.", 1.5, 10, 2, 2},
        {"Gainage latéral", "Sur un avant-bras, hanches hautes.", 1, 0, 3, 3},
        {"Corde à sauter", "Sauts légers sur l'avant du pied.", 0.5, 0, 4, 0},
    };
    for (int s = 0; s < 2; ++s) {
        for (const auto &c : categories)
            studios[s].categories << insert(
                db,
                QStringLiteral("INSERT INTO exercice_categories (societe_id, nom, couleur) VALUES (?, ?, ?) "
                               "RETURNING id"),
                {studios[s].id, QString::fromUtf8(c.nom), QString::fromLatin1(c.couleur)});
        for (const auto &e : exercices) {
            // The level follows from the category: 0 and 3 give 1, 1 gives 2, 2 gives 3. The title
            // is percent-encoded for the search link, so it contains sequences like %20; another
            // `arg` chained after it could take those for placeholders.
            const qint64 id = insert(
                db,
                QStringLiteral(
                    "INSERT INTO exercices (titre, description, duree_minutes, niveau, repetitions, series, "
                    "pause_minutes, video_url, societe_id, user_id) VALUES (?, ?, ?, ?, ?, ?, 0.5, ?, ?, ?) "
                    "RETURNING id"),
                {QString::fromUtf8(e.titre), QString::fromUtf8(e.description), e.duree,
                 qint64(1 + e.category % 3), e.reps > 0 ? QVariant(qint64(e.reps)) : QVariant(),
                 qint64(e.series),
                 QStringLiteral("https://www.youtube.com/results?search_query=%1")
                     .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(e.titre)))),
                 studios[s].id, studios[s].coaches.first()});
            // Appended in catalogue order, so the same index later finds both the text of an
            // exercise and its id in this studio.
            studios[s].exercices << id;
            db.run(QStringLiteral(
                       "INSERT INTO exercice_category_links (exercice_id, category_id) VALUES (?, ?)"),
                   {id, studios[s].categories[e.category]});
        }
    }

    // Plans with lines and assignments
    const char *planNames[2] = {"Remise en forme débutant", "Circuit intensif"};
    for (int s = 0; s < 2; ++s) {
        for (int p = 0; p < 2; ++p) {
            const qint64 coach = studios[s].coaches[p % studios[s].coaches.size()];
            const qint64 plan = insert(
                db,
                QStringLiteral("INSERT INTO plans (nom, niveau, societe_id, coach_id, salle_id, "
                               "max_participants, prive, "
                               "typecours_id, created_by) VALUES (?, ?, ?, ?, ?, 12, 0, ?, ?) RETURNING id"),
                {QString::fromUtf8(planNames[p]), qint64(p + 1), studios[s].id, coach, studios[s].rooms[0],
                 studios[s].types[2], coach});
            // The first plan takes exercises 0 to 4, the second 5 to 9.
            for (int l = 0; l < 5; ++l) {
                const auto &e = exercices[(p * 5 + l) % 10];
                // Title, description and figures are copied into the plan line beside the exercise
                // id, so the line holds its own values.
                insert(db,
                       QStringLiteral("INSERT INTO plan_exercices (societe_id, plan_id, ordre, exercice_id, "
                                      "titre, description, "
                                      "duree_minutes, pause_minutes, repetitions, series) VALUES (?, ?, ?, "
                                      "?, ?, ?, ?, 0.5, ?, ?) "
                                      "RETURNING id"),
                       {studios[s].id, plan, qint64(l), studios[s].exercices[(p * 5 + l) % 10],
                        QString::fromUtf8(e.titre), QString::fromUtf8(e.description), e.duree,
                        e.reps > 0 ? QVariant(qint64(e.reps)) : QVariant(), qint64(e.series)});
            }
            // The first plan goes to members 0 to 2 of the studio, the second to 3 to 5, on
            // Tuesday, Wednesday and Thursday of the open week. The modulo would wrap around in a
            // shorter list.
            for (int a = 0; a < 3; ++a) {
                const qint64 member = studios[s].members[(p * 3 + a) % studios[s].members.size()];
                insert(db,
                       QStringLiteral(
                           "INSERT INTO plan_assignments (plan_id, user_id, assigned_by, date_plan_user, "
                           "heure_debut, "
                           "heure_fin, notes, created_at) VALUES (?, ?, ?, ?, '17:00:00', '18:00:00', ?, ?) "
                           "RETURNING id"),
                       {plan, member, coach, thisMonday.addDays(a + 1).toString(Qt::ISODate),
                        QStringLiteral("À faire à votre rythme."), now});
            }
            // The first members also placed the second plan in their own calendar:
            // an evening session, and for the very first a whole day (no times).
            for (int a = 0; p == 1 && a < 2; ++a) {
                // Here the member is also the one who assigns. The count of plans further down
                // leaves such rows out, so the first member ends up with 1, the plan from the
                // coach, and not 2.
                const qint64 member = studios[s].members[a];
                const QString thursday = thisMonday.addDays(3).toString(Qt::ISODate);
                db.run(QStringLiteral(
                           "INSERT INTO plan_assignments (plan_id, user_id, assigned_by, date_plan_user, "
                           "heure_debut, heure_fin, created_at) VALUES (?, ?, ?, ?, '18:30:00', "
                           "'19:30:00', ?)"),
                       {plan, member, member, thursday, now});
                if (a == 0)
                    db.run(QStringLiteral("INSERT INTO plan_assignments (plan_id, user_id, assigned_by, "
                                          "date_plan_user, created_at) VALUES (?, ?, ?, ?, ?)"),
                           {plan, member, member, thisMonday.addDays(4).toString(Qt::ISODate), now});
            }
        }
    }
    // What the server keeps for each member: the plans staff gave him.
    db.run(QStringLiteral("UPDATE users SET nombre_plan_achete = (SELECT COUNT(DISTINCT a.plan_id) FROM "
                          "plan_assignments a WHERE a.user_id = users.id AND (a.assigned_by IS NULL OR "
                          "a.assigned_by <> a.user_id))"));

    // A programme for each course of this week's mornings
    for (const Row &c :
         db.all(QStringLiteral("SELECT id, societe_id FROM cours WHERE date_cours >= ? AND heure_debut = "
                               "'09:00:00'"),
                {thisMonday.toString(Qt::ISODate)})) {
        // Turns the studio id of the row back into an array index; with two studios, anything that
        // is not the first is the second. The query yields five morning courses for each, as last
        // week's dates fall before its limit.
        const int s = intOf(c, "societe_id") == studios[0].id ? 0 : 1;
        // Positions 0, 3 and 6 of the catalogue: squats, plank and hamstring stretch. The step of
        // 3 must stay within the ten entries.
        for (int l = 0; l < 3; ++l) {
            const auto &e = exercices[l * 3];
            insert(db,
                   QStringLiteral(
                       "INSERT INTO cours_exercices (societe_id, cours_id, ordre, exercice_id, titre, "
                       "description, "
                       "duree_minutes, repetitions, series) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                   {studios[s].id, intOf(c, "id"), qint64(l), studios[s].exercices[l * 3],
                    QString::fromUtf8(e.titre), QString::fromUtf8(e.description), e.duree,
                    e.reps > 0 ? QVariant(qint64(e.reps)) : QVariant(), qint64(e.series)});
        }
    }

    // The platform's subscription plans
    const struct
    {
        const char *nom;
        const char *description;
        // The middle offer has the same four limits, 200, 50, 10 and 5, that both demo studios
        // were given.
        int clients, users, coachs, salles;
        double prix;
    } offers[] = {{"Essentiel", "Pour démarrer : un petit studio.", 50, 10, 2, 1, 29.0},
                  {"Pro", "Pour les clubs en croissance.", 200, 50, 10, 5, 79.0},
                  {"Premium", "Sans compter : plusieurs salles et équipes.", 1000, 500, 50, 20, 199.0}};
    for (const auto &o : offers)
        insert(
            db,
            QStringLiteral("INSERT INTO subscription_plans (nom, description, max_clients, "
                           "max_exercise_users, max_coachs, "
                           "max_salles, actif, prix_mensuel) VALUES (?, ?, ?, ?, ?, ?, 1, ?) RETURNING id"),
            {QString::fromUtf8(o.nom), QString::fromUtf8(o.description), qint64(o.clients), qint64(o.users),
             qint64(o.coachs), qint64(o.salles), o.prix});

    const QString passwordFile = QDir(dataDir).filePath(QStringLiteral("demo-password.txt"));
    // Written before the commit, so an exception here leaves the database without accounts whose
    // password nobody has.
    writePrivateFile(passwordFile, password.toUtf8() + '\n');
    tx.commit();

    // Filled in only after the commit, so `seeded` stands for data that is really stored.
    result.seeded = true;
    result.password = password;
    result.passwordFile = passwordFile;
    // Text for display, with ranges written by hand: 4 coaches and 30 members, to be kept in step
    // with the arrays above.
    result.accounts = {QStringLiteral("superadmin@kelumo.demo"), QStringLiteral("admin@kelumo.demo"),
                       QStringLiteral("coach1@kelumo.demo … coach4@kelumo.demo"),
                       QStringLiteral("membre01@kelumo.demo … membre30@kelumo.demo")};
    return result;
}

} // namespace kelumo::server

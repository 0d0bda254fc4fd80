// People records: what each reader sees of another person, whose plans he may read,
// linking an existing member's account by e-mail, and deleting someone who bought credits.
#include "server_test_support.h"

#include <QScopeGuard>
#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

// The keys of each group are hidden or shown together. They are JSON names, which can differ from
// the columns: banque_nom is read as banqueNom.
const char *const kContactKeys[] = {"email", "gsm", "adresse"};
const char *const kBankKeys[] = {"iban", "bic", "banqueNom"};

// -1 leaves the company flag unset.
QVariant flag(int value)
{
    // Zero must stay a real value, since unset and off are separate cases: flag(-1) is an empty
    // QVariant, flag(0) holds 0.
    return value < 0 ? QVariant() : QVariant(qint64(value));
}

// The order of the values must match the columns declared in whatEachReaderSees_data, as Qt Test
// pairs them by position.
void readerRow(const char *name, const char *reader, const char *target, int flagA, int flagB, int status,
               bool contact, bool bank)
{
    QTest::newRow(name) << QString::fromLatin1(reader) << QString::fromLatin1(target) << flagA << flagB
                        << status << contact << bank;
}

// Fills the columns of linkingByEmailRefusals_data, again by position, so a column added there
// needs its value here at the same place.
void linkRow(const char *name, const char *who, const char *existingRole, const char *wantedRole, bool inA,
             bool namesCompany, int status, const QString &message)
{
    QTest::newRow(name) << QString::fromLatin1(who) << QString::fromLatin1(existingRole)
                        << QString::fromLatin1(wantedRole) << inA << namesCompany << status << message;
}

// A fresh address for each person a test adds.
QString freshEmail(const char *prefix)
{
    // One counter serves all prefixes, so no number comes back within a run: if the first two
    // calls pass "banque" and "achat", they give banque-1 and achat-2.
    static int n = 0;
    return QStringLiteral("%1-%2@test.kelumo").arg(QString::fromLatin1(prefix)).arg(++n);
}

// Needs an array whose items each have an id. The result is a set, so the order of an answer and
// repeated ids do not count.
QSet<qint64> idsOf(const Json &list)
{
    QSet<qint64> ids;
    for (const Json &item : list)
        ids.insert(item["id"].get<qint64>());
    return ids;
}

} // namespace

// One server and database serve all tests here, and initTestCase first gives the people present
// contact and bank details, so that a missing key in an answer means hidden and not empty. Most
// tests send a request as some reader, then check the answer and read the users or user_societes
// rows by SQL. Tests that change, link or delete a person add one for the purpose, which leaves
// the fixture's people as the others expect them. Company settings are shared too, so a test that
// changes them for its own needs puts them back.
class TestServerPeople : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    // Maps the names used in the data rows to fixture ids; the same names are given to
    // srv.token(). A name that is not in the table gives 0.
    qint64 id(const QString &who) const
    {
        const Fixture &f = srv.fx();
        const QHash<QString, qint64> ids{
            {"super", f.superAdmin},  {"adminA", f.adminA}, {"coachA", f.coachA},   {"clientA", f.clientA},
            {"clientA2", f.clientA2}, {"adminB", f.adminB}, {"clientB", f.clientB}, {"clientAB", f.clientAB}};
        return ids.value(who);
    }

    // Takes one value per company, A first. Both are written each time, so a row inherits nothing
    // from the row before it.
    void setCoachFlags(const QVariant &a, const QVariant &b)
    {
        srv.db().run(QStringLiteral("UPDATE societes SET coachcanviewtransaction = ? WHERE id = ?"),
                     {a, srv.fx().societeA});
        srv.db().run(QStringLiteral("UPDATE societes SET coachcanviewtransaction = ? WHERE id = ?"),
                     {b, srv.fx().societeB});
    }

    // Writes a plan straight into the tables, not private and with created_by as its author. The
    // coach may be absent and is then stored as NULL.
    qint64 plan(const char *nom, qint64 societeId, std::optional<qint64> coach, qint64 createdBy,
                std::optional<qint64> assignedTo = {})
    {
        const qint64 planId = srv.db().insert(
            QStringLiteral(
                "INSERT INTO plans (nom, societe_id, coach_id, prive, created_by) VALUES (?, ?, ?, 0, "
                "?) RETURNING id"),
            {QString::fromUtf8(nom), societeId, nullable(coach), createdBy});
        // The assignment is given by the plan's creator. Its own id is dropped: the function
        // returns the plan's id in both cases.
        if (assignedTo)
            srv.db().insert(
                QStringLiteral("INSERT INTO plan_assignments (plan_id, user_id, assigned_by, "
                               "created_at) VALUES (?, ?, ?, '2026-01-05T10:00:00') RETURNING id"),
                {planId, *assignedTo, createdBy});
        return planId;
    }

    // The form an administrator would send to create a member. It names no company; tests that
    // need one add societeId themselves.
    static Json newMember(const QString &email)
    {
        return obj({{"nom", "Durand"},
                    {"prenom", "Alice"},
                    {"email", email.toStdString()},
                    {"gsm", "0470 00 00 00"},
                    {"typeuser", "Client"},
                    {"motDePasse", "secret-123"}});
    }

    // Looks in the link table itself, so a test can tell whether a refused request left a link
    // behind.
    bool linked(qint64 userId, qint64 societeId)
    {
        return srv.db()
            .one(QStringLiteral("SELECT 1 AS x FROM user_societes WHERE user_id = ? AND societe_id = ?"),
                 {userId, societeId})
            .has_value();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a server the reason is reported and the whole class is skipped, before the
        // update below needs the database.
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        // Everybody has contact and bank details worth hiding.
        srv.db().run(
            QStringLiteral("UPDATE users SET gsm = '0470 11 22 33', adresse = 'Rue des Lilas 4', "
                           "iban = 'BE71 0961 2345 6769', bic = 'GKCCBEBB', banque_nom = 'Belfius'"));
    }

    // One row per reader and person read; flags are the companies' "coachcanviewtransaction"
    // (-1 unset). "contact" and "bank" say whether those keys must be in the answer.
    void whatEachReaderSees_data()
    {
        // readerRow() streams its values in this order.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("flagA");
        QTest::addColumn<int>("flagB");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<bool>("bank");

        readerRow("member reads himself", "clientA", "clientA", -1, -1, 200, true, true);
        readerRow("member reads a fellow member", "clientA", "clientA2", -1, -1, 200, false, false);
        readerRow("member reads his coach", "clientA", "coachA", -1, -1, 200, false, false);
        readerRow("member of two companies reads one of the other", "clientAB", "clientB", -1, -1, 200, false,
                  false);
        // In the 404 rows the last two values are not looked at, since the test returns once it
        // has checked the refusal.
        readerRow("member reads another company's member", "clientA", "clientB", -1, -1, 404, false, false);
        readerRow("coach, flag unset", "coachA", "clientA2", -1, -1, 200, true, false);
        // The flag governs the bank details alone: with it unset, off or on, the coach still reads
        // the contact details.
        readerRow("coach, flag off", "coachA", "clientA2", 0, -1, 200, true, false);
        readerRow("coach, flag on", "coachA", "clientA2", 1, -1, 200, true, true);
        // The member belongs to both companies, but the coach works in A only. With A at 0 and B
        // at 1, B's grant must not open the bank details to him.
        readerRow("coach, flag on only where he does not work", "coachA", "clientAB", 0, 1, 200, true, false);
        readerRow("coach reads another company's member", "coachA", "clientB", 1, 1, 404, false, false);
        // Both flags are off, which limits coaches and takes nothing from an administrator.
        readerRow("admin reads his member", "adminA", "clientAB", 0, 0, 200, true, true);
        readerRow("admin reads another company's member", "adminA", "clientB", -1, -1, 404, false, false);
        readerRow("super-administrator reads anybody", "super", "clientB", 0, 0, 200, true, true);
    }

    void whatEachReaderSees()
    {
        QFETCH(QString, reader);
        QFETCH(QString, target);
        QFETCH(int, flagA);
        QFETCH(int, flagB);
        QFETCH(int, status);
        QFETCH(bool, contact);
        QFETCH(bool, bank);
        // Written before the read, as the answer depends on the flags at that moment.
        setCoachFlags(flag(flagA), flag(flagB));
        const Reply r = srv.get(QStringLiteral("/users/%1").arg(id(target)), srv.token(reader));
        QCOMPARE(r.status, status);
        // The refusal says the person was not found, so it does not tell the reader that the
        // record exists.
        if (status != 200) {
            QCOMPARE(r.message(), QStringLiteral("Utilisateur non trouvé"));
            return;
        }
        // Whoever reads, the person can be named.
        QCOMPARE(r.json["id"].get<qint64>(), id(target));
        QVERIFY(r.json["nom"].is_string());
        QVERIFY(r.json["prenom"].is_string());
        QVERIFY(r.json["typeuser"].is_string());
        // The comparison works both ways: a key shown when it should be hidden fails just like one
        // that is missing. The key is passed as the message to name the culprit.
        for (const char *key : kContactKeys)
            QVERIFY2(r.json.contains(key) == contact, key);
        for (const char *key : kBankKeys)
            QVERIFY2(r.json.contains(key) == bank, key);

        // A list shows each person as the single read does.
        const Reply list = srv.get(QStringLiteral("/users"), srv.token(reader));
        QCOMPARE(list.status, 200);
        // The reader's list is searched for the person just read, and the same two groups of keys
        // must be present or absent there.
        for (const Json &u : list.json)
            if (u["id"].get<qint64>() == id(target)) {
                for (const char *key : kContactKeys)
                    QVERIFY2(u.contains(key) == contact, key);
                for (const char *key : kBankKeys)
                    QVERIFY2(u.contains(key) == bank, key);
            }
    }

    // A coach saving a member's form sends back what he read: the bank details he could
    // not read stay as they were, and he changes them only with the company's grant.
    void coachSavesMemberWithoutTouchingHiddenBankDetails()
    {
        const Fixture &f = srv.fx();
        // A person made for this test, so that the bank details changed below are not those of a
        // fixture member.
        const qint64 member = srv.addUser(freshEmail("banque"), QStringLiteral("Client"), {f.societeA});
        // This member was added after initTestCase filled in the others, so he gets his account
        // number here.
        srv.db().run(QStringLiteral("UPDATE users SET iban = 'BE68 5390 0754 7034' WHERE id = ?"), {member});
        // The coach needs the right to edit people for his PUT to be accepted, while viewing stays
        // unset so that the bank details are hidden from him.
        srv.db().run(QStringLiteral("UPDATE societes SET coach_crud_user = 1, coachcanviewtransaction = NULL "
                                    "WHERE id = ?"),
                     {f.societeA});
        // The company's flags go back to unset however the test ends.
        const auto restore = qScopeGuard([&] {
            srv.db().run(
                QStringLiteral("UPDATE societes SET coach_crud_user = NULL, coachcanviewtransaction = "
                               "NULL WHERE id = ?"),
                {f.societeA});
        });
        const QString coach = srv.token(QStringLiteral("coachA"));
        // Reads the column itself, because the coach's answers leave it out and could not show
        // whether it changed. The row must exist, as the result is dereferenced unchecked.
        const auto storedIban = [&] {
            return textOf(*srv.db().one(QStringLiteral("SELECT iban FROM users WHERE id = ?"), {member}),
                          "iban");
        };

        // The answer just read becomes the body of the PUT, as a form would send it back.
        Json form = srv.get(QStringLiteral("/users/%1").arg(member), coach).json;
        QVERIFY(!form.contains("iban"));
        form["nom"] = "Renommé";
        Reply r = srv.put(QStringLiteral("/users/%1").arg(member), coach, form);
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["nom"]), QStringLiteral("Renommé"));
        QVERIFY(!r.json.contains("iban"));
        QCOMPARE(storedIban(), QStringLiteral("BE68 5390 0754 7034"));
        // Now the form names an account number although the coach was not shown one.
        form["iban"] = "BE00 0000 0000 0000";
        // The save is accepted and the hidden field ignored: 200, with the old number still
        // stored.
        QCOMPARE(srv.put(QStringLiteral("/users/%1").arg(member), coach, form).status, 200);
        QCOMPARE(storedIban(), QStringLiteral("BE68 5390 0754 7034"));

        // Only the company's grant changes here. The same form, sent again, now replaces the
        // number and shows it in the answer.
        srv.db().run(QStringLiteral("UPDATE societes SET coachcanviewtransaction = 1 WHERE id = ?"),
                     {f.societeA});
        r = srv.put(QStringLiteral("/users/%1").arg(member), coach, form);
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["iban"]), QStringLiteral("BE00 0000 0000 0000"));
        QCOMPARE(storedIban(), QStringLiteral("BE00 0000 0000 0000"));
    }

    void refusedListLearnsNothingFromItsFilters()
    {
        // Another company's list is refused before its filters are read.
        const Reply r = srv.get(QStringLiteral("/users?societeId=%1&typeuser=Pirate").arg(srv.fx().societeB),
                                srv.token(QStringLiteral("adminA")));
        // The answer must concern the company and not the odd role in the query, which would show
        // that the filter had been looked at.
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(), QStringLiteral("Accès refusé"));
    }

    void plansAreReadWithinSharedCompanies()
    {
        const Fixture &f = srv.fx();
        // The shared member gets a plan assigned in each company and one he made himself in B. The
        // two public plans are not assigned to him, so they can reach a reader only through the
        // company part of the answer.
        const qint64 fromA = plan("Gainage A", f.societeA, f.coachA, f.coachA, f.clientAB);
        const qint64 fromB = plan("Boxe B", f.societeB, f.adminB, f.adminB, f.clientAB);
        const qint64 ownInB = plan("Perso B", f.societeB, std::nullopt, f.clientAB);
        const qint64 publicA = plan("Public A", f.societeA, f.coachA, f.coachA);
        const qint64 publicB = plan("Public B", f.societeB, f.adminB, f.adminB);

        // Gathers the plan ids from the four parts of the answer, so a plan of the wrong company
        // is noticed wherever it turns up.
        const auto allIds = [](const Json &answer) {
            QSet<qint64> ids =
                idsOf(answer["createdPlans"]) + idsOf(answer["assigned"]) + idsOf(answer["companyPlans"]);
            // An assignment names its plan in planId, so idsOf() cannot be used for this part.
            for (const Json &a : answer["assignments"])
                ids.insert(a["planId"].get<qint64>());
            return ids;
        };

        // The member himself reads all of his plans, whatever their company.
        Reply r =
            srv.get(QStringLiteral("/users/%1/plans").arg(f.clientAB), srv.token(QStringLiteral("clientAB")));
        QCOMPARE(r.status, 200);
        // contains() with a set asks that both plans are there and allows others beside them.
        QVERIFY(idsOf(r.json["assigned"]).contains(QSet<qint64>{fromA, fromB}));
        QVERIFY(idsOf(r.json["createdPlans"]).contains(ownInB));
        QCOMPARE(r.json["assignments"].size(), size_t(2));

        // Staff of one of his companies read only that company's part.
        for (const char *who : {"adminA", "coachA"}) {
            r = srv.get(QStringLiteral("/users/%1/plans").arg(f.clientAB),
                        srv.token(QString::fromLatin1(who)));
            QCOMPARE(r.status, 200);
            // Staff of A must see A's assigned and public plans and none of the three plans of B,
            // one of which the member created himself.
            const QSet<qint64> seen = allIds(r.json);
            QVERIFY2(seen.contains(fromA) && seen.contains(publicA), who);
            QVERIFY2(!seen.contains(fromB) && !seen.contains(ownInB) && !seen.contains(publicB), who);
            // The member has two assignments; the one in B is left out of the count as well as of
            // the lists.
            QCOMPARE(r.json["assignments"].size(), size_t(1));
        }
        // The mirror case: B's administrator reads what the member made in B and not the plan
        // given to him in A.
        r = srv.get(QStringLiteral("/users/%1/plans").arg(f.clientAB), srv.token(QStringLiteral("adminB")));
        QVERIFY(!allIds(r.json).contains(fromA));
        QVERIFY(allIds(r.json).contains(ownInB));

        // Anybody else is refused as for any record he may not read.
        const std::pair<const char *, qint64> refused[] = {
            {"adminB", f.clientA}, {"coachA", f.clientB}, {"clientA", f.clientA2}, {"clientA", f.clientAB}};
        // The last pair shares company A, yet is refused: a member may read a fellow member's
        // record, as whatEachReaderSees shows, but not his plans.
        for (const auto &[who, target] : refused) {
            r = srv.get(QStringLiteral("/users/%1/plans").arg(target), srv.token(QString::fromLatin1(who)));
            QCOMPARE(r.status, 404);
            QCOMPARE(r.message(), QStringLiteral("Utilisateur non trouvé"));
        }
    }

    // An administrator adding a member whose e-mail already opens a member's account of
    // another company: the creation is refused and changes nothing; once found by its
    // address, the account is linked by the link request; nothing else of it moves or shows.
    void existingMemberIsLinkedOnceFoundByAddress()
    {
        const Fixture &f = srv.fx();
        const qint64 elsewhere =
            srv.addUser(QStringLiteral("deja.membre@test.kelumo"), QStringLiteral("Client"), {f.societeB});
        // These values differ from those of newMember(), so a creation that overwrote the account
        // would show: the phone would no longer be 0499.
        srv.db().run(QStringLiteral("UPDATE users SET iban = 'BE00 1111', gsm = '0499' WHERE id = ?"),
                     {elsewhere});
        const QString admin = srv.token(QStringLiteral("adminA"));
        const QString link = QStringLiteral("/users/%1/societes/%2").arg(elsewhere).arg(f.societeA);

        // The member form creates first: the address is taken, whatever company is named.
        for (const bool namesCompany : {false, true}) {
            // Written in mixed case on purpose: the address must count as taken whatever its case.
            Json body = newMember(QStringLiteral("Deja.Membre@Test.Kelumo"));
            if (namesCompany) body["societeId"] = f.societeA;
            const Reply r = srv.post(QStringLiteral("/users"), admin, body);
            QCOMPARE(r.status, 409);
            QCOMPARE(r.message(), QStringLiteral("Un utilisateur avec cet e-mail existe déjà"));
            QVERIFY(!linked(elsewhere, f.societeA));
        }
        // An id alone does not open another company's member to a link.
        QCOMPARE(srv.post(link, admin).status, 404);
        QVERIFY(!linked(elsewhere, f.societeA));

        // %40 is the encoded @. This search does more than read: it is what lets this
        // administrator link the account afterwards.
        const Reply found = srv.get(QStringLiteral("/users?email=DEJA.MEMBRE%40test.kelumo"), admin);
        QCOMPARE(found.json.size(), size_t(1));
        QCOMPARE(found.json[0]["id"].get<qint64>(), elsewhere);
        // Found by someone else, the account stays closed to this administrator.
        const QString adminB = srv.token(QStringLiteral("adminB"));
        // B's administrator has not looked up A's member, so the search made by A's administrator
        // must not help him.
        QCOMPARE(
            srv.post(QStringLiteral("/users/%1/societes/%2").arg(f.clientA).arg(f.societeB), adminB).status,
            404);
        // The same link that gave 404 before the search is now accepted.
        QCOMPARE(srv.post(link, admin).status, 204);
        QVERIFY(linked(elsewhere, f.societeA));
        // Linking adds a company and must not take the member out of the one he was in.
        QVERIFY(linked(elsewhere, f.societeB));
        const auto row =
            srv.db().one(QStringLiteral("SELECT nom, gsm, iban FROM users WHERE id = ?"), {elsewhere});
        // The name from the refused form would be Durand; the stored one must be untouched.
        QCOMPARE(textOf(*row, "nom"), QStringLiteral("deja.membre"));
        QCOMPARE(textOf(*row, "gsm"), QStringLiteral("0499"));
        QVERIFY(
            !srv.login(QStringLiteral("deja.membre@test.kelumo")).isEmpty()); // his password still opens it
        // The password typed in the refused form must not have become the account's password.
        QVERIFY(srv.login(QStringLiteral("deja.membre@test.kelumo"), QStringLiteral("secret-123")).isEmpty());

        // Linking again is harmless, and the member is now in the list.
        QCOMPARE(srv.post(link, admin).status, 204);
        const Reply list = srv.get(QStringLiteral("/users?societeId=%1").arg(f.societeA), admin);
        QVERIFY(idsOf(list.json).contains(elsewhere));
        // His other companies stay his own business.
        const Reply companies = srv.get(QStringLiteral("/users/%1/societes").arg(elsewhere), admin);
        // The member now belongs to two companies, but A's administrator is shown A alone.
        QCOMPARE(idsOf(companies.json), QSet<qint64>{f.societeA});
        // An administrator of A alone may not change what belongs to the whole account.
        Json change = newMember(QStringLiteral("pirate@test.kelumo"));
        // The name is put back to the stored one, so the request leaves it alone; the e-mail
        // address still differs.
        change["nom"] = "deja.membre";
        QCOMPARE(srv.put(QStringLiteral("/users/%1").arg(elsewhere), admin, change).status, 403);
    }

    // What finding an address opens lasts an hour.
    void anOldLookupOpensNoLink()
    {
        const Fixture &f = srv.fx();
        const QString email = freshEmail("trouve-jadis");
        const qint64 member = srv.addUser(email, QStringLiteral("Client"), {f.societeB});
        const QString admin = srv.token(QStringLiteral("adminA"));
        // The address is percent-encoded so that its @ travels safely in the query.
        const Reply found = srv.get(
            QStringLiteral("/users?email=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(email))),
            admin);
        // Shows that the search did find the member, so the refusal below comes from its age.
        QCOMPARE(found.json.size(), size_t(1));
        // The test moves the time of the search back instead of waiting. An hour is 3600 seconds,
        // so 3601 lands just past the limit.
        srv.db().run(QStringLiteral("UPDATE member_lookups SET found_at = found_at - 3601 WHERE user_id = ?"),
                     {member});
        QCOMPARE(srv.post(QStringLiteral("/users/%1/societes/%2").arg(member).arg(f.societeA), admin).status,
                 404);
        QVERIFY(!linked(member, f.societeA));
    }

    // A staff account elsewhere is never found by its address, so never opened to a link.
    void staffElsewhereIsNotLinkedByAddress()
    {
        const Fixture &f = srv.fx();
        const QString email = freshEmail("coach-ailleurs");
        const qint64 coach = srv.addUser(email, QStringLiteral("Coach"), {f.societeB});
        const QString admin = srv.token(QStringLiteral("adminA"));
        const Reply found = srv.get(
            QStringLiteral("/users?email=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(email))),
            admin);
        // An exact address gives an empty list, the same answer as for an address nobody has.
        QVERIFY(found.json.empty());
        // The test knows the id anyway and tries it: without a successful search the link has to
        // be refused.
        const Reply r = srv.post(QStringLiteral("/users/%1/societes/%2").arg(coach).arg(f.societeA), admin);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Utilisateur ou société non trouvée"));
        QVERIFY(!linked(coach, f.societeA));
    }

    // The members list links a member by the exact address typed: staff who add people
    // learn of a member's account elsewhere by its names, nobody learns of anything else.
    void lookupByEmail_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("found");
        // Tells whether the reader gets the full record or the short form that leaves out phone
        // and bank details. It matters only in rows where found is true.
        QTest::addColumn<bool>("whole");
        QTest::newRow("admin, member of another company") << "adminA"
                                                          << "clientB" << true << false;
        QTest::newRow("admin, own member") << "adminA"
                                           << "clientA" << true << true;
        // The address is exact here too; the person is held back for being staff of another
        // company.
        QTest::newRow("admin, administrator elsewhere") << "adminA"
                                                        << "adminB" << false << false;
        QTest::newRow("coach without the users right") << "coachA"
                                                       << "clientB" << false << false;
        QTest::newRow("member") << "clientA"
                                << "clientB" << false << false;
        QTest::newRow("super-administrator") << "super"
                                             << "clientB" << true << true;
    }

    void lookupByEmail()
    {
        QFETCH(QString, reader);
        QFETCH(QString, target);
        QFETCH(bool, found);
        QFETCH(bool, whole);
        // The address is taken from the stored row, so the test does not depend on how the fixture
        // spells it.
        const auto row = srv.db().one(QStringLiteral("SELECT email FROM users WHERE id = ?"), {id(target)});
        // Typed carelessly on purpose: a@b becomes "  A@B ", and the search must cope with both
        // the spaces and the capitals.
        const QString typed = QStringLiteral("  %1 ").arg(textOf(*row, "email").toUpper());
        const Reply r = srv.get(
            QStringLiteral("/users?email=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(typed))),
            srv.token(reader));
        QCOMPARE(r.status, 200);
        // A reader who may learn nothing gets 200 with an empty list and not an error, so the
        // status gives nothing away.
        QCOMPARE(int(r.json.size()), found ? 1 : 0);
        if (!found) return;
        QCOMPARE(r.json[0]["id"].get<qint64>(), id(target));
        // The answer must hold the stored spelling, not what was typed.
        QCOMPARE(JSTR(r.json[0]["email"]), textOf(*row, "email"));
        // initTestCase gave each fixture person a phone number, so a missing key means it was
        // withheld.
        QCOMPARE(r.json[0].contains("gsm"), whole);
        if (!whole) QVERIFY(!r.json[0].contains("iban"));
    }

    void linkingByEmailRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("existingRole");
        QTest::addColumn<QString>("wantedRole");
        // Places the existing account: in company A when true, in B otherwise. namesCompany says
        // whether the new form carries A's id.
        QTest::addColumn<bool>("inA");
        QTest::addColumn<bool>("namesCompany");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        const QString taken = QStringLiteral("Un utilisateur avec cet e-mail existe déjà");
        // A creation never links an account it did not create, and the answer is the same
        // whatever the account and wherever it belongs.
        linkRow("other company's coach", "adminA", "Coach", "Client", false, true, 409, taken);
        linkRow("other company's admin", "adminA", "Admin", "Client", false, true, 409, taken);
        linkRow("own company's coach", "adminA", "Coach", "Client", true, true, 409, taken);
        linkRow("a member created as a coach", "adminA", "Client", "Coach", false, true, 409, taken);
        linkRow("already a member here", "adminA", "Client", "Client", true, true, 409, taken);
        linkRow("member of another company", "adminA", "Client", "Client", false, true, 409, taken);
        linkRow("member of another company, none named", "adminA", "Client", "Client", false, false, 409,
                taken);
        // Who may not add people is refused before the e-mail is looked at.
        linkRow("coach without the right", "coachA", "Client", "Client", false, true, 403,
                QStringLiteral("Accès refusé"));
        linkRow("other company's admin naming A", "adminB", "Client", "Client", false, true, 403,
                QStringLiteral("Accès refusé"));
        // This name is not in the fixture; the test makes such an administrator when it meets the
        // row.
        linkRow("two companies, none named", "twoCompanies", "Client", "Client", false, false, 409, taken);
    }

    void linkingByEmailRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, existingRole);
        QFETCH(QString, wantedRole);
        QFETCH(bool, inA);
        QFETCH(bool, namesCompany);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Fixture &f = srv.fx();
        const QString email = freshEmail("refus");
        // The account that holds the address before the form is sent; the rest of the test checks
        // that it comes out unchanged.
        const qint64 existing = srv.addUser(email, existingRole, {inA ? f.societeA : f.societeB});
        QString token;
        // The address is fixed, so an attempt to log in first shows whether the account exists
        // already and keeps it from being added twice.
        if (who == u"twoCompanies") {
            const QString admin = QStringLiteral("deux-societes@test.kelumo");
            if (srv.login(admin).isEmpty())
                srv.addUser(admin, QStringLiteral("Admin"), {f.societeA, f.societeB});
            token = srv.login(admin);
        } else {
            token = srv.token(who);
        }
        Json body = newMember(email);
        body["typeuser"] = wantedRole.toStdString();
        // The company named is A whoever asks, which is why B's administrator is refused in his
        // row.
        if (namesCompany) body["societeId"] = f.societeA;
        const Reply r = srv.post(QStringLiteral("/users"), token, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        // Membership of A must be what it was before the request: present if the account started
        // there, absent otherwise.
        QCOMPARE(linked(existing, f.societeA), inA);
        // Exactly one user holds the address, so the refused form created no second account,
        // whether it was refused with 403 or 409.
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM users WHERE email = ?"), {email}),
                 1);
    }

    void linkingRespectsTheMemberLimit()
    {
        const Fixture &f = srv.fx();
        const qint64 existing =
            srv.addUser(QStringLiteral("limite@test.kelumo"), QStringLiteral("Client"), {f.societeB});
        const QString admin = srv.token(QStringLiteral("adminA"));
        // The search comes first so that the link is open to this administrator. The refusal
        // further down can then be put down to the limit.
        QCOMPARE(srv.get(QStringLiteral("/users?email=limite%40test.kelumo"), admin).json.size(), size_t(1));
        // Company A already has more than one client in the fixture, so a limit of 1 leaves no
        // room for another.
        srv.db().run(QStringLiteral("UPDATE societes SET nombremaxclient = 1 WHERE id = ?"), {f.societeA});
        const Reply r =
            srv.post(QStringLiteral("/users/%1/societes/%2").arg(existing).arg(f.societeA), admin);
        // Put back before the checks: a failing QCOMPARE returns from the test at once and would
        // leave the limit in place for the tests after it.
        srv.db().run(QStringLiteral("UPDATE societes SET nombremaxclient = NULL WHERE id = ?"), {f.societeA});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Nombre maximum de clients atteint pour cette société"));
        QVERIFY(!linked(existing, f.societeA));
    }

    // Who bought or was charged credits keeps his account: the movements would go with it.
    void deletionKeepsCreditMovements_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("movement");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("member with a purchase")
            << QStringLiteral("adminA") << true << 409
            << QStringLiteral("Suppression impossible : cet utilisateur a des mouvements de crédits");
        // A successful deletion has no message to compare, hence the empty string.
        QTest::newRow("member without movement") << QStringLiteral("adminA") << false << 204 << QString();
        QTest::newRow("other company's admin")
            << QStringLiteral("adminB") << true << 404 << QStringLiteral("Utilisateur non trouvé");
        // The coach is told he lacks the right because the member is of his own company; B's
        // administrator is told there is no such person.
        QTest::newRow("coach without the right")
            << QStringLiteral("coachA") << true << 403 << QStringLiteral("Accès refusé");
    }

    void deletionKeepsCreditMovements()
    {
        QFETCH(QString, who);
        QFETCH(bool, movement);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Fixture &f = srv.fx();
        const QString email = freshEmail("achat");
        // Each row gets a person of its own, since one of them is really deleted.
        const qint64 member = srv.addUser(email, QStringLiteral("Client"), {f.societeA});
        // The purchase is written straight into the table, so the row does not depend on the
        // selling route or on who may use it.
        if (movement)
            srv.db().insert(
                QStringLiteral("INSERT INTO decomptes (societe_id, client_id, typecours_id, quantite, "
                               "date_heure, tarif_id, montant) VALUES (?, ?, ?, 10, "
                               "'2026-01-05T10:00:00', ?, 80) RETURNING id"),
                {f.societeA, member, f.typeA, f.tarifA});
        const Reply r = srv.del(QStringLiteral("/users/%1").arg(member), srv.token(who));
        QCOMPARE(r.status, status);
        if (!message.isEmpty()) QCOMPARE(r.message(), message);
        const qint64 left =
            srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {member});
        // The user must be gone after 204 and still there after a refusal, whatever its reason.
        QCOMPARE(left, status == 204 ? 0 : 1);
        // The movement has to survive as well, including in the rows refused for lack of rights.
        if (movement)
            QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM decomptes WHERE client_id = ?"),
                                        {member}),
                     1);
    }
};

// Makes a main() with a QCoreApplication and no GUI. The moc file comes last because the class it
// describes is declared in this source file.
QTEST_GUILESS_MAIN(TestServerPeople)
#include "tst_server_people.moc"

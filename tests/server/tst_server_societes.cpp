// Companies: the record, the user's own list, limits kept from administrators, logos.
#include "server_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <map>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

// Builds a real PNG in memory, so the logo tests need no picture file on disk. The bytes returned
// are the encoded file, in the given pixel size and one flat colour.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage made from a size alone holds uninitialised pixels; filling it gives the same
    // picture on each run.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named: a QBuffer has no file name whose suffix could tell it.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// One server and its database, started in initTestCase, serve the whole class. Qt Test runs the
// slots in the order they are declared, and rows left by one slot are still there for the next. A
// slot that changes the fixture's companies or memberships can therefore alter what a later one
// finds.
class TestServerSocietes : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

private Q_SLOTS:
    // start() gives back a reason when the tests can't run and an empty text when the server is
    // ready. A skip raised in initTestCase makes Qt Test skip the remaining slots too.
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    // Each company of the list counts its own members ("Client"), one shared
    // by A and B counting in both; staff are not members.
    void listCountsEachCompanysMembers()
    {
        const Reply r = srv.get(QStringLiteral("/societes"), srv.token(QStringLiteral("super")));
        QCOMPARE(r.status, 200);
        // Keyed by id, so the checks don't depend on the order of the list. A company absent from
        // the reply reads as 0 and fails the comparison.
        std::map<qint64, int> counts;
        for (const auto &s : r.json)
            counts[s["id"].get<qint64>()] = s["nbreclientactuel"].get<int>();
        QCOMPARE(counts[srv.fx().societeA], 3);
        QCOMPARE(counts[srv.fx().societeB], 2);
        // The single record, read by an administrator of B, has to show the same count as the
        // super-administrator's list.
        const Reply one = srv.get(QStringLiteral("/societes/%1").arg(srv.fx().societeB),
                                  srv.token(QStringLiteral("adminB")));
        QCOMPARE(one.status, 200);
        QCOMPARE(one.json["nbreclientactuel"].get<int>(), 2);
    }

    // Follows one company from creation to deletion, so it leaves no company behind. The id from
    // the first reply drives the later requests.
    void createReadUpdateDelete()
    {
        const QString super = srv.token(QStringLiteral("super"));
        // The spaces round the name are there to be trimmed: the reply must hold "Studio Été"
        // alone.
        Reply r = srv.post(QStringLiteral("/societes"), super,
                           obj({{"nom", "  Studio Été  "},
                                {"buttoncolor", "#FF8800"},
                                {"tauxdetva", 21},
                                {"coachCRUDsalle", true},
                                {"nombremaxclient", 50}}));
        QCOMPARE(r.status, 201);
        const qint64 id = r.json["id"].get<qint64>();
        QCOMPARE(JSTR(r.json["nom"]), QStringLiteral("Studio Été"));
        QCOMPARE(r.json["tauxdetva"].get<double>(), 21.0);
        QCOMPARE(r.json["coachCRUDsalle"].get<bool>(), true);
        QCOMPARE(r.json["nbreclientactuel"].get<int>(), 0);
        QVERIFY(!r.json.contains("email")); // absent values are left out

        // Leaves out three values stored above, buttoncolor, tauxdetva and coachCRUDsalle, to show
        // that they don't share the same fate.
        r = srv.put(QStringLiteral("/societes/%1").arg(id), super,
                    obj({{"nom", "Studio Hiver"}, {"email", "hiver@x.be"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["email"]), QStringLiteral("hiver@x.be"));
        // A full record replaces the stored one: what the form left out is cleared.
        QVERIFY(!r.json.contains("buttoncolor"));
        // But for what the company form never shows: kept when left out, cleared by a null.
        QCOMPARE(r.json.value("tauxdetva", 0.0), 21.0);
        // The fallback given to value() is the opposite of the expected result, so a key missing
        // from the reply fails here instead of passing by default.
        QCOMPARE(r.json.value("coachCRUDsalle", false), true);
        // A null removes the VAT rate from the record, while false is a value of its own: the flag
        // must still be in the reply, hence the fallback of true below.
        r = srv.put(QStringLiteral("/societes/%1").arg(id), super,
                    obj({{"nom", "Studio Hiver"}, {"tauxdetva", nullptr}, {"coachCRUDsalle", false}}));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json.contains("tauxdetva"));
        QCOMPARE(r.json.value("coachCRUDsalle", true), false);

        QCOMPARE(srv.get(QStringLiteral("/societes/%1").arg(id), super).status, 200);
        QCOMPARE(srv.del(QStringLiteral("/societes/%1").arg(id), super).status, 204);
        r = srv.get(QStringLiteral("/societes/%1").arg(id), super);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), QStringLiteral("Société non trouvée"));
    }

    // The column names and types must match the QFETCH lines of badRecords(), which runs once per
    // row.
    void badRecords_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QByteArray("{\"email\":\"a@b\"}")
                                 << QStringLiteral("Champ « nom » obligatoire");
        QTest::newRow("blank name") << QByteArray("{\"nom\":\"   \"}")
                                    << QStringLiteral("Champ « nom » obligatoire");
        // 3.5 is a valid JSON number, so only the check for a whole number can refuse it.
        QTest::newRow("decimal limit") << QByteArray("{\"nom\":\"X\",\"nbremaxcoach\":3.5}")
                                       << QStringLiteral("Champ « nbremaxcoach » : nombre entier attendu");
        // Types are not converted: the text "21" is no number, just as 1 is no boolean in the next
        // row.
        QTest::newRow("text vat") << QByteArray("{\"nom\":\"X\",\"tauxdetva\":\"21\"}")
                                  << QStringLiteral("Champ « tauxdetva » : nombre attendu");
        QTest::newRow("flag as 1") << QByteArray("{\"nom\":\"X\",\"coachCRUDuser\":1}")
                                   << QStringLiteral(
                                          "Champ « coachCRUDuser » : booléen (true ou false) attendu");
        QTest::newRow("bad colour") << QByteArray("{\"nom\":\"X\",\"backcolor\":\"#12;DROP--\"}")
                                    << QStringLiteral(
                                           "Champ « backcolor » : couleur attendue au format #RRGGBB");
    }

    // Posts the row's body as raw text and expects both the exact message and an unchanged table.
    // The rows are counted straight in the database, so a record stored despite the 400 would
    // show.
    void badRecords()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const qint64 before = srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM societes"));
        const Reply r =
            srv.raw("POST", QStringLiteral("/societes"), srv.token(QStringLiteral("super")), body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), message);
        QCOMPARE(srv.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM societes")), before);
    }

    void mineListsOwnCompanies()
    {
        // Links the coach to a second company, so his list must have two entries, not one.
        srv.db().run(QStringLiteral("INSERT INTO user_societes (user_id, societe_id) VALUES (?, ?)"),
                     {srv.fx().coachA, srv.fx().societeB});
        const Reply coach = srv.get(QStringLiteral("/societes/mine"), srv.token(QStringLiteral("coachA")));
        QCOMPARE(coach.status, 200);
        QCOMPARE(coach.json.size(), size_t(2));
        const Reply client = srv.get(QStringLiteral("/societes/mine"), srv.token(QStringLiteral("clientB")));
        QCOMPARE(client.json.size(), size_t(1));
        QCOMPARE(client.json[0]["id"].get<qint64>(), srv.fx().societeB);
        // A user without a company gets 200 and an empty list, not an error.
        const qint64 lonely = srv.addUser(QStringLiteral("seul@test.kelumo"), QStringLiteral("Client"), {});
        Q_UNUSED(lonely);
        const Reply none =
            srv.get(QStringLiteral("/societes/mine"), srv.login(QStringLiteral("seul@test.kelumo")));
        QCOMPARE(none.status, 200);
        QVERIFY(none.json.empty());
        // Takes the extra link away again, so that later slots find coachA without company B.
        srv.db().run(QStringLiteral("DELETE FROM user_societes WHERE user_id = ? AND societe_id = ?"),
                     {srv.fx().coachA, srv.fx().societeB});
    }

    void adminKeepsLimitsButEditsTheRest()
    {
        // Sets the limit in the database, as an administrator's own request could not change it.
        srv.db().run(QStringLiteral("UPDATE societes SET nombremaxclient = 100 WHERE id = ?"),
                     {srv.fx().societeA});
        const QString admin = srv.token(QStringLiteral("adminA"));
        // Sending the limit back with its stored value, 100, is no change, so the record is
        // accepted along with its new IBAN, VAT rate and journal code.
        Reply r = srv.put(QStringLiteral("/societes/%1").arg(srv.fx().societeA), admin,
                          obj({{"nom", "Société A"},
                               {"nombremaxclient", 100},
                               {"iban", "BE68 5390 0754 7034"},
                               {"tauxdetva", 21},
                               {"codeJournal", "VEN"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(JSTR(r.json["iban"]), QStringLiteral("BE68 5390 0754 7034"));
        // Leaving the limit out counts as changing it: a full record would clear the stored 100.
        // The administrator is therefore refused, even though he sent nothing but a name.
        r = srv.put(QStringLiteral("/societes/%1").arg(srv.fx().societeA), admin,
                    obj({{"nom", "Société A"}}));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.message(),
                 QStringLiteral("Seul le super-administrateur peut modifier les limites de l'abonnement"));
    }

    // Takes a logo through upload, replacement and removal. The first 404 relies on company A
    // having no logo yet, and the final delete brings that state back.
    void logoIsScaledAndStored()
    {
        const QString admin = srv.token(QStringLiteral("adminA"));
        const QString path = QStringLiteral("/societes/%1/logo").arg(srv.fx().societeA);
        QCOMPARE(srv.get(path, admin).status, 404);
        Reply r = srv.upload(path, admin, "logo", png(1200, 800));
        QCOMPARE(r.status, 204);
        r = srv.get(path, srv.token(QStringLiteral("clientA")));
        QCOMPARE(r.status, 200);
        const QImage stored = QImage::fromData(r.body);
        // 1200 x 800 comes back as 600 x 400: both sides are halved, so the 3:2 shape is kept.
        QCOMPARE(stored.size(), QSize(600, 400));
        // A small picture keeps its size.
        QCOMPARE(srv.upload(path, admin, "logo", png(120, 80)).status, 204);
        QCOMPARE(QImage::fromData(srv.get(path, admin).body).size(), QSize(120, 80));
        // A member of another company gets 404, the same answer as for a logo that doesn't exist.
        QCOMPARE(srv.get(path, srv.token(QStringLiteral("clientB"))).status, 404);
        QCOMPARE(srv.del(path, admin).status, 204);
        QCOMPARE(srv.get(path, admin).status, 404);
    }

    void badLogos_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Starts with a GIF signature, but what follows is no picture: the first bytes alone don't
        // make it acceptable.
        QTest::newRow("not an image")
            << QByteArray("GIF89a? not really") << 400 << QStringLiteral("Format d'image non reconnu");
        // 5 * 1024 * 1024 + 10 is 5,242,890 bytes, ten over the limit. The content is no image
        // either, so the 413 shows that size is reported ahead of format.
        QTest::newRow("over 5 MB") << QByteArray(5 * 1024 * 1024 + 10, 'x') << 413
                                   << QStringLiteral("Image trop volumineuse (5 Mo au plus)");
        QTest::newRow("empty") << QByteArray() << 400 << QStringLiteral("Image vide");
    }

    void badLogos()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Reply r = srv.upload(QStringLiteral("/societes/%1/logo").arg(srv.fx().societeA),
                                   srv.token(QStringLiteral("adminA")), "logo", content);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
    }

    // The body is valid JSON; what gets refused is the way it is sent, before there is any file to
    // look at.
    void logoNeedsMultipart()
    {
        const Reply r = srv.raw("POST", QStringLiteral("/societes/%1/logo").arg(srv.fx().societeA),
                                srv.token(QStringLiteral("adminA")), "{}");
        QCOMPARE(r.status, 400);
        QCOMPARE(r.message(), QStringLiteral("Envoi multipart/form-data attendu"));
    }

    void companyWithInvoicesCannotBeDeleted()
    {
        // Company and invoice are written straight to the database, so the test needs no invoicing
        // route. The 'x' dates only fill their columns.
        const qint64 id = srv.db().insert(
            QStringLiteral("INSERT INTO societes (nom, created_at) VALUES ('Facturée', 'x') RETURNING id"));
        srv.db().run(QStringLiteral("INSERT INTO doc_heads (societe_id, client_id, jnl, number, date) VALUES "
                                    "(?, ?, 'VEN', 1, 'x')"),
                     {id, srv.fx().clientA});
        const Reply r = srv.del(QStringLiteral("/societes/%1").arg(id), srv.token(QStringLiteral("super")));
        // 409 and not 403: the super-administrator has the right to delete, but the invoice row
        // stands in the way.
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), QStringLiteral("Suppression impossible : la société a des factures"));
    }
};

// Runs on a QCoreApplication, without a display, which is enough for QImage. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerSocietes)
#include "tst_server_societes.moc"

// Reads are answered from memory while the data is unchanged: a change made
// through the server, or straight in the database by another process, must
// show in the very next read, and one reader's answer never reaches another.
#include "server_test_support.h"

#include <QTest>

using namespace kelumo::server;
using namespace kelumo::server::test;

namespace {

QStringList roomNames(const Reply &r)
{
    QStringList names;
    for (const Json &room : r.json)
        names << JSTR(room["nom"]);
    return names;
}

} // namespace

class TestServerCache : public QObject
{
    Q_OBJECT

private:
    TestServer srv;

    QString roomsPath() const { return QStringLiteral("/salles?societeId=%1").arg(srv.fx().societeA); }
    QStringList rooms() { return roomNames(srv.get(roomsPath(), srv.token("adminA"))); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString skip = srv.start();
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
    }

    void changesThroughTheServerShowAtOnce()
    {
        const QStringList before = rooms();
        QCOMPARE(rooms(), before); // answered again, from memory
        const Reply made = srv.post(QStringLiteral("/salles"), srv.token("adminA"),
                                    obj({{"nom", "Salle bleue"}, {"societeId", srv.fx().societeA}}));
        QCOMPARE(made.status, 201);
        QVERIFY(rooms().contains(QStringLiteral("Salle bleue")));
        const qint64 id = made.json["id"].get<qint64>();
        QCOMPARE(srv.put(QStringLiteral("/salles/%1").arg(id), srv.token("adminA"),
                         obj({{"nom", "Salle verte"}, {"societeId", srv.fx().societeA}}))
                     .status,
                 200);
        QVERIFY(rooms().contains(QStringLiteral("Salle verte")));
        QCOMPARE(srv.del(QStringLiteral("/salles/%1").arg(id), srv.token("adminA")).status, 204);
        QCOMPARE(rooms(), before);
    }

    void changesByAnotherProcessShowAtOnce()
    {
        rooms();
        // A second connection stands for another server process on the same database.
        Database other(srv.db().spec());
        other.open();
        other.migrate();
        other.run(QStringLiteral("INSERT INTO salles (nom, societe_id) VALUES (?, ?)"),
                  {QStringLiteral("Salle du voisin"), srv.fx().societeA});
        QVERIFY(rooms().contains(QStringLiteral("Salle du voisin")));
        {
            Transaction tx(other);
            other.run(QStringLiteral("UPDATE salles SET nom = ? WHERE nom = ?"),
                      {QStringLiteral("Salle renommée"), QStringLiteral("Salle du voisin")});
            tx.commit();
        }
        const QStringList after = rooms();
        QVERIFY(after.contains(QStringLiteral("Salle renommée")));
        QVERIFY(!after.contains(QStringLiteral("Salle du voisin")));
        {
            // Rolled back: nothing changed, and the kept answer still holds.
            Transaction tx(other);
            other.run(QStringLiteral("DELETE FROM salles WHERE nom = ?"), {QStringLiteral("Salle renommée")});
        }
        QCOMPARE(rooms(), after);
    }

    void eachReaderGetsHisOwnAnswer()
    {
        const Reply a = srv.get(QStringLiteral("/societes/mine"), srv.token("adminA"));
        const Reply b = srv.get(QStringLiteral("/societes/mine"), srv.token("adminB"));
        QCOMPARE(a.status, 200);
        QCOMPARE(b.status, 200);
        QCOMPARE(a.json.size(), 1u);
        QCOMPARE(a.json[0]["id"].get<qint64>(), srv.fx().societeA);
        QCOMPARE(b.json[0]["id"].get<qint64>(), srv.fx().societeB);
        // A refusal is never kept, nor served to someone else.
        QCOMPARE(srv.get(roomsPath(), srv.token("adminB")).status, 403);
        QCOMPARE(srv.get(roomsPath(), srv.token("adminA")).status, 200);
    }

    // How the operator names the database: a file, a PostgreSQL address over TCP, or a
    // PostgreSQL server on this machine through its socket folder.
    void databaseAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("schema");
        QTest::newRow("sqlite file") << "/var/lib/kelumo/kelumo.db" << true << false << "" << 5432 << "" << "";
        QTest::newRow("tcp") << "postgresql://kelumo:s%40cret@db.local:6543/clubs?schema=essai" << true << true
                             << "db.local" << 6543 << "clubs" << "essai";
        QTest::newRow("short scheme, default port")
            << "postgres://kelumo@127.0.0.1/clubs" << true << true << "127.0.0.1" << 5432 << "clubs" << "";
        QTest::newRow("socket folder") << "postgresql://kelumo@/clubs?host=%2Frun%2Fpostgresql" << true << true
                                       << "/run/postgresql" << 5432 << "clubs" << "";
        QTest::newRow("socket folder beats the host")
            << "postgresql://kelumo@localhost:5433/clubs?host=/tmp" << true << true << "/tmp" << 5433 << "clubs" << "";
        QTest::newRow("relative socket folder") << "postgresql://kelumo@/clubs?host=run" << false << true << ""
                                                << 0 << "" << "";
        QTest::newRow("no host at all") << "postgresql:///clubs" << false << true << "" << 0 << "" << "";
        QTest::newRow("no database") << "postgresql://kelumo@db.local/" << false << true << "" << 0 << "" << "";
        QTest::newRow("schema with a quote") << "postgresql://kelumo@db.local/clubs?schema=a%22b" << false << true
                                             << "" << 0 << "" << "";
        QTest::newRow("empty") << "" << false << false << "" << 0 << "" << "";
    }

    void databaseAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        DatabaseSpec spec;
        try {
            spec = DatabaseSpec::parse(text);
        } catch (const std::invalid_argument &) {
            QVERIFY(!valid);
            return;
        }
        QVERIFY(valid);
        QFETCH(bool, postgres);
        QCOMPARE(spec.kind == DatabaseSpec::Kind::Postgres, postgres);
        if (!postgres) {
            QCOMPARE(spec.sqlitePath, text);
            return;
        }
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        QFETCH(QString, schema);
        QCOMPARE(spec.host, host);
        QCOMPARE(spec.port, port);
        QCOMPARE(spec.name, name);
        QCOMPARE(spec.schema, schema);
        QVERIFY(!spec.describe().contains(u"s@cret"));
    }

    void aBadTokenIsRefusedEvenForAKeptAnswer()
    {
        QCOMPARE(srv.get(roomsPath(), srv.token("adminA")).status, 200);
        QCOMPARE(srv.get(roomsPath(), QStringLiteral("not-a-token")).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestServerCache)
#include "tst_server_cache.moc"

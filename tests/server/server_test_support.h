#pragma once

#include "core/server.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kelumo::server::test {

using Json = nlohmann::ordered_json;

// Password shared by the fixture's accounts (test data only).
inline const QString kPassword = QStringLiteral("motdepasse-de-test");

struct Reply
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    Json json;               // parsed body, null when not JSON
    QString message() const; // the failure body's "message"
};

// Ids of the small world every server test starts from: two companies, one person of
// each role, a member of both companies (each administrator runs one company only), a
// room, a course type, a price and one course per company.
struct Fixture
{
    qint64 societeA = 0, societeB = 0;
    qint64 superAdmin = 0, adminA = 0, coachA = 0, clientA = 0, clientA2 = 0, adminB = 0, clientB = 0;
    qint64 clientAB = 0;
    qint64 salleA = 0, salleB = 0, typeA = 0, typeB = 0, tarifA = 0, coursA = 0, coursB = 0;
};

// A second server process on the same database (same file, or same PostgreSQL
// schema), answering without the network: for races between processes.
struct PeerServer
{
    Server server;
    explicit PeerServer(const ServerConfig &config);
    Reply call(const QByteArray &method, const QString &path, const QString &token,
               const Json &body = nullptr);
};

// Runs a kelumo server in-process on a free port, on a fresh SQLite file, or on a fresh
// PostgreSQL schema when KELUMO_TEST_BACKEND=pg (the address comes from KELUMO_TEST_PG).
class TestServer
{
public:
    TestServer();
    ~TestServer();

    // Empty on success; otherwise why the backend is unavailable (the caller skips).
    QString start(bool withFixture = true);
    // Set before start() to change the server's settings (limits, time-outs).
    std::function<void(ServerConfig &)> adjustConfig;

    Reply request(const QByteArray &method, const QString &path, const QString &token = {},
                  const Json &body = nullptr);
    Reply raw(const QByteArray &method, const QString &path, const QString &token, const QByteArray &body,
              const QByteArray &contentType = "application/json");
    Reply get(const QString &path, const QString &token) { return request("GET", path, token); }
    Reply post(const QString &path, const QString &token, const Json &body = nullptr)
    {
        return request("POST", path, token, body);
    }
    Reply put(const QString &path, const QString &token, const Json &body)
    {
        return request("PUT", path, token, body);
    }
    Reply del(const QString &path, const QString &token) { return request("DELETE", path, token); }
    Reply upload(const QString &path, const QString &token, const QByteArray &field,
                 const QByteArray &content);

    QString login(const QString &email, const QString &password = kPassword);
    // Tokens of the fixture's people, by role name: "super", "adminA", "coachA", "clientA",
    // "clientA2", "adminB", "clientB", "clientAB".
    QString token(const QString &who);

    Server &server() { return *server_; }
    Database &db() { return server_->db(); }
    const Fixture &fx() const { return fx_; }
    QString dataDir() const { return dir_.path(); }
    quint16 port() const { return port_; }
    bool isPostgres() const { return pgSchema_.size() > 0; }

    // Helpers that add rows straight into the database.
    qint64 addUser(const QString &email, const QString &role, const QList<qint64> &societes);
    qint64 addCours(qint64 societeId, const QString &date, std::optional<qint64> places,
                    std::optional<qint64> coach = {});

private:
    void seedFixture();
    QTemporaryDir dir_;
    std::unique_ptr<Server> server_;
    QNetworkAccessManager nam_;
    quint16 port_ = 0;
    Fixture fx_;
    QString pgSchema_;
    QString pgUrl_;
    QHash<QString, QString> tokens_;
};

// Percent-free shortcut to build an object: obj({{"nom", "x"}, {"societeId", 3}}).
inline Json obj(std::initializer_list<std::pair<const char *, Json>> items)
{
    Json out = Json::object();
    for (const auto &[k, v] : items)
        out[k] = v;
    return out;
}

} // namespace kelumo::server::test

// Lets QCOMPARE print a QString built from std::string.
#define JSTR(j) QString::fromStdString((j).get<std::string>())

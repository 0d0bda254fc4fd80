#pragma once

#include "ledger.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <random>
#include <vector>

class QNetworkReply;

// The company's ids the writers work with (from the seeding).
struct Club
{
    qint64 societeId = 0;
    std::vector<qint64> members;
    std::vector<qint64> courses; // in the order the writers take them up
    std::vector<qint64> courseTypes;
    qint64 tarifId = 0; // a pack of credits of the first course type
    qint64 tarifCredits = 0;
    double tarifPrice = 0;
};

// Concurrent writers: credit purchases, registrations, attendance validations and
// invoices from purchases, each loop sending its next request once the previous one is
// answered. The server may be killed at any moment: requests out at that moment are
// counted as lost, the loops wait while it is down and carry on once it is back.
class Writers : public QObject
{
public:
    Writers(Club club, QString token, std::mt19937 &random, int count);

    void serverUp(const QString &base); // (re)starts the loops against this address
    void serverDown();                  // called just before the kill
    void stop(std::function<void()> drained);

    const Ledger &ledger() const { return ledger_; }
    const Tally &tally() const { return tally_; }
    const QStringList &anomalies() const { return anomalies_; }

private:
    enum class Kind { Purchase, Registration, Validation, Invoice };

    void step(int writer);
    void send(int writer, Kind kind, const QString &path, const QJsonObject &body,
              std::function<void(int status, const QJsonObject &answer)> done);
    void finished(int writer);
    void purchase(int writer);
    void registration(int writer);
    void validation(int writer);
    void invoice(int writer);
    void retireCourse(qint64 course);
    qint64 pickMember();

    Club club_;
    QString token_;
    std::mt19937 &random_;
    int count_;
    QNetworkAccessManager network_;
    QString base_;
    bool up_ = false;
    bool stopping_ = false;
    int epoch_ = 0;
    int busy_ = 0;
    std::vector<int> waiting_;
    std::function<void()> drained_;

    std::vector<qint64> open_; // courses taking registrations now
    std::size_t nextCourse_ = 0;
    std::map<qint64, int> registered_;                // course -> registrations sent and maybe made
    std::map<qint64, std::vector<qint64>> toInvoice_; // member -> acknowledged purchases not invoiced yet

    Ledger ledger_;
    Tally tally_;
    QStringList anomalies_;
};

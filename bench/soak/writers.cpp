/*
 * Runs numbered writers that post purchases, registrations, validations and invoices, and records
 * what the server acknowledged. step() draws an operation, which builds a body and calls send();
 * the reply runs the operation's callback, then finished(), which queues the next step(). A writer
 * therefore has at most one request out, and busy_ counts these requests. epoch_ rises with each
 * serverDown(), which lets a reply tell a kill from an unexplained silence. Replies that fit
 * neither case end up in anomalies_.
 */
#include "writers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace {

constexpr std::size_t kOpenCourses = 6;

} // namespace

Writers::Writers(Club club, QString token, std::mt19937 &random, int count)
    : club_(std::move(club)), token_(std::move(token)), random_(random), count_(count)
{
    // A request that stalls for 15 seconds is aborted and finishes without a status, so send()
    // treats it like any missing answer and the writer goes on.
    network_.setTransferTimeout(15000);
    while (open_.size() < kOpenCourses && nextCourse_ < club_.courses.size())
        open_.push_back(club_.courses[nextCourse_++]);
    for (int i = 0; i < count_; ++i)
        waiting_.push_back(i);
}

void Writers::serverUp(const QString &base)
{
    base_ = base;
    up_ = true;
    // The list is emptied first because step() parks a writer again if the server has gone down
    // meanwhile. Without the swap, the next serverUp() would start that writer twice.
    std::vector<int> ready;
    ready.swap(waiting_);
    for (const int w : ready)
        QTimer::singleShot(0, this, [this, w] { step(w); });
}

void Writers::serverDown()
{
    up_ = false;
    // Requests already out keep the old number, so their missing replies count as lost in the
    // kill; those sent after the next serverUp() carry the new one.
    ++epoch_;
}

void Writers::stop(std::function<void()> drained)
{
    stopping_ = true;
    drained_ = std::move(drained);
    // With nothing in flight, no finished() will come to report the drain, so it is posted here
    // and runs after stop() has returned.
    if (busy_ == 0 && drained_) QTimer::singleShot(0, this, drained_);
}

void Writers::finished(int writer)
{
    --busy_;
    if (stopping_) {
        // The last reply's callback has already run by now, so its result is in the ledger before
        // drained_ is called.
        if (busy_ == 0 && drained_) drained_();
        return;
    }
    QTimer::singleShot(0, this, [this, writer] { step(writer); });
}

void Writers::step(int writer)
{
    if (stopping_) return;
    if (!up_) {
        waiting_.push_back(writer);
        return;
    }
    // The shares are 35, 40, 12 and 13 in 100, before the fallbacks: a roll of 80 is past 75 but
    // under 87, so it validates.
    const int roll = int(random_() % 100);
    if (roll < 35)
        purchase(writer);
    else if (roll < 75)
        registration(writer);
    else if (roll < 87)
        validation(writer);
    else
        invoice(writer);
}

qint64 Writers::pickMember()
{
    return club_.members[random_() % club_.members.size()];
}

// done runs once per request, with status 0 and an empty object if the request was lost or
// unanswered. finished() must follow on each path, or busy_ stays too high and the drain is never
// reported.
void Writers::send(int writer, Kind kind, const QString &path, const QJsonObject &body,
                   std::function<void(int, const QJsonObject &)> done)
{
    ++busy_;
    ++tally_.sent;
    QNetworkRequest request(QUrl(base_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    QNetworkReply *reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    const int epoch = epoch_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, writer, kind, epoch, path, done] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            // No answer at all: expected only when the server was killed meanwhile.
            if (epoch != epoch_) {
                ++tally_.lostInKill;
                done(0, {});
            } else {
                anomalies_ << QStringLiteral("POST %1 sans réponse alors que le serveur tournait : %2")
                                  .arg(path, reply->errorString());
                done(0, {});
            }
            finished(writer);
            return;
        }
        const int code = status.toInt();
        if ((code == 502 || code == 504) && epoch != epoch_) {
            // Behind a proxy, a request out when its server process was killed comes
            // back as the proxy's 502 (or 504) instead of a broken connection.
            ++tally_.lostInKill;
            done(0, {});
            finished(writer);
            return;
        }
        const QByteArray bytes = reply->readAll();
        const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
        if (code >= 200 && code < 300) {
            ++tally_.acknowledged;
        } else if (code == 409 && kind != Kind::Purchase) {
            ++tally_.refused;
        } else {
            anomalies_ << QStringLiteral("POST %1 : statut %2 inattendu : %3")
                              .arg(path)
                              .arg(code)
                              .arg(QString::fromUtf8(bytes.left(300)));
        }
        done(code, answer);
        finished(writer);
    });
}

void Writers::purchase(int writer)
{
    const qint64 member = pickMember();
    QJsonObject body{{QStringLiteral("societeId"), club_.societeId}, {QStringLiteral("clientId"), member}};
    qint64 quantite = 0;
    double montant = 0;
    if (random_() % 2 == 0) {
        // With a pack of 10 credits at 80, two packs give a quantity of 20 and an amount of 160.
        // The pack belongs to the first course type, hence front() below.
        const qint64 packs = 1 + qint64(random_() % 2);
        quantite = packs * club_.tarifCredits;
        montant = double(packs) * club_.tarifPrice;
        body[QStringLiteral("tarifId")] = club_.tarifId;
        body[QStringLiteral("typeCoursId")] = club_.courseTypes.front();
    } else {
        // Loose credits, one to five at 9.5 each: three cost 28.5.
        quantite = 1 + qint64(random_() % 5);
        montant = 9.5 * double(quantite);
        body[QStringLiteral("typeCoursId")] = club_.courseTypes[random_() % club_.courseTypes.size()];
    }
    body[QStringLiteral("quantite")] = quantite;
    body[QStringLiteral("montant")] = montant;
    send(writer, Kind::Purchase, QStringLiteral("/decomptes"), body,
         [this, member, quantite, montant](int status, const QJsonObject &answer) {
             if (status != 201) return;
             const qint64 id = answer.value(QStringLiteral("id")).toInteger();
             if (id <= 0) {
                 anomalies_ << QStringLiteral("achat accepté sans identifiant");
                 return;
             }
             ++tally_.purchases;
             ledger_.purchases[id] = Ledger::Purchase{member, quantite, montant};
             toInvoice_[member].push_back(id);
         });
}

void Writers::registration(int writer)
{
    if (open_.empty()) return purchase(writer);
    const qint64 course = open_[random_() % open_.size()];
    const qint64 member = pickMember();
    // Counted before the answer, so refused and lost registrations are included and the number is
    // only an upper bound on those made.
    ++registered_[course];
    send(writer, Kind::Registration, QStringLiteral("/courssparticipants"),
         QJsonObject{{QStringLiteral("societeId"), club_.societeId},
                     {QStringLiteral("coursId"), course},
                     {QStringLiteral("clientId"), member}},
         [this, course, member](int status, const QJsonObject &) {
             if (status != 201) return;
             ++tally_.registrations;
             ledger_.registrations.insert({course, member});
         });
}

void Writers::retireCourse(qint64 course)
{
    const auto it = std::find(open_.begin(), open_.end(), course);
    // Two writers may validate the same course at once; the second reply finds it gone and must
    // not open another course in its place.
    if (it == open_.end()) return;
    open_.erase(it);
    if (nextCourse_ < club_.courses.size()) open_.push_back(club_.courses[nextCourse_++]);
}

void Writers::validation(int writer)
{
    std::vector<qint64> ready;
    for (const qint64 c : open_)
        if (registered_[c] >= 2) ready.push_back(c);
    // Validation falls back to registration, registration and invoice to purchase, and purchase to
    // nothing, so the chain ends with one request sent.
    if (ready.empty()) return registration(writer);
    const qint64 course = ready[random_() % ready.size()];
    send(writer, Kind::Validation, QStringLiteral("/cours/%1/validate-attendance").arg(course), QJsonObject{},
         [this, course](int status, const QJsonObject &answer) {
             // Validated, locked already, or unknown after a kill: the course is done with.
             retireCourse(course);
             if (status != 200) return;
             ++tally_.validations;
             // A reply without a numeric createdCount is stored as -1, which stays distinct from a
             // real count of 0.
             ledger_.validations[course] = answer.value(QStringLiteral("createdCount")).toInteger(-1);
         });
}

void Writers::invoice(int writer)
{
    std::vector<qint64> members;
    for (const auto &[member, ids] : toInvoice_)
        if (!ids.empty()) members.push_back(member);
    if (members.empty()) return purchase(writer);
    const qint64 member = members[random_() % members.size()];
    std::vector<qint64> &pending = toInvoice_[member];
    // Takes one to three purchases from the end: with five pending and a draw of 3, the last three
    // go and two stay.
    const std::size_t take = std::min<std::size_t>(pending.size(), 1 + random_() % 3);
    std::vector<qint64> ids(pending.end() - qsizetype(take), pending.end());
    // Removed before sending so that no other writer invoices the same purchases. They are not put
    // back after a loss, when the server may already have invoiced them.
    pending.resize(pending.size() - take);
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    send(
        writer, Kind::Invoice, QStringLiteral("/invoices/from-decomptes"),
        QJsonObject{{QStringLiteral("societeId"), club_.societeId},
                    {QStringLiteral("clientId"), member},
                    {QStringLiteral("decompteIds"), array}},
        [this, ids](int status, const QJsonObject &answer) {
            if (status != 201) return;
            const qint64 head = answer.value(QStringLiteral("headId")).toInteger();
            if (head <= 0) {
                anomalies_ << QStringLiteral("facture acceptée sans identifiant");
                return;
            }
            ++tally_.invoices;
            ledger_.invoices[head] = Ledger::Invoice{answer.value(QStringLiteral("number")).toInteger(), ids};
        });
}

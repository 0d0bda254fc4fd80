/*
 * Decides from a course row and a given moment whether a member may still register or withdraw,
 * and refuses through conflict() with a French message; a normal return means allowed. Both checks
 * share courseStart. The registration check then tests the opening and the closing bound, so a
 * course that has started is reported as such whatever its period.
 */
#include "routes/registration_rules.h"

#include "core/database.h"
#include "core/http.h"

namespace kelumo::server {

namespace {

// A bound with its form kept: dateOnly makes the closing day count in full and leaves the hour out
// of the message.
struct Bound
{
    QDateTime at;
    bool dateOnly = false;
};

std::optional<Bound> readBound(const QString &text)
{
    QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate date = QDate::fromString(t, Qt::ISODate);
        if (!date.isValid()) return std::nullopt;
        return Bound{date.startOfDay(), true};
    }
    // "2025-03-01 18:30" becomes "2025-03-01T18:30", fails the format with seconds and is read by
    // the one without.
    if (t.size() > 10 && t.at(10) == u' ') t[10] = u'T';
    for (const QString &format :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm")}) {
        const QDateTime at = QDateTime::fromString(t, format);
        if (at.isValid()) return Bound{at, false};
    }
    return std::nullopt;
}

QString boundText(const Bound &b)
{
    return b.dateOnly ? b.at.toString(QStringLiteral("dd/MM/yyyy"))
                      : b.at.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
}

std::optional<Bound> boundOf(const Row &cours, const char *column)
{
    const QString text = textOf(cours, column).trimmed();
    // Empty means no bound; unreadable text is refused below rather than taken as no bound, which
    // would open the registrations.
    if (text.isEmpty()) return std::nullopt;
    const auto bound = readBound(text);
    if (!bound)
        conflict(
            QStringLiteral("Période d'inscription du cours illisible (« %1 ») : date AAAA-MM-JJ ou date et "
                           "heure AAAA-MM-JJTHH:MM attendue ; demandez au club de la corriger")
                .arg(text));
    return bound;
}

} // namespace

std::optional<QDateTime> courseStart(const Row &cours)
{
    const QDate date = QDate::fromString(textOf(cours, "date_cours"), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    const QString timeText = textOf(cours, "heure_debut");
    QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    // A missing or unreadable time gives midnight, so such a course counts as started for the
    // whole of its day.
    return time.isValid() ? QDateTime(date, time) : date.startOfDay();
}

void checkRequestAllowed(const Row &cours, const QDateTime &now)
{
    if (const auto start = courseStart(cours); start && *start <= now)
        conflict(start->date() < now.date() ? QStringLiteral("Ce cours est passé")
                                            : QStringLiteral("Ce cours a déjà commencé"));
    if (const auto opens = boundOf(cours, "inscription_debut"); opens && now < opens->at)
        conflict(QStringLiteral("Les inscriptions à ce cours ouvrent le %1").arg(boundText(*opens)));
    if (const auto closes = boundOf(cours, "inscription_fin")) {
        // A closing date of 31/03 ends at 00:00 on 01/04, so 23:59 on the 31st is accepted; a
        // closing at 18:00 refuses from 18:00 itself.
        const QDateTime end = closes->dateOnly ? closes->at.addDays(1) : closes->at;
        if (now >= end)
            conflict(
                QStringLiteral("Les inscriptions à ce cours sont closes (fin : %1)").arg(boundText(*closes)));
    }
}

void checkWithdrawalAllowed(const Row &cours, const QDateTime &now)
{
    if (const auto start = courseStart(cours); start && *start <= now)
        conflict(QStringLiteral("Désinscription impossible : le cours a déjà commencé"));
}

} // namespace kelumo::server

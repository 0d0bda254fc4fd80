#pragma once

#include "ledger.h"

#include <QString>
#include <QStringList>

// What the database holds at the end, read straight from it.
struct BookCounts
{
    qint64 movements = 0;
    qint64 purchases = 0;
    qint64 debits = 0;
    qint64 registrations = 0;
    qint64 validatedCourses = 0;
    qint64 invoices = 0;
    qint64 invoiceLines = 0;
};

// Reads the database the server wrote (SQLite file or postgresql:// address) and
// checks its books: every acknowledged write is there, every credit movement and
// invoice is whole and consistent with the others. Each fault found is one line of
// `anomalies`.
BookCounts checkBooks(const QString &databaseSpec, qint64 societeId, const Ledger &ledger,
                      QStringList &anomalies);

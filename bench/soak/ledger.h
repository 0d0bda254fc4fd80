#pragma once

#include <QtGlobal>

#include <map>
#include <set>
#include <utility>
#include <vector>

// What the server acknowledged (a 2xx answer received): each of these must be found in
// the database at the end, whatever was killed in between.
struct Ledger
{
    struct Purchase
    {
        qint64 clientId = 0;
        qint64 quantite = 0;
        double montant = 0;
    };
    struct Invoice
    {
        qint64 number = 0;
        std::vector<qint64> decompteIds;
    };

    std::map<qint64, Purchase> purchases;              // decompte id -> what was bought
    std::set<std::pair<qint64, qint64>> registrations; // (course, member)
    std::map<qint64, qint64> validations;              // course -> movements the server said it created
    std::map<qint64, Invoice> invoices;                // invoice head id -> number and movements
};

// What happened to the requests sent, by outcome.
struct Tally
{
    qint64 sent = 0;
    qint64 acknowledged = 0;
    qint64 refused = 0;    // an expected 4xx (already registered, course locked, already invoiced)
    qint64 lostInKill = 0; // no answer: the server was killed while the request was out
    qint64 purchases = 0;  // acknowledged, per kind
    qint64 registrations = 0;
    qint64 validations = 0;
    qint64 invoices = 0;
};

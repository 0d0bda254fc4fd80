#pragma once

#include "services/rest_resource.h"

#include <QDateTime>
#include <optional>
#include <vector>

// One credit movement of a member: credits of one course type added (a
// purchase) or removed (a course attended). The server sends them; the
// client only ever posts purchases.
struct DecompteDto
{
    std::optional<int> id;
    std::optional<int> typeCoursId;
    std::optional<int> coursId;
    int quantite = 0;
    std::optional<QDateTime> dateHeure;
    std::optional<int> tarifId;
    std::optional<double> montant;
    bool invoiced = false;

    static DecompteDto fromJson(const Json &j);
};

// One purchase line as the purchase screen posts it.
struct DecomptePurchase
{
    int societeId = 0;
    int clientId = 0;
    int typeCoursId = 0;
    std::optional<int> tarifId;
    int quantite = 0;
    double montant = 0;

    Json toJson() const;
};

// The course a consumed credit paid for, as the ledger read joins it in.
struct LedgerCours
{
    int id = 0;
    QString nom;
    std::optional<QString> dateCours;  // YYYY-MM-DD
    std::optional<QString> heureDebut; // HH:MM:SS
    std::optional<int> salleId;
    std::optional<QString> salleNom;

    static LedgerCours fromJson(const Json &j);
};

// The invoice a purchase went into.
struct LedgerInvoice
{
    int id = 0;
    std::optional<QString> jnl;
    std::optional<int> number;

    // "NUMBER" when there is one, else the id, as every invoice is shown.
    int displayNumber() const { return number.value_or(id); }

    static LedgerInvoice fromJson(const Json &j);
};

// One line of a member's credit ledger: the movement, the course it paid for
// and the invoice it was billed in, when there are.
struct DecompteLedgerEntry
{
    DecompteDto movement;
    std::optional<LedgerCours> cours;
    std::optional<LedgerInvoice> invoice;

    static DecompteLedgerEntry fromJson(const Json &j);
};

class DecomptesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<DecompteDto>> list(std::optional<int> clientId = std::nullopt,
                                               std::optional<int> societeId = std::nullopt);
    // Records one purchase; refused with "Échec achat (" + status + ")" and the
    // body after ": " when there is one.
    QCoro::Task<> purchase(DecomptePurchase line);
    // The member's movements in one company with their course and invoice, in
    // one request (GET /decomptes/ledger).
    QCoro::Task<std::vector<DecompteLedgerEntry>> ledger(int clientId, int societeId);
};

#pragma once

#include "services/rest_resource.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// An invoice header as the server makes and numbers it. The upper-case keys
// are the server's, odd spellings included ("THIRCITY", "VAYPC2").
struct DocHeadDto
{
    int id = 0;
    int societeId = 0;
    std::optional<QString> jnl;
    std::optional<int> number;
    std::optional<int> issuerUserId;
    std::optional<bool> issuerIsCoach;
    std::optional<QString> issuerName;
    std::optional<int> facturantId;
    std::optional<QString> facturantType; // "coach" or "societe", in any case
    std::optional<QString> thirdName, thirdAddr, thirdZip, thirdCity, thirdCount;
    std::optional<QDateTime> date;
    double base1 = 0, base2 = 0, base3 = 0;
    double vatAmt1 = 0, vatAmt2 = 0, vatAmt3 = 0;
    double vatPc1 = 0, vatPc2 = 0, vatPc3 = 0;
    double toPay = 0;
    double payed = 0; // sent by the server, not used

    // The number shown after "Facture #" and in file names: "NUMBER", else the id.
    int displayNumber() const { return number.value_or(id); }

    static DocHeadDto fromJson(const Json &j);
};

// One invoice line.
struct DocDetDto
{
    int id = 0;
    std::optional<QString> artName;
    std::optional<int> qty;
    std::optional<double> unitPrice;
    std::optional<double> vatPc;
    std::optional<double> amount;
    std::optional<double> amtVatInc;

    static DocDetDto fromJson(const Json &j);
};

// An invoice with its lines, as getById answers it.
struct InvoiceDetail
{
    DocHeadDto head;
    std::vector<DocDetDto> lines;
};

// What the credit history proposes for a new invoice; the server decides
// whatever is left out.
struct InvoiceRequest
{
    int clientId = 0;
    std::vector<int> decompteIds;
    std::optional<QString> jnl;
    std::optional<int> number;
    int societeId = 0;
    std::optional<double> vatpcDefault;

    Json toJson() const;
};

class InvoicesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<DocHeadDto>> list(int limit, std::optional<int> clientId = std::nullopt,
                                              std::optional<int> societeId = std::nullopt);
    QCoro::Task<InvoiceDetail> getById(int id);
    QCoro::Task<int> getNextNumber(QString jnl, int societeId);
    // The new invoice's id.
    QCoro::Task<int> createFromDecomptes(InvoiceRequest request);
};

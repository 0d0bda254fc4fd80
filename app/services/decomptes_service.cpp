/*
 * Reads members' credit movements from /decomptes and posts purchases to it. The two directions
 * use separate types: DecompteDto is only decoded, DecomptePurchase only encoded. A purchase gives
 * no record back; it either completes or throws a ServiceError.
 */
#include "services/decomptes_service.h"

#include "services/errors.h"

DecompteDto DecompteDto::fromJson(const Json &j)
{
    using namespace json;
    requireObject(j, "le décompte");
    DecompteDto d;
    d.id = readOptInt(j, "id");
    // Checked although not kept: a movement without them is not one of ours.
    readInt(j, "societeId");
    readInt(j, "clientId");
    d.typeCoursId = readOptInt(j, "typeCoursId");
    d.coursId = readOptInt(j, "coursId");
    d.quantite = readTruncatedInt(j, "quantite");
    d.dateHeure = readOptDateTime(j, "dateHeure");
    d.tarifId = readOptInt(j, "tarifId");
    d.montant = readLenientDouble(j, "montant");
    // Anything but a JSON true reads as not invoiced: a missing key, null, or the number 1. The
    // end() test comes first because the iterator may not be dereferenced without it.
    auto invoiced = j.find("invoiced");
    d.invoiced = invoiced != j.end() && invoiced->is_boolean() && invoiced->get<bool>();
    return d;
}

Json DecomptePurchase::toJson() const
{
    using namespace json;
    Json j = Json::object();
    put(j, "societeId", societeId);
    put(j, "clientId", clientId);
    put(j, "typeCoursId", typeCoursId);
    putOpt(j, "tarifId", tarifId);
    put(j, "quantite", quantite);
    put(j, "montant", montant);
    return j;
}

QCoro::Task<std::vector<DecompteDto>> DecomptesService::list(std::optional<int> clientId,
                                                             std::optional<int> societeId)
{
    std::vector<std::pair<QString, QString>> query;
    // Each filter joins the query only when given, so a call with neither asks for the movements
    // without narrowing them.
    if (societeId)
        query.emplace_back(QStringLiteral("societeId"), escapeQueryValue(QString::number(*societeId)));
    if (clientId)
        query.emplace_back(QStringLiteral("clientId"), escapeQueryValue(QString::number(*clientId)));
    return getList<DecompteDto>(QStringLiteral("/decomptes") + queryString(query));
}

QCoro::Task<> DecomptesService::purchase(DecomptePurchase line)
{
    const ApiResponse r = co_await api().post(QStringLiteral("/decomptes"), bodyOf(line));
    // Only 201 counts as recorded; even a 200 goes on to the throw below.
    if (r.status == 201) co_return;
    QString message = QStringLiteral("Échec achat (%1)").arg(r.status);
    // The body is appended as received: status 409 with body "Refus" gives "Échec achat (409):
    // Refus".
    if (!r.body.isEmpty()) message += QStringLiteral(": ") + r.body;
    throw ServiceError(message);
}

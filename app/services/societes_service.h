#pragma once

#include "services/rest_resource.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A club or studio.
struct SocieteDto
{
    std::optional<int> id;
    QString nom;
    std::optional<QString> email, gsm, numTva, adresse, localite, codePostal, pays, siteWeb, raisonsociale;
    std::optional<int> nombremaxclient, nbreclientactuel, nbremaxerciceutilisateur, nbremaxcoach, nbremaxsalle;
    std::optional<double> tauxdetva;
    std::optional<QString> codetva, nombanque, iban, bic, texteinvite, notederappelaustart;
    std::optional<bool> allowCoachBilling;
    std::optional<QString> codeJournal;
    std::optional<bool> coachCRUDuser, coachcanviewtransaction, coachCRUDtransaction, coachcanviewsalle,
        coachCRUDsalle;
    std::optional<QString> backcolor, buttoncolor, fontcolor;

    static SocieteDto fromJson(const Json &j);
    Json toJson() const;
};

class SocietesService : public RestResource
{
public:
    using RestResource::RestResource;

    QCoro::Task<std::vector<SocieteDto>> list();
    QCoro::Task<std::vector<SocieteDto>> mineList();
    QCoro::Task<SocieteDto> getById(int id);
    QCoro::Task<SocieteDto> create(SocieteDto dto);
    QCoro::Task<SocieteDto> update(int id, SocieteDto dto);
    QCoro::Task<> remove(int id);
    // The logo's bytes, or none (no logo, session ended, server unreachable). Never raises.
    QCoro::Task<std::optional<QByteArray>> getLogo(int id);
    QCoro::Task<> uploadLogo(int id, QByteArray bytes);
    // Deletes the logo on the first address that accepts it; false when none
    // did (refused, unreachable, session ended). Never raises.
    QCoro::Task<bool> removeLogo(int id);

    // The stored active company moved to the head of the list, the others in order.
    static std::vector<SocieteDto> activeFirst(std::vector<SocieteDto> list);
};

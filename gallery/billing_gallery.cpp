/*
 * Serves fixed JSON for three billing requests: the price list, a member's credit movements and
 * the ledger that details them. The movements and the ledger describe the same six rows, so an id,
 * quantity or course changed in one has to be changed in the other. No state is kept, and a
 * request that matches nothing gets an empty optional.
 */
#include "billing_gallery.h"

std::optional<FakeResponse> billingGalleryAnswer(const RecordedRequest &r)
{
    // The path is compared without its query, so the price list is the same whatever parameters
    // follow.
    const QByteArray path = r.target.split('?').first();
    if (path == "/tarifs")
        return FakeResponse::json(
            200, R"([{"id":1,"nom":"Carte 10 cours","societeId":1,"typeCoursId":1,"prix":80,"nombreCours":10},
                     {"id":2,"nom":"Séance","societeId":1,"typeCoursId":1,"prix":9.5,"nombreCours":1},
                     {"id":3,"nom":"Carte 5 cours","societeId":1,"typeCoursId":2,"prix":45,"nombreCours":5},
                     {"id":4,"nom":"","societeId":1,"typeCoursId":3,"prix":12,"nombreCours":1},
                     {"id":5,"nom":"Mois illimité","societeId":1,"typeCoursId":7,"prix":59.9,"nombreCours":30}])");
    // The staff's view of member 102, and member 101's own.
    const bool ours =
        r.target.endsWith("societeId=1&clientId=102") || r.target.endsWith("societeId=1&clientId=101");
    // Both members get these rows, which carry clientId 102 even when 101 asks. The quantities add
    // up per course type: 10 - 1 - 1 leaves 8 for type 1, 10 - 1 leaves 9 for type 2, and type 7
    // keeps 30. Row 34 is two packs of price 3, hence 10 credits for 90.
    if (ours && path == "/decomptes")
        return FakeResponse::json(
            200, R"([{"id":31,"societeId":1,"clientId":102,"typeCoursId":1,"tarifId":1,"quantite":10,
                      "montant":80,"dateHeure":"2026-11-02T10:15:00","invoiced":true},
                     {"id":32,"societeId":1,"clientId":102,"typeCoursId":1,"coursId":1,"quantite":-1,
                      "dateHeure":"2026-11-04T18:00:00"},
                     {"id":33,"societeId":1,"clientId":102,"typeCoursId":1,"coursId":2,"quantite":-1,
                      "dateHeure":"2026-11-11T18:00:00"},
                     {"id":34,"societeId":1,"clientId":102,"typeCoursId":2,"tarifId":3,"quantite":10,
                      "montant":90,"dateHeure":"2026-11-20T09:05:00"},
                     {"id":35,"societeId":1,"clientId":102,"typeCoursId":2,"coursId":3,"quantite":-1,
                      "dateHeure":"2026-11-25T12:30:00"},
                     {"id":36,"societeId":1,"clientId":102,"typeCoursId":7,"tarifId":5,"quantite":30,
                      "montant":59.9,"dateHeure":"2026-12-01T08:00:00"}])");
    // Each row repeats a movement by id: a purchase has no course, and a used credit names the
    // course its coursId points to. Only row 31 has an invoice, matching its invoiced flag above.
    if (ours && path == "/decomptes/ledger")
        return FakeResponse::json(200, R"([{"id":31,"societeId":1,"clientId":102,"quantite":10,"cours":null,
                      "invoice":{"id":12,"jnl":"VEN","number":2026041}},
                     {"id":32,"societeId":1,"clientId":102,"quantite":-1,"invoice":null,
                      "cours":{"id":1,"nom":"Pilates","dateCours":"2026-11-04","heureDebut":"18:00:00",
                               "salleNom":"Salle Zen"}},
                     {"id":33,"societeId":1,"clientId":102,"quantite":-1,"invoice":null,
                      "cours":{"id":2,"nom":"Pilates","dateCours":"2026-11-11","heureDebut":"18:00:00",
                               "salleNom":"Salle Zen"}},
                     {"id":34,"societeId":1,"clientId":102,"quantite":10,"cours":null,"invoice":null},
                     {"id":35,"societeId":1,"clientId":102,"quantite":-1,"invoice":null,
                      "cours":{"id":3,"nom":"Boxe du midi","dateCours":"2026-11-25","heureDebut":"12:30:00",
                               "salleNom":"Grande salle"}},
                     {"id":36,"societeId":1,"clientId":102,"quantite":30,"cours":null,"invoice":null}])");
    // Also reached by the two movement paths when the query does not end with societeId and
    // clientId in that order.
    return std::nullopt;
}

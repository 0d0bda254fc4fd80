#include "routes/user_views.h"

#include "routes/routes.h"

namespace kelumo::server {

Json userNameJson(const Row &user)
{
    return rowToJson(usersTable(), user,
                     {"nom", "prenom", "typeuser", "color", "colorFont", "backcolor", "fontcolor"});
}

const std::vector<const char *> &UserView::bankKeys()
{
    static const std::vector<const char *> keys{"iban", "bic", "banqueNom"};
    return keys;
}

bool UserView::showsBank(const Row &user)
{
    const Actor &actor = access_.actor();
    const qint64 id = intOf(user, "id");
    if (actor.isSuper() || actor.role == Role::Admin || id == actor.id) return true;
    if (actor.role != Role::Coach) return false;
    // Only an explicit grant counts: bank details are more than the movements a coach
    // may follow by default. Read once for the whole answer, not once per person.
    if (!bankReadable_) {
        bankReadable_.emplace();
        for (const Row &row : db_.all(
                 QStringLiteral("SELECT DISTINCT t.user_id FROM user_societes t JOIN user_societes c ON "
                                "c.societe_id = t.societe_id JOIN societes s ON s.id = t.societe_id WHERE "
                                "c.user_id = ? AND s.coachcanviewtransaction = 1"),
                 {actor.id}))
            bankReadable_->insert(intOf(row, "user_id"));
    }
    return bankReadable_->contains(id);
}

Json UserView::operator()(const Row &user)
{
    const Actor &actor = access_.actor();
    if (actor.isStaff() || intOf(user, "id") == actor.id) {
        Json out = rowToJson(usersTable(), user);
        if (!showsBank(user))
            for (const char *key : bankKeys())
                out.erase(key);
        return out;
    }
    return userNameJson(user);
}

} // namespace kelumo::server

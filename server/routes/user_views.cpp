#include "routes/user_views.h"

#include "core/json_writer.h"
#include "routes/shared_tables.h"

namespace kelumo::server {

namespace {

// The keys that name a person, "id" aside, and the bank details.
constexpr std::initializer_list<const char *> kNameKeys{"nom",       "prenom",    "typeuser", "color",
                                                        "colorFont", "backcolor", "fontcolor"};
constexpr std::initializer_list<const char *> kBankKeys{"iban", "bic", "banqueNom"};

} // namespace

Json userNameJson(const Row &user)
{
    return rowToJson(usersTable(), user, kNameKeys);
}

std::initializer_list<const char *> UserView::bankKeys()
{
    return kBankKeys;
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

// Everything, less the bank details when they are not for this reader; or only the name.
std::initializer_list<const char *> UserView::shownKeys(const Row &user,
                                                        std::initializer_list<const char *> &hidden)
{
    const Actor &actor = access_.actor();
    if (!actor.isStaff() && intOf(user, "id") != actor.id) return kNameKeys;
    if (!showsBank(user)) hidden = kBankKeys;
    return {};
}

Json UserView::operator()(const Row &user)
{
    std::initializer_list<const char *> hidden;
    const auto only = shownKeys(user, hidden);
    return rowToJson(usersTable(), user, only, hidden);
}

void UserView::write(JsonWriter &out, const Row &user)
{
    std::initializer_list<const char *> hidden;
    const auto only = shownKeys(user, hidden);
    out.beginObject();
    writeFields(out, usersTable(), user, only, hidden);
    out.endObject();
}

} // namespace kelumo::server

#pragma once

#include "core/access.h"
#include "core/records.h"

#include <QSet>

#include <optional>
#include <vector>

namespace kelumo::server {

class JsonWriter;

// What one caller may read of the people records he can reach. Everybody reads his
// own record whole; administrators and the super-administrator read whole records of
// their companies' people; a coach reads them without the bank details unless one
// company shared with the person lets coaches see transactions
// ("coachcanviewtransaction" set); a member reads only what names another person.
class UserView
{
public:
    UserView(Database &db, Access &access) : db_(db), access_(access) {}

    Json operator()(const Row &user);
    // The same, written as one object.
    void write(JsonWriter &out, const Row &user);
    // Whether the bank details are part of what the caller reads of this user; what he
    // cannot read, he does not change either.
    bool showsBank(const Row &user);

    static std::initializer_list<const char *> bankKeys();

private:
    std::initializer_list<const char *> shownKeys(const Row &user,
                                                  std::initializer_list<const char *> &hidden);
    Database &db_;
    Access &access_;
    std::optional<QSet<qint64>> bankReadable_; // people a coach reads the bank details of
};

// The few keys that name a person and nothing more: id, names, role and colours.
Json userNameJson(const Row &user);

} // namespace kelumo::server

/*
 * Resolves a user name to its ids, copied out because getpwnam reuses its static record.
 */
#include "account.hpp"

#include <pwd.h>

namespace orvex::e2e {

Outcome<Account> lookUpAccount(const std::string& name) {
    const passwd* pw = getpwnam(name.c_str());
    if (pw == nullptr) {
        return failure("no such user: " + name);
    }
    return Account{name, pw->pw_uid, pw->pw_gid};
}

}  // namespace orvex::e2e

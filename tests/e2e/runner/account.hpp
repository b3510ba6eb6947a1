#pragma once

#include <sys/types.h>

#include <string>

#include "support/case_text.hpp"

namespace orvex::e2e {

// A user of the system, by name, with the group it logs in with.
struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

Outcome<Account> lookUpAccount(const std::string& name);

}  // namespace orvex::e2e

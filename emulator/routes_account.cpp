/*
 * Handles sign-up, e-mail verification, login, password reset and API keys, working on the
 * accounts and keys in `state_`. An account starts unverified; the code sent by `sendCode` comes
 * back through `takeCode`, and `verify` then opens the account and issues a key. Password reset
 * uses the same two methods with another `CodeKind`. Codes and keys are stored as hashes, apart
 * from a key's short prefix, so their plain text has to go out in the notice or reply made at that
 * moment.
 */
#include "clock.hpp"
#include "request_body.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

constexpr double kStartingCredit = 100.0;
constexpr std::int64_t kDefaultQuota = 10;
constexpr std::size_t kMinPasswordBytes = 8;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::int64_t kCodeLifetimeSeconds = 15 * 60;
constexpr std::int64_t kMaxWrongTries = 5;
// Each fresh code is five more tries: without a bound, asking again and again would make
// the tries as many as the codes.
constexpr std::int64_t kMaxCodesPerHour = 5;
// Once an account has had its wrong passwords in a row, each further one closes logins to it
// for this long: a guesser gets four tries an hour, its owner a password reset at any time.
constexpr std::int64_t kLoginLockSeconds = 15 * 60;

bool plausibleEmail(const std::string& email) {
    auto at = email.find('@');
    // Exactly one @ with something on both sides: "a@b" passes, "a@" and "a@b@c" do not.
    if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    // Read as unsigned, the bytes of non-ASCII letters lie above 0x7f and pass; spaces and ASCII
    // control characters do not.
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Callers look only for the error; the value carries nothing. Lengths are counted in bytes, so in
// UTF-8 a letter outside ASCII counts more than once.
Checked<bool> checkNewPassword(const std::string& password) {
    if (password.size() < kMinPasswordBytes) {
        return std::unexpected(invalid("password must be at least 8 characters"));
    }
    if (password.size() > kMaxPasswordBytes) {
        return std::unexpected(invalid("password is too long"));
    }
    return true;
}

// E-mail addresses compare without regard to letter case.
std::string normalEmail(std::string email) {
    for (auto& c : email) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return email;
}

}  // namespace

// Lets verification and password reset share `sendCode` and `takeCode`: `code` selects which
// pending code of the account they work on, and the rest is wording. It stands outside the unnamed
// namespaces because `Service` names it in its method signatures.
struct CodeKind {
    PendingCode Account::*code;
    const char* notice;   // the line that stands in for the e-mail, before the code
    const char* notSent;  // the operator's line when no code is sent, before the address
    const char* wrong;
    const char* expired;
    const char* triedOut;
};

namespace {

const CodeKind kVerification{&Account::verifyCode,
                             "verification code for ",
                             "verification code not sent to ",
                             "invalid email or verification code",
                             "verification code has expired; sign up again for a new one",
                             "verification code was tried too often; sign up again for a new one"};
const CodeKind kReset{&Account::resetCode,
                      "password reset code for ",
                      "password reset code not sent to ",
                      "invalid email or reset code",
                      "reset code has expired; request a new password reset",
                      "reset code was tried too often; request a new password reset"};

// A code that can no longer be used, whatever is sent: the caller has to ask for a new one.
Reply deadCode(const char* why) { return failure(410, "CODE_EXPIRED", why); }

Reply loginsRefused() {
    return failure(429, "RATE_LIMITED",
                   "too many wrong passwords; try again in 15 minutes or reset the password");
}

}  // namespace

// Comparing with the normalised form works because `signup` stores addresses through
// `normalEmail`. Null when no account matches.
Account* Service::accountByEmail(const std::string& email) {
    for (auto& a : state_.accounts) {
        if (a.email == normalEmail(email)) {
            return &a;
        }
    }
    return nullptr;
}

// Replaces any earlier code, which stops working at once, and gives the new one a full set of
// tries. False means the hourly limit was reached and the old code is unchanged.
bool Service::sendCode(Account& account, const CodeKind& kind) {
    PendingCode& pending = account.*kind.code;
    // The hour is a fixed window, opened by the first code sent after the previous one ran out,
    // not a sliding one. Five codes of five tries give at most 25 guesses at the codes of one
    // window.
    if (now() - pending.hourStart >= 3600) {
        pending.hourStart = now();
        pending.sentThisHour = 0;
    }
    if (pending.sentThisHour >= kMaxCodesPerHour) {
        notify(kind.notSent + account.email + ": five were sent this hour");
        return false;
    }
    std::string code = newCode();
    pending.hash = sha256Hex(code);
    pending.expiresAt = now() + kCodeLifetimeSeconds;
    pending.wrongTries = 0;
    ++pending.sentThisHour;
    notify(kind.notice + account.email + ": " + code);
    return true;
}

// Checks a code without using it up: the caller clears the hash once its own work is done. An
// unknown address and an account with no pending code get the same answer as a wrong code.
Checked<Account*> Service::takeCode(const std::string& email, const std::string& code,
                                    const CodeKind& kind) {
    Account* account = accountByEmail(email);
    PendingCode* pending = account != nullptr ? &(account->*kind.code) : nullptr;
    if (pending == nullptr || pending->hash.empty()) {
        return std::unexpected(invalid(kind.wrong));
    }
    // Expiry and the try count come before the comparison, so even the right code is refused once
    // its time or its tries have run out.
    if (now() >= pending->expiresAt) {
        return std::unexpected(deadCode(kind.expired));
    }
    if (pending->wrongTries >= kMaxWrongTries) {
        return std::unexpected(deadCode(kind.triedOut));
    }
    if (!sameSecret(pending->hash, sha256Hex(code))) {
        ++pending->wrongTries;
        save();  // refused requests are not saved otherwise, and a restart must not give new tries
        // Wrong tries one to four answer 400; the fifth answers 410, since no further try can
        // succeed.
        return std::unexpected(pending->wrongTries >= kMaxWrongTries ? deadCode(kind.triedOut)
                                                                     : invalid(kind.wrong));
    }
    return account;
}

// The count stays up after the lock runs out. With a limit of 5, the fifth wrong password locks
// for 15 minutes; after that, a sixth locks again at once. A right password or a confirmed reset
// sets the count back to zero.
bool Service::loginLocked(const Account& account) const {
    return account.failedLogins >= settings_.loginFailures &&
           now() - account.lastFailedLogin < kLoginLockSeconds;
}

std::pair<std::string, std::string> Service::issueKey(const std::string& accountId,
                                                      const std::string& name) {
    // 24 random bytes give 48 hex digits, so a key has 52 characters. The stored prefix is "orx_"
    // and the first 8 digits, enough to recognise a key in a list.
    std::string key = "orx_" + hexEncode(randomBytes(24));
    ApiKey record{newUUID(), accountId, name, key.substr(0, 12), sha256Hex(key), now()};
    state_.apiKeys.push_back(record);
    return {record.id, key};
}

// A verified account gets what every account starts with: a default project and a credit.
void Service::openAccount(Account& account) {
    // Clearing the hash below uses the code up: `takeCode` then refuses it, so sending it again
    // books no second credit.
    account.verified = true;
    account.verifyCode.hash.clear();
    Project& project = createProjectRecord(account.id, "default", kDefaultQuota);
    state_.transactions.push_back(
        {newUUID(), account.id, project.id, "credit", kStartingCredit, "Welcome credit", now()});
}

Reply Service::signup(Call& call) {
    RequestBody body(call.req.body);
    std::string email = body.text("email");
    std::string password = body.text("password");
    if (body.fault()) {
        return *body.fault();
    }
    if (!plausibleEmail(email)) {
        return invalid("email is not a valid address");
    }
    if (auto good = checkNewPassword(password); !good) {
        return good.error();
    }
    Account* account = accountByEmail(email);
    if (account != nullptr && account->verified) {
        return failure(409, "ALREADY_EXISTS", "an account with this email already exists");
    }
    if (account == nullptr) {
        state_.accounts.push_back({newUUID(), normalEmail(email), {}, false, {}, {}, now()});
        account = &state_.accounts.back();
    }
    // Signing up again before verifying replaces the code and the password.
    if (!sendCode(*account, kVerification)) {
        return failure(
            429, "RATE_LIMITED",
            "five verification codes were sent to this address this hour; try again later");
    }
    // Set only after the code went out, so a sign-up refused by the hourly limit leaves the old
    // password in place.
    account->password = hashPassword(password);
    return ok({{"message",
                "Account created. A verification code has been sent to " + account->email + "."}},
              201);
}

Reply Service::verify(Call& call) {
    RequestBody body(call.req.body);
    std::string email = body.text("email");
    std::string code = body.text("code");
    if (body.fault()) {
        return *body.fault();
    }
    auto account = takeCode(email, code, kVerification);
    if (!account) {
        return account.error();
    }
    openAccount(**account);
    auto [id, key] = issueKey((*account)->id, "verify");
    return ok({{"api_key", key}, {"api_key_id", id}});
}

Reply Service::login(Call& call) {
    RequestBody body(call.req.body);
    std::string email = body.text("email");
    std::string password = body.text("password");
    if (body.fault()) {
        return *body.fault();
    }
    Account* account = accountByEmail(email);
    if (account == nullptr) {
        return failure(401, "UNAUTHORIZED", "invalid email or password");
    }
    // Checked before the password, so that a locked account tells a guesser nothing and costs
    // no hashing.
    if (loginLocked(*account)) {
        return loginsRefused();
    }
    if (!checkPassword(account->password, password)) {
        ++account->failedLogins;
        account->lastFailedLogin = now();
        save();  // refused requests are not saved otherwise, and a restart must not give new tries
        // Asks again with the new count, so the failure that reaches the limit already gets the
        // 429.
        return loginLocked(*account) ? loginsRefused()
                                     : failure(401, "UNAUTHORIZED", "invalid email or password");
    }
    account->failedLogins = 0;
    // Checked after the password, so this reply goes only to someone who knows it.
    if (!account->verified) {
        return failure(403, "EMAIL_NOT_VERIFIED",
                       "verify your email first with the code sent at signup");
    }
    auto [id, key] = issueKey(account->id, "login");
    return ok({{"api_key", key}, {"api_key_id", id}});
}

Reply Service::passwordReset(Call& call) {
    RequestBody body(call.req.body);
    std::string email = body.text("email");
    if (body.fault()) {
        return *body.fault();
    }
    // The answer is the same whether or not the account exists, and whether or not a code
    // was sent, so it reveals no addresses.
    if (Account* account = accountByEmail(email); account != nullptr && account->verified) {
        // An unverified account gets no reset code; signing up again is how it gets a new
        // password.
        sendCode(*account, kReset);
    }
    return ok({{"message", "If an account exists for " + email + ", a reset code has been sent."}});
}

Reply Service::passwordResetConfirm(Call& call) {
    RequestBody body(call.req.body);
    std::string email = body.text("email");
    std::string code = body.text("code");
    std::string password = body.text("new_password");
    if (body.fault()) {
        return *body.fault();
    }
    auto account = takeCode(email, code, kReset);
    if (!account) {
        return account.error();
    }
    // A password refused here leaves the code pending and costs no try, so the caller can send the
    // same code again with a better one.
    if (auto good = checkNewPassword(password); !good) {
        return good.error();
    }
    (*account)->password = hashPassword(password);
    (*account)->resetCode.hash.clear();
    (*account)->failedLogins = 0;
    return ok({{"message", "Password updated."}});
}

Reply Service::me(Call& call) {
    for (const auto& a : state_.accounts) {
        if (a.id == call.accountId) {
            return ok({{"id", a.id}, {"email", a.email}, {"created_at", rfc3339(a.createdAt)}});
        }
    }
    return notFound("account");
}

Reply Service::listKeys(Call& call) {
    json keys = json::array();
    for (const auto& k : state_.apiKeys) {
        if (k.accountId == call.accountId) {
            keys.push_back({{"id", k.id},
                            {"name", k.name},
                            {"key_prefix", k.prefix},
                            {"created_at", rfc3339(k.createdAt)},
                            {"expires_at", nullptr}});
        }
    }
    return ok({{"keys", keys}, {"count", keys.size()}});
}

Reply Service::createKey(Call& call) {
    RequestBody body(call.req.body);
    std::string name = body.text("name");
    if (body.fault()) {
        return *body.fault();
    }
    // `text` accepts an empty string as present, so the lower bound has to be checked here. The
    // length is in bytes.
    if (name.empty() || name.size() > 100) {
        return invalid("name must be 1 to 100 characters");
    }
    auto [id, key] = issueKey(call.accountId, name);
    return ok({{"id", id}, {"name", name}, {"key", key}}, 201);
}

Reply Service::revokeKey(Call& call) {
    std::string id = call.param(1);
    for (auto it = state_.apiKeys.begin(); it != state_.apiKeys.end(); ++it) {
        // Another account's key gets the same 404 as an unknown id. The loop must end right after
        // `erase`, because the iterator is no longer valid.
        if (it->id == id && it->accountId == call.accountId) {
            state_.apiKeys.erase(it);
            return noContent();
        }
    }
    return notFound("API key " + id);
}

}  // namespace orvex::emulator

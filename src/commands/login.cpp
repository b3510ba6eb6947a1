/*
 * Logs in by API key or by email and password and saves the resulting key for later commands.
 * runLogin picks the way and gathers the input; each execute function then checks its input, asks
 * the service, and calls saveFreshLogin only after the service has accepted, so a refused login
 * does not reach the saved configuration. The password goes to the service and is not passed to
 * the saving step.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/auth.hpp"
#include "commands/login.hpp"
#include "commands/session.hpp"
#include "term/line_reader.hpp"
#include "text/control_escape.hpp"
#include "text/trim.hpp"

namespace orvex::commands {

namespace {

// The example comments all begin in one column, so the spacing below is exact.
const char* const kLoginLong =
    "Login to Orvex with email/password or API key.\n"
    "\n"
    "If you have an account, use email and password to authenticate.\n"
    "This will generate a new API key and save it for future requests.\n"
    "\n"
    "Alternatively, if you already have an API key, use --api-key to login directly.\n"
    "\n"
    "Examples:\n"
    "  orvex login                           # Interactive email/password prompt\n"
    "  orvex login user@example.com          # Email as positional arg\n"
    "  orvex login --email user@example.com  # Email provided, prompt for password\n"
    "  orvex login --api-key YOUR_API_KEY    # Direct API key login";

constexpr cli::Opt<std::string> kAPIKey{"api-key", "API key (direct login)"};
constexpr cli::Opt<std::string> kEmail{"email", "Email address"};
constexpr cli::Opt<std::string> kPassword{"password", "Password"};

constexpr int kUnauthorized = 401;

// Stores what a login yields: the URL in effect and the key, nothing of the old file.
// A key given on the command line wins over everything else: nothing is asked.
Result<> runLogin(cli::Context& ctx) {
    const Services s = services(ctx);
    const std::string apiKey = ctx.flags.get(kAPIKey);
    // An empty --api-key counts as not given and leads on to the email; one of only spaces is
    // taken as given and refused by executeAPIKeyLogin.
    if (!apiKey.empty()) {
        return executeAPIKeyLogin(s, apiKey);
    }
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, s.out, s.terminal);
    if (!email) {
        return fail(email.error());
    }
    auto password = readPassword(ctx.flags.get(kPassword), "Password: ", s.out, s.terminal);
    if (!password) {
        return fail(password.error());
    }
    return executeEmailPasswordLogin(s, *email, *password);
}

}  // namespace

Result<> executeAPIKeyLogin(const Services& s, const std::string& apiKey) {
    if (text::isBlank(apiKey)) {
        return fail("API key is required");
    }
    // The client is built with the key being tried, not the one in the configuration, and GetMe
    // serves as the test of it.
    auto c = s.clientWithKey(apiKey);
    auto me = c.GetMe();
    if (!me) {
        // The pointer is null when the error carries no APIError, so it is tested before the
        // status is read. A 401 becomes "invalid API key"; a 500, say, is reported behind "login
        // failed".
        const APIError* api = me.error().api();
        if (api != nullptr && api->StatusCode == kUnauthorized) {
            return fail("invalid API key");
        }
        return fail(me.error().wrap("login failed"));
    }
    const std::string savePath = s.configPath();
    if (auto saved = saveFreshLogin(s.config.ServerURL, apiKey, savePath); !saved) {
        return saved;
    }
    s.out << "Logged in as " << text::oneLine(me->Email) << "\n";
    s.out << "Config saved to " << savePath << "\n";
    return {};
}

Result<> executeEmailPasswordLogin(const Services& s, const std::string& email,
                                   const std::string& password) {
    // Both checks come before the client is made, so a refused email or password sends no request.
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    if (auto ok = requirePassword(password); !ok) {
        return ok;
    }
    auto c = s.client();
    auto r = c.Login(email, password);
    if (!r) {
        return fail(r.error().wrap("login"));
    }
    // The reply's key is checked too, before it can replace the saved one.
    if (auto issued = requireIssuedKey(r->APIKey); !issued) {
        return fail(issued.error().wrap("login"));
    }
    const std::string savePath = s.configPath();
    if (auto saved = saveFreshLogin(s.config.ServerURL, r->APIKey, savePath); !saved) {
        return saved;
    }
    s.out << "Login successful!\n";
    printKeySaved(s.out, savePath);
    return {};
}

// No account is required here, since a login has to work before there is a key.
cli::Command loginCommand() {
    return cli::Command{
        .use = "login [email]",
        .shortHelp = "Login to your Orvex account",
        .longHelp = kLoginLong,
        .flags =
            {
                kAPIKey,
                kEmail,
                kPassword,
            },
        .run = runLogin,
    };
}

}  // namespace orvex::commands

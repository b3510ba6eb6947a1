#include <unistd.h>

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
    const std::string serverURL = configInEffect(ctx).ServerURL;
    const std::string savePath = session(ctx).savePath();
    const std::string apiKey = ctx.flags.get(kAPIKey);
    if (!apiKey.empty()) {
        return executeAPIKeyLogin(serverURL, apiKey, savePath, ctx.out);
    }
    term::LineReader in(STDIN_FILENO);
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, ctx.out, in);
    if (!email) {
        return fail(email.error());
    }
    auto password = readPassword(ctx.flags.get(kPassword), "Password: ", ctx.out, in);
    if (!password) {
        return fail(password.error());
    }
    return executeEmailPasswordLogin(serverURL, *email, *password, savePath, ctx.out);
}

}  // namespace

Result<> executeAPIKeyLogin(const std::string& serverURL, const std::string& apiKey,
                            const std::string& savePath, std::ostream& out) {
    if (text::isBlank(apiKey)) {
        return fail("API key is required");
    }
    auto c = client::New(serverURL, apiKey);
    auto me = c.GetMe();
    if (!me) {
        const APIError* api = me.error().api();
        if (api != nullptr && api->StatusCode == kUnauthorized) {
            return fail("invalid API key");
        }
        return fail(me.error().wrap("login failed"));
    }
    if (auto saved = saveFreshLogin(serverURL, apiKey, savePath); !saved) {
        return saved;
    }
    out << "Logged in as " << text::oneLine(me->Email) << "\n";
    out << "Config saved to " << savePath << "\n";
    return {};
}

Result<> executeEmailPasswordLogin(const std::string& serverURL, const std::string& email,
                                   const std::string& password, const std::string& savePath,
                                   std::ostream& out) {
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    if (auto ok = requirePassword(password); !ok) {
        return ok;
    }
    auto c = client::New(serverURL, "");
    auto r = c.Login(email, password);
    if (!r) {
        return fail(r.error().wrap("login"));
    }
    if (auto issued = requireIssuedKey(r->APIKey); !issued) {
        return fail(issued.error().wrap("login"));
    }
    if (auto saved = saveFreshLogin(serverURL, r->APIKey, savePath); !saved) {
        return saved;
    }
    out << "Login successful!\n";
    printKeySaved(out, savePath);
    return {};
}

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

#include "term/prompt.hpp"

#include <ostream>
#include <utility>

#include "term/terminal.hpp"
#include "text/trim.hpp"

namespace orvex::term {

namespace {

constexpr std::string_view kPasswordContext = "read password";

void ask(std::ostream& out, std::string_view prompt) {
    out << prompt;
    out.flush();
}

Result<std::string> readTrimmed(LineReader& in, std::string_view context) {
    auto line = in.readLine();
    if (!line) {
        return fail(line.error().wrap(context));
    }
    if (!line->complete) {
        return fail(Error("EOF").wrap(context));
    }
    return std::string(text::trimSpace(line->text));
}

}  // namespace

Result<std::string> promptLine(std::ostream& out, LineReader& in, std::string_view prompt,
                               std::string_view context) {
    ask(out, prompt);
    return readTrimmed(in, context);
}

// A terminal that fails during the hidden read is not asked again with echo on: the
// user would type the secret where everyone can see it.
Result<std::string> promptPassword(std::ostream& out, LineReader& in, std::string_view prompt) {
    ask(out, prompt);
    auto hidden = readHiddenLine(in);
    if (!hidden) {
        return fail(hidden.error().wrap(kPasswordContext));
    }
    if (!*hidden) {
        return readTrimmed(in, kPasswordContext);
    }
    out << "\n";
    out.flush();
    return std::move(**hidden);
}

}  // namespace orvex::term

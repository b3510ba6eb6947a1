#include "cli/offers.hpp"

#include "text/printable.hpp"
#include "text/quote.hpp"

namespace orvex::cli {

namespace {

// Printable ASCII other than the space: the common case, taken without decoding.
bool plainASCII(char c) { return c > ' ' && c < '\x7f'; }

bool typeable(std::string_view value) {
    if (value.empty()) return false;
    for (size_t i = 0; i < value.size();) {
        if (plainASCII(value[i])) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = text::decodeUTF8(value, i, cp);
        if (n == 0 || cp == U' ' || !text::isPrintable(cp)) return false;
        i += n;
    }
    return true;
}

void appendPrintable(std::string& out, std::string_view description) {
    for (size_t i = 0; i < description.size();) {
        if (plainASCII(description[i]) || description[i] == ' ') {
            out += description[i++];
            continue;
        }
        char32_t cp = 0;
        const size_t n = text::decodeUTF8(description, i, cp);
        if (n == 0 || !text::isPrintable(cp)) {
            out += ' ';
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(description, i, n);
        i += n;
    }
}

}  // namespace

void Offers::add(std::string_view value, std::string_view description) {
    if (!value.starts_with(partial_) || !typeable(value)) return;
    text_ += lead_;
    text_ += value;
    if (descriptions_ && !description.empty()) {
        text_ += '\t';
        appendPrintable(text_, description);
    }
    text_ += '\n';
}

}  // namespace orvex::cli

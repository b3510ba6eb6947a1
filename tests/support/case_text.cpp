/*
 * Translates between case text with its %...% tokens and plain bytes. scan() walks the text from
 * one percent sign to the next, lets token() decide what starts there and builds a list of pieces;
 * expand() joins such a list into one string and refuses wildcards. escapeLine() goes the other
 * way and asks the same token() whether a percent sign would read back as a token, so a change
 * there reaches both directions. splitWords() stands apart: it splits a line by shell-like quoting
 * and leaves tokens alone.
 */
#include "support/case_text.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "text/utf8.hpp"

namespace orvex::e2e {

namespace {

// "1b 5b" or "1b5b" -> the bytes.
Outcome<std::string> decodeHex(std::string_view digits) {
    std::string bytes;
    // Holds the first digit of a pair, or -1 between pairs. "1b" gives 1 * 16 + 11 = 27; a digit
    // left over at the end is an error. Spaces are skipped wherever they stand, even inside a
    // pair.
    int high = -1;
    for (char c : digits) {
        if (c == ' ') {
            continue;
        }
        int d = text::hexDigitValue(c);
        if (d < 0) {
            return failure("bad digit in %HEX[" + std::string(digits) + "]%");
        }
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0 || bytes.empty()) {
        return failure("odd or empty %HEX[" + std::string(digits) + "]%");
    }
    return bytes;
}

// "1048577 6b" -> 1048577 bytes "k": a count, then the bytes to repeat in hex.
Outcome<std::string> decodeRepeat(std::string_view inside) {
    constexpr size_t kMaxBytes = size_t{64} << 20;
    const std::string whole = "%REPEAT[" + std::string(inside) + "]%";
    const size_t space = inside.find(' ');
    size_t count = 0;
    for (char c : inside.substr(0, space)) {
        // The limit is tested before each digit, so count stays below 10 * (kMaxBytes + 1) and
        // cannot wrap, however many digits there are.
        if (c < '0' || c > '9' || count > kMaxBytes) {
            return failure("bad count in " + whole);
        }
        count = count * 10 + static_cast<size_t>(c - '0');
    }
    if (space == 0 || space == std::string_view::npos) {
        return failure("expected a count and hex bytes in " + whole);
    }
    auto unit = decodeHex(inside.substr(space + 1));
    if (!unit) {
        return std::unexpected(unit.error());
    }
    if (count * unit->size() > kMaxBytes) {
        return failure("more than 64 MiB in " + whole);
    }
    std::string bytes;
    bytes.reserve(count * unit->size());
    for (size_t i = 0; i < count; ++i) {
        bytes += *unit;
    }
    return bytes;
}

std::optional<std::string_view> variable(std::string_view name, const Vars& vars) {
    // A known name with an empty value still gives a value, so its token vanishes from the text;
    // nullopt is for unknown names, which stay as written.
    if (name == "HOME") {
        return vars.home;
    }
    if (name == "SERVER") {
        return vars.server;
    }
    if (name == "PORT") {
        return vars.port;
    }
    if (name == "DEFAULT_SERVER") {
        return vars.defaultServer;
    }
    if (name == "SERVER2") {
        return vars.server2;
    }
    if (name == "PORT2") {
        return vars.port2;
    }
    return std::nullopt;
}

// A token that starts at rest[0] == '%': its length and the piece it stands for.
struct Token {
    size_t length = 0;
    Piece piece;
};

// There are three results: an error for a token that is opened but malformed, a Token, or an empty
// optional for an ordinary percent sign. The length runs from the opening sign to the end of the
// closing one: "%HEX[1b]%" has its "]%" at 7 and a length of 9.
Outcome<std::optional<Token>> token(std::string_view rest, const Vars& vars) {
    if (rest.starts_with("%HEX[")) {
        size_t end = rest.find("]%");
        if (end == std::string_view::npos) {
            return failure("unterminated %HEX[");
        }
        auto bytes = decodeHex(rest.substr(5, end - 5));
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        return Token{end + 2, Piece{Piece::Kind::Bytes, *bytes}};
    }
    if (rest.starts_with("%REPEAT[")) {
        size_t end = rest.find("]%");
        if (end == std::string_view::npos) {
            return failure("unterminated %REPEAT[");
        }
        auto bytes = decodeRepeat(rest.substr(8, end - 8));
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        return Token{end + 2, Piece{Piece::Kind::Bytes, std::move(*bytes)}};
    }
    if (rest.starts_with("%RE{")) {
        // The first "}%" ends the expression, so the pattern cannot hold that pair.
        size_t end = rest.find("}%");
        if (end == std::string_view::npos) {
            return failure("unterminated %RE{");
        }
        return Token{end + 2, Piece{Piece::Kind::Regex, std::string(rest.substr(4, end - 4))}};
    }
    if (rest.starts_with("%ANY%")) {
        return Token{5, Piece{Piece::Kind::Any, ""}};
    }
    if (rest.starts_with("%NOEOL%")) {
        return Token{7, Piece{Piece::Kind::NoEol, ""}};
    }
    size_t end = rest.find('%', 1);
    if (end != std::string_view::npos) {
        if (auto value = variable(rest.substr(1, end - 1), vars)) {
            return Token{end + 1, Piece{Piece::Kind::Bytes, std::string(*value)}};
        }
    }
    return std::optional<Token>{};
}

// Neighbouring literal text is joined: "a%HEX[62]%c" becomes the single piece abc.
void appendBytes(std::vector<Piece>& pieces, std::string_view bytes) {
    if (pieces.empty() || pieces.back().kind != Piece::Kind::Bytes) {
        pieces.push_back(Piece{});
    }
    pieces.back().text += bytes;
}

// Length of the valid UTF-8 sequence of two or more bytes at s[0], or 0.
size_t utf8Length(std::string_view s) {
    auto b = static_cast<uint8_t>(s[0]);
    // Lead bytes c2 to df start two bytes, e0 to ef three and f0 to f4 four. Bytes above f4 also
    // come out as 3 here and are turned down by the next test. The view must not be empty.
    size_t n = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 && b < 0xe0 ? 2 : 0;
    if (n == 0 || b > 0xf4 || s.size() < n) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<uint8_t>(s[i]) & 0xc0) != 0x80) {
            return 0;
        }
    }
    return n;
}

bool printable(char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); }

}  // namespace

Outcome<std::vector<Piece>> scan(std::string_view raw, const Vars& vars) {
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < raw.size()) {
        size_t next = raw.find('%', i);
        if (next == std::string_view::npos) {
            appendBytes(pieces, raw.substr(i));
            break;
        }
        appendBytes(pieces, raw.substr(i, next - i));
        auto t = token(raw.substr(next), vars);
        if (!t) {
            return std::unexpected(t.error());
        }
        if (!*t) {
            // Just the sign itself becomes text, and the scan resumes right after it. In "5% of
            // %HOME%" the second sign is therefore still free to open %HOME%.
            appendBytes(pieces, "%");
            i = next + 1;
            continue;
        }
        if ((*t)->piece.kind == Piece::Kind::Bytes) {
            // A replaced value is not scanned again, so a percent sign inside it stays plain text.
            appendBytes(pieces, (*t)->piece.text);
        } else {
            pieces.push_back((*t)->piece);
        }
        i = next + (*t)->length;
    }
    return pieces;
}

Outcome<std::string> expand(std::string_view raw, const Vars& vars) {
    auto pieces = scan(raw, vars);
    if (!pieces) {
        return std::unexpected(pieces.error());
    }
    std::string out;
    bool dropNewline = false;
    for (const Piece& p : *pieces) {
        if (p.kind == Piece::Kind::NoEol) {
            dropNewline = true;
            continue;
        }
        if (p.kind != Piece::Kind::Bytes) {
            return failure("%ANY% and %RE{..}% may only stand in expected output");
        }
        std::string_view text = p.text;
        // The line break must follow %NOEOL% directly to be dropped: "a%NOEOL%", a line break and
        // then b give ab.
        if (dropNewline && text.starts_with('\n')) {
            text.remove_prefix(1);
        }
        dropNewline = false;
        out += text;
    }
    return out;
}

std::string escapeLine(std::string_view line, const Vars& vars) {
    // The longest value first: one server's URL may begin with the other's
    // (http://127.0.0.1:4000 and http://127.0.0.1:40001).
    std::pair<std::string_view, std::string_view> names[] = {
        {vars.home, "%HOME%"},
        {vars.server, "%SERVER%"},
        {vars.server2, "%SERVER2%"},
        {vars.defaultServer, "%DEFAULT_SERVER%"},
    };
    // Values of equal length keep the order above, so %SERVER% wins when it equals
    // %DEFAULT_SERVER%.
    std::stable_sort(std::begin(names), std::end(names),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string out;
    std::string hex;
    // Unprintable bytes in a row gather in hex and share one token, 00 01 as %HEX[00 01]%. They
    // have to be flushed before anything else goes to out, or the bytes would change places.
    auto flushHex = [&] {
        if (!hex.empty()) {
            out += "%HEX[" + hex + "]%";
            hex.clear();
        }
    };
    auto addHex = [&](char c) {
        static const char digits[] = "0123456789abcdef";
        auto b = static_cast<uint8_t>(c);
        hex += hex.empty() ? "" : " ";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    };
    size_t i = 0;
    while (i < line.size()) {
        std::string_view rest = line.substr(i);
        bool named = false;
        for (const auto& [value, name] : names) {
            // An empty value would match everywhere without moving i on, and the loop would not
            // end.
            if (!value.empty() && rest.starts_with(value)) {
                flushHex();
                out += name;
                i += value.size();
                named = true;
                break;
            }
        }
        if (named) {
            continue;
        }
        size_t n = utf8Length(rest);
        // A '%' that would read back as a token is written as bytes, and so is the
        // first '-' of a line that would read back as a block header.
        bool tokenLike = false;
        if (rest[0] == '%') {
            auto t = token(rest, vars);
            // An error from token() counts as well, because scan() would fail on the same text. A
            // sign that opens nothing, as in "100%", stays as it is.
            tokenLike = !t || t->has_value();
        }
        // For example, "-- a --" becomes "%HEX[2d]%- a --".
        bool headerLike = i == 0 && line.starts_with("-- ") && line.ends_with(" --");
        if (n > 0) {
            flushHex();
            out += rest.substr(0, n);
            i += n;
        } else if (printable(rest[0]) && !tokenLike && !headerLike) {
            flushHex();
            out += rest[0];
            ++i;
        } else {
            addHex(rest[0]);
            ++i;
        }
    }
    flushHex();
    return out;
}

Outcome<std::vector<std::string>> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            ++i;
            continue;
        }
        // Set before the quotes are looked at, so '' gives an empty word. Adjoining parts make one
        // word: a'b c'd gives "ab cd".
        inWord = true;
        if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                return failure("unterminated ' in: " + std::string(line));
            }
            word += line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Inside double quotes a backslash escapes a double quote, a backslash, $ or a
                // backquote; before another character it stays in the word.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                word += line[i];
                ++i;
            }
            if (i >= line.size()) {
                return failure("unterminated \" in: " + std::string(line));
            }
            ++i;
        } else if (c == '\\' && i + 1 < line.size()) {
            // Outside quotes the next character is taken as it is; a backslash that ends the line
            // falls to the branch below and is kept.
            word += line[i + 1];
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

}  // namespace orvex::e2e

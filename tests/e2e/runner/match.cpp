/*
 * Compares program output with the expected text of a case, line by line, where expected lines may
 * hold variables, patterns and wildcards. Both texts are split into lines, the expected ones are
 * compiled, and a cheapest alignment turns them into a list of steps. That list is the one source
 * for the rest: the verdict asks whether it has a removal or an addition, the diff prints the
 * surroundings of those, and the updated case text is built from the same steps. No state is kept
 * between calls.
 */
#include "match.hpp"

#include <algorithm>
#include <optional>
#include <regex>
#include <vector>

namespace orvex::e2e {

namespace {

// The line as written is kept for diffs and updates. Without a pattern the line must equal
// literal; with one, literal is not consulted.
struct ExpectedLine {
    std::string raw;
    bool anyLines = false;
    bool noEol = false;
    std::string literal;
    std::optional<std::regex> pattern;
};

struct ActualLine {
    std::string text;
    bool noEol = false;
};

// Puts a backslash before characters with a meaning in regular expressions, so that fixed text
// stays fixed: "1.5" becomes "1\.5" and no longer matches "1x5".
std::string regexEscape(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Builds the literal and the regular expression side by side, since only the last piece decides
// which is needed. The fixed text "took ", an Any piece and " ms." give "took [\s\S]* ms\.". A
// line of fixed text alone never pays for compiling an expression.
Outcome<ExpectedLine> parseLine(std::string raw, const Vars& vars) {
    ExpectedLine line{.raw = raw};
    if (raw == "%ANYLINES%") {
        line.anyLines = true;
        return line;
    }
    auto pieces = scan(raw, vars);
    if (!pieces) {
        return std::unexpected(pieces.error());
    }
    // The marker is taken off only at the end of the line, so one that is still met in the loop
    // below stands in the middle and is an error.
    if (!pieces->empty() && pieces->back().kind == Piece::Kind::NoEol) {
        line.noEol = true;
        pieces->pop_back();
    }
    bool wild = false;
    std::string regex;
    for (const Piece& p : *pieces) {
        switch (p.kind) {
            case Piece::Kind::Bytes:
                line.literal += p.text;
                regex += regexEscape(p.text);
                break;
            case Piece::Kind::Any:
                wild = true;
                // The class matches any character at all, whereas a plain dot in this grammar
                // would stop at a carriage return.
                regex += "[\\s\\S]*";
                break;
            case Piece::Kind::Regex:
                wild = true;
                // The group keeps an alternation to itself: "a|b" after "x" must mean "xa" or
                // "xb", not "xa" or "b".
                regex += "(?:" + p.text + ")";
                break;
            case Piece::Kind::NoEol:
                return failure("%NOEOL% may only end the last line: " + raw);
        }
    }
    if (wild) {
        try {
            line.pattern.emplace(regex, std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
            return failure("bad regular expression in: " + raw + ": " + e.what());
        }
    }
    return line;
}

// A newline ends a line and does not start another: "a\nb\n" gives two lines, "a\n\nb" gives three
// with an empty one in the middle, and empty text gives none.
std::vector<std::string> splitRaw(std::string_view raw) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string_view::npos) {
            end = raw.size();
        }
        lines.emplace_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

Outcome<std::vector<ExpectedLine>> parseExpected(std::string_view raw, const Vars& vars) {
    std::vector<ExpectedLine> lines;
    for (std::string& text : splitRaw(raw)) {
        auto line = parseLine(std::move(text), vars);
        if (!line) {
            return std::unexpected(line.error());
        }
        // Looks back when a further line arrives, because only then is it known that the marked
        // line was not the last.
        if (!lines.empty() && lines.back().noEol) {
            return failure("%NOEOL% may only end the last line: " + lines.back().raw);
        }
        lines.push_back(std::move(*line));
    }
    return lines;
}

std::vector<ActualLine> splitActual(std::string_view actual) {
    std::vector<ActualLine> lines;
    for (std::string& text : splitRaw(actual)) {
        lines.push_back(ActualLine{std::move(text)});
    }
    // Text such as "a\nb" marks "b" as lacking its newline. Text that is not empty yields at least
    // one line, so back() is valid.
    if (!actual.empty() && !actual.ends_with('\n')) {
        lines.back().noEol = true;
    }
    return lines;
}

// A missing final newline must be expected explicitly, and an expected one must really be missing.
// The pattern has to cover the whole line, not just a part of it.
bool matches(const ExpectedLine& e, const ActualLine& a) {
    if (e.noEol != a.noEol) {
        return false;
    }
    if (e.pattern) {
        return std::regex_match(a.text, *e.pattern);
    }
    return e.literal == a.text;
}

// Absorb is an any-lines wildcard taking one actual line, and Skip is that wildcard ending, so
// neither counts as a difference. Remove and Add are the differences.
enum class Op { Equal, Absorb, Skip, Remove, Add };

// Both positions are those before the step is taken, even if the step uses only one of them, so
// that a hunk header can name a place on either side. For an Add after the last expected line, i
// equals the number of expected lines.
struct Step {
    Op op;
    size_t i;  // expected line
    size_t j;  // actual line
};

// The cheapest alignment, by dynamic programming over (expected, actual) suffixes:
// every expected line left out or actual line added costs one, wildcards cost nothing.
std::vector<Step> align(const std::vector<ExpectedLine>& e, const std::vector<ActualLine>& a) {
    const size_t n = e.size();
    const size_t m = a.size();
    // A cell holds the cost of aligning what is left from expected line i and actual line j. The
    // extra row and column stand for a side that is used up.
    std::vector<int> cost((n + 1) * (m + 1));
    std::vector<char> eq((n + 1) * (m + 1));
    auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
    // Filled from the end backwards, because a cell depends on those for i + 1 and j + 1.
    for (size_t i = n + 1; i-- > 0;) {
        for (size_t j = m + 1; j-- > 0;) {
            int& c = cost[at(i, j)];
            if (i == n) {
                c = static_cast<int>(m - j);
            } else if (e[i].anyLines) {
                // A wildcard either ends here and lets the next expected line take over, or takes
                // one actual line and stays in force.
                c = cost[at(i + 1, j)];
                if (j < m) {
                    c = std::min(c, cost[at(i, j + 1)]);
                }
            } else {
                c = 1 + cost[at(i + 1, j)];
                if (j < m) {
                    c = std::min(c, 1 + cost[at(i, j + 1)]);
                    // The result is kept so that the walk below need not run the regular
                    // expressions again.
                    eq[at(i, j)] = matches(e[i], a[j]);
                    if (eq[at(i, j)]) {
                        c = std::min(c, cost[at(i + 1, j + 1)]);
                    }
                }
            }
        }
    }
    // Walks forward from the start, taking a step whose cost agrees with the table. For expected
    // A, B and actual A, C the total is 2: A is equal, B is removed, C is added. Removal is tried
    // before addition, so a changed line shows its old form first.
    std::vector<Step> steps;
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        int c = cost[at(i, j)];
        if (i < n && e[i].anyLines) {
            // On a tie the wildcard goes on absorbing, so it takes as many lines as it can without
            // raising the cost.
            if (j < m && c == cost[at(i, j + 1)]) {
                steps.push_back({Op::Absorb, i, j++});
            } else {
                steps.push_back({Op::Skip, i++, j});
            }
        } else if (i < n && j < m && eq[at(i, j)] && c == cost[at(i + 1, j + 1)]) {
            steps.push_back({Op::Equal, i++, j++});
        } else if (i < n && c == 1 + cost[at(i + 1, j)]) {
            steps.push_back({Op::Remove, i++, j});
        } else {
            steps.push_back({Op::Add, i, j++});
        }
    }
    return steps;
}

// Puts an actual line into case notation, so that it can stand beside expected lines in a diff or
// be written into a case file.
std::string actualText(const ActualLine& a, const Vars& vars) {
    return escapeLine(a.text, vars) + (a.noEol ? "%NOEOL%" : "");
}

// Hunks of changed lines with three lines of context around each.
std::string renderDiff(std::string_view what, const std::vector<Step>& steps,
                       const std::vector<ExpectedLine>& e, const std::vector<ActualLine>& a,
                       const Vars& vars) {
    const size_t context = 3;
    std::vector<bool> show(steps.size());
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].op == Op::Remove || steps[k].op == Op::Add) {
            size_t lo = k >= context ? k - context : 0;
            // The upper bound is exclusive: a change at step 10 shows steps 7 to 13. Overlapping
            // ranges merge into one hunk.
            size_t hi = std::min(steps.size(), k + context + 1);
            std::fill(show.begin() + static_cast<long>(lo), show.begin() + static_cast<long>(hi),
                      true);
        }
    }
    std::string out =
        "--- expected " + std::string(what) + "\n+++ actual " + std::string(what) + "\n";
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!show[k]) {
            continue;
        }
        const Step& s = steps[k];
        // A header is due whenever the step before was hidden. Positions count from zero and are
        // printed from one.
        if (k == 0 || !show[k - 1]) {
            out += "@@ expected line " + std::to_string(s.i + 1) + ", actual line " +
                   std::to_string(s.j + 1) + " @@\n";
        }
        switch (s.op) {
            case Op::Equal:
                out += " " + e[s.i].raw + "\n";
                break;
            case Op::Absorb:
                out += " " + actualText(a[s.j], vars) + "\n";
                break;
            case Op::Skip:
                break;
            case Op::Remove:
                out += "-" + e[s.i].raw + "\n";
                break;
            case Op::Add:
                out += "+" + actualText(a[s.j], vars) + "\n";
                break;
        }
    }
    return out;
}

// Case text for the actual output: lines that matched keep their expected form.
std::string renderUpdate(const std::vector<Step>& steps, const std::vector<ExpectedLine>& e,
                         const std::vector<ActualLine>& a, const Vars& vars) {
    std::string out;
    // A wildcard that absorbed three lines appears in four steps with the same i, three Absorb and
    // one Skip. Remembering its index writes it back just once.
    std::optional<size_t> lastWildcard;
    for (const Step& s : steps) {
        if (s.op == Op::Equal) {
            out += e[s.i].raw + "\n";
        } else if (s.op == Op::Absorb || s.op == Op::Skip) {
            if (lastWildcard != s.i) {
                out += e[s.i].raw + "\n";
                lastWildcard = s.i;
            }
        } else if (s.op == Op::Add) {
            out += actualText(a[s.j], vars) + "\n";
        }
    }
    return out;
}

}  // namespace

// An error means that the expected text is malformed; a difference is reported through ok and diff
// instead. The updated text is filled in either way, and an empty name leaves the error without a
// prefix.
Outcome<TextCheck> checkText(std::string_view what, std::string_view expectedRaw,
                             std::string_view actual, const Vars& vars) {
    auto expected = parseExpected(expectedRaw, vars);
    if (!expected) {
        return std::unexpected(what.empty() ? expected.error()
                                            : std::string(what) + ": " + expected.error());
    }
    std::vector<ActualLine> lines = splitActual(actual);
    std::vector<Step> steps = align(*expected, lines);
    TextCheck check;
    check.ok = std::none_of(steps.begin(), steps.end(),
                            [](const Step& s) { return s.op == Op::Remove || s.op == Op::Add; });
    if (!check.ok) {
        check.diff = renderDiff(what, steps, *expected, lines, vars);
    }
    check.updated = renderUpdate(steps, *expected, lines, vars);
    return check;
}

// Matches one value as a single line without splitting it, so a newline inside the value is an
// ordinary character. The value counts as having its final newline, so an expected line that ends
// in %NOEOL% does not match.
Outcome<bool> matchLine(std::string_view expectedRaw, std::string_view actual, const Vars& vars) {
    auto line = parseLine(std::string(expectedRaw), vars);
    if (!line) {
        return std::unexpected(line.error());
    }
    return matches(*line, ActualLine{std::string(actual)});
}

}  // namespace orvex::e2e

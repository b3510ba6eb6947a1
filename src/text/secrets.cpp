#include "text/secrets.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "text/json_string.hpp"
#include "text/trim.hpp"

namespace orvex::text {

namespace {

// Escapes undone in turn: a JSON text quoted in another, an entity escaped again.
constexpr size_t kDecodeDepth = 3;

struct Registry {
    std::vector<std::string> forms;
    // Per form, the bytes at its start and end that are context, not secret, and stay.
    std::vector<std::pair<size_t, size_t>> context;
    size_t longest = 0;
    KeyRuns runs;
};

// One run, one thread: what was sent stays masked until the process ends.
Registry& registry() {
    static Registry r;
    return r;
}

void addForm(std::string_view form, size_t before = 0, size_t after = 0) {
    Registry& r = registry();
    if (form.size() < kShortestSecret ||
        std::find(r.forms.begin(), r.forms.end(), form) != r.forms.end()) {
        return;
    }
    r.forms.emplace_back(form);
    r.context.emplace_back(before, after);
    r.longest = std::max(r.longest, form.size());
}

std::string jsonInner(std::string_view text) {
    std::string quoted;
    appendJsonString(quoted, text);
    return quoted.substr(1, quoted.size() - 2);
}

// The text and, when it differs, the text as it stands inside a JSON string.
void addWithJSONForm(std::string_view text) {
    addForm(text);
    addForm(jsonInner(text));
}

// The runs of a key's lines taken together: an echo may wrap them at other columns.
void addRuns(std::string_view joined) {
    size_t start = 0;
    for (size_t i = 0; i <= joined.size(); ++i) {
        if (i == joined.size() || !isKeyRunByte(joined[i])) {
            registry().runs.addRunsOf(joined.substr(start, i - start));
            start = i + 1;
        }
    }
}

}  // namespace

void addSecret(std::string_view secret) {
    const std::string_view whole = trimSpace(secret);
    addWithJSONForm(whole);
    if (whole.find('\n') == std::string_view::npos) {
        return;
    }
    std::string joined;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('\n', start);
        if (end == std::string_view::npos) {
            end = whole.size();
        }
        const std::string_view line = trimSpace(whole.substr(start, end - start));
        if (!line.starts_with("-----")) {
            addWithJSONForm(line);
            joined += line;
        }
        start = end + 1;
    }
    addRuns(joined);
}

void addPassword(std::string_view password, std::string_view member) {
    addSecret(password);
    if (trimSpace(password).size() >= kShortestSecret || trimSpace(password).empty()) {
        return;
    }
    // As sent, and as an echo shows it once its escapes are undone.
    const std::string name = "\"" + jsonInner(member) + "\":\"";
    addForm(name + jsonInner(password) + "\"", name.size(), 1);
    addForm(name + std::string(password) + "\"", name.size(), 1);
}

const std::vector<std::string>& secretForms() { return registry().forms; }

size_t longestSecretForm() { return registry().longest; }

size_t secretReach() { return registry().longest * kWidestEscape; }

// A text looked at, and the escapes undone, level by level, to get it from the text
// given: where a secret was found in it is mapped back through them.
struct SecretFinder::View {
    std::string_view text;
    const std::vector<UndoneEscape>* levels;
    size_t depth;

    SecretSpan given(size_t begin, size_t end) const {
        for (size_t k = depth; k-- > 0;) {
            begin = positionBeforeUndoing(levels[k], begin, false);
            end = positionBeforeUndoing(levels[k], end, true);
        }
        return {begin, end};
    }
};

void SecretFinder::search(const View& view) {
    const Registry& r = registry();
    const std::string_view text = view.text;
    for (size_t f = 0; f < r.forms.size(); ++f) {
        const std::string& form = r.forms[f];
        const auto [before, after] = r.context[f];
        for (size_t from = 0; from + form.size() <= text.size();) {
            const void* hit =
                memmem(text.data() + from, text.size() - from, form.data(), form.size());
            if (hit == nullptr) {
                break;
            }
            const auto at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
            found_.push_back(view.given(at + before, at + form.size() - after));
            from = at + 1;
        }
    }
    if (r.runs.empty()) {
        return;
    }
    // Where a run begins, the text is covered to its end; runs that touch make one span.
    std::optional<SecretSpan> covered;
    for (size_t i = 0; i < text.size();) {
        if (!isKeyRunByte(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isKeyRunByte(text[end])) {
            ++end;
        }
        r.runs.find(text.data(), i, end, [&](size_t p) {
            if (covered && p <= covered->second) {
                covered->second = p + kShortestRun;
                return;
            }
            if (covered) {
                found_.push_back(view.given(covered->first, covered->second));
            }
            covered = SecretSpan{p, p + kShortestRun};
        });
        i = end;
    }
    if (covered) {
        found_.push_back(view.given(covered->first, covered->second));
    }
}

const std::vector<SecretSpan>& SecretFinder::find(std::string_view text) {
    found_.clear();
    const Registry& r = registry();
    if (r.forms.empty() && r.runs.empty()) {
        return found_;
    }
    search(View{text, escapes_, 0});
    std::string_view looked = text;
    for (size_t depth = 0; depth < kDecodeDepth; ++depth) {
        std::string& out = decoded_[depth % 2];
        if (!undoEscapes(looked, out, escapes_[depth])) {
            break;
        }
        looked = out;
        search(View{looked, escapes_, depth + 1});
    }
    if (found_.size() < 2) {
        return found_;
    }
    std::sort(found_.begin(), found_.end());
    size_t merged = 0;
    for (size_t k = 1; k < found_.size(); ++k) {
        if (found_[k].first <= found_[merged].second) {
            found_[merged].second = std::max(found_[merged].second, found_[k].second);
        } else {
            found_[++merged] = found_[k];
        }
    }
    found_.resize(merged + 1);
    return found_;
}

bool maskSecrets(std::string& text, SecretFinder& finder, std::string_view keep) {
    const std::vector<SecretSpan>& spans = finder.find(text);
    if (spans.empty()) {
        return false;
    }
    std::string masked;
    size_t shown = 0;
    bool changed = false;
    for (const auto& [begin, end] : spans) {
        const std::string_view secret(text.data() + begin, end - begin);
        if (secret.find_first_of(keep) != std::string_view::npos) {
            continue;
        }
        masked.append(text, shown, begin - shown);
        masked += kSecretMask;
        shown = end;
        changed = true;
    }
    if (!changed) {
        return false;
    }
    masked.append(text, shown);
    text.swap(masked);
    return true;
}

}  // namespace orvex::text

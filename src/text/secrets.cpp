#include "text/secrets.hpp"

#include <algorithm>
#include <cstring>

#include "text/json_string.hpp"
#include "text/trim.hpp"

namespace orvex::text {

namespace {

struct Registry {
    std::vector<std::string> forms;
    size_t longest = 0;
};

// One run, one thread: what was sent stays masked until the process ends.
Registry& registry() {
    static Registry r;
    return r;
}

void addForm(std::string_view form) {
    Registry& r = registry();
    if (form.size() < kShortestSecret ||
        std::find(r.forms.begin(), r.forms.end(), form) != r.forms.end()) {
        return;
    }
    r.forms.emplace_back(form);
    r.longest = std::max(r.longest, form.size());
}

// The text and, when it differs, the text as it stands inside a JSON string.
void addWithJSONForm(std::string_view text) {
    addForm(text);
    std::string quoted;
    appendJsonString(quoted, text);
    addForm(std::string_view(quoted).substr(1, quoted.size() - 2));
}

}  // namespace

void addSecret(std::string_view secret) {
    const std::string_view whole = trimSpace(secret);
    addWithJSONForm(whole);
    if (whole.find('\n') == std::string_view::npos) {
        return;
    }
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('\n', start);
        if (end == std::string_view::npos) {
            end = whole.size();
        }
        const std::string_view line = trimSpace(whole.substr(start, end - start));
        if (!line.starts_with("-----")) {
            addWithJSONForm(line);
        }
        start = end + 1;
    }
}

const std::vector<std::string>& secretForms() { return registry().forms; }

size_t longestSecretForm() { return registry().longest; }

const std::vector<SecretSpan>& SecretFinder::find(std::string_view text) {
    found_.clear();
    for (const std::string& form : secretForms()) {
        for (size_t from = 0; from + form.size() <= text.size();) {
            const void* hit =
                memmem(text.data() + from, text.size() - from, form.data(), form.size());
            if (hit == nullptr) {
                break;
            }
            const auto at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
            found_.emplace_back(at, at + form.size());
            from = at + 1;
        }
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

}  // namespace orvex::text

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/key_runs.hpp"
#include "text/unescape.hpp"

namespace orvex::text {

// What the output shows in place of a secret: the mask `config show` prints for a key it
// shows nothing of.
inline constexpr std::string_view kSecretMask = "********";

// A form shorter than this is never masked: a short or empty key would turn ordinary
// words into masks everywhere, and where the masks stand would tell the secret anyway.
inline constexpr size_t kShortestSecret = 8;

// Remembers, for the rest of the run, a secret the program sends to the service (the API
// key, a private key), so that the OutputFilter masks it in everything printed: a service
// or a proxy may repeat a request in its replies. Masked are the forms an echo carries it
// in, each at least kShortestSecret bytes long: the secret without the white space around
// it; the same as a JSON string escapes it (a request body); and, for a secret of several
// lines (a PEM file), each line without its white space, since an echo may break the text
// at its lines, and every run of kShortestRun bytes of its lines taken together; armour
// lines ("-----BEGIN ...") are no secret and stay. An echo may escape the text once more
// (JSON, HTML entities, \xNN): SecretFinder looks through those escapes.
void addSecret(std::string_view secret);

// A password sent as the text member `member` of a JSON body: masked like any secret, and
// one too short for that where it stands as that member's value ("password":"abc"), where
// it cannot be an ordinary word. Only the value is masked there.
void addPassword(std::string_view password, std::string_view member);

// The forms to mask, in no particular order; empty until a secret is added.
const std::vector<std::string>& secretForms();

// The length of the longest form; 0 when there is none.
size_t longestSecretForm();

// How many bytes of text an echo of the longest form can take once escaped: a writer that
// holds back this many bytes but one between its pieces sees every such echo whole.
size_t secretReach();

// Where a text holds a secret: [first, second).
using SecretSpan = std::pair<size_t, size_t>;

// Finds the registered secrets in texts; keeps its room from one text to the next.
class SecretFinder {
public:
    // Where `text` holds a secret, as written or once its escapes are undone, in order;
    // overlapping or adjacent finds make one span, shown as one mask.
    const std::vector<SecretSpan>& find(std::string_view text);

private:
    struct View;
    void search(const View& view);

    std::vector<SecretSpan> found_;
    std::string decoded_[2];
    std::vector<UndoneEscape> escapes_[3];
};

// Replaces each secret in `text` by kSecretMask, but leaves a secret alone where masking
// it would take `keep` bytes (a cell's separators) with it; false when nothing changed.
bool maskSecrets(std::string& text, SecretFinder& finder, std::string_view keep = {});

}  // namespace orvex::text

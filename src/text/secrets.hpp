#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::text {

// What the output shows in place of a secret: the mask `config show` prints for a key it
// shows nothing of.
inline constexpr std::string_view kSecretMask = "********";

// A form shorter than this is never masked: a short or empty key would turn ordinary
// words into masks everywhere.
inline constexpr size_t kShortestSecret = 8;

// Remembers, for the rest of the run, a secret the program sends to the service (the API
// key, a private key), so that the OutputFilter masks it in everything printed: a service
// or a proxy may repeat a request in its replies. Masked are the forms an echo carries it
// in, each at least kShortestSecret bytes long: the secret without the white space around
// it; the same as a JSON string escapes it (a request body); and, for a secret of several
// lines (a PEM file), each line without its white space, since an echo may break the text
// at its lines; armour lines ("-----BEGIN ...") are no secret and stay.
void addSecret(std::string_view secret);

// The forms to mask, in no particular order; empty until a secret is added.
const std::vector<std::string>& secretForms();

// The length of the longest form; 0 when there is none.
size_t longestSecretForm();

// Where a text holds a secret: [first, second).
using SecretSpan = std::pair<size_t, size_t>;

// Finds the registered secrets in texts; keeps its room from one text to the next.
class SecretFinder {
public:
    // Where `text` holds a secret form, in order; overlapping or adjacent finds make one
    // span, shown as one mask.
    const std::vector<SecretSpan>& find(std::string_view text);

private:
    std::vector<SecretSpan> found_;
};

}  // namespace orvex::text

/*
 * Hands the record's address and its JSON type to the shared document writer.
 */
#include "commands/balance_output.hpp"

#include "client/json_output.hpp"

namespace orvex::commands {

Result<> writeJSON(std::ostream& out, const BalanceOutput& r) {
    return client::writeJSONDocument(out, json::jsonTypeOf<BalanceOutput>(), &r);
}

}  // namespace orvex::commands

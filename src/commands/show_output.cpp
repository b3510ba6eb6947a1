/*
 * Instantiates the JSON writer for ShowOutput, so that other files can link to it.
 */
#include "commands/show_output.hpp"

#include "client/json_document.hpp"

namespace orvex::client {

template Result<> writeJSON(std::ostream&, const commands::ShowOutput&);

}  // namespace orvex::client

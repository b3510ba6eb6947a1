#pragma once

#include "client/records/account.hpp"
#include "client/records/fields.hpp"
#include "client/records/projects.hpp"

// The record `show --json` writes: the three replies the overview is made of, each as
// decoded, with its field table; its writer is client::writeJSON, instantiated in
// show_output.cpp.
namespace orvex::commands {

struct ShowOutput {
    client::MeResponse Account;
    client::ListProjectsResponse Projects;
    client::ListVMsResponse VMs;

    using Fields = client::FieldTable<client::Field<&ShowOutput::Account, "account">,
                                      client::Field<&ShowOutput::Projects, "projects">,
                                      client::Field<&ShowOutput::VMs, "vms">>;

    bool operator==(const ShowOutput&) const = default;
};

}  // namespace orvex::commands

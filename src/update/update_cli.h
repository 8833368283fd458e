// The release binary's maintainer options: `--version` prints the version,
// `--check-update [--allow-older]` asks the update server and prints what it
// offers. Nothing else in the program reaches the update service.
#pragma once

#include <optional>

#include "update/update_service.h"

namespace velune::update {

// The exit status when `argv` holds one of these options, nothing otherwise.
std::optional<int> run_maintainer_command(int argc, char** argv);

// Runs a check with `settings` on a main loop of its own and prints the
// answer; 0 when the server answered, 1 when the check failed, 2 when the
// service is not configured.
int print_update_check(UpdateSettings settings, bool allow_older);

}  // namespace velune::update

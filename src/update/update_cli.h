// The release binary's maintainer options: `--version` prints the version,
// `--check-update [--allow-older]` asks the update server and prints what it
// offers. Nothing else in the program reaches the update service.
#pragma once

#include <optional>

namespace velune::update {

// The exit status when `argv` holds one of these options, nothing otherwise.
std::optional<int> run_maintainer_command(int argc, char** argv);

}  // namespace velune::update

// What an install does, decided without touching the system: how the program
// was installed, whether a package may replace it, and the installer's command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/manifest.h"
#include "update/result.h"

namespace velune::update {

// The package's name, and where it puts the binary.
inline constexpr char kDebPackageName[] = "velune";

struct InstallFacts {
  std::string executable;      // the running binary's resolved path
  std::string package_binary;  // where the Debian package installs the binary
  // dpkg's list of the files of the installed package, when there is one.
  std::optional<std::string> dpkg_file_list;
  // The self-contained image the program runs from, as its runtime reports it.
  std::string running_image;
};

// The program counts as installed from the Debian package only when it runs
// from the package's binary path and dpkg lists that path as the package's own.
PackageKind detect_package_kind(const InstallFacts& facts);

// The privileged installer's command line for a downloaded Debian package.
// Every argument is fixed except `package_path`, which the service created;
// nothing from the manifest reaches it.
Result<std::vector<std::string>> deb_install_command(std::string_view package_path,
                                                     bool allow_downgrade);

struct DebFields {
  std::string package;
  std::string version;
};

// Reads the "Package:" and "Version:" lines of a package's control fields.
DebFields parse_deb_fields(std::string_view control);

// A downloaded package may be installed only when its own version is the one
// the manifest offered and, unless older versions were allowed, newer than the
// running one.
Result<Done> check_package_version(std::string_view package_version,
                                   std::string_view offered_version,
                                   std::string_view current_version, bool allow_older);

}  // namespace velune::update

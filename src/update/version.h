// Semantic versions and their precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velune::update {

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers after '-'
  std::string build;                    // after '+'; takes no part in the order
};

// Reads "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]" strictly: no leading 'v', no
// leading zeros in numbers, no empty identifiers. Anything else gives nothing.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b`. A
// pre-release precedes its release; build metadata is ignored.
int compare_versions(const Version& a, const Version& b);

}  // namespace velune::update

// The update manifest served at the endpoint, and the choice of the entry for
// the running platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velune::update {

// How the running program was installed; only a known kind adds its own
// platform key.
enum class PackageKind { unknown, deb, appimage };

// The keys to look up in `platforms`, most specific first: operating system,
// architecture and package kind ("linux-x86_64-deb"), then the first two.
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       PackageKind kind);

// The platform of this build.
std::string_view running_os();
std::string_view running_arch();

struct Manifest {
  std::string version;
  std::string notes;
  std::string pub_date;      // as received; empty when the manifest has none
  std::string url;           // of the package for this platform
  std::string signature;     // of that package
  std::string platform_key;  // the key used; empty for a single-platform manifest
};

struct ManifestReading {
  enum class Status {
    ok,
    unreadable,  // not a JSON object: the next endpoint may do better
    invalid,     // a manifest, but one this program cannot use: the check fails
  };
  Status status = Status::unreadable;
  Manifest manifest;
  std::string error;
};

// Larger documents are refused unread: a manifest is a few hundred bytes.
inline constexpr size_t kMaxManifestBytes = 1 << 20;

ManifestReading read_manifest(std::string_view body, const std::vector<std::string>& keys);

}  // namespace velune::update

/*
 * Decides from string prefixes alone whether an address belongs to the application, and builds the
 * entry address once on first call, kept for the rest of the program.
 */
#include "shell/navigation_policy.h"

#include <string>

#include "config.h"

namespace velune {

bool is_app_address(std::string_view uri) {
  const std::string_view origin = config::kOrigin;
  if (uri.substr(0, origin.size()) != origin) return false;
  // "velune://localhost.example/" shares the prefix but is another origin.
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool is_app_blob_address(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  if (uri.substr(0, kBlob.size()) != kBlob) return false;
  const std::string_view inner = uri.substr(kBlob.size());
  const std::string_view origin = config::kOrigin;
  // At least one character must follow the origin's slash, so "blob:" plus the origin and "/"
  // alone is refused.
  return inner.size() > origin.size() + 1 && inner.substr(0, origin.size()) == origin &&
         inner[origin.size()] == '/';
}

const char* entry_address() {
  static const std::string address =
      std::string(config::kOrigin) + "/" + config::kMainWindow.entry_document;
  return address.c_str();
}

}  // namespace velune

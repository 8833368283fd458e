#include "bridge/permissions.h"

#include <cctype>

namespace velune::bridge {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_control_or_space(unsigned char c) { return c <= 0x20 || c == 0x7f; }

}  // namespace

bool is_openable_address(std::string_view address) {
  for (char c : address) {
    if (is_control_or_space(static_cast<unsigned char>(c))) return false;
  }
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string scheme = lower(address.substr(0, colon));
  const std::string_view rest = address.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//") return false;
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // The host part, after any user information and before any port.
    const std::string_view host_port = authority.substr(authority.rfind('@') + 1);
    const std::string_view host = host_port.substr(0, host_port.find(':'));
    return !host.empty();
  }
  if (scheme == "mailto" || scheme == "tel") return !rest.empty();
  return false;
}

std::string safe_file_name(std::string_view proposed) {
  std::string name;
  name.reserve(proposed.size());
  for (char c : proposed) {
    const auto byte = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) ? '_' : c;
  }
  while (!name.empty() && name.front() == '.') name.front() = '_';
  if (name.empty()) return "copia.json";
  return name;
}

}  // namespace velune::bridge

#include "bridge/permissions.h"

#include <glib.h>

#include <cctype>

#include "shell/asset_request.h"

namespace velune::bridge {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_control_or_space(unsigned char c) { return c <= 0x20 || c == 0x7f; }

// The characters that reorder how text is shown (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), in UTF-8. An address carrying one
// can show the user another address than the one that opens.
bool has_bidirectional_control(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
    if (a == 0xD8 && b == 0x9C) return true;
    if (i + 2 >= text.size() || a != 0xE2) continue;
    const auto c = static_cast<unsigned char>(text[i + 2]);
    if (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) return true;
    if (b == 0x81 && c >= 0xA6 && c <= 0xA9) return true;
  }
  return false;
}

// A mail address may carry a subject, a body and copies, nothing else: some
// mail programs attach a local file named in the address.
bool has_only_plain_mail_fields(std::string_view rest) {
  const auto question = rest.find('?');
  if (question == std::string_view::npos) return true;
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    const std::string name = lower(percent_decode(field.substr(0, field.find('='))));
    if (name != "subject" && name != "body" && name != "cc" && name != "bcc") return false;
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return true;
}

}  // namespace

bool is_openable_address(std::string_view address) {
  for (char c : address) {
    if (is_control_or_space(static_cast<unsigned char>(c))) return false;
  }
  if (has_bidirectional_control(address) || has_bidirectional_control(percent_decode(address)))
    return false;
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string scheme = lower(address.substr(0, colon));
  const std::string_view rest = address.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    // Still encoded, so a stray "%" does not make the address unreadable.
    g_autofree gchar* host = nullptr;
    const std::string text(address);
    return g_uri_split(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
                       nullptr, nullptr, &host, nullptr, nullptr, nullptr, nullptr, nullptr) &&
           host && *host;
  }
  if (scheme == "mailto") return !rest.empty() && has_only_plain_mail_fields(rest);
  if (scheme == "tel") return !rest.empty();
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

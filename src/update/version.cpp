/*
 * Parses semantic version strings strictly and orders them by precedence. parse_version cuts build
 * metadata at the first '+', then the pre-release at the first '-', and requires exactly three
 * numeric core parts. compare_versions compares the core numbers, then the pre-release identifiers
 * one at a time through compare_identifier, and never looks at build.
 */
#include "update/version.h"

#include <charconv>

namespace velune::update {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text)
    if (!is_digit(c)) return false;
  return !text.empty();
}

// Rejects empty text, any non-digit and leading zeros ("07"; "0" alone passes); a number above
// UINT64_MAX makes from_chars report an error, so it gives nothing rather than wrapping.
std::optional<uint64_t> parse_number(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so "1..2" gives ["1", "", "2"] and "" gives [""]; callers rely on this to
// reject empty identifiers and trailing dots.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  for (std::string_view part : split(text, '.')) {
    if (part.empty()) return false;
    for (char c : part)
      if (!is_identifier_char(c)) return false;
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0')
      return false;
  }
  return true;
}

// Numeric identifiers compare by length first, which holds only because parsing forbids leading
// zeros: "10" against "9" is longer, so 1. Numeric precedes alphanumeric, and alphanumerics
// compare bytewise, so "RC" precedes "rc".
int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a), b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version version;
  // Build is cut first so that a '-' inside it, as in "1.0.0+build-5", is not taken for a
  // pre-release; the first remaining '-' starts the pre-release, so "1.0.0-rc-1" keeps "rc-1" as
  // one identifier.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    const std::string_view build = text.substr(plus + 1);
    if (!valid_identifiers(build, false)) return std::nullopt;
    version.build = std::string(build);
    text = text.substr(0, plus);
  }
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    const std::string_view prerelease = text.substr(dash + 1);
    if (!valid_identifiers(prerelease, true)) return std::nullopt;
    for (std::string_view part : split(prerelease, '.')) version.prerelease.emplace_back(part);
    text = text.substr(0, dash);
  }
  const std::vector<std::string_view> core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = parse_number(core[0]), minor = parse_number(core[1]),
             patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release follows its own pre-releases: "1.0.0" against "1.0.0-rc.1" gives 1.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  for (size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i)
    if (const int order = compare_identifier(a.prerelease[i], b.prerelease[i])) return order;
  // All shared identifiers are equal here, so the shorter list precedes: "1.0.0-alpha" comes
  // before "1.0.0-alpha.1".
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace velune::update

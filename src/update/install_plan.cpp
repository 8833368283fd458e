/*
 * Turns facts gathered elsewhere into install decisions without side effects: detect_package_kind
 * tells an AppImage, a dpkg-owned binary or neither, deb_install_command builds the pkexec apt-get
 * argument list after checking the package path, parse_deb_fields takes Package and Version from
 * control text, and check_package_version orders versions through parse_version and
 * compare_versions. lines_of and trim are the shared text helpers.
 */
#include "update/install_plan.h"

#include "update/version.h"

namespace velune::update {

namespace {

// Splits on '\n' without a trailing empty line: "a\nb\n" gives {"a","b"}, "a\n\nb" keeps the empty
// middle line, and empty text gives no lines. '\r' stays on each line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Strips spaces and tabs at both ends and a trailing '\r', so CRLF control text reads the same as
// LF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

PackageKind detect_package_kind(const InstallFacts& facts) {
  // A running image decides AppImage before any dpkg fact is looked at.
  if (!facts.running_image.empty()) return PackageKind::appimage;
  if (facts.executable.empty() || facts.executable != facts.package_binary ||
      !facts.dpkg_file_list)
    return PackageKind::unknown;
  // Needs an exact, untrimmed line in dpkg's list equal to the package's binary path.
  for (std::string_view line : lines_of(*facts.dpkg_file_list))
    if (line == facts.package_binary) return PackageKind::deb;
  return PackageKind::unknown;
}

Result<std::vector<std::string>> deb_install_command(std::string_view package_path,
                                                     bool allow_downgrade) {
  using R = Result<std::vector<std::string>>;
  // The path must be absolute, end in ".deb" (the shortest accepted is "/.deb") and hold no
  // newline.
  if (package_path.empty() || package_path.front() != '/')
    return R::failure(Error{ErrorCode::BadRequest, "la ruta del paquete no es absoluta"});
  if (package_path.size() < 5 || package_path.substr(package_path.size() - 4) != ".deb")
    return R::failure(Error{ErrorCode::BadRequest, "la ruta del paquete no termina en .deb"});
  if (package_path.find('\n') != std::string_view::npos)
    return R::failure(Error{ErrorCode::BadRequest, "la ruta del paquete contiene un salto de línea"});
  // The installer may not remove any other package to make room for this one.
  std::vector<std::string> command = {"pkexec", "/usr/bin/apt-get", "install", "--yes",
                                      "--no-remove"};
  // Added only when allowed; whether an older package is acceptable is decided separately by
  // check_package_version.
  if (allow_downgrade) command.emplace_back("--allow-downgrades");
  command.emplace_back(package_path);
  return R::success(std::move(command));
}

DebFields parse_deb_fields(std::string_view control) {
  DebFields fields;
  for (std::string_view line : lines_of(control)) {
    const size_t colon = line.find(':');
    // Lines without a colon and continuation lines starting with a space are skipped; names match
    // case-sensitively, a repeated field keeps its last value, and a missing one stays empty.
    if (colon == std::string_view::npos || line.empty() || line.front() == ' ') continue;
    const std::string_view name = line.substr(0, colon), value = trim(line.substr(colon + 1));
    if (name == "Package") fields.package = value;
    if (name == "Version") fields.version = value;
  }
  return fields;
}

Result<Done> check_package_version(std::string_view package_version,
                                   std::string_view offered_version,
                                   std::string_view current_version, bool allow_older) {
  using R = Result<Done>;
  // An empty version, then a mismatch with the manifest as exact text ("1.2" is not "1.2.0"), are
  // refused before either version is parsed.
  if (package_version.empty()) return R::failure(Error{ErrorCode::BadRequest, "el paquete no dice su versión"});
  if (package_version != offered_version)
    return R::failure(Error{ErrorCode::BadRequest, "el paquete es de la versión " + std::string(package_version) +
                      ", no de la " + std::string(offered_version) + " que ofrece el manifiesto"});
  const auto offered = parse_version(package_version);
  if (!offered)
    return R::failure(Error{ErrorCode::BadRequest, "la versión del paquete no es válida: " + std::string(package_version)});
  const auto current = parse_version(current_version);
  if (!current)
    return R::failure(Error{ErrorCode::BadRequest, "la versión instalada no es válida: " + std::string(current_version)});
  const int order = compare_versions(*offered, *current);
  // The same version is refused even when older ones are allowed; with package 1.3.0 and current
  // 1.2.0 the order is positive and the check passes.
  if (order == 0)
    return R::failure(Error{ErrorCode::BadRequest, "el paquete es de la versión instalada, " + std::string(current_version)});
  if (order < 0 && !allow_older)
    return R::failure(Error{ErrorCode::BadRequest, "el paquete (" + std::string(package_version) +
                      ") es más antiguo que la versión instalada, " +
                      std::string(current_version)});
  return R::success({});
}

}  // namespace velune::update

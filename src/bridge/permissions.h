#pragma once

// What the page may ask of the host: which addresses go to the desktop, which
// paths may be written, and how a proposed file name is made safe. Pure
// logic, no GTK, so every rule is tested without a display.

#include <set>
#include <string>
#include <string_view>

namespace velune::bridge {

// True for http and https addresses with a host, and for mailto and tel
// addresses; the scheme is compared ignoring case. A mailto address may
// carry only the fields subject, body, cc and bcc. Anything with spaces,
// control characters or characters that reorder text (written out or
// percent-encoded) is refused, as is every other scheme (file, javascript,
// data, custom ones).
bool is_openable_address(std::string_view address);

// The paths the save dialog, the folder chooser and the open dialog handed
// out during this run. Only those may be written (a file the save dialog
// returned), written into (a folder the folder chooser returned) or read (a
// file or folder the open dialog returned): one injected script must not be
// able to overwrite the user's shell profile or read their keys.
class GrantedPaths {
 public:
  void grant(std::string path) { paths_.insert(std::move(path)); }
  bool allows(std::string_view path) const { return has(paths_, path); }
  void grant_folder(std::string path) { folders_.insert(std::move(path)); }
  bool allows_folder(std::string_view path) const { return has(folders_, path); }
  void grant_read(std::string path) { reads_.insert(std::move(path)); }
  bool allows_read(std::string_view path) const { return has(reads_, path); }

 private:
  static bool has(const std::set<std::string>& set, std::string_view path) {
    return !path.empty() && path[0] == '/' && set.count(std::string(path)) > 0;
  }
  std::set<std::string> paths_;
  std::set<std::string> folders_;
  std::set<std::string> reads_;
};

// The name proposed in the save dialog: a bare file name. Path separators and
// control characters become "_", and a name that would still point elsewhere
// ("", ".", "..") or starts with a dot becomes a plain one.
std::string safe_file_name(std::string_view proposed);

}  // namespace velune::bridge

#pragma once

// Where a file the page offers as a download is saved, and what became of it.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <webkit2/webkit2.h>

namespace velune::bridge {

// `dir`/`name` with the name made safe; when that file exists, "name (2).ext",
// "name (3).ext"… until one does not. Never names an existing file.
std::string unique_download_path(const std::string& dir, std::string_view name,
                                 const std::function<bool(const std::string&)>& exists);

// How one download ended: the file it was saved to, or why it was not.
struct DownloadOutcome {
  std::string path;
  std::optional<std::string> error;
};

// Pairs each ended download with the page's question about it, whichever
// comes first: the page asks as it offers the file, and the download starts
// and may end before that question arrives. An answer nobody asked for is
// kept only among the latest few.
class DownloadLedger {
 public:
  using Waiter = std::function<void(const DownloadOutcome&)>;
  static constexpr size_t kKeptUnasked = 16;

  void wait_for(const std::string& uri, Waiter done);
  void ended(const std::string& uri, const DownloadOutcome& outcome);

 private:
  std::multimap<std::string, Waiter> waiting_;
  std::deque<std::pair<std::string, DownloadOutcome>> unasked_;
};

// Saves every download of the context into the user's download folder,
// without replacing an existing file.
void save_downloads_to_download_folder(WebKitWebContext* context);

// Calls `done` once the download of `uri` has ended, at once if it has.
void when_download_ends(const std::string& uri, DownloadLedger::Waiter done);

}  // namespace velune::bridge

/*
 * Sends every download of a web context into the user's download folder under a name that is not
 * yet taken, and pairs how each download ended with the page's question about it.
 * download_started_cb gives each download a Running record and connects three handlers that share
 * it. decide_destination_cb picks the path, failed_cb keeps the error, and finished_cb builds the
 * outcome and hands it to the single process-wide ledger. when_download_ends asks that same
 * ledger. The ledger answers at once from outcomes nobody has asked for yet, or keeps the waiter
 * until ended() reports that URI.
 */
#include "bridge/downloads.h"

#include <glib/gstdio.h>

#include <vector>

#include "bridge/permissions.h"

namespace velune::bridge {

// For example, with dir "/d" and the safe name "a.txt", if "/d/a.txt" and "/d/a (2).txt" both
// exist, the result is "/d/a (3).txt". Numbering starts at 2 and only counts upward.
std::string unique_download_path(const std::string& dir, std::string_view name,
                                 const std::function<bool(const std::string&)>& exists) {
  const std::string safe = safe_file_name(name);
  const auto dot = safe.rfind('.');
  // With no dot, or a dot only at index 0 as in a hidden name like ".notes", the whole name is the
  // stem and the extension is empty. So ".notes" becomes ".notes (2)" rather than " (2).notes".
  const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : safe.substr(dot);
  std::string candidate = dir + "/" + safe;
  for (int n = 2; exists(candidate); ++n) candidate = dir + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return candidate;
}

void DownloadLedger::wait_for(const std::string& uri, Waiter done) {
  // Only the first matching outcome is consumed. A second question about the same URI therefore
  // waits for a later end.
  for (auto it = unasked_.begin(); it != unasked_.end(); ++it) {
    if (it->first != uri) continue;
    // The outcome is moved out before erase invalidates the iterator, and `done` runs only after
    // the deque is consistent again.
    const DownloadOutcome outcome = std::move(it->second);
    unasked_.erase(it);
    done(outcome);
    return;
  }
  waiting_.emplace(uri, std::move(done));
}

void DownloadLedger::ended(const std::string& uri, const DownloadOutcome& outcome) {
  auto [first, last] = waiting_.equal_range(uri);
  if (first == last) {
    unasked_.emplace_back(uri, outcome);
    // Only the latest kKeptUnasked (16) unasked outcomes are kept, and the oldest is dropped
    // first. A question arriving after 16 other unasked endings then waits for another end of its
    // URI.
    if (unasked_.size() > kKeptUnasked) unasked_.pop_front();
    return;
  }
  // The waiters are moved out and erased before any is called. A waiter that calls wait_for or
  // ended again then cannot disturb the range being walked.
  std::vector<Waiter> waiters;
  for (auto it = first; it != last; ++it) waiters.push_back(std::move(it->second));
  waiting_.erase(first, last);
  for (const Waiter& done : waiters) done(outcome);
}

namespace {

// Never destroyed: a question still waiting at exit is not answered from a
// static destructor, after the engine is gone.
DownloadLedger& ledger() {
  static auto* instance = new DownloadLedger;
  return *instance;
}

// What one download knows while it runs.
struct Running {
  std::string uri;
  std::string path;
  std::optional<std::string> error;
};

std::string download_folder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  g_autofree gchar* fallback = g_build_filename(g_get_home_dir(), "Descargas", nullptr);
  std::string dir = special ? special : fallback;
  // Creates the folder with mode 0700 when it is missing; the result is not checked.
  g_mkdir_with_parents(dir.c_str(), 0700);
  return dir;
}

gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* running = static_cast<Running*>(data);
  running->path = unique_download_path(download_folder(), suggested ? suggested : "",
                                       [](const std::string& p) {
                                         return g_file_test(p.c_str(), G_FILE_TEST_EXISTS);
                                       });
  g_autofree gchar* uri = g_filename_to_uri(running->path.c_str(), nullptr, nullptr);
  // With overwrite off, WebKit does not replace a file that appears between the existence check
  // above and the write.
  webkit_download_set_allow_overwrite(download, FALSE);
  // Falls back to the plain path when it cannot be turned into a file URI.
  webkit_download_set_destination(download, uri ? uri : running->path.c_str());
  return TRUE;
}

void failed_cb(WebKitDownload*, GError* error, gpointer data) {
  // Only records the reason; finished_cb, which runs afterwards, builds the outcome.
  static_cast<Running*>(data)->error = error && error->message ? error->message : "error desconocido";
}

// Emitted last, after `failed` when the download failed.
void finished_cb(WebKitDownload* download, gpointer data) {
  auto* running = static_cast<Running*>(data);
  DownloadOutcome outcome{running->path, std::nullopt};
  // Prefers the destination WebKit reports over the path chosen earlier, when it converts back to
  // a file name.
  if (const char* destination = webkit_download_get_destination(download)) {
    g_autofree gchar* path = g_filename_from_uri(destination, nullptr, nullptr);
    if (path) outcome.path = path;
  }
  if (running->error)
    outcome.error = "No se pudo escribir «" + outcome.path + "»: " + *running->error;
  ledger().ended(running->uri, outcome);
}

void download_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  auto* running = new Running{uri ? uri : "", "", std::nullopt};
  // The record belongs to the download's object data and is freed with the download. The three
  // handlers sharing the pointer therefore never outlive it.
  g_object_set_data_full(G_OBJECT(download), "velune-running", running,
                         [](gpointer data) { delete static_cast<Running*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), running);
  g_signal_connect(download, "failed", G_CALLBACK(failed_cb), running);
  g_signal_connect(download, "finished", G_CALLBACK(finished_cb), running);
}

}  // namespace

void save_downloads_to_download_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started_cb), nullptr);
}

void when_download_ends(const std::string& uri, DownloadLedger::Waiter done) {
  ledger().wait_for(uri, std::move(done));
}

}  // namespace velune::bridge

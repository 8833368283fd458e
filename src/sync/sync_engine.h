// Syncs the journal with a folder that a sync tool carries between
// computers. One pass reads what changed in the folder and in the journal,
// merges each record by the folder format's rule, writes the journal in one
// transaction and the folder file by file. The engine keeps what it last
// synced in a database of its own beside the journal (never in the journal,
// so a restored snapshot reads as a change made here, and never in the
// folder). Runs on the journal store's thread; no GTK.
#pragma once

#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/journal_store.h"
#include "sync/sync_format.h"

namespace velune::sync {

struct BadFile {
  std::string path;  // relative to the folder
  std::string why;
};

struct PassReport {
  bool ok = true;
  std::string error;
  // A pass not allowed to change the journal stopped because the folder
  // holds changes for it: the page should ask for a whole pass.
  bool needs_journal = false;
  bool journal_changed = false;
  std::set<std::string> profiles_changed;  // profile names whose lists changed
  bool shared_changed = false;             // the intentions changed
  bool profile_list_changed = false;
  int files_written = 0;
  int conflicts_added = 0;
  int devices = 0;
  std::vector<BadFile> bad_files;
  std::string json() const;
};

class SyncEngine {
 public:
  // `ledger_path`: the engine's database; its folder must exist.
  explicit SyncEngine(std::string ledger_path);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  bool ok() const { return db_ != nullptr; }
  const std::string& open_error() const { return open_error_; }

  std::string folder();
  std::string device_id();
  std::string device_name();
  // Starts syncing with `folder` (an existing directory); a folder other
  // than the last one starts afresh. Writes nothing into the folder.
  StoreResult start(const std::string& folder);
  // Stops syncing and forgets what was synced; the folder stays as it is.
  StoreResult stop();

  // One pass at `now_ms` (UTC milliseconds by this computer's clock). With
  // `may_change_journal` false it stops before writing anything once it
  // finds the folder holds changes for the journal.
  PassReport pass(JournalStore& store, bool may_change_journal, long long now_ms);

  // {folder, device, deviceName, lastSync, devices, error, badFiles, conflicts}
  std::string state_json();
  // The conflict list, each with the version now in the journal:
  // [{id, profile, kind, item, title, found, other: {record, updated_at,
  // device, deviceName}, current: record | null}]
  std::string conflicts_json(JournalStore& store);
  // Keeps the journal's version (`keep_other` false) or the other one, which
  // then becomes a change made here at `now_ms`; the entry leaves the list.
  // Gives {profile} of the record changed, or {} when nothing changed.
  StoreResult resolve(JournalStore& store, long long id, bool keep_other, long long now_ms);

  void set_device_name_for_testing(const std::string& name);
  // Forgets the rows' times, so the next pass fingerprints every record.
  void forget_row_times_for_testing();

  // What was last synced of one record.
  struct LedgerEntry {
    Stamp stamp;
    bool deleted = false;
    std::string hash;
    std::string row;
    std::vector<Stamp> history;
    // The journal row's time of change when `hash` was taken from it; -1
    // when unknown. While the row's time is the same, so is its text.
    long long row_at = -1;
  };

 private:

  std::string config(const char* key);
  void set_config(const char* key, const std::string& value);
  int exec(const char* sql);

  std::string path_;
  std::string open_error_;
  sqlite3* db_ = nullptr;
  friend class PassRun;
};

// Writes `text` to `path` through a temporary name in the same folder, then
// renames it; `durable` flushes the file first. Gives the reason on failure.
std::optional<std::string> write_file_replacing(const std::string& path, const std::string& text,
                                                bool durable);

}  // namespace velune::sync

// Keeping the journal safe: checking the file before the store opens it and
// setting a bad one aside, copying a stored value aside, and the automatic
// snapshots. The store owns one and lends it its connection; this part never
// reads or writes the journal's records itself, beyond counting the dreams.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/store_result.h"

struct sqlite3;
typedef struct _GDateTime GDateTime;

namespace velune {

// The local time now, as a new reference. The store asks it for the names of
// set-aside files and snapshots and for the day of the daily snapshot.
using JournalClock = std::function<GDateTime*()>;
// Replaces the clock of every store opened afterwards (the automation build
// drives it from its test's environment). An empty function restores the
// system clock.
void set_journal_clock_for_testing(JournalClock clock);
// A clock that starts at `local_time` ("YYYY-MM-DDTHH:MM:SS", local) and runs
// on from there; an empty function when the text is not such a time.
JournalClock journal_clock_starting_at(const char* local_time);

// How a failed snapshot and a failed restore begin telling the user why.
inline constexpr std::string_view kSnapshotAction = "No se pudo hacer la copia automática del diario";
inline constexpr std::string_view kRestoreAction = "No se pudo restaurar la copia";

class JournalKeeping {
 public:
  enum class State { Ok, SetAside, ReadOnly, Unusable };

  // Takes the clock set for testing, if any, at the time it is made.
  explicit JournalKeeping(std::string journal_path);

  // Before the store opens the file: a file of another program, a damaged
  // one or a folder at the journal's path is moved aside untouched, and the
  // partial files of snapshots an earlier run never finished are removed.
  // False when the journal cannot be used at all (see open_error()).
  bool prepare_file();
  // Moves a journal found damaged only once opened out of the way; false,
  // with the journal unusable, when even that fails.
  bool move_aside(const std::string& reason);
  // The store could not open its connection; `error` is the text for the
  // user.
  void mark_unusable(const std::string& error);
  // The store could not open the journal for writing but reads a copy of
  // it: the snapshots, the restore and copies aside are refused.
  void mark_read_only(const std::string& error);
  // The connection the snapshots copy and the restore writes into; null
  // while the journal is closed.
  void attach(sqlite3* db) noexcept { db_ = db; }

  State state() const noexcept { return state_; }
  // Empty while the journal is usable.
  const std::string& open_error() const noexcept { return open_error_; }
  // The answer to every operation while the journal cannot be used.
  Error unusable() const { return {ErrorCode::Unusable, open_error_}; }

  // {state: "ok" | "setAside" | "readOnly" | "unusable", journal, aside,
  // reason}.
  StoreResult status() const;
  // Writes `value`, stored under `key`, into a new file of the set-aside
  // folder; gives {path}.
  StoreResult write_aside(std::string_view key, std::string_view value);
  // A snapshot for one of the page's reasons; gives {name, date, reason,
  // dreams}.
  StoreResult snapshot(std::string_view reason);
  StoreResult list_snapshots() const;
  // The first call on a day with no daily snapshot yet takes one (when the
  // journal holds anything). Failures are logged: the journal goes on.
  void take_daily_snapshot();
  // Puts the named snapshot's pages into the journal, after taking a
  // snapshot of the present state; gives {undo: that snapshot}. The caller
  // keeps whatever must outlive the restore (the draft).
  StoreResult restore(std::string_view name);
  // Removes every snapshot, set-aside value and set-aside journal.
  bool remove_kept_copies(std::string& error);

 private:
  GDateTime* now() const;
  void remove_stale_partials();
  std::string read_only_reason() const;
  StoreResult make_snapshot(std::string_view reason);

  std::string path_;
  std::string snapshots_dir_;
  std::string aside_dir_;
  JournalClock clock_;
  State state_ = State::Ok;
  std::string open_error_;
  std::string set_aside_path_;
  std::string state_reason_;
  sqlite3* db_ = nullptr;
};

}  // namespace velune

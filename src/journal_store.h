// Durable key-value store for the page's journal, kept in one SQLite file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
typedef struct _GDateTime GDateTime;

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

// Outcome of one store operation. A failed result carries a Spanish text that
// can be shown to the user as is; a successful get carries the value, or
// nothing when the key is absent.
class StoreResult {
 public:
  static StoreResult done();
  static StoreResult found(std::string value);
  static StoreResult absent();
  static StoreResult failed(std::string message);
  // A list kept as rows: the whole list as one text, and its row ids in
  // order, separated by commas.
  static StoreResult found_list(std::string value, std::string rows);

  bool ok() const noexcept { return ok_; }
  const std::string& error() const noexcept { return error_; }
  const std::optional<std::string>& value() const noexcept { return value_; }
  std::optional<std::string> take_value() { return std::move(value_); }
  // Set only by get_list on a list kept as rows.
  const std::optional<std::string>& rows() const noexcept { return rows_; }
  // A part of a list kept as rows (get_list_part): the records from `start`
  // on, in `value` as a JSON array and in `rows` as their ids, out of
  // `total` records in the whole list.
  static StoreResult found_part(std::string value, std::string rows, size_t start, size_t total);
  size_t part_start() const noexcept { return part_start_; }
  size_t part_total() const noexcept { return part_total_; }

 private:
  StoreResult(bool ok, std::string error, std::optional<std::string> value);

  bool ok_;
  std::string error_;
  std::optional<std::string> value_;
  std::optional<std::string> rows_;
  size_t part_start_ = 0;
  size_t part_total_ = 0;
};

// Which part of a list to read: the `count` records that end just before
// record `end` (the list's end when absent). Parsed from "END,COUNT" with
// END empty for the end; false when the text is not of that form.
struct ListPart {
  std::optional<size_t> end;
  size_t count = 0;
};
bool parse_list_part(std::string_view text, ListPart& part);

// A change to a list kept as rows. Each row holds one record's JSON text
// under an id the page chose. `order`, when present, is the complete list
// of row ids as it now stands: rows missing from it are dropped.
struct ListPatch {
  std::vector<std::pair<std::string, std::string>> put;
  std::optional<std::vector<std::string>> order;
};

// Row ids are short: one to sixteen characters of 0-9 and a-z.
bool is_valid_row_id(std::string_view id);

// One connection to the journal database. Not thread-safe: use it from one
// thread at a time (StoreWorker keeps it on its own thread).
class JournalStore {
 public:
  // The directory of `path` must exist; the file is created when absent.
  // A file that is damaged or not a journal of this program is moved aside
  // (never written to) and a fresh journal is made in its place; when even
  // that is impossible, the failure is kept and returned by every later
  // operation.
  explicit JournalStore(std::string path);
  ~JournalStore();

  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  bool is_open() const noexcept { return db_ != nullptr; }
  // Empty when the database opened.
  const std::string& open_error() const noexcept { return open_error_; }

  // Each call is one transaction, committed and synced before it returns.
  // A key holds either a plain text or a list kept as rows; get gives the
  // whole text either way, a list as "[" + its rows joined by "," + "]".
  StoreResult get(std::string_view key);
  // Like get, and for a list kept as rows also its row ids in order.
  StoreResult get_list(std::string_view key);
  // One part of a list kept as rows, so that a long list can be read a
  // part at a time, its end first; a key holding a plain text answers
  // with the whole text and no rows, as get_list does.
  StoreResult get_list_part(std::string_view key, const ListPart& part);
  StoreResult set(std::string_view key, std::string_view value);
  // Writes only what changed. Without an order every row put must already
  // exist; with one, every id in it must exist or be put. A patch that does
  // not fit what is stored changes nothing and fails, so the caller can send
  // the whole list instead.
  StoreResult set_list(std::string_view key, const ListPatch& patch);
  StoreResult remove(std::string_view key);
  StoreResult clear();
  // Writes every pair in one transaction: all of them are stored, or none.
  StoreResult set_many(const std::vector<std::pair<std::string, std::string>>& entries);

  // The keeping operations answer with a JSON text. status() gives
  // {state: "ok" | "setAside" | "unusable", journal, aside, reason}.
  StoreResult status();
  StoreResult set_aside(std::string_view key);
  StoreResult snapshot(std::string_view reason);
  StoreResult list_snapshots();
  StoreResult restore_snapshot(std::string_view name);
  // The first call on a day with no daily snapshot yet takes one (when the
  // journal holds anything). Failures are logged: the journal goes on.
  void take_daily_snapshot();

  // Test hooks: read a pragma of this connection (name of lowercase letters
  // and underscores only), and cap the file size to simulate a full disk.
  std::optional<std::string> pragma_for_testing(std::string_view name);
  bool limit_pages_for_testing(long long max_pages);

 private:
  enum class State { Ok, SetAside, Unusable };

  void open();
  int open_connection(std::string& error);
  bool move_aside(const std::string& reason);
  bool passes_quick_check();
  StoreResult make_snapshot(std::string_view reason);
  bool remove_kept_copies(std::string& error);
  GDateTime* now() const;
  void close() noexcept;
  StoreResult failure(std::string_view action, int code) const;
  StoreResult read(std::string_view key, bool with_rows, const ListPart* part = nullptr);
  int exec(const char* sql);
  int drop_list(std::string_view key);
  StoreResult apply_list(std::string_view key, const ListPatch& patch);

  std::string path_;
  std::string open_error_;
  std::string snapshots_dir_;
  std::string aside_dir_;
  JournalClock clock_;
  State state_ = State::Ok;
  std::string set_aside_path_;
  std::string state_reason_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_stmt_ = nullptr;
  sqlite3_stmt* set_stmt_ = nullptr;
  sqlite3_stmt* remove_stmt_ = nullptr;
  sqlite3_stmt* list_order_stmt_ = nullptr;
  sqlite3_stmt* list_row_stmt_ = nullptr;
  sqlite3_stmt* list_ids_stmt_ = nullptr;
  sqlite3_stmt* list_update_stmt_ = nullptr;
  sqlite3_stmt* list_upsert_stmt_ = nullptr;
  sqlite3_stmt* list_delete_row_stmt_ = nullptr;
  sqlite3_stmt* list_set_order_stmt_ = nullptr;
  sqlite3_stmt* list_drop_rows_stmt_ = nullptr;
  sqlite3_stmt* list_drop_order_stmt_ = nullptr;
};

// Builds the user-facing text for a failed SQLite call: the action, a plain
// Spanish reason chosen from the result code, and SQLite's own message.
std::string describe_store_failure(std::string_view action, int sqlite_code,
                                   std::string_view sqlite_message);

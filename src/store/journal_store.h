// Durable key-value store for the page's journal, kept in one SQLite file.
#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/journal_keeping.h"
#include "store/store_result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velune {

// Which part of a list to read: the `count` records that end just before
// record `end` (the list's end when absent). Parsed from "END,COUNT" with
// END empty for the end; false when the text is not of that form.
struct ListPart {
  std::optional<size_t> end;
  size_t count = 0;
};
bool parse_list_part(std::string_view text, ListPart& part);

// A save too large for one message arrives as slices: each slice is a
// message of its own, numbered from 0 and carrying the same `token`, and the
// last one (`commit`) also carries the order or placing. The store keeps the
// rows of the earlier slices in memory, not on disk, and writes everything in
// the transaction of the last one.
struct ListStage {
  std::string token;
  size_t slice = 0;
  bool commit = false;
};

// Tokens are short: one to thirty-two characters of 0-9 and a-z.
bool is_valid_stage_token(std::string_view token);

// The most the store holds of slices not yet committed, all keys together,
// in bytes of their rows' texts: as much as one message may carry.
inline constexpr size_t kMaxStagedText = 256u * 1024 * 1024;

// A change to a list kept as rows. Each row holds one record's JSON text
// under an id the page chose. `order`, when present, is the complete list
// of row ids as it now stands: rows missing from it are dropped.
struct ListPatch {
  std::vector<std::pair<std::string, std::string>> put;
  std::optional<std::vector<std::string>> order;
  // Without `order`, the list may still gain and lose rows without being
  // sent whole: the rows in `drop` are removed, then each pair of `place`
  // puts a new row of `put` right after a row the list holds by then (an
  // empty id: at its start), in turn.
  std::vector<std::string> drop;
  std::vector<std::pair<std::string, std::string>> place;
  // Set when the change arrives in slices (see ListStage).
  std::optional<ListStage> stage;
};

// Row ids are short: one to sixteen characters of 0-9 and a-z.
bool is_valid_row_id(std::string_view id);

// A row of a list as the folder sync reads and writes it: its id, its
// record's JSON text, and when that text last changed (UTC milliseconds, 0
// when unknown). A row put with an empty id is a new record at the list's end.
struct SyncRow {
  std::string row;
  std::string value;
  long long updated_at = 0;
  bool has_value = true;  // false for a row whose text was not asked for
};
// Whether the folder sync needs the text of a row it knows by its id and
// time of change.
using SyncRowWanted = std::function<bool(const std::string& row, long long updated_at)>;

// What a key holds, for the folder sync: nothing, a plain text, or rows.
struct SyncRead {
  bool exists = false;
  bool as_rows = false;
  std::string text;
  std::vector<SyncRow> rows;
};

// Changes the folder sync makes to one key. `text` replaces a plain text;
// otherwise `put` and `drop` change the list's rows, and `rebuild` first
// drops whatever the key held (a list kept as one text becomes rows);
// `remove` takes the key away.
struct SyncWrite {
  std::string key;
  std::optional<std::string> text;
  std::vector<SyncRow> put;
  std::vector<std::string> drop;
  bool rebuild = false;
  bool remove = false;  // the key goes, whatever it held
};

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
  const std::string& open_error() const noexcept { return keeping_.open_error(); }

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
  // A slice of a staged patch is only kept; its commit writes the rows of
  // every slice and its own in one transaction. Slice 0 starts a stage and
  // discards an unfinished one of the same key; a slice out of turn, of
  // another token, or beyond kMaxStagedText is refused and discards the
  // stage. Any other write of the key discards its stage too, so a commit
  // never lays older rows over a newer write.
  StoreResult set_list(std::string_view key, const ListPatch& patch);
  // Forgets every stage not yet committed (the page that sent them is gone).
  void discard_staged();
  // Bytes of rows held in stages, and a lower limit for them, for tests.
  size_t staged_bytes_for_testing() const { return staged_bytes_; }
  void limit_staged_for_testing(size_t bytes) { max_staged_ = bytes; }
  StoreResult remove(std::string_view key);
  StoreResult clear();
  // Writes every pair in one transaction: all of them are stored, or none.
  StoreResult set_many(const std::vector<std::pair<std::string, std::string>>& entries);

  // The folder sync's view: one key as stored, and its changes to several
  // keys written in one transaction (all of them, or none).
  StoreResult read_for_sync(std::string_view key, SyncRead& out);
  // The same, reading the text only of the rows `want` asks for.
  StoreResult read_for_sync(std::string_view key, SyncRead& out, const SyncRowWanted& want);
  // One row's text and time of change; `found` false when there is none.
  StoreResult read_row_for_sync(std::string_view key, const std::string& row, SyncRow& out,
                                bool& found);
  // The clock the store stamps changed rows with (UTC milliseconds).
  long long clock_ms() const;
  StoreResult apply_sync(const std::vector<SyncWrite>& writes);

  // The keeping operations answer with a JSON text. status() gives
  // {state: "ok" | "setAside" | "readOnly" | "unusable", journal, aside,
  // reason}.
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
  void set_clock_offset_for_testing(long long milliseconds) { clock_offset_ms_ = milliseconds; }

 private:
  void open();
  int open_connection(std::string& error);
  bool open_private_copy(const std::string& why);
  bool passes_quick_check();
  void close() noexcept;
  StoreResult failure(std::string_view action, int code) const;
  StoreResult read(std::string_view key, bool with_rows, const ListPart* part = nullptr);
  int exec(const char* sql);
  int drop_list(std::string_view key);
  // Removes the plain text stored under `key`, if any.
  int drop_text(std::string_view key);
  // Removes whatever `key` holds: list rows and plain text.
  int drop_key(std::string_view key);
  StoreResult apply_list(std::string_view key, const ListPatch& patch);
  // The patch written in one transaction.
  StoreResult write_list(std::string_view key, const ListPatch& patch);
  // The rows of `patch.drop` removed and those of `patch.place` put in.
  StoreResult place_rows(std::string_view key, const ListPatch& patch);
  // Keeps one slice of a staged patch; for a commit, gives in `merged` the
  // patch to write, with the rows of every earlier slice.
  StoreResult stage_slice(std::string_view key, const ListPatch& patch, ListPatch& merged);
  void discard_stage(std::string_view key);
  // Brings a journal of an earlier layout to the present one.
  int upgrade_lists();
  int add_row_times();
  // Makes the index that reads a list in order, where it is missing.
  int index_rows();

  std::string path_;
  long long clock_offset_ms_ = 0;
  // While the journal can only be read: the private folder holding the copy
  // the connection reads, and that copy.
  std::string copy_dir_;
  std::string copy_path_;
  JournalKeeping keeping_;
  // Slices received and not yet committed, by key.
  struct Stage {
    std::string token;
    size_t next_slice = 0;
    size_t bytes = 0;
    std::vector<std::pair<std::string, std::string>> put;
  };
  std::unordered_map<std::string, Stage> staged_;
  size_t staged_bytes_ = 0;
  size_t max_staged_ = kMaxStagedText;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_stmt_ = nullptr;
  sqlite3_stmt* set_stmt_ = nullptr;
  sqlite3_stmt* remove_stmt_ = nullptr;
  sqlite3_stmt* list_exists_stmt_ = nullptr;
  sqlite3_stmt* list_rows_stmt_ = nullptr;
  sqlite3_stmt* list_count_stmt_ = nullptr;
  sqlite3_stmt* list_part_stmt_ = nullptr;
  sqlite3_stmt* list_positions_stmt_ = nullptr;
  sqlite3_stmt* list_update_stmt_ = nullptr;
  sqlite3_stmt* list_upsert_stmt_ = nullptr;
  sqlite3_stmt* list_move_stmt_ = nullptr;
  sqlite3_stmt* list_delete_row_stmt_ = nullptr;
  sqlite3_stmt* list_place_of_stmt_ = nullptr;
  sqlite3_stmt* list_place_after_stmt_ = nullptr;
  sqlite3_stmt* list_mark_stmt_ = nullptr;
  sqlite3_stmt* list_drop_rows_stmt_ = nullptr;
  sqlite3_stmt* list_drop_order_stmt_ = nullptr;
};

}  // namespace velune

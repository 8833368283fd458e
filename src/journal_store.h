// Durable key-value store for the page's journal, kept in one SQLite file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Outcome of one store operation. A failed result carries a Spanish text that
// can be shown to the user as is; a successful get carries the value, or
// nothing when the key is absent.
class StoreResult {
 public:
  static StoreResult done();
  static StoreResult found(std::string value);
  static StoreResult absent();
  static StoreResult failed(std::string message);

  bool ok() const noexcept { return ok_; }
  const std::string& error() const noexcept { return error_; }
  const std::optional<std::string>& value() const noexcept { return value_; }
  std::optional<std::string> take_value() { return std::move(value_); }

 private:
  StoreResult(bool ok, std::string error, std::optional<std::string> value);

  bool ok_;
  std::string error_;
  std::optional<std::string> value_;
};

// One connection to the journal database. Not thread-safe: use it from one
// thread at a time (StoreWorker keeps it on its own thread).
class JournalStore {
 public:
  // The directory of `path` must exist; the file is created when absent.
  // A failure to open is kept and returned by every later operation.
  explicit JournalStore(std::string path);
  ~JournalStore();

  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  bool is_open() const noexcept { return db_ != nullptr; }
  // Empty when the database opened.
  const std::string& open_error() const noexcept { return open_error_; }

  // Each call is one transaction, committed and synced before it returns.
  StoreResult get(std::string_view key);
  StoreResult set(std::string_view key, std::string_view value);
  StoreResult remove(std::string_view key);
  StoreResult clear();
  // Writes every pair in one transaction: all of them are stored, or none.
  StoreResult set_many(const std::vector<std::pair<std::string, std::string>>& entries);

  // Test hooks: read a pragma of this connection (name of lowercase letters
  // and underscores only), and cap the file size to simulate a full disk.
  std::optional<std::string> pragma_for_testing(std::string_view name);
  bool limit_pages_for_testing(long long max_pages);

 private:
  void open();
  void close() noexcept;
  StoreResult failure(std::string_view action, int code) const;

  std::string path_;
  std::string open_error_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_stmt_ = nullptr;
  sqlite3_stmt* set_stmt_ = nullptr;
  sqlite3_stmt* remove_stmt_ = nullptr;
  sqlite3_stmt* clear_stmt_ = nullptr;
};

// Builds the user-facing text for a failed SQLite call: the action, a plain
// Spanish reason chosen from the result code, and SQLite's own message.
std::string describe_store_failure(std::string_view action, int sqlite_code,
                                   std::string_view sqlite_message);

// One SQLite transaction, begun when made and rolled back when it goes out
// of scope uncommitted, so every early return undoes what it started.
#pragma once

#include <sqlite3.h>

namespace velune {

class Transaction {
 public:
  enum class Kind { Read, Write };

  // A write transaction takes the write lock at once (BEGIN IMMEDIATE), so
  // it never fails half-way for want of it.
  Transaction(sqlite3* db, Kind kind)
      : db_(db),
        begun_(sqlite3_exec(db, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr,
                            nullptr, nullptr)) {}
  ~Transaction() {
    if (begun_ == SQLITE_OK && !finished_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // SQLITE_OK when the transaction began; otherwise nothing is to be undone.
  int begun() const noexcept { return begun_; }

  // Gives SQLite's result; on failure the destructor still rolls back.
  int commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    finished_ = rc == SQLITE_OK;
    return rc;
  }

 private:
  sqlite3* db_;
  const int begun_;
  bool finished_ = false;
};

}  // namespace velune

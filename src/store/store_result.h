// The outcome of one journal store operation, shared by the store and its
// keeping.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "error.h"

namespace velune {

// Outcome of one store operation. A failed result carries an Error, whose
// Spanish text can be shown to the user as is; a successful get carries the
// value, or nothing when the key is absent.
class StoreResult {
 public:
  static StoreResult done();
  static StoreResult found(std::string value);
  static StoreResult absent();
  static StoreResult failed(Error error);
  // A list kept as rows: the whole list as one text, and its row ids in
  // order, separated by commas.
  static StoreResult found_list(std::string value, std::string rows);

  bool ok() const noexcept { return ok_; }
  const Error& error() const noexcept { return error_; }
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
  StoreResult(bool ok, Error error, std::optional<std::string> value);

  bool ok_;
  Error error_;
  std::optional<std::string> value_;
  std::optional<std::string> rows_;
  size_t part_start_ = 0;
  size_t part_total_ = 0;
};

// The failure of a SQLite call: a code chosen from SQLite's result code, and
// a text of the action, a plain Spanish reason and SQLite's own message.
Error describe_store_failure(std::string_view action, int sqlite_code,
                             std::string_view sqlite_message);


}  // namespace velune

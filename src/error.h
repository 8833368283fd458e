// The host's one kind of failure: a code the program acts on and a Spanish
// text the user can be shown as is. At GLib's edges it travels as a GError
// of the VELUNE_ERROR domain, with the code as the GError's code.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <utility>

namespace velune {

enum class ErrorCode {
  NotAllowed = 1,   // the page may not do this (origin, path, address)
  BadRequest,       // the request's shape or arguments are wrong
  NotFound,         // nothing at that address or name
  WriteFailed,      // a file could not be written; what was there is whole
  Closed,           // the host is closing or closed
  Failed,           // anything else
  DiskFull,         // the disk (or the journal's allowed size) is full
  ReadOnly,         // the journal or a file can only be read
  Busy,             // another window holds the journal for a moment
  Damaged,          // a file is damaged or not one of this program's
  TooBig,           // a text over the limit the store or the engine takes
  NoMemory,         // the system gave no more memory
  StaleList,        // a list's changes do not fit what is stored; send it whole
  Unusable,         // the journal could not be opened at all
  Network,          // a server could not be reached or answered wrongly
  BadSignature,     // a download's signature does not match the release key
};

struct Error {
  ErrorCode code = ErrorCode::Failed;
  std::string text;

  // The same failure told as part of a larger action: "action: text".
  Error within(const std::string& action) const { return {code, action + text}; }
};

inline GQuark error_quark() { return g_quark_from_static_string("velune-error-quark"); }

// A new GError carrying `error`, for a GLib or WebKit call that takes one.
inline GError* to_gerror(const Error& error) {
  return g_error_new_literal(error_quark(), static_cast<int>(error.code), error.text.c_str());
}

// A value, or the failure that prevented it.
template <typename T>
class Result {
 public:
  static Result success(T value) {
    Result result;
    result.value_ = std::move(value);
    return result;
  }
  static Result failure(Error error) {
    Result result;
    result.error_ = std::move(error);
    return result;
  }

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

// For operations that give nothing back but may fail.
struct Done {};

}  // namespace velune

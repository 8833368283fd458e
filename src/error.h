// The host's one kind of failure: a code the program acts on and a Spanish
// text the user can be shown as is. At GLib's edges it travels as a GError
// of the VELUNE_ERROR domain, with the code as the GError's code.
#pragma once

#include <glib.h>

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
};

struct Error {
  ErrorCode code = ErrorCode::Failed;
  std::string text;
};

inline GQuark error_quark() { return g_quark_from_static_string("velune-error-quark"); }

// A new GError carrying `error`, for a GLib or WebKit call that takes one.
inline GError* to_gerror(const Error& error) {
  return g_error_new_literal(error_quark(), static_cast<int>(error.code), error.text.c_str());
}

}  // namespace velune

#pragma once

// Replaces a file's whole content atomically. Pure GLib, no GTK.

#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace velune::bridge {

// Writes `bytes` to a new file beside `path`, flushes it to disk and renames
// it over `path`, so a failed or interrupted write leaves any old file whole.
// An existing file keeps its permissions. On failure gives
// ErrorCode::WriteFailed with a Spanish text naming the path and the
// system's reason.
std::optional<Error> write_text_atomically(const std::string& path, std::string_view bytes);

}  // namespace velune::bridge

#pragma once

// Replaces a file's whole content atomically. Pure GLib and POSIX, no GTK.

#include <string>
#include <string_view>

namespace velune::bridge {

// Writes `bytes` to a new file beside `path`, flushes it to disk and renames
// it over `path`, so a failed or interrupted write leaves any old file whole.
// An existing file keeps its permissions. Returns an empty text on success,
// otherwise the failure as the page is told it: "failed to open file at
// path: …" when the file cannot be created, "failed to write bytes to file at
// path: …" when writing or replacing fails.
std::string write_text_atomically(const std::string& path, std::string_view bytes);

}  // namespace velune::bridge

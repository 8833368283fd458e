#pragma once

// Writes a new folder of files all at once. Pure GLib, no GTK.

#include <optional>
#include <string>
#include <vector>

#include "error.h"

namespace velune::bridge {

struct FolderFile {
  std::string name;  // a bare file name
  std::string text;
};

struct FolderWritten {
  std::string path;             // the folder as written, when it was
  std::optional<Error> error;   // why nothing was written, otherwise
};

// Writes `files` into a hidden temporary folder inside `parent`, flushes
// them to disk and then renames the folder to `name`, or to "name (2)",
// "name (3)"… when that exists, so an existing folder is never replaced and
// a failed or interrupted export leaves no half-written folder under the
// name. On failure the temporary folder is removed. Names that are not bare,
// distinct file names are refused with ErrorCode::BadRequest; a failure of
// the disk gives ErrorCode::WriteFailed with a Spanish text naming the place
// and the system's reason.
FolderWritten write_folder_atomically(const std::string& parent, const std::string& name,
                                      const std::vector<FolderFile>& files);

}  // namespace velune::bridge

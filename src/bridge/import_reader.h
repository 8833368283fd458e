#pragma once

// Reads what the user chose to import from another journal (files, a
// folder, ZIP archives) into memory for the page, within limits that keep a
// hostile archive or a huge file from exhausting the machine. Pure GLib and
// libarchive, no GTK. Nothing is ever written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.h"

namespace velune::bridge {

struct ImportLimits {
  std::size_t max_text = 32u << 20;    // one text file, once uncompressed
  std::size_t max_total = 64u << 20;   // every text file read, together
  std::size_t max_entries = 20000;     // files and folders seen, together
  int max_depth = 8;                   // folder levels below a chosen folder
};

// One file found: a text read whole, or an attachment (anything that is not
// one of the text kinds journals export) counted with its size only.
struct ImportFile {
  std::string name;               // the path inside the chosen folder or archive, "/" between parts
  std::optional<std::string> text;
  bool attachment = false;
  std::int64_t size = 0;
  std::int64_t modified_ms = 0;   // the file's modification time, 0 when unknown
  std::string problem;            // why a text file could not be read, in Spanish
};

struct ImportSource {
  std::string name;   // the chosen file's or folder's own name
  std::string kind;   // "file", "folder" or "zip"
  std::vector<ImportFile> files;
};

struct ImportRead {
  std::vector<ImportSource> sources;
  std::optional<Error> error;     // why nothing of the choice is offered
};

// True for a name the import reads as text: the kinds other journals export
// (JSON, Markdown, plain text, HTML, YAML, dream files) and a dream folder's
// marker; anything else is an attachment.
bool is_import_text_name(const std::string& name);

// Reads each absolute path: a folder with the files below it (hidden folders
// and links skipped), a ZIP archive (known by its first bytes) with its
// entries, any other file by itself. A limit passed, an archive entry whose
// name is absolute or climbs out with "..", an archive that cannot be read or
// a path that cannot be opened refuses the whole choice with a Spanish text
// naming the file. A text that is not UTF-8 is kept as a file with a problem.
ImportRead read_for_import(const std::vector<std::string>& paths, const ImportLimits& limits = {});

// The JSON the page receives: {"sources":[{"name","kind","files":[{"name",
// "text"|"attachment":true|"problem","size","modified"}]}]}.
std::string import_read_json(const ImportRead& read);

}  // namespace velune::bridge

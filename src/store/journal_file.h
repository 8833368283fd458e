// The journal's file on disk before any connection touches it: is it ours,
// is it whole, and moving it out of the way when it is not.
#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velune {

// Written into every journal the store creates (the database header's
// application id), so a file of another program at the same path is told
// apart without writing to it. "VELU" in ASCII.
inline constexpr std::int32_t kJournalApplicationId = 0x56454C55;
// The layout of the tables; a journal with a higher number was made by a
// newer Velune.
inline constexpr std::int32_t kJournalSchemaVersion = 2;

enum class JournalFileKind {
  Absent,   // nothing there yet: a new journal is made
  Ours,     // a journal of this program, to be opened and checked
  Damaged,  // not a database (an empty file included), or one whose header
            // or tables cannot be read
  Foreign,  // a database of some other program
  Folder,   // a folder, or something else that is not a plain file
  Newer,    // a journal made by a newer version of Velune
};

struct JournalFileCheck {
  JournalFileKind kind;
  // For anything but Absent and Ours: what is wrong, in Spanish, as a phrase
  // that can follow "el diario no se pudo usar porque …".
  std::string reason;
};

// Reads the file's header and, for a journal made before the application id
// existed, its exact tables and columns through a read-only connection (to
// a private copy when its write-ahead log holds writes). Never writes to the
// file nor creates any beside it.
JournalFileCheck inspect_journal_file(const std::string& path);

// Copies the journal at `path` and its write-ahead log, under their own
// names, into a new folder only this user can read (in the runtime folder,
// else the temporary one). Gives the folder, or nothing with `error` set.
// The caller removes it with remove_tree.
std::optional<std::string> copy_journal_privately(const std::string& path, std::string& error);

// "2026-12-16_093000" for a local time: sorts as it reads.
std::string file_stamp(GDateTime* when);

// Moves the file or folder at `path` to a free name beside it that says it
// was set aside and when ("journal-apartado-2026-12-16_093000.sqlite3"),
// together with its write-ahead log and index files, and syncs the folder.
// Gives the new path, or nothing with `error` set.
std::optional<std::string> set_aside_path(const std::string& path, GDateTime* when,
                                          std::string& error);

// True for a name made by set_aside_path for the journal at `journal_path`.
bool is_set_aside_name(const std::string& journal_path, std::string_view name);

// Removes a folder and everything in it, without following links.
bool remove_tree(const std::string& path, std::string& error);

// Syncs a file's content to the disk; false with `error` set on failure.
bool sync_file(const std::string& path, std::string& error);

// Syncs a folder, so a rename or a new file in it survives a power cut.
void sync_folder(const std::string& folder);

}  // namespace velune

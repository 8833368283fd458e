// The open format of a sync folder, and the rule that merges the versions of
// one record found in it. Pure logic on texts: no file is touched here.
//
// A folder holds `velune-sync.json`, `devices/<device>.json`,
// `intentions.json` (the nightly intentions, which belong to no profile)
// and, per profile, `profiles/<profile>/profile.json`, `dreams/<dream>.json`
// (one record each, a tombstone once deleted) and one file per library and
// for the settings, which carry their entries one by one. Every text read from
// the folder is untrusted: other programs and other people may have written
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velune::sync {

inline constexpr std::string_view kFormatName = "velune-sync";
inline constexpr int kFormatVersion = 1;

// The largest file read for each kind: far above any real record, so a file
// beyond it is someone else's or damaged.
inline constexpr size_t kMaxDreamFile = 4u * 1024 * 1024;
inline constexpr size_t kMaxEntriesFile = 32u * 1024 * 1024;
inline constexpr size_t kMaxSmallFile = 64u * 1024;
// Deeper nesting than any record of the journal has; refused before parsing.
inline constexpr int kMaxDepth = 32;
// How many earlier versions a version names.
inline constexpr size_t kMaxHistory = 16;

// The kinds of record a profile syncs, as named in the folder and in the
// journal's keys; and the nightly intentions, which every profile shares.
enum class Kind { Dreams, Symbols, People, Reference, Settings, Intentions };
std::string_view kind_name(Kind kind);
inline constexpr Kind kEntryKinds[] = {Kind::Symbols, Kind::People, Kind::Reference,
                                       Kind::Settings};
// The settings and the intentions are kept in the journal as one object
// whose members are the entries; the other kinds as lists.
inline bool kept_as_object(Kind kind) { return kind == Kind::Settings || kind == Kind::Intentions; }
// The journal's key of the intentions, an object by night ("2026-03-31"),
// and the folder's file of them.
inline constexpr std::string_view kIntentionsKey = "velune_intenciones";
inline constexpr std::string_view kIntentionsFile = "intentions.json";

// A version's place in time: when it was made (UTC milliseconds, by the
// clock of the computer that made it) and by which installation.
struct Stamp {
  long long at = 0;
  std::string device;
  bool operator==(const Stamp&) const = default;
};
// Later time first; equal times are ordered by device, so every computer
// picks the same winner.
bool later(const Stamp& a, const Stamp& b);

// One version of one record: a dream, a library entry or a setting.
struct Version {
  std::string item;    // the dream's id, the entry's name in lower case, the setting's name,
                       // the intention's night
  Stamp stamp;         // for a tombstone, when it was deleted
  bool deleted = false;
  // The versions this one was made from, nearest first (at most
  // kMaxHistory), as the computers that made them last saw the folder: a
  // version whose history holds another replaces it knowingly.
  std::vector<Stamp> history;
  std::string record;  // compact JSON; empty for a tombstone
};

// The outcome of merging every version of one record found at once.
struct Merged {
  Version winner;
  // Versions with content that lost without being replaced knowingly: the
  // user is shown them and may keep one instead.
  std::vector<Version> losers;
};
// `versions` must not be empty.
Merged merge_versions(std::vector<Version> versions);

// Names. An id is plain when it can be a file name as it is: letters,
// digits, '-' and '_', 1 to 64 characters, starting with a letter or digit.
bool is_plain_id(std::string_view id);
// The file name (without ".json") of a dream: its id when plain, otherwise
// a name made from it.
std::string dream_file_id(std::string_view dream_id);
// The folder name of a profile, the same on every computer.
std::string profile_folder_id(std::string_view profile_name);
// The item of a library entry: its name in lower case.
std::string entry_item(std::string_view name);

// What a name found in the folder is.
struct FolderName {
  enum class Type { Json, ConflictCopy, Ignored } type = Type::Ignored;
  // The file a conflict copy is a version of (its own name for Json).
  std::string file;
};
// Temporary files of sync tools and of Velune, hidden files and anything not
// ending in ".json" are ignored. `<name>.sync-conflict-<date>-<time>-<device>.json`
// is a conflict copy of `<name>.json`.
FolderName classify_name(std::string_view name);
// Velune's own temporary files, which a sync tool may also see.
inline constexpr std::string_view kTempSuffix = ".velune-tmp";

// Parsing, each giving nullopt with `why` (Spanish) when the text is not
// what the format says. Records are cleaned of members that would reach an
// object's prototype in the page.
std::optional<Version> parse_dream_file(std::string_view text, std::string_view file_id,
                                        std::string& why);
// The entries of a library or settings file; an entry that is not valid is
// left out and counted in `bad_entries`.
std::optional<std::vector<Version>> parse_entries_file(std::string_view text, Kind kind,
                                                       int& bad_entries, std::string& why);
struct DeviceInfo {
  std::string id;
  std::string name;
  long long last_seen = 0;
};
std::optional<DeviceInfo> parse_device_file(std::string_view text, std::string_view file_id,
                                            std::string& why);
// A profile's file: its name and, once it was deleted, when and by which
// installation; a profile brought back after a deletion carries the time
// it came back (`stamp` with `deleted` false). An older file has the name
// alone (`stamp.at` 0).
struct ProfileInfo {
  std::string name;
  bool deleted = false;
  Stamp stamp;
};
std::optional<ProfileInfo> parse_profile_file(std::string_view text, std::string& why);
// nullopt when the folder's marker is fine; otherwise why it is not.
std::optional<std::string> check_marker(std::string_view text);

// A library entry or dream record as the journal stores it, checked and
// cleaned; nullopt when it is not a record of that kind. `item` receives its
// identity (dream id, or lower-case name of a library entry).
std::optional<std::string> clean_record(std::string_view json, Kind kind, std::string& item);

// Writing.
std::string dream_file_text(const Version& version);
std::string entries_file_text(Kind kind, const std::vector<Version>& entries);
std::string device_file_text(const DeviceInfo& device);
std::string profile_file_text(std::string_view name);
std::string profile_file_text(const ProfileInfo& profile);
std::string marker_text();
// The folder's LEEME.md, in Spanish, describing all of the above.
std::string readme_text();

// A cheap fingerprint of a text, to tell whether it changed.
std::string text_hash(std::string_view text);

// The history of a version made from `base`, whose own history is `before`.
std::vector<Stamp> history_after(const Stamp& base, const std::vector<Stamp>& before);
// A history as one line of text ("at device;at device"), and back.
std::string history_text(const std::vector<Stamp>& history);
std::vector<Stamp> history_from_text(std::string_view text);

}  // namespace velune::sync

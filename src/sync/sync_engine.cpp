/*
 * Keeps a shared folder of JSON files and a local journal store in step, remembering in its own
 * SQLite ledger what was last synced of each record, file and profile. SyncEngine owns that
 * database and its config values: start and stop choose the folder and forget the ledger, pass
 * runs one PassRun, and conflicts_json and resolve show and settle the versions that lost. A
 * PassRun works in a fixed order. It checks the marker and device files, settles the profile list,
 * and merges every record into a Decision. It then builds the folder files and journal writes,
 * applies the journal writes, and writes the files. Only then does it record ledger, seen files,
 * conflicts and profiles in one transaction, and finally removes the merged conflict copies.
 */
#include "sync/sync_engine.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include "store/json_text.h"
#include "store/snapshot_policy.h"
#include "store/transaction.h"

namespace velune::sync {

namespace {

// Run on every open; CREATE IF NOT EXISTS makes this harmless for an existing ledger. WAL with
// synchronous=FULL keeps each commit on disk. A row_at of -1 means no trusted row time is known.
// The UNIQUE key on conflicts makes the same losing version, found again in a later pass, add
// nothing.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS config (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    // What was last synced of each record: its version, and the fingerprint
    // and row of its text in the journal then.
    "CREATE TABLE IF NOT EXISTS ledger (profile TEXT NOT NULL, kind TEXT NOT NULL,"
    " item TEXT NOT NULL, updated_at INTEGER NOT NULL, device TEXT NOT NULL,"
    " deleted INTEGER NOT NULL, hash TEXT NOT NULL, row TEXT NOT NULL,"
    " history TEXT NOT NULL DEFAULT '', row_at INTEGER NOT NULL DEFAULT -1,"
    " PRIMARY KEY (profile, kind, item));"
    // The folder's files as last read or written, so an unchanged file is
    // not read again.
    "CREATE TABLE IF NOT EXISTS seen (path TEXT PRIMARY KEY NOT NULL, stat TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS conflicts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " profile TEXT NOT NULL, kind TEXT NOT NULL, item TEXT NOT NULL, title TEXT NOT NULL,"
    " record TEXT NOT NULL, updated_at INTEGER NOT NULL, device TEXT NOT NULL,"
    " found INTEGER NOT NULL, UNIQUE (profile, kind, item, updated_at, device));"
    // Profiles synced at least once: one no longer in the journal's list was
    // deleted here, and is not brought back from the folder.
    "CREATE TABLE IF NOT EXISTS profiles (name TEXT PRIMARY KEY NOT NULL,"
    " deleted_at INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS devices (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL);";

// Always first in the list of names a pass syncs, and it is never taken out when another computer
// deletes it.
constexpr const char* kDefaultProfile = "default";
// Above this many files in one pass, they are flushed to disk together.
constexpr size_t kFlushTogether = 8;

// Owns one prepared statement and carries the first error in rc_. Once anything fails, later
// binds, row() and run() do nothing and return false, so a chain of binds needs only one check at
// the end.
class Statement {
 public:
  // When preparing fails, stmt_ stays null; finalizing a null statement is a no-op in SQLite.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before the statement
  // is stepped.
  Statement& text(int i, const std::string& value) {
    if (rc_ == SQLITE_OK)
      rc_ = sqlite3_bind_text64(stmt_, i, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  Statement& number(int i, long long value) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  // True while a row is there.
  bool row() {
    // Accepting SQLITE_ROW lets repeated calls walk the rows. After SQLITE_DONE or an error, every
    // later call returns false without stepping again.
    if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW) return false;
    rc_ = sqlite3_step(stmt_);
    return rc_ == SQLITE_ROW;
  }
  // Steps once for a statement that returns no rows, then resets it and clears its bindings, so
  // one prepared statement can be reused in a loop.
  bool run() {
    if (rc_ != SQLITE_OK) return false;
    rc_ = sqlite3_step(stmt_);
    const bool done = rc_ == SQLITE_DONE;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // A success puts rc_ back to SQLITE_OK so the next binds are taken. A failure keeps the error,
    // and every later use of this statement in the loop does nothing.
    rc_ = done ? SQLITE_OK : rc_;
    return done;
  }
  // Read as a blob so bytes after an embedded NUL are kept; a NULL column gives an empty string.
  std::string column(int i) {
    const auto* t = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return t ? std::string(t, size_t(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  long long integer(int i) { return sqlite3_column_int64(stmt_, i); }
  // SQLITE_DONE also counts, so a statement whose rows have all been read still reports success.
  bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// The GLib string is copied into the std::string before g_autofree releases it.
std::string join(const std::string& a, const std::string& b) {
  g_autofree gchar* path = g_build_filename(a.c_str(), b.c_str(), nullptr);
  return path;
}

// A missing or unreadable folder gives an empty list. Names are sorted so every pass walks the
// files in the same order.
std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (!dir) return names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  g_dir_close(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link to a folder does not count as a folder.
bool is_dir(const std::string& path) {
  GStatBuf st;
  return g_lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "mtime:size:inode" of a regular file, empty for anything else (a link, a
// folder, a device): only regular files are read.
std::string stat_key(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Example: a modification time of 12 s plus 5 ns, a size of 300 bytes and inode 77 give
  // "12.5:300:77". A change to any of the three changes the key and makes the file be read again.
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

// Reads a regular file of at most `limit` bytes.
bool read_file(const std::string& path, size_t limit, std::string& text, std::string& why) {
  struct stat st;
  // lstat keeps symbolic links out as well as folders and devices.
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "no es un archivo normal";
    return false;
  }
  // The size is checked before reading so that an oversized file is never loaded into memory.
  if (size_t(st.st_size) > limit) {
    why = "el archivo es demasiado grande";
    return false;
  }
  gchar* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    why = std::string("no se pudo leer: ") + error->message;
    return false;
  }
  text.assign(contents, length);
  g_free(contents);
  // Checked again after reading, because the file can grow between the lstat and the read.
  if (text.size() > limit) {
    why = "el archivo es demasiado grande";
    return false;
  }
  return true;
}

// Example: profile "work" with Kind::Settings gives "dj_work_cfg", and other list kinds take
// kind_name in place of "cfg". Intentions ignore the profile and always map to one shared key.
std::string key_of(const std::string& profile, Kind kind) {
  if (kind == Kind::Intentions) return std::string(kIntentionsKey);
  return "dj_" + profile + "_" + (kind == Kind::Settings ? std::string("cfg") : std::string(kind_name(kind)));
}

// Deleter that lets a unique_ptr drop its reference to a JsonNode.
struct NodeFree {
  void operator()(JsonNode* node) const { json_node_unref(node); }
};
using Node = std::unique_ptr<JsonNode, NodeFree>;

// The root belongs to the parser, which is freed at the end of this scope, so a copy is returned.
// Text that fails to parse, or that has no root, gives null.
Node parse_json(const std::string& text) {
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (!json_parser_load_from_data(parser, text.data(), gssize(text.size()), nullptr)) return nullptr;
  JsonNode* root = json_parser_get_root(parser);
  return root ? Node(json_node_copy(root)) : nullptr;
}

// Lowercase base-36 digits, most significant first: 0 gives "0", 35 gives "z", 36 gives "10" and
// 1295 gives "zz". strtoull with base 36 turns an id back into its number elsewhere.
std::string row_id(unsigned long long n) {
  std::string id;
  do {
    id.insert(id.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    n /= 36;
  } while (n);
  return id;
}

// What a record is called in the conflict list.
std::string title_of(Kind kind, const std::string& item, const std::string& record) {
  // Settings are titled by their member name and intentions by their night. Other kinds look for a
  // non-empty string member in the record: "title" for dreams, "termino" for reference entries and
  // "name" for the rest.
  if (kind == Kind::Settings) return item;
  if (kind == Kind::Intentions) return "Intención de la noche del " + item;
  Node node = parse_json(record);
  if (!node || !JSON_NODE_HOLDS_OBJECT(node.get())) return item;
  JsonObject* object = json_node_get_object(node.get());
  const char* member = kind == Kind::Dreams ? "title" : kind == Kind::Reference ? "termino" : "name";
  if (json_object_has_member(object, member)) {
    JsonNode* value = json_object_get_member(object, member);
    if (JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_STRING) {
      std::string title = json_node_get_string(value);
      if (!title.empty()) return title;
    }
  }
  // A dream without a title is named by its date string. Failing that it gets a fixed label, while
  // other kinds fall back to their item.
  if (kind == Kind::Dreams && json_object_has_member(object, "date")) {
    JsonNode* value = json_object_get_member(object, "date");
    if (JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_STRING)
      return std::string("Sueño del ") + json_node_get_string(value);
  }
  return kind == Kind::Dreams ? "Sueño sin título" : item;
}

// Opens a file for writing, or a folder read-only, and fsyncs it. It is false when the path cannot
// be opened or the flush fails. A folder's fsync is what makes a rename in it last across a crash.
bool flush_fd_of(const std::string& path, bool directory) {
  const int fd = open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Writes the text beside the target under a hidden temporary name, then renames it over the
// target. Readers therefore see either the whole old file or the whole new one. Gives the error
// text on failure, after removing the temporary file, and nullopt on success.
std::optional<std::string> write_file_replacing(const std::string& path, const std::string& text,
                                                bool durable) {
  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  // Example: for "a/b.json" the temporary file is "a/.b.json" followed by kTempSuffix, in the same
  // folder so the rename stays on one filesystem.
  const std::string temp = join(dir, std::string(".") + base + std::string(kTempSuffix));
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::string(g_strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried from the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 can leave errno at 0; that case is reported as a full disk.
      const std::string why = g_strerror(errno ? errno : ENOSPC);
      close(fd);
      g_unlink(temp.c_str());
      return why;
    }
    done += size_t(n);
  }
  // Only a durable write flushes before the rename, so the new name never points at contents that
  // are not yet on disk.
  if (durable && fsync(fd) != 0) {
    const std::string why = g_strerror(errno);
    close(fd);
    g_unlink(temp.c_str());
    return why;
  }
  if (close(fd) != 0) {
    const std::string why = g_strerror(errno);
    g_unlink(temp.c_str());
    return why;
  }
  if (g_rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = g_strerror(errno);
    g_unlink(temp.c_str());
    return why;
  }
  // Flushing the folder makes the rename itself survive a crash.
  if (durable) flush_fd_of(dir, true);
  return std::nullopt;
}

// Serialises the report with camelCase keys. The bad files and the device count are not included;
// pass stores those in the config.
std::string PassReport::json() const {
  g_autoptr(JsonBuilder) b = json_builder_new();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "ok");
  json_builder_add_boolean_value(b, ok);
  json_add_text(b, "error", error);
  json_builder_set_member_name(b, "needsJournal");
  json_builder_add_boolean_value(b, needs_journal);
  json_builder_set_member_name(b, "journalChanged");
  json_builder_add_boolean_value(b, journal_changed);
  json_builder_set_member_name(b, "profileListChanged");
  json_builder_add_boolean_value(b, profile_list_changed);
  json_builder_set_member_name(b, "sharedChanged");
  json_builder_add_boolean_value(b, shared_changed);
  json_builder_set_member_name(b, "profiles");
  json_builder_begin_array(b);
  // Each changed profile is listed once, as the report keeps them in a set.
  for (const std::string& p : profiles_changed) json_builder_add_string_value(b, p.c_str());
  json_builder_end_array(b);
  json_builder_set_member_name(b, "filesWritten");
  json_builder_add_int_value(b, files_written);
  json_builder_set_member_name(b, "conflictsAdded");
  json_builder_add_int_value(b, conflicts_added);
  json_builder_end_object(b);
  return json_text(b);
}

// Opens or creates the ledger and applies the schema. On failure it keeps the message in
// open_error_ and leaves db_ null, and every public method then returns that message or an empty
// value.
SyncEngine::SyncEngine(std::string ledger_path) : path_(std::move(ledger_path)) {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    open_error_ = std::string("No se pudo abrir el registro de la sincronización «") + path_ + "»: " +
                  (db_ ? sqlite3_errmsg(db_) : "sin memoria");
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Another connection holding the lock is waited for, up to five seconds, before a statement
  // fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  {
    // A ledger of an earlier version lacks the rows' times: its fingerprints
    // are all taken again once.
    Statement has(db_, "SELECT count(*) FROM pragma_table_info('ledger') WHERE name = 'row_at'");
    if (has.row() && has.integer(0) == 0)
      exec("ALTER TABLE ledger ADD COLUMN row_at INTEGER NOT NULL DEFAULT -1");
    Statement deleted(db_, "SELECT count(*) FROM pragma_table_info('profiles') WHERE name = 'deleted_at'");
    // A profile deleted before deletions were carried is left as it was
    // (-1): its deletion is not told now, long after, to computers that
    // may have gone on using it. Those still in the journal lose the mark
    // at the next pass.
    if (deleted.row() && deleted.integer(0) == 0)
      exec("ALTER TABLE profiles ADD COLUMN deleted_at INTEGER NOT NULL DEFAULT 0;"
           " UPDATE profiles SET deleted_at = -1");
  }
  // A random UUID is made once and kept, so this computer keeps the same id across runs.
  if (config("device").empty()) {
    g_autofree gchar* id = g_uuid_string_random();
    set_config("device", id);
  }
  if (config("device_name").empty()) {
    const char* host = g_get_host_name();
    // An empty or missing host name falls back to a fixed label.
    set_config("device_name", host && *host ? host : "Equipo");
  }
}

SyncEngine::~SyncEngine() { sqlite3_close(db_); }

// sqlite3_exec runs every statement in the text in turn and stops at the first error, whose code
// it returns.
int SyncEngine::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// An unset key and a closed database both give an empty string, so callers treat empty as unset.
std::string SyncEngine::config(const char* key) {
  if (!db_) return {};
  Statement s(db_, "SELECT value FROM config WHERE key = ?1");
  s.text(1, key);
  return s.row() ? s.column(0) : std::string();
}

void SyncEngine::set_config(const char* key, const std::string& value) {
  if (!db_) return;
  // Upsert: a key set twice keeps only the later value.
  Statement s(db_, "INSERT INTO config (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  s.text(1, key).text(2, value).run();
}

std::string SyncEngine::folder() { return config("folder"); }
std::string SyncEngine::device_id() { return config("device"); }
std::string SyncEngine::device_name() { return config("device_name"); }
void SyncEngine::set_device_name_for_testing(const std::string& name) { set_config("device_name", name); }
void SyncEngine::forget_row_times_for_testing() { exec("UPDATE ledger SET row_at = -1"); }

// Needs an absolute path to an existing folder; because the check uses lstat, a link to a folder
// is refused.
StoreResult SyncEngine::start(const std::string& folder) {
  if (!db_) return StoreResult::failed({ErrorCode::Failed, open_error_});
  if (!g_path_is_absolute(folder.c_str()) || !is_dir(folder))
    return StoreResult::failed({ErrorCode::Failed, "No se puede sincronizar con «" + folder + "»: no es una carpeta"});
  // "merged" is set only after a fully successful pass. Choosing a different folder, or one never
  // fully merged, clears the ledger, the seen files and the known profiles. Example: after a good
  // pass with "/a", start("/a") keeps the ledger and start("/b") clears it.
  if (config("merged") != folder) {
    // Another folder starts from nothing: what was synced with the last one
    // says nothing about this one.
    Transaction forget(db_, Transaction::Kind::Write);
    // The deletes run inside a write transaction and are committed only when all three succeed.
    // Otherwise the Transaction's destructor rolls them back.
    if (forget.begun() == SQLITE_OK &&
        exec("DELETE FROM ledger; DELETE FROM seen; DELETE FROM profiles;") == SQLITE_OK)
      forget.commit();
  }
  set_config("folder", folder);
  set_config("error", "");
  return StoreResult::done();
}

StoreResult SyncEngine::stop() {
  if (!db_) return StoreResult::failed({ErrorCode::Failed, open_error_});
  // What was synced is forgotten: a journal emptied or replaced after this
  // must never read as the deletion of everything in the folder. Syncing
  // again later merges afresh, as with a new folder.
  Transaction forget(db_, Transaction::Kind::Write);
  // Beginning, deleting and committing must all succeed; any failure reports SQLite's message and
  // leaves the folder setting as it was.
  if (forget.begun() != SQLITE_OK ||
      exec("DELETE FROM ledger; DELETE FROM seen; DELETE FROM profiles;"
           " DELETE FROM config WHERE key IN ('merged', 'last_sync');") != SQLITE_OK ||
      forget.commit() != SQLITE_OK) {
    return StoreResult::failed({ErrorCode::Failed, std::string("No se pudo dejar de sincronizar: ") + sqlite3_errmsg(db_)});
  }
  // An empty folder makes every later pass return at once without touching anything.
  set_config("folder", "");
  set_config("error", "");
  // An empty JSON array, so state_json still shows a list of bad files.
  set_config("bad_files", "[]");
  return StoreResult::done();
}

// ---- One pass -----------------------------------------------------------------

class PassRun {
 public:
  // Lives for one call of pass. When may_change_journal is false, it stops before any journal
  // write it needs and reports needs_journal instead.
  PassRun(SyncEngine& engine, JournalStore& store, bool may_change_journal, long long now)
      : e_(engine), store_(store), may_change_(may_change_journal), now_(now) {}

  PassReport run();

 private:
  // One journal record as read for this pass. unchanged means its fingerprint equals the ledger's
  // hash for a live entry.
  struct LocalItem {
    std::string row;
    std::string value;  // as stored
    std::string hash;
    long long updated_at = 0;
    bool unchanged = false;
    std::string record;  // cleaned, as the folder carries it
    bool has_value = true;  // false until `value` is read (unchanged rows)
    long long row_at = -1;  // the row's time of change, when it can key its fingerprint
  };
  // One journal key's contents. usable is false when the stored text is not the expected JSON
  // shape, and the kind is then skipped for this pass. next_row is one past the highest base-36
  // row id, so new rows get fresh ids.
  struct LocalList {
    bool usable = true;
    bool exists = false;
    bool plain = false;  // a list kept as one text
    std::map<std::string, LocalItem> items;
    std::vector<SyncRow> rows;  // every row in order, strays included
    // Increased for each new row planned, so two items added to one list never share an id.
    unsigned long long next_row = 0;
    std::vector<std::string> members;  // settings: member order
    // Member name to its JSON text; plan_journal_writes rebuilds the object from this in the order
    // of members.
    std::map<std::string, std::string> member_text;
  };
  using Ledger = std::map<std::string, SyncEngine::LedgerEntry>;
  // The outcome of merging one item. It says which version won and which lost, and whether the
  // journal and the folder file must change. The *_after fields are what the ledger records once
  // the pass is done.
  struct Decision {
    std::string profile;
    Kind kind;
    std::string item;
    Version winner;
    std::vector<Version> losers;
    bool write_journal = false;
    // Empty for a deleted winner whose record was not in the journal, and then no row is dropped.
    std::string journal_row;    // the row written, or dropped
    std::string journal_value;  // the text written
    bool needs_file = false;
    std::string file;           // relative path of the file it lives in
    std::vector<std::string> copies;  // conflict copies merged
    std::string hash_after;     // fingerprint of its text in the journal afterwards
    std::string row_after;
    long long row_at_after = -1;
  };

  bool load_local(const std::string& profile, Kind kind, const Ledger& ledger, LocalList& list);
  Ledger load_ledger(const std::string& profile, Kind kind);
  // A bad file is only listed in the report; the pass goes on with the other files.
  void bad(const std::string& rel, const std::string& why) { report_.bad_files.push_back({rel, why}); }
  std::string abs(const std::string& rel) const { return join(folder_, rel); }
  bool seen_unchanged(const std::string& rel, const std::string& stat);
  void merge_item(const std::string& profile, Kind kind, const std::string& item, Ledger& ledger,
                  LocalList& local, std::vector<Version> candidates,
                  std::optional<Stamp> in_file, const std::string& file,
                  std::vector<std::string> copies);
  bool sync_profile(const std::string& profile);
  bool sync_shared();
  long long latest_change(const std::string& profile);
  void sync_entries(const std::string& profile, Kind kind, const std::string& dir, Ledger& ledger,
                    LocalList& local);
  bool plan_journal_writes(std::vector<SyncWrite>& writes);
  bool write_files();

  // Both references must outlive the PassRun; pass creates it on the stack and uses it only within
  // the call.
  SyncEngine& e_;
  JournalStore& store_;
  const bool may_change_;
  const long long now_;
  std::string folder_;
  // This computer's id; versions made here are stamped with it.
  std::string me_;
  PassReport report_;
  std::vector<Decision> decisions_;
  // Kept after load_local so that plan_journal_writes can change the same lists.
  std::map<std::string, LocalList> locals_;  // by journal key
  // Files to write (relative path → text), and the decisions each carries.
  std::map<std::string, std::string> files_;
  // Relative path to the stat key of each file read successfully or written in this pass; stored
  // in the seen table at the end.
  std::map<std::string, std::string> seen_after_;
  // Files whose write failed. Their decisions are not recorded in the ledger and their conflict
  // copies are kept, so the next pass tries again.
  std::set<std::string> failed_files_;
  // Names appended to the journal's profile list at the end of the pass.
  std::vector<std::string> profile_names_added_;
  // Profiles deleted here, by the user or by a deletion from the folder
  // (name → when), those taken out of the journal in this pass, and those
  // a deletion here no longer holds.
  std::map<std::string, long long> profiles_deleted_here_;
  std::vector<std::string> profiles_removed_;
  std::set<std::string> profiles_back_;
  // Cache of the whole seen table, filled on first use.
  std::map<std::string, std::string> seen_;
  bool seen_loaded_ = false;
  // Records found unchanged whose fingerprint was taken again (their row's
  // time moved without their text): profile, kind, item → the row's time.
  std::vector<std::tuple<std::string, Kind, std::string, long long>> row_times_;
};

// True only when the path was recorded with exactly the same stat key; a path never recorded is
// always read.
bool PassRun::seen_unchanged(const std::string& rel, const std::string& stat) {
  if (!seen_loaded_) {
    // Read once: a folder of many thousand files is looked up file by file.
    Statement s(e_.db_, "SELECT path, stat FROM seen");
    while (s.row()) seen_.emplace(s.column(0), s.column(1));
    seen_loaded_ = true;
  }
  const auto at = seen_.find(rel);
  return at != seen_.end() && at->second == stat;
}

// Column numbers follow the SELECT in load_ledger: item, updated_at, device, deleted, hash, row,
// history, row_at.
SyncEngine::LedgerEntry ledger_entry_from(Statement& s) {
  SyncEngine::LedgerEntry entry;
  entry.stamp = {s.integer(1), s.column(2)};
  entry.deleted = s.integer(3) != 0;
  entry.hash = s.column(4);
  entry.row = s.column(5);
  entry.history = history_from_text(s.column(6));
  entry.row_at = s.integer(7);
  return entry;
}

// Every ledger entry of one profile and kind, keyed by item; the intentions use an empty profile.
PassRun::Ledger PassRun::load_ledger(const std::string& profile, Kind kind) {
  Ledger ledger;
  Statement s(e_.db_,
              "SELECT item, updated_at, device, deleted, hash, row, history, row_at FROM ledger"
              " WHERE profile = ?1 AND kind = ?2");
  s.text(1, profile).text(2, std::string(kind_name(kind)));
  while (s.row()) ledger.emplace(s.column(0), ledger_entry_from(s));
  return ledger;
}

// Reads one journal key into the list and marks which records are unchanged since the ledger was
// written. It returns false only when the journal cannot be read, after putting the error in the
// report.
bool PassRun::load_local(const std::string& profile, Kind kind, const Ledger& ledger, LocalList& list) {
  SyncRead read;
  std::map<std::string, std::pair<const std::string*, const SyncEngine::LedgerEntry*>> by_row;
  // Deleted entries and entries without a row are left out, so only live rows can be matched by
  // their row id.
  for (const auto& [item, entry] : ledger)
    if (!entry.deleted && !entry.row.empty()) by_row[entry.row] = {&item, &entry};
  // A row whose time of change is the one its fingerprint was taken at is
  // unchanged: its text is not even read. A time is only trusted once it is
  // in the past of this read, so a change stamped in the same millisecond
  // after it cannot hide behind it.
  const long long read_at = store_.clock_ms();
  const auto known_time = [&](const std::string& row, long long at) {
    const auto known = by_row.find(row);
    return known != by_row.end() && known->second.second->row_at >= 0 &&
           known->second.second->row_at == at;
  };
  const StoreResult result = store_.read_for_sync(
      key_of(profile, kind), read,
      [&](const std::string& row, long long at) { return !known_time(row, at); });
  if (!result.ok()) {
    report_.ok = false;
    report_.error = result.error().text;
    return false;
  }
  list.exists = read.exists;
  if (!read.exists) return true;
  // Makes a LocalItem from a row whose text was read. Apart from settings, clean_record may set
  // the item from the record itself when known_item is empty. A row it does not accept is skipped.
  const auto take = [&](const SyncRow& row, const std::string& known_item) {
    LocalItem local;
    local.row = row.row;
    local.value = row.value;
    local.hash = text_hash(row.value);
    local.updated_at = row.updated_at;
    // A row time is kept only for journals stored as rows and only when it is older than the read.
    local.row_at = read.as_rows && row.updated_at < read_at ? row.updated_at : -1;
    std::string item = known_item;
    if (kind == Kind::Settings) {
      local.record = row.value;
    } else {
      std::optional<std::string> clean = clean_record(row.value, kind, item);
      if (!clean) return;  // not a record the folder carries
      // An intention is kept under its own night.
      if (!known_item.empty() && item != known_item) return;
      local.record = std::move(*clean);
    }
    // When two rows carry one item, the earlier row is kept, since rows are walked in order.
    if (list.items.count(item)) return;  // the first of two records with one id
    const auto in_ledger = ledger.find(item);
    local.unchanged = in_ledger != ledger.end() && !in_ledger->second.deleted &&
                      in_ledger->second.hash == local.hash;
    list.items.emplace(item, std::move(local));
  };

  if (kept_as_object(kind)) {
    // A kind kept as an object must be stored as one JSON text; a journal holding it as rows
    // cannot be used here.
    Node node = read.as_rows ? nullptr : parse_json(read.text);
    if (!node || !JSON_NODE_HOLDS_OBJECT(node.get())) {
      list.usable = false;  // damaged settings are the page's to set aside
      return true;
    }
    JsonObject* object = json_node_get_object(node.get());
    GList* members = json_object_get_members(object);
    for (GList* m = members; m; m = m->next) {
      const std::string name = static_cast<const char*>(m->data);
      const std::string text = json_node_text(json_object_get_member(object, name.c_str()));
      list.members.push_back(name);
      list.member_text[name] = text;
      // These names stay in members and member_text, so they are written back unchanged, but they
      // are never synced as items.
      if (name == "__proto__" || name == "constructor" || name == "prototype") continue;
      // Updated time 0: the row has no time of its own, so a change found here is stamped with the
      // pass's time.
      take(SyncRow{name, text, 0}, name);
    }
    g_list_free(members);
    return true;
  }
  // A list kept as one JSON array: its rows are numbered by index, so three elements give the ids
  // "0", "1" and "2", and next_row becomes 3.
  if (!read.as_rows) {
    Node node = parse_json(read.text);
    if (!node || !JSON_NODE_HOLDS_ARRAY(node.get())) {
      list.usable = false;
      return true;
    }
    list.plain = true;
    JsonArray* array = json_node_get_array(node.get());
    for (guint i = 0; i < json_array_get_length(array); ++i)
      list.rows.push_back({row_id(i), json_node_text(json_array_get_element(array, i)), 0});
    list.next_row = json_array_get_length(array);
    for (const SyncRow& row : list.rows) take(row, {});
    return true;
  }
  list.rows = std::move(read.rows);
  for (SyncRow& row : list.rows) {
    // Example: row "1a" is 46 in base 36, so next_row becomes at least 47.
    const unsigned long long n = std::strtoull(row.row.c_str(), nullptr, 36);
    if (n + 1 > list.next_row) list.next_row = n + 1;
    const auto known = by_row.find(row.row);
    const long long row_at = row.updated_at < read_at ? row.updated_at : -1;
    // A known row counts as unchanged if its text was not read or has the ledger's fingerprint.
    // Its record stays empty until merge_item needs it.
    if (known != by_row.end() && (!row.has_value || known->second.second->hash == text_hash(row.value))) {
      // Unchanged since it was synced: no need to read the record again.
      LocalItem local;
      local.row = row.row;
      local.value = std::move(row.value);
      local.has_value = row.has_value;
      local.hash = known->second.second->hash;
      local.updated_at = row.updated_at;
      local.unchanged = true;
      local.row_at = row_at;
      // The text is the same but its row time moved; the new time is saved so the next pass can
      // skip reading this row.
      if (row.has_value && row_at != known->second.second->row_at)
        row_times_.emplace_back(profile, kind, *known->second.first, row_at);
      list.items.emplace(*known->second.first, std::move(local));
      continue;
    }
    take(row, {});
  }
  return true;
}

// Merges every version of one item. The candidates are the folder's versions, plus the local
// change or the version last synced. The outcome is recorded as a Decision saying whether the
// journal and the item's file must change. An item with no candidates at all gives no decision.
void PassRun::merge_item(const std::string& profile, Kind kind, const std::string& item,
                         Ledger& ledger, LocalList& local, std::vector<Version> candidates,
                         std::optional<Stamp> in_file, const std::string& file,
                         std::vector<std::string> copies) {
  const auto known = ledger.find(item);
  const SyncEngine::LedgerEntry* entry = known == ledger.end() ? nullptr : &known->second;
  const auto here = local.items.find(item);
  LocalItem* mine = here == local.items.end() ? nullptr : &here->second;
  if (mine && !mine->has_value) {
    // An unchanged row whose text was not read: the folder brought a
    // version of it, so its record is needed now.
    SyncRow row;
    bool found = false;
    if (store_.read_row_for_sync(key_of(profile, kind), mine->row, row, found).ok() && found) {
      mine->value = std::move(row.value);
      mine->has_value = true;
    } else {
      // Read it whole next time.
      mine->row_at = -1;
      return;
    }
  }
  // Changed here means the journal record differs from the ledger, or a live ledger entry is gone
  // from the journal, which counts as a deletion here. An item unknown to both has no local
  // candidate.
  const bool changed_here = mine ? !mine->unchanged : (entry && !entry->deleted);
  // An unchanged record is cleaned only now, so records no folder version competes with are never
  // cleaned.
  if (mine && mine->unchanged && mine->record.empty() && kind != Kind::Settings) {
    std::string same = item;
    if (auto clean = clean_record(mine->value, kind, same)) mine->record = *clean;
  }

  if (changed_here) {
    Version v;
    v.item = item;
    // A row's own time stamps the change when it is known; otherwise the pass's time does.
    v.stamp = {mine && mine->updated_at > 0 ? mine->updated_at : now_, me_};
    if (entry) {
      v.history = history_after(entry->stamp, entry->history);
      // Example: the ledger holds {1000, this computer} and the changed row is also stamped 1000,
      // so the new version gets 1001. It must stay distinct from the synced one, which its history
      // now names.
      if (v.stamp == entry->stamp) ++v.stamp.at;
    }
    v.deleted = !mine;
    if (mine) v.record = mine->record;
    candidates.push_back(std::move(v));
  } else if (entry) {
    // The version last synced, which the journal still holds, competes too:
    // a sync tool may have replaced it in the folder with one made without
    // knowing it, and it must then not vanish unlisted. One made from it
    // names it in its history and replaces it. (Where the folder lost the
    // file, it is written back.)
    Version v;
    v.item = item;
    v.stamp = entry->stamp;
    v.history = entry->history;
    v.deleted = entry->deleted || !mine;
    if (mine && !v.deleted) v.record = mine->record;
    candidates.push_back(std::move(v));
  }
  if (candidates.empty()) return;

  Merged merged = merge_versions(std::move(candidates));
  Decision d;
  d.profile = profile;
  d.kind = kind;
  d.item = item;
  d.winner = std::move(merged.winner);
  d.losers = std::move(merged.losers);
  d.file = file;
  d.copies = std::move(copies);
  const Version& w = d.winner;
  // The journal already holds the winner when nothing changed here and the ledger's version won.
  // It also holds it when the winner's state equals the local record: absent for a deletion, or
  // the same cleaned text.
  const bool journal_has_it =
      (!changed_here && entry && entry->stamp == w.stamp && entry->deleted == w.deleted) ||
      (w.deleted ? !mine : (mine && mine->record == w.record));
  d.hash_after = mine ? mine->hash : std::string();
  d.row_after = mine ? mine->row : std::string();
  d.row_at_after = mine ? mine->row_at : -1;
  if (!journal_has_it) {
    d.write_journal = true;
    // The row's time becomes the winner's: its fingerprint is taken again.
    d.row_at_after = -1;
    if (w.deleted) {
      d.journal_row = mine ? mine->row : std::string();
      d.hash_after.clear();
      d.row_after.clear();
    } else {
      // A winner unknown to the journal gets a new row id from next_row.
      d.journal_row = mine ? mine->row : row_id(local.next_row++);
      d.journal_value = w.record;
      d.hash_after = text_hash(w.record);
      d.row_after = d.journal_row;
    }
  }
  // Example: the file carries {1000, A} and the winner is {1001, B}, so the file is written. An
  // item missing from the file is always written.
  d.needs_file = !in_file || !(*in_file == w.stamp);
  decisions_.push_back(std::move(d));
}

// Syncs one profile's lists with its folder "profiles/<id>": dreams one file per item, the other
// kinds one entries file each through sync_entries. It returns false only when the journal cannot
// be read, which stops the pass.
bool PassRun::sync_profile(const std::string& profile) {
  const std::string pid = profile_folder_id(profile);
  const std::string pdir = "profiles/" + pid;
  // profile.json is planned only when it is missing; an existing one is left as the folder has it.
  if (!g_file_test(abs(pdir + "/profile.json").c_str(), G_FILE_TEST_EXISTS))
    files_[pdir + "/profile.json"] = profile_file_text(profile);

  for (Kind kind : {Kind::Dreams, Kind::Symbols, Kind::People, Kind::Reference, Kind::Settings}) {
    const std::string key = key_of(profile, kind);
    LocalList& local = locals_[key];
    Ledger ledger = load_ledger(profile, kind);
    if (!load_local(profile, kind, ledger, local)) return false;
    // A list whose stored text is damaged is skipped and neither read nor written in this pass.
    if (!local.usable) continue;

    if (kind == Kind::Dreams) {
      const std::string ddir = pdir + "/dreams";
      // Main files and conflict copies, by the file they belong to.
      std::map<std::string, std::string> mains;  // file id → stat
      std::map<std::string, std::vector<std::string>> copies;
      for (const std::string& name : list_dir(abs(ddir))) {
        const FolderName kind_of_name = classify_name(name);
        if (kind_of_name.type == FolderName::Type::Ignored) continue;
        // The last five characters, ".json", are cut from the file name classify_name gives, so a
        // conflict copy is filed under the id of its main file.
        const std::string id = kind_of_name.file.substr(0, kind_of_name.file.size() - 5);
        if (!is_plain_id(id)) {
          bad(ddir + "/" + name, "el nombre no es el de un sueño");
          continue;
        }
        if (kind_of_name.type == FolderName::Type::Json)
          mains[id] = stat_key(abs(ddir + "/" + name));
        else
          copies[id].push_back(name);
      }
      // The files that must be read even when their stat is unchanged: items changed here, items
      // deleted here, and files that have conflict copies beside them.
      std::set<std::string> wanted;  // file ids whose file must be read
      for (const auto& [item, mine] : local.items)
        if (!mine.unchanged) wanted.insert(dream_file_id(item));
      for (const auto& [item, entry] : ledger)
        if (!entry.deleted && !local.items.count(item)) wanted.insert(dream_file_id(item));
      // Beside a conflict copy, the file's own version is a candidate too.
      for (const auto& [id, names] : copies) wanted.insert(id);
      std::map<std::string, std::string> item_of_file;  // file id → item, from the ledger
      for (const auto& [item, entry] : ledger) item_of_file[dream_file_id(item)] = item;

      struct Found {
        std::vector<Version> versions;
        std::optional<Stamp> in_file;
        bool file_read = false;
        std::vector<std::string> copies;
      };
      std::map<std::string, Found> found;  // by item
      // A dream file read and checked; a bad one is listed and gives nothing.
      auto read_dream = [&](const std::string& rel, const std::string& id) -> std::optional<Version> {
        std::string text, why;
        std::optional<Version> version;
        if (read_file(abs(rel), kMaxDreamFile, text, why)) version = parse_dream_file(text, id, why);
        if (!version) bad(rel, why);
        return version;
      };
      for (const auto& [id, stat] : mains) {
        const std::string rel = ddir + "/" + id + ".json";
        const auto as_item = item_of_file.find(id);
        // An unwanted file whose stat matches is taken to still carry the version last synced,
        // whose stamp comes from the ledger.
        if (!wanted.count(id) && seen_unchanged(rel, stat)) {
          // As it was when last synced.
          if (as_item != item_of_file.end())
            found[as_item->second].in_file = ledger[as_item->second].stamp;
          continue;
        }
        std::optional<Version> version = read_dream(rel, id);
        if (!version) continue;
        // Versions are gathered under the item the file itself names, not the item the ledger maps
        // to the file id.
        Found& f = found[version->item];
        f.in_file = version->stamp;
        f.file_read = true;
        f.versions.push_back(std::move(*version));
        // Only a file that was read and accepted is recorded as seen, so a bad file is read again
        // next pass.
        seen_after_[rel] = stat;
      }
      for (const auto& [id, names] : copies) {
        for (const std::string& name : names) {
          const std::string rel = ddir + "/" + name;
          // A copy that cannot be read is listed as bad and left out of the copies, so it is never
          // deleted.
          std::optional<Version> version = read_dream(rel, id);
          if (!version) continue;
          Found& f = found[version->item];
          f.copies.push_back(rel);
          f.versions.push_back(std::move(*version));
        }
      }
      // Items to merge: those the folder brought, those changed here, and those deleted here.
      // Those whose main file is missing are added too, and this includes entries recorded as
      // deleted, so their deletion is written back.
      std::set<std::string> items;
      for (const auto& [item, f] : found)
        if (!f.versions.empty()) items.insert(item);
      for (const auto& [item, mine] : local.items)
        if (!mine.unchanged) items.insert(item);
      for (const auto& [item, entry] : ledger) {
        if (!entry.deleted && !local.items.count(item)) items.insert(item);
        // A file the folder lost is written again.
        if (!mains.count(dream_file_id(item))) items.insert(item);
      }
      for (const auto& [item, mine] : local.items)
        if (!mains.count(dream_file_id(item))) items.insert(item);
      for (const std::string& item : items) {
        // Items known only here get an empty Found: no candidates and no stamp in a file.
        Found& f = found[item];
        merge_item(profile, kind, item, ledger, local, std::move(f.versions), f.in_file,
                   ddir + "/" + dream_file_id(item) + ".json", std::move(f.copies));
      }
      continue;
    }

    sync_entries(profile, kind, pdir, ledger, local);
  }
  return true;
}

// A library, the settings or the intentions: one file of entries in `dir`
// (the folder itself when empty), always read whole.
void PassRun::sync_entries(const std::string& profile, Kind kind, const std::string& dir,
                           Ledger& ledger, LocalList& local) {
  // Example: kind_name plus ".json" inside "profiles/<id>", or at the folder's top when dir is
  // empty.
  const std::string name = std::string(kind_name(kind)) + ".json";
  const std::string rel = dir.empty() ? name : dir + "/" + name;
  std::map<std::string, std::vector<Version>> candidates;
  std::map<std::string, Stamp> in_file;
  std::vector<std::string> copy_files;
  // Only the main file's stamps go into in_file; a conflict copy only adds candidates. It returns
  // false for a file that cannot be read or parsed, so that copy is not merged and not deleted.
  const auto read_entries = [&](const std::string& file_rel, bool main) {
    std::string text, why;
    int bad_entries = 0;
    std::optional<std::vector<Version>> entries;
    if (read_file(abs(file_rel), kMaxEntriesFile, text, why))
      entries = parse_entries_file(text, kind, bad_entries, why);
    if (!entries) {
      bad(file_rel, why);
      return false;
    }
    // A file whose entries are partly invalid is still used; the count of skipped entries is
    // listed with it.
    if (bad_entries)
      bad(file_rel, std::to_string(bad_entries) +
                        (bad_entries == 1 ? " entrada no es válida y se saltó"
                                          : " entradas no son válidas y se saltaron"));
    for (Version& v : *entries) {
      if (main) in_file[v.item] = v.stamp;
      candidates[v.item].push_back(std::move(v));
    }
    return true;
  };
  if (g_file_test(abs(rel).c_str(), G_FILE_TEST_EXISTS)) read_entries(rel, true);
  for (const std::string& other : list_dir(dir.empty() ? folder_ : abs(dir))) {
    const FolderName n = classify_name(other);
    if (n.type == FolderName::Type::ConflictCopy && n.file == name &&
        read_entries(dir.empty() ? other : dir + "/" + other, false))
      copy_files.push_back(dir.empty() ? other : dir + "/" + other);
  }
  std::set<std::string> items;
  for (const auto& [item, list] : candidates) items.insert(item);
  // Unchanged items missing from the main file are merged too, so the file gets them back.
  for (const auto& [item, mine] : local.items)
    if (!mine.unchanged || !in_file.count(item)) items.insert(item);
  // Ledger entries deleted here, or missing from the file, are merged as well.
  for (const auto& [item, entry] : ledger)
    if ((!entry.deleted && !local.items.count(item)) || !in_file.count(item)) items.insert(item);
  for (const std::string& item : items) {
    const auto at = in_file.find(item);
    // Every decision of this file carries the same copies, so they are removed once any of its
    // decisions is recorded.
    merge_item(profile, kind, item, ledger, local, std::move(candidates[item]),
               at == in_file.end() ? std::nullopt : std::optional<Stamp>(at->second), rel,
               copy_files);
  }
}

// The latest time any list row of a profile changed; -1 when the journal
// could not be read.
long long PassRun::latest_change(const std::string& profile) {
  // Starts at 0, so a profile with no rows gives 0. Settings are left out: only the lists count.
  long long latest = 0;
  for (Kind kind : {Kind::Dreams, Kind::Symbols, Kind::People, Kind::Reference}) {
    SyncRead read;
    // The callback asks for no row's text, since only the rows' times are needed.
    const StoreResult got = store_.read_for_sync(key_of(profile, kind), read,
                                                 [](const std::string&, long long) { return false; });
    if (!got.ok()) {
      report_.ok = false;
      report_.error = got.error().text;
      return -1;
    }
    // Only a journal stored as rows gives times here; a list kept as one text adds nothing.
    for (const SyncRow& row : read.rows) latest = std::max(latest, row.updated_at);
  }
  return latest;
}

// What every profile shares: the nightly intentions.
bool PassRun::sync_shared() {
  // Shared records use an empty profile, both in the ledger and in the decisions, and that is what
  // sets shared_changed.
  const Kind kind = Kind::Intentions;
  LocalList& local = locals_[key_of({}, kind)];
  Ledger ledger = load_ledger({}, kind);
  if (!load_local({}, kind, ledger, local)) return false;
  if (local.usable) sync_entries({}, kind, {}, ledger, local);
  return true;
}

// Groups the decisions that change the journal into one SyncWrite per journal key. Object kinds
// are rebuilt whole from their members. Plain lists are edited in memory and then put whole. Lists
// of rows get single puts and drops. It returns true in every case.
bool PassRun::plan_journal_writes(std::vector<SyncWrite>& writes) {
  std::map<std::string, SyncWrite> by_key;
  for (Decision& d : decisions_) {
    if (!d.write_journal) continue;
    const std::string key = key_of(d.profile, d.kind);
    SyncWrite& w = by_key[key];
    w.key = key;
    if (d.profile.empty())
      report_.shared_changed = true;
    else
      report_.profiles_changed.insert(d.profile);
    LocalList& local = locals_[key];
    if (kept_as_object(d.kind)) {
      if (d.winner.deleted) {
        local.member_text.erase(d.item);
      } else {
        // A new member goes after the existing ones; an existing member keeps its place.
        if (!local.member_text.count(d.item)) local.members.push_back(d.item);
        local.member_text[d.item] = d.journal_value;
      }
      // An engaged but empty text marks the write as one whose object is built in the second loop.
      w.text = std::string();  // built below, once every member is in
      continue;
    }
    if (local.plain) {
      // A list kept as one text cannot take single rows, so it is written whole.
      w.rebuild = true;
      auto at = std::find_if(local.rows.begin(), local.rows.end(),
                             [&](const SyncRow& r) { return r.row == d.journal_row; });
      if (d.winner.deleted) {
        if (at != local.rows.end()) local.rows.erase(at);
      } else if (at != local.rows.end()) {
        at->value = d.journal_value;
        at->updated_at = d.winner.stamp.at;
      } else {
        local.rows.push_back({d.journal_row, d.journal_value, d.winner.stamp.at});
      }
      continue;
    }
    if (d.winner.deleted) {
      if (!d.journal_row.empty()) w.drop.push_back(d.journal_row);
    } else {
      w.put.push_back({d.journal_row, d.journal_value, d.winner.stamp.at});
    }
  }
  for (auto& [key, w] : by_key) {
    LocalList& local = locals_[key];
    if (w.text) {
      g_autoptr(JsonBuilder) b = json_builder_new();
      json_builder_begin_object(b);
      for (const std::string& name : local.members) {
        const auto text = local.member_text.find(name);
        if (text == local.member_text.end()) continue;
        Node value = parse_json(text->second);
        // A member whose text is not valid JSON is left out of the rebuilt object.
        if (!value) continue;
        json_builder_set_member_name(b, name.c_str());
        // release hands the node to the builder, which takes it over.
        json_builder_add_value(b, value.release());
      }
      json_builder_end_object(b);
      w.text = json_text(b);
    } else if (w.rebuild) {
      w.put = local.rows;
    }
    writes.push_back(std::move(w));
  }
  return true;
}

bool PassRun::write_files() {
  // Temporary files first, all of them flushed (together when there are
  // many), then each renamed over its name: a file in the folder is always
  // whole, old or new.
  const bool together = files_.size() > kFlushTogether;
  std::vector<std::pair<std::string, std::string>> renames;  // temp, final
  std::set<std::string> dirs;
  for (const auto& [rel, text] : files_) {
    const std::string path = abs(rel);
    g_autofree gchar* dir = g_path_get_dirname(path.c_str());
    // A folder that cannot be made is listed as bad, and that file is skipped.
    if (g_mkdir_with_parents(dir, 0777) != 0) {
      bad(rel, std::string("no se pudo crear la carpeta: ") + g_strerror(errno));
      failed_files_.insert(rel);
      continue;
    }
    dirs.insert(dir);
    if (!together) {
      if (auto why = write_file_replacing(path, text, true)) {
        report_.ok = false;
        report_.error = "No se pudo escribir «" + rel + "»: " + *why;
        failed_files_.insert(rel);
        continue;
      }
      seen_after_[rel] = stat_key(path);
      ++report_.files_written;
      continue;
    }
    g_autofree gchar* base = g_path_get_basename(path.c_str());
    // The same hidden name write_file_replacing would use, so a file left half-written is
    // recognisable by its name.
    const std::string temp = join(dir, std::string(".") + base + std::string(kTempSuffix));
    if (auto why = write_file_replacing(temp, text, false)) {
      report_.ok = false;
      report_.error = "No se pudo escribir «" + rel + "»: " + *why;
      failed_files_.insert(rel);
      continue;
    }
    renames.emplace_back(temp, rel);
  }
  if (together && !renames.empty()) {
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs flushes the whole filesystem holding the folder in one call, in place of one fsync
    // per file.
    const bool flushed = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0) close(fd);
    for (const auto& [temp, rel] : renames) {
      // When the flush failed, no file is renamed: each temporary file is removed and its file
      // reported. An errno of 0 is reported as an I/O error.
      if (!flushed || g_rename(temp.c_str(), abs(rel).c_str()) != 0) {
        g_unlink(temp.c_str());
        report_.ok = false;
        report_.error = "No se pudo escribir «" + rel + "»: " + g_strerror(errno ? errno : EIO);
        failed_files_.insert(rel);
        continue;
      }
      seen_after_[rel] = stat_key(abs(rel));
      ++report_.files_written;
    }
    // The renames are made to last by flushing each folder they were made in.
    for (const std::string& dir : dirs) flush_fd_of(dir, true);
  }
  // Callers look at failed_files_ to skip the decisions of files that could not be written.
  return failed_files_.empty();
}

PassReport PassRun::run() {
  folder_ = e_.folder();
  me_ = e_.device_id();
  // Without a folder there is nothing to sync, and the report is returned as it is.
  if (folder_.empty()) return report_;
  if (!is_dir(folder_)) {
    report_.ok = false;
    report_.error = "La carpeta «" + folder_ + "» no existe o no se puede abrir";
    return report_;
  }
  // A folder with a marker must pass check_marker before anything is done. A folder without one
  // gets a marker planned, which is written only if the pass reaches write_files.
  const std::string marker = abs("velune-sync.json");
  const bool joined = g_file_test(marker.c_str(), G_FILE_TEST_EXISTS);
  if (joined) {
    std::string text, why;
    std::optional<std::string> problem;
    if (!read_file(marker, kMaxSmallFile, text, why))
      problem = "«velune-sync.json»: " + why;
    else
      problem = check_marker(text);
    if (problem) {
      report_.ok = false;
      report_.error = "No se sincroniza con esta carpeta: " + *problem;
      return report_;
    }
  } else {
    files_["velune-sync.json"] = marker_text();
  }
  if (!g_file_test(abs("LEEME.md").c_str(), G_FILE_TEST_EXISTS)) files_["LEEME.md"] = readme_text();

  // Other computers, by their files.
  bool me_listed = false;
  // Each valid file in "devices" counts as one computer. Other computers' names go into the
  // devices table for the conflict list. This computer's own file counts as listed only when its
  // name is current; otherwise it is rewritten.
  for (const std::string& name : list_dir(abs("devices"))) {
    const FolderName n = classify_name(name);
    if (n.type != FolderName::Type::Json) continue;
    const std::string id = name.substr(0, name.size() - 5);
    std::string text, why;
    std::optional<DeviceInfo> device;
    if (read_file(abs("devices/" + name), kMaxSmallFile, text, why)) device = parse_device_file(text, id, why);
    if (!device) {
      bad("devices/" + name, why);
      continue;
    }
    ++report_.devices;
    if (id == me_) {
      me_listed = true;
      if (device->name != e_.device_name()) me_listed = false;
    } else {
      Statement s(e_.db_, "INSERT INTO devices (id, name) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET name = excluded.name");
      s.text(1, device->id).text(2, device->name).run();
    }
  }

  // Profiles: those of this journal, and those the folder brings.
  SyncRead profiles_read;
  // The journal's profile list must be one JSON array of strings. The default profile is always
  // first, then every other string once, in order, and entries that are not strings are ignored.
  StoreResult got = store_.read_for_sync("dj_profiles", profiles_read);
  if (!got.ok()) {
    report_.ok = false;
    report_.error = got.error().text;
    return report_;
  }
  std::vector<std::string> names{kDefaultProfile};
  bool list_usable = true;
  Node list_node;
  if (profiles_read.exists) {
    list_node = profiles_read.as_rows ? nullptr : parse_json(profiles_read.text);
    if (!list_node || !JSON_NODE_HOLDS_ARRAY(list_node.get())) {
      list_usable = false;
    } else {
      JsonArray* array = json_node_get_array(list_node.get());
      for (guint i = 0; i < json_array_get_length(array); ++i) {
        JsonNode* n = json_array_get_element(array, i);
        if (JSON_NODE_HOLDS_VALUE(n) && json_node_get_value_type(n) == G_TYPE_STRING) {
          std::string name = json_node_get_string(n);
          if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
      }
    }
  }
  // Profiles synced before and no longer in the journal were deleted here:
  // when (0 for one found just now).
  std::map<std::string, long long> left;
  {
    Statement s(e_.db_, "SELECT name, deleted_at FROM profiles");
    while (s.row()) {
      std::string name = s.column(0);
      if (std::find(names.begin(), names.end(), name) == names.end()) left[name] = s.integer(1);
    }
  }
  std::map<std::string, ProfileInfo> in_folder;
  for (const std::string& pid : list_dir(abs("profiles"))) {
    // Names starting with '.' or '~' are passed over silently; a profile folder without
    // profile.json is passed over too.
    if (pid[0] == '.' || pid[0] == '~') continue;
    std::string text, why;
    const std::string rel = "profiles/" + pid + "/profile.json";
    if (!is_plain_id(pid) || !is_dir(abs("profiles/" + pid))) {
      bad("profiles/" + pid, "no es la carpeta de un perfil");
      continue;
    }
    if (!g_file_test(abs(rel).c_str(), G_FILE_TEST_EXISTS)) continue;
    std::optional<ProfileInfo> info;
    if (read_file(abs(rel), kMaxSmallFile, text, why)) info = parse_profile_file(text, why);
    // A profile file must name the profile its folder id is made from; otherwise it is listed as
    // bad.
    if (info && profile_folder_id(info->name) != pid) {
      info.reset();
      why = "el nombre del perfil no corresponde a su carpeta";
    }
    if (!info) {
      bad(rel, why);
      continue;
    }
    in_folder[info->name] = *info;
  }
  // A damaged list is the page's to set aside: no profile joins or leaves.
  if (list_usable) {
    for (auto& [name, when] : left) {
      if (when < 0) continue;
      const auto there = in_folder.find(name);
      const ProfileInfo* file = there == in_folder.end() ? nullptr : &there->second;
      const bool just_now = when == 0;
      // Taken by reference, so the time set here is the one used by the checks below.
      if (just_now) {
        // Deleted here since the last pass: what was synced of it is
        // forgotten, so that should it come back it is merged afresh.
        when = now_;
        profiles_deleted_here_[name] = when;
      }
      // Example: deleted here and noticed at 5000 while the folder's profile.json is live at 6000.
      // This pass only forgets what was synced of it; the next pass sees 5000 < 6000 and adds it
      // back to the list.
      if (file && !file->deleted && file->stamp.at > when) {
        // Used again elsewhere after it was deleted here: it comes back
        // (once what was synced of it is forgotten).
        if (just_now) continue;
        names.push_back(name);
        profile_names_added_.push_back(name);
        profiles_back_.insert(name);
      } else if (!file || !file->deleted || file->stamp.at < when) {
        files_["profiles/" + profile_folder_id(name) + "/profile.json"] =
            profile_file_text(ProfileInfo{name, true, {when, me_}});
      }
    }
    std::string active;
    {
      SyncRead read;
      // The active profile's name is read raw, as the stored text.
      if (store_.read_for_sync("dj_active_profile", read).ok() && read.exists && !read.as_rows) active = read.text;
    }
    for (const auto& [name, file] : in_folder) {
      const bool here = std::find(names.begin(), names.end(), name) != names.end();
      if (!here) {
        // A profile only the folder has joins, unless it was deleted (here
        // or elsewhere).
        if (file.deleted || left.count(name)) continue;
        names.push_back(name);
        profile_names_added_.push_back(name);
        continue;
      }
      if (!file.deleted || profiles_back_.count(name)) continue;
      // Deleted elsewhere. Kept, and brought back everywhere, when anything
      // of it changed here after the deletion; never the main profile.
      const long long changed = name == kDefaultProfile ? file.stamp.at + 1 : latest_change(name);
      // -1 means the journal could not be read; the report already carries that error.
      if (changed < 0) return report_;
      if (changed > file.stamp.at) {
        files_["profiles/" + profile_folder_id(name) + "/profile.json"] =
            profile_file_text(ProfileInfo{name, false, {std::max(now_, file.stamp.at + 1), me_}});
        continue;
      }
      // The profile open here is left until the user leaves it.
      if (name == active) continue;
      // The profile's lists are removed from the journal and its name from the list. The folder's
      // deletion time is recorded as when it was deleted here.
      profiles_removed_.push_back(name);
      profiles_deleted_here_[name] = file.stamp.at;
      // Taken out of the names so that it is not synced below.
      names.erase(std::find(names.begin(), names.end(), name));
    }
  }

  // A journal read failure in any profile stops the pass before anything is written.
  for (const std::string& profile : names)
    if (!sync_profile(profile)) return report_;
  if (!sync_shared()) return report_;

  // Each decision's file.
  std::map<std::string, std::vector<Version>> entry_files;  // rel → entries, for rewrites
  std::map<std::string, Kind> rewrite_entries;  // rel → the kind it holds
  for (const Decision& d : decisions_) {
    if (d.kind == Kind::Dreams) {
      // A dream decision writes its own file with the winner only.
      if (d.needs_file) files_[d.file] = dream_file_text(d.winner);
      continue;
    }
    // A decision needing its entries file, or one that merged copies, rewrites that whole file.
    if (d.needs_file || !d.copies.empty()) rewrite_entries[d.file] = d.kind;
  }
  for (const auto& [rel, kind] : rewrite_entries) {
    // The whole file again: every entry it held, with this pass's winners.
    std::map<std::string, Version> entries;
    std::string text, why;
    int ignored = 0;
    std::optional<std::vector<Version>> current;
    // A main file that cannot be read contributes nothing, so the rewrite holds only this pass's
    // winners.
    if (read_file(abs(rel), kMaxEntriesFile, text, why)) current = parse_entries_file(text, kind, ignored, why);
    if (current)
      for (Version& v : *current) entries[v.item] = std::move(v);
    for (const Decision& d : decisions_)
      if (d.file == rel) entries[d.item] = d.winner;
    std::vector<Version> list;
    for (auto& [item, v] : entries) list.push_back(std::move(v));
    files_[rel] = entries_file_text(kind, list);
  }

  std::vector<SyncWrite> writes;
  plan_journal_writes(writes);
  if (!profile_names_added_.empty() || !profiles_removed_.empty()) {
    // List changes are only made when the list was usable, so here the node is an array, or null
    // when the journal had no list, which starts from the default profile.
    JsonArray* array = list_node ? json_node_get_array(list_node.get()) : nullptr;
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_array(b);
    const auto removed = [&](JsonNode* n) {
      return JSON_NODE_HOLDS_VALUE(n) && json_node_get_value_type(n) == G_TYPE_STRING &&
             std::find(profiles_removed_.begin(), profiles_removed_.end(), json_node_get_string(n)) !=
                 profiles_removed_.end();
    };
    if (array)
      for (guint i = 0; i < json_array_get_length(array); ++i) {
        // The list keeps its order, minus removed names, and new names are appended at its end.
        if (removed(json_array_get_element(array, i))) continue;
        json_builder_add_value(b, json_node_copy(json_array_get_element(array, i)));
      }
    else
      json_builder_add_string_value(b, kDefaultProfile);
    for (const std::string& name : profile_names_added_) json_builder_add_string_value(b, name.c_str());
    json_builder_end_array(b);
    SyncWrite w;
    w.key = "dj_profiles";
    w.text = json_text(b);
    writes.push_back(std::move(w));
    report_.profile_list_changed = true;
  }
  // Every per-profile key of a removed profile is removed; the shared intentions stay.
  for (const std::string& name : profiles_removed_) {
    for (Kind kind : {Kind::Dreams, Kind::Symbols, Kind::People, Kind::Reference, Kind::Settings}) {
      SyncWrite w;
      w.key = key_of(name, kind);
      w.remove = true;
      writes.push_back(std::move(w));
    }
  }

  // Only journal writes wait for permission. Without any, folder files can still be written by a
  // pass that may not change the journal.
  if (!writes.empty() && !may_change_) {
    report_.needs_journal = true;
    return report_;
  }
  // The one who writes into the folder says who they are.
  if ((!files_.empty() || !me_listed) && !me_.empty()) {
    files_["devices/" + me_ + ".json"] = device_file_text({me_, e_.device_name(), now_});
    if (!me_listed) ++report_.devices;
  }
  if (!writes.empty()) {
    if (e_.config("merged") != folder_ || !profiles_removed_.empty()) {
      // The first merge with a new folder can change much of the journal,
      // and a profile deleted elsewhere takes its dreams with it: the
      // journal is copied first, so it can be undone.
      const StoreResult snap = store_.snapshot(kSyncReason);
      if (!snap.ok()) {
        report_.ok = false;
        report_.error = snap.error().text;
        return report_;
      }
    }
    // On failure the pass stops before any folder file or ledger row is written, so the next pass
    // redoes all of it.
    const StoreResult applied = store_.apply_sync(writes);
    if (!applied.ok()) {
      report_.ok = false;
      report_.error = applied.error().text;
      return report_;
    }
    report_.journal_changed = true;
  }
  write_files();

  // What is now synced.
  Transaction synced(e_.db_, Transaction::Kind::Write);
  {
    Statement put(e_.db_,
                  "INSERT INTO ledger (profile, kind, item, updated_at, device, deleted, hash, row, history, row_at)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (profile, kind, item) DO UPDATE SET"
                  " updated_at = excluded.updated_at, device = excluded.device, deleted = excluded.deleted,"
                  " hash = excluded.hash, row = excluded.row, history = excluded.history,"
                  " row_at = excluded.row_at");
    Statement row_time(e_.db_, "UPDATE ledger SET row_at = ?4 WHERE profile = ?1 AND kind = ?2 AND item = ?3");
    // Only the row time changes for these; their fingerprint and version stay as recorded.
    for (const auto& [profile, kind, item, at] : row_times_)
      row_time.text(1, profile).text(2, std::string(kind_name(kind))).text(3, item).number(4, at).run();
    Statement conflict(e_.db_,
                       "INSERT OR IGNORE INTO conflicts (profile, kind, item, title, record, updated_at, device, found)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Statement seen(e_.db_, "INSERT INTO seen (path, stat) VALUES (?1, ?2) ON CONFLICT (path) DO UPDATE SET stat = excluded.stat");
    for (const Decision& d : decisions_) {
      // A decision whose file failed leaves its ledger entry as it was, so the next pass merges it
      // again.
      if (failed_files_.count(d.file)) continue;
      put.text(1, d.profile).text(2, std::string(kind_name(d.kind))).text(3, d.item)
          .number(4, d.winner.stamp.at).text(5, d.winner.stamp.device).number(6, d.winner.deleted)
          .text(7, d.hash_after).text(8, d.row_after).text(9, history_text(d.winner.history))
          .number(10, d.row_at_after).run();
      for (const Version& loser : d.losers) {
        conflict.text(1, d.profile).text(2, std::string(kind_name(d.kind))).text(3, d.item)
            .text(4, title_of(d.kind, d.item, loser.record)).text(5, loser.record)
            .number(6, loser.stamp.at).text(7, loser.stamp.device).number(8, now_).run();
        // With INSERT OR IGNORE, a loser already listed changes no row and is not counted again.
        if (sqlite3_changes(e_.db_) > 0) ++report_.conflicts_added;
      }
    }
    for (const auto& [rel, stat] : seen_after_) seen.text(1, rel).text(2, stat).run();
    // Every profile synced in this pass is known from now on, and any deletion mark it had is
    // cleared.
    Statement known(e_.db_, "INSERT INTO profiles (name) VALUES (?1) ON CONFLICT (name) DO UPDATE SET deleted_at = 0");
    for (const std::string& profile : names) known.text(1, profile).run();
    Statement gone(e_.db_, "UPDATE profiles SET deleted_at = ?2 WHERE name = ?1");
    Statement forget(e_.db_, "DELETE FROM ledger WHERE profile = ?1");
    // Matches by prefix. Example: "profiles/<id>/" removes every seen file under that profile's
    // folder, so each is read again should the profile return.
    Statement unseen(e_.db_, "DELETE FROM seen WHERE substr(path, 1, length(?1)) = ?1");
    for (const auto& [name, when] : profiles_deleted_here_) {
      gone.text(1, name).number(2, when).run();
      forget.text(1, name).run();
      unseen.text(1, "profiles/" + profile_folder_id(name) + "/").run();
    }
  }
  synced.commit();

  // The conflict copies have been merged: they go.
  std::set<std::string> removed;
  for (const Decision& d : decisions_) {
    if (failed_files_.count(d.file)) continue;
    for (const std::string& copy : d.copies)
      if (removed.insert(copy).second) g_unlink(abs(copy).c_str());
  }

  // Set only after a fully successful pass. Until then, start treats the folder as not yet merged,
  // and the next applied journal change is snapshotted first.
  if (report_.ok) {
    e_.set_config("merged", folder_);
    e_.set_config("last_sync", std::to_string(now_));
  }
  return report_;
}

// Runs one pass and stores what the settings page shows: the error, the bad files and the device
// count.
PassReport SyncEngine::pass(JournalStore& store, bool may_change_journal, long long now_ms) {
  if (!db_) {
    PassReport report;
    report.ok = false;
    report.error = open_error_;
    return report;
  }
  PassRun run(*this, store, may_change_journal, now_ms);
  PassReport report = run.run();
  // A pass that only found journal changes to ask for leaves the stored state of the last real
  // pass as it was.
  if (!report.needs_journal) {
    set_config("error", report.error);
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_array(b);
    for (const BadFile& f : report.bad_files) {
      json_builder_begin_object(b);
      json_add_text(b, "path", f.path);
      json_add_text(b, "why", f.why);
      json_builder_end_object(b);
    }
    json_builder_end_array(b);
    set_config("bad_files", json_text(b));
    // The device count is kept only from a successful pass while a folder is set.
    if (report.ok && !folder().empty()) set_config("devices", std::to_string(report.devices));
  }
  return report;
}

// Builds the sync state for the page from the config and the conflict table.
std::string SyncEngine::state_json() {
  g_autoptr(JsonBuilder) b = json_builder_new();
  json_builder_begin_object(b);
  json_add_text(b, "folder", folder());
  json_add_text(b, "device", device_id());
  json_add_text(b, "deviceName", device_name());
  json_builder_set_member_name(b, "lastSync");
  const std::string last = config("last_sync");
  // No last sync is shown without a folder, even if a time was stored.
  if (last.empty() || folder().empty())
    json_builder_add_null_value(b);
  else
    json_builder_add_int_value(b, std::strtoll(last.c_str(), nullptr, 10));
  json_builder_set_member_name(b, "devices");
  // An unset count parses as 0.
  json_builder_add_int_value(b, std::strtoll(config("devices").c_str(), nullptr, 10));
  json_add_text(b, "error", config("error"));
  json_builder_set_member_name(b, "badFiles");
  Node bad = parse_json(config("bad_files"));
  if (bad)
    json_builder_add_value(b, bad.release());
  else
    json_builder_add_null_value(b);
  json_builder_set_member_name(b, "conflicts");
  // Counts every stored conflict, including those conflicts_json would find settled and remove.
  Statement count(db_, "SELECT count(*) FROM conflicts");
  json_builder_add_int_value(b, count.row() ? count.integer(0) : 0);
  json_builder_end_object(b);
  return json_text(b);
}

namespace {

// The text a record holds now in the journal, found by its item.
std::optional<std::string> current_record(JournalStore& store, const std::string& profile, Kind kind,
                                          const std::string& item) {
  // The journal's current text of one item, or nullopt when the list is missing or damaged, or the
  // item is not there. Members of an object are given as stored; list entries are given cleaned.
  SyncRead read;
  if (!store.read_for_sync(key_of(profile, kind), read).ok() || !read.exists) return std::nullopt;
  if (kept_as_object(kind)) {
    Node node = parse_json(read.text);
    if (!node || !JSON_NODE_HOLDS_OBJECT(node.get())) return std::nullopt;
    JsonObject* object = json_node_get_object(node.get());
    if (!json_object_has_member(object, item.c_str())) return std::nullopt;
    return json_node_text(json_object_get_member(object, item.c_str()));
  }
  std::vector<std::string> texts;
  if (read.as_rows) {
    for (SyncRow& row : read.rows) texts.push_back(std::move(row.value));
  } else if (Node node = parse_json(read.text); node && JSON_NODE_HOLDS_ARRAY(node.get())) {
    JsonArray* array = json_node_get_array(node.get());
    for (guint i = 0; i < json_array_get_length(array); ++i)
      texts.push_back(json_node_text(json_array_get_element(array, i)));
  }
  // The first entry whose cleaned record names the item is taken.
  for (const std::string& text : texts) {
    std::string found;
    if (auto clean = clean_record(text, kind, found); clean && found == item) return clean;
  }
  return std::nullopt;
}

// A name matching no kind falls back to Dreams.
Kind kind_from(const std::string& name) {
  for (Kind k : {Kind::Dreams, Kind::Symbols, Kind::People, Kind::Reference, Kind::Settings,
                 Kind::Intentions})
    if (kind_name(k) == name) return k;
  return Kind::Dreams;
}

// A missing record, or one that is not valid JSON, is added as null.
void add_record(JsonBuilder* b, const char* name, const std::optional<std::string>& record) {
  json_builder_set_member_name(b, name);
  Node node = record ? parse_json(*record) : nullptr;
  if (node)
    json_builder_add_value(b, node.release());
  else
    json_builder_add_null_value(b);
}

}  // namespace

// Lists stored conflicts newest first, each with the losing version and the journal's current one.
// A conflict whose losing text is now the current record counts as settled and is deleted.
std::string SyncEngine::conflicts_json(JournalStore& store) {
  g_autoptr(JsonBuilder) b = json_builder_new();
  json_builder_begin_array(b);
  Statement s(db_,
              "SELECT c.id, c.profile, c.kind, c.item, c.title, c.record, c.updated_at, c.device, c.found,"
              " coalesce(d.name, '') FROM conflicts c LEFT JOIN devices d ON d.id = c.device ORDER BY c.id DESC");
  std::vector<long long> settled;
  while (s.row()) {
    const std::string profile = s.column(1), kind = s.column(2), item = s.column(3);
    const std::optional<std::string> current = current_record(store, profile, kind_from(kind), item);
    // A version that became the current one (kept on another computer, or
    // written again) is no longer a conflict.
    if (current && *current == s.column(5)) {
      settled.push_back(s.integer(0));
      continue;
    }
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "id");
    json_builder_add_int_value(b, s.integer(0));
    json_add_text(b, "profile", profile);
    json_add_text(b, "kind", kind);
    json_add_text(b, "item", item);
    json_add_text(b, "title", s.column(4));
    json_builder_set_member_name(b, "found");
    json_builder_add_int_value(b, s.integer(8));
    json_builder_set_member_name(b, "other");
    json_builder_begin_object(b);
    add_record(b, "record", s.column(5));
    json_builder_set_member_name(b, "updated_at");
    json_builder_add_int_value(b, s.integer(6));
    json_add_text(b, "device", s.column(7));
    // This computer's own name comes from the config; another computer's comes from the devices
    // table, or is empty when unknown.
    json_add_text(b, "deviceName", s.column(7) == device_id() ? device_name() : s.column(9));
    json_builder_end_object(b);
    add_record(b, "current", current);
    json_builder_end_object(b);
  }
  json_builder_end_array(b);
  // Settled rows are deleted only after the SELECT has finished stepping.
  for (long long id : settled) {
    Statement drop(db_, "DELETE FROM conflicts WHERE id = ?1");
    drop.number(1, id).run();
  }
  return json_text(b);
}

// Settles one conflict. Without keep_other it only drops the conflict. With it, the losing record
// is written into the journal stamped now_ms, so the next pass sees a change made here and carries
// it out. The result names the changed profile, or is an empty object.
StoreResult SyncEngine::resolve(JournalStore& store, long long id, bool keep_other, long long now_ms) {
  if (!db_) return StoreResult::failed({ErrorCode::Failed, open_error_});
  Statement s(db_, "SELECT profile, kind, item, record FROM conflicts WHERE id = ?1");
  s.number(1, id);
  if (!s.row()) return StoreResult::failed({ErrorCode::Failed, "Ese conflicto ya no está en la lista"});
  const std::string profile = s.column(0), item = s.column(2), record = s.column(3);
  const Kind kind = kind_from(s.column(1));
  std::string changed = "{}";
  if (keep_other) {
    // The other version becomes a change made here now, which the next
    // pass carries to the folder.
    SyncRead read;
    StoreResult got = store.read_for_sync(key_of(profile, kind), read);
    if (!got.ok()) return got;
    SyncWrite w;
    w.key = key_of(profile, kind);
    if (kept_as_object(kind)) {
      Node node = read.exists ? parse_json(read.text) : nullptr;
      // A missing settings object is started afresh, but a damaged one stops the resolve before
      // anything is written.
      if (read.exists && (!node || !JSON_NODE_HOLDS_OBJECT(node.get())))
        return StoreResult::failed({ErrorCode::Failed, "No se pudo recuperar el ajuste: los ajustes guardados están dañados"});
      JsonObject* object = node ? json_node_get_object(node.get()) : nullptr;
      Node value = parse_json(record);
      if (!object) {
        node = Node(json_node_new(JSON_NODE_OBJECT));
        json_node_take_object(node.get(), json_object_new());
        object = json_node_get_object(node.get());
      }
      json_object_set_member(object, item.c_str(), value.release());
      w.text = json_node_text(node.get());
    } else {
      // A list kept as one text is turned into rows with index ids and written back whole.
      if (read.exists && !read.as_rows) {
        Node node = parse_json(read.text);
        if (!node || !JSON_NODE_HOLDS_ARRAY(node.get()))
          return StoreResult::failed({ErrorCode::Failed, "No se pudo recuperar la versión: la lista guardada está dañada"});
        JsonArray* array = json_node_get_array(node.get());
        for (guint i = 0; i < json_array_get_length(array); ++i)
          read.rows.push_back({row_id(i), json_node_text(json_array_get_element(array, i)), 0});
        w.rebuild = true;
      }
      unsigned long long next = 0;
      std::string row;
      for (SyncRow& r : read.rows) {
        const unsigned long long n = std::strtoull(r.row.c_str(), nullptr, 36);
        if (n + 1 > next) next = n + 1;
        std::string found;
        // The first row whose cleaned record names the item takes the losing text and the new
        // time.
        if (row.empty() && clean_record(r.value, kind, found) && found == item) {
          row = r.row;
          r.value = record;
          r.updated_at = now_ms;
        }
      }
      // An item no longer in the list is appended with the next free id.
      if (row.empty()) read.rows.push_back({row_id(next), record, now_ms});
      if (w.rebuild)
        w.put = read.rows;
      else
        for (const SyncRow& r : read.rows)
          if (r.updated_at == now_ms && r.value == record) w.put.push_back(r);
    }
    StoreResult applied = store.apply_sync({w});
    if (!applied.ok()) return applied;
    changed = json_object_with("profile", profile);
  }
  // The conflict is dropped whether or not the other version was kept.
  Statement drop(db_, "DELETE FROM conflicts WHERE id = ?1");
  drop.number(1, id).run();
  return StoreResult::found(changed);
}

}  // namespace velune::sync

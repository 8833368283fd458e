/*
 * Guards the journal file around the store's connection and keeps dated copies of it. Before the
 * store opens the file, the file is classified: a damaged file, another program's file or a folder
 * is moved aside, and the result is recorded as a state (ok, set aside, read-only, unusable) that
 * status() reports and that refuses writes while read-only. Snapshots are full SQLite backups of
 * the attached connection. Each is written under a partial name, synced, reopened read-only to
 * verify it, renamed, and then older snapshots are thinned. A restore first takes an undo
 * snapshot, then copies the chosen snapshot back with the same backup API. Every timestamp comes
 * from now(), whose clock a test can replace before construction.
 */
#include "store/journal_keeping.h"

#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <mutex>
#include <utility>

#include "store/journal_file.h"
#include "store/json_text.h"
#include "store/snapshot_policy.h"
#include "store/transaction.h"

namespace velune {

namespace {

// Both folders sit beside the journal file (see the constructor) and are created with mode 0700 on
// first use.
constexpr const char* kSnapshotsFolder = "copias-automaticas";
constexpr const char* kAsideFolder = "apartados";
// A snapshot is written under its name with this ending and renamed once
// verified.
constexpr std::string_view kPartialSuffix = ".parcial";

// Guards test_clock(), which each constructor copies and set_journal_clock_for_testing replaces.
std::mutex clock_mutex;
// Empty until a test sets a clock; an empty function makes now() use the system clock.
JournalClock& test_clock() {
  static JournalClock clock;
  return clock;
}

// Releases exactly the one reference now() hands over.
struct DateTimeUnref {
  void operator()(GDateTime* when) const { g_date_time_unref(when); }
};
using DateTime = std::unique_ptr<GDateTime, DateTimeUnref>;

// Closes on every return path; sqlite3_close on a null handle does nothing, so a failed open needs
// no special case.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
};

// One value of the first row of `sql`, as text; nothing when the statement
// fails or gives no row.
std::optional<std::string> query_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::optional<std::string> value;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // A NULL column becomes empty text, so callers cannot tell NULL from "".
    value = text ? text : "";
  }
  // Runs even when prepare failed, since finalizing a null statement is harmless.
  sqlite3_finalize(stmt);
  return value;
}

// The dreams of every profile in a journal, whether a list is kept as rows or
// as one text; -1 when the journal cannot be read.
long long count_dreams(sqlite3* db) {
  // Adds both layouts. For example, a list kept as 3 rows plus another profile's text "[1,2]"
  // gives 3 + 2 = 5. Invalid JSON and non-array text count 0.
  const auto counted = query_text(
      db,
      "SELECT (SELECT count(*) FROM list_rows WHERE key GLOB 'dj_*_dreams') + "
      "(SELECT coalesce(sum(json_array_length(value)), 0) FROM entries "
      " WHERE key GLOB 'dj_*_dreams' AND json_valid(value) AND json_type(value) = 'array')");
  // The query always yields one row unless it fails, for example on a file without these tables;
  // that failure gives -1.
  return counted ? g_ascii_strtoll(counted->c_str(), nullptr, 10) : -1;
}

// The same object shape is used by list_snapshots and by make_snapshot's reply.
void add_snapshot(JsonBuilder* builder, const SnapshotInfo& s) {
  json_builder_begin_object(builder);
  json_add_text(builder, "name", s.name);
  json_add_text(builder, "date", s.date);
  json_add_text(builder, "reason", s.reason);
  json_builder_set_member_name(builder, "dreams");
  json_builder_add_int_value(builder, s.dreams);
  json_builder_end_object(builder);
}

// A missing folder gives an empty list. Names parse_snapshot_name does not accept are skipped, and
// the rest are sorted newest first.
std::vector<SnapshotInfo> read_snapshots(const std::string& folder) {
  std::vector<SnapshotInfo> found;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return found;
  while (const char* name = g_dir_read_name(dir)) {
    if (auto info = parse_snapshot_name(name)) found.push_back(std::move(*info));
  }
  g_dir_close(dir);
  sort_newest_first(found);
  return found;
}

// Checks a snapshot file without changing it: whole, a journal of ours, and
// holding the dreams its name says.
bool snapshot_is_sound(const std::string& path, long long dreams, std::string& error) {
  // The URI form allows mode=ro&immutable=1. Immutable tells SQLite the file will not change, so
  // it takes no locks and leaves no side files beside the copy.
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  Connection copy;
  const std::string address = std::string(uri ? uri : "") + "?mode=ro&immutable=1";
  if (!uri || sqlite3_open_v2(address.c_str(), &copy.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                              nullptr) != SQLITE_OK) {
    error = "no se pudo abrir la copia";
    return false;
  }
  // A sound file answers a single "ok" row; any other answer, or a failed query, counts as damage.
  if (query_text(copy.db, "PRAGMA quick_check") != "ok") {
    error = "está dañada";
    return false;
  }
  // The id is compared as decimal text.
  if (query_text(copy.db, "PRAGMA application_id") != std::to_string(kJournalApplicationId)) {
    error = "no es un diario de Velune";
    return false;
  }
  // A negative count skips the comparison; make_snapshot always passes at least 0.
  if (dreams >= 0) {
    if (count_dreams(copy.db) != dreams) {
      error = "está incompleta: le faltan sueños";
      return false;
    }
  }
  return true;
}

void remove_snapshot_file(const std::string& path) {
  // Failures are ignored, since most of these side files usually do not exist.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) g_unlink((path + suffix).c_str());
}

// True for a snapshot that was being written ("….sqlite3.parcial") and the
// files SQLite keeps beside it while it writes.
bool is_partial_snapshot_name(std::string_view name) {
  // For example, "N.parcial-wal" is true when "N" parses as a snapshot name. The name must be
  // strictly longer than the ending.
  for (std::string_view suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string ending = std::string(kPartialSuffix).append(suffix);
    if (name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending &&
        parse_snapshot_name(name.substr(0, name.size() - ending.size())))
      return true;
  }
  return false;
}

}  // namespace

// Only stores constructed afterwards see the new clock, because each one copies it once.
void set_journal_clock_for_testing(JournalClock clock) {
  std::lock_guard lock(clock_mutex);
  test_clock() = std::move(clock);
}

JournalClock journal_clock_starting_at(const char* local_time) {
  // An empty function makes now() fall back to the system clock.
  if (!local_time || !*local_time) return {};
  g_autoptr(GTimeZone) zone = g_time_zone_new_local();
  // Text without an offset is read in the local zone; unparsable text gives null.
  GDateTime* start = g_date_time_new_from_iso8601(local_time, zone);
  if (!start) return {};
  // A monotonic start lets the clock advance with elapsed time, unaffected by changes to the
  // system clock.
  const gint64 started = g_get_monotonic_time();
  // The shared pointer lets every copy of the function share one reference, released with the last
  // copy.
  std::shared_ptr<GDateTime> base(start, g_date_time_unref);
  return [base, started]() {
    // Adds elapsed microseconds; 90 s after creation it reads the start plus 90 000 000 µs. Each
    // call returns a new reference.
    return g_date_time_add(base.get(), g_get_monotonic_time() - started);
  };
}

// The caller owns the returned reference; every caller here wraps it in DateTime.
GDateTime* JournalKeeping::now() const {
  return clock_ ? clock_() : g_date_time_new_now_local();
}

JournalKeeping::JournalKeeping(std::string journal_path) : path_(std::move(journal_path)) {
  {
    std::lock_guard lock(clock_mutex);
    // The clock is copied under the lock, so a later change does not affect this store.
    clock_ = test_clock();
  }
  // For a bare file name the directory is ".", so both folders end up relative to the working
  // directory.
  g_autofree gchar* folder = g_path_get_dirname(path_.c_str());
  g_autofree gchar* snapshots = g_build_filename(folder, kSnapshotsFolder, nullptr);
  g_autofree gchar* aside = g_build_filename(folder, kAsideFolder, nullptr);
  snapshots_dir_ = snapshots;
  aside_dir_ = aside;
}

void JournalKeeping::remove_stale_partials() {
  // Only what an earlier run left: nothing of this run is being written yet.
  const gint64 started = g_get_real_time();
  GDir* dir = g_dir_open(snapshots_dir_.c_str(), 0, nullptr);
  if (!dir) return;
  bool removed = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (!is_partial_snapshot_name(name)) continue;
    g_autofree gchar* file = g_build_filename(snapshots_dir_.c_str(), name, nullptr);
    GStatBuf info;
    // Only regular files, read with lstat so links are not followed, whose modification time is
    // before this call started are removed.
    if (g_lstat(file, &info) != 0 || !S_ISREG(info.st_mode) ||
        gint64(info.st_mtime) * G_USEC_PER_SEC >= started)
      continue;
    if (g_unlink(file) == 0) removed = true;
  }
  g_dir_close(dir);
  // Syncs the directory only when something was deleted, so the deletions reach the disk.
  if (removed) sync_folder(snapshots_dir_);
}

bool JournalKeeping::prepare_file() {
  // Runs before inspection, so stale partials go even when the journal itself turns out unusable.
  remove_stale_partials();
  const JournalFileCheck check = inspect_journal_file(path_);
  switch (check.kind) {
    case JournalFileKind::Absent:
    case JournalFileKind::Ours:
      // An absent file is fine: the store creates it on open.
      return true;
    case JournalFileKind::Newer:
      // Setting it aside would hide a journal that a newer Velune reads
      // perfectly well; it stays as it is, untouched.
      state_ = State::Unusable;
      state_reason_ = check.reason + "; ábrelo con esa versión o con una posterior";
      open_error_ = "No se pudo abrir el diario «" + path_ + "»: " + state_reason_;
      return false;
    case JournalFileKind::Damaged:
    case JournalFileKind::Foreign:
    case JournalFileKind::Folder:
      break;
  }
  // Damaged, foreign and folder entries all end here; the result is move_aside's.
  return move_aside(check.reason);
}

void JournalKeeping::mark_unusable(const std::string& error) {
  state_ = State::Unusable;
  open_error_ = error;
  // The reason alone, without the action and path the page says itself.
  const size_t cut = error.find("»: ");
  // For example, "No se pudo abrir el diario «p»: el disco está lleno" yields "el disco está
  // lleno". The cut uses the byte length of "»: ", which is 4 because "»" takes 2 bytes in UTF-8.
  state_reason_ = cut == std::string::npos ? error : error.substr(cut + std::strlen("»: "));
}

void JournalKeeping::mark_read_only(const std::string& error) {
  mark_unusable(error);
  state_ = State::ReadOnly;
  // Clearing open_error_ marks the journal as still readable; the reason stays in state_reason_
  // for status() and for refusals.
  open_error_.clear();
}

std::string JournalKeeping::read_only_reason() const {
  // Prefixes every refusal of a snapshot, restore or aside copy while read-only.
  return "el diario solo se puede leer ahora (" + state_reason_ + ")";
}

bool JournalKeeping::move_aside(const std::string& reason) {
  DateTime when(now());
  std::string error;
  // The new name comes from the clock time. On failure the file stays where it is and the state
  // becomes Unusable, with both reasons joined.
  const std::optional<std::string> moved = set_aside_path(path_, when.get(), error);
  if (!moved) {
    state_ = State::Unusable;
    state_reason_ = reason + "; además, no se pudo apartar para empezar un diario nuevo (" + error + ")";
    open_error_ = "No se pudo abrir el diario «" + path_ + "»: " + state_reason_;
    return false;
  }
  state_ = State::SetAside;
  state_reason_ = reason;
  // status() reports this under "aside".
  set_aside_path_ = *moved;
  g_warning("El diario «%s» no se pudo usar (%s); se apartó como «%s»", path_.c_str(),
            reason.c_str(), moved->c_str());
  return true;
}

void JournalKeeping::take_daily_snapshot() {
  // Daily snapshots need a connection and a writable journal.
  if (!db_ || state_ == State::ReadOnly) return;
  // A journal with nothing in it has nothing to keep.
  if (query_text(db_, "SELECT EXISTS (SELECT 1 FROM entries) OR EXISTS (SELECT 1 FROM lists)") !=
      "1")
    return;
  DateTime when(now());
  g_autofree gchar* today = g_date_time_format(when.get(), "%Y-%m-%d");
  for (const SnapshotInfo& s : read_snapshots(snapshots_dir_)) {
    // A daily snapshot whose date begins with today's "%Y-%m-%d" text means today is already
    // covered; snapshots for other reasons do not count.
    if (s.reason == kDailyReason && s.date.compare(0, 10, today) == 0) return;
  }
  StoreResult made = make_snapshot(kDailyReason);
  if (!made.ok()) g_warning("No se pudo hacer la copia diaria del diario: %s", made.error().text.c_str());
}

StoreResult JournalKeeping::make_snapshot(std::string_view reason) {
  const std::string action = std::string(kSnapshotAction) + ": ";
  if (!db_) return StoreResult::failed(unusable());
  if (state_ == State::ReadOnly) return StoreResult::failed({ErrorCode::ReadOnly, action + read_only_reason()});
  // Owner-only permissions; an existing folder is accepted.
  if (g_mkdir_with_parents(snapshots_dir_.c_str(), 0700) != 0)
    return StoreResult::failed({ErrorCode::WriteFailed, action + g_strerror(errno)});

  DateTime when(now());
  const std::string stamp = file_stamp(when.get());
  std::string name, path, partial, error;
  long long dreams = 0;
  {
    // Everything in this block reads one state of the journal: the count in
    // the name and the pages copied.
    Transaction reading(db_, Transaction::Kind::Read);
    if (reading.begun() != SQLITE_OK)
      return StoreResult::failed(
          describe_store_failure(kSnapshotAction, reading.begun(), sqlite3_errmsg(db_)));
    // A failed count becomes 0, and snapshot_is_sound then requires the copy to count the same.
    dreams = std::max(0LL, count_dreams(db_));
    // Several snapshots within one second are told apart (and ordered) by a
    // serial shared by every reason, so the newest is always listed first.
    int first_serial = 1;
    // Builds a throwaway name with serial 1 and count 0 only to learn the date that
    // parse_snapshot_name reads from this stamp.
    const std::string date = parse_snapshot_name(snapshot_name(stamp, 1, reason, 0))->date;
    for (const SnapshotInfo& s : read_snapshots(snapshots_dir_))
      if (s.date == date) first_serial = std::max(first_serial, s.serial + 1);
    for (int serial = first_serial; serial < 1000; ++serial) {
      name = snapshot_name(stamp, serial, reason, dreams);
      g_autofree gchar* candidate = g_build_filename(snapshots_dir_.c_str(), name.c_str(), nullptr);
      // A name counts as taken if either the finished file or its partial exists.
      if (!g_file_test(candidate, G_FILE_TEST_EXISTS) &&
          !g_file_test((std::string(candidate).append(kPartialSuffix)).c_str(), G_FILE_TEST_EXISTS)) {
        path = candidate;
        break;
      }
    }
    // All serials up to 999 were taken.
    if (path.empty())
      return StoreResult::failed({ErrorCode::WriteFailed, action + "no queda ningún nombre libre"});
    // Written under another name and renamed once verified, so a copy cut
    // short by a crash is never listed.
    partial = std::string(path).append(kPartialSuffix);
    Connection copy;
    int rc = sqlite3_open_v2(partial.c_str(), &copy.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      // Copies every page of the journal into the new file in one step, inside the open read
      // transaction, so the copy matches the counted dreams.
      sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", db_, "main");
      if (backup) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      } else {
        // When init fails, SQLite reports the error on the destination handle.
        rc = sqlite3_errcode(copy.db);
      }
    }
    // A snapshot is one self-contained file, synced to the disk.
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(copy.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      error = describe_store_failure("al copiar", rc, copy.db ? sqlite3_errmsg(copy.db) : "").text;
    // Ends the read transaction; the copy's connection closes when the block ends, before sync and
    // verification.
    reading.commit();
  }
  // Each step runs only if the previous one succeeded: sync, verify, then rename. Any failure
  // removes the partial and its side files.
  if (error.empty()) sync_file(partial, error);
  if (error.empty()) snapshot_is_sound(partial, dreams, error);
  if (error.empty() && g_rename(partial.c_str(), path.c_str()) != 0) error = g_strerror(errno);
  if (!error.empty()) {
    remove_snapshot_file(partial);
    return StoreResult::failed({ErrorCode::WriteFailed, action + error});
  }
  // Makes the rename durable.
  sync_folder(snapshots_dir_);

  // Older snapshots thin out as new ones come.
  GDate today;
  // Clears the date first, because g_date_set_dmy expects an initialized GDate.
  g_date_clear(&today, 1);
  g_date_set_dmy(&today, GDateDay(g_date_time_get_day_of_month(when.get())),
                 GDateMonth(g_date_time_get_month(when.get())),
                 GDateYear(g_date_time_get_year(when.get())));
  // The list already includes the new snapshot; snapshots_to_thin returns the names to delete,
  // relative to today.
  for (const std::string& old : snapshots_to_thin(read_snapshots(snapshots_dir_), today)) {
    g_autofree gchar* old_path = g_build_filename(snapshots_dir_.c_str(), old.c_str(), nullptr);
    remove_snapshot_file(old_path);
  }

  g_autoptr(JsonBuilder) json = json_builder_new();
  // Parses the name just built from this stamp, serial, reason and count.
  add_snapshot(json, *parse_snapshot_name(name));
  return StoreResult::found(json_text(json));
}

StoreResult JournalKeeping::status() const {
  const char* state = state_ == State::Ok         ? "ok"
                      : state_ == State::SetAside ? "setAside"
                      : state_ == State::ReadOnly ? "readOnly"
                                                  : "unusable";
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_add_text(json, "state", state);
  // Converts the file name's encoding to UTF-8 text for the JSON.
  g_autofree gchar* shown_path = g_filename_display_name(path_.c_str());
  json_add_text(json, "journal", shown_path);
  // aside is null when nothing was set aside.
  if (set_aside_path_.empty()) {
    json_builder_set_member_name(json, "aside");
    json_builder_add_null_value(json);
  } else {
    g_autofree gchar* shown_aside = g_filename_display_name(set_aside_path_.c_str());
    json_add_text(json, "aside", shown_aside);
  }
  json_add_text(json, "reason", state_reason_);
  json_builder_end_object(json);
  return StoreResult::found(json_text(json));
}

StoreResult JournalKeeping::write_aside(std::string_view key, std::string_view value) {
  const std::string action = "No se pudo apartar una copia de lo guardado: ";
  if (state_ == State::ReadOnly) return StoreResult::failed({ErrorCode::ReadOnly, action + read_only_reason()});
  if (g_mkdir_with_parents(aside_dir_.c_str(), 0700) != 0)
    return StoreResult::failed({ErrorCode::WriteFailed, action + g_strerror(errno)});
  // The key names the file, reduced to letters, digits, "-" and "_" so a
  // profile's name cannot point it anywhere else.
  std::string safe;
  // For example, "dj_ana.b/x" becomes "dj_ana_b_x". Each non-ASCII byte becomes "_", and the
  // result stops at 80 bytes.
  for (unsigned char c : key) {
    if (safe.size() >= 80) break;
    safe += g_ascii_isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  }
  DateTime when(now());
  const std::string stamp = file_stamp(when.get());
  std::string error = "no queda ningún nombre libre";
  for (int serial = 1; serial < 1000; ++serial) {
    // With stamp S, serial 1 gives "S_key.json" and serial 2 gives "S-2_key.json".
    const std::string name =
        stamp + (serial > 1 ? "-" + std::to_string(serial) : "") + "_" + safe + ".json";
    g_autofree gchar* path = g_build_filename(aside_dir_.c_str(), name.c_str(), nullptr);
    // An existing name moves on to the next serial.
    if (g_file_test(path, G_FILE_TEST_EXISTS)) continue;
    // Written whole under a temporary name, synced and renamed: a crash
    // leaves the file complete or absent.
    g_autoptr(GError) failure = nullptr;
    // A consistent, durable write with mode 0600.
    if (!g_file_set_contents_full(path, value.data(), gssize(value.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_DURABLE),
                                  0600, &failure)) {
      error = failure->message;
      // A write failure ends the search instead of trying the next name.
      break;
    }
    g_autofree gchar* shown = g_filename_display_name(path);
    g_autoptr(JsonBuilder) json = json_builder_new();
    json_builder_begin_object(json);
    json_add_text(json, "path", shown);
    json_builder_end_object(json);
    return StoreResult::found(json_text(json));
  }
  return StoreResult::failed({ErrorCode::WriteFailed, action + error});
}

StoreResult JournalKeeping::snapshot(std::string_view reason) {
  // Only the page's three reasons are accepted; daily and restore snapshots are made internally.
  if (reason != kImportReason && reason != kProfileReason && reason != kSyncReason)
    return StoreResult::failed(
        {ErrorCode::BadRequest, std::string(kSnapshotAction) + ": motivo desconocido"});
  return make_snapshot(reason);
}

StoreResult JournalKeeping::list_snapshots() const {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_array(json);
  // Reads the folder only, so it works without a connection.
  for (const SnapshotInfo& s : read_snapshots(snapshots_dir_)) add_snapshot(json, s);
  json_builder_end_array(json);
  return StoreResult::found(json_text(json));
}

StoreResult JournalKeeping::restore(std::string_view name) {
  const std::string action = std::string(kRestoreAction) + ": ";
  if (!db_) return StoreResult::failed(unusable());
  if (state_ == State::ReadOnly) return StoreResult::failed({ErrorCode::ReadOnly, action + read_only_reason()});
  // Only a snapshot the list shows: a name is never a path.
  std::optional<SnapshotInfo> chosen;
  // Matching against the listed names keeps any path text in `name` from reaching the file system.
  for (SnapshotInfo& s : read_snapshots(snapshots_dir_))
    if (s.name == name) chosen = std::move(s);
  if (!chosen) return StoreResult::failed({ErrorCode::NotFound, action + "ya no existe"});
  g_autofree gchar* path = g_build_filename(snapshots_dir_.c_str(), chosen->name.c_str(), nullptr);
  std::string error;
  // The chosen snapshot must be sound and hold the count its name states before anything changes.
  if (!snapshot_is_sound(path, chosen->dreams, error))
    return StoreResult::failed({ErrorCode::Damaged, action + error});

  // The journal as it is now becomes a snapshot of its own: the way back.
  StoreResult undo = make_snapshot(kRestoreReason);
  // If the undo snapshot fails, the journal is left untouched.
  if (!undo.ok()) return StoreResult::failed(undo.error().within(action));
  Connection source;
  int rc = sqlite3_open_v2(path, &source.db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    // The reverse direction from make_snapshot: the snapshot's pages overwrite the journal's main
    // database.
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source.db, "main");
    if (!backup) {
      rc = sqlite3_errcode(db_);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      // For example, step DONE with finish OK gives OK, while a step that returns BUSY keeps BUSY.
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  if (rc != SQLITE_OK)
    return StoreResult::failed(
        describe_store_failure(kRestoreAction, rc, sqlite3_errmsg(db_)));
  // The copy was kept without its log; the journal goes on with one.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  json_builder_set_member_name(json, "undo");
  // Parses the undo reply back into a node, so it nests as an object rather than a string.
  json_builder_add_value(json, json_from_string(undo.value()->c_str(), nullptr));
  json_builder_end_object(json);
  return StoreResult::found(json_text(json));
}

bool JournalKeeping::remove_kept_copies(std::string& error) {
  bool ok = true;
  // Unlinks every entry, keeps the last error, and then removes the folder; rmdir fails quietly if
  // anything remained.
  auto remove_all_in = [&](const std::string& folder) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return;
    while (const char* name = g_dir_read_name(dir)) {
      g_autofree gchar* file = g_build_filename(folder.c_str(), name, nullptr);
      if (g_unlink(file) != 0) {
        ok = false;
        error = g_strerror(errno);
      }
    }
    g_dir_close(dir);
    g_rmdir(folder.c_str());
  };
  remove_all_in(snapshots_dir_);
  remove_all_in(aside_dir_);
  // Journals set aside beside this one, and their logs.
  g_autofree gchar* folder = g_path_get_dirname(path_.c_str());
  if (GDir* dir = g_dir_open(folder, 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      // is_set_aside_name decides which siblings belong to this journal.
      if (!is_set_aside_name(path_, name)) continue;
      g_autofree gchar* file = g_build_filename(folder, name, nullptr);
      // A folder that stood where the journal should be goes whole.
      if (g_file_test(file, G_FILE_TEST_IS_DIR)) {
        if (!remove_tree(file, error)) ok = false;
      } else if (g_unlink(file) != 0) {
        ok = false;
        error = g_strerror(errno);
      }
    }
    g_dir_close(dir);
  }
  // Makes the deletions durable.
  sync_folder(folder);
  // `error` holds only the text of the last failure.
  return ok;
}

}  // namespace velune

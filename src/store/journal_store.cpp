#include "store/journal_store.h"

#include "store/journal_file.h"
#include "store/transaction.h"

#include <glib.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <utility>

namespace velune {

namespace {

constexpr std::string_view kReadAction = "No se pudo leer del diario";
constexpr std::string_view kSaveAction = "No se pudo guardar";
constexpr std::string_view kRemoveAction = "No se pudo borrar";
constexpr std::string_view kClearAction = "No se pudo vaciar el diario";
// A stage larger than this is given back to the system as it is let go.
constexpr size_t kLargeStage = 8u * 1024 * 1024;

StoreResult stale_list() {
  return StoreResult::failed({ErrorCode::StaleList,
                              "No se pudo guardar: la lista guardada no coincide con la del "
                              "diario; hay que guardarla entera"});
}
// The present time in UTC milliseconds, from the connection's own function
// (see now_ms_function).
#define NOW_MS "velune_now_ms()"

// Where the editor keeps the dream being written.
constexpr std::string_view kDraftKey = "dj_draft";

// Another window of the app may hold the write lock for a moment; waiting a
// little is better than failing the user's save.
constexpr int kBusyTimeoutMs = 5000;

// The code and the plain Spanish reason for a SQLite result code.
std::pair<ErrorCode, std::string_view> reason_for(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return {ErrorCode::DiskFull, "el disco está lleno"};
    case SQLITE_READONLY:
      return {ErrorCode::ReadOnly, "el archivo del diario es de solo lectura"};
    case SQLITE_CANTOPEN:
      return {ErrorCode::NotAllowed,
              "no se puede crear ni abrir el archivo; comprueba que la carpeta "
              "exista y que se pueda escribir en ella"};
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return {ErrorCode::NotAllowed, "no hay permiso para usar el archivo del diario"};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {ErrorCode::Busy, "otra ventana de Velune está usando el diario; inténtalo de nuevo"};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return {ErrorCode::Damaged, "el archivo del diario está dañado o no es un diario de Velune"};
    case SQLITE_IOERR:
      return {ErrorCode::WriteFailed, "falló la lectura o la escritura en el disco"};
    case SQLITE_TOOBIG:
      return {ErrorCode::TooBig, "el texto es demasiado grande para guardarlo"};
    case SQLITE_NOMEM:
      return {ErrorCode::NoMemory, "no queda memoria libre"};
    default:
      return {ErrorCode::Failed, "error inesperado de la base de datos"};
  }
}

// Resets a prepared statement when a call is done with it, and drops the
// bindings so no pointer into the caller's (possibly large) text outlives it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// The time a row changed: the system's clock in UTC milliseconds, moved by
// the offset a test sets to play a computer whose clock is wrong.
void now_ms_function(sqlite3_context* context, int, sqlite3_value**) {
  const auto* offset = static_cast<const long long*>(sqlite3_user_data(context));
  sqlite3_result_int64(context, g_get_real_time() / 1000 + *offset);
}

int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

StoreResult::StoreResult(bool ok, Error error, std::optional<std::string> value)
    : ok_(ok), error_(std::move(error)), value_(std::move(value)) {}

StoreResult StoreResult::done() { return StoreResult(true, {}, std::nullopt); }

StoreResult StoreResult::found(std::string value) {
  return StoreResult(true, {}, std::move(value));
}

StoreResult StoreResult::absent() { return StoreResult(true, {}, std::nullopt); }

StoreResult StoreResult::failed(Error error) {
  return StoreResult(false, std::move(error), std::nullopt);
}

StoreResult StoreResult::found_list(std::string value, std::string rows) {
  StoreResult result(true, {}, std::move(value));
  result.rows_ = std::move(rows);
  return result;
}

bool is_valid_row_id(std::string_view id) {
  if (id.empty() || id.size() > 16) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool is_valid_stage_token(std::string_view token) {
  if (token.empty() || token.size() > 32) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

Error describe_store_failure(std::string_view action, int sqlite_code,
                             std::string_view sqlite_message) {
  const auto [code, reason] = reason_for(sqlite_code);
  std::string text;
  text.append(action).append(": ").append(reason);
  if (!sqlite_message.empty()) text.append(" (").append(sqlite_message).append(")");
  return {code, std::move(text)};
}

JournalStore::JournalStore(std::string path) : path_(path), keeping_(std::move(path)) { open(); }

JournalStore::~JournalStore() {
  close();
  std::string ignored;
  if (!copy_dir_.empty()) remove_tree(copy_dir_, ignored);
}

// Opens the file, which inspect_journal_file found to be ours or absent,
// makes its tables and prepares the statements. Gives SQLite's result code;
// on failure `error` holds the text for the user and nothing stays open.
int JournalStore::open_connection(std::string& error) {
  const std::string action = "No se pudo abrir el diario «" + path_ + "»";
  const std::string& file = copy_path_.empty() ? path_ : copy_path_;
  int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 hands back a handle even on failure; it carries the
    // message and must still be closed.
    error = describe_store_failure(action, rc, db_ ? sqlite3_errmsg(db_) : "").text;
    close();
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_create_function(db_, "velune_now_ms", 0, SQLITE_UTF8, &clock_offset_ms_,
                          now_ms_function, nullptr, nullptr);

  // journal_mode is the first statement that reads the file, so a file that
  // is not a database is caught here.
  static constexpr const char* kSetup[] = {
      "PRAGMA journal_mode=WAL",
      "PRAGMA synchronous=FULL",
      "CREATE TABLE IF NOT EXISTS entries ("
      " key TEXT PRIMARY KEY NOT NULL,"
      " value TEXT NOT NULL)",
      // A list kept as rows: its key in `lists` (a list may be empty), and
      // one row per record with its place in the list, so a save rewrites
      // only the records that changed. Places only grow along the list;
      // they need not be consecutive.
      "CREATE TABLE IF NOT EXISTS lists ("
      " key TEXT PRIMARY KEY NOT NULL)",
      "CREATE TABLE IF NOT EXISTS list_rows ("
      " key TEXT NOT NULL,"
      " row TEXT NOT NULL,"
      " value TEXT NOT NULL,"
      " position INTEGER NOT NULL,"
      " PRIMARY KEY (key, row))",
  };
  for (const char* sql : kSetup) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      error = describe_store_failure(action, rc, sqlite3_errmsg(db_)).text;
      close();
      return rc;
    }
  }
  if ((rc = upgrade_lists()) != SQLITE_OK || (rc = add_row_times()) != SQLITE_OK) {
    error = describe_store_failure(action, rc, sqlite3_errmsg(db_)).text;
    close();
    return rc;
  }
  // Marks the file as a journal of this program (a new one, or one made
  // before the mark existed), so another program's file is never taken for
  // it.
  const std::string mark = "PRAGMA application_id = " + std::to_string(kJournalApplicationId) +
                           "; PRAGMA user_version = " + std::to_string(kJournalSchemaVersion);
  sqlite3_stmt* probe = nullptr;
  bool marked = false;
  if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &probe, nullptr) == SQLITE_OK &&
      sqlite3_step(probe) == SQLITE_ROW)
    marked = sqlite3_column_int(probe, 0) == kJournalApplicationId;
  sqlite3_finalize(probe);
  if (!marked && (rc = sqlite3_exec(db_, mark.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
    error = describe_store_failure(action, rc, sqlite3_errmsg(db_)).text;
    close();
    return rc;
  }

  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_stmt_, "SELECT value FROM entries WHERE key = ?1"},
      {&set_stmt_,
       "INSERT INTO entries (key, value) VALUES (?1, ?2)"
       " ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&remove_stmt_, "DELETE FROM entries WHERE key = ?1"},
      {&list_exists_stmt_, "SELECT 1 FROM lists WHERE key = ?1"},
      {&list_rows_stmt_, "SELECT row, value FROM list_rows WHERE key = ?1 ORDER BY position"},
      {&list_count_stmt_, "SELECT count(*) FROM list_rows WHERE key = ?1"},
      {&list_part_stmt_,
       "SELECT row, value FROM list_rows WHERE key = ?1 ORDER BY position LIMIT ?2 OFFSET ?3"},
      {&list_positions_stmt_, "SELECT row, position FROM list_rows WHERE key = ?1"},
      // A row's time of change moves only when its text really changes.
      {&list_update_stmt_,
       "UPDATE list_rows SET updated_at = CASE WHEN value IS ?3 THEN updated_at"
       " ELSE " NOW_MS " END, value = ?3 WHERE key = ?1 AND row = ?2"},
      {&list_upsert_stmt_,
       "INSERT INTO list_rows (key, row, value, position, updated_at)"
       " VALUES (?1, ?2, ?3, ?4, " NOW_MS ")"
       " ON CONFLICT (key, row) DO UPDATE SET value = excluded.value,"
       " position = excluded.position, updated_at = CASE WHEN list_rows.value IS excluded.value"
       " THEN list_rows.updated_at ELSE excluded.updated_at END"},
      {&list_move_stmt_, "UPDATE list_rows SET position = ?3 WHERE key = ?1 AND row = ?2"},
      {&list_delete_row_stmt_, "DELETE FROM list_rows WHERE key = ?1 AND row = ?2"},
      {&list_place_of_stmt_, "SELECT position FROM list_rows WHERE key = ?1 AND row = ?2"},
      {&list_place_after_stmt_,
       "SELECT min(position) FROM list_rows WHERE key = ?1 AND position > ?2"},
      {&list_mark_stmt_, "INSERT INTO lists (key) VALUES (?1) ON CONFLICT (key) DO NOTHING"},
      {&list_drop_rows_stmt_, "DELETE FROM list_rows WHERE key = ?1"},
      {&list_drop_order_stmt_, "DELETE FROM lists WHERE key = ?1"},
  };
  for (const auto& [stmt, sql] : statements) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      error = describe_store_failure(action, rc, sqlite3_errmsg(db_)).text;
      close();
      return rc;
    }
  }
  keeping_.attach(db_);
  return SQLITE_OK;
}

void JournalStore::open() {
  if (!keeping_.prepare_file()) return;
  std::string error;
  int rc = open_connection(error);
  const int primary = rc & 0xff;
  const bool set_aside = keeping_.state() != JournalKeeping::State::Ok;
  bool damaged = (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !set_aside;
  // A file whose header is fine may still have damaged pages; they would
  // fail reads later, one list at a time. The check runs on the store's own
  // thread, while the window draws.
  if (rc == SQLITE_OK && !set_aside && !passes_quick_check()) {
    close();
    damaged = true;
  }
  if (damaged) {
    if (!keeping_.move_aside("estaba dañado")) return;
    rc = open_connection(error);
  }
  // A sound journal that cannot be written (a read-only folder, a full disk)
  // can still be read: every screen, search and export work from a copy,
  // and every write is refused.
  if (rc != SQLITE_OK && !damaged && !set_aside &&
      g_file_test(path_.c_str(), G_FILE_TEST_IS_REGULAR) && open_private_copy(error))
    return;
  if (rc != SQLITE_OK) keeping_.mark_unusable(error);
}

// Opens a private copy of the journal and its log (which may hold the
// latest saves, and which SQLite cannot read beside a file it may not
// write). Writes to the copy are refused by SQLite itself.
bool JournalStore::open_private_copy(const std::string& why) {
  std::string error;
  const std::optional<std::string> folder = copy_journal_privately(path_, error);
  if (!folder) return false;
  copy_dir_ = *folder;
  g_autofree gchar* base = g_path_get_basename(path_.c_str());
  g_autofree gchar* copy = g_build_filename(copy_dir_.c_str(), base, nullptr);
  copy_path_ = copy;
  if (open_connection(error) == SQLITE_OK && passes_quick_check() &&
      exec("PRAGMA query_only = 1") == SQLITE_OK) {
    keeping_.mark_read_only(why);
    return true;
  }
  close();
  remove_tree(copy_dir_, error);
  copy_dir_.clear();
  copy_path_.clear();
  return false;
}

bool JournalStore::passes_quick_check() {
  sqlite3_stmt* stmt = nullptr;
  bool whole = false;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    whole = text && std::string_view(text) == "ok";
  }
  sqlite3_finalize(stmt);
  return whole;
}

void JournalStore::close() noexcept {
  keeping_.attach(nullptr);
  for (sqlite3_stmt** stmt :
       {&get_stmt_, &set_stmt_, &remove_stmt_, &list_exists_stmt_, &list_rows_stmt_,
        &list_count_stmt_, &list_part_stmt_,
        &list_positions_stmt_, &list_update_stmt_, &list_upsert_stmt_, &list_move_stmt_,
        &list_delete_row_stmt_, &list_place_of_stmt_, &list_place_after_stmt_, &list_mark_stmt_, &list_drop_rows_stmt_,
        &list_drop_order_stmt_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

StoreResult JournalStore::failure(std::string_view action, int code) const {
  return StoreResult::failed(describe_store_failure(action, code, sqlite3_errmsg(db_)));
}

namespace {

// Runs one statement that returns no rows.
int step_done(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string column_text(sqlite3_stmt* stmt, int column) {
  const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Places handed out when a list is numbered afresh: room for many records
// to come between two neighbours without renumbering.
constexpr sqlite3_int64 kPositionGap = 1024;

// The places of `order`'s rows: a stored row keeps its own while the places
// kept still grow along the new order, and the new rows take places between
// their neighbours. When that cannot be (rows moved, or no room between
// two), the whole list is numbered afresh.
std::vector<sqlite3_int64> list_positions(
    const std::vector<std::string>& order,
    const std::unordered_map<std::string, sqlite3_int64>& stored) {
  std::vector<sqlite3_int64> positions(order.size());
  bool fits = !stored.empty();
  sqlite3_int64 previous = 0;
  bool has_previous = false;
  for (size_t i = 0; fits && i < order.size();) {
    const auto kept = stored.find(order[i]);
    if (kept != stored.end()) {
      if (has_previous && kept->second <= previous) fits = false;
      positions[i++] = previous = kept->second;
      has_previous = true;
      continue;
    }
    // A run of new rows, up to the next stored one (or the end).
    size_t end = i;
    while (end < order.size() && !stored.count(order[end])) ++end;
    const auto count = static_cast<sqlite3_int64>(end - i);
    const bool has_next = end < order.size();
    const sqlite3_int64 next = has_next ? stored.at(order[end]) : 0;
    const sqlite3_int64 low = has_previous ? previous : (has_next ? next : 0) - (count + 1) * kPositionGap;
    const sqlite3_int64 high = has_next ? next : low + (count + 1) * kPositionGap;
    if (high - low <= count) {
      fits = false;
      break;
    }
    for (sqlite3_int64 k = 1; k <= count; ++k) positions[i + k - 1] = low + (high - low) * k / (count + 1);
    previous = positions[end - 1];
    has_previous = true;
    i = end;
  }
  if (!fits)
    for (size_t i = 0; i < order.size(); ++i) positions[i] = sqlite3_int64(i) * kPositionGap;
  return positions;
}

}  // namespace

int JournalStore::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

StoreResult JournalStore::get(std::string_view key) { return read(key, false); }

StoreResult JournalStore::get_list(std::string_view key) { return read(key, true); }

StoreResult JournalStore::get_list_part(std::string_view key, const ListPart& part) {
  return read(key, true, &part);
}

StoreResult StoreResult::found_part(std::string value, std::string rows, size_t start,
                                    size_t total) {
  StoreResult result = found_list(std::move(value), std::move(rows));
  result.part_start_ = start;
  result.part_total_ = total;
  return result;
}

bool parse_list_part(std::string_view text, ListPart& part) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  auto number = [](std::string_view digits, size_t& out) {
    if (digits.empty() || digits.size() > 9) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + size_t(c - '0');
    }
    return true;
  };
  ListPart parsed;
  const std::string_view end = text.substr(0, comma);
  if (!end.empty()) {
    size_t value = 0;
    if (!number(end, value)) return false;
    parsed.end = value;
  }
  if (!number(text.substr(comma + 1), parsed.count) || parsed.count == 0) return false;
  part = parsed;
  return true;
}

StoreResult JournalStore::read(std::string_view key, bool with_rows, const ListPart* part) {
  if (!db_) return StoreResult::failed(keeping_.unusable());
  {
    StatementUse use(get_stmt_);
    int rc = bind_text(get_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kReadAction, rc);
    rc = sqlite3_step(get_stmt_);
    if (rc == SQLITE_ROW) {
      std::string value = column_text(get_stmt_, 0);
      if (value.empty() && sqlite3_errcode(db_) == SQLITE_NOMEM)
        return failure(kReadAction, SQLITE_NOMEM);
      return StoreResult::found(std::move(value));
    }
    if (rc != SQLITE_DONE) return failure(kReadAction, rc);
  }

  // Both reads see one snapshot of the file, even if a write comes between.
  Transaction reading(db_, Transaction::Kind::Read);
  if (reading.begun() != SQLITE_OK) return failure(kReadAction, reading.begun());
  {
    StatementUse use(list_exists_stmt_);
    int rc = bind_text(list_exists_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kReadAction, rc);
    rc = sqlite3_step(list_exists_stmt_);
    if (rc == SQLITE_DONE) return StoreResult::absent();
    if (rc != SQLITE_ROW) return failure(kReadAction, rc);
  }
  // A part is the records [start, end) of the list in its order: the count
  // of the whole list gives where they lie, and the ordered read skips to
  // them.
  size_t part_start = 0, part_end = 0, total = 0;
  sqlite3_stmt* rows_stmt = list_rows_stmt_;
  if (part) {
    StatementUse use(list_count_stmt_);
    int rc = bind_text(list_count_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kReadAction, rc);
    rc = sqlite3_step(list_count_stmt_);
    if (rc != SQLITE_ROW) return failure(kReadAction, rc);
    total = size_t(sqlite3_column_int64(list_count_stmt_, 0));
    part_end = part->end ? std::min(*part->end, total) : total;
    part_start = part_end - std::min(part->count, part_end);
    rows_stmt = list_part_stmt_;
  }
  std::string whole = "[";
  std::string order;
  StatementUse use(rows_stmt);
  int rc = bind_text(rows_stmt, 1, key);
  if (rc == SQLITE_OK && part) rc = sqlite3_bind_int64(rows_stmt, 2, sqlite3_int64(part_end - part_start));
  if (rc == SQLITE_OK && part) rc = sqlite3_bind_int64(rows_stmt, 3, sqlite3_int64(part_start));
  if (rc != SQLITE_OK) return failure(kReadAction, rc);
  while ((rc = sqlite3_step(rows_stmt)) == SQLITE_ROW) {
    if (whole.size() > 1) {
      whole += ',';
      order += ',';
    }
    const auto* id = static_cast<const char*>(sqlite3_column_blob(rows_stmt, 0));
    order.append(id ? id : "", static_cast<size_t>(sqlite3_column_bytes(rows_stmt, 0)));
    const auto* text = static_cast<const char*>(sqlite3_column_blob(rows_stmt, 1));
    whole.append(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(rows_stmt, 1)));
  }
  if (rc != SQLITE_DONE) return failure(kReadAction, rc);
  whole += ']';
  if (part) return StoreResult::found_part(std::move(whole), std::move(order), part_start, total);
  if (with_rows) return StoreResult::found_list(std::move(whole), std::move(order));
  return StoreResult::found(std::move(whole));
}

int JournalStore::drop_list(std::string_view key) {
  for (sqlite3_stmt* stmt : {list_drop_rows_stmt_, list_drop_order_stmt_}) {
    StatementUse use(stmt);
    int rc = bind_text(stmt, 1, key);
    if (rc == SQLITE_OK) rc = step_done(stmt);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int JournalStore::drop_text(std::string_view key) {
  StatementUse use(remove_stmt_);
  int rc = bind_text(remove_stmt_, 1, key);
  if (rc == SQLITE_OK) rc = step_done(remove_stmt_);
  return rc;
}

int JournalStore::drop_key(std::string_view key) {
  const int rc = drop_list(key);
  return rc == SQLITE_OK ? drop_text(key) : rc;
}

StoreResult JournalStore::set(std::string_view key, std::string_view value) {
  discard_stage(key);
  if (!db_) return StoreResult::failed(keeping_.unusable());
  Transaction writing(db_, Transaction::Kind::Write);
  int rc = writing.begun();
  if (rc == SQLITE_OK) rc = drop_list(key);
  if (rc == SQLITE_OK) {
    StatementUse use(set_stmt_);
    rc = bind_text(set_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(set_stmt_, 2, value);
    if (rc == SQLITE_OK) rc = step_done(set_stmt_);
  }
  if (rc == SQLITE_OK) rc = writing.commit();
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::set_list(std::string_view key, const ListPatch& patch) {
  if (!db_) {
    discard_stage(key);
    return StoreResult::failed(keeping_.unusable());
  }
  ListPatch merged;
  if (patch.stage) {
    StoreResult kept = stage_slice(key, patch, merged);
    if (!kept.ok() || !patch.stage->commit) return kept;
  } else {
    discard_stage(key);
  }
  StoreResult result = write_list(key, patch.stage ? merged : patch);
  if (patch.stage && merged.put.size() > patch.put.size()) {
    // The staged rows may have been a good part of a long journal: they are
    // given back now, not kept for the next large save.
    merged = ListPatch();
    malloc_trim(0);
  }
  return result;
}

StoreResult JournalStore::write_list(std::string_view key, const ListPatch& patch) {
  for (const auto& [id, value] : patch.put) {
    if (!is_valid_row_id(id)) return stale_list();
  }
  Transaction writing(db_, Transaction::Kind::Write);
  if (writing.begun() != SQLITE_OK) return failure(kSaveAction, writing.begun());
  StoreResult result = apply_list(key, patch);
  if (!result.ok()) return result;
  const int rc = writing.commit();
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  return result;
}

StoreResult JournalStore::stage_slice(std::string_view key, const ListPatch& patch, ListPatch& merged) {
  const ListStage& slice = *patch.stage;
  const auto refused = [&](ErrorCode code, const std::string& why) {
    discard_stage(key);
    return StoreResult::failed({code, std::string(kSaveAction) + " por partes: " + why});
  };
  if (!is_valid_stage_token(slice.token)) return refused(ErrorCode::BadRequest, "el guardado no tiene un nombre válido");
  auto found = staged_.find(std::string(key));
  if (slice.slice == 0) {
    discard_stage(key);
    found = staged_.emplace(std::string(key), Stage{slice.token, 0, 0, {}}).first;
  } else if (found == staged_.end() || found->second.token != slice.token) {
    return refused(ErrorCode::StaleList,
                   "no hay en curso un guardado «" + slice.token + "» de esta lista; hay que guardarla entera");
  } else if (found->second.next_slice != slice.slice) {
    return refused(ErrorCode::BadRequest, "la parte " + std::to_string(slice.slice) + " llegó fuera de turno (se esperaba la " +
                                              std::to_string(found->second.next_slice) + ")");
  }
  Stage& stage = found->second;
  size_t bytes = 0;
  for (const auto& [id, value] : patch.put) bytes += id.size() + value.size();
  if (bytes > max_staged_ - staged_bytes_)
    return refused(ErrorCode::TooBig, "lo que espera a guardarse es demasiado grande (más de " +
                                          std::to_string(kMaxStagedText / (1024 * 1024)) + " MB)");
  stage.next_slice++;
  if (!slice.commit) {
    stage.put.insert(stage.put.end(), patch.put.begin(), patch.put.end());
    stage.bytes += bytes;
    staged_bytes_ += bytes;
    return StoreResult::done();
  }
  // The stage is taken whole, so it is freed whether the write lands or not.
  staged_bytes_ -= stage.bytes;
  stage.bytes = 0;
  merged.put = std::move(stage.put);
  merged.put.insert(merged.put.end(), patch.put.begin(), patch.put.end());
  merged.order = patch.order;
  merged.drop = patch.drop;
  merged.place = patch.place;
  discard_stage(key);
  return StoreResult::done();
}

void JournalStore::discard_stage(std::string_view key) {
  if (staged_.empty()) return;
  const auto found = staged_.find(std::string(key));
  if (found == staged_.end()) return;
  const size_t bytes = found->second.bytes;
  staged_bytes_ -= bytes;
  staged_.erase(found);
  if (bytes > kLargeStage) malloc_trim(0);
}

void JournalStore::discard_staged() {
  while (!staged_.empty()) discard_stage(staged_.begin()->first);
}

StoreResult JournalStore::apply_list(std::string_view key, const ListPatch& patch) {
  int rc = SQLITE_OK;
  if (!patch.order) {
    // Only records that changed: the key must hold a list, and each record
    // must be one the list already holds.
    {
      StatementUse use(list_exists_stmt_);
      rc = bind_text(list_exists_stmt_, 1, key);
      if (rc != SQLITE_OK) return failure(kSaveAction, rc);
      rc = sqlite3_step(list_exists_stmt_);
      if (rc == SQLITE_DONE) return stale_list();
      if (rc != SQLITE_ROW) return failure(kSaveAction, rc);
    }
    if (!patch.drop.empty() || !patch.place.empty()) {
      StoreResult placed = place_rows(key, patch);
      if (!placed.ok()) return placed;
    }
    std::unordered_set<std::string_view> placed;
    for (const auto& [id, after] : patch.place) placed.insert(id);
    for (const auto& [id, value] : patch.put) {
      if (placed.count(id)) continue;
      StatementUse use(list_update_stmt_);
      rc = bind_text(list_update_stmt_, 1, key);
      if (rc == SQLITE_OK) rc = bind_text(list_update_stmt_, 2, id);
      if (rc == SQLITE_OK) rc = bind_text(list_update_stmt_, 3, value);
      if (rc == SQLITE_OK) rc = step_done(list_update_stmt_);
      if (rc != SQLITE_OK) return failure(kSaveAction, rc);
      if (sqlite3_changes(db_) != 1) return stale_list();
    }
    return StoreResult::done();
  }

  const std::vector<std::string>& order = *patch.order;
  std::unordered_set<std::string_view> wanted;
  wanted.reserve(order.size());
  for (const std::string& id : order) {
    if (!is_valid_row_id(id) || !wanted.insert(id).second) return stale_list();
  }
  std::unordered_map<std::string_view, std::string_view> put_values;
  for (const auto& [id, value] : patch.put) {
    if (!wanted.count(id)) return stale_list();
    put_values[id] = value;
  }

  // Rows the new order leaves out are dropped; ids it names must exist.
  std::unordered_map<std::string, sqlite3_int64> stored;
  {
    StatementUse use(list_positions_stmt_);
    rc = bind_text(list_positions_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
    while ((rc = sqlite3_step(list_positions_stmt_)) == SQLITE_ROW)
      stored.emplace(column_text(list_positions_stmt_, 0),
                     sqlite3_column_int64(list_positions_stmt_, 1));
    if (rc != SQLITE_DONE) return failure(kSaveAction, rc);
  }
  for (auto it = stored.begin(); it != stored.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    StatementUse use(list_delete_row_stmt_);
    rc = bind_text(list_delete_row_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(list_delete_row_stmt_, 2, it->first);
    if (rc == SQLITE_OK) rc = step_done(list_delete_row_stmt_);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
    it = stored.erase(it);
  }
  for (const std::string& id : order) {
    if (!stored.count(id) && !put_values.count(id)) return stale_list();
  }

  // Each record keeps its place where the order allows, so appending or
  // removing a dream moves no other row.
  const std::vector<sqlite3_int64> positions = list_positions(order, stored);
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string& id = order[i];
    const auto put = put_values.find(id);
    const auto old = stored.find(id);
    if (put == put_values.end() && old->second == positions[i]) continue;
    sqlite3_stmt* stmt = put != put_values.end() ? list_upsert_stmt_ : list_move_stmt_;
    StatementUse use(stmt);
    rc = bind_text(stmt, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 2, id);
    if (put != put_values.end()) {
      if (rc == SQLITE_OK) rc = bind_text(stmt, 3, put->second);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 4, positions[i]);
    } else if (rc == SQLITE_OK) {
      rc = sqlite3_bind_int64(stmt, 3, positions[i]);
    }
    if (rc == SQLITE_OK) rc = step_done(stmt);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  }
  {
    StatementUse use(list_mark_stmt_);
    rc = bind_text(list_mark_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = step_done(list_mark_stmt_);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  }
  // The list replaces a plain text stored under the same key.
  rc = drop_text(key);
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::place_rows(std::string_view key, const ListPatch& patch) {
  int rc = SQLITE_OK;
  for (const std::string& id : patch.drop) {
    StatementUse use(list_delete_row_stmt_);
    rc = bind_text(list_delete_row_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(list_delete_row_stmt_, 2, id);
    if (rc == SQLITE_OK) rc = step_done(list_delete_row_stmt_);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
    if (sqlite3_changes(db_) != 1) return stale_list();
  }
  std::unordered_map<std::string_view, std::string_view> values;
  for (const auto& [id, value] : patch.put) values[id] = value;
  // The place of a row, or of the list's start; false when the row is not there.
  const auto place_of = [&](std::string_view id, bool& found) -> std::optional<sqlite3_int64> {
    StatementUse use(list_place_of_stmt_);
    found = false;
    rc = bind_text(list_place_of_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(list_place_of_stmt_, 2, id);
    if (rc != SQLITE_OK) return std::nullopt;
    rc = sqlite3_step(list_place_of_stmt_);
    if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
      return std::nullopt;
    }
    if (rc != SQLITE_ROW) return std::nullopt;
    rc = SQLITE_OK;
    found = true;
    return sqlite3_column_int64(list_place_of_stmt_, 0);
  };
  const auto place_after = [&](sqlite3_int64 place) -> std::optional<sqlite3_int64> {
    StatementUse use(list_place_after_stmt_);
    rc = bind_text(list_place_after_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(list_place_after_stmt_, 2, place);
    if (rc != SQLITE_OK) return std::nullopt;
    rc = sqlite3_step(list_place_after_stmt_);
    if (rc != SQLITE_ROW) return std::nullopt;
    rc = SQLITE_OK;
    if (sqlite3_column_type(list_place_after_stmt_, 0) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(list_place_after_stmt_, 0);
  };
  for (const auto& [id, after] : patch.place) {
    const auto value = values.find(id);
    if (!is_valid_row_id(id) || value == values.end()) return stale_list();
    bool exists = false;
    place_of(id, exists);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
    if (exists) return stale_list();
    std::optional<sqlite3_int64> low;
    if (!after.empty()) {
      bool found = false;
      low = place_of(after, found);
      if (rc != SQLITE_OK) return failure(kSaveAction, rc);
      if (!found) return stale_list();
    }
    std::optional<sqlite3_int64> high = place_after(low ? *low : INT64_MIN);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
    sqlite3_int64 place;
    if (!high) {
      place = low ? *low + kPositionGap : 0;
    } else if (!low) {
      place = *high - kPositionGap;
    } else if (*high - *low > 1) {
      place = *low + (*high - *low) / 2;
    } else {
      // No room between the two: the list is numbered afresh, and the row
      // goes where its neighbour now is.
      std::vector<std::string> order;
      {
        StatementUse use(list_rows_stmt_);
        rc = bind_text(list_rows_stmt_, 1, key);
        while (rc == SQLITE_OK && (rc = sqlite3_step(list_rows_stmt_)) == SQLITE_ROW) {
          order.push_back(column_text(list_rows_stmt_, 0));
          rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) return failure(kSaveAction, rc);
      }
      sqlite3_int64 at = 0;
      for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == after) at = sqlite3_int64(i) * 2 * kPositionGap + kPositionGap;
        StatementUse use(list_move_stmt_);
        rc = bind_text(list_move_stmt_, 1, key);
        if (rc == SQLITE_OK) rc = bind_text(list_move_stmt_, 2, order[i]);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(list_move_stmt_, 3, sqlite3_int64(i) * 2 * kPositionGap);
        if (rc == SQLITE_OK) rc = step_done(list_move_stmt_);
        if (rc != SQLITE_OK) return failure(kSaveAction, rc);
      }
      place = at;
    }
    StatementUse use(list_upsert_stmt_);
    rc = bind_text(list_upsert_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(list_upsert_stmt_, 2, id);
    if (rc == SQLITE_OK) rc = bind_text(list_upsert_stmt_, 3, value->second);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(list_upsert_stmt_, 4, place);
    if (rc == SQLITE_OK) rc = step_done(list_upsert_stmt_);
    if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  }
  return StoreResult::done();
}

int JournalStore::upgrade_lists() {
  // A journal of the first layout kept each list's order as one text of row
  // ids; the rows get their places from it, in one transaction, and rows
  // the order did not name (which no reader could reach) go.
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(
      db_, "SELECT count(*) FROM pragma_table_info('list_rows') WHERE name = 'position'", -1,
      &probe, nullptr);
  bool current = false;
  if (rc == SQLITE_OK && (rc = sqlite3_step(probe)) == SQLITE_ROW) {
    current = sqlite3_column_int(probe, 0) == 1;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(probe);
  if (rc != SQLITE_OK) return rc;
  if (current) return index_rows();

  Transaction writing(db_, Transaction::Kind::Write);
  rc = writing.begun();
  if (rc == SQLITE_OK)
    rc = exec("ALTER TABLE list_rows ADD COLUMN position INTEGER NOT NULL DEFAULT -1");
  sqlite3_stmt* lists = nullptr;
  sqlite3_stmt* place = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "SELECT key, rows FROM lists", -1, &lists, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "UPDATE list_rows SET position = ?3 WHERE key = ?1 AND row = ?2",
                            -1, &place, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(lists)) == SQLITE_ROW) {
    const std::string key = column_text(lists, 0);
    const std::string order = column_text(lists, 1);
    sqlite3_int64 index = 0;
    for (size_t start = 0; rc == SQLITE_ROW && start < order.size();) {
      size_t end = order.find(',', start);
      if (end == std::string::npos) end = order.size();
      sqlite3_reset(place);
      rc = bind_text(place, 1, key);
      if (rc == SQLITE_OK) rc = bind_text(place, 2, std::string_view(order).substr(start, end - start));
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(place, 3, index++ * kPositionGap);
      if (rc == SQLITE_OK) rc = step_done(place);
      if (rc == SQLITE_OK) rc = SQLITE_ROW;
      start = end + 1;
    }
    if (rc == SQLITE_ROW) rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(lists);
  sqlite3_finalize(place);
  if (rc == SQLITE_OK)
    rc = exec(
        "DELETE FROM list_rows WHERE position < 0;"
        "CREATE TABLE lists_by_key (key TEXT PRIMARY KEY NOT NULL);"
        "INSERT INTO lists_by_key (key) SELECT key FROM lists;"
        "DROP TABLE lists;"
        "ALTER TABLE lists_by_key RENAME TO lists;");
  if (rc == SQLITE_OK) {
    const std::string version = "PRAGMA user_version = " + std::to_string(kJournalSchemaVersion);
    rc = exec(version.c_str());
  }
  if (rc == SQLITE_OK) rc = writing.commit();
  if (rc == SQLITE_OK) rc = index_rows();
  return rc;
}

int JournalStore::add_row_times() {
  // Each row carries the time its text last changed (UTC milliseconds, 0
  // when unknown), which the folder sync compares across computers. A
  // journal made before that column gets it with every time unknown.
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(
      db_, "SELECT count(*) FROM pragma_table_info('list_rows') WHERE name = 'updated_at'", -1,
      &probe, nullptr);
  bool present = false;
  if (rc == SQLITE_OK && (rc = sqlite3_step(probe)) == SQLITE_ROW) {
    present = sqlite3_column_int(probe, 0) == 1;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(probe);
  if (rc != SQLITE_OK || present) return rc;
  return exec("ALTER TABLE list_rows ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0");
}

int JournalStore::index_rows() {
  // A part of a long list is read in order of place from some offset on;
  // without this index every such read sorts the whole list first. Holding
  // the row's id too, it answers alone a save's question of where each row
  // lies, which otherwise reads every record's text. It changes nothing an
  // earlier version reads or writes, so a journal that has it still opens
  // there, and the layout's version stays as it is.
  return exec("CREATE INDEX IF NOT EXISTS list_rows_by_place ON list_rows (key, position, row)");
}

StoreResult JournalStore::set_many(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& entry : entries) discard_stage(entry.first);
  if (!db_) return StoreResult::failed(keeping_.unusable());
  Transaction writing(db_, Transaction::Kind::Write);
  int rc = writing.begun();
  for (size_t i = 0; rc == SQLITE_OK && i < entries.size(); ++i) {
    const auto& [key, value] = entries[i];
    // A plain text replaces a list kept as rows under the same key.
    rc = drop_list(key);
    if (rc != SQLITE_OK) break;
    StatementUse use(set_stmt_);
    rc = bind_text(set_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(set_stmt_, 2, value);
    if (rc == SQLITE_OK) rc = step_done(set_stmt_);
  }
  if (rc == SQLITE_OK) rc = writing.commit();
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::remove(std::string_view key) {
  discard_stage(key);
  if (!db_) return StoreResult::failed(keeping_.unusable());
  Transaction writing(db_, Transaction::Kind::Write);
  int rc = writing.begun();
  if (rc == SQLITE_OK) rc = drop_key(key);
  if (rc == SQLITE_OK) rc = writing.commit();
  if (rc != SQLITE_OK) return failure(kRemoveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::clear() {
  discard_staged();
  if (!db_) return StoreResult::failed(keeping_.unusable());
  {
    Transaction writing(db_, Transaction::Kind::Write);
    int rc = writing.begun();
    if (rc == SQLITE_OK) rc = exec("DELETE FROM entries; DELETE FROM lists; DELETE FROM list_rows");
    if (rc == SQLITE_OK) rc = writing.commit();
    if (rc != SQLITE_OK) return failure(kClearAction, rc);
  }
  // Emptied means emptied: the pages the rows lived on are overwritten, and
  // no snapshot or set-aside copy keeps what the user asked to erase.
  exec("VACUUM");
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::string error;
  if (!keeping_.remove_kept_copies(error))
    return StoreResult::failed({ErrorCode::WriteFailed,
                                std::string(kClearAction) +
                                    ": quedaron copias automáticas o apartadas sin borrar (" +
                                    error + ")"});
  return StoreResult::done();
}

StoreResult JournalStore::status() { return keeping_.status(); }

StoreResult JournalStore::set_aside(std::string_view key) {
  StoreResult stored = get(key);
  if (!stored.ok()) return stored;
  if (!stored.value())
    return StoreResult::failed(
        {ErrorCode::NotFound,
         "No se pudo apartar una copia de lo guardado: no hay nada guardado con ese nombre"});
  return keeping_.write_aside(key, *stored.value());
}

StoreResult JournalStore::snapshot(std::string_view reason) { return keeping_.snapshot(reason); }

StoreResult JournalStore::list_snapshots() { return keeping_.list_snapshots(); }

void JournalStore::take_daily_snapshot() {
  if (db_) keeping_.take_daily_snapshot();
}

StoreResult JournalStore::restore_snapshot(std::string_view name) {
  discard_staged();
  if (!db_) return StoreResult::failed(keeping_.unusable());
  // The dream being written is not part of the journal's past: it stays as
  // it is now rather than come back as it was then.
  StoreResult draft = get(kDraftKey);
  if (!draft.ok()) return StoreResult::failed(draft.error().within(std::string(kRestoreAction) + ": "));
  StoreResult restored = keeping_.restore(name);
  if (!restored.ok()) return restored;
  // A snapshot made by an earlier version has that version's layout.
  if (const int rc = upgrade_lists(); rc != SQLITE_OK)
    return failure(kRestoreAction, rc);
  if (const int rc = add_row_times(); rc != SQLITE_OK)
    return failure(kRestoreAction, rc);
  // What the restore brought back is a change made now, for the folder sync
  // as for the user.
  if (const int rc = exec("UPDATE list_rows SET updated_at = " NOW_MS); rc != SQLITE_OK)
    return failure(kRestoreAction, rc);
  const StoreResult kept = draft.value() ? set(kDraftKey, *draft.value()) : remove(kDraftKey);
  if (!kept.ok())
    g_warning("El borrador no se pudo conservar al restaurar: %s", kept.error().text.c_str());
  return restored;
}

std::optional<std::string> JournalStore::pragma_for_testing(std::string_view name) {
  if (!db_ || name.empty()) return std::nullopt;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return std::nullopt;
  }
  const std::string sql = "PRAGMA " + std::string(name);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
  std::optional<std::string> value;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    value = text ? text : "";
  }
  sqlite3_finalize(stmt);
  return value;
}

bool JournalStore::limit_pages_for_testing(long long max_pages) {
  if (!db_) return false;
  const std::string sql = "PRAGMA max_page_count = " + std::to_string(max_pages);
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}


StoreResult JournalStore::read_for_sync(std::string_view key, SyncRead& out) {
  return read_for_sync(key, out, SyncRowWanted());
}

long long JournalStore::clock_ms() const { return g_get_real_time() / 1000 + clock_offset_ms_; }

StoreResult JournalStore::read_row_for_sync(std::string_view key, const std::string& row,
                                            SyncRow& out, bool& found) {
  found = false;
  if (!db_) return StoreResult::failed(keeping_.unusable());
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT value, updated_at FROM list_rows WHERE key = ?1 AND row = ?2",
                              -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = bind_text(stmt, 1, key);
  if (rc == SQLITE_OK) rc = bind_text(stmt, 2, row);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    out = {row, column_text(stmt, 0), sqlite3_column_int64(stmt, 1)};
    found = true;
    rc = SQLITE_DONE;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return failure(kReadAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::read_for_sync(std::string_view key, SyncRead& out,
                                        const SyncRowWanted& want) {
  out = SyncRead{};
  if (!db_) return StoreResult::failed(keeping_.unusable());
  Transaction reading(db_, Transaction::Kind::Read);
  if (reading.begun() != SQLITE_OK) return failure(kReadAction, reading.begun());
  {
    StatementUse use(get_stmt_);
    int rc = bind_text(get_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kReadAction, rc);
    rc = sqlite3_step(get_stmt_);
    if (rc == SQLITE_ROW) {
      out.exists = true;
      out.text = column_text(get_stmt_, 0);
      return StoreResult::done();
    }
    if (rc != SQLITE_DONE) return failure(kReadAction, rc);
  }
  {
    StatementUse use(list_exists_stmt_);
    int rc = bind_text(list_exists_stmt_, 1, key);
    if (rc != SQLITE_OK) return failure(kReadAction, rc);
    rc = sqlite3_step(list_exists_stmt_);
    if (rc == SQLITE_DONE) return StoreResult::done();
    if (rc != SQLITE_ROW) return failure(kReadAction, rc);
  }
  out.exists = out.as_rows = true;
  sqlite3_stmt* stmt = nullptr;
  // Without a choice every text is read in the same sweep; with one, the
  // sweep reads ids and times only, and each text asked for is looked up.
  int rc = sqlite3_prepare_v2(
      db_,
      want ? "SELECT row, NULL, updated_at FROM list_rows WHERE key = ?1 ORDER BY position"
           : "SELECT row, value, updated_at FROM list_rows WHERE key = ?1 ORDER BY position",
      -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = bind_text(stmt, 1, key);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    out.rows.push_back({column_text(stmt, 0), column_text(stmt, 1), sqlite3_column_int64(stmt, 2)});
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return failure(kReadAction, rc);
  if (!want) return StoreResult::done();
  rc = sqlite3_prepare_v2(db_, "SELECT value FROM list_rows WHERE key = ?1 AND row = ?2", -1,
                          &stmt, nullptr);
  if (rc == SQLITE_OK) rc = bind_text(stmt, 1, key);
  for (SyncRow& row : out.rows) {
    if (rc != SQLITE_OK) break;
    if (!want(row.row, row.updated_at)) {
      row.has_value = false;
      continue;
    }
    rc = bind_text(stmt, 2, row.row);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      row.value = column_text(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return failure(kReadAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::apply_sync(const std::vector<SyncWrite>& writes) {
  for (const SyncWrite& write : writes) discard_stage(write.key);
  if (!db_) return StoreResult::failed(keeping_.unusable());
  Transaction writing(db_, Transaction::Kind::Write);
  int rc = writing.begun();
  sqlite3_stmt* last = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* drop = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_,
                            "SELECT coalesce(max(position), -1024), group_concat(row) FROM list_rows"
                            " WHERE key = ?1",
                            -1, &last, nullptr);
  sqlite3_stmt* change = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(
        db_, "INSERT INTO list_rows (key, row, value, position, updated_at) VALUES (?1, ?2, ?3, ?4, ?5)",
        -1, &put, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(
        db_, "UPDATE list_rows SET value = ?3, updated_at = ?4 WHERE key = ?1 AND row = ?2", -1,
        &change, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "DELETE FROM list_rows WHERE key = ?1 AND row = ?2", -1, &drop,
                            nullptr);
  for (size_t w = 0; rc == SQLITE_OK && w < writes.size(); ++w) {
    const SyncWrite& write = writes[w];
    if (write.remove) {
      rc = drop_key(write.key);
      continue;
    }
    if (write.text) {
      rc = drop_list(write.key);
      if (rc == SQLITE_OK) {
        StatementUse use(set_stmt_);
        rc = bind_text(set_stmt_, 1, write.key);
        if (rc == SQLITE_OK) rc = bind_text(set_stmt_, 2, *write.text);
        if (rc == SQLITE_OK) rc = step_done(set_stmt_);
      }
      continue;
    }
    if (write.rebuild) {
      rc = drop_key(write.key);
      if (rc != SQLITE_OK) break;
    }
    {
      StatementUse use(list_mark_stmt_);
      rc = bind_text(list_mark_stmt_, 1, write.key);
      if (rc == SQLITE_OK) rc = step_done(list_mark_stmt_);
      if (rc != SQLITE_OK) break;
    }
    for (const std::string& row : write.drop) {
      sqlite3_reset(drop);
      rc = bind_text(drop, 1, write.key);
      if (rc == SQLITE_OK) rc = bind_text(drop, 2, row);
      if (rc == SQLITE_OK) rc = step_done(drop);
      if (rc != SQLITE_OK) break;
    }
    if (rc != SQLITE_OK) break;
    // New rows go at the list's end, under ids after every id in use, as
    // the page numbers its own.
    sqlite3_int64 position = 0;
    unsigned long long next_id = 0;
    sqlite3_reset(last);
    rc = bind_text(last, 1, write.key);
    if (rc == SQLITE_OK && (rc = sqlite3_step(last)) == SQLITE_ROW) {
      position = sqlite3_column_int64(last, 0);
      const std::string ids = column_text(last, 1);
      for (size_t start = 0; start < ids.size();) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos) end = ids.size();
        const std::string id = ids.substr(start, end - start);
        const unsigned long long n = std::strtoull(id.c_str(), nullptr, 36);
        if (n + 1 > next_id) next_id = n + 1;
        start = end + 1;
      }
      rc = SQLITE_OK;
    }
    for (const SyncRow& row : write.put) {
      if (rc != SQLITE_OK) break;
      std::string id = row.row;
      if (id.empty()) {
        char buffer[24];
        int at = sizeof buffer;
        buffer[--at] = 0;
        unsigned long long n = next_id++;
        do {
          buffer[--at] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
          n /= 36;
        } while (n);
        id = buffer + at;
      }
      // A row the list holds keeps its place; a new one goes last.
      sqlite3_reset(change);
      rc = bind_text(change, 1, write.key);
      if (rc == SQLITE_OK) rc = bind_text(change, 2, id);
      if (rc == SQLITE_OK) rc = bind_text(change, 3, row.value);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(change, 4, row.updated_at);
      if (rc == SQLITE_OK) rc = step_done(change);
      if (rc != SQLITE_OK) break;
      if (sqlite3_changes(db_) == 1) continue;
      position += kPositionGap;
      sqlite3_reset(put);
      rc = bind_text(put, 1, write.key);
      if (rc == SQLITE_OK) rc = bind_text(put, 2, id);
      if (rc == SQLITE_OK) rc = bind_text(put, 3, row.value);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(put, 4, position);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(put, 5, row.updated_at);
      if (rc == SQLITE_OK) rc = step_done(put);
    }
  }
  sqlite3_finalize(last);
  sqlite3_finalize(put);
  sqlite3_finalize(change);
  sqlite3_finalize(drop);
  if (rc == SQLITE_OK) rc = writing.commit();
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  return StoreResult::done();
}

}  // namespace velune

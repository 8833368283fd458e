/*
 * Keeps the journal's key-value pairs in one SQLite file. The constructor opens it in WAL mode
 * with full sync, creates the entries table and prepares four statements kept for the connection's
 * life. If any step fails, the connection is closed and the failure text is kept in open_error_.
 * get, set, set_many, remove and clear then return that text without touching SQLite. Otherwise
 * each of them binds through a StatementUse guard, steps once and turns any SQLite failure into
 * Spanish text with describe_store_failure.
 */
#include "journal_store.h"

#include <sqlite3.h>

#include <utility>

namespace {

// Prefixes for describe_store_failure, e.g. "No se pudo guardar: el disco está lleno", followed by
// SQLite's message in parentheses.
constexpr std::string_view kReadAction = "No se pudo leer del diario";
constexpr std::string_view kSaveAction = "No se pudo guardar";
constexpr std::string_view kRemoveAction = "No se pudo borrar";
constexpr std::string_view kClearAction = "No se pudo vaciar el diario";

// Another window of the app may hold the write lock for a moment; waiting a
// little is better than failing the user's save.
constexpr int kBusyTimeoutMs = 5000;

// Extended result codes are on (see open), so only the low byte, the primary code, is switched on:
// SQLITE_IOERR_FSYNC (1034) & 0xff gives 10, SQLITE_IOERR.
std::string_view reason_for(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return "el disco está lleno";
    case SQLITE_READONLY:
      return "el archivo del diario es de solo lectura";
    case SQLITE_CANTOPEN:
      return "no se puede crear ni abrir el archivo; comprueba que la carpeta "
             "exista y que se pueda escribir en ella";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "no hay permiso para usar el archivo del diario";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "otra ventana de Velune está usando el diario; inténtalo de nuevo";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "el archivo del diario está dañado o no es un diario de Velune";
    case SQLITE_IOERR:
      return "falló la lectura o la escritura en el disco";
    case SQLITE_TOOBIG:
      return "el texto es demasiado grande para guardarlo";
    case SQLITE_NOMEM:
      return "no queda memoria libre";
    default:
      return "error inesperado de la base de datos";
  }
}

// Resets a prepared statement when a call is done with it, and drops the
// bindings so no pointer into the caller's (possibly large) text outlives it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  // Runs on every return path of the calling method, failures included, so the statement is always
  // ready for its next use.
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// SQLITE_STATIC means SQLite does not copy the text, so `text` must outlive the step; StatementUse
// clears the binding before the caller's scope ends. The 64-bit length needs no terminating NUL. A
// text over SQLite's limit fails here with SQLITE_TOOBIG.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

StoreResult::StoreResult(bool ok, std::string error, std::optional<std::string> value)
    : ok_(ok), error_(std::move(error)), value_(std::move(value)) {}

StoreResult StoreResult::done() { return StoreResult(true, {}, std::nullopt); }

StoreResult StoreResult::found(std::string value) {
  return StoreResult(true, {}, std::move(value));
}

// Same as done(): callers tell a missing key from a stored value only by value() being empty.
StoreResult StoreResult::absent() { return StoreResult(true, {}, std::nullopt); }

StoreResult StoreResult::failed(std::string message) {
  return StoreResult(false, std::move(message), std::nullopt);
}

// With an empty SQLite message the text is just "action: reason", with no parentheses.
std::string describe_store_failure(std::string_view action, int sqlite_code,
                                   std::string_view sqlite_message) {
  std::string text;
  text.append(action).append(": ").append(reason_for(sqlite_code));
  if (!sqlite_message.empty()) text.append(" (").append(sqlite_message).append(")");
  return text;
}

// Never throws; a failed open is reported through is_open() and open_error().
JournalStore::JournalStore(std::string path) : path_(std::move(path)) { open(); }

JournalStore::~JournalStore() { close(); }

void JournalStore::open() {
  const std::string action = "No se pudo abrir el diario «" + path_ + "»";
  // NOMUTEX drops SQLite's own locking, which fits the class being used from one thread at a time.
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 hands back a handle even on failure; it carries the
    // message and must still be closed.
    open_error_ = describe_store_failure(action, rc, db_ ? sqlite3_errmsg(db_) : "");
    // close() nulls db_, which is what makes every later operation return open_error_.
    close();
    return;
  }
  // Makes errcodes extended, hence the mask in reason_for.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // journal_mode is the first statement that reads the file, so a file that
  // is not a database is caught here.
  static constexpr const char* kSetup[] = {
      "PRAGMA journal_mode=WAL",
      "PRAGMA synchronous=FULL",
      "CREATE TABLE IF NOT EXISTS entries ("
      " key TEXT PRIMARY KEY NOT NULL,"
      " value TEXT NOT NULL)",
  };
  // WAL with synchronous=FULL syncs each commit, so a returned success is on disk.
  for (const char* sql : kSetup) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      open_error_ = describe_store_failure(action, rc, sqlite3_errmsg(db_));
      close();
      return;
    }
  }

  // The upsert overwrites an existing key in place; PERSISTENT tells SQLite that these statements
  // are reused for the connection's life.
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_stmt_, "SELECT value FROM entries WHERE key = ?1"},
      {&set_stmt_,
       "INSERT INTO entries (key, value) VALUES (?1, ?2)"
       " ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&remove_stmt_, "DELETE FROM entries WHERE key = ?1"},
      {&clear_stmt_, "DELETE FROM entries"},
  };
  for (const auto& [stmt, sql] : statements) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      open_error_ = describe_store_failure(action, rc, sqlite3_errmsg(db_));
      close();
      return;
    }
  }
}

// Statements are finalized before the handle is closed, since sqlite3_close refuses a connection
// with live statements. Finalizing null is a no-op, so this works after a partial open and again
// from the destructor.
void JournalStore::close() noexcept {
  for (sqlite3_stmt** stmt : {&get_stmt_, &set_stmt_, &remove_stmt_, &clear_stmt_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

// sqlite3_errmsg describes the latest call on db_, so this must run before any other call such as
// ROLLBACK.
StoreResult JournalStore::failure(std::string_view action, int code) const {
  return StoreResult::failed(describe_store_failure(action, code, sqlite3_errmsg(db_)));
}

StoreResult JournalStore::get(std::string_view key) {
  if (!db_) return StoreResult::failed(open_error_);
  StatementUse use(get_stmt_);
  int rc = bind_text(get_stmt_, 1, key);
  if (rc != SQLITE_OK) return failure(kReadAction, rc);
  rc = sqlite3_step(get_stmt_);
  if (rc == SQLITE_DONE) return StoreResult::absent();
  if (rc != SQLITE_ROW) return failure(kReadAction, rc);
  // Read as a blob so the bytes come back exactly as stored; column_bytes is read after the
  // pointer, as SQLite requires.
  const auto* text = static_cast<const char*>(sqlite3_column_blob(get_stmt_, 0));
  const int size = sqlite3_column_bytes(get_stmt_, 0);
  // A null pointer with size 0 is either an empty value, returned as "", or an allocation failure,
  // which only errcode can tell apart.
  if (!text && size == 0 && sqlite3_errcode(db_) == SQLITE_NOMEM)
    return failure(kReadAction, SQLITE_NOMEM);
  return StoreResult::found(text ? std::string(text, static_cast<size_t>(size)) : std::string());
}

StoreResult JournalStore::set(std::string_view key, std::string_view value) {
  if (!db_) return StoreResult::failed(open_error_);
  StatementUse use(set_stmt_);
  int rc = bind_text(set_stmt_, 1, key);
  // The value is bound only if the key bound, so a TOOBIG value fails before any step.
  if (rc == SQLITE_OK) rc = bind_text(set_stmt_, 2, value);
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  rc = sqlite3_step(set_stmt_);
  if (rc != SQLITE_DONE) return failure(kSaveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::set_many(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!db_) return StoreResult::failed(open_error_);
  // IMMEDIATE takes the write lock at once, so a busy journal waits or fails here, before any row
  // is written. An empty list commits an empty transaction.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(kSaveAction, rc);
  for (const auto& [key, value] : entries) {
    StatementUse use(set_stmt_);
    rc = bind_text(set_stmt_, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(set_stmt_, 2, value);
    // step succeeds with SQLITE_DONE while the binds succeed with SQLITE_OK, hence the check
    // against both.
    if (rc == SQLITE_OK) rc = sqlite3_step(set_stmt_);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
      // Built before ROLLBACK, which would replace the connection's error message.
      StoreResult failed = failure(kSaveAction, rc);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return failed;
    }
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    StoreResult failed = failure(kSaveAction, rc);
    // Ends the open transaction so the connection is not left inside it.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
  }
  return StoreResult::done();
}

StoreResult JournalStore::remove(std::string_view key) {
  if (!db_) return StoreResult::failed(open_error_);
  StatementUse use(remove_stmt_);
  int rc = bind_text(remove_stmt_, 1, key);
  if (rc != SQLITE_OK) return failure(kRemoveAction, rc);
  rc = sqlite3_step(remove_stmt_);
  if (rc != SQLITE_DONE) return failure(kRemoveAction, rc);
  return StoreResult::done();
}

StoreResult JournalStore::clear() {
  if (!db_) return StoreResult::failed(open_error_);
  StatementUse use(clear_stmt_);
  const int rc = sqlite3_step(clear_stmt_);
  if (rc != SQLITE_DONE) return failure(kClearAction, rc);
  return StoreResult::done();
}

std::optional<std::string> JournalStore::pragma_for_testing(std::string_view name) {
  if (!db_ || name.empty()) return std::nullopt;
  // The name is pasted into SQL, so only [a-z_] passes: "journal_mode" runs, "journal_mode=delete"
  // stops at '='.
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
  // Once the file reaches this many pages, writes fail with SQLITE_FULL and reason_for gives the
  // disk-full text.
  const std::string sql = "PRAGMA max_page_count = " + std::to_string(max_pages);
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

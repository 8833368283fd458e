#include "store/journal_file.h"

#include <fcntl.h>
#include <ftw.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace velune {

namespace {

constexpr unsigned char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

std::int32_t big_endian_32(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                   (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]));
}

// The tables an older Velune wrote, each column with its declared type, its
// NOT NULL and its place in the primary key. A journal made before the
// application id existed holds `entries`, and from the next version on also
// `lists` and `list_rows`; nothing else, not even an index of its own.
struct ColumnShape {
  const char* name;
  const char* type;
  int not_null;
  int key;
};
struct TableShape {
  const char* name;
  std::vector<ColumnShape> columns;
};
const std::vector<TableShape>& older_journal_tables() {
  static const std::vector<TableShape> tables = {
      {"entries", {{"key", "TEXT", 1, 1}, {"value", "TEXT", 1, 0}}},
      {"lists", {{"key", "TEXT", 1, 1}, {"rows", "TEXT", 1, 0}}},
      {"list_rows", {{"key", "TEXT", 1, 1}, {"row", "TEXT", 1, 2}, {"value", "TEXT", 1, 0}}},
  };
  return tables;
}

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
};

// Steps through `sql` with one text bound, handing each row to `row`; gives
// SQLite's result code.
template <typename Row>
int each_row(sqlite3* db, const char* sql, const char* bound, Row row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK && bound) rc = sqlite3_bind_text(stmt, 1, bound, -1, SQLITE_STATIC);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    row(stmt);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string text_at(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? text : "";
}

// What an untagged database at `db` is: a journal of an older Velune only
// when every schema object is one of its tables (or their automatic
// indexes) and each table has exactly its columns.
JournalFileCheck inspect_schema(sqlite3* db, bool write_ahead_log) {
  const JournalFileCheck foreign{JournalFileKind::Foreign, "no es un diario de Velune"};
  const JournalFileCheck damaged{JournalFileKind::Damaged, "estaba dañado"};
  const auto shape_of = [](const std::string& name) -> const TableShape* {
    for (const TableShape& table : older_journal_tables())
      if (name == table.name) return &table;
    return nullptr;
  };
  std::set<std::string> tables;
  bool only_ours = true, empty = true;
  int rc = each_row(db, "SELECT type, name, tbl_name FROM sqlite_master", nullptr,
                    [&](sqlite3_stmt* stmt) {
                      const std::string type = text_at(stmt, 0), name = text_at(stmt, 1);
                      empty = false;
                      if (type == "table" && shape_of(name)) {
                        tables.insert(name);
                      } else if (!(type == "index" && shape_of(text_at(stmt, 2)) &&
                                   name.rfind("sqlite_autoindex_", 0) == 0)) {
                        only_ours = false;
                      }
                    });
  if (rc != SQLITE_OK) return damaged;
  // A journal cut off right after its creation has no table yet but already
  // its log mode.
  if (empty && write_ahead_log) return {JournalFileKind::Ours, {}};
  // An older journal always has its entries table; one cut off while it was
  // being brought up to date may lack the later tables.
  if (!only_ours || !tables.count("entries")) return foreign;
  for (const std::string& name : tables) {
    const TableShape& shape = *shape_of(name);
    size_t at = 0;
    bool same = true;
    rc = each_row(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)",
                  name.c_str(), [&](sqlite3_stmt* stmt) {
                    const ColumnShape* want = at < shape.columns.size() ? &shape.columns[at] : nullptr;
                    ++at;
                    same = same && want && text_at(stmt, 0) == want->name &&
                           text_at(stmt, 1) == want->type &&
                           sqlite3_column_int(stmt, 2) == want->not_null &&
                           sqlite3_column_int(stmt, 3) == want->key;
                  });
    if (rc != SQLITE_OK) return damaged;
    if (!same || at != shape.columns.size()) return foreign;
  }
  return {JournalFileKind::Ours, {}};
}

// A journal made before the application id was written, read through an
// immutable read-only connection: no lock, no log, no index file.
JournalFileCheck inspect_untagged(const std::string& path, bool write_ahead_log) {
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return {JournalFileKind::Damaged, "no se pudo leer el archivo del diario"};
  const std::string address = std::string(uri) + "?mode=ro&immutable=1";
  Connection connection;
  if (sqlite3_open_v2(address.c_str(), &connection.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK)
    return {JournalFileKind::Damaged, "estaba dañado"};
  return inspect_schema(connection.db, write_ahead_log);
}

// The same for a journal whose latest writes may still wait in its
// write-ahead log, which an immutable connection does not read: the file
// and its log are copied to a private folder and read there, so the
// original is never written to and nothing is created beside it.
JournalFileCheck inspect_untagged_with_log(const std::string& path, bool write_ahead_log) {
  std::string error;
  const std::optional<std::string> folder = copy_journal_privately(path, error);
  // Without room for a copy, the file alone still tells an older journal.
  if (!folder) return inspect_untagged(path, write_ahead_log);
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  g_autofree gchar* copy = g_build_filename(folder->c_str(), base, nullptr);
  JournalFileCheck check{JournalFileKind::Damaged, "estaba dañado"};
  {
    Connection connection;
    if (sqlite3_open_v2(copy, &connection.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_exec(connection.db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
      std::int32_t application_id = 0, schema = 0;
      each_row(connection.db, "PRAGMA application_id", nullptr,
               [&](sqlite3_stmt* stmt) { application_id = sqlite3_column_int(stmt, 0); });
      each_row(connection.db, "PRAGMA user_version", nullptr,
               [&](sqlite3_stmt* stmt) { schema = sqlite3_column_int(stmt, 0); });
      if (application_id == kJournalApplicationId)
        check = schema > kJournalSchemaVersion
                    ? JournalFileCheck{JournalFileKind::Newer, "lo creó una versión más reciente de Velune"}
                    : JournalFileCheck{JournalFileKind::Ours, {}};
      else if (application_id != 0)
        check = {JournalFileKind::Foreign, "no es un diario de Velune"};
      else
        check = inspect_schema(connection.db, write_ahead_log);
    }
  }
  remove_tree(*folder, error);
  return check;
}

std::string stem_of(const std::string& base, std::string& extension) {
  const size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    extension.clear();
    return base;
  }
  extension = base.substr(dot);
  return base.substr(0, dot);
}

}  // namespace

JournalFileCheck inspect_journal_file(const std::string& path) {
  struct stat info {};
  // Nothing there, or a folder that cannot be looked into: opening the
  // journal tells which, in its own words.
  if (g_lstat(path.c_str(), &info) != 0) return {JournalFileKind::Absent, {}};
  if (S_ISDIR(info.st_mode))
    return {JournalFileKind::Folder, "en su lugar había una carpeta"};
  if (!S_ISREG(info.st_mode))
    return {JournalFileKind::Folder, "en su lugar había algo que no es un archivo"};
  // SQLite writes a new journal's first page before anything else, so a
  // journal of no bytes at all is one that was cut off, not a new one.
  if (info.st_size == 0)
    return {JournalFileKind::Damaged, "estaba vacío (0 bytes), como un archivo que se cortó"};

  unsigned char header[100];
  const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0)
    return {JournalFileKind::Damaged,
            std::string("no se pudo leer el archivo del diario (") + g_strerror(errno) + ")"};
  ssize_t got = 0;
  while (got < static_cast<ssize_t>(sizeof header)) {
    const ssize_t n = read(fd, header + got, sizeof header - static_cast<size_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  close(fd);
  if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, kSqliteMagic, 16) != 0)
    return {JournalFileKind::Damaged,
            "estaba dañado y no se podía leer"};

  const std::int32_t application_id = big_endian_32(header + 68);
  const std::int32_t schema = big_endian_32(header + 60);
  if (application_id == kJournalApplicationId) {
    if (schema > kJournalSchemaVersion)
      return {JournalFileKind::Newer, "lo creó una versión más reciente de Velune"};
    return {JournalFileKind::Ours, {}};
  }
  if (application_id != 0)
    return {JournalFileKind::Foreign, "no es un diario de Velune"};
  const bool write_ahead_log = header[18] == 2 && header[19] == 2;
  struct stat log {};
  if (write_ahead_log && g_stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0)
    return inspect_untagged_with_log(path, write_ahead_log);
  return inspect_untagged(path, write_ahead_log);
}

std::optional<std::string> copy_journal_privately(const std::string& path, std::string& error) {
  // Memory first (the runtime folder is usually in memory), so a full disk
  // does not stop the copy.
  for (const char* parent : {g_get_user_runtime_dir(), g_get_tmp_dir()}) {
    // g_mkdtemp_full fills in the pattern itself and gives it back.
    g_autofree gchar* folder = g_build_filename(parent, "velune-XXXXXX", nullptr);
    if (!g_mkdtemp_full(folder, 0700)) {
      error = g_strerror(errno);
      continue;
    }
    g_autofree gchar* base = g_path_get_basename(path.c_str());
    bool copied = true;
    for (const char* suffix : {"", "-wal"}) {
      const std::string from = path + suffix;
      if (*suffix && !g_file_test(from.c_str(), G_FILE_TEST_EXISTS)) continue;
      const std::string to = std::string(folder) + G_DIR_SEPARATOR_S + base + suffix;
      std::error_code failed;
      if (!std::filesystem::copy_file(from, to, failed)) {
        error = failed.message();
        copied = false;
        break;
      }
    }
    if (copied) return std::string(folder);
    std::string ignored;
    remove_tree(folder, ignored);
  }
  return std::nullopt;
}

std::string file_stamp(GDateTime* when) {
  g_autofree gchar* text = g_date_time_format(when, "%Y-%m-%d_%H%M%S");
  return text ? text : "0000-00-00_000000";
}

std::optional<std::string> set_aside_path(const std::string& path, GDateTime* when,
                                          std::string& error) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  std::string extension;
  const std::string stem = stem_of(base, extension);
  const std::string stamp = file_stamp(when);
  std::string target;
  for (int n = 1; n < 1000; ++n) {
    std::string name = stem + "-apartado-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + extension;
    g_autofree gchar* candidate = g_build_filename(folder, name.c_str(), nullptr);
    if (!g_file_test(candidate, G_FILE_TEST_EXISTS) && !g_file_test((std::string(candidate) + "-wal").c_str(), G_FILE_TEST_EXISTS)) {
      target = candidate;
      break;
    }
  }
  if (target.empty()) {
    error = "no queda ningún nombre libre junto al diario";
    return std::nullopt;
  }
  if (g_rename(path.c_str(), target.c_str()) != 0) {
    error = g_strerror(errno);
    return std::nullopt;
  }
  // The log may hold the latest writes; it goes with its file. The index
  // file is rebuilt from the log, so losing it costs nothing.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (g_file_test(from.c_str(), G_FILE_TEST_EXISTS)) g_rename(from.c_str(), (target + suffix).c_str());
  }
  sync_folder(folder);
  return target;
}

bool is_set_aside_name(const std::string& journal_path, std::string_view name) {
  g_autofree gchar* base = g_path_get_basename(journal_path.c_str());
  std::string extension;
  const std::string prefix = stem_of(base, extension) + "-apartado-";
  return name.substr(0, prefix.size()) == prefix;
}

bool remove_tree(const std::string& path, std::string& error) {
  static thread_local int failure;
  failure = 0;
  auto remove_one = [](const char* name, const struct stat*, int, struct FTW*) -> int {
    if (g_remove(name) != 0 && failure == 0) failure = errno;
    return 0;
  };
  nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
  if (failure != 0) error = g_strerror(failure);
  return failure == 0;
}

bool sync_file(const std::string& path, std::string& error) {
  const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0 || fsync(fd) != 0) {
    error = g_strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  return true;
}

void sync_folder(const std::string& folder) {
  const int fd = g_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace velune

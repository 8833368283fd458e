#include "store/journal_file.h"

#include <fcntl.h>
#include <ftw.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace velune {

namespace {

constexpr unsigned char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

std::int32_t big_endian_32(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                   (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]));
}

// The tables of a journal made before the application id was written.
JournalFileCheck inspect_untagged(const std::string& path, bool write_ahead_log) {
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return {JournalFileKind::Damaged, "no se pudo leer el archivo del diario"};
  // immutable=1: no lock, no log, no index file; the file is only read.
  const std::string address = std::string(uri) + "?mode=ro&immutable=1";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(address.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::set<std::string> tables;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                            nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      tables.insert(name ? name : "");
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_close(db);
  if (rc != SQLITE_OK) return {JournalFileKind::Damaged, "estaba dañado"};
  const std::set<std::string> ours{"entries", "lists", "list_rows"};
  bool only_ours = true;
  for (const std::string& table : tables) only_ours = only_ours && ours.count(table);
  // An older journal always has its entries table; a journal that was cut
  // off right after its creation has no table yet but already its log mode.
  if ((tables.count("entries") && only_ours) || (tables.empty() && write_ahead_log))
    return {JournalFileKind::Ours, {}};
  return {JournalFileKind::Foreign, "no es un diario de Velune"};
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
  if (info.st_size == 0) return {JournalFileKind::Absent, {}};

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
  return inspect_untagged(path, header[18] == 2 && header[19] == 2);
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

bool write_new_file_synced(const std::string& path, std::string_view data, std::string& error) {
  const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = g_strerror(errno);
    return false;
  }
  size_t written = 0;
  bool ok = true;
  while (ok && written < data.size()) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (!ok) error = g_strerror(errno ? errno : EIO);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = g_strerror(errno);
  }
  if (!ok) {
    g_unlink(path.c_str());
    return false;
  }
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  sync_folder(folder);
  return true;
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

std::string json_quote(std::string_view text) {
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out = "\"";
  for (const char* p = valid; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          g_snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace velune

#include "bridge/file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velune::bridge {

namespace {

std::string open_failure(const std::string& path, int code) {
  return "failed to open file at path: " + path + " with error: " + g_strerror(code);
}

std::string write_failure(const std::string& path, int code) {
  return "failed to write bytes to file at path: " + path + " with error: " + g_strerror(code);
}

}  // namespace

std::string write_text_atomically(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  const bool exists = g_stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return open_failure(path, EISDIR);

  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  g_autofree gchar* temp_name = g_strdup_printf(".%s.XXXXXX", base);
  g_autofree gchar* temp = g_build_filename(dir, temp_name, nullptr);
  const int fd = g_mkstemp_full(temp, O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return open_failure(path, errno);

  auto abandon = [&](int code) {
    close(fd);
    g_unlink(temp);
    return write_failure(path, code);
  };
  // A new file gets the permissions the user's umask gives (g_mkstemp_full
  // creates it with the mode above); a replaced one keeps its own.
  if (exists && fchmod(fd, existing.st_mode & 07777) != 0) return abandon(errno);

  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    done += size_t(n);
  }
  if (fsync(fd) != 0) return abandon(errno);
  if (close(fd) != 0) {
    const int code = errno;
    g_unlink(temp);
    return write_failure(path, code);
  }
  if (g_rename(temp, path.c_str()) != 0) {
    const int code = errno;
    g_unlink(temp);
    return write_failure(path, code);
  }
  return {};
}

}  // namespace velune::bridge
